#!/usr/bin/python3
"""Writes the criteria workbook of the table benchmark's open step with
XlsxWriter: one sheet "Table" of ROWS rows, as many SUMIFS over them.

    sumifs_book.py OUT.xlsx ROWS

    A  Part    "Part 0" ... "Part 999" (each ROWS / 1000 times)
    B  Amount  a whole number 1..100
    C  Key     the part row i looks for, "Part <i * 7 mod 1000>"
    D  Total   =SUMIFS($B:$B,$A:$A,C<row>), whole columns
Formulas carry their values, as a spreadsheet program saves them.
"""
import sys

import xlsxwriter  # python3-xlsxwriter


def main():
    path, rows = sys.argv[1], int(sys.argv[2])
    part = lambda i: "Part %d" % (i % 1000)
    amount = lambda i: (i * 37) % 100 + 1
    totals = {}
    for i in range(1, rows + 1):
        totals[part(i)] = totals.get(part(i), 0) + amount(i)
    book = xlsxwriter.Workbook(path, {"constant_memory": True})
    ws = book.add_worksheet("Table")
    for c, text in enumerate(["Part", "Amount", "Key", "Total"]):
        ws.write_string(0, c, text)
    for i in range(1, rows + 1):
        key = part(i * 7)
        ws.write_string(i, 0, part(i))
        ws.write_number(i, 1, amount(i))
        ws.write_string(i, 2, key)
        ws.write_formula(i, 3, "=SUMIFS($B:$B,$A:$A,C%d)" % (i + 1), None, totals.get(key, 0))
    book.close()


if __name__ == "__main__":
    main()
