// Saved workbooks as LibreOffice and openpyxl read them: the same computed
// values, names and scopes, merged areas, validation, notes, shapes and
// charts. One LibreOffice process reads every file (the environment below
// saves them all first, with those the files beside this one add through
// libreoffice_files.h); it also saves one of ours again, which we open,
// and prints the diagram and the charts, kept as PNG beside our renderer's
// pictures in build/xlsx for a person to compare.
#include "books.h"
#include "kept_fixture.h"
#include "libreoffice_files.h"
#include "lo_check.h"
#include "parts.h"
#include "refs.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheetview/sheetview.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "qel_test_paths.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace qelxl;
namespace xl = qel::xlsx;

// Conditional formats made here, each with what LibreOffice reads of it:
// ranges, then for a comparison or a formula its operator's number
// (ConditionFormatOperator: 0 equal, 1 less, 2 greater, 6 between, 7 not
// between, 24 formula), formulas, font colour, fill and flags; for a colour
// scale its points (type 0 minimum, 2 percentile, 3 number).
struct LoCondition {
    std::vector<Area> areas;
    FormatCondition rule;
    const char* libreoffice;
};

using xlsxtest::Rule;
using xlsxtest::With;

const LoCondition kLoConditions[] = {
    {{{1, 1, 4, 1}},
     With(Rule(FormatCondition::CellValue, xlBetween, "=1", "=5"), [](auto& r) { r.FillColor = 0xCEC7FF; }),
     "Conds.A1:A4\tcondition\t6\t1\t5\tauto\tFFC7CE\t-"},
    {{{1, 2, 4, 2}},
     With(Rule(FormatCondition::CellValue, xlGreater, "=$D$1"),
          [](auto& r) {
              r.Bold = true;
              r.FontColor = 0x06009C;
          }),
     "Conds.B1:B4\tcondition\t2\t$D$1\t\t9C0006\tauto\tb"},
    {{{2, 3, 3, 3}},
     With(Rule(FormatCondition::CellValue, xlEqual, "=\"yes\""),
          [](auto& r) {
              r.Italic = true;
              r.FillColor = 0xFF8000;
          }),
     "Conds.C2:C3\tcondition\t0\t\"yes\"\t\tauto\t0080FF\ti"},
    {{{1, 5, 2, 5}, {4, 7, 5, 8}},
     With(Rule(FormatCondition::CellValue, xlNotBetween, "=$A$1", "=$A$1*2"),
          [](auto& r) { r.FontColor = 0x006100; }),
     "Conds.E1:E2,Conds.G4:H5\tcondition\t7\t$A$1\t$A$1*2\t006100\tauto\t-"},
    {{{6, 1, 7, 1}},
     With(Rule(FormatCondition::CellValue, xlLess, "=0"), [](auto& r) { r.FontColor = 0x0000FF; }),
     "Conds.A6:A7\tcondition\t1\t0\t\tFF0000\tauto\t-"},
    {{{2, 2, 5, 2}},
     With(Rule(FormatCondition::Expression, 0, "=B3>0"),
          [](auto& r) {
              r.OriginRow = 3, r.OriginCol = 3;
              r.FillColor = 0xCEEFC6;
          }),
     "Conds.B2:B5\tcondition\t24\tA2>0\t\tauto\tC6EFCE\t-"},
    {{{1, 4, 3, 4}},
     With(Rule(FormatCondition::Expression, 0, "=IFS(XOR(D1>1,D1<0),TRUE,TRUE,FALSE)"),
          [](auto& r) {
              r.OriginRow = 1, r.OriginCol = 4;
              r.Bold = true;
          }),
     "Conds.D1:D3\tcondition\t24\tIFS(XOR(D1>1,D1<0),1,1,0)\t\tauto\tauto\tb"},
    {{{1, 9, 10, 9}},
     With(FormatCondition{},
          [](auto& r) {
              r.Type = FormatCondition::ColorScale;
              r.Scale = {{FormatCondition::ScalePoint::Lowest, 0, 0x6B69F8},
                         {FormatCondition::ScalePoint::Percentile, 50, 0x84EBFF},
                         {FormatCondition::ScalePoint::Number, 2.5, 0x7BBE63}};
          }),
     "Conds.I1:I10\tcolorscale\t0:0:F8696B;2:50:FFEB84;3:2.5:63BE7B"},
};

void BuildConditions(Worksheet& ws) {
    for (long r = 1; r <= 10; ++r)
        ws.Cells(r, 9).SetValue(static_cast<double>(r * r));
    for (const LoCondition& c : kLoConditions) {
        auto rule = std::make_shared<FormatCondition>(c.rule);
        if (rule->Type != FormatCondition::Expression)
            rule->OriginRow = c.areas.front().row1, rule->OriginCol = c.areas.front().col1;
        for (const Area& a : c.areas)
            ws.Objects().Formats.AddFormatCondition(a, rule);
    }
}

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

// The workbooks, kept open for the comparisons.
// Files other programs wrote (make_lo_files.py, make_lo_macros.py,
// make_openpyxl_files.py), read by both programs before and after our open
// and save.
const char* const kFromOtherPrograms[] = {
    "lo_kept.xlsx",           "lo_1904.xlsx",      "lo_macros.xlsm",         "openpyxl_kept.xlsx",
    "openpyxl_prefixed.xlsx", "lo_colleague.xlsx", "openpyxl_colleague.xlsx"};

} // namespace

namespace lotest {

using namespace qelxl;
namespace xl = qel::xlsx;

std::map<std::string, AddedBook>& AddedBooks() {
    static std::map<std::string, AddedBook> books;
    return books;
}

bool AddBook(const std::string& name, AddedBook book) {
    AddedBooks()[name] = std::move(book);
    return true;
}

std::string Files::CopyToBuild(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    return to;
}

void Files::SetUp() {
    dir = xlsxtest::ArtefactDir();
    auto make = [&](const std::string& name, auto build) {
        Saved& s = saved[name];
        s.book = &s.app->Workbooks().Add();
        build(*s.book);
        s.path = dir + "/" + name + ".xlsx";
        xl::saveWorkbook(*s.book, s.path);
    };
    make("everything", [](Workbook& b) { xlsxtest::BuildEverything(b); });
    make("functions", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Funcs");
        xlsxtest::BuildFunctions(b.Worksheets().Item(1));
    });
    make("statistics", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Stats");
        xlsxtest::BuildStatistics(b.Worksheets().Item(1));
    });
    make("newer", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Newer");
        xlsxtest::BuildNewerFunctions(b.Worksheets().Item(1));
    });
    make("conditions", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Conds");
        BuildConditions(b.Worksheets().Item(1));
    });
    make("diagram", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Affinity");
        xlsxtest::BuildDiagram(b.Worksheets().Item(1));
    });
    make("charts", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Charts");
        xlsxtest::BuildCharts(b.Worksheets().Item(1));
    });
    make("qfd", [](Workbook& b) { xlsxtest::BuildQfdShaped(b.Worksheets().Item(1)); });
    make("manual", [](Workbook& b) {
        b.Parent().SetCalculation(xlCalculationManual);
        Worksheet& ws = b.Worksheets().Item(1);
        ws.Range("A1").SetValue(1.0);
        ws.Range("B1").SetFormula("=A1*2");
    });
    for (const auto& [name, added] : AddedBooks())
        make(name, added.build);
    // A file LibreOffice made, with a pie chart and a conditional format,
    // through our open and save.
    {
        Saved& s = saved["pie_kept"];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/lo_pie_conditional.xlsx");
        s.path = dir + "/pie_kept.xlsx";
        xl::saveWorkbook(*s.book, s.path);
    }
    // The colleague's workbook with rows inserted above what its pie
    // (kept, not modelled) plots, and with all of those rows deleted.
    for (const auto& [name, rows, insert] :
         {std::tuple{"pie_moved", "1:2", true}, std::tuple{"pie_deleted", "2:6", false}}) {
        Saved& s = saved[name];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/lo_colleague.xlsx");
        const Range lines = s.book->Worksheets().Item("Charts").Range(rows);
        insert ? lines.Insert() : lines.Delete();
        s.path = dir + "/" + name + ".xlsx";
        xl::saveWorkbook(*s.book, s.path);
    }
    // A workbook with a chart sheet, its data moved down and renamed.
    {
        Saved& s = saved["chartsheet_moved"];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/openpyxl_chart_caches.xlsx");
        Worksheet& data = s.book->Worksheets().Item("Data");
        data.Range("1:2").Insert();
        data.SetName("Data Q's");
        s.path = dir + "/chartsheet_moved.xlsx";
        xl::saveWorkbook(*s.book, s.path);
    }
    // The colleague's workbook with its sheet of charts copied.
    {
        Saved& s = saved["charts_copied"];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/lo_colleague.xlsx");
        Worksheet& charts = s.book->Worksheets().Item("Charts");
        charts.Copy(nullptr, &charts);
        s.path = dir + "/charts_copied.xlsx";
        xl::saveWorkbook(*s.book, s.path);
    }
    // openpyxl's conditional formats with cells copied and cut through
    // them: beside themselves, onto another sheet, and away.
    {
        Saved& s = saved["conditions_pasted"];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/conditions_book.xlsx");
        Worksheet& data = s.book->Worksheets().Item("Data");
        data.Range("C2:D3").Copy(data.Range("F2"));
        data.Range("C5:C6").Cut(data.Range("H5"));
        data.Range("C4").Copy(s.book->Worksheets().Item("Lists").Range("C4"));
        s.path = dir + "/conditions_pasted.xlsx";
        xl::saveWorkbook(*s.book, s.path);
    }
    // Files other programs wrote, through our open and save: read before
    // and after by both programs.
    for (const char* file : kFromOtherPrograms) {
        Saved& s = saved[std::string("through-") + file];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/" + file);
        s.path = dir + "/through-" + file;
        xl::saveWorkbook(*s.book, s.path);
    }
    // One list edited by both programs: ours saved here, LibreOffice's by it.
    {
        Saved& s = saved["edited-list"];
        s.book = &xl::openWorkbookFromBytes(*s.app, keptfixture::TableBook(), "edited-list.xlsx");
        BuildEditedList(*s.book);
        BuildShiftedCells(*s.book);
        s.path = dir + "/edited-list.xlsx";
        xl::saveWorkbook(*s.book, s.path);
        for (const StructuralCase& c : kStructuralCases) {
            Application app;
            app.SetDisplayAlerts(false);
            Workbook& book = xl::openWorkbook(app, s.path);
            Edit(book, c.edits);
            xl::saveWorkbook(book, dir + "/edited-" + c.name + "-ours.xlsx");
        }
    }
    // A sheet others read, renamed and deleted by both programs.
    {
        Saved& s = saved["edited-readers"];
        s.book = &s.app->Workbooks().Add();
        BuildReaders(*s.book);
        s.path = dir + "/edited-readers.xlsx";
        xl::saveWorkbook(*s.book, s.path);
        for (const StructuralCase& c : kSheetCases) {
            Application app;
            app.SetDisplayAlerts(false);
            Workbook& book = xl::openWorkbook(app, s.path);
            Edit(book, c.edits);
            xl::saveWorkbook(book, dir + "/edited-" + c.name + "-ours.xlsx");
        }
    }
    // Our renderer's pictures beside LibreOffice's.
    qel::sheetview::ViewOptions options;
    qel::sheetview::WritePng(saved["diagram"].book->Worksheets().Item(1), Area{1, 1, 30, 9},
                             dir + "/diagram-ours.png", options);
    qel::sheetview::WritePng(saved["charts"].book->Worksheets().Item(1), Area{1, 1, 48, 12},
                             dir + "/charts-ours.png", options);
    qel::sheetview::WritePng(saved["qfd"].book->Worksheets().Item(1), Area{1, 1, 14, 8},
                             dir + "/qfd-ours.png", options);
    qel::sheetview::WritePng(saved["pie_kept"].book->Worksheets().Item(1), Area{1, 1, 16, 8},
                             dir + "/pie-kept-ours.png", options);
    resaved = dir + "/lo_resaved.xlsx";
    std::vector<xlsxtest::ReadJob> jobs;
    for (const char* name : {"everything", "functions", "statistics", "newer", "conditions", "diagram",
                             "charts", "qfd", "pie_kept", "pie_moved", "pie_deleted", "manual",
                             "chartsheet_moved", "charts_copied", "conditions_pasted"}) {
        xlsxtest::ReadJob j;
        j.file = saved[name].path;
        j.openpyxl = std::string(name).rfind("pie_", 0) != 0 && std::string(name).rfind("chart", 0) != 0;
        if (std::string(name) == "everything") j.resaveAs = resaved;
        if (std::string(name) == "diagram")
            j.pngSheet = "Affinity", j.pngPrefix = dir + "/diagram-libreoffice";
        if (std::string(name) == "charts")
            j.pngSheet = "Charts", j.pngPrefix = dir + "/charts-libreoffice";
        if (std::string(name) == "qfd") j.pngSheet = "QFD", j.pngPrefix = dir + "/qfd-libreoffice";
        jobs.push_back(j);
    }
    for (const auto& [name, added] : AddedBooks()) {
        xlsxtest::ReadJob j;
        j.file = saved[name].path;
        j.openpyxl = added.openpyxl;
        if (!added.pngSheet.empty()) j.pngSheet = added.pngSheet, j.pngPrefix = dir + "/" + name + "-libreoffice";
        jobs.push_back(j);
    }
    // LibreOffice makes each case's edits on the book and saves it again.
    const auto editedByLibreOffice = [&](const auto& cases, const std::string& book) {
        for (const StructuralCase& c : cases) {
            xlsxtest::ReadJob j;
            j.file = saved[book].path;
            j.libreoffice = j.openpyxl = false;
            j.resaveAs = dir + "/edited-" + c.name + "-libreoffice.xlsx";
            j.edits = c.edits;
            jobs.push_back(j);
        }
    };
    editedByLibreOffice(kStructuralCases, "edited-list");
    editedByLibreOffice(kSheetCases, "edited-readers");
    for (const char* file : kFromOtherPrograms) {
        xlsxtest::ReadJob before, after;
        before.file = std::string(QEL_TEST_DATA_DIR) + "/" + file;
        // The readings land beside the file read: the data folder stays as it is.
        before.file = CopyToBuild(before.file, dir + "/original-" + file);
        after.file = saved[std::string("through-") + file].path;
        jobs.push_back(before);
        jobs.push_back(after);
        originals[file] = before.file;
    }
    readings = xlsxtest::ReadWithOtherPrograms(jobs);
}

} // namespace lotest

namespace {

using lotest::Files;

TEST(LibreOffice, OpensOurManualWorkbookInManualCalculation) {
    EXPECT_EQ(Files::Of("manual").libreoffice.Records("calculation"),
              std::vector<std::vector<std::string>>{{"manual"}});
    EXPECT_EQ(Files::Of("everything").libreoffice.Records("calculation"),
              std::vector<std::vector<std::string>>{{"automatic"}});
}

TEST(LibreOffice, ComputesTheSameValuesForEveryBook) {
    for (const char* name :
         {"everything", "functions", "statistics", "conditions", "diagram", "charts", "qfd", "pie_kept"})
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareCells(Files::Book(name), Files::Of(name).libreoffice)), "")
            << name;
}

TEST(LibreOffice, FindsTheNamesWithTheirScopes) {
    for (const char* name : {"everything", "diagram", "qfd"})
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareNames(Files::Book(name), Files::Of(name).libreoffice)), "")
            << name;
}

TEST(LibreOffice, FindsMergedAreasValidationAndNotes) {
    for (const char* name : {"everything", "qfd"})
        EXPECT_EQ(xlsxtest::Lines(
                      xlsxtest::CompareMergesValidationNotes(Files::Book(name), Files::Of(name).libreoffice)),
                  "")
            << name;
}

// LibreOffice makes a default column 48.16 points wide where the format's
// seven pixels a character give 48: places agree to a pixel (0.75 points),
// plus 0.16 points for every default column to their left.
constexpr double kPixel = 0.75, kColumnDrift = 0.17;

TEST(LibreOffice, FindsTheDiagramsShapesInTheirPlaces) {
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareShapes(
                  Files::Book("diagram"), Files::Of("diagram").libreoffice, kPixel, kColumnDrift)),
              "");
    // Custom widths: LibreOffice measures the font's digits unhinted (5.56
    // points where the format counts 7 pixels), so only names, kinds and
    // texts are compared.
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareShapes(Files::Book("everything"),
                                                      Files::Of("everything").libreoffice, -1)),
              "");
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareShapes(Files::Book("qfd"), Files::Of("qfd").libreoffice, -1)),
              "");
}

TEST(LibreOffice, FindsTheChartsWithTheirSeriesRanges) {
    EXPECT_EQ(
        xlsxtest::Lines(xlsxtest::CompareCharts(Files::Book("charts"), Files::Of("charts").libreoffice)), "");
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareShapes(Files::Book("charts"), Files::Of("charts").libreoffice,
                                                      kPixel, kColumnDrift)),
              "");
}

TEST(LibreOffice, StillFindsThePieChartAndTheConditionalFormatAfterOurSave) {
    const xlsxtest::Reading& r = Files::Of("pie_kept").libreoffice;
    auto charts = r.Records("chart");
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0][2], "PieChartType");
    EXPECT_NE(charts[0][3].find("$Shares.$B$2:$B$5"), std::string::npos) << charts[0][3];
    auto conditions = r.Records("condformats");
    ASSERT_FALSE(conditions.empty());
    EXPECT_EQ(conditions[0][1], "1");
}

// The numbers the pie on the sheet "Charts" plots, "(no pie)" for none.
// LibreOffice names no chart of the file: a chart's plot is the one its
// record comes with.
std::string PiePlot(const xlsxtest::Reading& r) {
    const auto charts = r.Records("chart"), plots = r.Records("chartplot");
    for (size_t i = 0; i < charts.size() && i < plots.size(); ++i)
        if (charts[i][0] == "Charts" && charts[i][2] == "PieChartType") return plots[i][3];
    return "(no pie)";
}

// A chart the program keeps without modelling it plots the cells it plotted
// after rows went in above them; with those rows deleted, the file still
// opens with the values computed here.
TEST(LibreOffice, PlotsAKeptPieFromItsCellsWhereverTheyWent) {
    const std::string was = PiePlot(Files::Original("lo_colleague.xlsx").libreoffice);
    EXPECT_EQ(was, "120,135,128,150,141");
    EXPECT_EQ(PiePlot(Files::Of("pie_moved").libreoffice), was);
    for (const char* name : {"pie_moved", "pie_deleted"})
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareCells(Files::Book(name), Files::Of(name).libreoffice)), "")
            << name;
}

// A chart sheet's chart plots its cells after rows went in above them and
// their sheet was renamed: a noise figure each and a union of three flows.
TEST(LibreOffice, PlotsAChartSheetsChartFromItsCellsWhereverTheyWent) {
    const xlsxtest::Reading& r = Files::Of("chartsheet_moved").libreoffice;
    const auto charts = r.Records("chart"), plots = r.Records("chartplot");
    std::string ranges = "(no chart)", plot = "(no chart)";
    for (size_t i = 0; i < charts.size() && i < plots.size(); ++i)
        if (charts[i][0] == "Chart") ranges = charts[i][3], plot = plots[i][3];
    EXPECT_EQ(plot, "41.2,43.8,39.9,45.1;120,135,142");
    EXPECT_NE(ranges.find("$D$5:$D$8"), std::string::npos) << ranges;
    EXPECT_NE(ranges.find("Data Q"), std::string::npos) << ranges;
}

// A copied sheet's charts are charts of its own: LibreOffice finds the four
// of each sheet, the copy's reading the copy's cells, and plots what the
// original's plot.
TEST(LibreOffice, FindsACopiedSheetsChartsReadingTheCopy) {
    const xlsxtest::Reading& r = Files::Of("charts_copied").libreoffice;
    const auto charts = r.Records("chart"), plots = r.Records("chartplot");
    std::vector<std::string> original, copy;
    for (size_t i = 0; i < charts.size() && i < plots.size(); ++i) {
        if (charts[i][0] == "Charts") original.push_back(charts[i][2] + " " + plots[i][3]);
        if (charts[i][0] != "Charts (2)") continue;
        copy.push_back(charts[i][2] + " " + plots[i][3]);
        EXPECT_NE(charts[i][3].find("$'Charts (2)'."), std::string::npos) << charts[i][3];
        EXPECT_EQ(charts[i][3].find("$Charts."), std::string::npos) << charts[i][3];
    }
    EXPECT_EQ(original.size(), 4u);
    EXPECT_EQ(copy, original);
}

TEST(LibreOffice, SeesTheConditionalFormatsMadeHere) {
    std::multiset<std::string> seen, made;
    for (const auto& r : Files::Of("conditions").libreoffice.Records("condformat")) {
        std::string fields;
        for (size_t k = 1; k < r.size(); ++k)
            fields += (k > 1 ? "\t" : "") + r[k];
        seen.insert(fields);
    }
    for (const LoCondition& c : kLoConditions)
        made.insert(c.libreoffice);
    EXPECT_EQ(seen, made);
}

// Conditional formats copied beside themselves, onto another sheet and cut
// away stand where the cells went, each reading from its own cells: the
// rule over Data's loads reads its threshold on Lists from every one.
TEST(LibreOffice, FindsConditionalFormatsWhereCellsWereCopiedAndCut) {
    std::multiset<std::string> seen;
    for (const auto& r : Files::Of("conditions_pasted").libreoffice.Records("condformat")) {
        std::string fields;
        for (size_t k = 1; k < r.size(); ++k)
            fields += (k > 1 ? "\t" : "") + r[k];
        seen.insert(fields);
    }
    EXPECT_EQ(seen, (std::multiset<std::string>{
                        "Data.C2:C4,Data.F2:F3,Data.H5:H6\tcondition\t24\tC2>$Lists.$B$1\t\tauto\tFFC7CE\t-",
                        "Data.D2:D6,Data.G2:G3\tother\t2",
                        "Data.B2:B6\tcondition\t2\t3\t\tauto\tauto\tb",
                        "Lists.C4\tcondition\t24\tC4>$Lists.$B$1\t\tauto\tFFC7CE\t-"}));
}

// Where LibreOffice answers otherwise for a reason of its own: the formula,
// our value, LibreOffice's, and why.
struct Otherwise {
    const char* formula;
    double ours, libreoffice;
    const char* reason;
};

const Otherwise kNewerOtherwise[] = {
    {"=DAY(60)", 29, 28,
     "the file format's calendar has a 29 February 1900 (kept for older files), so its day 60 is that day; "
     "LibreOffice counts from 30 December 1899 and makes day 60 the 28th"},
    {"=RATE(48,-200,8000)", 0.0077014724882020438, 0.007701472488232787,
     "LibreOffice's RATE stops its iteration some 4e-12 (relative) from the root; mpmath at 40 digits finds "
     "0.0077014724882020438"},
};

TEST(LibreOffice, ComputesTheNewerFunctionsAlikeButWhereItsOwnRulesDiffer) {
    Worksheet& ws = Files::Book("newer").Worksheets().Item("Newer");
    const xlsxtest::Reading& lo = Files::Of("newer").libreoffice;
    std::map<std::string, std::string> cellOf; // formula -> cell
    for (long r = 1; r <= ws.UsedRange().Rows().Count(); ++r)
        cellOf[ws.Cells(r, 6).Formula()] = ws.Cells(r, 6).Address(false, false);
    std::vector<std::string> unexplained;
    for (const std::string& d : xlsxtest::CompareCells(Files::Book("newer"), lo)) {
        bool marked = false;
        for (const Otherwise& o : kNewerOtherwise) {
            auto at = cellOf.find(o.formula);
            marked = marked || (at != cellOf.end() && d.rfind("Newer!" + at->second + ":", 0) == 0);
        }
        if (!marked) unexplained.push_back(d);
    }
    EXPECT_EQ(xlsxtest::Lines(unexplained), "");
    for (const Otherwise& o : kNewerOtherwise) {
        SCOPED_TRACE(o.formula);
        ASSERT_TRUE(cellOf.count(o.formula));
        const std::string cell = cellOf[o.formula];
        EXPECT_NEAR(ws.Range(cell).Value().AsDouble(), o.ours, 1e-15 * std::fabs(o.ours));
        bool seen = false;
        for (const auto& v : lo.Records("value"))
            if (v.size() >= 4 && v[0] == "Newer" && v[1] == cell) {
                seen = true;
                EXPECT_EQ(v[2], "n");
                EXPECT_NEAR(std::strtod(v[3].c_str(), nullptr), o.libreoffice,
                            1e-15 * std::fabs(o.libreoffice))
                    << o.reason;
            }
        EXPECT_TRUE(seen);
    }
}

// A file another program wrote reads the same in LibreOffice and openpyxl
// before and after our open and save: values, texts as shown and in their
// fonts, formulas, names, pivot tables, tab colours, the date system, grouped
// lines, chart sheets, gradient fills, workbook protection, macro modules,
// charts with what they plot (hidden cells too where the chart plots them).
TEST(LibreOffice, ReadsFilesOfOtherProgramsTheSameAfterOurSave) {
    const std::vector<std::string> kinds = {"value", "shown",  "run",   "font",     "formula",
                                            "name",  "pivot",  "tab",   "epoch",    "protected",
                                            "state", "module", "chart", "chartplot"};
    for (const char* file : kFromOtherPrograms)
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareReadings(Files::Original(file).libreoffice,
                                                            Files::Through(file).libreoffice, kinds)),
                  "")
            << file;
}

TEST(Openpyxl, ReadsFilesOfOtherProgramsTheSameAfterOurSave) {
    const std::vector<std::string> kinds = {"value",     "formula", "name",       "pivot", "tab",  "epoch",
                                            "protected", "outline", "chartsheet", "fill",  "font", "state"};
    // The colleague's workbooks have formulas whose values the file wrote to
    // 15 digits, or not at all (an array formula's other cells): a save writes
    // them as calculated here, which openpyxl reads as cells of their own. The
    // part-by-part test compares those values.
    const std::vector<std::string> calculated = {"formula",   "name",    "pivot",      "tab",  "epoch",
                                                 "protected", "outline", "chartsheet", "fill", "state"};
    for (const char* file : kFromOtherPrograms) {
        const bool colleague = std::string(file).find("colleague") != std::string::npos;
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareReadings(Files::Original(file).openpyxl,
                                                            Files::Through(file).openpyxl,
                                                            colleague ? calculated : kinds)),
                  "")
            << file;
    }
}

TEST(Openpyxl, ReadsTheSameConstantsFormulasNamesAndAreas) {
    for (const char* name : {"everything", "functions", "diagram", "qfd"}) {
        const xlsxtest::Reading& r = Files::Of(name).openpyxl;
        EXPECT_FALSE(r.Empty()) << name;
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareNames(Files::Book(name), r)), "") << name;
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareMergesValidationNotes(Files::Book(name), r)), "") << name;
        // openpyxl keeps formulas as text: every formula of ours is there as written.
        std::map<std::string, std::string> formulas;
        for (const auto& f : r.Records("formula"))
            formulas[f[0] + "!" + f[1]] = f[2];
        Workbook& book = Files::Book(name);
        for (long i = 1; i <= book.Worksheets().Count(); ++i) {
            Worksheet& ws = book.Worksheets().Item(i);
            Range used = ws.UsedRange();
            for (const Range& cell : used.EachCell()) {
                if (cell.HasFormula() != Variant(true) || cell.HasArray()) continue;
                std::string at = ws.GetName() + "!" + cell.Address(false, false);
                EXPECT_EQ(formulas[at], cell.Formula()) << name << " " << at;
            }
        }
    }
}

// Rows and columns inserted and deleted, and cells shifted, by LibreOffice
// and by us on one list: the saved files name the same cells for formulas,
// conditional formats, merged areas, validation, the filter, the table and
// its columns, the names, the drawing objects' anchors and the chart's
// references, but for kStructuralOtherwise.
TEST(LibreOffice, MakesTheSameStructuralEditsAsWe) {
    const std::string dir = xlsxtest::ArtefactDir();
    for (const StructuralCase& c : kStructuralCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ours = Standing(dir + "/edited-" + c.name + "-ours.xlsx");
        std::vector<std::string> theirs = Standing(dir + "/edited-" + c.name + "-libreoffice.xlsx");
        EXPECT_FALSE(ours.empty());
        TakeOtherwise(c.name, kStructuralOtherwise, std::size(kStructuralOtherwise), ours, theirs);
        EXPECT_EQ(xlsxtest::Lines(ours), xlsxtest::Lines(theirs));
    }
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
    const std::string dir = xlsxtest::ArtefactDir();
    for (const StructuralCase& c : kSheetCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ours = Standing(dir + "/edited-" + c.name + "-ours.xlsx");
        std::vector<std::string> theirs = Standing(dir + "/edited-" + c.name + "-libreoffice.xlsx");
        EXPECT_FALSE(ours.empty());
        TakeOtherwise(c.name, kSheetOtherwise, std::size(kSheetOtherwise), ours, theirs);
        EXPECT_EQ(xlsxtest::Lines(ours), xlsxtest::Lines(theirs));
    }
}

TEST(LibreOffice, AFileItSavedAgainOpensWithTheSameValuesAndNames) {
    Application app;
    Workbook& back = xl::openWorkbook(app, Files::resaved);
    Workbook& ours = Files::Book("everything");
    // Values, cell by cell, of every sheet of ours.
    for (long i = 1; i <= ours.Worksheets().Count(); ++i) {
        Worksheet& a = ours.Worksheets().Item(i);
        Worksheet& b = back.Worksheets().Item(a.GetName());
        for (const Range& cell : a.UsedRange().EachCell()) {
            Variant mine = cell.Value();
            Variant theirs = b.Range(cell.Address(false, false)).Value();
            std::string at = a.GetName() + "!" + cell.Address(false, false);
            if (mine.IsString() && theirs.IsEmpty() && mine.AsString().empty()) continue;
            if (mine.IsBool() && theirs.IsDouble()) mine = Variant(mine.AsBool() ? 1.0 : 0.0);
            // LibreOffice writes numbers with 15 significant digits.
            if (mine.IsDouble() && theirs.IsDouble())
                EXPECT_NEAR(mine.AsDouble(), theirs.AsDouble(), 1e-12 * std::fabs(mine.AsDouble())) << at;
            else
                EXPECT_EQ(mine, theirs) << at;
        }
    }
    std::set<std::string> names;
    for (long i = 1; i <= back.Names().Count(); ++i)
        names.insert(back.Names().Item(i).GetName());
    for (long i = 1; i <= ours.Names().Count(); ++i)
        EXPECT_TRUE(names.count(ours.Names().Item(i).GetName())) << ours.Names().Item(i).GetName();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Files);
    return RUN_ALL_TESTS();
}
