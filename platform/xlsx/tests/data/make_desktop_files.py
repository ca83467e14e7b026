#!/usr/bin/python3
"""Writes, part by part as the desktop spreadsheet stores them, the workbooks
of the tests that what it wrote comes back from a save:

form_controls.xlsx

Sheet "Controls": a note on A1 and, in the same legacy drawing, a button
  (macro Button1_Click) on B2:C3, a check box on E2 linked to A5 and a list
  box on B6:C10 listing G1:G3; each control also has its hidden twin in the
  sheet's drawing, its entry in <controls> and its properties part.
Sheet "Old": a button stored the older way, in the legacy drawing alone, its
  text on two lines (HTML's <br>, which leaves the drawing no well-formed XML).
Sheet "Plain": a value and nothing drawn.

turned_text.xlsx: "Rotate" turned as the alignment's textRotation says, on
sheet "Turned": 90, 45, stacked (255), 135 (45 clockwise) and 180 (90
clockwise) in B2:F2, a row with no height of its own, and again in B4:F4, a
row 60 points high; the columns are of standard width.

iterative.xlsx: a workbook that asks for iterative calculation (10,000 steps,
to a change of 0.01), with the values the desktop spreadsheet iterated to:
sheet "Loops" where B1 and B2 read each other, A6 and B6 too (50 and 50), B8
reads both circles (-50) and B10 reads itself.

Run with python3: make_desktop_files.py
"""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
A14 = "http://schemas.microsoft.com/office/drawing/2010/main"
X14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"
X14AC = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac"
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'

# name, shape id, VML object type, (col1, row1, col2, row2) from 0,
# the properties part's attributes, the VML's own lines.
CONTROLS = [
    ("Button 1", 1025, "Button", (1, 1, 3, 3), 'objectType="Button" lockText="1"',
     "<x:PrintObject>False</x:PrintObject><x:AutoFill>False</x:AutoFill>"
     "<x:FmlaMacro>[0]!Button1_Click</x:FmlaMacro><x:TextHAlign>Center</x:TextHAlign>"
     "<x:TextVAlign>Center</x:TextVAlign>"),
    ("Check Box 2", 1026, "Checkbox", (4, 1, 6, 2),
     'objectType="CheckBox" checked="Checked" fmlaLink="$A$5" lockText="1" noThreeD="1"',
     "<x:AutoFill>False</x:AutoFill><x:AutoLine>False</x:AutoLine><x:TextVAlign>Center</x:TextVAlign>"
     "<x:FmlaLink>$A$5</x:FmlaLink><x:Checked>1</x:Checked><x:NoThreeD/>"),
    ("List Box 3", 1027, "List", (1, 5, 3, 10), 'objectType="List" dx="16" fmlaRange="$G$1:$G$3" sel="1"',
     "<x:AutoLine>False</x:AutoLine><x:FmlaRange>$G$1:$G$3</x:FmlaRange><x:Sel>1</x:Sel>"
     "<x:SelType>Single</x:SelType><x:NoThreeD2/>"),
]

BUTTON_TYPE = (
    '<v:shapetype id="_x0000_t201" coordsize="21600,21600" o:spt="201"\r\n  path="m,l,21600r21600,l21600,xe">\r\n'
    '  <v:stroke joinstyle="miter"/>\r\n'
    '  <v:path shadowok="f" o:extrusionok="f" strokeok="f" fillok="f" o:connecttype="rect"/>\r\n'
    '  <o:lock v:ext="edit" shapetype="t"/>\r\n </v:shapetype>')
NOTE_TYPE = (
    '<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202"\r\n  path="m,l,21600r21600,l21600,xe">\r\n'
    '  <v:stroke joinstyle="miter"/>\r\n  <v:path gradientshapeok="t" o:connecttype="rect"/>\r\n </v:shapetype>')


def vml(block, shapes):
    return ('<xml xmlns:v="urn:schemas-microsoft-com:vml"\r\n xmlns:o="urn:schemas-microsoft-com:office:office"\r\n'
            ' xmlns:x="urn:schemas-microsoft-com:office:excel">\r\n <o:shapelayout v:ext="edit">\r\n'
            '  <o:idmap v:ext="edit" data="%d"/>\r\n </o:shapelayout>' % block + "".join(shapes) + "</xml>")


def vml_control(sid, z, kind, box, lines, text=""):
    c1, r1, c2, r2 = box
    style = ("position:absolute;\r\n  margin-left:%dpt;margin-top:%dpt;width:%dpt;height:%dpt;z-index:%d;\r\n"
             "  mso-wrap-style:tight" % (c1 * 48, r1 * 15, (c2 - c1) * 48, (r2 - r1) * 15, z))
    extra = ' o:button="t" fillcolor="buttonFace [67]" strokecolor="windowText [64]"' if kind == "Button" else \
        ' filled="f" fillcolor="window [65]" stroked="f" strokecolor="windowText [64]"'
    body = ('<v:textbox style=\'mso-direction-alt:auto\' o:singleclick="f">\r\n   <div style=\'text-align:center\'>'
            '<font face="Calibri" size="220" color="#000000">%s</font></div>\r\n  </v:textbox>\r\n' % text
            if text else "")
    return ('<v:shape id="_x0000_s%d" type="#_x0000_t201" style=\'%s\'%s o:insetmode="auto">\r\n'
            '  <o:lock v:ext="edit" rotation="t"/>\r\n  %s'
            '  <x:ClientData ObjectType="%s">\r\n   <x:Anchor>\r\n    %d, 0, %d, 0, %d, 0, %d, 0</x:Anchor>\r\n'
            '   %s\r\n  </x:ClientData>\r\n </v:shape>' % (sid, style, extra, body, kind, c1, r1, c2, r2, lines))


def anchor(tag, box):
    c1, r1, c2, r2 = box
    return ("<%sfrom><xdr:col>%d</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff>"
            "</%sfrom><%sto><xdr:col>%d</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>%d</xdr:row>"
            "<xdr:rowOff>0</xdr:rowOff></%sto>" % (tag, c1, r1, tag, tag, c2, r2, tag))


def drawing():
    objects = []
    for name, sid, kind, box, props, lines in CONTROLS:
        objects.append(
            '<mc:AlternateContent xmlns:mc="%s"><mc:Choice xmlns:a14="%s" Requires="a14">'
            '<xdr:twoCellAnchor editAs="oneCell">%s<xdr:sp macro="" textlink=""><xdr:nvSpPr>'
            '<xdr:cNvPr id="%d" name="%s" hidden="1"><a:extLst><a:ext uri="{63B3BB69-23CF-44E3-9099-C40C66FF867C}">'
            '<a14:compatExt spid="_x0000_s%d"/></a:ext></a:extLst></xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr>'
            '<xdr:spPr bwMode="auto"><a:xfrm><a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></xdr:spPr></xdr:sp>'
            '<xdr:clientData fPrintsWithSheet="0"/></xdr:twoCellAnchor></mc:Choice><mc:Fallback/></mc:AlternateContent>'
            % (MC, A14, anchor("xdr:", box), sid, name, sid, box[0] * 609600, box[1] * 190500,
               (box[2] - box[0]) * 609600, (box[3] - box[1]) * 190500))
    return HEAD + '<xdr:wsDr xmlns:xdr="%s" xmlns:a="%s">%s</xdr:wsDr>' % (XDR, A, "".join(objects))


def controls_element(first_rel):
    items = []
    for k, (name, sid, kind, box, props, lines) in enumerate(CONTROLS):
        macro = ' macro="[0]!Button1_Click"' if kind == "Button" else ""
        items.append('<mc:AlternateContent xmlns:mc="%s"><mc:Choice Requires="x14"><control shapeId="%d" '
                     'r:id="rId%d" name="%s"><controlPr defaultSize="0" print="0" autoFill="0" autoPict="0"%s>'
                     '<anchor moveWithCells="1">%s</anchor></controlPr></control></mc:Choice><mc:Fallback>'
                     '<control shapeId="%d" r:id="rId%d" name="%s"/></mc:Fallback></mc:AlternateContent>'
                     % (MC, sid, first_rel + k, name, macro, anchor("", box), sid, first_rel + k, name))
    return ('<mc:AlternateContent xmlns:mc="%s"><mc:Choice Requires="x14"><controls>%s</controls></mc:Choice>'
            '</mc:AlternateContent>' % (MC, "".join(items)))


def sheet(rows, after=""):
    return (HEAD + '<worksheet xmlns="%s" xmlns:r="%s" xmlns:xdr="%s" xmlns:x14="%s" xmlns:mc="%s" '
            'mc:Ignorable="x14ac" xmlns:x14ac="%s"><dimension ref="A1"/><sheetViews><sheetView workbookViewId="0"/>'
            '</sheetViews><sheetFormatPr defaultRowHeight="15" x14ac:dyDescent="0.25"/><sheetData>%s</sheetData>'
            '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>%s</worksheet>'
            % (MAIN, REL, XDR, X14, MC, X14AC, rows, after))


def rels(entries):
    return HEAD + '<Relationships xmlns="%s">%s</Relationships>' % (
        PKG, "".join('<Relationship Id="rId%d" Type="%s/%s" Target="%s"/>' % (i + 1, REL, kind, target)
                     for i, (kind, target) in enumerate(entries)))


# The cell formats: Calibri 11, which sets the columns' standard width.
STYLES = (HEAD + '<styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/><color theme="1"/>'
          '<name val="Calibri"/><family val="2"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/>'
          '</fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/>'
          '<top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" '
          'borderId="0"/></cellStyleXfs><cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" '
          'xfId="0"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
          '<dxfs count="0"/><tableStyles count="0" defaultTableStyle="TableStyleMedium2" '
          'defaultPivotStyle="PivotStyleLight16"/></styleSheet>' % MAIN)


def write(name, parts):
    with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts:
            info = zipfile.ZipInfo(part, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"))


def content_types(overrides):
    ct = "application/vnd.openxmlformats-officedocument."
    return (HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Default Extension="vml" ContentType="%svmlDrawing"/>' % ct +
            "".join('<Override PartName="/%s" ContentType="%s"/>' % (part, kind if kind.startswith("application/")
                                                                      else ct + kind)
                    for part, kind in overrides) + "</Types>")


def iterative():
    rows = ('<row r="1"><c r="B1"><f>B3-B2</f><v>0</v></c></row>'
            '<row r="2"><c r="A2"><v>0.2</v></c><c r="B2"><f>IF(B3=0,0,A2*B1)</f><v>0</v></c></row>'
            '<row r="3"><c r="B3"><v>0</v></c></row>'
            '<row r="5"><c r="A5"><v>50</v></c><c r="B5"><v>0.01</v></c></row>'
            '<row r="6"><c r="A6"><f>B6</f><v>50</v></c><c r="B6"><f>IF(B3=0,A5,IF(A6&lt;0,A5,A6-B5))</f>'
            '<v>50</v></c></row><row r="8"><c r="B8"><f>B1-B6</f><v>-50</v></c></row>'
            '<row r="10"><c r="B10"><f>IF(B3=0,0,B10+0.001)</f><v>0</v></c></row>')
    workbook = (HEAD + '<workbook xmlns="%s" xmlns:r="%s"><workbookPr defaultThemeVersion="166925"/><sheets>'
                '<sheet name="Loops" sheetId="1" r:id="rId1"/></sheets>'
                '<calcPr calcId="191029" iterate="1" iterateCount="10000" iterateDelta="0.01"/></workbook>'
                % (MAIN, REL))
    write("iterative.xlsx", [
        ("[Content_Types].xml", content_types([("xl/workbook.xml", "spreadsheetml.sheet.main+xml"),
                                               ("xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml"),
                                               ("xl/styles.xml", "spreadsheetml.styles+xml")])),
        ("_rels/.rels", rels([("officeDocument", "xl/workbook.xml")])),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels", rels([("worksheet", "worksheets/sheet1.xml"), ("styles", "styles.xml")])),
        ("xl/worksheets/sheet1.xml", sheet(rows)),
        ("xl/styles.xml", STYLES),
    ])


def turned_text():
    turns = [90, 45, 255, 135, 180]
    xfs = '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' + "".join(
        '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1">'
        '<alignment textRotation="%d"/></xf>' % t for t in turns)
    styles = STYLES.replace('<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>',
                            '<cellXfs count="%d">%s' % (len(turns) + 1, xfs))
    sst = HEAD + '<sst xmlns="%s" count="%d" uniqueCount="1"><si><t>Rotate</t></si></sst>' % (MAIN, 2 * len(turns))

    def cells(r):
        return "".join('<c r="%s%d" s="%d" t="s"><v>0</v></c>' % ("BCDEF"[k], r, k + 1) for k in range(len(turns)))
    rows = ('<row r="2" spans="2:6">%s</row><row r="4" spans="2:6" ht="60" customHeight="1">%s</row>'
            % (cells(2), cells(4)))
    workbook = (HEAD + '<workbook xmlns="%s" xmlns:r="%s"><workbookPr defaultThemeVersion="166925"/><sheets>'
                '<sheet name="Turned" sheetId="1" r:id="rId1"/></sheets><calcPr calcId="191029"/></workbook>'
                % (MAIN, REL))
    write("turned_text.xlsx", [
        ("[Content_Types].xml", content_types([("xl/workbook.xml", "spreadsheetml.sheet.main+xml"),
                                               ("xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml"),
                                               ("xl/styles.xml", "spreadsheetml.styles+xml"),
                                               ("xl/sharedStrings.xml", "spreadsheetml.sharedStrings+xml")])),
        ("_rels/.rels", rels([("officeDocument", "xl/workbook.xml")])),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels", rels([("worksheet", "worksheets/sheet1.xml"), ("styles", "styles.xml"),
                                             ("sharedStrings", "sharedStrings.xml")])),
        ("xl/worksheets/sheet1.xml", sheet(rows)),
        ("xl/styles.xml", styles),
        ("xl/sharedStrings.xml", sst),
    ])


def form_controls():
    strings = ["Count", "Pump", "Valve", "Pipe", "Pressed"]
    sst = HEAD + '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>' % (
        MAIN, len(strings), len(strings), "".join("<si><t>%s</t></si>" % s for s in strings))
    controls_rows = ('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>3</v></c><c r="G1" t="s"><v>1</v></c></row>'
                     '<row r="2"><c r="G2" t="s"><v>2</v></c></row><row r="3"><c r="G3" t="s"><v>3</v></c></row>'
                     '<row r="5"><c r="A5" t="b"><v>1</v></c></row>')
    sheet1 = sheet(controls_rows, '<drawing r:id="rId1"/><legacyDrawing r:id="rId2"/>' + controls_element(4))
    sheet1_rels = rels([("drawing", "../drawings/drawing1.xml"), ("vmlDrawing", "../drawings/vmlDrawing1.vml"),
                        ("comments", "../comments1.xml"), ("ctrlProp", "../ctrlProps/ctrlProp1.xml"),
                        ("ctrlProp", "../ctrlProps/ctrlProp2.xml"), ("ctrlProp", "../ctrlProps/ctrlProp3.xml")])
    note = ('<v:shape id="_x0000_s1028" type="#_x0000_t202" style=\'position:absolute;\r\n  margin-left:59.25pt;'
            'margin-top:1.5pt;width:108pt;height:59.25pt;z-index:4;\r\n  visibility:hidden\' fillcolor="#ffffe1" '
            'o:insetmode="auto">\r\n  <v:fill color2="#ffffe1"/>\r\n  <v:shadow on="t" color="black" obscured="t"/>\r\n'
            '  <v:path o:connecttype="none"/>\r\n  <v:textbox style=\'mso-direction-alt:auto\'>\r\n'
            '   <div style=\'text-align:left\'></div>\r\n  </v:textbox>\r\n  <x:ClientData ObjectType="Note">\r\n'
            '   <x:MoveWithCells/>\r\n   <x:SizeWithCells/>\r\n   <x:Anchor>\r\n    1, 15, 0, 2, 3, 15, 4, 4</x:Anchor>\r\n'
            '   <x:AutoFill>False</x:AutoFill>\r\n   <x:Row>0</x:Row>\r\n   <x:Column>0</x:Column>\r\n'
            '  </x:ClientData>\r\n </v:shape>')
    shapes = [BUTTON_TYPE]
    for z, (name, sid, kind, box, props, lines) in enumerate(CONTROLS):
        shapes.append(vml_control(sid, z + 1, kind, box, lines, "Pressed" if kind == "Button" else ""))
    shapes += [NOTE_TYPE, note]
    vml1 = vml(1, shapes)
    comments = (HEAD + '<comments xmlns="%s"><authors><author>Engineer</author></authors><commentList>'
                '<comment ref="A1" authorId="0"><text><r><t>Counted by hand</t></r></text></comment></commentList>'
                '</comments>' % MAIN)
    old_button = vml_control(2049, 1, "Button", (2, 3, 4, 5),
                             "<x:PrintObject>False</x:PrintObject><x:AutoFill>False</x:AutoFill>"
                             "<x:FmlaMacro>[0]!Older_Click</x:FmlaMacro>", "Run<br>again")
    vml2 = vml(2, [BUTTON_TYPE, old_button])
    sheet2 = sheet('<row r="1"><c r="A1"><v>7</v></c></row>', '<legacyDrawing r:id="rId1"/>')
    sheet2_rels = rels([("vmlDrawing", "../drawings/vmlDrawing2.vml")])
    sheet3 = sheet('<row r="1"><c r="A1"><v>11</v></c></row>')
    workbook = (HEAD + '<workbook xmlns="%s" xmlns:r="%s"><workbookPr defaultThemeVersion="124226"/><sheets>'
                '<sheet name="Controls" sheetId="1" r:id="rId1"/><sheet name="Old" sheetId="2" r:id="rId2"/>'
                '<sheet name="Plain" sheetId="3" r:id="rId3"/></sheets><calcPr calcId="191029"/></workbook>'
                % (MAIN, REL))
    workbook_rels = rels([("worksheet", "worksheets/sheet1.xml"), ("worksheet", "worksheets/sheet2.xml"),
                          ("worksheet", "worksheets/sheet3.xml"), ("sharedStrings", "sharedStrings.xml"),
                          ("styles", "styles.xml")])
    types = content_types(
        [("xl/workbook.xml", "spreadsheetml.sheet.main+xml")] +
        [("xl/worksheets/sheet%d.xml" % i, "spreadsheetml.worksheet+xml") for i in (1, 2, 3)] +
        [("xl/sharedStrings.xml", "spreadsheetml.sharedStrings+xml"), ("xl/styles.xml", "spreadsheetml.styles+xml"),
         ("xl/drawings/drawing1.xml", "drawing+xml"),
         ("xl/comments1.xml", "spreadsheetml.comments+xml")] +
        [("xl/ctrlProps/ctrlProp%d.xml" % i, "application/vnd.ms-excel.controlproperties+xml") for i in (1, 2, 3)])
    parts = [
        ("[Content_Types].xml", types),
        ("_rels/.rels", rels([("officeDocument", "xl/workbook.xml")])),
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels", workbook_rels),
        ("xl/sharedStrings.xml", sst),
        ("xl/styles.xml", STYLES),
        ("xl/worksheets/sheet1.xml", sheet1),
        ("xl/worksheets/_rels/sheet1.xml.rels", sheet1_rels),
        ("xl/worksheets/sheet2.xml", sheet2),
        ("xl/worksheets/_rels/sheet2.xml.rels", sheet2_rels),
        ("xl/worksheets/sheet3.xml", sheet3),
        ("xl/drawings/drawing1.xml", drawing()),
        ("xl/drawings/vmlDrawing1.vml", vml1),
        ("xl/drawings/vmlDrawing2.vml", vml2),
        ("xl/comments1.xml", comments),
    ]
    for k, (name, sid, kind, box, props, lines) in enumerate(CONTROLS):
        parts.append(("xl/ctrlProps/ctrlProp%d.xml" % (k + 1),
                      HEAD + '<formControlPr xmlns="%s" %s/>' % (X14, props)))
    write("form_controls.xlsx", parts)


def main():
    form_controls()
    iterative()
    turned_text()

if __name__ == "__main__":
    main()
