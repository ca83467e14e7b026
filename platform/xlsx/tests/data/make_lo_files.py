#!/usr/bin/python3
"""Writes the workbooks LibreOffice makes for the tests that a file of another
program comes back whole:

lo_kept.xlsx  sheet "Data": texts in several fonts, formulas calling functions
              this program lacks (ROMAN, BITAND) with the values LibreOffice
              computed, formulas reading another file (an external link, kept
              with its cached values), a two-area name, a pivot table with its
              cache, column widths without customWidth and the sheet's
              default width; a sheet whose name is 21 Cyrillic letters.
lo_1904.xlsx  a workbook of the 1904 date system: dates, a date formula, TEXT
              of a date, day 0.
lo_newer.xlsx sheet "Newer": newer functions LibreOffice stores with their
              prefixes (NORM.DIST, STDEV.S, IFS) beside SUMIFS, with the values
              LibreOffice computed.

Run with Debian's python3 (python3-uno, LibreOffice): make_lo_files.py
"""
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lo"))
import lo_dump  # noqa: E402

CYRILLIC = "Показатели надёжности"  # 21 letters, 40 bytes


def new_doc(office):
    return office.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (office.prop("Hidden", True),))


def save_xlsx(office, doc, path):
    doc.storeToURL(office.uno.systemPathToFileUrl(path), (office.prop("FilterName", "Calc MS Excel 2007 XML"),))


def number_format(doc, code):
    from com.sun.star.lang import Locale
    formats = doc.NumberFormats
    key = formats.queryKey(code, Locale(), False)
    return key if key != -1 else formats.addNew(code, Locale())


def kept(office, scratch):
    from com.sun.star.awt.FontSlant import ITALIC
    from com.sun.star.awt.FontWeight import BOLD
    from com.sun.star.sheet.DataPilotFieldOrientation import DATA, ROW
    from com.sun.star.sheet.GeneralFunction import SUM
    from com.sun.star.table import CellAddress, CellRangeAddress

    # The file the links read, beside the workbook while it is made.
    rates = new_doc(office)
    sheet = rates.Sheets.getByIndex(0)
    sheet.Name = "Rates"
    sheet.getCellRangeByName("A1").Value = 4
    sheet.getCellRangeByName("B1").String = "kN"
    rates.storeToURL(office.uno.systemPathToFileUrl(os.path.join(scratch, "rates.ods")), ())
    rates.close(True)

    doc = new_doc(office)
    data = doc.Sheets.getByIndex(0)
    data.Name = "Data"
    doc.Sheets.insertNewByName(CYRILLIC, 1)
    other = doc.Sheets.getByName(CYRILLIC)
    for r, v in enumerate([2.5, 4, 8.5]):
        other.getCellByPosition(0, r).Value = v

    def rich(ref, text, start, length, **props):
        cell = data.getCellRangeByName(ref)
        cell.String = text
        cursor = cell.getText().createTextCursor()
        cursor.gotoStart(False)
        cursor.goRight(start, False)
        cursor.goRight(length, True)
        for name, value in props.items():
            cursor.setPropertyValue(name, value)

    rich("A1", "Noise level", 0, 5, CharWeight=BOLD)
    rich("A2", "Air flow in m3/h", 12, 4, CharPosture=ITALIC, CharColor=0xC00000)
    formulas = {
        "B1": "=ROMAN(1999)", "B2": "=BITAND(12;10)", "B3": "=BITAND(1;1)=1", "B4": "=ROMAN(-1)", "B5": "=B2*2",
        "D2": "=SUM($'%s'.A1:A3)" % CYRILLIC,
    }
    url = office.uno.systemPathToFileUrl(os.path.join(scratch, "rates.ods"))
    formulas.update({
        "C1": "='%s'#$Rates.A1*2" % url, "C2": "='%s'#$Rates.B1" % url,
        "C3": "='%s'#$Rates.A1>0" % url, "C4": "=1/'%s'#$Rates.C1" % url, "C5": "=C1+1",
    })
    rows = [("Part", "Supplier", "Cost"), ("Fan", "Acme", 12), ("Motor", "Acme", 30), ("Fan", "Brill", 14),
            ("Housing", "Brill", 8)]
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            cell = data.getCellByPosition(c, 9 + r)
            if isinstance(v, str):
                cell.String = v
            else:
                cell.Value = v
    doc.NamedRanges.addNewByName("Picked", "$Data.$C$11:$C$12~$Data.$C$14", CellAddress(0, 0, 0), 0)
    formulas["D1"] = "=SUM(Picked)"
    for ref, f in formulas.items():
        data.getCellRangeByName(ref).Formula = f
    data.Columns.getByIndex(4).Width = 4000  # 4 cm: a width of its own
    tables = data.getDataPilotTables()
    descriptor = tables.createDataPilotDescriptor()
    descriptor.setSourceRange(CellRangeAddress(0, 0, 9, 2, 13))
    fields = descriptor.getDataPilotFields()
    fields.getByIndex(0).Orientation = ROW
    cost = fields.getByIndex(2)
    cost.Orientation = DATA
    cost.Function = SUM
    tables.insertNewByName("Costs", CellAddress(0, 6, 2), descriptor)
    doc.calculateAll()
    path = os.path.join(scratch, "lo_kept.xlsx")
    save_xlsx(office, doc, path)
    doc.close(True)
    shutil.copy(path, os.path.join(HERE, "lo_kept.xlsx"))


def dates1904(office, scratch):
    from com.sun.star.util import Date
    doc = new_doc(office)
    doc.NullDate = Date(1, 1, 1904)
    sheet = doc.Sheets.getByIndex(0)
    sheet.Name = "Dates"
    sheet.getCellRangeByName("A1").Formula = "=DATE(2024;2;29)"
    sheet.getCellRangeByName("A2").Formula = "=A1+1"
    sheet.getCellRangeByName("A3").Formula = '=TEXT(A1;"YYYY-MM-DD")'
    sheet.getCellRangeByName("A4").Value = 0
    doc.calculateAll()
    # After the calculation, which gives a date formula's cell a date format
    # of its own choosing.
    for ref in ("A1", "A2", "A4"):
        sheet.getCellRangeByName(ref).NumberFormat = number_format(doc, "YYYY-MM-DD")
    path = os.path.join(scratch, "lo_1904.xlsx")
    save_xlsx(office, doc, path)
    doc.close(True)
    shutil.copy(path, os.path.join(HERE, "lo_1904.xlsx"))


def newer(office, scratch):
    doc = new_doc(office)
    sheet = doc.Sheets.getByIndex(0)
    sheet.Name = "Newer"
    for i, (v, t) in enumerate([(4, "x"), (8, "y"), (15, "x"), (16, "y"), (23, "x")]):
        sheet.getCellRangeByName("A%d" % (i + 1)).Value = v
        sheet.getCellRangeByName("B%d" % (i + 1)).String = t
    formulas = ["=NORM.DIST(A3;12;3.5;1)", "=NORM.DIST(A3;12;3.5;0)", "=STDEV.S(A1:A5)",
                '=SUMIFS(A1:A5;B1:B5;"x";A1:A5;">5")', '=IFS(A1>5;"big";A1>2;"mid";1;"small")',
                "=NORM.S.INV(0.9)+STDEV.S(A1:A5)/SUMIFS(A1:A5;B1:B5;\"y\")"]
    for i, f in enumerate(formulas):
        sheet.getCellRangeByName("D%d" % (i + 1)).Formula = f
    doc.calculateAll()
    path = os.path.join(scratch, "lo_newer.xlsx")
    save_xlsx(office, doc, path)
    doc.close(True)
    shutil.copy(path, os.path.join(HERE, "lo_newer.xlsx"))


def main():
    scratch = tempfile.mkdtemp(prefix="qel-lo-files-")
    office = lo_dump.Office()
    try:
        kept(office, scratch)
        dates1904(office, scratch)
        newer(office, scratch)
    finally:
        office.close()
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
