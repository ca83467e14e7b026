#!/usr/bin/python3
"""Writes lo_chart_caches.xlsx, a workbook LibreOffice saves with charts whose
cached values it writes its own way, for the test that a save keeps a cache
that still holds what the cells hold:

sheet "Caches"  dates as categories (shown as 2023-11-14: the text cache holds
                the shown text), formulas whose values LibreOffice caches
                to 15 digits (0.1+0.2, 1/3, 123456789.123456789), a text, an
                empty cell and TRUE among the values (no cached point, or 1),
                costs in dollars; a column chart of the values by date and an XY chart
                of the costs against the values.

Run with Debian's python3 (python3-uno, LibreOffice): make_lo_chart_caches.py
"""
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lo"))
import lo_dump  # noqa: E402
from make_lo_files import new_doc, number_format, save_xlsx  # noqa: E402

# The values as formulas: LibreOffice writes a cell's value to 15 digits as
# well, while this program computes them in full.
ROWS = [(45244, "=0.1+0.2", 12.75),
        (45245, "=1/3", 14.1),
        (45246, "=123456789.123456789", 1e-20),
        (45247, "n/a", 13.4),
        (45248, None, 15.95),
        (45249, "=TRUE()", 13.05)]


def book(office, path):
    from com.sun.star.awt import Rectangle
    from com.sun.star.table import CellRangeAddress

    doc = new_doc(office)
    sheet = doc.Sheets.getByIndex(0)
    sheet.Name = "Caches"

    for col, head in enumerate(("When", "Share", "Cost")):
        sheet.getCellByPosition(col, 0).String = head
    for r, row in enumerate(ROWS, start=1):
        for col, v in enumerate(row):
            cell = sheet.getCellByPosition(col, r)
            if isinstance(v, str) and v.startswith("="):
                cell.Formula = v
            elif isinstance(v, str):
                cell.String = v
            elif v is not None:
                cell.Value = v
    sheet.getCellRangeByName("A2:A7").NumberFormat = number_format(doc, "YYYY-MM-DD")
    sheet.getCellRangeByName("C2:C7").NumberFormat = number_format(doc, '[$$-409]#,##0.00')
    charts = sheet.Charts
    charts.addNewByName("bars", Rectangle(8000, 500, 9000, 6000), (CellRangeAddress(0, 0, 0, 1, 6),), True, True)
    charts.addNewByName("xy", Rectangle(8000, 7000, 9000, 6000), (CellRangeAddress(0, 1, 0, 2, 6),), True, True)
    model = charts.getByName("xy").EmbeddedObject
    model.setDiagram(model.createInstance("com.sun.star.chart.XYDiagram"))
    doc.calculateAll()
    save_xlsx(office, doc, path)
    doc.close(True)


def main():
    scratch = tempfile.mkdtemp(prefix="qel-caches-")
    office = lo_dump.Office()
    try:
        book(office, os.path.join(scratch, "lo_chart_caches.xlsx"))
    finally:
        office.close()
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    shutil.copy(os.path.join(scratch, "lo_chart_caches.xlsx"), os.path.join(out, "lo_chart_caches.xlsx"))
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
