#!/usr/bin/python3
"""Writes dates.tsv: year, month, day, serial, weekday (1 = Sunday) and the serial of the
month's last day for the date tests.

From 1 March 1900 on the worksheet's serial is the day count from 30 December 1899,
which Python's proleptic Gregorian calendar gives independently of the engine."""
import calendar
import random
from datetime import date
from pathlib import Path

EPOCH = date(1899, 12, 30)
days = [date(1900, 3, 1), date(1900, 12, 31), date(1904, 2, 29), date(1999, 12, 31),
        date(2000, 2, 29), date(2000, 3, 1), date(2024, 3, 4), date(2100, 2, 28),
        date(2100, 3, 1), date(9999, 12, 31),
        # Month ends in common and leap years, and weekends.
        date(2023, 2, 28), date(2023, 4, 30), date(2023, 12, 31), date(1996, 2, 29), date(2024, 3, 9),
        date(2024, 3, 10), date(2000, 1, 1), date(2000, 1, 2)]
rng = random.Random(20240304)
lo, hi = date(1900, 3, 1).toordinal(), date(9999, 12, 31).toordinal()
days += [date.fromordinal(rng.randint(lo, hi)) for _ in range(30)]

lines = []
for d in days:
    serial = (d - EPOCH).days
    weekday = d.isoweekday() % 7 + 1  # isoweekday: Monday 1 .. Sunday 7
    month_end = (date(d.year, d.month, calendar.monthrange(d.year, d.month)[1]) - EPOCH).days
    lines.append(f"{d.year}\t{d.month}\t{d.day}\t{serial}\t{weekday}\t{month_end}")
Path(__file__).with_name("dates.tsv").write_text("\n".join(lines) + "\n")
