#!/usr/bin/python3
"""Writes cross_sheet_rules.xlsx for the random undo sequences: a workbook
whose rules read other sheets, as openpyxl writes one.

"Limits"    the bounds and the list the rules read (A2:A5 a list of grades,
            B2 and C2 a lower and an upper bound), a name "Grades" over the
            list and "Upper" over the upper bound.
"Readings"  figures in A1:D12 with validation that reads "Limits" (a list
            from Limits!$A$2:$A$5, whole numbers between Limits!$B$2 and
            Limits!$C$2, a decimal at most the name Upper), conditional
            formats that read it (a cell above Limits!$C$2, a formula against
            Limits!$B$2, a formula through the name Upper), links to cells of
            "Limits" and of "Summary" and one to a web page, a note, a
            merged heading.
"Summary"   formulas reading "Readings" and "Limits", a link back to
            "Readings", a sheet-level name.

Run with Debian's python3 (python3-openpyxl): make_cross_sheet_rules.py
"""
import datetime
import os

from openpyxl import Workbook
from openpyxl.comments import Comment
from openpyxl.formatting.rule import CellIsRule, FormulaRule
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.hyperlink import Hyperlink

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    book = Workbook()
    book.properties.creator = "Ann Example"
    book.properties.created = datetime.datetime(2024, 2, 5, 10, 0, 0)
    book.properties.modified = datetime.datetime(2024, 2, 5, 10, 0, 0)

    limits = book.active
    limits.title = "Limits"
    limits["A1"], limits["B1"], limits["C1"] = "Grade", "Lower", "Upper"
    for row, grade in enumerate(["A", "B", "C", "D"], start=2):
        limits.cell(row=row, column=1, value=grade)
    limits["B2"], limits["C2"] = 10, 90
    book.defined_names.append(DefinedName("Grades", attr_text="Limits!$A$2:$A$5"))
    book.defined_names.append(DefinedName("Upper", attr_text="Limits!$C$2"))

    readings = book.create_sheet("Readings")
    readings.merge_cells("A1:D1")
    readings["A1"] = "Readings of the rig"
    readings["A1"].font = Font(bold=True)
    readings["A2"], readings["B2"], readings["C2"], readings["D2"] = "Grade", "Count", "Flow", "Link"
    for r in range(3, 13):
        readings.cell(row=r, column=1, value="ABCD"[r % 4])
        readings.cell(row=r, column=2, value=r * 7 % 100)
        readings.cell(row=r, column=3, value=round(r * 3.25, 2))
    readings["A3"].comment = Comment("Graded by hand", "Ann Example")

    grades = DataValidation(type="list", formula1="Limits!$A$2:$A$5", allow_blank=True)
    grades.add("A3:A12")
    counts = DataValidation(type="whole", operator="between", formula1="Limits!$B$2", formula2="Limits!$C$2",
                            showErrorMessage=True, errorTitle="Count", error="Outside the limits")
    counts.add("B3:B12")
    flows = DataValidation(type="decimal", operator="lessThanOrEqual", formula1="Upper")
    flows.add("C3:C12")
    for v in (grades, counts, flows):
        readings.add_data_validation(v)

    red = PatternFill(start_color="FFC7CE", end_color="FFC7CE", fill_type="solid")
    green = PatternFill(start_color="C6EFCE", end_color="C6EFCE", fill_type="solid")
    readings.conditional_formatting.add("B3:B12", CellIsRule(operator="greaterThan", formula=["Limits!$C$2"],
                                                             fill=red))
    readings.conditional_formatting.add("B3:B12", FormulaRule(formula=["B3<Limits!$B$2"], fill=green))
    readings.conditional_formatting.add("C3:C12", FormulaRule(formula=["C3>Upper"], font=Font(bold=True)))

    readings["D3"] = "Bounds"
    readings["D3"].hyperlink = Hyperlink(ref="D3", location="'Limits'!B2", display="Bounds")
    readings["D4"] = "Total"
    readings["D4"].hyperlink = Hyperlink(ref="D4", location="Summary!B2", display="Total")
    readings["D5"] = "Rig notes"
    readings["D5"].hyperlink = "https://example.org/rig"

    summary = book.create_sheet("Summary")
    summary["A1"], summary["B1"] = "What", "Value"
    summary["A2"], summary["B2"] = "Total count", "=SUM(Readings!B3:B12)"
    summary["A3"], summary["B3"] = "Above the upper bound", "=COUNTIF(Readings!B3:B12,\">\"&Limits!C2)"
    summary["A4"], summary["B4"] = "Largest flow", "=MAX(Readings!C3:C12)"
    summary["A5"], summary["B5"] = "Readings", "Go"
    summary["B5"].hyperlink = Hyperlink(ref="B5", location="Readings!A3", display="Go")
    book.defined_names.append(DefinedName("Counted", localSheetId=2, attr_text="Readings!$B$3:$B$12"))

    book.save(os.path.join(HERE, "cross_sheet_rules.xlsx"))


if __name__ == "__main__":
    main()
