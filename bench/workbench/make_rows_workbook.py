#!/usr/bin/python3
"""Writes a workbook of ROWS data rows (default 300,000) through XlsxWriter, a
third program's writer: numbers, dates, texts, a formula reading its row and
the row above, a validation list and a line chart of one column. Used to watch
a long open in a real window (its progress, Esc).

    bench/workbench/make_rows_workbook.py OUT.xlsx [ROWS]
"""
import datetime
import sys

import xlsxwriter


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 300000
    book = xlsxwriter.Workbook(out, {"constant_memory": True})
    ws = book.add_worksheet("Data")
    date = book.add_format({"num_format": "yyyy-mm-dd"})
    ws.write_row(0, 0, ["No.", "Region", "Date", "Amount", "Cost", "Margin", "Running"])
    regions = ["North", "South", "East", "West"]
    start = datetime.date(2020, 1, 1)
    for r in range(1, rows + 1):
        ws.write_number(r, 0, r)
        ws.write_string(r, 1, regions[r % 4])
        ws.write_datetime(r, 2, datetime.datetime.combine(start + datetime.timedelta(days=r % 1500),
                                                          datetime.time()), date)
        ws.write_number(r, 3, (r * 37) % 1000 + 0.25)
        ws.write_number(r, 4, (r * 11) % 700 + 0.5)
        ws.write_formula(r, 5, "=D%d-E%d" % (r + 1, r + 1))
        ws.write_formula(r, 6, "=F%d+%s" % (r + 1, "G%d" % r if r > 1 else "0"))
    ws.data_validation(1, 1, rows, 1, {"validate": "list", "source": regions})
    chart = book.add_chart({"type": "line"})
    chart.add_series({"values": ["Data", 1, 3, rows, 3], "name": "Amount"})
    ws.insert_chart("I2", chart)
    book.close()


if __name__ == "__main__":
    main()
