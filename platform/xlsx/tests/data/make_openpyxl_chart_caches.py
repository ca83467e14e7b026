#!/usr/bin/python3
"""Writes openpyxl_chart_caches.xlsx, a workbook whose charts cache every kind
of part a chart reads from cells, the caches added as the program that
writes them writes them (openpyxl writes none), for the test that a save
brings each cache to what its cells hold:

sheet "Data"  a title in A1, headings in row 2, groups and items as two
              columns of categories (A3:B6, a group named on its first row
              only), flows, noise figures and sizes; the workbook's name
              Flows for C3:C6;
              a bubble chart titled from A1, with a name, x and y values and
              bubble sizes read from cells; a column chart of Flows
              (written "[0]!Flows") over the two levels of categories.
sheet "Chart" a chart sheet: a line chart titled from A1 of the noise figures
              and of a union of three flows.

Every number cache has the format code General, as the cells have.

Run with Debian's python3 (python3-openpyxl): make_openpyxl_chart_caches.py
"""
import io
import os
import re
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.chart import BarChart, BubbleChart, LineChart
from openpyxl.chart.data_source import AxDataSource, MultiLevelStrRef, NumDataSource, NumRef, StrRef
from openpyxl.chart.series import Series, SeriesLabel
from openpyxl.chart.text import Text
from openpyxl.chart.title import Title
from openpyxl.workbook.defined_name import DefinedName

HERE = os.path.dirname(os.path.abspath(__file__))

TITLE = "Fan tests"
HEAD = ("Group", "Item", "Flow", "Noise", "Size")
ROWS = [("Fans", "P1", 120, 41.2, 3),
        (None, "P2", 135, 43.8, 5),
        ("Pumps", "P3", 128, 39.9, 4),
        (None, "P4", 142, 45.1, 6)]


def numbers(_, column):
    """A number cache of a column of ROWS, as that program writes it."""
    values = [row[column] for row in ROWS]
    return (f'<numCache><formatCode>General</formatCode><ptCount val="{len(values)}"/>' +
            "".join(f'<pt idx="{i}"><v>{v}</v></pt>' for i, v in enumerate(values)) + "</numCache>")


def texts(values):
    return (f'<strCache><ptCount val="{len(values)}"/>' +
            "".join(f'<pt idx="{i}"><v>{v}</v></pt>' for i, v in enumerate(values)) + "</strCache>")


def levels():
    """Innermost first: the items, then the groups on their first rows."""
    out = f'<multiLvlStrCache><ptCount val="{len(ROWS)}"/>'
    for column in (1, 0):
        out += "<lvl>" + "".join(f'<pt idx="{i}"><v>{row[column]}</v></pt>'
                                 for i, row in enumerate(ROWS) if row[column]) + "</lvl>"
    return out + "</multiLvlStrCache>"


# The cache of each reference, by the reference.
CACHES = {
    "Data!$A$1": texts([TITLE]),
    "Data!$C$2": texts(["Flow"]),
    "Data!$D$2": texts(["Noise"]),
    "Data!$C$3:$C$6": numbers(None, 2),
    "Data!$D$3:$D$6": numbers(None, 3),
    "Data!$E$3:$E$6": numbers(None, 4),
    "[0]!Flows": numbers(None, 2),
    "(Data!$C$3:$C$4,Data!$C$6)": (f'<numCache><formatCode>General</formatCode><ptCount val="3"/>' +
                                   "".join(f'<pt idx="{i}"><v>{v}</v></pt>' for i, v in enumerate((120, 135, 142))) +
                                   "</numCache>"),
    "Data!$A$3:$B$6": levels(),
}


def with_caches(xml):
    """Each reference of a chart part followed by its cache."""
    def cache(m):
        return m.group(0) + CACHES[m.group(1)]
    out, n = re.subn(r"<f>([^<]*)</f>", cache, xml)
    assert n, "no reference"
    return out


def title():
    return Title(tx=Text(strRef=StrRef(f="Data!$A$1")), overlay=False)


def build(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Data"
    ws["A1"] = TITLE
    for c, head in enumerate(HEAD, start=1):
        ws.cell(2, c, head)
    for r, row in enumerate(ROWS, start=3):
        for c, v in enumerate(row, start=1):
            if v is not None:
                ws.cell(r, c, v)
    # A remark in the row the tests type into.
    ws["A11"] = "Measured at 1 m"
    wb.defined_names.append(DefinedName("Flows", attr_text="Data!$C$3:$C$6"))

    bubbles = BubbleChart()
    bubbles.title = title()
    bubbles.series.append(Series(tx=SeriesLabel(strRef=StrRef(f="Data!$D$2")),
                                 xVal=AxDataSource(numRef=NumRef(f="Data!$C$3:$C$6")),
                                 yVal=NumDataSource(numRef=NumRef(f="Data!$D$3:$D$6")),
                                 bubbleSize=NumDataSource(numRef=NumRef(f="Data!$E$3:$E$6"))))
    ws.add_chart(bubbles, "H2")

    columns = BarChart()
    columns.series.append(Series(tx=SeriesLabel(strRef=StrRef(f="Data!$C$2")),
                                 cat=AxDataSource(multiLvlStrRef=MultiLevelStrRef(f="Data!$A$3:$B$6")),
                                 val=NumDataSource(numRef=NumRef(f="[0]!Flows"))))
    ws.add_chart(columns, "H20")

    sheet = wb.create_chartsheet("Chart")
    line = LineChart()
    line.title = title()
    line.series.append(Series(val=NumDataSource(numRef=NumRef(f="Data!$D$3:$D$6"))))
    line.series.append(Series(idx=1, order=1, val=NumDataSource(numRef=NumRef(f="(Data!$C$3:$C$4,Data!$C$6)"))))
    sheet.add_chart(line)
    out = io.BytesIO()
    wb.save(out)
    with zipfile.ZipFile(io.BytesIO(out.getvalue())) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            if name.startswith("xl/charts/chart"):
                data = with_caches(data.decode("utf-8")).encode("utf-8")
            z.writestr(name, data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    build(os.path.join(out, "openpyxl_chart_caches.xlsx"))


if __name__ == "__main__":
    main()
