#!/usr/bin/python3
"""Makes house-what-inserted-elsewhere.xlsx: a house of quality saved by Qel
Workbench opened in LibreOffice, a row inserted between its two Whats with a
What typed into it, and saved again. The house: Tavrin > New Worksheet… (QFD,
sheet "House", 2 Whats, 2 Hows), then typed D9 "Part count", D10 "Mass", I9 5,
I10 3, J8 "Snap fits", K8 "Wall thickness", J9 H, K10 M, and File > Save As. LibreOffice moves the sheet's hidden names
with the row, as any spreadsheet program does, but knows nothing of its count
of Whats, which stays 2.

Usage: lo_insert_what.py LO_DUMP_DIR HOUSE.xlsx OUT.xlsx
LO_DUMP_DIR holds lo_dump.py, whose Office class starts and ends LibreOffice
(platform/xlsx/tests/lo). The worksheet password is the default one.
"""
import os
import sys

PASSWORD = "kqz4702"


def main():
    lo_dir, house, out = sys.argv[1:4]
    sys.path.insert(0, lo_dir)
    from lo_dump import Office

    office = Office()
    try:
        doc = office.load(house)
        sheet = doc.Sheets.getByName("House")
        sheet.unprotect(PASSWORD)
        sheet.Rows.insertByIndex(9, 1)  # row 10, between the two Whats
        sheet.getCellRangeByName("D10").setString("Assembly time")
        sheet.protect(PASSWORD)
        doc.calculateAll()
        url = office.uno.systemPathToFileUrl(os.path.abspath(out))
        doc.storeToURL(url, (office.prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)
    finally:
        office.close()


if __name__ == "__main__":
    main()
