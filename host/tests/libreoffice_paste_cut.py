#!/usr/bin/python3
"""The edits of host/scenarios/paste-cut.txt made again in LibreOffice, and
every cell compared with the workbook the scenario saved: the same formula
(as the file writes it) and the same value.

LibreOffice is driven as a person would be: entries typed into cells, a copy
pasted over a selection through the view's transferable (the clipboard's
contents), a cut pasted as a move of the cell range. One headless
LibreOffice (a profile of its own) makes the edits; openpyxl reads the
scenario's workbook with the values it holds.

Usage: libreoffice_paste_cut.py LO_DUMP_DIR BOOK.xlsx
LO_DUMP_DIR holds lo_dump.py, whose Office class starts and ends LibreOffice.
Exit code 0 when every cell agrees, 1 otherwise.
"""
import sys

# The scenario's steps, in its order.
STEPS = [
    ("type", "A1", "0.25"),
    ("type", "A2", "2"),
    ("type", "A3", "3"),
    ("type", "A4", "4"),
    ("type", "B1", "=A1*2"),
    ("type", "C1", "=B1*$A$1"),
    ("type", "D1", "=SUM(B1:B4)"),
    ("copy", "B1", "B2:B4"),
    ("copy", "A1:D1", "A7:D10"),
    ("cut", "A1", "E1"),
    ("cut", "B2", "F5"),
    ("type", "G5", "=F5+E1"),  # typed by pointing in the scenario
]

# The cells compared: every cell the steps can reach.
LAST_ROW, LAST_COL = 12, 8


def col_letters(c):
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[c - 1]


def libreoffice_cells(office):
    """Each cell after the steps: (formula or None, value), by address."""
    doc = office.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                              (office.prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    view = doc.CurrentController
    try:
        for step, where, what in STEPS:
            if step == "type":
                sheet.getCellRangeByName(where).setPropertyValue("FormulaLocal", what)
            elif step == "copy":
                view.select(sheet.getCellRangeByName(where))
                copied = view.getTransferable()
                view.select(sheet.getCellRangeByName(what))
                view.insertTransferable(copied)
            else:
                source = sheet.getCellRangeByName(where).RangeAddress
                sheet.moveRange(sheet.getCellRangeByName(what).CellAddress, source)
        doc.calculateAll()
        from com.sun.star.table.CellContentType import EMPTY, FORMULA, TEXT
        cells = {}
        for r in range(1, LAST_ROW + 1):
            for c in range(1, LAST_COL + 1):
                cell = sheet.getCellRangeByName(col_letters(c) + str(r))
                if cell.Type == EMPTY:
                    continue
                formula = cell.getFormula() if cell.Type == FORMULA else None
                value = cell.getString() if cell.Type == TEXT else cell.getValue()
                cells[col_letters(c) + str(r)] = (formula, value)
        return cells
    finally:
        doc.close(True)


def our_cells(book):
    import openpyxl
    formulas = openpyxl.load_workbook(book).worksheets[0]
    values = openpyxl.load_workbook(book, data_only=True).worksheets[0]
    cells = {}
    for r in range(1, LAST_ROW + 1):
        for c in range(1, LAST_COL + 1):
            ref = col_letters(c) + str(r)
            f, v = formulas[ref].value, values[ref].value
            if f is None:
                continue
            cells[ref] = (f if isinstance(f, str) and f.startswith("=") else None, v)
    return cells


def main():
    lo_dump_dir, book = sys.argv[1:3]
    sys.path.insert(0, lo_dump_dir)
    from lo_dump import Office

    office = Office()
    try:
        theirs = libreoffice_cells(office)
    finally:
        office.close()
    ours = our_cells(book)
    failures = 0
    for ref in sorted(set(theirs) | set(ours), key=lambda a: (int(a[1:]), a[0])):
        if ref not in ours or ref not in theirs:
            print("%s: LibreOffice holds %s, the workbook %s" % (ref, theirs.get(ref), ours.get(ref)))
            failures += 1
            continue
        (tf, tv), (of, ov) = theirs[ref], ours[ref]
        same_value = abs(float(tv) - float(ov)) <= 1e-12 * max(1.0, abs(float(tv))) \
            if isinstance(tv, float) and isinstance(ov, (int, float)) else tv == ov
        if tf != of or not same_value:
            print("%s: LibreOffice %s = %r, the workbook %s = %r" % (ref, tf, tv, of, ov))
            failures += 1
    print("%d cells compared, %d differ" % (len(theirs), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
