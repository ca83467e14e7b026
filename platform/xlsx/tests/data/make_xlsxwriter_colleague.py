#!/usr/bin/python3
"""Writes the workbook a colleague might send from a third writer,
python3-xlsxwriter, for the tests that such a workbook comes back from our
open, one typed value and save part by part as it was:

xlsxwriter_colleague.xlsx  the sheet "Data" (a table of figures with an
                           empty cell B11 among them; a text box whose font
                           and outline colour come from the theme; a note
                           whose text has the system's colour for notes,
                           indexed="81").

Run with Debian's python3 (python3-xlsxwriter): make_xlsxwriter_colleague.py
"""
import datetime
import os

import xlsxwriter

HERE = os.path.dirname(os.path.abspath(__file__))

ROWS = [("Prototype", "Flow", "Noise"),
        ("P1", 120.5, 41.2),
        ("P2", 135.0, 43.8),
        ("P3", 128.25, 39.9),
        ("P4", 142.0, 45.1),
        ("P5", 131.75, 40.6),
        ("P6", 126.0, 42.3),
        ("P7", 139.5, 44.0),
        ("P8", 133.25, 41.7),
        ("P9", 129.0, 40.1),
        ("P10", None, 43.2),
        ("P11", 137.75, 42.9)]


def main():
    path = os.path.join(HERE, "xlsxwriter_colleague.xlsx")
    book = xlsxwriter.Workbook(path)
    book.set_properties({"author": "Ann Example", "title": "Fan test results",
                         "created": datetime.datetime(2023, 11, 14, 9, 30, 0)})
    sheet = book.add_worksheet("Data")
    for r, row in enumerate(ROWS):
        for c, value in enumerate(row):
            if value is not None:
                sheet.write(r, c, value)
    # The writer gives a text box the theme's minor font (fontRef) and an
    # outline in a shade of a theme colour (schemeClr).
    sheet.insert_textbox("E2", "Flow in l/s at 1 bar", {"width": 200, "height": 60})
    # The writer gives a note's text the colour indexed="81".
    sheet.write_comment("A2", "Measured on the rig", {"author": "Ann Example"})
    book.close()


if __name__ == "__main__":
    main()
