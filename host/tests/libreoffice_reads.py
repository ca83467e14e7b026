#!/usr/bin/python3
"""Opens a workbook the program saved in LibreOffice, as a user takes it to
another spreadsheet program: one headless LibreOffice (a profile of its own)
loads and recalculates it, each cell named must show the text given, and one
sheet, fitted to a page, is printed to PDF and turned into PREFIX.png. With
--as-saved the cells must show their texts before the recalculation too.
LibreOffice then shows the numbers the file holds but works out again the
formulas whose value is a text (in a file not of the desktop spreadsheet), so
a text the file holds as a cell's value must be the text given as well.

Usage: libreoffice_reads.py [--as-saved] LO_DUMP_DIR BOOK.xlsx SHEET PREFIX SHEET!CELL=TEXT ...
LO_DUMP_DIR holds lo_dump.py, whose Office class starts and ends LibreOffice.
Exit code 0 when every cell shows its text, 1 otherwise.
"""
import os
import subprocess
import sys


def main():
    args = sys.argv[1:]
    as_saved = args[0] == "--as-saved"
    if as_saved:
        args = args[1:]
    lo_dump_dir, book, shown_sheet, prefix = args[:4]
    sys.path.insert(0, lo_dump_dir)
    from lo_dump import Office

    failures = 0
    checks = [(check.split("=", 1)[0].split("!", 1), check.split("=", 1)[1]) for check in args[4:]]
    if as_saved:
        import openpyxl

        saved = openpyxl.load_workbook(book, data_only=True)
        for (sheet, cell), want in checks:
            value = saved[sheet][cell].value
            if isinstance(value, str) and value != want:
                print("The file holds '%s' as %s!%s's value, expected '%s'" % (value, sheet, cell, want))
                failures += 1

    office = Office()
    try:
        doc = office.load(book)
        for when in (["as saved"] if as_saved else []) + ["recalculated"]:
            if when == "recalculated":
                doc.calculateAll()
            for (sheet, cell), want in checks:
                have = doc.Sheets.getByName(sheet).getCellRangeByName(cell).String
                if have != want:
                    print("LibreOffice shows %s!%s %s as '%s', expected '%s'" % (sheet, cell, when, have, want))
                    failures += 1
        # Hidden sheets are not printed; removing them would cut what the
        # shown sheet's names refer to.
        for name in doc.Sheets.ElementNames:
            if name != shown_sheet:
                doc.Sheets.getByName(name).IsVisible = False
        sheet = doc.Sheets.getByName(shown_sheet)
        page = doc.StyleFamilies.getByName("PageStyles").getByName(sheet.PageStyle)
        page.ScaleToPagesX = 1
        page.ScaleToPagesY = 1
        pdf = prefix + ".pdf"
        doc.storeToURL(office.uno.systemPathToFileUrl(os.path.abspath(pdf)),
                       (office.prop("FilterName", "calc_pdf_Export"),))
        doc.close(True)
    finally:
        office.close()
    subprocess.run(["pdftoppm", "-png", "-r", "110", "-singlefile", pdf, prefix], check=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
