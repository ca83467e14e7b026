// The options dialog: which row columns of the session sheet show.
#include "fixture.h"

#include "qelTRIZ3/State.h"
#include "qelTRIZ3/TRIZ.h"
#include "qelTRIZ3/frm_TRIZOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

namespace {

using qelTRIZ3::SessionColumns;
using qelTRIZ3::State;
using triztest::TRIZTest;

// Object names of the check boxes in the order of the sheet's columns 4 to 9, so cb_Explanation,
// the fourth, stands for column 7. The lookup is by exact name, spelling included.
constexpr const char* kBoxes[] = {"cb_ImprovingFeature", "cb_DegradedFreature", "cb_Principle",
                                  "cb_Explanation",      "cb_Example",          "cb_Ideas"};

// Opens the dialog through the library's own entry point, finds its controls by object name and
// reads the result from the sheet's columns.
class OptionsTest : public TRIZTest {
protected:
    qelTRIZ3::frm_TRIZOptions* Open() {
        qelTRIZ3::TRIZ().Options();
        return qelTRIZ3::TRIZ::OptionsDialog();
    }
    // Gives null when the dialog has no such box, which is why the first test asserts on each
    // before using it.
    static QCheckBox* Box(QWidget* dialog, const char* name) { return dialog->findChild<QCheckBox*>(name); }
    static QPushButton* Button(QWidget* dialog, const char* name) {
        return dialog->findChild<QPushButton*>(name);
    }
    // One flag for each of columns 4 to 9, true meaning hidden. The dialog's Model has the
    // opposite sense, true meaning shown.
    static std::vector<bool> Hidden(qelxl::Worksheet& ws) {
        std::vector<bool> out;
        for (long c = 4; c <= 9; ++c)
            out.push_back(ws.Columns(c).Hidden());
        return out;
    }
};

TEST_F(OptionsTest, OpensWithTheColumnsShownAndApplyDisabled) {
    qelxl::Worksheet& ws = NewSession();
    // Hiding a column needs the sheet unprotected. It is protected again before the dialog opens,
    // so the dialog meets a session in its usual state.
    ws.Unprotect("kqz4702");
    ws.Columns(7).SetHidden(true);
    ws.Protect("kqz4702");
    qelTRIZ3::frm_TRIZOptions* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Options");
    EXPECT_TRUE(dialog->isVisible());
    for (const char* name : kBoxes) {
        ASSERT_NE(Box(dialog, name), nullptr) << name;
        EXPECT_EQ(Box(dialog, name)->checkState(),
                  std::string(name) == "cb_Explanation" ? Qt::Unchecked : Qt::Checked)
            << name;
    }
    EXPECT_EQ(Box(dialog, "cb_Explanation")->text(), "TRIZ Principle Explanation");
    // Nothing has been changed yet, so there is nothing to apply.
    EXPECT_FALSE(Button(dialog, "but_Apply")->isEnabled());
    // The false in fourth place is column 7, hidden above.
    EXPECT_EQ(dialog->Model(), (SessionColumns{{true, true, true, false, true, true}}));
}

// Follows the boxes through Apply to the sheet, then OK, which must leave the same columns hidden.
TEST_F(OptionsTest, ApplyHidesTheClearedColumnsAndOKAppliesAgainAndCloses) {
    qelxl::Worksheet& ws = NewSession();
    qelTRIZ3::frm_TRIZOptions* dialog = Open();
    Box(dialog, "cb_Example")->click();
    Box(dialog, "cb_Ideas")->setCheckState(Qt::Unchecked);
    // A grey box counts as checked.
    Box(dialog, "cb_Principle")->setCheckState(Qt::PartiallyChecked);
    // Clicking a disabled button does nothing, so without this check a later failure would point
    // at the columns and not at the button.
    ASSERT_TRUE(Button(dialog, "but_Apply")->isEnabled());
    Button(dialog, "but_Apply")->click();
    // Example and Ideas are columns 8 and 9, the last two flags. The grey Principle box leaves
    // column 6, the third flag, shown.
    EXPECT_EQ(Hidden(ws), (std::vector<bool>{false, false, false, false, true, true}));
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_FALSE(ws.ProtectionMode()) << "the password alone";
    EXPECT_TRUE(app->ScreenUpdating());
    EXPECT_FALSE(Button(dialog, "but_Apply")->isEnabled());

    // A QPointer turns null when its object is destroyed, so the test can ask whether the dialog
    // is gone without touching it.
    QPointer<QWidget> open = dialog;
    Button(dialog, "but_OK")->click();
    // No event loop runs here, so the deletion the dialog put off has to be delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull()) << "OK unloads the dialog";
    EXPECT_EQ(Hidden(ws), (std::vector<bool>{false, false, false, false, true, true}));
    EXPECT_EQ(Reported(), std::vector<std::string>{});
}

TEST_F(OptionsTest, CancelChangesNothing) {
    qelxl::Worksheet& ws = NewSession();
    qelTRIZ3::frm_TRIZOptions* dialog = Open();
    Box(dialog, "cb_ImprovingFeature")->click();
    Box(dialog, "cb_DegradedFreature")->click();
    QPointer<QWidget> open = dialog;
    Button(dialog, "but_Cancel")->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
    // The two cleared boxes were columns 4 and 5, and both must still show.
    EXPECT_EQ(Hidden(ws), std::vector<bool>(6, false));
    EXPECT_TRUE(ws.ProtectContents());
}

// The password is changed after the dialog has loaded, so loading succeeds and the failure falls
// in Apply.
TEST_F(OptionsTest, AFailedApplyPutsProtectionAndScreenUpdatingBack) {
    qelxl::Worksheet& ws = NewSession();
    qelTRIZ3::frm_TRIZOptions* dialog = Open();
    Box(dialog, "cb_Ideas")->click();
    // The sheet was protected with another password: Apply cannot unprotect it.
    ws.Unprotect("kqz4702");
    ws.Protect("other");
    Button(dialog, "but_Apply")->click();
    EXPECT_EQ(Reported(), std::vector<std::string>{"qelTRIZ3.frm_TRIZOptions.but_Apply_Click"});
    EXPECT_TRUE(ws.ProtectContents());
    // Screen updating left off would freeze the display for the user, so it has to be on again
    // after a failure too.
    EXPECT_TRUE(app->ScreenUpdating());
    EXPECT_EQ(Hidden(ws), std::vector<bool>(6, false));
}

// A session lost with its workbook is answered with a message box and is not reported as an error,
// hence one box and an empty list of reports.
TEST_F(OptionsTest, ApplyOnASessionClosedWithItsWorkbookSaysSoAndWritesNothing) {
    // The session goes into this second workbook, so closing it leaves the fixture's own workbook
    // open.
    qelxl::Workbook& other = app->GetWorkbooks().Add();
    other.SetName("Book2");
    other.Activate();
    qelxl::Worksheet& ws = NewSession();
    qelTRIZ3::frm_TRIZOptions* dialog = Open();
    Box(dialog, "cb_Ideas")->click();
    ASSERT_TRUE(other.Close(false));
    Button(dialog, "but_Apply")->click();
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.prompt, "The TRIZ session worksheet \"" + ws.GetName() +
                                                "\" was closed with its workbook \"Book2\": the options were not "
                                                "applied.");
    EXPECT_EQ(Hidden(ws), std::vector<bool>(6, false));
    EXPECT_EQ(Reported(), std::vector<std::string>{});
}

// The failure while loading must reach the error handler under the name of the loading step and
// not escape from Options as an exception.
TEST_F(OptionsTest, WithoutAKeptWorksheetTheDialogReportsItsLoading) {
    State().ExcelWorksheet = nullptr;
    Open();
    EXPECT_EQ(Reported(), std::vector<std::string>{"qelTRIZ3.frm_TRIZOptions.Form_Load"});
}

} // namespace
