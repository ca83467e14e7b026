#!/usr/bin/python3
"""Writes sheet_spans.xlsx: formulas that read the same cells of every sheet
from one to another, as the desktop spreadsheet writes them, without saved
values.

Sheets     Jan, Feb, "Mar 3" (A1 = 11, 22, 33; A2 = 1, 2, 3) and Summary:
           B1 =SUM(Jan:Feb!A1), B2 =SUM('Jan:Mar 3'!A1:A2),
           B3 =SUM(Firsts), B4 =AVERAGE(Jan:Feb!A1:A2), B5 =Jan:Feb!A1.
Names      Firsts = 'Jan:Mar 3'!$A$1.

Run with Debian's python3 (python3-openpyxl): make_sheet_spans.py [OUT.xlsx]
(beside this script unless OUT is given; the window's scenario opens another).
"""
import os
import sys

from openpyxl import Workbook
from openpyxl.workbook.defined_name import DefinedName


def main():
    book = Workbook()
    first = book.active
    first.title = "Jan"
    sheets = [first, book.create_sheet("Feb"), book.create_sheet("Mar 3")]
    for i, ws in enumerate(sheets):
        ws["A1"] = 11 * (i + 1)
        ws["A2"] = i + 1
    summary = book.create_sheet("Summary")
    summary["B1"] = "=SUM(Jan:Feb!A1)"
    summary["B2"] = "=SUM('Jan:Mar 3'!A1:A2)"
    summary["B3"] = "=SUM(Firsts)"
    summary["B4"] = "=AVERAGE(Jan:Feb!A1:A2)"
    summary["B5"] = "=Jan:Feb!A1"
    book.defined_names.append(DefinedName("Firsts", attr_text="'Jan:Mar 3'!$A$1"))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                              "sheet_spans.xlsx")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    book.save(out)


if __name__ == "__main__":
    main()
