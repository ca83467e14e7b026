// The options dialog offscreen: what it reads from the worksheet when it
// loads, what Apply writes, and that looking changes nothing.
#include "qfd_fixture.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/QFDOptions.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_QFDOptions.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_internal.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/tab_control.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace qfdtest {
namespace {

using namespace qelTavrin3;
using Model = frm_QFDOptions::Model;

// Tests the options dialog in both directions: the worksheet read into a Model, and a Model
// written back. The LoadCase table prepares a sheet and compares ReadOptions with what the dialog
// shows; the ApplyCase table changes one read Model and looks at the cells, rows, columns and
// shapes after ApplyOptions. Single tests then use the dialog itself: its buttons, when Apply is
// enabled, and which frame is marked as focused. Snapshots show that opening and cancelling, or
// confirming at once, leaves the sheet as it was.
struct LoadCase {
    const char* name;
    std::function<void(qelxl::Worksheet&, const Layout&)> setup;
    std::function<void(const frm_QFDOptions&, const Model&)> check;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionsLoad : public QfdTest, public ::testing::WithParamInterface<LoadCase> {};

// The worksheet read without a window, then the dialog showing what was read.
TEST_P(OptionsLoad, ReadsTheWorksheet) {
    qelxl::Worksheet& ws = NewQFD(3, 2);
    Edit(ws, GetParam().setup);
    // Read before the dialog exists, so that the comparison below also catches a dialog that
    // alters or misreads a choice while filling its controls.
    const Model read = m_QFD::ReadOptions(ws, Counts());
    frm_QFDOptions dialog;
    // Filling the controls on loading must not count as a change by the user.
    EXPECT_FALSE(Child<QPushButton>(dialog, "but_Apply").isEnabled());
    EXPECT_EQ(dialog.model(), read);
    GetParam().check(dialog, read);
    EXPECT_TRUE(Boxes().empty());
}

// The block's box follows a single row: hiding just the Hows heading row is enough to untick it.
const LoadCase kLoadCases[] = {
    {"EverythingShownTicksEveryBox", [](qelxl::Worksheet&, const Layout&) {},
     [](const frm_QFDOptions&, const Model& m) {
         for (bool b : m.whats)
             EXPECT_TRUE(b);
         for (bool b : m.hows)
             EXPECT_TRUE(b);
         EXPECT_TRUE(m.howvsHowMatrix);
         EXPECT_TRUE(m.autoNumber);
         EXPECT_FALSE(m.decimal);
         EXPECT_FALSE(m.howTextHorizontal);
         EXPECT_TRUE(m.userColumns.empty());
     }},
    {"AHiddenImprovementRatioUnticksItsBox",
     [](qelxl::Worksheet& ws, const Layout& l) { ws.Columns(l.ImprovementRatioColumn()).SetHidden(true); },
     [](const frm_QFDOptions& d, const Model& m) {
         EXPECT_FALSE(Child<QCheckBox>(d, "cb_ImprovementRatio").isChecked());
         // Exactly one false entry: hiding a column must not untick a neighbour's box.
         EXPECT_EQ(std::count(m.whats.begin(), m.whats.end(), false), 1);
     }},
    {"ARenamedHeadingNamesItsBox",
     [](qelxl::Worksheet& ws, const Layout& l) {
         ws.Cells(Layout::kRatingHeadingRow, l.CompletenessColumn()).SetValue("Coverage");
     },
     [](const frm_QFDOptions& d, const Model&) {
         EXPECT_EQ(Child<QCheckBox>(d, "cb_Completeness").text(), "Coverage");
     }},
    {"AHeadingWithAnAmpersandShowsAsWrittenWithoutAKey",
     [](qelxl::Worksheet& ws, const Layout& l) {
         ws.Cells(Layout::kRatingHeadingRow, l.CompletenessColumn()).SetValue("R&D Coverage");
     },
     [](const frm_QFDOptions& d, const Model&) {
         const QString onBox = Child<QCheckBox>(d, "cb_Completeness").text();
         // QAction's icon text is its text without the mnemonic marks, so it gives the heading as
         // a person sees it on the box. Put on the box unescaped, "R&D Coverage" would lose its
         // ampersand and make Alt+D a shortcut.
         QAction shown;
         shown.setText(onBox);
         EXPECT_EQ(shown.iconText().toStdString(), "R&D Coverage");
         EXPECT_TRUE(QKeySequence::mnemonic(onBox).isEmpty()) << onBox.toStdString();
     }},
    {"DecimalRatingsShowTheStoredPlaces",
     [](qelxl::Worksheet&, const Layout&) {
         // Two separate settings: this one changes the rating cells, the next stores the number of
         // places. The dialog needs both, the cells to choose Decimal and the stored number to
         // fill the list.
         m_QFD::SetQFDImportanceNumberFormat(1, 4);
         m_Interface::SetDecPlaces(4);
     },
     [](const frm_QFDOptions& d, const Model& m) {
         EXPECT_TRUE(m.decimal);
         EXPECT_EQ(Child<QComboBox>(d, "dd_DecPlaces").currentText(), "4");
         EXPECT_TRUE(Child<QComboBox>(d, "dd_DecPlaces").isEnabled());
     }},
    {"StoredPlacesOutsideTheListShowTwo",
     [](qelxl::Worksheet&, const Layout&) {
         m_QFD::SetQFDImportanceNumberFormat(1, 3);
         m_Interface::SetDecPlaces(9);
     },
     [](const frm_QFDOptions& d, const Model&) {
         // Neither the stored 9 nor the 3 places of the cells: a number that is not in the list
         // falls back to 2.
         EXPECT_EQ(Child<QComboBox>(d, "dd_DecPlaces").currentText(), "2");
     }},
    {"ListRatingsChooseInteger", [](qelxl::Worksheet&, const Layout&) { m_Interface::SetDecPlaces(5); },
     [](const frm_QFDOptions& d, const Model& m) {
         // Stored places alone do not make the ratings decimal; the cells decide, and they still
         // take their values from a list.
         EXPECT_FALSE(m.decimal);
         EXPECT_FALSE(Child<QComboBox>(d, "dd_DecPlaces").isEnabled());
         EXPECT_FALSE(Child<QComboBox>(d, "dd_DecPlaces").isEditable());
     }},
    {"AllFiveUserHeadingsListedHiddenOnesUnselected",
     [](qelxl::Worksheet& ws, const Layout& l) {
         for (long n = 1; n <= 5; ++n)
             ws.Cells(Layout::kWhatHeadingRow, l.UserColumn(n)).SetValue("User " + std::to_string(n));
         ws.Columns(l.UserColumn(2)).SetHidden(true);
     },
     [](const frm_QFDOptions&, const Model& m) {
         // An assertion that ends the check here, since the loop indexes five entries.
         ASSERT_EQ(m.userColumns.size(), 5u);
         for (long n = 1; n <= 5; ++n) {
             EXPECT_EQ(m.userColumns[static_cast<size_t>(n - 1)].n, n);
             // A hidden column is still listed, as not shown.
             EXPECT_EQ(m.userColumns[static_cast<size_t>(n - 1)].shown, n != 2);
         }
     }},
    {"PartlyFilledUserHeadingsRememberTheirColumns",
     [](qelxl::Worksheet& ws, const Layout& l) {
         ws.Cells(Layout::kWhatHeadingRow, l.UserColumn(2)).SetValue("Cost");
         ws.Cells(Layout::kWhatHeadingRow, l.UserColumn(4)).SetValue("Risk");
     },
     [](const frm_QFDOptions&, const Model& m) {
         // n is the number of the user column, not the place in the list: "Risk" is the second
         // entry but belongs to column 4. Applying the choices relies on it to find the right
         // column.
         EXPECT_EQ(m.userColumns, (std::vector<frm_QFDOptions::UserColumn>{{"Cost", 2, true}, {"Risk", 4, true}}));
     }},
    {"OnlyTheFirstHowTextGivesTheOrientation",
     [](qelxl::Worksheet& ws, const Layout&) {
         // Column 11 is How 2; its orientation must not count, as the setting is read from How 1
         // in column 10.
         ws.Cells(Layout::kHowTextRow, 11).SetOrientation(qelxl::xlHorizontal);
     },
     [](const frm_QFDOptions&, const Model& m) { EXPECT_FALSE(m.howTextHorizontal); }},
    {"HorizontalHowTexts",
     [](qelxl::Worksheet& ws, const Layout&) {
         ws.Cells(Layout::kHowTextRow, 10).SetOrientation(qelxl::xlHorizontal);
     },
     [](const frm_QFDOptions&, const Model& m) { EXPECT_TRUE(m.howTextHorizontal); }},
    {"AFoldedBlockUnticksItsBox",
     [](qelxl::Worksheet& ws, const Layout& l) { ws.Rows(l.HowsHeadingRow()).SetHidden(true); },
     [](const frm_QFDOptions&, const Model& m) { EXPECT_FALSE(m.howvsHowMatrix); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, OptionsLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct ApplyCase {
    const char* name;
    long whats, hows;
    // May be left empty when the fresh sheet will do; the test checks before calling it.
    std::function<void(qelxl::Worksheet&, const Layout&)> setup;
    // Changes the Model as read from the sheet, so the other choices are written back with their
    // present values.
    std::function<void(Model&)> choose;
    std::function<void(qelxl::Worksheet&, const Layout&)> check;
};

void PrintTo(const ApplyCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionsApply : public QfdTest, public ::testing::WithParamInterface<ApplyCase> {};

// The choices written without a window, in an edit bracket as Apply opens it.
TEST_P(OptionsApply, WritesTheChoices) {
    const ApplyCase& c = GetParam();
    qelxl::Worksheet& ws = NewQFD(c.whats, c.hows);
    if (c.setup) Edit(ws, c.setup);
    // Read after the setup, so that what the setup did is not undone by applying older values.
    Model m = m_QFD::ReadOptions(ws, Counts());
    c.choose(m);
    {
        m_Interface::EditBracket bracket;
        m_QFD::ApplyOptions(ws, Counts(), m);
        // The bracket is finished before the protection and the results are looked at.
        bracket.finish();
    }
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(Boxes().empty());
    c.check(ws, Counts());
}

// Apply writes what the controls hold, then waits for the next change.
TEST_F(QfdTest, OptionsApplyWritesTheControlsAndDisablesItself) {
    qelxl::Worksheet& ws = NewQFD(3, 2);
    frm_QFDOptions dialog;
    auto& apply = Child<QPushButton>(dialog, "but_Apply");
    Model m = dialog.model();
    m.whats[8] = false;
    m.hows[6] = false;
    m.howTextHorizontal = true;
    // Setting the model changes the controls, which must enable Apply just as a click by the user
    // would.
    dialog.setModel(m);
    EXPECT_TRUE(apply.isEnabled());
    dialog.but_Apply_Click();
    EXPECT_FALSE(apply.isEnabled());
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(Boxes().empty());
    // The full round trip: what is read from the sheet now equals every choice that was set, not
    // just the three changed ones.
    EXPECT_EQ(m_QFD::ReadOptions(ws, Counts()), m);
    // A shape's visibility is not part of the Model, so the comparison above would not notice it.
    EXPECT_FALSE(ws.Shapes().Item("sh_WhatCompetitor2").Visible);
}

// The entries of whats and hows go by position: whats[0] is the importance column, whats[8] the
// second competitor and hows[3] the USL row.
const ApplyCase kApplyCases[] = {
    {"CompetitorColumnAndItsShapeHide", 3, 2, {}, [](Model& m) { m.whats[8] = false; },
     [](qelxl::Worksheet& ws, const Layout& l) {
         EXPECT_TRUE(ws.Columns(l.CompetitorImportanceColumn(2)).Hidden());
         EXPECT_FALSE(ws.Shapes().Item("sh_WhatCompetitor2").Visible);
         // The first competitor's shape must not go along with the second's.
         EXPECT_TRUE(ws.Shapes().Item("sh_WhatCompetitor1").Visible);
     }},
    {"CompetitorColumnAndItsShapeShowAgain", 3, 2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // Column and shape are hidden together, the state that unticking the box leaves behind.
         ws.Columns(l.CompetitorImportanceColumn(2)).SetHidden(true);
         ws.Shapes().Item("sh_WhatCompetitor2").Visible = false;
     },
     [](Model& m) { m.whats[8] = true; },
     [](qelxl::Worksheet& ws, const Layout& l) {
         EXPECT_FALSE(ws.Columns(l.CompetitorImportanceColumn(2)).Hidden());
         EXPECT_TRUE(ws.Shapes().Item("sh_WhatCompetitor2").Visible);
     }},
    {"ImportanceHidesWithoutItsShape", 3, 2, {}, [](Model& m) { m.whats[0] = false; },
     [](qelxl::Worksheet& ws, const Layout&) {
         EXPECT_TRUE(ws.Columns(Layout::kImportanceColumn).Hidden());
         // Unlike a competitor's shape, this one stays visible when its column is hidden.
         EXPECT_TRUE(ws.Shapes().Item("sh_Importance").Visible);
     }},
    {"TheBlockFoldsAndUnfolds", 6, 4, {}, [](Model& m) { m.howvsHowMatrix = false; },
     [](qelxl::Worksheet& ws, const Layout&) {
         // With six Whats and four Hows the block takes rows 30 to 36, from W + 24 to W + 30. The
         // rows on either side, 29 and 37, must stay visible.
         for (long r = 30; r <= 36; ++r)
             EXPECT_TRUE(ws.Rows(r).Hidden()) << r;
         EXPECT_FALSE(ws.Rows(29).Hidden());
         EXPECT_FALSE(ws.Rows(37).Hidden());
     }},
    {"USLHidesNotTheChartLanes", 3, 2, {}, [](Model& m) { m.hows[3] = false; },
     [](qelxl::Worksheet& ws, const Layout& l) {
         EXPECT_TRUE(ws.Rows(l.USLRow()).Hidden());
         EXPECT_TRUE(ws.Rows(l.ImportanceParetoRow()).Hidden()); // as the template left it
         EXPECT_TRUE(ws.Columns(l.CompletenessParetoColumn()).Hidden());
         EXPECT_TRUE(ws.Shapes().Item("sh_HowCompetitor1").Visible);
     }},
    {"DecimalStoresItsPlaces", 3, 2, {},
     [](Model& m) {
         m.decimal = true;
         m.decPlaces = 3;
     },
     [](qelxl::Worksheet& ws, const Layout& l) {
         EXPECT_EQ(m_Interface::GetDecPlaces(), 3);
         EXPECT_EQ(ws.Cells(9, Layout::kImportanceColumn).Validation().Type(), qelxl::xlValidateDecimal);
         // Another What and another rating column than the line above, to show that the format is
         // not limited to the first cell.
         EXPECT_EQ(ws.Cells(10, l.CompetitorImportanceColumn(1)).NumberFormat(), std::optional<std::string>("0.000"));
     }},
    {"IntegerLeavesThePlaces", 3, 2,
     [](qelxl::Worksheet&, const Layout&) {
         // Starts from decimal ratings with 5 places, so that the switch to integer has something
         // to change.
         m_QFD::SetQFDImportanceNumberFormat(1, 5);
         m_Interface::SetDecPlaces(5);
     },
     [](Model& m) { m.decimal = false; },
     [](qelxl::Worksheet& ws, const Layout&) {
         // The stored number outlives the switch, while the cells go back to a list and the format
         // "0".
         EXPECT_EQ(m_Interface::GetDecPlaces(), 5);
         EXPECT_EQ(ws.Cells(9, Layout::kImportanceColumn).Validation().Type(), qelxl::xlValidateList);
         EXPECT_EQ(ws.Cells(9, Layout::kImportanceColumn).NumberFormat(), std::optional<std::string>("0"));
     }},
    {"NumberingOffKeepsTheNumbers", 3, 2, {}, [](Model& m) { m.autoNumber = false; },
     [](qelxl::Worksheet& ws, const Layout&) {
         EXPECT_FALSE(m_Interface::GetAutoNumber());
         // Row 11 is What 3. Switching the numbering off stops later renumbering but must not
         // clear what is there.
         EXPECT_EQ(ws.Cells(11, Layout::kWhatNumberColumn).Value(), qel::Variant(3.0));
     }},
    {"EveryHowTextTurns", 3, 3, {}, [](Model& m) { m.howTextHorizontal = true; },
     [](qelxl::Worksheet& ws, const Layout& l) {
         for (long j = 1; j <= l.H; ++j)
             EXPECT_EQ(ws.Cells(Layout::kHowTextRow, l.HowColumn(j)).Orientation(),
                       std::optional<long>(qelxl::xlHorizontal))
                 << j;
     }},
    {"TheRoofFollowsWiderHows", 3, 3,
     [](qelxl::Worksheet& ws, const Layout&) {
         // How 2 is made wider and the roof removed, and no choice is changed: applying must still
         // draw a roof that fits, from column 10 to the left edge of column 13.
         ws.Columns(11).SetColumnWidth(12);
         ws.Shapes().Item("Roof").Delete();
     },
     [](Model&) {},
     [](qelxl::Worksheet& ws, const Layout&) {
         const qelxl::Shape& roof = ws.Shapes().Item("Roof");
         EXPECT_NEAR(roof.Width, ws.Columns(13).Left() - ws.Columns(10).Left(), 1e-3);
         EXPECT_EQ(roof.AutoShapeType(), qelxl::msoShapeIsoscelesTriangle);
     }},
    {"OnlyListedUserColumnsFollowTheList", 3, 2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         ws.Cells(Layout::kWhatHeadingRow, l.UserColumn(2)).SetValue("Cost");
         ws.Cells(Layout::kWhatHeadingRow, l.UserColumn(4)).SetValue("Risk");
         // Hidden and without a heading, so it is not in the dialog's list and applying must not
         // show it.
         ws.Columns(l.UserColumn(5)).SetHidden(true);
     },
     [](Model& m) { m.userColumns[1].shown = false; },
     [](qelxl::Worksheet& ws, const Layout& l) {
         EXPECT_FALSE(ws.Columns(l.UserColumn(2)).Hidden());
         // userColumns[1] was "Risk", which is user column 4, not 2.
         EXPECT_TRUE(ws.Columns(l.UserColumn(4)).Hidden());
         EXPECT_FALSE(ws.Columns(l.UserColumn(1)).Hidden());
         EXPECT_TRUE(ws.Columns(l.UserColumn(5)).Hidden()); // no heading: left as it was
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, OptionsApply, ::testing::ValuesIn(kApplyCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(QfdTest, OptionsClosedRightAwayChangeNothing) {
    qelxl::Worksheet& ws = NewQFD(3, 2);
    // Taken before the dialog opens, so changes made while loading would show as well.
    const Snapshot before = Take(ws);
    {
        frm_QFDOptions dialog;
        dialog.but_Cancel_Click();
    }
    for (const std::string& d : Differences(before, Take(ws))) ADD_FAILURE() << d;
}

// OK right after opening applies every choice as read: the sheet stays as it
// was, its decimal places included.
TEST_F(QfdTest, OptionsConfirmedRightAwayLeaveTheSheetAsItWas) {
    qelxl::Worksheet& ws = NewQFD(3, 2);
    Edit(ws, [](qelxl::Worksheet& sheet, const Layout& l) {
        m_QFD::SetQFDImportanceNumberFormat(1, 4);
        m_Interface::SetDecPlaces(4);
        // The column and its shape are hidden as a pair: applying sets the shape by the column's
        // box, so a shape left visible would be hidden by OK and count as a difference.
        sheet.Columns(l.CompetitorImportanceColumn(3)).SetHidden(true);
        sheet.Shapes().Item("sh_WhatCompetitor3").Visible = false;
        sheet.Rows(l.UnitsRow()).SetHidden(true);
    });
    const Snapshot before = Take(ws);
    {
        frm_QFDOptions dialog;
        dialog.but_OK_Click();
    }
    for (const std::string& d : Differences(before, Take(ws))) ADD_FAILURE() << d;
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(QfdTest, OptionsMarkTheFrameOfTheFocusedControl) {
    NewQFD();
    frm_QFDOptions dialog;
    // Qt gives the keyboard focus to a widget in the active window, so the dialog is shown and
    // activated first, even offscreen.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto frame = [&](const char* name) -> qel::gui::qelFrameControl& {
        return Child<qel::gui::qelFrameControl>(dialog, name);
    };
    // A widget on a hidden tab page cannot take the focus, so the page comes to the front first.
    Child<qel::gui::qelTabControl>(dialog, "qelTabControl1").Item("Whats").Selected(true);
    Child<QCheckBox>(dialog, "cb_Completeness").setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(frame("qelFrame_WhatView").Focus());
    // A disabled widget does not accept the focus, and the list of places is enabled by choosing
    // Decimal.
    Child<QRadioButton>(dialog, "ob_Decimal").setChecked(true);
    Child<QComboBox>(dialog, "dd_DecPlaces").setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(frame("qelFrame_WhatView").Focus());
    EXPECT_TRUE(frame("qelFrame_ImportanceNumber").Focus());
    Child<QPushButton>(dialog, "but_OK").setFocus();
    QApplication::processEvents();
    // The OK button stands in none of these frames, so moving there must clear the mark
    // everywhere.
    for (const char* name : {"qelFrame_GeneralView", "qelFrame_AutoNumbering", "qelFrame_WhatView",
                             "qelFrame_ImportanceNumber", "qelFrame_HowView", "qelFrame_HowFormatting"})
        EXPECT_FALSE(frame(name).Focus()) << name;
    EXPECT_TRUE(Child<QWidget>(dialog, "pb_Whats").isVisible());
    EXPECT_FALSE(Child<QWidget>(dialog, "pb_General").isVisible());
}

TEST_F(QfdTest, OptionsIntegerDisablesThePlaces) {
    NewQFD();
    frm_QFDOptions dialog;
    auto& places = Child<QComboBox>(dialog, "dd_DecPlaces");
    auto& apply = Child<QPushButton>(dialog, "but_Apply");
    Child<QRadioButton>(dialog, "ob_Decimal").setChecked(true);
    EXPECT_TRUE(places.isEnabled());
    EXPECT_TRUE(apply.isEnabled());
    // Applying disables the button again, so the last check proves that choosing Integer enabled
    // it anew.
    dialog.but_Apply_Click();
    Child<QRadioButton>(dialog, "ob_Integer").setChecked(true);
    EXPECT_FALSE(places.isEnabled());
    EXPECT_TRUE(apply.isEnabled());
}

} // namespace
} // namespace qfdtest
