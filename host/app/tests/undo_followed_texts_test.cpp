// Undo of a sheet renamed or deleted, or of a table's column deleted, gives
// back every text that named them as it stood, and Redo as the edit left it:
// the saved parts read as they did (the cells' formulas, those a file brought
// among them, validation, conditional formats, links, a chart's references
// and title, the table).
#include "undo_fixture.h"

#include "made_books.h"
#include "parts.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/xlsx/xlsx.h"

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace windowtest {
namespace {

// Data reads Lists: a drop-down of Lists!A1:A3, a format comparing with
// Lists!B1, a link to Lists!A1, a formula a file brought and a cell formula
// reading Lists, a chart of Lists!B1:B3 titled from Lists!A1.
std::string ReadersBook(const std::filesystem::path& dir) {
    qelxl::Application app;
    qelxl::Workbook& wb = app.Workbooks().Add();
    qelxl::Worksheet& data = wb.Worksheets().Item(1L);
    qelxl::Worksheet& lists = wb.Worksheets().Item(2L);
    data.SetName("Data");
    lists.SetName("Lists");
    lists.Range("A1:B3").SetValues({{"Jan", 1.0}, {"Feb", 2.0}, {"Mar", 3.0}});
    qelxl::SheetObjects& o = data.Objects();
    o.Validation.Add(qelxl::Area{2, 2, 2, 2}, qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween,
                     "=Lists!$A$1:$A$3");
    auto rule = std::make_shared<qelxl::FormatCondition>();
    rule->Type = qelxl::FormatCondition::Expression;
    rule->Formula1 = "=C2>Lists!$B$1";
    rule->OriginRow = 2, rule->OriginCol = 3;
    rule->FillColor = 0xCEEFC6;
    o.Formats.AddFormatCondition(qelxl::Area{2, 3, 4, 3}, rule);
    o.Hyperlinks.Add(qelxl::Area{2, 4, 2, 4}, "", "Lists!A1");
    qelxl::LoadHeldFormula(data, 2, 5, "=Pumps[Flow]*Lists!B1", qel::Variant(7.0));
    data.Range("F2").SetFormula("=COUNTA(Lists!A1:A3)");
    qelxl::Chart& c = data.ChartObjects().Add(200, 60, 240, 150).Chart();
    c.NewSeries().SetFormula("=SERIES(,Lists!$A$1:$A$3,Lists!$B$1:$B$3,1)");
    c.HasTitle = true;
    c.TitleSource = "Lists!$A$1";
    const std::string path = (dir / "readers.xlsx").string();
    qel::xlsx::saveWorkbook(wb, path);
    return path;
}

std::string TableBookFile(const std::filesystem::path& dir) {
    const std::string path = (dir / "orders.xlsx").string();
    std::ofstream(path, std::ios::binary) << madebooks::TableBookIn(dir.string(), true);
    return path;
}

struct FollowedEdit {
    const char* name;
    std::function<std::string(const std::filesystem::path&)> file;
    const char* sheet; // active for the edit
    std::function<void(UndoTest&)> edit;
};

void PrintTo(const FollowedEdit& e, std::ostream* out) {
    *out << e.name;
}

const FollowedEdit kFollowedEdits[] = {
    {"SheetRenamed", ReadersBook, "Lists",
     [](UndoTest& t) {
         t.boxes->Input("Choices");
         ASSERT_TRUE(t.window->RunCommand("Edit.RenameSheet"));
     }},
    {"SheetDeleted", ReadersBook, "Lists", [](UndoTest& t) { ASSERT_TRUE(t.window->RunCommand("Edit.DeleteSheet")); }},
    {"TableColumnDeleted", TableBookFile, "S",
     [](UndoTest& t) {
         t.Select("B:B");
         t.boxes->Answer(qel::vbOK);
         ASSERT_TRUE(t.window->RunCommand("Edit.Delete"));
         ASSERT_EQ(t.boxes->Count(), 1u);
         EXPECT_NE(t.boxes->Last().request.prompt.find("the column \"Qty\" of the table \"Orders\""),
                   std::string::npos)
             << t.boxes->Last().request.prompt;
     }},
    // The new row takes the table's calculated column.
    {"TableRowInserted", TableBookFile, "S",
     [](UndoTest& t) {
         t.Select("3:3");
         ASSERT_TRUE(t.window->RunCommand("Insert.Rows"));
         // Shown in the short form of its own row; the file keeps the long one.
         EXPECT_EQ(t.Active().Range("D3").Formula(), "=Orders[@Qty]*Orders[@Cost]");
     }},
};

class UndoFollowedTexts : public UndoTest, public ::testing::WithParamInterface<FollowedEdit> {
protected:
    // What the saved workbook says of the texts: each sheet's formula cells
    // (with what they show), validation, conditional formats and links; each
    // chart's references; each table.
    std::string Parts(qelxl::Workbook& wb) {
        const std::string path = (home->Path() / ("saved-" + std::to_string(++saves_) + ".xlsx")).string();
        qel::xlsx::saveWorkbookCopy(wb, path);
        std::string out;
        for (const std::string& p : xlsxtest::PackageParts(path)) {
            const bool sheet = p.rfind("xl/worksheets/sheet", 0) == 0, chart = p.rfind("xl/charts/chart", 0) == 0;
            if (p.rfind("xl/tables/", 0) == 0) out += xlsxtest::PackagePart(path, p) + "\n";
            if (!sheet && !chart) continue;
            pugi::xml_document doc;
            const std::string xml = xlsxtest::PackagePart(path, p);
            doc.load_string(xml.c_str());
            for (const pugi::xpath_node& n : doc.select_nodes(
                     "//*[local-name()='c'][*[local-name()='f']] | //*[local-name()='dataValidation'] | "
                     "//*[local-name()='conditionalFormatting'] | //*[local-name()='hyperlink'] | "
                     "//*[local-name()='chart']//*[local-name()='f']")) {
                std::ostringstream text;
                n.node().print(text, "", pugi::format_raw);
                out += p + ": " + text.str() + "\n";
            }
        }
        return out;
    }
    int saves_ = 0;
};

TEST_P(UndoFollowedTexts, GivesThemBackAsTheyStoodAndRedoAsTheEditLeftThem) {
    const FollowedEdit& e = GetParam();
    const std::string file = e.file(home->Path());
    Start();
    Activate();
    app.SetDisplayAlerts(false);
    dialogs->Choose({QString::fromStdString(file)});
    ASSERT_TRUE(window->Open());
    app.SetDisplayAlerts(true);
    qelxl::Workbook& wb = app.ActiveWorkbook();
    wb.Worksheets().Item(e.sheet).Activate();
    window->Sync();
    const std::string before = Parts(wb);
    e.edit(*this);
    window->Sync();
    UndoAndRedoGiveBack([&] { return Parts(wb); }, before);
}

INSTANTIATE_TEST_SUITE_P(Edits, UndoFollowedTexts, ::testing::ValuesIn(kFollowedEdits),
                         [](const ::testing::TestParamInfo<FollowedEdit>& i) { return std::string(i.param.name); });

} // namespace
} // namespace windowtest
