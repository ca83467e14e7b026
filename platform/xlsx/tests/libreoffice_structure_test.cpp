// Structural edits made by LibreOffice and by us on one workbook: rows and
// columns inserted and deleted, cells shifted, a sheet that others read
// renamed and deleted. Each program saves its result; both files must name
// the same cells for everything that follows the edit, but where a table
// below says why ours differs.
#include "books.h"
#include "kept_fixture.h"
#include "libreoffice_files.h"
#include "lo_check.h"
#include "parts.h"
#include "refs.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qelxl;
namespace xl = qel::xlsx;
using xlsxtest::Rule;
using xlsxtest::With;

// Structural edits made by both programs on one file, without undo, as
// lo_dump.py spells them: rows or columns inserted (a positive count) or
// deleted before a line; cells inserted or deleted, shifting others.
struct StructuralCase {
    const char* name;
    const char* edits;
};

// (LibreOffice refuses to shift cells inside a table or a filtered list,
// gives an inserted column the formats of the one before it, conditional
// ones and validation too, and inserted cells those of the cells above or to
// the left, undoes a merged area that lines are inserted into or deleted
// from, and makes a conditional format's formulas read #REF! once its first
// row is deleted, where the cells that stay here read as they did: the cases
// keep clear of all these. Where a shift moves part of an area of validation
// or a conditional format, the areas name the same cells, however each
// program parts them; the conditional formats LibreOffice leaves where they
// were, kStructuralOtherwise.)
const StructuralCase kStructuralCases[] = {
    {"RowsInsertedInside", "rows:3:2"},
    {"ColumnDeletedInside", "cols:2:-1"},
    {"RowsInsertedAbove", "rows:1:2"},
    {"RowsDeletedInside", "rows:3:-2"},
    {"ColumnInsertedBetween", "cols:5:1"},
    {"ColumnsInsertedInside", "cols:2:2"},
    {"ColumnInsertedFirst", "cols:1:1"},
    {"OneAfterAnother", "rows:3:2;cols:2:-1;rows:1:1;cols:4:1"},
    {"CellsShiftedDown", "cells:B7:C7:down"},
    {"CellsShiftedRight", "cells:B8:C8:right"},
    {"CellsDeletedUp", "cells:A7:C7:up"},
    {"CellsDeletedLeft", "cells:A8:B8:left"},
    {"CellsShiftedAfterLines", "rows:7:1;cells:A8:C9:down;cols:4:-1;cells:A9:A9:left"},
    {"ValidationPartShiftedDown", "cells:J26:K26:down"},
    {"ValidationPartShiftedRight", "cells:I26:I26:right"},
    {"ValidationPartDeletedUp", "cells:J26:K26:up"},
    {"ValidationPartDeletedLeft", "cells:J27:J27:left"},
    {"FormatPartShiftedDown", "cells:O29:P29:down"},
    {"FormatPartShiftedRight", "cells:N30:N30:right"},
    {"FormatLastRowPartDeletedUp", "cells:O30:P30:up"},
    {"FormatFirstRowPartDeletedUp", "cells:O29:P29:up"},
    {"FormatLastColumnPartDeletedLeft", "cells:Q29:Q29:left"},
};

// Where an edit leaves a line only ours has and one only LibreOffice's has,
// and why ours is right.
struct LineOtherwise {
    const char* edit; // a case's name
    const char* ours;
    const char* libreoffice;
    const char* reason;
};

constexpr const char* kFormatStays =
    "LibreOffice leaves a conditional format's area where it was when cells are shifted across part of it, but "
    "for cells deleted, which it takes out: the cells that moved leave their format behind, and those that took "
    "their place show it";

const LineOtherwise kStructuralOtherwise[] = {
    {"CellsShiftedDown", "S format A7 B8 cellIs $A$8", "S format A7:B7 cellIs $A$8", kFormatStays},
    {"FormatPartShiftedDown", "S format N29 N30:Q30 O31:P31 Q29 cellIs $A$8", "S format N29:Q30 cellIs $A$8",
     kFormatStays},
    {"FormatPartShiftedRight", "S format N29:Q29 O30:R30 cellIs $A$8", "S format N29:Q30 cellIs $A$8",
     kFormatStays},
    {"FormatFirstRowPartDeletedUp", "S format N29:Q29 N30 Q30 cellIs $A$8", "S format N29 N30:Q30 Q29 cellIs $A$8",
     kFormatStays},
};

// The lines of `ours` and `theirs` that `table` says differ for the case
// `name`, taken out; a difference that is no longer there fails.
void TakeOtherwise(const char* name, const LineOtherwise* table, size_t n, std::vector<std::string>& ours,
                   std::vector<std::string>& theirs) {
    for (const LineOtherwise* o = table; o != table + n; ++o) {
        if (std::string(name) != o->edit) continue;
        for (auto [lines, line] : {std::pair{&ours, o->ours}, std::pair{&theirs, o->libreoffice}}) {
            if (!*line) continue;
            const auto at = std::find(lines->begin(), lines->end(), std::string(line));
            if (at == lines->end())
                ADD_FAILURE() << "no longer there: " << line << " (" << o->reason << ")";
            else
                lines->erase(at);
        }
    }
}

// A sheet renamed or deleted, read by the first sheet (BuildReaders).
const StructuralCase kSheetCases[] = {
    {"ListsRenamed", "rename:Lists:Choices"},
    {"ListsRenamedToANameInQuotes", "rename:Lists:Bob's lists"},
    {"ListsDeleted", "delete:Lists:"},
};

// Our edits of the same spelling, on the first sheet.
void Edit(Workbook& book, const std::string& edits) {
    Worksheet& ws = book.Worksheets().Item(1);
    size_t at = 0;
    while (at < edits.size()) {
        size_t end = edits.find(';', at);
        if (end == std::string::npos) end = edits.size();
        const std::string e = edits.substr(at, end - at);
        at = end + 1;
        const size_t c1 = e.find(':'), c2 = e.rfind(':');
        const std::string kind = e.substr(0, c1), where = e.substr(c1 + 1, c2 - c1 - 1), how = e.substr(c2 + 1);
        if (kind == "rename" || kind == "delete") {
            Worksheet& named = book.Worksheets().Item(where);
            kind == "rename" ? named.SetName(how) : static_cast<void>(named.Delete());
            continue;
        }
        if (kind == "cells") {
            const Range r = ws.Range(where);
            if (how == "down" || how == "right")
                r.Insert(how == "down" ? xlShiftDown : xlShiftToRight);
            else
                r.Delete(how == "up" ? xlShiftUp : xlShiftToLeft);
            continue;
        }
        const long first = std::stol(where), count = std::stol(how), n = std::labs(count);
        const Range lines = kind == "rows" ? ws.Range("A" + std::to_string(first) + ":A" + std::to_string(first + n - 1)).EntireRow()
                                           : ws.Range(ws.Cells(1, first), ws.Cells(1, first + n - 1)).EntireColumn();
        count > 0 ? lines.Insert() : lines.Delete();
    }
}

// A list of parts (the table Orders on A1:C4, a filter on E1:G5) with what
// stands on its cells: conditional formats, a merged area, validation, a
// name, formulas, a chart and a shape.
void BuildEditedList(Workbook& book) {
    Worksheet& ws = book.Worksheets().Item(1);
    ws.Range("H10:I10").Merge();
    ws.Objects().Validation.Add(Area{2, 2, 4, 2}, xlValidateWholeNumber, xlValidAlertStop, xlBetween, "0", "100");
    book.Names().Add("Costs", "=S!$C$2:$C$4");
    ws.Range("H2").SetFormula("=SUM(C2:C4)");
    ws.Range("H3").SetFormula("=$B$2+C3");
    auto above = std::make_shared<FormatCondition>(
        With(Rule(FormatCondition::Expression, 0, "=C2>B2"), [](auto& r) { r.FillColor = 0xCEEFC6; }));
    above->OriginRow = 2, above->OriginCol = 3;
    ws.Objects().Formats.AddFormatCondition(Area{2, 3, 4, 3}, above);
    auto scale = std::make_shared<FormatCondition>(With(FormatCondition{}, [](auto& r) {
        r.Type = FormatCondition::ColorScale;
        r.Scale = {{FormatCondition::ScalePoint::Lowest, 0, 0x6B69F8}, {FormatCondition::ScalePoint::Highest, 0, 0x7BBE63}};
    }));
    scale->OriginRow = 2, scale->OriginCol = 6;
    ws.Objects().Formats.AddFormatCondition(Area{2, 6, 5, 6}, scale);
    ChartObject& o = ws.ChartObjects().Add(500, 20, 240, 160);
    o.Name = "Costs";
    o.Chart().ChartType = xlColumnClustered;
    o.Chart().NewSeries().SetFormula("=SERIES(S!$C$1,S!$A$2:$A$4,S!$C$2:$C$4,1)");
    ws.Shapes().AddShape(msoShapeRectangle, 500, 220, 120, 50);
}

// Data reads Lists: a drop-down of Lists!A1:A3, a format comparing with
// Lists!B1, a link to Lists!A1, a cell formula, a chart of Lists!B1:B3
// titled from Lists!A1.
void BuildReaders(Workbook& book) {
    Worksheet& data = book.Worksheets().Item(1);
    data.SetName("Data");
    Worksheet& lists = book.Worksheets().Count() > 1 ? book.Worksheets().Item(2) : book.Worksheets().Add(nullptr, &data);
    lists.SetName("Lists");
    lists.Range("A1:B3").SetValues({{"Jan", 1.0}, {"Feb", 2.0}, {"Mar", 3.0}});
    data.Range("C2:C4").SetValues({{0.0}, {2.0}, {4.0}});
    data.Objects().Validation.Add(Area{2, 2, 2, 2}, xlValidateList, xlValidAlertStop, xlBetween, "=Lists!$A$1:$A$3");
    auto above = std::make_shared<FormatCondition>(
        With(Rule(FormatCondition::Expression, 0, "=C2>Lists!$B$1"), [](auto& r) { r.FillColor = 0xCEEFC6; }));
    above->OriginRow = 2, above->OriginCol = 3;
    data.Objects().Formats.AddFormatCondition(Area{2, 3, 4, 3}, above);
    data.Range("D2").SetValue("the list");
    data.Objects().Hyperlinks.Add(Area{2, 4, 2, 4}, "", "Lists!A1");
    data.Range("F2").SetFormula("=COUNTA(Lists!A1:A3)");
    ChartObject& o = data.ChartObjects().Add(300, 20, 240, 160);
    o.Chart().NewSeries().SetFormula("=SERIES(,Lists!$A$1:$A$3,Lists!$B$1:$B$3,1)");
    o.Chart().HasTitle = true;
    o.Chart().TitleSource = "Lists!$A$1";
}

// Below the list, cells that the shifts move (A7:D8, a merged area F8:G8, a
// sum, validation, a conditional format) and a second sheet whose formulas,
// validation list and conditional format read them. (LibreOffice leaves a
// validation's second formula as it was when lines move, where we move it:
// only the first is compared.)
void BuildShiftedCells(Workbook& book) {
    Worksheet& ws = book.Worksheets().Item(1);
    ws.Range("A7:D8").SetValues({{1.0, 2.0, 3.0, 4.0}, {5.0, 6.0, 7.0, 8.0}});
    ws.Range("E7").SetFormula("=SUM(A7:D7)");
    ws.Range("E8").SetFormula("=B8*$C$7");
    ws.Range("F8:G8").Merge();
    ws.Objects().Validation.Add(Area{8, 2, 8, 3}, xlValidateWholeNumber, xlValidAlertStop, xlBetween, "0", "=$D$7");
    auto big = std::make_shared<FormatCondition>(
        With(Rule(FormatCondition::CellValue, xlGreater, "=$A$8"), [](auto& r) { r.FillColor = 0xC7CEFF; }));
    big->OriginRow = 7, big->OriginCol = 1;
    ws.Objects().Formats.AddFormatCondition(Area{7, 1, 7, 2}, big);
    Worksheet& reads = book.Worksheets().Add(nullptr, &ws);
    reads.SetName("Reads");
    reads.Range("A1").SetFormula("=S!B7");
    reads.Range("A2").SetFormula("=SUM(S!A7:D8)");
    reads.Range("A3").SetFormula("=S!$C$8+S!A8");
    reads.Range("A4").SetFormula("=S!H2");
    reads.Objects().Validation.Add(Area{1, 2, 3, 2}, xlValidateList, xlValidAlertStop, xlBetween, "=S!$A$7:$D$7");
    auto read = std::make_shared<FormatCondition>(
        With(Rule(FormatCondition::Expression, 0, "=S!$B$7>1"), [](auto& r) { r.Bold = true; }));
    read->OriginRow = 1, read->OriginCol = 1;
    reads.Objects().Formats.AddFormatCondition(Area{1, 1, 4, 1}, read);
    book.Names().Add("Shifted", "=S!$B$7:$C$8");
    // Apart from those and below the drawing objects, areas that shifts cut
    // across (I26:L27, N29:Q30).
    ws.Objects().Validation.Add(Area{26, 9, 27, 12}, xlValidateWholeNumber, xlValidAlertStop, xlBetween, "1",
                                "=$D$7");
    auto cut = std::make_shared<FormatCondition>(*big);
    cut->OriginRow = 29, cut->OriginCol = 14;
    ws.Objects().Formats.AddFormatCondition(Area{29, 14, 30, 17}, cut);
}

// What a saved package says of where things stand, one sorted line each:
// cell formulas, conditional formats (areas and formulas), merged areas,
// validation areas and filters of every sheet (named at the line's start),
// tables with their columns, names, where the drawing objects are anchored
// (cells only: offsets differ by program) and the charts' references. Sheet
// names are written without quotes.
std::vector<std::string> Standing(const std::string& path) {
    std::vector<std::string> out;
    // Without quotes, a one-cell area ("$B$1:$B$1") as its cell, a
    // reference gone as #REF! whatever sheet it named.
    auto unquoted = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), '\''), t.end());
        for (size_t at = 0; (at = t.find("!#REF!", at)) != std::string::npos;) {
            size_t from = at;
            while (from > 0 && (std::isalnum(static_cast<unsigned char>(t[from - 1])) || t[from - 1] == '_'))
                --from;
            t.erase(from, at + 1 - from);
            at = from + 5;
        }
        const size_t bang = t.find('!'), colon = t.find(':');
        if (bang != std::string::npos && colon != std::string::npos &&
            t.substr(bang + 1, colon - bang - 1) == t.substr(colon + 1))
            t.erase(colon);
        return t;
    };
    // An area list as the cells it covers, in one spelling (programs part
    // one set of cells differently): runs of cells side by side, runs alike
    // in rows one under another taken together, sorted.
    auto sorted = [](const std::string& refs) {
        std::set<std::pair<long, long>> cells;
        for (const Area& a : xl::detail::ParseRefs(refs))
            for (long r = a.row1; r <= a.row2 && cells.size() < 100000; ++r)
                for (long c = a.col1; c <= a.col2; ++c)
                    cells.insert({r, c});
        std::vector<Area> areas;
        std::map<std::pair<long, long>, size_t> above; // the areas ending on the row above, by their columns
        for (auto at = cells.begin(); at != cells.end();) {
            const long row = at->first;
            std::map<std::pair<long, long>, size_t> here;
            while (at != cells.end() && at->first == row) {
                long c2 = at->second;
                const long c1 = c2;
                for (++at; at != cells.end() && at->first == row && at->second == c2 + 1; ++at)
                    ++c2;
                const auto up = above.find({c1, c2});
                if (up != above.end() && areas[up->second].row2 == row - 1) {
                    areas[up->second].row2 = row;
                    here[{c1, c2}] = up->second;
                } else {
                    areas.push_back(Area{row, c1, row, c2});
                    here[{c1, c2}] = areas.size() - 1;
                }
            }
            above = std::move(here);
        }
        std::vector<std::string> list;
        for (const Area& a : areas)
            list.push_back(xl::detail::AreaRef(a));
        std::sort(list.begin(), list.end());
        std::string joined;
        for (const std::string& r : list)
            joined += (joined.empty() ? "" : " ") + r;
        return joined;
    };
    auto doc = [&](const std::string& part) {
        auto d = std::make_unique<pugi::xml_document>();
        const std::string text = xlsxtest::PackagePart(path, part);
        d->load_buffer(text.data(), text.size());
        return d;
    };
    // Each sheet by its name, through the workbook's relationships.
    auto book = doc("xl/workbook.xml");
    auto rels = doc("xl/_rels/workbook.xml.rels");
    for (pugi::xml_node s : book->document_element().child("sheets").children("sheet")) {
        std::string target;
        for (pugi::xml_node r : rels->document_element().children("Relationship"))
            if (std::string(r.attribute("Id").value()) == s.attribute("r:id").value()) target = r.attribute("Target").value();
        if (target.rfind("worksheets/", 0) != 0 && target.rfind("/xl/worksheets/", 0) != 0) continue;
        const std::string name = s.attribute("name").value();
        auto sheet = doc(target[0] == '/' ? target.substr(1) : "xl/" + target);
        pugi::xml_node ws = sheet->document_element();
        for (pugi::xml_node row : ws.child("sheetData").children("row"))
            for (pugi::xml_node c : row.children("c"))
                if (pugi::xml_node f = c.child("f"))
                    out.push_back(name + " formula " + c.attribute("r").value() + " " + unquoted(f.text().get()));
        for (pugi::xml_node cf : ws.children("conditionalFormatting")) {
            std::string rules;
            for (pugi::xml_node r : cf.children("cfRule")) {
                rules += std::string(" ") + r.attribute("type").value();
                for (pugi::xml_node f : r.children("formula"))
                    rules += " " + unquoted(f.text().get());
            }
            out.push_back(name + " format " + sorted(cf.attribute("sqref").value()) + rules);
        }
        for (pugi::xml_node m : ws.child("mergeCells").children("mergeCell"))
            out.push_back(name + " merge " + m.attribute("ref").value());
        for (pugi::xml_node v : ws.child("dataValidations").children("dataValidation"))
            out.push_back(name + " validation " + sorted(v.attribute("sqref").value()) + " " +
                          unquoted(v.child_value("formula1")));
        for (pugi::xml_node h : ws.child("hyperlinks").children("hyperlink"))
            if (*h.attribute("location").value())
                out.push_back(name + " link " + h.attribute("ref").value() + " " +
                              unquoted(h.attribute("location").value()));
        if (pugi::xml_node f = ws.child("autoFilter"))
            out.push_back(name + " filter " + f.attribute("ref").value());
    }
    for (const std::string& part : xlsxtest::PackageParts(path)) {
        if (part.rfind("xl/tables/", 0) == 0 && part.find("_rels") == std::string::npos) {
            auto t = doc(part);
            pugi::xml_node table = t->document_element();
            std::string line = std::string("table ") + table.attribute("name").value() + " " +
                               table.attribute("ref").value() + " filter " +
                               table.child("autoFilter").attribute("ref").value() + " columns";
            for (pugi::xml_node c : table.child("tableColumns").children("tableColumn"))
                line += std::string(" ") + c.attribute("name").value();
            out.push_back(line);
        }
        if (part.rfind("xl/drawings/drawing", 0) == 0 && part.find("_rels") == std::string::npos) {
            auto d = doc(part);
            for (pugi::xml_node a : d->document_element().children()) {
                std::string line = std::string("anchor ") + a.name();
                for (const char* end : {"xdr:from", "xdr:to"})
                    if (pugi::xml_node p = a.child(end))
                        line += std::string(" ") + p.child_value("xdr:col") + "," + p.child_value("xdr:row");
                out.push_back(line);
            }
        }
        if (part.rfind("xl/charts/chart", 0) == 0 && part.find("_rels") == std::string::npos) {
            auto c = doc(part);
            for (pugi::xpath_node f : c->select_nodes("//*[local-name()='f']"))
                out.push_back("chart " + unquoted(f.node().text().get()));
        }
    }
    for (pugi::xml_node n : book->document_element().child("definedNames").children("definedName"))
        out.push_back(std::string("name ") + n.attribute("name").value() + " " + unquoted(n.text().get()));
    std::sort(out.begin(), out.end());
    return out;
}

// Both workbooks saved; each case's edits made by us on the saved file and
// saved, and asked of LibreOffice, which saves its own result.
std::vector<xlsxtest::ReadJob> SaveEditedBooks(const std::string& dir) {
    std::vector<xlsxtest::ReadJob> jobs;
    const auto editedByBoth = [&](Workbook& book, const std::string& name, std::span<const StructuralCase> cases) {
        const std::string path = dir + "/" + name + ".xlsx";
        xl::saveWorkbook(book, path);
        for (const StructuralCase& c : cases) {
            Application app;
            app.SetDisplayAlerts(false);
            Workbook& edited = xl::openWorkbook(app, path);
            Edit(edited, c.edits);
            xl::saveWorkbook(edited, dir + "/edited-" + c.name + "-ours.xlsx");
            xlsxtest::ReadJob j;
            j.file = path;
            j.libreoffice = j.openpyxl = false;
            j.resaveAs = dir + "/edited-" + c.name + "-libreoffice.xlsx";
            j.edits = c.edits;
            jobs.push_back(j);
        }
    };
    // One list edited by both programs.
    {
        Application app;
        Workbook& book = xl::openWorkbookFromBytes(app, keptfixture::TableBook(), "edited-list.xlsx");
        BuildEditedList(book);
        BuildShiftedCells(book);
        editedByBoth(book, "edited-list", kStructuralCases);
    }
    // A sheet others read, renamed and deleted by both programs.
    {
        Application app;
        Workbook& book = app.Workbooks().Add();
        BuildReaders(book);
        editedByBoth(book, "edited-readers", kSheetCases);
    }
    return jobs;
}

const bool kEditedBooksAdded = lotest::AddJobs(SaveEditedBooks);

// Each case's files, ours and LibreOffice's, stand alike but for the lines
// `otherwise` explains.
void ExpectEditedAlike(std::span<const StructuralCase> cases, std::span<const LineOtherwise> otherwise) {
    const std::string dir = xlsxtest::ArtefactDir();
    for (const StructuralCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ours = Standing(dir + "/edited-" + c.name + "-ours.xlsx");
        std::vector<std::string> theirs = Standing(dir + "/edited-" + c.name + "-libreoffice.xlsx");
        EXPECT_FALSE(ours.empty());
        TakeOtherwise(c.name, otherwise.data(), otherwise.size(), ours, theirs);
        EXPECT_EQ(xlsxtest::Lines(ours), xlsxtest::Lines(theirs));
    }
}

// Rows and columns inserted and deleted, and cells shifted, by LibreOffice
// and by us on one list: the saved files name the same cells for formulas,
// conditional formats, merged areas, validation, the filter, the table and
// its columns, the names, the drawing objects' anchors and the chart's
// references, but for kStructuralOtherwise.
TEST(LibreOffice, MakesTheSameStructuralEditsAsWe) {
    ExpectEditedAlike(kStructuralCases, kStructuralOtherwise);
}

// A sheet that validation, a conditional format, a link, a cell formula and a
// chart read, renamed and deleted by LibreOffice and by us: the saved files
// name the same cells, but where LibreOffice keeps less than we do.
constexpr const char* kTitleAsText =
    "LibreOffice reads a chart's title taken from a cell as a text of its own, and writes no reference for it: "
    "the title no longer shows what the cell holds";
constexpr const char* kLinkAsText =
    "LibreOffice keeps a link's place as the text it read, naming a sheet the workbook no longer has: the link "
    "leads nowhere";
constexpr const char* kChartOnAnotherSheet =
    "LibreOffice gives the deleted sheet's chart ranges to the sheet before it: the chart silently plots other "
    "cells, where a cell formula reading them shows #REF!";

const LineOtherwise kSheetOtherwise[] = {
    {"ListsRenamed", "chart Choices!$A$1", "", kTitleAsText},
    {"ListsRenamed", "Data link D2 Choices!A1", "Data link D2 Lists!A1", kLinkAsText},
    {"ListsRenamedToANameInQuotes", "chart Bobs lists!$A$1", "", kTitleAsText},
    {"ListsRenamedToANameInQuotes", "Data link D2 Bobs lists!A1", "Data link D2 Lists!A1", kLinkAsText},
    // Ours: the title's, the categories' and the values' references.
    {"ListsDeleted", "chart #REF!", "", kTitleAsText},
    {"ListsDeleted", "chart #REF!", "chart Data!$A$1:$A$3", kChartOnAnotherSheet},
    {"ListsDeleted", "chart #REF!", "chart Data!$B$1:$B$3", kChartOnAnotherSheet},
    {"ListsDeleted", "Data link D2 #REF!", "Data link D2 Lists!A1", kLinkAsText},
};

TEST(LibreOffice, FollowsRenamedAndDeletedSheetsAsWe) {
    ExpectEditedAlike(kSheetCases, kSheetOtherwise);
}

} // namespace
