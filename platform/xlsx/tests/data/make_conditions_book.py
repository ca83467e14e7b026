#!/usr/bin/python3
"""Writes conditions_book.xlsx for the tests of copying, cutting and pasting
cells that carry conditional formats, as openpyxl writes them: on Data, a
formula rule over C2:C6 that reads a threshold on Lists ("C2>Lists!$B$1",
red fill), a data bar over D2:D6 (a kind the sheet keeps but does not draw)
and a comparison over B2:B6 (greater than 3, bold). Lists!B1 holds 25.

Run with Debian's python3 (python3-openpyxl): make_conditions_book.py
"""
import os

from openpyxl import Workbook
from openpyxl.formatting.rule import CellIsRule, DataBarRule, FormulaRule
from openpyxl.styles import Font, PatternFill

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "conditions_book.xlsx")

ROWS = [("Part", "Count", "Load", "Share"), ("Fan", 2, 10, 0.1), ("Hub", 5, 50, 0.4), ("Blade", 1, 30, 0.2),
        ("Shaft", 4, 70, 0.9), ("Seal", 6, 20, 0.3)]


def main():
    book = Workbook()
    data = book.active
    data.title = "Data"
    for row in ROWS:
        data.append(row)
    lists = book.create_sheet("Lists")
    lists["A1"] = "Threshold"
    lists["B1"] = 25
    data.conditional_formatting.add(
        "C2:C6", FormulaRule(formula=["C2>Lists!$B$1"], fill=PatternFill("solid", start_color="FFC7CE",
                                                                            end_color="FFC7CE")))
    data.conditional_formatting.add(
        "D2:D6", DataBarRule(start_type="min", end_type="max", color="638EC6"))
    data.conditional_formatting.add(
        "B2:B6", CellIsRule(operator="greaterThan", formula=["3"], font=Font(bold=True)))
    book.save(TARGET)


if __name__ == "__main__":
    main()
