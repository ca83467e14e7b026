#!/usr/bin/python3
"""Makes lo_palette.xlsx: a workbook LibreOffice made and saved, a few cells
with fills and a font colour outside the standard palette, so that LibreOffice
writes its palette of 56 colours (<indexedColors>) into styles.xml, fitting
some of its entries to those colours.

Usage: make_lo_palette.py LO_DUMP_DIR OUT.xlsx (OUT: lo_palette.xlsx beside this script)
LO_DUMP_DIR holds lo_dump.py, whose Office class starts and ends LibreOffice
(platform/xlsx/tests/lo). Run with Debian's python3 (python3-uno).
"""
import os
import sys


def main():
    lo_dir, out = sys.argv[1:3]
    sys.path.insert(0, lo_dir)
    from lo_dump import Office

    office = Office()
    try:
        doc = office.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                  (office.prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = "Notes"
        rows = [("Part", "Mass"), ("Fan", 4), ("Motor", 9), ("Housing", 2)]
        for r, (a, b) in enumerate(rows):
            sheet.getCellByPosition(0, r).String = a
            if isinstance(b, str):
                sheet.getCellByPosition(1, r).String = b
            else:
                sheet.getCellByPosition(1, r).Value = b
        sheet.getCellRangeByName("A1:B1").CellBackColor = 0x1F6E43
        sheet.getCellRangeByName("A1:B1").CharColor = 0xF2E6C9
        sheet.getCellRangeByName("A4").CellBackColor = 0xC8102E
        url = office.uno.systemPathToFileUrl(os.path.abspath(out))
        doc.storeToURL(url, (office.prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)
    finally:
        office.close()


if __name__ == "__main__":
    main()
