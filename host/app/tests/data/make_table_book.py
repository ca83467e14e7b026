#!/usr/bin/python3
"""Writes colleague_table.xlsx for the tests of Undo after structural edits:
the colleague workbook openpyxl wrote (platform/xlsx/tests/data/
openpyxl_colleague.xlsx: charts, pictures, a filter, a note, validation,
merged cells, names) with a table "Parts" over Sums!D1:E4 added as another
program writes one (its part, its relationship, its content type).

Run with Debian's python3: make_table_book.py
"""
import os
import re
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..", "..", "..", "platform", "xlsx", "tests", "data", "openpyxl_colleague.xlsx")
TARGET = os.path.join(HERE, "colleague_table.xlsx")

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
TABLE_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml"

TABLE = (f'<table xmlns="{MAIN}" id="1" name="Parts" displayName="Parts" ref="D1:E4" totalsRowShown="0">'
         '<autoFilter ref="D1:E4"/><tableColumns count="2"><tableColumn id="1" name="Part"/>'
         '<tableColumn id="2" name="Qty"/></tableColumns><tableStyleInfo name="TableStyleMedium2" '
         'showFirstColumn="0" showLastColumn="0" showRowStripes="1" showColumnStripes="0"/></table>')
RELS = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="{PKG}">'
        f'<Relationship Id="rIdTable1" Type="{REL}/table" Target="../tables/table1.xml"/></Relationships>')
CELLS = {1: '<c r="D1" t="inlineStr"><is><t>Part</t></is></c><c r="E1" t="inlineStr"><is><t>Qty</t></is></c>',
         2: '<c r="D2" t="inlineStr"><is><t>Fan</t></is></c><c r="E2"><v>2</v></c>',
         3: '<c r="D3" t="inlineStr"><is><t>Hub</t></is></c><c r="E3"><v>5</v></c>',
         4: '<c r="D4" t="inlineStr"><is><t>Blade</t></is></c><c r="E4"><v>7</v></c>'}


def with_table(sheet):
    for row, cells in CELLS.items():
        if f'<row r="{row}">' in sheet:
            sheet = re.sub(f'(<row r="{row}">.*?)</row>', lambda m: m.group(1) + cells + "</row>", sheet, count=1)
        else:
            sheet = sheet.replace("</sheetData>", f'<row r="{row}">{cells}</row></sheetData>')
    sheet = re.sub(r'<dimension ref="[^"]*"/>', '<dimension ref="A1:E4"/>', sheet)
    return sheet.replace("</worksheet>", f'<tableParts xmlns:r="{REL}" count="1">'
                         '<tablePart r:id="rIdTable1"/></tableParts></worksheet>')


def main():
    with zipfile.ZipFile(SOURCE) as src, zipfile.ZipFile(TARGET, "w", zipfile.ZIP_DEFLATED) as out:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "xl/worksheets/sheet3.xml":
                data = with_table(data.decode()).encode()
            elif item.filename == "[Content_Types].xml":
                data = data.decode().replace(
                    "</Types>", f'<Override PartName="/xl/tables/table1.xml" ContentType="{TABLE_TYPE}"/></Types>'
                ).encode()
            out.writestr(item.filename, data)
        out.writestr("xl/worksheets/_rels/sheet3.xml.rels", RELS)
        out.writestr("xl/tables/table1.xml", TABLE)


if __name__ == "__main__":
    main()
