#!/usr/bin/python3
"""Writes the two workbooks a colleague might send, one made by LibreOffice
(python3-uno) and one by openpyxl, each holding what an everyday workbook of
another program holds, for the test that such a workbook comes back from our
open, one typed value and save part by part as it was:

lo_colleague.xlsx        sheets "Data" (number formats, fonts, fills,
                         borders, merged cells, column widths and row heights,
                         a conditional format, a list validation,
                         a note, a link, names, print settings, an autofilter,
                         a wrapped text in a row without a height, an array
                         formula), "Charts" (bar, line, XY and pie charts
                         without names, the bar chart's axes in colours of
                         their own with a currency format, hidden cells
                         plotted; a picture anchored to the page), "Sums"
                         (formulas reading the other sheets), "Hidden" (a
                         hidden sheet) and "Locked" (a protected sheet);
                         document properties, a custom one (Project) and
                         extended ones (Company, Manager, the link base).
openpyxl_colleague.xlsx  the same as openpyxl writes it, with frozen panes:
                         fonts that name neither face nor size (bold headings,
                         red noise figures), charts with names, a picture
                         anchored to its cell, the protected sheet allowing
                         some edits (formatting cells and columns, inserting
                         rows, sorting) and refusing the selection of locked
                         cells; document properties.

Run with Debian's python3 (python3-uno, python3-openpyxl, LibreOffice):
make_colleague_books.py
"""
import datetime
import io
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lo"))
import lo_dump  # noqa: E402
from make_lo_files import new_doc, number_format, save_xlsx  # noqa: E402
from make_openpyxl_files import png  # noqa: E402

PROPERTIES = {
    "author": "Ann Example",
    "title": "Fan test results",
    "subject": "Noise and flow of the fan prototypes",
    "keywords": "fan, noise, flow",
    "language": "en-GB",
    "created": datetime.datetime(2023, 11, 14, 9, 30, 0),
}

ROWS = [("Prototype", "Flow", "Noise", "Cost", "Tested"),
        ("P1", 120.5, 41.2, 12.75, 45200),
        ("P2", 135.0, 43.8, 14.10, 45210),
        ("P3", 128.25, 39.9, 13.40, 45230),
        ("P4", 142.0, 45.1, 15.95, 45241),
        ("P5", 131.75, 40.6, 13.05, 45250)]


# ---------------------------------------------------------------- LibreOffice

def lo_book(office, path, picture):
    from com.sun.star.awt import Rectangle, Size, Point
    from com.sun.star.awt.FontSlant import ITALIC
    from com.sun.star.awt.FontWeight import BOLD
    from com.sun.star.lang import Locale
    from com.sun.star.sheet.ConditionOperator import GREATER
    from com.sun.star.sheet.ValidationType import LIST
    from com.sun.star.table import BorderLine2, CellAddress, CellRangeAddress
    from com.sun.star.util import DateTime

    doc = new_doc(office)
    props = doc.DocumentProperties
    props.Author = PROPERTIES["author"]
    props.Title = PROPERTIES["title"]
    props.Subject = PROPERTIES["subject"]
    props.Keywords = tuple(k.strip() for k in PROPERTIES["keywords"].split(","))
    lang, country = PROPERTIES["language"].split("-")
    props.Language = Locale(lang, country, "")
    c = PROPERTIES["created"]
    props.CreationDate = DateTime(0, c.second, c.minute, c.hour, c.day, c.month, c.year, True)
    # A custom property; the office writes these three among the extended ones.
    own = props.UserDefinedProperties
    own.addProperty("Project", 0, "P-42")
    own.addProperty("Company", 0, "ACME")
    own.addProperty("Manager", 0, "Bo Example")
    own.addProperty("HyperlinkBase", 0, "https://example.com/fan/")

    sheets = doc.Sheets
    data = sheets.getByIndex(0)
    data.Name = "Data"
    for i, name in enumerate(("Charts", "Sums", "Hidden", "Locked"), start=1):
        sheets.insertNewByName(name, i)

    for r, row in enumerate(ROWS):
        for col, v in enumerate(row):
            cell = data.getCellByPosition(col, r)
            if isinstance(v, str):
                cell.String = v
            else:
                cell.Value = v
    data.getCellRangeByName("B2:B6").NumberFormat = number_format(doc, "0.0")
    data.getCellRangeByName("D2:D6").NumberFormat = number_format(doc, '[$$-409]#,##0.00')
    data.getCellRangeByName("E2:E6").NumberFormat = number_format(doc, "YYYY-MM-DD")
    head = data.getCellRangeByName("A1:E1")
    head.CharWeight = BOLD
    head.CellBackColor = 0xDDEBF7
    line = BorderLine2()
    line.OuterLineWidth = 26
    line.LineWidth = 26
    line.Color = 0x1F4E79
    head.BottomBorder = line
    data.getCellRangeByName("A2:A6").CharPosture = ITALIC
    data.getCellRangeByName("A2:A6").CharFontName = "DejaVu Serif"
    data.getCellRangeByName("C2:C6").CharColor = 0xC00000
    data.getCellRangeByName("A8").String = "Flow and noise of the fan prototypes"
    data.getCellRangeByName("A8:C8").merge(True)
    data.getCellRangeByName("A9").String = ("A long remark on the fan's noise that wraps over several lines "
                                            "of its narrow column")
    data.getCellRangeByName("A9").IsTextWrapped = True
    data.Columns.getByIndex(0).Width = 3200
    data.Rows.getByIndex(7).Height = 800
    # Totals, one of them an array formula.
    data.getCellRangeByName("F1").String = "Flow per cost"
    data.getCellRangeByName("F2:F6").setArrayFormula("B2:B6/D2:D6")
    data.getCellRangeByName("B7").Formula = "=SUM(B2:B6)"
    doc.NamedRanges.addNewByName("Flows", "$Data.$B$2:$B$6", CellAddress(0, 0, 0), 0)
    doc.NamedRanges.addNewByName("Costs", "$Data.$D$2:$D$6", CellAddress(0, 0, 0), 0)
    # A conditional format, a list, a note, a link.
    entries = data.getCellRangeByName("C2:C6").ConditionalFormat
    entries.addNew((office.prop("Operator", GREATER), office.prop("Formula1", "42"),
                    office.prop("StyleName", "Bad")))
    data.getCellRangeByName("C2:C6").ConditionalFormat = entries
    tested = data.getCellRangeByName("G2:G6")
    validation = tested.Validation
    validation.Type = LIST
    validation.setFormula1('"yes";"no"')
    tested.Validation = validation
    data.getCellRangeByName("G1").String = "Passed"
    data.getCellRangeByName("G2").String = "yes"
    data.Annotations.insertNew(CellAddress(0, 1, 2), "Measured at 1 m")
    link = data.getCellRangeByName("A11")
    text = link.getText()
    field = doc.createInstance("com.sun.star.text.TextField.URL")
    field.URL = "https://example.com/fan"
    field.Representation = "Test report"
    text.insertTextContent(text.createTextCursor(), field, False)
    # Print settings and an autofilter. (Frozen panes live in a document's
    # view, which the office without a screen does not keep: the openpyxl
    # workbook has them.)
    data.setPrintAreas((CellRangeAddress(0, 0, 0, 6, 10),))
    data.setTitleRows(CellRangeAddress(0, 0, 0, 6, 0))
    style = doc.StyleFamilies.getByName("PageStyles").getByName(data.PageStyle)
    style.IsLandscape = True
    style.Width, style.Height = style.Height, style.Width
    style.ScaleToPagesX = 1
    style.ScaleToPagesY = 0
    # The autofilter: the sheet's own unnamed database range.
    unnamed = doc.getPropertyValue("UnnamedDatabaseRanges")
    unnamed.setByTable(CellRangeAddress(0, 0, 0, 4, 5))
    unnamed.getByTable(0).AutoFilter = True

    sums = sheets.getByName("Sums")
    sums.getCellRangeByName("A1").String = "Total flow"
    sums.getCellRangeByName("B1").Formula = "=SUM(Flows)"
    sums.getCellRangeByName("A2").String = "Mean noise"
    sums.getCellRangeByName("B2").Formula = "=AVERAGE($Data.C2:C6)"
    sums.getCellRangeByName("A3").String = "Factor"
    sums.getCellRangeByName("B3").Formula = "=$Hidden.A1*B1"
    hidden = sheets.getByName("Hidden")
    hidden.getCellRangeByName("A1").Value = 1.5
    hidden.IsVisible = False
    locked = sheets.getByName("Locked")
    locked.getCellRangeByName("A1").String = "Limits"
    locked.getCellRangeByName("B1").Value = 45
    locked.protect("")

    charts = sheets.getByName("Charts")
    # Data rows, the fourth hidden: charts that plot hidden cells show it.
    charts.getCellRangeByName("A1").String = "Month"
    charts.getCellRangeByName("B1").String = "Units"
    charts.getCellRangeByName("C1").String = "Returns"
    for r, (m, u, ret) in enumerate([("Jan", 120, 4), ("Feb", 135, 6), ("Mar", 128, 3), ("Apr", 150, 7),
                                      ("May", 141, 5)], start=1):
        charts.getCellByPosition(0, r).String = m
        charts.getCellByPosition(1, r).Value = u
        charts.getCellByPosition(2, r).Value = ret
    charts.Rows.getByIndex(4).IsVisible = False
    kinds = [("com.sun.star.chart.BarDiagram", Rectangle(4000, 500, 8000, 6000), (0, 1, 5)),
             ("com.sun.star.chart.LineDiagram", Rectangle(13000, 500, 8000, 6000), (0, 2, 5)),
             ("com.sun.star.chart.XYDiagram", Rectangle(4000, 7000, 8000, 6000), (1, 2, 5)),
             ("com.sun.star.chart.PieDiagram", Rectangle(13000, 7000, 8000, 6000), (0, 1, 5))]
    for i, (kind, rect, (c1, c2, r2)) in enumerate(kinds):
        name = "chart%d" % i
        charts.Charts.addNewByName(name, rect, (CellRangeAddress(1, c1, 0, c2, r2),), True, True)
        model = charts.Charts.getByName(name).EmbeddedObject
        model.setDiagram(model.createInstance(kind))
        if kind != "com.sun.star.chart.PieDiagram":
            # Axes in colours of their own, their labels in a font of their own.
            for axis in (model.Diagram.XAxis, model.Diagram.YAxis):
                axis.LineColor = 0x7F6000
                axis.CharHeight = 9
                axis.CharColor = 0x385723
                axis.CharFontName = "DejaVu Sans"
            model.Diagram.YMainGrid.LineColor = 0xBDD7EE
            if kind == "com.sun.star.chart.BarDiagram":
                # The value axis in dollars, whatever the cells show.
                formats = model.NumberFormats
                key = formats.queryKey('[$$-409]#,##0', Locale("en", "US", ""), False)
                if key == -1:
                    key = formats.addNew('[$$-409]#,##0', Locale("en", "US", ""))
                model.Diagram.YAxis.LinkNumberFormatToSource = False
                model.Diagram.YAxis.NumberFormat = key
    # A picture anchored to the page, neither moved nor sized with the cells.
    shape = doc.createInstance("com.sun.star.drawing.GraphicObjectShape")
    smgr = office.ctx.ServiceManager
    gp = smgr.createInstanceWithContext("com.sun.star.graphic.GraphicProvider", office.ctx)
    stream = smgr.createInstanceWithContext("com.sun.star.io.SequenceInputStream", office.ctx)
    stream.initialize((office.uno.ByteSequence(picture),))
    shape.Graphic = gp.queryGraphic((office.prop("InputStream", stream),))
    charts.DrawPage.add(shape)
    shape.Position = Point(22000, 13500)
    shape.Size = Size(3000, 1500)
    doc.calculateAll()
    save_xlsx(office, doc, path)
    doc.close(True)


# ---------------------------------------------------------------- openpyxl

def openpyxl_book(path, picture):
    from openpyxl import Workbook
    from openpyxl.chart import BarChart, LineChart, PieChart, Reference, ScatterChart, Series
    from openpyxl.chart.shapes import GraphicalProperties
    from openpyxl.chart.text import RichText
    from openpyxl.comments import Comment
    from openpyxl.drawing.image import Image
    from openpyxl.drawing.line import LineProperties
    from openpyxl.drawing.text import CharacterProperties, Paragraph, ParagraphProperties, Font as TextFont
    from openpyxl.formatting.rule import CellIsRule
    from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
    from openpyxl.worksheet.datavalidation import DataValidation
    from openpyxl.workbook.defined_name import DefinedName

    wb = Workbook()
    props = wb.properties
    props.creator = PROPERTIES["author"]
    props.title = PROPERTIES["title"]
    props.subject = PROPERTIES["subject"]
    props.keywords = PROPERTIES["keywords"]
    props.language = PROPERTIES["language"]
    props.created = PROPERTIES["created"]
    props.modified = PROPERTIES["created"]
    props.lastModifiedBy = PROPERTIES["author"]

    data = wb.active
    data.title = "Data"
    for r, row in enumerate(ROWS, start=1):
        for col, v in enumerate(row, start=1):
            data.cell(r, col, v)
    for r in range(2, 7):
        data.cell(r, 2).number_format = "0.0"
        data.cell(r, 4).number_format = '"$"#,##0.00'
        data.cell(r, 5).number_format = "yyyy-mm-dd"
        data.cell(r, 1).font = Font(italic=True, name="DejaVu Serif")
        data.cell(r, 3).font = Font(color="C00000")
    thin = Side(style="thin", color="1F4E79")
    for col in range(1, 6):
        head = data.cell(1, col)
        # Bold only: the font names neither face nor size, as many exports write it.
        head.font = Font(bold=True)
        head.fill = PatternFill("solid", fgColor="DDEBF7")
        head.border = Border(bottom=thin)
    data["A8"] = "Flow and noise of the fan prototypes"
    data.merge_cells("A8:C8")
    data["A9"] = "A long remark on the fan's noise that wraps over several lines of its narrow column"
    data["A9"].alignment = Alignment(wrap_text=True)
    data.column_dimensions["A"].width = 16
    data.row_dimensions[8].height = 22.5
    data["F1"] = "Flow per cost"
    data["F2"] = "=B2:B6/D2:D6"
    data.formula_attributes["F2"] = {"t": "array", "ref": "F2:F6"}
    data["B7"] = "=SUM(B2:B6)"
    wb.defined_names.append(DefinedName("Flows", attr_text="Data!$B$2:$B$6"))
    wb.defined_names.append(DefinedName("Costs", attr_text="Data!$D$2:$D$6"))
    data.conditional_formatting.add("C2:C6", CellIsRule(operator="greaterThan", formula=["42"],
                                                        font=Font(color="9C0006"),
                                                        fill=PatternFill("solid", bgColor="FFC7CE")))
    passed = DataValidation(type="list", formula1='"yes,no"', allow_blank=True)
    data.add_data_validation(passed)
    passed.add("G2:G6")
    data["G1"] = "Passed"
    data["G2"] = "yes"
    data["C2"].comment = Comment("Measured at 1 m", "Ann Example")
    data["A11"] = "Test report"
    data["A11"].hyperlink = "https://example.com/fan"
    data.freeze_panes = "B2"
    data.print_area = "A1:G11"
    data.print_title_rows = "1:1"
    data.page_setup.orientation = "landscape"
    data.page_setup.fitToWidth = 1
    data.page_setup.fitToHeight = 0
    data.sheet_properties.pageSetUpPr.fitToPage = True
    data.auto_filter.ref = "A1:E6"

    charts = wb.create_sheet("Charts")
    sums = wb.create_sheet("Sums")
    sums["A1"] = "Total flow"
    sums["B1"] = "=SUM(Flows)"
    sums["A2"] = "Mean noise"
    sums["B2"] = "=AVERAGE(Data!C2:C6)"
    sums["A3"] = "Factor"
    sums["B3"] = "=Hidden!A1*B1"
    hidden = wb.create_sheet("Hidden")
    hidden["A1"] = 1.5
    hidden.sheet_state = "hidden"
    locked = wb.create_sheet("Locked")
    locked["A1"] = "Limits"
    locked["B1"] = 45
    locked.protection.sheet = True
    # What the protection still allows, and the selection it refuses.
    locked.protection.formatCells = False
    locked.protection.formatColumns = False
    locked.protection.insertRows = False
    locked.protection.sort = False
    locked.protection.selectLockedCells = True

    charts.append(("Month", "Units", "Returns"))
    for row in [("Jan", 120, 4), ("Feb", 135, 6), ("Mar", 128, 3), ("Apr", 150, 7), ("May", 141, 5)]:
        charts.append(row)
    charts.row_dimensions[5].hidden = True
    months = Reference(charts, min_col=1, min_row=2, max_row=6)

    def axes_of_their_own(chart):
        font = CharacterProperties(sz=900, solidFill="385723", latin=TextFont(typeface="DejaVu Sans"))
        for axis in (chart.x_axis, chart.y_axis):
            axis.graphicalProperties = GraphicalProperties(ln=LineProperties(solidFill="7F6000"))
            axis.txPr = RichText(p=[Paragraph(pPr=ParagraphProperties(defRPr=font), endParaRPr=font)])
        chart.y_axis.majorGridlines.spPr = GraphicalProperties(ln=LineProperties(solidFill="BDD7EE"))
        # Data in hidden rows is plotted.
        chart.visible_cells_only = False

    bar = BarChart()
    bar.add_data(Reference(charts, min_col=2, min_row=1, max_row=6), titles_from_data=True)
    bar.set_categories(months)
    axes_of_their_own(bar)
    bar.y_axis.number_format = '"$"#,##0'
    bar.y_axis.numFmt.sourceLinked = False
    charts.add_chart(bar, "E2")
    line = LineChart()
    line.add_data(Reference(charts, min_col=3, min_row=1, max_row=6), titles_from_data=True)
    line.set_categories(months)
    axes_of_their_own(line)
    charts.add_chart(line, "N2")
    xy = ScatterChart()
    xy.series.append(Series(Reference(charts, min_col=3, min_row=2, max_row=6),
                            Reference(charts, min_col=2, min_row=2, max_row=6), title="Returns by units"))
    axes_of_their_own(xy)
    charts.add_chart(xy, "E18")
    pie = PieChart()
    pie.add_data(Reference(charts, min_col=2, min_row=1, max_row=6), titles_from_data=True)
    pie.set_categories(months)
    charts.add_chart(pie, "N18")
    charts.add_image(Image(io.BytesIO(picture)), "W2")
    wb.save(path)


def main():
    scratch = tempfile.mkdtemp(prefix="qel-colleague-")
    picture = png(40, 20, (40, 120, 200))
    office = lo_dump.Office()
    try:
        lo_book(office, os.path.join(scratch, "lo_colleague.xlsx"), picture)
    finally:
        office.close()
    openpyxl_book(os.path.join(scratch, "openpyxl_colleague.xlsx"), picture)
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    for name in ("lo_colleague.xlsx", "openpyxl_colleague.xlsx"):
        shutil.copy(os.path.join(scratch, name), os.path.join(out, name))
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
