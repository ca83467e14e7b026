#!/usr/bin/python3
"""Turns workbook files into the fuzz target's part lists ("@@name" lines
followed by each part), and adds seeds nesting elements deeply (beyond the
reader's limit of 1,000 levels and just under it, in a sheet's kept element
and in a drawing's kept group): seeds.py OUT_DIR FILE.xlsx..."""
import os
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"


def parts_file(parts):
    return b"".join(b"@@" + n.encode() + b"\n" + d + b"\n" for n, d in parts)


def nested(levels):
    return "<a>" * levels + "</a>" * levels


def deep_package(levels, in_drawing):
    sheet_tail = f'<drawing r:id="rId1"/>' if in_drawing else f'<extLst><ext uri="x">{nested(levels)}</ext></extLst>'
    parts = [
        ("_rels/.rels", f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/officeDocument" '
                        f'Target="xl/workbook.xml"/></Relationships>'),
        ("xl/workbook.xml", f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="S" sheetId="1" '
                            f'r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels", f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/worksheet" '
                                       f'Target="worksheets/sheet1.xml"/></Relationships>'),
        ("xl/worksheets/sheet1.xml", f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}"><sheetData><row r="1"><c r="A1">'
                                     f'<v>1</v></c></row></sheetData>{sheet_tail}</worksheet>'),
    ]
    if in_drawing:
        parts += [
            ("xl/worksheets/_rels/sheet1.xml.rels", f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" '
                                                    f'Type="{REL}/drawing" Target="../drawings/drawing1.xml"/>'
                                                    f'</Relationships>'),
            ("xl/drawings/drawing1.xml", f'<xdr:wsDr xmlns:xdr="{XDR}"><xdr:absoluteAnchor><xdr:pos x="0" y="0"/>'
                                         f'<xdr:ext cx="100" cy="100"/><xdr:grpSp>{nested(levels)}</xdr:grpSp>'
                                         f'<xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>'),
        ]
    return parts_file([(n, d.encode()) for n, d in parts])


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for path in sys.argv[2:]:
    with zipfile.ZipFile(path) as z:
        parts = parts_file([(n, z.read(n)) for n in z.namelist()])
    with open(os.path.join(out, os.path.basename(path) + ".parts"), "wb") as f:
        f.write(parts)
for levels in (990, 3000):
    for in_drawing in (False, True):
        name = f"deep-{levels}-{'drawing' if in_drawing else 'sheet'}.parts"
        with open(os.path.join(out, name), "wb") as f:
            f.write(deep_package(levels, in_drawing))
