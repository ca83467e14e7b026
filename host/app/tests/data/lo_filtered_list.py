#!/usr/bin/python3
"""Makes filtered-list.xlsx: a list of parts A1:C7 (Part, Kind, Count) whose
autofilter shows only the pumps, as LibreOffice saves it: the rows the
filter hides are hidden rows, and the sheet keeps the filter.

Usage: lo_filtered_list.py LO_DUMP_DIR OUT.xlsx
LO_DUMP_DIR holds lo_dump.py, whose Office class starts and ends LibreOffice
(platform/xlsx/tests/lo).
"""
import os
import sys

ROWS = [("Part", "Kind", "Count"), ("P-1", "pump", 2), ("V-1", "valve", 5), ("P-2", "pump", 1),
        ("S-1", "seal", 12), ("P-3", "pump", 4), ("V-2", "valve", 3)]


def main():
    lo_dir, out = sys.argv[1:3]
    sys.path.insert(0, lo_dir)
    from lo_dump import Office

    office = Office()
    try:
        doc = office.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (office.prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        for r, row in enumerate(ROWS):
            for c, value in enumerate(row):
                cell = sheet.getCellByPosition(c, r)
                if isinstance(value, str):
                    cell.setString(value)
                else:
                    cell.setValue(value)
        from com.sun.star.table import CellRangeAddress
        from com.sun.star.sheet import TableFilterField
        from com.sun.star.sheet.FilterOperator import EQUAL
        unnamed = doc.getPropertyValue("UnnamedDatabaseRanges")
        unnamed.setByTable(CellRangeAddress(0, 0, 0, 2, len(ROWS) - 1))
        db = unnamed.getByTable(0)
        db.AutoFilter = True
        field = TableFilterField()
        field.Field = 1
        field.Operator = EQUAL
        field.IsNumeric = False
        field.StringValue = "pump"
        descriptor = db.getFilterDescriptor()
        descriptor.ContainsHeader = True
        descriptor.setFilterFields((field,))
        db.refresh()
        url = office.uno.systemPathToFileUrl(os.path.abspath(out))
        doc.storeToURL(url, (office.prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)
    finally:
        office.close()


if __name__ == "__main__":
    main()
