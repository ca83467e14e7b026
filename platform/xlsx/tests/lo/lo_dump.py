#!/usr/bin/python3
"""Reads workbook files the way other programs do, for the tests: one
headless LibreOffice process (python3-uno) opens each file, recalculates it
and writes what it finds; openpyxl reads each file a second time,
independently. Optionally LibreOffice also saves a file again as .xlsx, or
prints one sheet of it to PDF, which pdftoppm turns into PNG.

Usage: lo_dump.py JOBFILE
JOBFILE holds one job per line, tab-separated: the file, then options
  lo=OUT.tsv        LibreOffice's reading
  openpyxl=OUT.tsv  openpyxl's reading
  resave=OUT.xlsx   LibreOffice saves the file again as .xlsx
  edits=EDIT;EDIT   ...after making these edits on the first sheet, without undo:
                    rows:FIRST:COUNT or cols:FIRST:COUNT (COUNT lines inserted before
                    line FIRST, from 1; a negative COUNT deletes -COUNT lines from FIRST),
                    cells:RANGE:down|right|up|left (cells inserted or deleted, shifting),
                    rename:SHEET:NEW or delete:SHEET: (a sheet renamed or deleted)
  png=SHEET:PREFIX  PDF of one sheet, pages as PREFIX-1.png, ...

Output lines, tab-separated (tabs, line ends and backslashes escaped):
  value SHEET CELL KIND VALUE   (KIND n number, s text, e error)
  formula SHEET CELL TEXT
  name SCOPE NAME               (SCOPE empty for the workbook)
  merge SHEET RANGE
  validation SHEET CELL TYPE
  comment SHEET CELL TEXT
  shape SHEET NAME KIND LEFT TOP WIDTH HEIGHT TEXT   (points)
  chart SHEET NAME TYPE RANGES  (RANGES joined by ";")
  chartplot SHEET NAME BLANKS VALUES   (BLANKS: 0 gap, 1 zero, 2 joined; VALUES: each
                                series' numbers joined by ",", an empty cell as nothing,
                                the series joined by ";")
  chartcats SHEET NAME LABELS    (LibreOffice: the category axis' labels joined by ",";
                                none when the chart has no category range)
  chartdraw SHEET NAME SERIES    (LibreOffice: how each series is drawn, joined by ";":
                                FILL:RRGGBB/LINE/BORDER:RRGGBB, its FillStyle and Color,
                                LineStyle, BorderStyle and BorderColor: NONE, SOLID, ...)
  condformats SHEET COUNT
  condformat SHEET RANGES condition OPERATOR FORMULA1 FORMULA2 COLOR FILL FLAGS
                                (LibreOffice: one entry of a conditional format; OPERATOR
                                its ConditionFormatOperator number, FORMULA2 only between
                                bounds; COLOR and FILL of its style RRGGBB or auto; FLAGS b, i or -)
  condformat SHEET RANGES colorscale POINTS   (POINTS TYPE:FORMULA:RRGGBB joined by ";")
  state SHEET STATE
  shown SHEET CELL TEXT         (LibreOffice: the cell as shown)
  look SHEET CELL FILL WEIGHT   (LibreOffice: a cell of the used area, empty or not, that has
                                a fill or is in bold: FILL RRGGBB or none, WEIGHT b or -)
  run SHEET CELL TEXT FLAGS COLOR   (LibreOffice: a part of a text in a font of its
                                its own; FLAGS b, i or -; COLOR RRGGBB or auto)
  font SHEET CELL NAME SIZE
  turn SHEET CELL DEGREES       (LibreOffice: a cell's text turned, counter-clockwise from 0 to
                                360, or stacked)
  pivot SHEET NAME RANGE
  tab SHEET RRGGBB
  protected workbook
  epoch YEAR                    (1899/1900 or 1904)
  calculation MODE              (LibreOffice: automatic or manual, as it opened the file)
  iteration ON COUNT CHANGE     (LibreOffice: whether it iterates circles, how many steps at
                                most, to what change)
  outline SHEET row|col INDEX LEVEL HIDDEN COLLAPSED   (openpyxl)
  chartsheet NAME               (openpyxl)
  fill SHEET CELL KIND          (openpyxl: gradient fills)
"""
import datetime
import glob
import os
import subprocess
import sys
import tempfile
import time
import traceback


def esc(v):
    return str(v).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def line(out, *fields):
    out.write("\t".join(esc(f) for f in fields) + "\n")


def col_letters(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


# ---------------------------------------------------------------- LibreOffice

class Office:
    def __init__(self):
        import uno  # python3-uno
        self.uno = uno
        self.profile = tempfile.mkdtemp(prefix="qel-lo-profile-")
        self.pipe = "qelxlsx%d" % os.getpid()
        self.proc = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
             "-env:UserInstallation=file://" + self.profile,
             "--accept=pipe,name=%s;urp;" % self.pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        # A first start with a fresh profile takes long on a busy machine (CI runs tests side by side).
        for _ in range(960):
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except Exception:
                if self.proc.poll() is not None:
                    raise RuntimeError("LibreOffice ended before answering")
                time.sleep(0.25)
        if ctx is None:
            raise RuntimeError("LibreOffice did not answer")
        self.ctx = ctx
        self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

    def prop(self, name, value):
        from com.sun.star.beans import PropertyValue
        p = PropertyValue()
        p.Name, p.Value = name, value
        return p

    def load(self, path, read_only=False):
        """The document at path; read_only for a file only read (or stored elsewhere):
        such a load neither needs nor writes a lock, so a file a program still holds
        open is read as it stands."""
        url = self.uno.systemPathToFileUrl(os.path.abspath(path))
        props = (self.prop("Hidden", True),) + ((self.prop("ReadOnly", True),) if read_only else ())
        return self.desktop.loadComponentFromURL(url, "_blank", 0, props)

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass  # the office ends while answering
        try:
            self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        subprocess.run(["rm", "-rf", self.profile])


def dump_runs(out, sname, ref, cell):
    """The parts of a text cell in fonts of their own, when there are several."""
    from com.sun.star.awt.FontSlant import ITALIC
    portions = []
    paragraphs = cell.getText().createEnumeration()
    while paragraphs.hasMoreElements():
        portion = paragraphs.nextElement().createEnumeration()
        while portion.hasMoreElements():
            p = portion.nextElement()
            flags = ("b" if p.CharWeight > 100 else "") + ("i" if p.CharPosture == ITALIC else "")
            color = "auto" if p.CharColor == -1 else "%06X" % p.CharColor
            portions.append((p.String, flags or "-", color))
    if len(portions) > 1:
        for text, flags, color in portions:
            line(out, "run", sname, ref, text, flags, color)


def dump_lo(office, doc, out):
    from com.sun.star.table.CellContentType import EMPTY, FORMULA, TEXT
    line(out, "calculation", "automatic" if doc.isAutomaticCalculationEnabled() else "manual")
    line(out, "iteration", int(doc.IsIterationEnabled), doc.IterationCount, repr(doc.IterationEpsilon))
    doc.calculateAll()
    if doc.isProtected():
        line(out, "protected", "workbook")
    line(out, "epoch", doc.NullDate.Year)
    # Macro modules, as LibreOffice brings them in from a macro project.
    basic = doc.BasicLibraries
    for lib in basic.ElementNames:
        modules = basic.getByName(lib)
        for name in modules.ElementNames:
            line(out, "module", lib, name, modules.getByName(name))
    for name in doc.NamedRanges.ElementNames:
        line(out, "name", "", name)
    sheets = doc.Sheets
    for i in range(sheets.Count):
        sh = sheets.getByIndex(i)
        sname = sh.Name
        try:
            for name in sh.NamedRanges.ElementNames:
                line(out, "name", sname, name)
        except Exception:
            pass
        cur = sh.createCursor()
        cur.gotoEndOfUsedArea(False)
        last_col, last_row = cur.RangeAddress.EndColumn, cur.RangeAddress.EndRow
        seen_merges = set()
        for r in range(last_row + 1):
            for c in range(last_col + 1):
                cell = sh.getCellByPosition(c, r)
                ref = col_letters(c) + str(r + 1)
                kind = cell.Type
                if kind != EMPTY:
                    if kind == FORMULA:
                        line(out, "formula", sname, ref, cell.Formula)
                        if cell.getError():
                            line(out, "value", sname, ref, "e", cell.String)
                        elif cell.FormulaResultType2 == 2:
                            line(out, "value", sname, ref, "s", cell.String)
                        else:
                            line(out, "value", sname, ref, "n", repr(cell.Value))
                    elif kind == TEXT:
                        line(out, "value", sname, ref, "s", cell.String)
                        dump_runs(out, sname, ref, cell)
                    else:
                        line(out, "value", sname, ref, "n", repr(cell.Value))
                    line(out, "shown", sname, ref, cell.String)
                    line(out, "font", sname, ref, cell.CharFontName, "%g" % cell.CharHeight)
                    if cell.Orientation.value == "STACKED":
                        line(out, "turn", sname, ref, "stacked")
                    elif cell.RotateAngle:
                        line(out, "turn", sname, ref, "%g" % (cell.RotateAngle / 100))
                rng = sh.getCellRangeByPosition(c, r, c, r)
                if rng.getIsMerged():
                    mc = sh.createCursorByRange(rng)
                    mc.collapseToMergedArea()
                    a = mc.RangeAddress
                    text = "%s%d:%s%d" % (col_letters(a.StartColumn), a.StartRow + 1, col_letters(a.EndColumn), a.EndRow + 1)
                    if text not in seen_merges:
                        seen_merges.add(text)
                        line(out, "merge", sname, text)
                vtype = cell.Validation.Type.value
                if vtype != "ANY":
                    line(out, "validation", sname, ref, vtype)
                fill, bold = cell.CellBackColor, cell.CharWeight > 100
                if fill != -1 or bold:
                    line(out, "look", sname, ref, "%06X" % fill if fill != -1 else "none", "b" if bold else "-")
        for k in range(sh.Annotations.Count):
            a = sh.Annotations.getByIndex(k)
            p = a.Position
            line(out, "comment", sname, col_letters(p.Column) + str(p.Row + 1), a.String)
        page = sh.DrawPage
        for k in range(page.Count):
            s = page.getByIndex(k)
            if s.ShapeType == "com.sun.star.drawing.CaptionShape":
                continue  # a note's box
            text = ""
            try:
                text = s.String
            except Exception:
                pass
            pt = 72.0 / 2540.0
            line(out, "shape", sname, s.Name, s.ShapeType.split(".")[-1], "%.3f" % (s.Position.X * pt),
                 "%.3f" % (s.Position.Y * pt), "%.3f" % (s.Size.Width * pt), "%.3f" % (s.Size.Height * pt), text)
        for k in range(page.Count):
            s = page.getByIndex(k)
            if s.ShapeType != "com.sun.star.drawing.OLE2Shape":
                continue
            chart = s.Model
            if chart is None or not hasattr(chart, "FirstDiagram"):
                continue
            types, ranges = [], []
            for cs in chart.FirstDiagram.CoordinateSystems:
                for ct in cs.ChartTypes:
                    types.append(ct.ChartType.split(".")[-1])
                    for series in ct.DataSeries:
                        for seq in series.DataSequences:
                            ranges.append(seq.Values.SourceRangeRepresentation)
            line(out, "chart", sname, s.Name, ",".join(types), ";".join(ranges))
            try:
                values = []
                for cs in chart.FirstDiagram.CoordinateSystems:
                    for ct in cs.ChartTypes:
                        for series in ct.DataSeries:
                            for seq in series.DataSequences:
                                if seq.Values.Role == "values-y":
                                    values.append(",".join("" if v != v else "%g" % v
                                                           for v in seq.Values.NumericalData))
                line(out, "chartplot", sname, s.Name, chart.FirstDiagram.MissingValueTreatment, ";".join(values))
            except Exception as e:
                line(out, "chartplot", sname, s.Name, "unreadable", str(e))
            labels = []
            for cs in chart.FirstDiagram.CoordinateSystems:
                try:
                    categories = cs.getAxisByDimension(0, 0).getScaleData().Categories
                    if categories is not None:
                        labels.extend(categories.Values.TextualData)
                except Exception:
                    pass
            line(out, "chartcats", sname, s.Name, ",".join(labels))
            drawn = []
            for cs in chart.FirstDiagram.CoordinateSystems:
                for ct in cs.ChartTypes:
                    for series in ct.DataSeries:
                        drawn.append("%s:%06X/%s/%s:%06X" % (
                            series.FillStyle.value, series.Color & 0xFFFFFF, series.LineStyle.value,
                            series.BorderStyle.value, series.BorderColor & 0xFFFFFF))
            line(out, "chartdraw", sname, s.Name, ";".join(drawn))
        try:
            line(out, "condformats", sname, len(sh.ConditionalFormats.ConditionalFormats))
        except Exception:
            line(out, "condformats", sname, 0)
        dump_conditions(doc, sh, out)
        pilots = sh.getDataPilotTables()
        for name in pilots.ElementNames:
            a = pilots.getByName(name).getOutputRange()
            line(out, "pivot", sname, name, "%s%d:%s%d" % (col_letters(a.StartColumn), a.StartRow + 1,
                                                          col_letters(a.EndColumn), a.EndRow + 1))
        if sh.TabColor != -1:
            line(out, "tab", sname, "%06X" % sh.TabColor)


def dump_conditions(doc, sh, out):
    from com.sun.star.awt.FontSlant import ITALIC
    sname = sh.Name

    def colour(c):
        return "auto" if c == -1 else "%06X" % c
    try:
        styles = doc.StyleFamilies.getByName("CellStyles")
        for cf in sh.ConditionalFormats.ConditionalFormats:
            ranges = cf.Range.RangeAddressesAsString
            for k in range(cf.Count):
                e = cf.getByIndex(k)
                if e.Type == 0:
                    st = styles.getByName(e.StyleName)
                    flags = ("b" if st.CharWeight > 100 else "") + ("i" if st.CharPosture == ITALIC else "")
                    line(out, "condformat", sname, ranges, "condition", e.Operator, e.Formula1,
                         e.Formula2 if e.Operator in (6, 7) else "", colour(st.CharColor),
                         colour(st.CellBackColor), flags or "-")
                elif e.Type == 1:
                    points = ";".join("%d:%s:%06X" % (p.getType(), p.getFormula(), p.Color)
                                      for p in e.ColorScaleEntries)
                    line(out, "condformat", sname, ranges, "colorscale", points)
                else:
                    line(out, "condformat", sname, ranges, "other", e.Type)
    except Exception as ex:
        line(out, "condformat", sname, "unreadable", str(ex))


def edit(doc, edits):
    """Structural edits as a person makes them, through the sheet's own calls."""
    from com.sun.star.sheet.CellInsertMode import DOWN, RIGHT
    from com.sun.star.sheet.CellDeleteMode import UP, LEFT
    sheet = doc.Sheets.getByIndex(0)
    for e in edits.split(";"):
        kind, rest = e.split(":", 1)
        where, how = rest.rsplit(":", 1)
        if kind == "rename":
            doc.Sheets.getByName(where).Name = how
        elif kind == "delete":
            doc.Sheets.removeByName(where)
        elif kind in ("rows", "cols"):
            lines = sheet.Rows if kind == "rows" else sheet.Columns
            first, count = int(where) - 1, int(how)
            if count > 0:
                lines.insertByIndex(first, count)
            else:
                lines.removeByIndex(first, -count)
        else:
            area = sheet.getCellRangeByName(where).RangeAddress
            if how in ("down", "right"):
                sheet.insertCells(area, DOWN if how == "down" else RIGHT)
            else:
                sheet.removeRange(area, UP if how == "up" else LEFT)


def resave(office, doc, path):
    url = office.uno.systemPathToFileUrl(os.path.abspath(path))
    doc.storeToURL(url, (office.prop("FilterName", "Calc MS Excel 2007 XML"),))


def sheet_png(office, doc, sheet, prefix):
    sheets = doc.Sheets
    for name in list(sheets.ElementNames):
        if name != sheet:
            sheets.removeByName(name)
    # One page, to compare with our one picture.
    page = doc.StyleFamilies.getByName("PageStyles").getByName(sheets.getByName(sheet).PageStyle)
    page.ScaleToPagesX = 1
    page.ScaleToPagesY = 1
    for old in glob.glob(glob.escape(prefix) + "-*.png"):
        os.remove(old)
    pdf = prefix + ".pdf"
    doc.storeToURL(office.uno.systemPathToFileUrl(os.path.abspath(pdf)),
                   (office.prop("FilterName", "calc_pdf_Export"),))
    subprocess.run(["pdftoppm", "-png", "-r", "192", pdf, prefix], check=True)


# ---------------------------------------------------------------- openpyxl

def dump_openpyxl(path, out):
    import openpyxl
    from openpyxl.utils.datetime import CALENDAR_MAC_1904
    wb = openpyxl.load_workbook(path)
    line(out, "epoch", 1904 if wb.epoch == CALENDAR_MAC_1904 else 1899)
    if wb.security is not None and wb.security.lockStructure:
        line(out, "protected", "workbook")
    for cs in wb.chartsheets:
        line(out, "chartsheet", cs.title)
    for dn in wb.defined_names.definedName:
        scope = "" if dn.localSheetId is None else wb.sheetnames[int(dn.localSheetId)]
        line(out, "name", scope, dn.name)
    for ws in wb.worksheets:
        line(out, "state", ws.title, ws.sheet_state)
        tab = ws.sheet_properties.tabColor
        if tab is not None and tab.rgb:
            line(out, "tab", ws.title, str(tab.rgb)[-6:])
        for r, d in sorted(ws.row_dimensions.items()):
            if d.outline_level or d.hidden or d.collapsed:
                line(out, "outline", ws.title, "row", r, d.outline_level or 0, int(bool(d.hidden)),
                     int(bool(d.collapsed)))
        for c, d in sorted(ws.column_dimensions.items()):
            if d.outline_level or d.hidden or d.collapsed:
                line(out, "outline", ws.title, "col", c, d.outline_level or 0, int(bool(d.hidden)),
                     int(bool(d.collapsed)))
        for p in getattr(ws, "_pivots", []):
            line(out, "pivot", ws.title, p.name, p.location.ref)
        for row in ws.iter_rows():
            for cell in row:
                v = cell.value
                if v is None:
                    continue
                if cell.data_type == "f":
                    line(out, "formula", ws.title, cell.coordinate, v)
                elif cell.data_type == "e":
                    line(out, "value", ws.title, cell.coordinate, "e", v)
                elif isinstance(v, bool):
                    line(out, "value", ws.title, cell.coordinate, "n", repr(float(v)))
                elif isinstance(v, (int, float)):
                    line(out, "value", ws.title, cell.coordinate, "n", repr(float(v)))
                elif isinstance(v, str):
                    line(out, "value", ws.title, cell.coordinate, "s", v)
                elif isinstance(v, datetime.date) and not isinstance(v, datetime.datetime):
                    # A date read from an ISO text and one read from a number
                    # with a date format are the same value.
                    line(out, "value", ws.title, cell.coordinate, "s", str(datetime.datetime.combine(v, datetime.time())))
                else:
                    line(out, "value", ws.title, cell.coordinate, "s", str(v))
                if cell.comment is not None:
                    line(out, "comment", ws.title, cell.coordinate, cell.comment.text)
                line(out, "font", ws.title, cell.coordinate, cell.font.name, "%g" % (cell.font.sz or 0))
                if cell.fill is not None and getattr(cell.fill, "type", None) in ("linear", "path"):
                    line(out, "fill", ws.title, cell.coordinate, "gradient")
        for m in ws.merged_cells.ranges:
            line(out, "merge", ws.title, str(m))
        from openpyxl.utils import get_column_letter, range_boundaries
        for dv in ws.data_validations.dataValidation:
            for r in str(dv.sqref).split():
                c1, r1, c2, r2 = range_boundaries(r)
                for row in range(r1, r2 + 1):
                    for col in range(c1, c2 + 1):
                        line(out, "validation", ws.title, get_column_letter(col) + str(row),
                             (dv.type or "none").upper())


def main():
    jobs = []
    with open(sys.argv[1], encoding="utf-8") as f:
        for raw in f:
            parts = raw.rstrip("\n").split("\t")
            if parts and parts[0]:
                jobs.append((parts[0], dict(p.split("=", 1) for p in parts[1:])))
    failures = 0
    office = Office() if any(set(o) & {"lo", "resave", "png"} for _, o in jobs) else None
    try:
        for path, opts in jobs:
            try:
                if office and "lo" in opts:
                    doc = office.load(path, read_only=True)
                    with open(opts["lo"], "w", encoding="utf-8") as out:
                        dump_lo(office, doc, out)
                    doc.close(True)
                if office and "resave" in opts:
                    # A document opened read-only keeps its sheets' names, and
                    # takes lines inserted and deleted but silently refuses
                    # cells shifted.
                    edits = opts.get("edits", "")
                    doc = office.load(path, read_only="rename:" not in edits and "cells:" not in edits)
                    if "edits" in opts:
                        edit(doc, opts["edits"])
                    resave(office, doc, opts["resave"])
                    doc.close(True)
                if office and "png" in opts:
                    sheet, prefix = opts["png"].split(":", 1)
                    doc = office.load(path, read_only=True)
                    sheet_png(office, doc, sheet, prefix)
                    doc.close(True)
                if "openpyxl" in opts:
                    with open(opts["openpyxl"], "w", encoding="utf-8") as out:
                        dump_openpyxl(path, out)
            except Exception:
                failures += 1
                sys.stderr.write("%s: %s\n" % (path, traceback.format_exc()))
    finally:
        if office:
            office.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
