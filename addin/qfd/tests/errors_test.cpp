// Failures and bad input: a report or a message, the sheet as it was (or as
// far as the failed procedure got), and the spreadsheet handed back working:
// protected for the user interface only, automatic calculation, screen
// updating and events on.
#include "qfd_fixture.h"

#include "qelTavrin3/QFDCheck.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_QFDCheck.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_internal.h"

#include "qel/gui/grid.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"

#include <functional>

namespace qfdtest {
namespace {

using namespace qelTavrin3;

// Provokes failures in the four row and column commands and in saving a cell note, then checks who
// reported the error and what state the spreadsheet is in. Errors come from two sources: FailAt
// installs a hook that raises at a named step inside a procedure, and the BadCase table damages a
// stored count or selects a shape before the command runs. Each path ends in ExpectHandedBack,
// which needs the sheet protected again and the application settings back on. The bad input cases
// also compare snapshots, because there the command must not touch the sheet.
void ExpectHandedBack(qelxl::Application& app, qelxl::Worksheet& ws) {
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_TRUE(app.EnableEvents());
}

// The hook is asked at each step by name and raises where the text matches, so other steps run on.
// It keeps the bare pointer after this function returns, so the argument must outlive the hook, as
// a string literal does.
void FailAt(const char* step) {
    m_QFD::detail::SetFaultHook([step](std::string_view at) {
        if (at == step) qel::Raise(1004, "Range", "Insert method of Range class failed");
    });
}

TEST_F(QfdTest, AFailureAfterTheColumnsWentInHandsTheSpreadsheetBack) {
    qelxl::Worksheet& ws = NewQFD(2, 3);
    FailAt("InsertHow: columns inserted");
    // How 1 stands in column J, so K7 lies on How 2 and the new column goes inside the matrix.
    Select("K7");
    tavrin->InsertColumn();
    // The report names InsertHow, the procedure that failed, although the command called was
    // InsertColumn.
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_QFD.InsertHow");
    ExpectHandedBack(app, ws);
}

TEST_F(QfdTest, AFailedNoteProtectsTheSheetAgain) {
    qelxl::Worksheet& ws = NewQFD(2, 1);
    frm_QFDCheck dialog;
    // Both grids get a selected row before the click, so that the handler gets as far as the step
    // that fails.
    Child<qel::gui::vbalGrid>(dialog, "vbalGrid1").SelectedRow(1);
    Child<qel::gui::vbalGrid>(dialog, "vbalGrid2").SelectedRow(1);
    FailAt("frm_QFDCheck: note written");
    dialog.but_SaveasCellNote_Click();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_QFDCheck.but_SaveasCellNote_Click");
    // Row 9 is What 1. The failed save must leave no comment on its text cell.
    EXPECT_EQ(ws.Cells(9, Layout::kWhatTextColumn).Comment(), nullptr);
    ExpectHandedBack(app, ws);
}

// Unlike the button's handler, SaveAdviceNote lets the error through: the caller gets the
// exception, and neither a report nor a message box appears.
TEST_F(QfdTest, AFailedNoteRaisesToItsCallerAndProtectsTheSheetAgain) {
    qelxl::Worksheet& ws = NewQFD(2, 1);
    const qelxl::Range cell = ws.Cells(9, Layout::kWhatTextColumn);
    FailAt("frm_QFDCheck: note written");
    EXPECT_THROW(m_QFD::SaveAdviceNote(ws, cell.Address(), 1), qel::Error);
    EXPECT_EQ(cell.Comment(), nullptr);
    EXPECT_EQ(LastProcedure(), "");
    EXPECT_TRUE(Boxes().empty());
    ExpectHandedBack(app, ws);
}

enum class EditCommand { InsertRow, DeleteRow, InsertColumn, DeleteColumn };

struct BadCase {
    const char* name;
    // Takes the base fixture because BadInput is declared further down; the shape cases cast the
    // reference back to it.
    std::function<void(QfdTest&, qelxl::Worksheet&)> setup;
    EditCommand command;
    const char* procedure;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInput : public QfdTest, public ::testing::WithParamInterface<BadCase> {
public:
    void SelectShape(const char* name) {
        qelxl::Worksheet& ws = Sheet();
        // The sheet is unprotected just for the selection. The last argument of Protect asks for
        // user interface protection only, which ExpectHandedBack later looks for through
        // ProtectionMode.
        ws.Unprotect(WorksheetPassword());
        ASSERT_TRUE(user->SelectObject(name));
        ws.Protect(WorksheetPassword(), true, true, true, true);
    }
};

TEST_P(BadInput, IsReportedAndChangesNothing) {
    const BadCase& c = GetParam();
    qelxl::Worksheet& ws = NewQFD(3, 2);
    c.setup(*this, ws);
    // Taken after the setup, so the damage done on purpose belongs to the starting state and only
    // the command's own changes count.
    const Snapshot before = Take(ws);
    switch (c.command) {
    case EditCommand::InsertRow: tavrin->InsertRow(); break;
    case EditCommand::DeleteRow: tavrin->DeleteRow(); break;
    case EditCommand::InsertColumn: tavrin->InsertColumn(); break;
    case EditCommand::DeleteColumn: tavrin->DeleteColumn(); break;
    }
    EXPECT_EQ(LastProcedure(), c.procedure);
    for (const std::string& d : Differences(before, Take(ws))) ADD_FAILURE() << d;
    ExpectHandedBack(app, ws);
}

void MissingWhats(QfdTest&, qelxl::Worksheet& ws) {
    ws.Names().Item("qelNumberofRows").Delete();
}
// The name stays but says 0, although the sheet was built with two Hows; this tests a count out of
// range rather than a missing one.
void NoHows(QfdTest&, qelxl::Worksheet& ws) {
    ws.Names().Item("qelNumberofColumns").SetRefersTo("=0");
}

// The casts to BadInput hold because these cases are run by that fixture alone.
const BadCase kBadCases[] = {
    {"InsertRowWithoutAWhatCount", [](QfdTest& t, qelxl::Worksheet& ws) { MissingWhats(t, ws); }, EditCommand::InsertRow,
     "qelTavrin3.m_QFD.InsertWhat"},
    {"DeleteRowWithoutAWhatCount", [](QfdTest& t, qelxl::Worksheet& ws) { MissingWhats(t, ws); }, EditCommand::DeleteRow,
     "qelTavrin3.m_QFD.DeleteWhat"},
    {"InsertColumnWithNoHows", [](QfdTest& t, qelxl::Worksheet& ws) { NoHows(t, ws); }, EditCommand::InsertColumn,
     "qelTavrin3.m_QFD.InsertHow"},
    {"DeleteColumnWithNoHows", [](QfdTest& t, qelxl::Worksheet& ws) { NoHows(t, ws); }, EditCommand::DeleteColumn,
     "qelTavrin3.m_QFD.DeleteHow"},
    {"InsertRowOnAShape", [](QfdTest& t, qelxl::Worksheet&) { static_cast<BadInput&>(t).SelectShape("Roof"); },
     EditCommand::InsertRow, "qelTavrin3.m_QFD.InsertWhat"},
    {"DeleteRowOnAShape", [](QfdTest& t, qelxl::Worksheet&) { static_cast<BadInput&>(t).SelectShape("Roof"); },
     EditCommand::DeleteRow, "qelTavrin3.m_QFD.DeleteWhat"},
    {"InsertColumnOnAShape", [](QfdTest& t, qelxl::Worksheet&) { static_cast<BadInput&>(t).SelectShape("Roof"); },
     EditCommand::InsertColumn, "qelTavrin3.m_QFD.InsertHow"},
    {"DeleteColumnOnAShape", [](QfdTest& t, qelxl::Worksheet&) { static_cast<BadInput&>(t).SelectShape("Roof"); },
     EditCommand::DeleteColumn, "qelTavrin3.m_QFD.DeleteHow"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(kBadCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace qfdtest
