#!/usr/bin/env python3
"""Writes the sample palette files the tests read, byte by byte from the file
formats' published layouts (independent of the C++ writer). Run once; the
output is committed."""
import struct
from pathlib import Path

here = Path(__file__).resolve().parent

# JASC: 16 colours, colour 1 pure red.
rows = [(0, 0, 0), (255, 0, 0)] + [(i * 16, i * 8, i * 4) for i in range(2, 16)]
jasc = "JASC-PAL\r\n0100\r\n16\r\n" + "".join(f"{r} {g} {b}\r\n" for r, g, b in rows)
(here / "sample_jasc.pal").write_bytes(jasc.encode("ascii"))

# RIFF "PAL " data chunk: version 0x0300, count, then r, g, b, flags per entry.
entries = [(0, 0, 0, 0), (255, 0, 0, 0), (0, 0, 255, 0), (255, 255, 255, 0)]
data = struct.pack("<HH", 0x0300, len(entries)) + b"".join(struct.pack("<4B", *e) for e in entries)
riff = b"RIFF" + struct.pack("<I", 4 + 8 + len(data)) + b"PAL " + b"data" + struct.pack("<I", len(data)) + data
(here / "sample_riff.pal").write_bytes(riff)

# Homesite: three colours, the last pure blue.
home = "Palette\r\nVersion 3.0\r\n-----------\r\n255 255 255\r\n0 128 0\r\n0 0 255\r\n"
(here / "sample_homesite.hpl").write_bytes(home.encode("ascii"))
