// The spreadsheet's Insert and Delete on method worksheets, from the
// right-click menus and the Insert menu as a person uses them: inside the
// block of a kind's rows or columns they run the kind's own command, which
// keeps its count; elsewhere they change nothing and say which command to use.
#include "menu_answers.h"
#include "method_sheets.h"

#include <QTest>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

// How the person asks: the menu of a row or column heading or of a cell
// (right-clicked at the first cell of `selected`), or a window command.
enum class Via { RowMenu, ColumnMenu, CellMenu, Command };

struct LineCase {
    const char* name;
    const char* kind; // a MethodKind
    const char* selected;
    Via via;
    const char* entry;  // the menu entry, or the command's id
    const char* option; // the shift dialog's answer, or nullptr
    const char* count;  // the hidden name that counts the lines
    const char* after;  // what it holds afterwards
    const char* refusal = nullptr;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

const char* kFMEARows = "To insert rows on this FMEA worksheet, select cells of an FMEA row, or of the row below "
                        "the last, and choose FMEA > Insert Rows.";

const LineCase kCases[] = {
    {"FMEARowInsertedInsideTheBlock", "FMEA", "12:12", Via::RowMenu, "&Insert", nullptr, "qelNumberofRows", "=2"},
    {"FMEARowAppendedBelowTheBlock", "FMEA", "C13", Via::Command, "Insert.Rows", nullptr, "qelNumberofRows", "=2"},
    {"FMEARowChosenInTheCellDialog", "FMEA", "E12", Via::CellMenu, "&Insert\u2026", "opt_EntireRow",
     "qelNumberofRows", "=2"},
    {"FMEARowAboveTheBlock", "FMEA", "5:5", Via::RowMenu, "&Insert", nullptr, "qelNumberofRows", "=1", kFMEARows},
    {"FMEACellsShifted", "FMEA", "E12", Via::CellMenu, "&Insert\u2026", "opt_ShiftDown", "qelNumberofRows", "=1",
     "Cells of this FMEA worksheet cannot be shifted. To insert rows on this FMEA worksheet, select cells of an "
     "FMEA row, or of the row below the last, and choose FMEA > Insert Rows."},
    {"FMEAColumn", "FMEA", "E:E", Via::ColumnMenu, "&Insert", nullptr, "qelNumberofRows", "=1",
     "The columns of this FMEA worksheet are its layout: FMEA > Options shows and hides them."},
    {"QFDWhatInserted", "QFD", "10:10", Via::RowMenu, "&Insert", nullptr, "qelNumberofRows", "=3"},
    {"QFDWhatDeleted", "QFD", "D10", Via::Command, "Edit.Delete", "opt_EntireRow", "qelNumberofRows", "=1"},
    {"QFDHowDeleted", "QFD", "K:K", Via::ColumnMenu, "&Delete", nullptr, "qelNumberofColumns", "=1"},
    {"QFDRowOfTheHeading", "QFD", "3:3", Via::RowMenu, "&Delete", nullptr, "qelNumberofRows", "=2",
     "To delete rows on this QFD worksheet, select cells of the What rows and choose Tavrin > Delete Rows."},
    {"PughOptionInserted", "Pugh", "K8", Via::Command, "Insert.Columns", nullptr, "qelNumberofColumns", "=3"},
    {"ImportanceColumn", "Importance", "J:J", Via::ColumnMenu, "&Insert", nullptr, "qelNumberofRows", "=2",
     "Each item of this importance worksheet has its row and its matrix column. To insert rows on this importance "
     "worksheet, select cells of an item row, or of the row below the last, and choose Tavrin > Insert Rows."},
    {"TRIZSessionRow", "TRIZSession", "8:8", Via::RowMenu, "&Insert", nullptr, "qelTRIZCount", "=0",
     "This TRIZ session is written by the TRIZ window: its rows and columns cannot be inserted or deleted."},
    {"AffinityRow", "Affinity", "B9", Via::Command, "Insert.Rows", nullptr, "qelNumberofRows", "=1",
     "This affinity diagram is drawn by its commands: its rows and columns cannot be inserted or deleted."},
};

class LinesOfAMethodSheet : public MethodSheetTest, public ::testing::WithParamInterface<LineCase> {
protected:
    void Ask(const LineCase& c) {
        const qelxl::Range first = Active().Range(c.selected).Cells(1, 1);
        Area().SelectAddress(c.selected);
        const bool deleting = std::string(c.entry).find("elete") != std::string::npos;
        const ShiftAnswer answer(deleting ? "frm_DeleteCells" : "frm_InsertCells", c.option ? c.option : "");
        const QPoint at = c.via == Via::RowMenu      ? Area().RowHeadingCenter(first.Row())
                          : c.via == Via::ColumnMenu ? Area().ColumnHeadingCenter(first.Column())
                                                     : Area().CellCenter(first.Row(), first.Column());
        if (c.via == Via::Command) {
            window->RunCommand(c.entry);
        } else {
            ReadNextMenu(nullptr, c.entry);
            QTest::mouseClick(Area().viewport(), Qt::RightButton, Qt::NoModifier, at);
        }
        EXPECT_EQ(answer.Shown(), c.option != nullptr) << "the shift dialog";
    }
};

TEST_P(LinesOfAMethodSheet, RunTheKindsCommandOrSayWhichToUse) {
    const LineCase& c = GetParam();
    Start();
    qelxl::Worksheet& ws = Make(MethodKindNamed(c.kind));
    const std::string used = ws.UsedRange().Address();
    const qelxl::Grid corner = ws.Range("A1:F8").Formulas();
    boxes = std::make_unique<qel::msgbox::Script>();
    Ask(c);
    EXPECT_EQ(ws.Names().Item(c.count).RefersTo(), c.after);
    std::vector<std::string> told;
    for (const qel::msgbox::Record& r : boxes->Shown())
        if (r.request.kind == qel::msgbox::Kind::Message && r.request.prompt.find("cannot be undone") == std::string::npos)
            told.push_back(r.request.prompt);
    EXPECT_EQ(told, c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
    if (c.refusal) {
        EXPECT_EQ(ws.UsedRange().Address(), used) << "nothing moved";
        EXPECT_EQ(ws.Range("A1:F8").Formulas(), corner);
    }
}

INSTANTIATE_TEST_SUITE_P(Window, LinesOfAMethodSheet, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LineCase>& row) { return std::string(row.param.name); });

// The fault as it was found: a row inserted in the FMEA block is a real FMEA
// row, so ungrouping fills nothing in and sorting keeps every failure mode.
TEST_F(MethodSheetTest, AnFMEARowInsertedWithTheSpreadsheetsMenuIsAnFMEARow) {
    Start();
    qelxl::Worksheet& ws = Make(MethodKindNamed("FMEA"));
    Area().SelectAddress("C12:C13");
    ASSERT_TRUE(window->RunCommand("FMEA.InsertRow"));
    ASSERT_EQ(ws.Names().Item("qelNumberofRows").RefersTo(), "=3");
    Area().SelectAddress("13:13");
    ReadNextMenu(nullptr, "&Insert");
    QTest::mouseClick(Area().viewport(), Qt::RightButton, Qt::NoModifier, Area().RowHeadingCenter(13));
    EXPECT_EQ(ws.Names().Item("qelNumberofRows").RefersTo(), "=4");
    EXPECT_EQ(ws.Range("N13").Formula(), "=G13*K13*M13");
    EXPECT_EQ(ws.Range("N15").Formula(), "=G15*K15*M15");
    EXPECT_EQ(ws.Range("G13").Value(), qel::Variant(1.0));
}

} // namespace
} // namespace windowtest
