#!/usr/bin/python3
"""Writes numbers-book.xlsx for the numbers-as-text scenario: a workbook as
another program writes one (XlsxWriter), with the values the desktop
spreadsheet keeps beside its formulas.

Sheet "Numbers": in column A numbers in General and in number formats whose
codes are easy to get wrong (thousands separators among digit placeholders,
literals between digits, points after the first, elapsed hours below zero,
AM/PM written in lower case, minutes after seconds, a condition no value
meets, an exponent in lower case); in column B formulas that turn numbers
into text, with the desktop spreadsheet's values.

Usage: make_numbers_book.py OUT.xlsx
"""
import os
import sys

import xlsxwriter

NUMBERS = [
    # value, number format (None: General)
    (0.00001, None),
    (1.5e-9, None),
    (1234567, "?,???????"),
    (17816.607951388887, "hh:mm:ss.000 am/pm"),
    (3.14159, 's:m" @ hour "[hh]'),
    (-1, "[h]"),
    (890123.456789, "#,###.##.##"),
    (10, '[<10]#" Wow"'),
    (123456.789, "\\|#e-#,\\|"),
    (1234567.89, '#,#"ZZ"#.0"YY"00'),
]

FORMULAS = [
    # formula, the desktop spreadsheet's value
    ('="x"&A1', "x0.00001"),
    ('=TEXT(A4,"hh:mm:ss.000 am/pm")', "02:35:27.000 PM"),
    ("=SEARCH(1,A1)", 7),
    ("=LEN(A2)", 12),
    ('=TEXT(A3,"?,???????")', " 1,234,567"),
]


def main():
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[1])), exist_ok=True)
    book = xlsxwriter.Workbook(sys.argv[1])
    sheet = book.add_worksheet("Numbers")
    sheet.set_column(0, 1, 18)
    for row, (value, code) in enumerate(NUMBERS):
        sheet.write_number(row, 0, value, book.add_format({"num_format": code}) if code else None)
    for row, (formula, value) in enumerate(FORMULAS):
        sheet.write_formula(row, 1, formula, None, value)
    book.close()


if __name__ == "__main__":
    main()
