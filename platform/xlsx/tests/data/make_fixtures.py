#!/usr/bin/python3
"""Writes the hand-made packages the reader tests open, with what this
program's own writer never writes but other programs do:

sha512_protected.xlsx  a sheet protected by the SHA-512 form only (password
                       "kqz4702", 100,000 rounds; hashlib computes it).
foreign.xlsx           shared formulas, inline strings, theme colours with
                       tints, a one-cell and an absolute anchor, a group shape,
                       a diagram (SmartArt) with its four parts, a conditional
                       format and a macro part, written as another program
                       would.
legacy_hashes.tsv      password and its 16-bit hash, from openpyxl.

Run with Debian's python3 (openpyxl): /usr/bin/python3 make_fixtures.py
"""
import base64
import hashlib
import os
import struct
import zipfile

from openpyxl.utils.protection import hash_password

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"

TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
<Override PartName="/xl/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>
<Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>
</Types>"""

ROOT_RELS = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>"""

BOOK = f"""<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets>
<definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">Data!$A$1:$C$5</definedName></definedNames></workbook>"""

BOOK_RELS = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="{PKG}">
<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="{REL}/styles" Target="styles.xml"/>
<Relationship Id="rId3" Type="{REL}/theme" Target="theme/theme1.xml"/>
<Relationship Id="rId4" Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" Target="vbaProject.bin"/>
</Relationships>"""

THEME = """<?xml version="1.0" encoding="UTF-8"?>
<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="T"><a:themeElements>
<a:clrScheme name="C"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>
<a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>
<a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="8064A2"/></a:accent4>
<a:accent5><a:srgbClr val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink>
<a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme></a:themeElements></a:theme>"""

# Font 1: theme colour 4 (accent1) darkened by the tint -0.5.
STYLES = f"""<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="{MAIN}"><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>
<font><b/><sz val="11"/><color theme="4" tint="-0.5"/><name val="Calibri"/></font></fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="1"><border/></borders><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>
<xf numFmtId="0" fontId="1" fillId="0" borderId="0" applyFont="1"/></cellXfs>
<dxfs count="1"><dxf><font><color rgb="FF9C0006"/></font><fill><patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill></dxf></dxfs>
</styleSheet>"""

SHEET = f"""<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="{MAIN}" xmlns:r="{REL}"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>Label</t></is></c><c r="B1" s="1" t="inlineStr"><is><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r></is></c></row>
<row r="2"><c r="A2"><v>1</v></c><c r="B2"><f t="shared" ref="B2:B5" si="0">A2*10</f><v>10</v></c></row>
<row r="3"><c r="A3"><v>2</v></c><c r="B3"><f t="shared" si="0"/><v>20</v></c></row>
<row r="4"><c r="A4"><v>3</v></c><c r="B4"><f t="shared" si="0"/><v>30</v></c></row>
<row r="5"><c r="A5"><v>4</v></c><c r="B5"><f t="shared" si="0"/><v>40</v></c><c r="C5" t="str"><f>"n="&amp;A5</f><v>n=4</v></c></row>
</sheetData>
<conditionalFormatting sqref="B2:B5"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>25</formula></cfRule></conditionalFormatting>
<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>
<drawing r:id="rId1"/></worksheet>"""

SHEET_RELS = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/drawing" Target="../drawings/drawing1.xml"/></Relationships>"""

DGM = "http://schemas.openxmlformats.org/drawingml/2006/diagram"
DRAWING_RELS = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="{PKG}">
<Relationship Id="rId7" Type="{REL}/diagramData" Target="../diagrams/data1.xml"/>
<Relationship Id="rId8" Type="{REL}/diagramLayout" Target="../diagrams/layout1.xml"/>
<Relationship Id="rId9" Type="{REL}/diagramQuickStyle" Target="../diagrams/quickStyle1.xml"/>
<Relationship Id="rId10" Type="{REL}/diagramColors" Target="../diagrams/colors1.xml"/>
</Relationships>"""

SMARTART = f"""<xdr:twoCellAnchor><xdr:from><xdr:col>8</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>
<xdr:to><xdr:col>11</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>7</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>
<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="7" name="Diagram 1"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>
<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic><a:graphicData uri="{DGM}">
<dgm:relIds xmlns:dgm="{DGM}" xmlns:r="{REL}" r:dm="rId7" r:lo="rId8" r:qs="rId9" r:cs="rId10"/></a:graphicData></a:graphic>
</xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>"""

def shape(anchor, name, ident, x, y):
    return f"""<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="{ident}" name="{name}"/><xdr:cNvSpPr/></xdr:nvSpPr>
<xdr:spPr><a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="1270000" cy="635000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>
<a:solidFill><a:schemeClr val="accent2"><a:lumMod val="75000"/></a:schemeClr></a:solidFill></xdr:spPr>
<xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US" sz="1100"/><a:t>{name}</a:t></a:r></a:p></xdr:txBody></xdr:sp>"""

DRAWING = f"""<?xml version="1.0" encoding="UTF-8"?>
<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">
<xdr:oneCellAnchor><xdr:from><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>
<xdr:ext cx="1270000" cy="635000"/>{shape("", "One cell", 2, 0, 0)}<xdr:clientData/></xdr:oneCellAnchor>
<xdr:absoluteAnchor><xdr:pos x="6350000" y="1270000"/><xdr:ext cx="1270000" cy="635000"/>{shape("", "Absolute", 3, 6350000, 1270000)}<xdr:clientData/></xdr:absoluteAnchor>
<xdr:twoCellAnchor><xdr:from><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>8</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>
<xdr:to><xdr:col>7</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>14</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>
<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id="4" name="Group 1"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr/>
{shape("", "Inner A", 5, 0, 0)}{shape("", "Inner B", 6, 0, 700000)}</xdr:grpSp><xdr:clientData/></xdr:twoCellAnchor>
{SMARTART}
</xdr:wsDr>"""


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def foreign():
    write(os.path.join(HERE, "foreign.xlsx"), {
        "[Content_Types].xml": TYPES, "_rels/.rels": ROOT_RELS, "xl/workbook.xml": BOOK,
        "xl/_rels/workbook.xml.rels": BOOK_RELS, "xl/theme/theme1.xml": THEME, "xl/styles.xml": STYLES,
        "xl/worksheets/sheet1.xml": SHEET, "xl/worksheets/_rels/sheet1.xml.rels": SHEET_RELS,
        "xl/drawings/drawing1.xml": DRAWING, "xl/drawings/_rels/drawing1.xml.rels": DRAWING_RELS,
        "xl/diagrams/data1.xml": f'<dgm:dataModel xmlns:dgm="{DGM}"><dgm:ptLst/></dgm:dataModel>',
        "xl/diagrams/layout1.xml": f'<dgm:layoutDef xmlns:dgm="{DGM}"/>',
        "xl/diagrams/quickStyle1.xml": f'<dgm:styleDef xmlns:dgm="{DGM}"/>',
        "xl/diagrams/colors1.xml": f'<dgm:colorsDef xmlns:dgm="{DGM}"/>',
        "xl/vbaProject.bin": "not a real macro project"})


def sha512_protected():
    password, spins = "kqz4702", 100000
    salt = bytes(range(16))
    h = hashlib.sha512(salt + password.encode("utf-16-le")).digest()
    for i in range(spins):
        h = hashlib.sha512(h + struct.pack("<I", i)).digest()
    protection = (f'<sheetProtection algorithmName="SHA-512" hashValue="{base64.b64encode(h).decode()}" '
                  f'saltValue="{base64.b64encode(salt).decode()}" spinCount="{spins}" sheet="1" objects="1" scenarios="1"/>')
    sheet = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'
             f'<row r="1"><c r="A1"><v>1</v></c></row></sheetData>{protection}</worksheet>')
    parts = {"[Content_Types].xml": TYPES, "_rels/.rels": ROOT_RELS,
             "xl/workbook.xml": f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="Locked" sheetId="1" r:id="rId1"/></sheets></workbook>',
             "xl/_rels/workbook.xml.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
             "xl/worksheets/sheet1.xml": sheet}
    write(os.path.join(HERE, "sha512_protected.xlsx"), parts)


def legacy_hashes():
    with open(os.path.join(HERE, "legacy_hashes.tsv"), "w", encoding="utf-8") as f:
        f.write("# password\thash (openpyxl.utils.protection.hash_password)\n")
        for p in ["test", "kqz4702", "a", "password", "Passw0rd!", "abcdefghijklmnopq", "Größe"]:
            f.write(f"{p}\t{hash_password(p)}\n")


if __name__ == "__main__":
    foreign()
    sha512_protected()
    legacy_hashes()
