// A table and a filter another program wrote follow the cells: their areas
// grow with lines inserted inside them, shrink with lines deleted there and
// move with lines before them; a table's columns come and go with its sheet's
// columns, a column inserted inside named in its header cell; an edit that
// would cut a table's header from it, or shift part of its cells, is refused.
// Deleting a column that formulas name (structured references, worked out)
// asks first, naming those formulas only, and turns what named it to #REF!.
#include "books.h"
#include "kept_fixture.h"
#include "package.h"
#include "parts.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/useractions.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using namespace keptfixture;
namespace xl = qel::xlsx;

// What the saved package says of the table and the filter.
struct SavedTable {
    std::string table, tableFilter, sheetFilter, filterDatabase;
    std::vector<std::string> columns;            // the table's column names, in order
    std::vector<long> tableColIds, sheetColIds;  // the filter columns' ids
    bool hasTable = false;
};

std::vector<long> ColIds(const pugi::xml_node& filter) {
    std::vector<long> ids;
    for (pugi::xml_node c : filter.children("filterColumn"))
        ids.push_back(c.attribute("colId").as_int());
    return ids;
}

SavedTable ReadSaved(const std::string& path) {
    SavedTable s;
    pugi::xml_document sheet, table, book;
    const std::string sheetXml = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
    sheet.load_string(sheetXml.c_str());
    pugi::xml_node filter = sheet.document_element().child("autoFilter");
    s.sheetFilter = filter.attribute("ref").value();
    s.sheetColIds = ColIds(filter);
    const std::string bookXml = xlsxtest::PackagePart(path, "xl/workbook.xml");
    book.load_string(bookXml.c_str());
    for (pugi::xml_node n : book.document_element().child("definedNames").children("definedName"))
        if (std::string(n.attribute("name").value()) == "_xlnm._FilterDatabase") s.filterDatabase = n.text().get();
    std::string tablePart;
    for (const std::string& p : xlsxtest::PackageParts(path))
        if (p.rfind("xl/tables/", 0) == 0) tablePart = p;
    s.hasTable = !tablePart.empty() || sheet.document_element().child("tableParts");
    if (tablePart.empty()) return s;
    const std::string tableXml = xlsxtest::PackagePart(path, tablePart);
    table.load_string(tableXml.c_str());
    pugi::xml_node t = table.document_element();
    s.table = t.attribute("ref").value();
    s.tableFilter = t.child("autoFilter").attribute("ref").value();
    s.tableColIds = ColIds(t.child("autoFilter"));
    pugi::xml_node list = t.child("tableColumns");
    for (pugi::xml_node c : list.children("tableColumn"))
        s.columns.push_back(c.attribute("name").value());
    EXPECT_EQ(list.attribute("count").as_ullong(), s.columns.size()) << tableXml;
    return s;
}

// The saved table's calculated columns' formulas, a column without one as "".
std::vector<std::string> SavedCalculated(const std::string& path) {
    std::vector<std::string> out;
    for (const std::string& p : xlsxtest::PackageParts(path)) {
        if (p.rfind("xl/tables/", 0) != 0) continue;
        pugi::xml_document table;
        const std::string xml = xlsxtest::PackagePart(path, p);
        table.load_string(xml.c_str());
        for (pugi::xml_node c : table.document_element().child("tableColumns").children("tableColumn"))
            out.emplace_back(c.child("calculatedColumnFormula").text().get());
    }
    return out;
}

struct TableEdit {
    const char* name;
    std::function<void(Worksheet&)> edit;
    SavedTable expected;
    std::vector<std::pair<const char*, const char*>> cells; // header cells as they read after
};

void PrintTo(const TableEdit& c, std::ostream* os) {
    *os << c.name;
}

const TableEdit kTableEdits[] = {
    {"TwoRowsInsertedAbove",
     [](Worksheet& ws) { ws.Range("A1:A2").EntireRow().Insert(); },
     {"A3:C6", "A3:C6", "E3:G7", "S!$E$3:$G$7", {"Part", "Qty", "Cost"}, {2}, {1}, true},
     {{"A3", "Part"}}},
    {"ARowInsertedInsideBoth",
     [](Worksheet& ws) { ws.Rows(3).Insert(); },
     {"A1:C5", "A1:C5", "E1:G6", "S!$E$1:$G$6", {"Part", "Qty", "Cost"}, {2}, {1}, true},
     {}},
    {"RowsDeletedInsideBoth",
     [](Worksheet& ws) { ws.Range("A2:A3").EntireRow().Delete(); },
     {"A1:C2", "A1:C2", "E1:G3", "S!$E$1:$G$3", {"Part", "Qty", "Cost"}, {2}, {1}, true},
     {}},
    {"AColumnDeletedInsideTheTable",
     [](Worksheet& ws) { ws.Columns(2).Delete(); },
     {"A1:B4", "A1:B4", "D1:F5", "S!$D$1:$F$5", {"Part", "Cost"}, {1}, {1}, true},
     {{"B1", "Cost"}}},
    {"AColumnInsertedInsideTheTable",
     [](Worksheet& ws) { ws.Columns(2).Insert(); },
     {"A1:D4", "A1:D4", "F1:H5", "S!$F$1:$H$5", {"Part", "Column2", "Qty", "Cost"}, {3}, {1}, true},
     {{"B1", "Column2"}, {"C1", "Qty"}}},
    // A column deleted and one inserted in its place under the same header:
    // the new column takes the header's name, free again.
    {"AColumnDeletedAndOneInsertedUnderItsName",
     [](Worksheet& ws) {
         ws.Columns(2).Delete();
         ws.Columns(2).Insert();
         ws.Range("B1").SetValue(Variant(std::string("Qty")));
     },
     {"A1:C4", "A1:C4", "E1:G5", "S!$E$1:$G$5", {"Part", "Qty", "Cost"}, {2}, {1}, true},
     {{"B1", "Qty"}}},
    {"TheFilteredColumnDeleted",
     [](Worksheet& ws) { ws.Columns(6).Delete(); },
     {"A1:C4", "A1:C4", "E1:F5", "S!$E$1:$F$5", {"Part", "Qty", "Cost"}, {2}, {}, true},
     {}},
    {"TheTableDeleted",
     [](Worksheet& ws) { ws.Range("A1:C1").EntireColumn().Delete(); },
     {"", "", "B1:D5", "S!$B$1:$D$5", {}, {}, {1}, false},
     {}},
    {"CellsShiftedDownUnderTheTable",
     [](Worksheet& ws) { ws.Range("A2:C3").Insert(xlShiftDown); },
     {"A1:C6", "A1:C6", "E1:G5", "S!$E$1:$G$5", {"Part", "Qty", "Cost"}, {2}, {1}, true},
     {}},
};

class TablesAndFilters : public ::testing::TestWithParam<TableEdit> {};

TEST_P(TablesAndFilters, FollowTheirCells) {
    const TableEdit& c = GetParam();
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbookFromBytes(app, TableBook(), "tables.xlsx");
    Worksheet& ws = book.Worksheets().Item(1);
    c.edit(ws);
    for (const auto& [cell, text] : c.cells)
        EXPECT_EQ(ws.Range(cell).Text(), text) << cell;
    xl::SaveReport report;
    const std::string path = KeptFile(std::string("tables-") + c.name + ".xlsx");
    xl::saveWorkbook(book, path, &report);
    EXPECT_EQ(xlsxtest::Lines(report.warnings), "");
    const SavedTable s = ReadSaved(path);
    EXPECT_EQ(s.hasTable, c.expected.hasTable);
    EXPECT_EQ(s.table, c.expected.table);
    EXPECT_EQ(s.tableFilter, c.expected.tableFilter);
    EXPECT_EQ(s.columns, c.expected.columns);
    EXPECT_EQ(s.tableColIds, c.expected.tableColIds);
    EXPECT_EQ(s.sheetFilter, c.expected.sheetFilter);
    EXPECT_EQ(s.sheetColIds, c.expected.sheetColIds);
    EXPECT_EQ(s.filterDatabase, c.expected.filterDatabase);
    // The saved file opens again with the table where it was saved.
    Application other;
    EXPECT_NO_THROW(xl::openWorkbook(other, path));
}

INSTANTIATE_TEST_SUITE_P(Edits, TablesAndFilters, ::testing::ValuesIn(kTableEdits),
                         [](const ::testing::TestParamInfo<TableEdit>& i) { return std::string(i.param.name); });

// Protected areas, a sort and cells marked to ignore an error, as another
// program wrote them, stand on their cells too.
TEST(KeptAreas, ProtectedAreasSortsAndIgnoredErrorsFollowTheirCells) {
    const std::string after =
        "<protectedRanges><protectedRange name=\"Inputs\" sqref=\"B2:B5 D2\"/></protectedRanges>"
        "<sortState ref=\"A2:C5\"><sortCondition ref=\"C2:C5\"/></sortState>"
        "<ignoredErrors><ignoredError sqref=\"C2:C5\" numberStoredAsText=\"1\"/></ignoredErrors>";
    struct Case {
        const char* name;
        std::function<void(Worksheet&)> edit;
        std::vector<std::string> holds;
    };
    const Case cases[] = {
        {"RowInsertedInside", [](Worksheet& ws) { ws.Rows(3).Insert(); },
         {"<protectedRange name=\"Inputs\" sqref=\"B2:B6 D2\"/>", "<sortState ref=\"A2:C6\"><sortCondition ref=\"C2:C6\"/>",
          "<ignoredError sqref=\"C2:C6\" numberStoredAsText=\"1\"/>"}},
        {"ColumnDeleted", [](Worksheet& ws) { ws.Columns(2).Delete(); },
         {"<protectedRange name=\"Inputs\" sqref=\"C2\"/>", "<sortState ref=\"A2:B5\"><sortCondition ref=\"B2:B5\"/>",
          "<ignoredError sqref=\"B2:B5\" numberStoredAsText=\"1\"/>"}},
        {"RowsDeletedAbove", [](Worksheet& ws) { ws.Rows(1).Delete(); },
         {"<protectedRange name=\"Inputs\" sqref=\"B1:B4 D1\"/>", "<sortState ref=\"A1:C4\"><sortCondition ref=\"C1:C4\"/>",
          "<ignoredError sqref=\"C1:C4\" numberStoredAsText=\"1\"/>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application app;
        app.SetDisplayAlerts(false);
        Workbook& book = xl::openWorkbookFromBytes(
            app, OneSheetBook("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>", "", after), "areas.xlsx");
        c.edit(book.Worksheets().Item(1));
        xl::SaveReport report;
        const std::string path = KeptFile(std::string("areas-") + c.name + ".xlsx");
        xl::saveWorkbook(book, path, &report);
        EXPECT_EQ(xlsxtest::Lines(report.warnings), "");
        const std::string sheet = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
        for (const std::string& text : c.holds)
            EXPECT_TRUE(Has(sheet, text)) << text << " in " << sheet;
    }
}

struct TableRefusal {
    const char* name;
    std::function<void(Worksheet&)> edit;
    const char* message;
};

void PrintTo(const TableRefusal& c, std::ostream* os) {
    *os << c.name;
}

const TableRefusal kTableRefusals[] = {
    {"TheHeaderRowDeleted", [](Worksheet& ws) { ws.Rows(1).Delete(); },
     "Cannot delete a table's header row and keep its data: delete all of the table's rows, or only rows of "
     "its data."},
    {"EveryRowOfDataDeleted", [](Worksheet& ws) { ws.Range("A2:A4").EntireRow().Delete(); },
     "Cannot delete every row of a table's data: keep one, or delete its header row too."},
    {"CellsShiftedDownInPartOfTheTable", [](Worksheet& ws) { ws.Range("B1:B2").Insert(xlShiftDown); },
     "Cannot shift part of a table's cells: select whole rows or columns, or all of the table."},
    {"CellsShiftedLeftInPartOfTheTable", [](Worksheet& ws) { ws.Range("A3").Delete(xlShiftToLeft); },
     "Cannot shift part of a table's cells: select whole rows or columns, or all of the table."},
};

class TableEditsRefused : public ::testing::TestWithParam<TableRefusal> {};

TEST_P(TableEditsRefused, SayWhyAndLeaveTheTableAsItWas) {
    const TableRefusal& c = GetParam();
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbookFromBytes(app, TableBook(), "tables.xlsx");
    Worksheet& ws = book.Worksheets().Item(1);
    try {
        c.edit(ws);
        ADD_FAILURE() << "the edit was made";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Description(), c.message);
    }
    EXPECT_EQ(ws.Range("A1").Text(), "Part");
    EXPECT_EQ(ws.Range("B2").Text(), "21");
    const std::string path = KeptFile(std::string("tables-refused-") + c.name + ".xlsx");
    xl::saveWorkbook(book, path);
    const SavedTable s = ReadSaved(path);
    EXPECT_EQ(s.table, "A1:C4");
    EXPECT_EQ(s.columns, (std::vector<std::string>{"Part", "Qty", "Cost"}));
}

INSTANTIATE_TEST_SUITE_P(Edits, TableEditsRefused, ::testing::ValuesIn(kTableRefusals),
                         [](const ::testing::TestParamInfo<TableRefusal>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ columns that formulas name

struct ColumnDeleted {
    const char* name;
    const char* lines;            // deleted
    std::optional<int> answer;    // the person's to the question; none: a program deletes, unasked
    const char* question;         // "" when none is asked
    std::map<std::string, std::string> formulas; // cell: formula after
    std::vector<std::string> refs;               // the cells that show #REF!
    std::vector<std::string> columns;            // of the saved table
    std::vector<std::string> calculated;         // its calculated columns' formulas, "" for none
};

void PrintTo(const ColumnDeleted& c, std::ostream* os) {
    *os << c.name;
}

// The table's calculated column Total, as the file writes it, and once Qty went.
const char* const kPerRow = "Orders[[#This Row],[Qty]]*Orders[[#This Row],[Cost]]";
const char* const kPerRowWithoutQty = "#REF!*Orders[[#This Row],[Cost]]";

const char* const kQtyQuestion =
    "The formulas in S!D2, S!D3, S!D4, S!I7 name what this deletion takes away (the column \"Qty\" of the "
    "table \"Orders\"): they would show #REF!.\n\nDelete anyway?";

const ColumnDeleted kColumnsDeleted[] = {
    {"KeptWhenThePersonCancels",
     "B:B",
     qel::vbCancel,
     kQtyQuestion,
     {{"D2", "=Orders[@Qty]*Orders[@Cost]"},
      {"D4", "=[@Qty]*[@Cost]"},
      {"I6", "=SUM(Orders[Cost])"},
      {"I7", "=SUM(Orders[Qty])"}},
     {},
     {"Part", "Qty", "Cost", "Total"},
     {"", "", "", kPerRow}},
    {"MadeWhenThePersonAgrees",
     "B:B",
     qel::vbOK,
     kQtyQuestion,
     {{"C2", "=#REF!*Orders[@Cost]"},
      {"C3", "=#REF!*Orders[@Cost]"},
      {"C4", "=#REF!*[@Cost]"},
      {"H6", "=SUM(Orders[Cost])"},
      {"H7", "=SUM(#REF!)"},
      {"H8", "=Orders[[#Headers],[Part]]"}},
     {"C2", "C3", "C4", "H7"},
     {"Part", "Cost", "Total"},
     {"", "", kPerRowWithoutQty}},
    {"MadeUnaskedByAProgram",
     "B:B",
     std::nullopt,
     "",
     {{"C2", "=#REF!*Orders[@Cost]"}, {"H6", "=SUM(Orders[Cost])"}, {"H7", "=SUM(#REF!)"}},
     {"C2", "C3", "C4", "H7"},
     {"Part", "Cost", "Total"},
     {"", "", kPerRowWithoutQty}},
    // A column no formula names: nothing to ask.
    {"AColumnNoFormulaNames",
     "D:D",
     qel::vbOK,
     "",
     {{"H6", "=SUM(Orders[Cost])"}, {"H7", "=SUM(Orders[Qty])"}, {"H8", "=Orders[[#Headers],[Part]]"}},
     {},
     {"Part", "Qty", "Cost"},
     {"", "", ""}},
    // The whole table: every formula that names it.
    {"TheWholeTable",
     "1:4",
     qel::vbOK,
     "The formulas in S!I6, S!I7, S!I8 name what this deletion takes away (the table \"Orders\"): they would "
     "show #REF!.\n\nDelete anyway?",
     {{"I2", "=SUM(#REF!)"}, {"I3", "=SUM(#REF!)"}, {"I4", "=#REF!"}},
     {"I2", "I3", "I4"},
     {},
     {}},
};

class TableColumnsDeleted : public ::testing::TestWithParam<ColumnDeleted> {};

TEST_P(TableColumnsDeleted, AskFirstAndTurnWhatNamedThemToRef) {
    const ColumnDeleted& c = GetParam();
    Application app;
    // TableBook with formulas that name the table's columns.
    Workbook& book = xl::openWorkbookFromBytes(app, madebooks::TableBookIn(xlsxtest::ArtefactDir(), true),
                                               "tables-named.xlsx");
    Worksheet& ws = book.Worksheets().Item(1);
    // Worked out: Orders[[#This Row],[Qty]]*Orders[[#This Row],[Cost]] of row 4 (41 * 42).
    ASSERT_FALSE(FormulaAt(ws, 4, 4).held);
    ASSERT_EQ(ws.Range("D4").Value(), Variant(1722.0));
    qel::msgbox::Script boxes;
    EditRecord record;
    {
        Recorded recording(&record);
        if (c.answer) {
            boxes.Answer(*c.answer);
            UserActions user(app);
            const EntryResult done = user.Delete(ws.Range(c.lines), 0);
            EXPECT_EQ(done, *c.answer == qel::vbOK ? EntryResult::Accepted : EntryResult::Refused);
        } else {
            ws.Range(c.lines).Delete();
        }
    }
    std::vector<std::string> asked;
    for (const qel::msgbox::Record& r : boxes.Shown())
        asked.push_back(r.request.prompt);
    EXPECT_EQ(asked, *c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{});
    for (const auto& [cell, formula] : c.formulas)
        EXPECT_EQ(ws.Range(cell).Formula(), formula) << cell;
    for (const std::string& cell : c.refs)
        EXPECT_EQ(ws.Range(cell).Value(), Variant(qel::CellError{xlErrRef})) << cell;
    // The save says nothing more of them: what the edit broke was said before.
    xl::SaveReport report;
    const std::string path = KeptFile(std::string("tables-named-") + c.name + ".xlsx");
    xl::saveWorkbookCopy(book, path, &report);
    EXPECT_EQ(xlsxtest::Lines(report.warnings), "");
    EXPECT_EQ(ReadSaved(path).columns, c.columns);
    // The table's part says what its cells say.
    EXPECT_EQ(SavedCalculated(path), c.calculated);
    // Undo gives back the formulas and what they read.
    record.Undo();
    EXPECT_EQ(ws.Range("D4").Formula(), "=[@Qty]*[@Cost]");
    EXPECT_EQ(ws.Range("D4").Value(), Variant(1722.0));
    EXPECT_EQ(ws.Range("I7").Formula(), "=SUM(Orders[Qty])");
    EXPECT_EQ(ws.Range("I7").Value(), Variant(93.0));
}

INSTANTIATE_TEST_SUITE_P(Edits, TableColumnsDeleted, ::testing::ValuesIn(kColumnsDeleted),
                         [](const ::testing::TestParamInfo<ColumnDeleted>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ formulas that name a table

// Formulas a file brought and formulas and names typed here that name the
// table are worked out, saved as the desktop spreadsheet writes them (in
// full: Orders[[#This Row],[Qty]]) with their values, and read back alike.
TEST(TableFormulas, WorkedOutSavedInFullAndReadBack) {
    Application app;
    Workbook& book = xl::openWorkbookFromBytes(app, madebooks::TableBookIn(xlsxtest::ArtefactDir(), true),
                                               "tables-formulas.xlsx");
    Worksheet& ws = book.Worksheets().Item(1);
    book.Names().Add("CostTotal", "=SUBTOTAL(109,Orders[Cost])");
    book.Names().Add("QtyHere", "=Orders[@Qty]");
    ws.Range("I9").SetFormula("=CostTotal");
    ws.Range("J3").SetFormula("=QtyHere*2");
    ws.Range("K1").SetFormula("=COUNTA(Orders[#All])");
    const std::string path = KeptFile("tables-formulas.xlsx");
    xl::SaveReport report;
    xl::saveWorkbook(book, path, &report);
    EXPECT_EQ(xlsxtest::Lines(report.warnings), "");
    const std::string sheet = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
    for (const char* written :
         {"<c r=\"D3\"><f>Orders[[#This Row],[Qty]]*Orders[[#This Row],[Cost]]</f><v>992</v></c>",
          "<c r=\"D4\"><f>Orders[[#This Row],[Qty]]*Orders[[#This Row],[Cost]]</f><v>1722</v></c>",
          "<c r=\"I6\"><f>SUM(Orders[Cost])</f><v>96</v></c>", "<c r=\"I9\"><f>CostTotal</f><v>96</v></c>",
          "<c r=\"J3\"><f>QtyHere*2</f><v>62</v></c>", "<c r=\"K1\"><f>COUNTA(Orders[#All])</f><v>16</v></c>"})
        EXPECT_TRUE(Has(sheet, written)) << written << "\n" << sheet;
    const std::string workbook = xlsxtest::PackagePart(path, "xl/workbook.xml");
    for (const char* written : {"<definedName name=\"CostTotal\">SUBTOTAL(109,Orders[Cost])</definedName>",
                                "<definedName name=\"QtyHere\">Orders[[#This Row],[Qty]]</definedName>"})
        EXPECT_TRUE(Has(workbook, written)) << written << "\n" << workbook;
    Application other;
    Workbook& back = xl::openWorkbook(other, path);
    Worksheet& read = back.Worksheets().Item(1);
    ws.Range("B3").SetValue(5.0);
    read.Range("B3").SetValue(5.0);
    for (Worksheet* s : {&ws, &read}) {
        EXPECT_EQ(s->Range("D3").Formula(), "=Orders[@Qty]*Orders[@Cost]");
        EXPECT_EQ(s->Range("D3").Value(), Variant(160.0));
        EXPECT_EQ(s->Range("J3").Value(), Variant(10.0));
        EXPECT_EQ(s->Range("I9").Value(), Variant(96.0));
        EXPECT_EQ(s->Range("I7").Value(), Variant(67.0));
        EXPECT_EQ(s->Parent().Names().Item("QtyHere").RefersTo(), "=Orders[@Qty]");
    }
}

// ------------------------------------------------------------ rows inserted inside a table

// Rows a person inserts inside a table's data take its calculated columns'
// formulas, worked out; rows above it or below it take none. The saved sheet
// holds the formulas, the saved table its area, and Undo gives back the
// file as it was, Redo as the edit left it.
struct RowsInserted {
    const char* name;
    bool qtyDeleted;  // Qty deleted first, the question answered OK
    const char* rows; // inserted
    const char* table;
    std::map<std::string, std::string> formulas; // cell: formula after ("": none)
    const char* shows;                           // what the inserted rows' formulas show
};

void PrintTo(const RowsInserted& c, std::ostream* os) {
    *os << c.name;
}

// As Range.Formula shows them: [@Qty] for Orders[[#This Row],[Qty]].
const char* const kPerRowShown = "=Orders[@Qty]*Orders[@Cost]";
const char* const kPerRowWithoutQtyShown = "=#REF!*Orders[@Cost]";

const RowsInserted kRowsInserted[] = {
    {"InsideItsData", false, "3:3", "A1:D5", {{"D3", kPerRowShown}, {"D4", kPerRowShown}, {"C3", ""}}, "0"},
    {"TwoAtItsFirstDataRow",
     false,
     "2:3",
     "A1:D6",
     {{"D2", kPerRowShown}, {"D3", kPerRowShown}, {"D4", kPerRowShown}},
     "0"},
    {"AboveItsHeader", false, "1:1", "A2:D5", {{"D1", ""}, {"D2", "Total"}}, ""},
    {"BelowIt", false, "5:5", "A1:D4", {{"D5", ""}}, ""},
    {"AfterAColumnItNamesWentAway", true, "3:3", "A1:C5", {{"C3", kPerRowWithoutQtyShown}}, "#REF!"},
};

class TableRowsInserted : public ::testing::TestWithParam<RowsInserted> {};

TEST_P(TableRowsInserted, TakeItsCalculatedColumns) {
    const RowsInserted& c = GetParam();
    Application app;
    Workbook& book = xl::openWorkbookFromBytes(app, madebooks::TableBookIn(xlsxtest::ArtefactDir(), true),
                                               "tables-calculated.xlsx");
    Worksheet& ws = book.Worksheets().Item(1);
    UserActions user(app);
    qel::msgbox::Script boxes;
    if (c.qtyDeleted) {
        boxes.Answer(qel::vbOK);
        ASSERT_EQ(user.Delete(ws.Range("B:B"), 0), EntryResult::Accepted);
    }
    const std::string name = std::string("tables-rows-") + c.name;
    const std::string before = KeptFile(name + "-before.xlsx");
    xl::saveWorkbookCopy(book, before);
    EditRecord record;
    {
        Recorded recording(&record);
        ASSERT_EQ(user.Insert(ws.Range(c.rows), xlShiftDown), EntryResult::Accepted);
    }
    // The rows inserted: their formulas are worked out (an empty row's product
    // is 0), and saved with the table's text and that value.
    const Area inserted = ws.Range(c.rows).AreaList().front();
    const auto fresh = [&](const std::string& cell, const std::string& formula) {
        const long row = ws.Range(cell).Row();
        return formula.starts_with("=") && row >= inserted.row1 && row <= inserted.row2;
    };
    for (const auto& [cell, formula] : c.formulas) {
        EXPECT_EQ(ws.Range(cell).Formula(), formula) << cell;
        if (fresh(cell, formula)) {
            EXPECT_EQ(ws.Range(cell).Text(), c.shows) << cell;
        }
    }
    const std::string edited = KeptFile(name + "-edited.xlsx");
    xl::saveWorkbookCopy(book, edited);
    EXPECT_EQ(ReadSaved(edited).table, c.table);
    const std::string sheet = xlsxtest::PackagePart(edited, "xl/worksheets/sheet1.xml");
    for (const auto& [cell, formula] : c.formulas)
        if (fresh(cell, formula)) {
            const std::string text = c.qtyDeleted ? kPerRowWithoutQty : kPerRow;
            const std::string saved = c.qtyDeleted ? "<c r=\"" + cell + "\" t=\"e\"><f>" + text + "</f><v>#REF!</v></c>"
                                                   : "<c r=\"" + cell + "\"><f>" + text + "</f><v>0</v></c>";
            EXPECT_NE(sheet.find(saved), std::string::npos) << cell << " in " << sheet;
        }
    EditRecord again;
    {
        Recorded recording(&again);
        record.Undo();
    }
    const std::string undone = KeptFile(name + "-undone.xlsx");
    xl::saveWorkbookCopy(book, undone);
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/tables/table1.xml"})
        EXPECT_EQ(xlsxtest::PackagePart(undone, part), xlsxtest::PackagePart(before, part)) << part;
    again.Undo();
    const std::string redone = KeptFile(name + "-redone.xlsx");
    xl::saveWorkbookCopy(book, redone);
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/tables/table1.xml"})
        EXPECT_EQ(xlsxtest::PackagePart(redone, part), xlsxtest::PackagePart(edited, part)) << part;
}

INSTANTIATE_TEST_SUITE_P(Edits, TableRowsInserted, ::testing::ValuesIn(kRowsInserted),
                         [](const ::testing::TestParamInfo<RowsInserted>& i) { return std::string(i.param.name); });

} // namespace
