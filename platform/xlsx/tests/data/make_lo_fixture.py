#!/usr/bin/python3
"""Writes lo_pie_conditional.xlsx: a workbook that LibreOffice itself made,
with a pie chart (a kind the engine does not model) and a conditional format,
for the test that both survive our open and save.

Run with Debian's python3 (python3-uno, LibreOffice): make_lo_fixture.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lo"))
import lo_dump  # noqa: E402


def main():
    office = lo_dump.Office()
    try:
        doc = office.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                  (office.prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = "Shares"
        rows = [("Part", "Share"), ("Fan", 40), ("Motor", 30), ("Housing", 20), ("Cable", 10)]
        for r, (a, b) in enumerate(rows):
            sheet.getCellByPosition(0, r).String = a
            if isinstance(b, str):
                sheet.getCellByPosition(1, r).String = b
            else:
                sheet.getCellByPosition(1, r).Value = b
        sheet.getCellByPosition(2, 1).Formula = "=SUM(B2:B5)"
        from com.sun.star.awt import Rectangle
        from com.sun.star.table import CellRangeAddress
        rect = Rectangle(4000, 500, 9000, 7000)
        area = CellRangeAddress(0, 0, 0, 1, 4)
        sheet.Charts.addNewByName("Shares", rect, (area,), True, True)
        chart = sheet.Charts.getByName("Shares").EmbeddedObject
        chart.setDiagram(chart.createInstance("com.sun.star.chart.PieDiagram"))
        from com.sun.star.sheet.ConditionOperator import GREATER
        cells = sheet.getCellRangeByName("B2:B5")
        entries = cells.ConditionalFormat
        entries.addNew((office.prop("Operator", GREATER), office.prop("Formula1", "25"),
                        office.prop("StyleName", "Bad")))
        cells.ConditionalFormat = entries
        path = os.path.join(HERE, "lo_pie_conditional.xlsx")
        doc.storeToURL(office.uno.systemPathToFileUrl(path), (office.prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)
    finally:
        office.close()


if __name__ == "__main__":
    main()
