#!/usr/bin/python3
"""LibreOffice importing and calculating the benchmark's models.

Writes the models sheet_bench wrote (full.tsv: 100,000 formulas; sum_above.tsv and
sum_below.tsv: a SUM above and below 100,000 formula cells; growing.tsv: 100,000
rows of running totals and maxima) as flat OpenDocument spreadsheets without
cached results, starts LibreOffice (with a profile of its own) through its
officehelper module, and times, in the running office, loading each file and
calculating every formula (the office's own start-up is not counted). Prints
"lo_<model>_ms <median of the runs>" and "lo_<model>_check" with a cell's value
as sheet_bench prints it (E25000 of the full model). Needs LibreOffice Calc and
python3-uno; CI does not run it.

    lo_bench.py <model dir> [runs] [model,...]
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


# The models timed: key, model file, the cell read back as a check (column, row from 0).
MODELS = [
    ("build_and_first_calc", "full", (4, 24999)),
    ("sum_above", "sum_above", (1, 0)),
    ("sum_below", "sum_below", (1, 100000)),
    ("growing", "growing", (1, 99999)),
    ("growing_20000", "growing20000", (1, 19999)),
]


def main():
    models = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    # A third argument names the models to time (keys, separated by commas).
    wanted = sys.argv[3].split(",") if len(sys.argv) > 3 else [key for key, _, _ in MODELS]
    models_timed = [m for m in MODELS if m[0] in wanted]
    for _, name, _ in models_timed:
        write_fods(os.path.join(models, name + ".tsv"), os.path.join(models, name + ".fods"))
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
        for key, name, (col, row) in models_timed:
            url = uno.systemPathToFileUrl(os.path.abspath(os.path.join(models, name + ".fods")))
            times, check = [], None
            for _ in range(runs):
                t0 = time.perf_counter()
                doc = desktop.loadComponentFromURL(url, "_blank", 0, (hidden,))
                doc.calculateAll()
                times.append((time.perf_counter() - t0) * 1000)
                check = doc.Sheets.getByIndex(0).getCellByPosition(col, row).getValue()
                doc.close(True)
            print("lo_%s_ms %.2f" % (key, statistics.median(times)))
            print("lo_%s_check %r" % (key, check))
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
