#!/usr/bin/python3
"""Opens a workbook the program saved in LibreOffice, as a user takes it to
another spreadsheet program: one headless LibreOffice (a profile of its own)
loads and recalculates it, each cell named must show the text given, and one
sheet, fitted to a page, is printed to PDF and turned into PREFIX.png. With
--as-saved the cells must show their texts before the recalculation too,
while LibreOffice shows the values the file holds.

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

    office = Office()
    failures = 0
    try:
        doc = office.load(book)
        for when in (["as saved"] if as_saved else []) + ["recalculated"]:
            if when == "recalculated":
                doc.calculateAll()
            for check in args[4:]:
                where, want = check.split("=", 1)
                sheet, cell = where.split("!", 1)
                have = doc.Sheets.getByName(sheet).getCellRangeByName(cell).String
                if have != want:
                    print("LibreOffice shows %s %s as '%s', expected '%s'" % (where, when, have, want))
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
