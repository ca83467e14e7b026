#!/usr/bin/python3
"""Writes the workbooks openpyxl makes for the tests that a file of another
program comes back whole, with what neither openpyxl nor LibreOffice writes
added as the program that does would write it:

openpyxl_kept.xlsx      sheet "Data": rows and columns grouped (one group
                        collapsed), a tab colour, a gradient fill, dates as ISO
                        texts (t="d"), default column width and row height, a
                        formula with a structured reference and no value, the
                        workbook's default font Cambria 12; a chart sheet;
                        workbook structure protection; sheet "Notes" with a
                        note answered in threaded comments (and the persons
                        part); a data table over B12:B14; two sheets showing
                        one picture part; a long wrapped text in a row
                        without a height; sheet "Shapes" with a JPEG picture
                        and an ellipse.
openpyxl_prefixed.xlsx  the same workbook part and first sheet with the main
                        namespace under the prefix "x:".

Run with Debian's python3 (python3-openpyxl): make_openpyxl_files.py
"""
import datetime
import io
import os
import re
import struct
import zipfile
import zlib

from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from openpyxl.styles import Alignment, Font, GradientFill
from PIL import Image as PilImage
from openpyxl.workbook.protection import WorkbookProtection

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
THREADED = "http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments"


def png(width, height, rgb):
    """A one-colour PNG, made here so that no image library is needed."""
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def build():
    wb = Workbook(iso_dates=True)
    ws = wb.active
    ws.title = "Data"
    for r in range(1, 8):
        ws.cell(r, 1, r)
        ws.cell(r, 2, r * 10)
    ws["C1"] = datetime.datetime(2024, 2, 29, 13, 30)
    ws["C2"] = datetime.date(2024, 2, 29)
    ws["D1"] = "gradient"
    ws["D1"].fill = GradientFill(stop=("FF0000", "0000FF"), degree=90)
    ws["D2"] = "=Table1[[#This Row],[Qty]]*2"
    ws.row_dimensions.group(3, 5, outline_level=1, hidden=True)
    ws.row_dimensions[6].collapsed = True
    ws.column_dimensions.group("E", "F", outline_level=1)
    ws.sheet_properties.tabColor = "1072BA"
    ws.sheet_format.defaultColWidth = 14
    ws.sheet_format.defaultRowHeight = 18
    # A data table: B12 = A12 * 2 for the inputs in A12:A14 (the values
    # another program computed).
    ws["A11"] = 3
    ws["B11"] = "=A11*2"
    for r, v in zip(range(12, 15), (1, 2, 3)):
        ws.cell(r, 1, v)
        ws.cell(r, 2, v * 2)
    notes = wb.create_sheet("Notes")
    notes["A1"] = "Fan"
    notes["A1"].comment = Comment("[Threaded comment]\nIs 40 dB reachable?\nReply:\n    Yes, with 7 blades.", "Ann")
    notes["A2"] = 40
    notes["A3"] = "A long note on the fan's noise that wraps over several lines of its narrow column"
    notes["A3"].alignment = Alignment(wrap_text=True)
    picture = png(16, 8, (200, 30, 30))
    for sheet in (ws, notes):
        sheet.add_image(Image(io.BytesIO(picture)), "H2")
    shapes = wb.create_sheet("Shapes")
    shapes["A1"] = "A picture and an ellipse"
    jpeg = io.BytesIO()
    PilImage.new("RGB", (24, 12), (30, 90, 200)).save(jpeg, "JPEG")
    shapes.add_image(Image(io.BytesIO(jpeg.getvalue())), "B3")
    chart = wb.create_chartsheet("Chart")
    bars = BarChart()
    bars.add_data(Reference(ws, min_col=2, min_row=1, max_row=7))
    chart.add_chart(bars)
    wb.security = WorkbookProtection(workbookPassword="kqz4702", lockStructure=True)
    wb._fonts[0] = Font(name="Cambria", sz=12)
    out = io.BytesIO()
    wb.save(out)
    return out.getvalue()


def threaded(parts):
    """The note of Notes!A1 as threaded comments, with the persons part."""
    sheet = "xl/worksheets/sheet2.xml"
    rels = "xl/worksheets/_rels/sheet2.xml.rels"
    parts["xl/threadedComments/threadedComment1.xml"] = (
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<ThreadedComments xmlns="{THREADED}">'
        '<threadedComment ref="A1" dT="2024-02-29T10:00:00.00" personId="{0B1A7C2E-0000-4000-8000-000000000001}" '
        'id="{5C3A2B1D-0000-4000-8000-000000000001}"><text>Is 40 dB reachable?</text></threadedComment>'
        '<threadedComment ref="A1" dT="2024-02-29T11:00:00.00" personId="{0B1A7C2E-0000-4000-8000-000000000001}" '
        'id="{5C3A2B1D-0000-4000-8000-000000000002}" parentId="{5C3A2B1D-0000-4000-8000-000000000001}">'
        '<text>Yes, with 7 blades.</text></threadedComment></ThreadedComments>')
    parts["xl/persons/person.xml"] = (
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<personList xmlns="{THREADED}">'
        '<person displayName="Ann" id="{0B1A7C2E-0000-4000-8000-000000000001}" userId="Ann" providerId="None"/>'
        '</personList>')
    parts[rels] = parts[rels].replace(
        "</Relationships>",
        '<Relationship Id="rIdT1" Type="http://schemas.microsoft.com/office/2017/10/relationships/threadedComment" '
        'Target="../threadedComments/threadedComment1.xml"/></Relationships>')
    book_rels = "xl/_rels/workbook.xml.rels"
    parts[book_rels] = parts[book_rels].replace(
        "</Relationships>",
        '<Relationship Id="rIdP1" Type="http://schemas.microsoft.com/office/2017/10/relationships/person" '
        'Target="persons/person.xml"/></Relationships>')
    types = parts["[Content_Types].xml"]
    types = types.replace(
        "</Types>",
        '<Override PartName="/xl/threadedComments/threadedComment1.xml" '
        'ContentType="application/vnd.ms-excel.threadedcomments+xml"/>'
        '<Override PartName="/xl/persons/person.xml" ContentType="application/vnd.ms-excel.person+xml"/></Types>')
    parts["[Content_Types].xml"] = types
    assert sheet in parts


def data_table(parts):
    """B12:B14 as a data table over the input A11, as the program that has
    them writes it: the formula on the block's first cell, values in all."""
    sheet = parts["xl/worksheets/sheet1.xml"]
    new, n = re.subn(r'<c r="B12" t="n"><v>2</v></c>',
                     '<c r="B12"><f t="dataTable" ref="B12:B14" dt2D="0" dtr="0" r1="A11"/><v>2</v></c>', sheet)
    assert n == 1, "B12 not found"
    parts["xl/worksheets/sheet1.xml"] = new


def ellipse(parts):
    """An ellipse beside the JPEG picture of sheet "Shapes", in the drawing's
    own style (the drawing namespace the default one)."""
    name = "xl/drawings/drawing3.xml"
    oval = ('<twoCellAnchor><from><col>5</col><colOff>0</colOff><row>2</row><rowOff>0</rowOff></from>'
            '<to><col>7</col><colOff>0</colOff><row>6</row><rowOff>0</rowOff></to><sp macro="" textlink="">'
            '<nvSpPr><cNvPr id="9" name="Oval 1"/><cNvSpPr/></nvSpPr><spPr><a:xfrm><a:off x="0" y="0"/>'
            '<a:ext cx="1219200" cy="762000"/></a:xfrm><a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom>'
            '<a:solidFill><a:srgbClr val="00B050"/></a:solidFill></spPr></sp><clientData/></twoCellAnchor>')
    text = parts[name]
    assert "<pic>" in text, name
    root = text.split(">", 1)[0]
    if "xmlns:a=" not in root:
        text = text.replace("<wsDr ", '<wsDr xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" ', 1)
    parts[name] = text.replace("</wsDr>", oval + "</wsDr>")


def one_picture(parts):
    """Both drawings show the first picture part; the second goes."""
    rels = "xl/drawings/_rels/drawing2.xml.rels"
    parts[rels] = parts[rels].replace("/xl/media/image2.png", "/xl/media/image1.png")
    del parts["xl/media/image2.png"]


def prefixed(parts):
    """The workbook part and the first sheet with the main namespace under "x:"."""
    out = dict(parts)
    for name in ("xl/workbook.xml", "xl/worksheets/sheet1.xml"):
        text = out[name]
        text = text.replace(f'xmlns="{MAIN}"', f'xmlns:x="{MAIN}"', 1)
        text = re.sub(r"<(/?)([A-Za-z])", r"<\1x:\2", text)
        text = text.replace("<x:?xml", "<?xml")
        out[name] = text
    return out


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def main():
    with zipfile.ZipFile(io.BytesIO(build())) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    texts = {n: d.decode("utf-8") for n, d in parts.items() if n.endswith((".xml", ".rels"))}
    binary = {n: d for n, d in parts.items() if n not in texts}
    threaded(texts)
    data_table(texts)
    ellipse(texts)
    merged = {**texts, **binary}
    one_picture(merged)
    write(os.path.join(HERE, "openpyxl_kept.xlsx"), merged)
    write(os.path.join(HERE, "openpyxl_prefixed.xlsx"), prefixed(merged))


if __name__ == "__main__":
    main()
