#!/usr/bin/python3
"""LibreOffice importing, calculating and recalculating the benchmark's models.

Writes each model sheet_bench wrote (full.tsv, mixed.tsv: 100,000 formulas
each) as a flat OpenDocument spreadsheet without cached results, starts
LibreOffice (with a profile of its own) through its officehelper module, and
times, in the running office, loading the file and calculating every formula
(the office's own start-up is not counted), then full recalculations after a
new value in A1 as sheet_bench times them. Prints "key value" lines with the
keys sheet_bench uses, prefixed lo_ (medians of the runs), and the check
values. Needs LibreOffice Calc and python3-uno; CI does not run it.

    lo_bench.py <model dir> [runs]
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from xml.sax.saxutils import escape

import uno  # python3-uno

REF = re.compile(r"\$?([A-Z]{1,3})\$?([0-9]+)(?::\$?([A-Z]{1,3})\$?([0-9]+))?")


def odf_formula(text):
    """=SUM(B1:B10)+A1 as OpenFormula: of:=SUM([.B1:.B10])+[.A1]."""
    def ref(m):
        if m.group(3):
            return "[.%s%s:.%s%s]" % m.groups()
        return "[.%s%s]" % (m.group(1), m.group(2))
    # The benchmark's formulas hold no texts, so every comma separates arguments.
    return "of:" + REF.sub(ref, text).replace(",", ";")


def write_fods(tsv, path):
    cells = {}
    for line in open(tsv):
        r, c, text = line.rstrip("\n").split("\t")
        cells.setdefault(int(r), {})[int(c)] = text
    with open(path, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
                  'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
                  'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
                  '<office:body><office:spreadsheet><table:table table:name="Sheet1">')
        for r in range(1, max(cells) + 1):
            out.write("<table:table-row>")
            row = cells.get(r, {})
            for c in range(1, max(row) + 1 if row else 1):
                text = row.get(c)
                if text is None:
                    out.write("<table:table-cell/>")
                elif text.startswith("="):
                    out.write('<table:table-cell table:formula="%s"/>' % escape(odf_formula(text), {'"': "&quot;"}))
                else:
                    out.write('<table:table-cell office:value-type="float" office:value="%s"/>' % text)
            out.write("</table:table-row>")
        out.write("</table:table></office:spreadsheet></office:body></office:document>")


def time_model(desktop, hidden, fods, runs, last_row, check_col, prefix):
    url = uno.systemPathToFileUrl(os.path.abspath(fods))
    times, check = [], None
    for _ in range(runs):
        t0 = time.perf_counter()
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (hidden,))
        doc.calculateAll()
        times.append((time.perf_counter() - t0) * 1000)
        check = doc.Sheets.getByIndex(0).getCellByPosition(check_col - 1, last_row - 1).getValue()
        doc.close(True)
    print("lo_%sbuild_and_first_calc_ms %.2f" % (prefix, statistics.median(times)))
    print("lo_%scheck %r" % (prefix, check))
    # Full recalculations: A1 takes a new value, then every formula is calculated again.
    doc = desktop.loadComponentFromURL(url, "_blank", 0, (hidden,))
    doc.enableAutomaticCalculation(False)
    doc.calculateAll()
    sheet = doc.Sheets.getByIndex(0)
    times, total = [], 0.0
    for rep in range(7):
        t0 = time.perf_counter()
        sheet.getCellByPosition(0, 0).setValue(rep + 2)
        doc.calculateAll()
        times.append((time.perf_counter() - t0) * 1000)
        total += sheet.getCellByPosition(check_col - 1, last_row - 1).getValue()
    print("lo_%sfull_recalc_ms %.2f" % (prefix, statistics.median(times)))
    print("lo_%sfull_check %r" % (prefix, total))
    for col in range(2, check_col + 1):
        print("lo_%scell_%s%d %r" % (prefix, chr(64 + col), last_row,
                                     sheet.getCellByPosition(col - 1, last_row - 1).getValue()))
    doc.close(True)


def main():
    models = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    # The office keeps its profile under a home of its own, not the user's.
    home = tempfile.mkdtemp(prefix="qel-lo-home-")
    os.environ["HOME"] = home
    os.environ.setdefault("UNO_PATH", os.path.dirname(os.path.realpath(shutil.which("soffice"))))
    sys.path.append(os.environ["UNO_PATH"])
    import officehelper  # LibreOffice's own start-and-connect helper

    try:
        ctx = officehelper.bootstrap()
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        hidden = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
        hidden.Name, hidden.Value = "Hidden", True
        for tsv, last_row, check_col, prefix in (("full.tsv", 25000, 5, ""), ("mixed.tsv", 20000, 6, "mixed_")):
            fods = os.path.join(models, tsv.replace(".tsv", ".fods"))
            write_fods(os.path.join(models, tsv), fods)
            time_model(desktop, hidden, fods, runs, last_row, check_col, prefix)
        print("lo_version %s" % subprocess.run(["soffice", "--version"], capture_output=True,
                                               text=True).stdout.split()[1])
        try:
            desktop.terminate()
        except Exception:
            pass  # the office ends while answering
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
