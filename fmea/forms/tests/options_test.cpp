// The options dialog offscreen: what it reads from the worksheet and the
// window, what Apply and OK write (and do not write), the thresholds it
// refuses, and the matrix painted with the mouse.
#include "fmea_fixture.h"
#include "forms_fixture.h"

#include "qelFMEA/Forms.h"
#include "qelFMEA/frm_Options2.h"

#include "qelSwatchbox3/ColorPicker.h"

#include "qel/gui/picture_box.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/toolbar.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/window.h"
#include "qel/variant.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

namespace fmeatest {
namespace {

using qelFMEA::frm_Options2;
namespace forms = qelFMEA::forms;
namespace mi = qelFMEA::m_Interface;

// Colours are held as one number with red in the lowest byte, then green, then blue: 65535 is 255
// + 255 * 256, red and green together, and 65280 is 255 * 256, green alone.
constexpr long kRed = 255, kYellow = 65535, kGreen = 65280;

class OptionsTest : public FmeaTest {
protected:
    void SetUp() override {
        FmeaTest::SetUp();
        NewFMEA(3);
    }
    // The worksheet's names and their formulas.
    std::map<std::string, std::string> Names() {
        // Keyed by name, so two snapshots compare equal whatever order the worksheet lists its
        // names in, while an added, removed or rewritten name makes them differ. The tests take
        // one before and one after to show that no setting was written.
        std::map<std::string, std::string> out;
        for (long i = 1; i <= Sheet().Names().Count(); ++i)
            out[Sheet().Names().Item(i).GetName()] = Sheet().Names().Item(i).RefersTo();
        return out;
    }
    // Looks at columns A to Z, which covers the block C to X that the tests work in, and returns
    // the hidden ones in ascending order, so expected lists must be sorted too.
    std::vector<long> HiddenColumns() {
        std::vector<long> out;
        for (long c = 1; c <= 26; ++c)
            if (Sheet().Cells(1, c).EntireColumn().Hidden()) out.push_back(c);
        return out;
    }
    std::unique_ptr<frm_Options2> Open() {
        auto d = std::make_unique<frm_Options2>();
        // QDialog emits finished on accept, reject and done, so the counter tells a dialog that
        // closed from one that stayed open. The lambda holds the fixture, which outlives the
        // dialog because each test keeps that in a local.
        QObject::connect(d.get(), &QDialog::finished, [this] { ++closed; });
        d->show();
        QApplication::processEvents();
        return d;
    }
    // Collects the captions of the group rows from top to bottom, skipping the column rows between
    // them, and checks on the way that each group opens expanded.
    std::vector<std::string> Groups(frm_Options2& d) {
        std::vector<std::string> out;
        for (int r = 1; r <= d.sGrid_View->Rows(); ++r)
            if (d.sGrid_View->RowIsGroup(r)) {
                out.push_back(d.sGrid_View->CellText(r, "RowGroup").toStdString());
                EXPECT_EQ(d.sGrid_View->RowGroupingState(r), 1) << "group " << out.back() << " expanded";
            }
        return out;
    }
    qelxl::Window& Window() { return app.ActiveWindow(); }
    int closed = 0;
};

// ---- loading the View tab

struct LoadCase {
    const char* name;
    // Runs on the worksheet and its window before the dialog is made, so that the dialog finds the
    // prepared state when it loads.
    std::function<void(qelxl::Worksheet&, qelxl::Window&)> setup;
    std::vector<std::string> groups;
    // Expected values in order: split at the header row, split at a column, the index in the
    // column list, and panes frozen.
    forms::WindowSplit split;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionsLoad : public OptionsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(OptionsLoad, ReadsGroupsAndTheWindow) {
    GetParam().setup(Sheet(), Window());
    auto d = Open();
    EXPECT_EQ(Groups(*d), GetParam().groups);
    const frm_Options2::Model m = d->model();
    EXPECT_EQ(m.split, GetParam().split);
    EXPECT_EQ(d->dd_SplitColumn->isEnabled(), GetParam().split.splitColumn);
    // One entry for each column from C to X: 24 - 3 + 1 = 22.
    EXPECT_EQ(m.columns.size(), 22u);
    // Filling the controls while loading must not count as an edit, otherwise Apply would be
    // enabled on a dialog nobody has touched.
    EXPECT_FALSE(d->but_Apply->isEnabled());
    EXPECT_TRUE(Reports().empty());
}

// Replaces the headings of row 10 with the given ones. The old merges go first, since the new
// areas need not line up with them; each caption goes into the first cell of its area, which is
// the cell a merged area shows.
void Regroup(qelxl::Worksheet& ws, const std::vector<std::pair<std::string, std::string>>& areas) {
    ws.Range("C10:X10").UnMerge();
    ws.Range("C10:X10").ClearContents();
    for (const auto& [address, caption] : areas) {
        const qelxl::Range r = ws.Range(address);
        r.Cells(1, 1).SetValue(qel::Variant(caption));
        // A single cell is left unmerged, which gives the load test a heading that is not a merged
        // area.
        if (r.Count() > 1) r.Merge();
    }
}

// Must stay above kLoads: both are filled at run time in order of definition, and the cases copy
// this vector.
const std::vector<std::string> kTemplateGroups = {"Failure Mode and Effect", "Current Risk", "Actions",
                                                  "Risk after the Actions"};

// The list index is the split column less 2, so 2, 3, 4 and 5 give 0, 1, 2 and 3. A split at 9 has
// no entry and gives -1, and without a column split the index rests on 3. A row split counts only
// at row 11, so the one at row 5 is reported as no split.
const LoadCase kLoads[] = {
    {"TemplateHeadingsNotSplit",
     [](qelxl::Worksheet&, qelxl::Window&) {},
     kTemplateGroups,
     {false, false, 3, false}},
    {"TwoMergedHeadings",
     [](qelxl::Worksheet& ws, qelxl::Window&) {
         Regroup(ws, {{"C10:O10", "Before"}, {"P10:X10", "After"}});
     },
     {"Before", "After"},
     {false, false, 3, false}},
    {"AnUnmergedHeadingIsAGroupOfItsOwn",
     [](qelxl::Worksheet& ws, qelxl::Window&) {
         Regroup(ws, {{"C10:W10", "Most"}, {"X10", "Last"}});
     },
     {"Most", "Last"},
     {false, false, 3, false}},
    {"SplitAtTheHeaderRowAndFrozen",
     [](qelxl::Worksheet&, qelxl::Window& w) {
         w.SetSplitRow(11);
         w.SetFreezePanes(true);
     },
     kTemplateGroups,
     {true, false, 3, true}},
    {"SplitAtAnotherRow",
     [](qelxl::Worksheet&, qelxl::Window& w) { w.SetSplitRow(5); },
     kTemplateGroups,
     {false, false, 3, false}},
    {"SplitLeftOfTheFirstColumn",
     [](qelxl::Worksheet&, qelxl::Window& w) { w.SetSplitColumn(2); },
     kTemplateGroups,
     {false, true, 0, false}},
    {"SplitLeftOfTheSecondColumn",
     [](qelxl::Worksheet&, qelxl::Window& w) { w.SetSplitColumn(3); },
     kTemplateGroups,
     {false, true, 1, false}},
    {"SplitLeftOfTheThirdColumn",
     [](qelxl::Worksheet&, qelxl::Window& w) { w.SetSplitColumn(4); },
     kTemplateGroups,
     {false, true, 2, false}},
    {"SplitLeftOfTheFourthColumn",
     [](qelxl::Worksheet&, qelxl::Window& w) { w.SetSplitColumn(5); },
     kTemplateGroups,
     {false, true, 3, false}},
    {"SplitBeyondTheFourthColumn",
     [](qelxl::Worksheet&, qelxl::Window& w) { w.SetSplitColumn(9); },
     kTemplateGroups,
     {false, true, -1, false}},
};

INSTANTIATE_TEST_SUITE_P(Sheets, OptionsLoad, ::testing::ValuesIn(kLoads),
                         [](const ::testing::TestParamInfo<LoadCase>& i) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and hold only letters, digits or underscores.
                             return std::string(i.param.name);
                         });

// The dialog gives the keyboard back to the spreadsheet's window as it is
// made, through the table entry the dialogs' library fills: the window comes
// to the front with the keys where it last had them (its sheet).
TEST_F(OptionsTest, TheSpreadsheetWindowGetsTheKeysBack) {
    qelFMEA::RegisterDialogs();
    QWidget host;
    auto* sheet = new QLineEdit(&host);
    auto* formulaBar = new QLineEdit(&host);
    formulaBar->move(0, 40);
    host.show();
    // Focus is set before the other window is activated, because a Qt window remembers its focus
    // widget and gives it the keys again when it is next activated.
    sheet->setFocus();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QApplication::processEvents();
    // Without this precondition the checks at the end could pass although the dialog had done
    // nothing.
    ASSERT_EQ(QApplication::activeWindow(), &elsewhere);
    fmea->SetExcelInstance(&app, static_cast<qel::WindowHandle>(host.winId()));

    // Constructed but never shown, so the change of active window has to come from making the
    // dialog and not from its appearing.
    frm_Options2 dialog;
    QApplication::processEvents();

    EXPECT_EQ(QApplication::activeWindow(), &host);
    EXPECT_EQ(QApplication::focusWidget(), sheet);
    EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(OptionsTest, HeadersAreListedOnOneLine) {
    auto d = Open();
    EXPECT_EQ(d->sGrid_View->CellText(d->ViewRow(col::FailureMode), "Column"), "Failure Mode");
    EXPECT_EQ(d->dd_SplitColumn->count(), 4);
    // Index 2 is the third block column, the same entry that a window split at column 4 selects in
    // the load cases.
    EXPECT_EQ(d->dd_SplitColumn->itemText(2), "Failure Mode");
}

// ---- Apply and OK

TEST_F(OptionsTest, TogglingTwoColumnsHidesAndShowsExactlyThose) {
    // One column starts hidden and the other visible, so a click has to work in both directions:
    // Class comes back and Actions goes. The clicks also cover two grid columns, the header text
    // and the mark.
    Sheet().Cells(1, col::Class).EntireColumn().SetHidden(true);
    auto d = Open();
    Click(*d->sGrid_View, d->ViewRow(col::Class), 4);   // on its header text
    Click(*d->sGrid_View, d->ViewRow(col::Actions), 3); // on its mark
    EXPECT_TRUE(d->but_Apply->isEnabled());
    EXPECT_EQ(HiddenColumns(), std::vector<long>{col::Class}) << "nothing before Apply";
    d->but_Apply->click();
    EXPECT_EQ(HiddenColumns(), std::vector<long>{col::Actions});
    // Apply turns itself off once the edits are written, and unlike OK it leaves the dialog open.
    EXPECT_FALSE(d->but_Apply->isEnabled());
    EXPECT_EQ(closed, 0);
}

TEST_F(OptionsTest, OkAtOnceChangesNoSettingAndNoColumn) {
    mi::SetRPNColorLowValue(Sheet(), 150);
    mi::SetRPNColorHighColor(Sheet(), 128);
    Sheet().Cells(1, col::SubItem).EntireColumn().SetHidden(true);
    Window().SetSplitColumn(9);
    // Taken after the settings are prepared but before the dialog opens, so a write during loading
    // would show up as well as one made by OK.
    const auto names = Names();
    auto d = Open();
    d->but_OK->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(HiddenColumns(), std::vector<long>{col::SubItem});
    // The split at 9 loads as index -1. Writing that back as a column would move the user's split,
    // so an untouched split has to be left alone.
    EXPECT_EQ(Window().SplitColumn(), 9) << "a split the list cannot show stays";
    EXPECT_TRUE(Reports().empty());
}

// Ctrl+Tab and Ctrl+Shift+Tab switch the pages from a control on one, and
// Enter presses OK, as the dialog is shown.
TEST_F(OptionsTest, KeysSwitchThePagesAndEnterPressesOK) {
    auto d = Open();
    // Open has already shown the dialog without blocking; it is hidden so that ShowModal is what
    // brings it up, as in real use.
    d->hide();
    std::vector<std::pair<bool, bool>> shown; // View, RPN Color Mode
    const auto pages = [&] { shown.emplace_back(d->pb_View->isVisible(), d->pb_RPNColorMode->isVisible()); };
    // Queued before ShowModal, which blocks in its own event loop: the lambda runs inside that
    // loop and drives the dialog from there. The references it captures stay valid because
    // ShowModal returns before the test's locals go.
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(d.get());
        QWidget* onView = d->pb_View->nextInFocusChain();
        // Follows the focus chain from the page to the first widget that lies inside it and
        // accepts Tab focus, so the test doesn't depend on which control that is.
        while (!d->pb_View->isAncestorOf(onView) || !(onView->focusPolicy() & Qt::TabFocus))
            onView = onView->nextInFocusChain();
        onView->setFocus(Qt::TabFocusReason);
        pages();
        QTest::keyClick(onView, Qt::Key_Tab, Qt::ControlModifier);
        pages();
        // Qt reports Shift+Tab as Key_Backtab. The key goes to whichever widget has the focus now,
        // since the page switch has hidden the one used before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        pages();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (d->isVisible()) d->reject(); // Enter did nothing: the test fails and goes on
    });
    qelFMEA::ShowModal(*d);
    EXPECT_EQ(shown, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, false}}));
    EXPECT_EQ(d->result(), QDialog::Accepted) << "OK";
    EXPECT_TRUE(Reports().empty());
}

// Makes one edit of each kind, a column, the colour mode and the window split, so that a write of
// any of them on Close would be noticed.
TEST_F(OptionsTest, CloseAfterChangesWritesNothing) {
    const auto names = Names();
    auto d = Open();
    Click(*d->sGrid_View, d->ViewRow(col::Cause), 3);
    d->ob_Action->click();
    d->cb_SplitTop->click();
    d->but_Close->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(HiddenColumns(), std::vector<long>{});
    EXPECT_EQ(Window().SplitRow(), 0);
}

TEST_F(OptionsTest, TheWindowIsSplitAndFrozenAsTicked) {
    auto d = Open();
    d->cb_SplitTop->click();
    d->cb_SpitColumn->click();
    EXPECT_TRUE(d->dd_SplitColumn->isEnabled());
    d->cb_FreezePane->click();
    d->but_Apply->click();
    // The header row is 11. The column list was left on its initial index 3, which is written as
    // split column 3 + 2 = 5.
    EXPECT_EQ(Window().SplitRow(), 11);
    EXPECT_EQ(Window().SplitColumn(), 5) << "the fourth block column is the first right of the split";
    EXPECT_TRUE(Window().FreezePanes());
}

// ---- thresholds

struct ThresholdCase {
    const char* name;
    const char *low, *high;
    const char* warning; // nullptr: accepted
    // Tells which box is left selected after a refusal; it is not read for an accepted pair.
    bool lowBox;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionsThresholds : public OptionsTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(OptionsThresholds, AreCheckedBeforeAnythingIsWritten) {
    const ThresholdCase& c = GetParam();
    const auto names = Names();
    auto d = Open();
    // Two edits unrelated to the thresholds, made first to show that a refused threshold holds
    // back the whole Apply and not just its own values.
    Click(*d->sGrid_View, d->ViewRow(col::Cause), 3);
    d->cb_SplitTop->click();
    d->tb_RPNAbsolute_Low->setText(c.low);
    d->tb_RPNAbsolute_High->setText(c.high);
    // Set before the click because the warning comes up while the click is still being handled.
    boxes->Answer(qel::vbOK);
    d->but_OK->click();
    if (!c.warning) {
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
        EXPECT_EQ(mi::GetRPNColorLowValue(Sheet()), std::stod(c.low));
        EXPECT_EQ(mi::GetRPNColorHighValue(Sheet()), std::stod(c.high));
        EXPECT_EQ(HiddenColumns(), std::vector<long>{col::Cause});
        return;
    }
    EXPECT_EQ(closed, 0) << "the dialog stays open on the refused box";
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Tavrin Warning: ") + c.warning});
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(HiddenColumns(), std::vector<long>{}) << "the other edits wait for an accepted Apply";
    EXPECT_EQ(Window().SplitRow(), 0);
    QLineEdit* box = c.lowBox ? d->tb_RPNAbsolute_Low : d->tb_RPNAbsolute_High;
    // The whole text of the refused box is selected, so typing replaces it at once.
    EXPECT_EQ(box->selectedText(), box->text());
    EXPECT_TRUE(d->but_Apply->isEnabled());
    // The edits are still there: a valid pair then applies them all.
    d->tb_RPNAbsolute_Low->setText("100");
    d->tb_RPNAbsolute_High->setText("600");
    d->but_OK->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(HiddenColumns(), std::vector<long>{col::Cause});
    EXPECT_EQ(Window().SplitRow(), 11);
}

constexpr const char* kLowRange = "Low-Medium Absolute RPN value must be between 1 and 1000.";
constexpr const char* kHighRange = "Medium-High Absolute RPN value must be between 1 and 1000.";
constexpr const char* kOrder =
    "Low-Medium Absolute RPN value must be less than Medium-High Absolute RPN value.";

// Both limits are inclusive, as 1 and 1000 pass. An empty box gets the range warning. The pair
// 1001 and 1002 breaks both ranges yet is in order, so its warning shows that the low range is
// checked first. Equal values are refused because low must be strictly less than high.
const ThresholdCase kThresholds[] = {
    {"OneAndThousandAccepted", "1", "1000", nullptr, true},
    {"LowZero", "0", "600", kLowRange, true},
    {"LowAboveThousand", "1001", "1002", kLowRange, true},
    {"LowEmpty", "", "600", kLowRange, true},
    {"HighAboveThousand", "100", "1001", kHighRange, false},
    {"HighEmpty", "100", "", kHighRange, false},
    {"EqualValues", "300", "300", kOrder, true},
    {"LowAboveHigh", "500", "400", kOrder, true},
};

INSTANTIATE_TEST_SUITE_P(Boxes, OptionsThresholds, ::testing::ValuesIn(kThresholds),
                         [](const ::testing::TestParamInfo<ThresholdCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(OptionsTest, ThresholdBoxesTakeDigitsOnly) {
    auto d = Open();
    // The letter and the point are dropped and the digits kept, so "1x2.5" becomes 125 and not 1
    // or 2.
    d->tb_RPNAbsolute_Low->setText("1x2.5");
    EXPECT_EQ(d->tb_RPNAbsolute_Low->text(), "125");
}

// ---- the action mode

struct StoredActionCase {
    const char* name;
    double high;
    const char* shown;
};

void PrintTo(const StoredActionCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionsStoredAction : public OptionsTest, public ::testing::WithParamInterface<StoredActionCase> {};

TEST_P(OptionsStoredAction, OpensOnTheStoredEntry) {
    // Mode 2 is the action mode. It is stored before the dialog opens, so the controls must take
    // their state from the worksheet without any click.
    mi::SetRPNColorMode(Sheet(), 2);
    mi::SetRPNColorHighValue(Sheet(), GetParam().high);
    auto d = Open();
    EXPECT_TRUE(d->ob_Action->isChecked());
    EXPECT_EQ(d->dd_Action_S_High->currentText().toStdString(), GetParam().shown);
    EXPECT_TRUE(d->dd_Action_S_High->isEnabled());
    EXPECT_FALSE(d->tb_RPNAbsolute_Low->isEnabled());
    // isHidden gives the widget's own setting, whereas isVisible would also be false merely
    // because the page holding it is not in front.
    EXPECT_FALSE(d->cp_Action_High->isHidden());
    EXPECT_TRUE(d->cp_RPN_High->isHidden());
}

// The value 6.5 lies midway between 6 and 7 and goes to the even one; rounding halves up would
// show 7. A stored 12 has no entry in the list, and the dialog falls back to 9.
const StoredActionCase kStoredActions[] = {
    {"TwelveIsNotOfferedSoNine", 12, "9"},
    {"Seven", 7, "7"},
    {"HalfRoundsToEven", 6.5, "6"},
};

INSTANTIATE_TEST_SUITE_P(Values, OptionsStoredAction, ::testing::ValuesIn(kStoredActions),
                         [](const ::testing::TestParamInfo<StoredActionCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(OptionsTest, ActionDefaultsAreWrittenByApply) {
    auto d = Open();
    d->ob_Action->click();
    // A value and a colour are changed first, so the checks below hold only if the default button
    // overrides edits already made.
    d->dd_Action_S_High->setCurrentIndex(0);
    d->cp_Action_Low->Color(12345);
    d->but_Default_Action->click();
    d->but_Apply->click();
    EXPECT_EQ(mi::GetRPNColorMode(Sheet()), 2);
    EXPECT_EQ(mi::GetRPNColorLowValue(Sheet()), 3);
    EXPECT_EQ(mi::GetRPNColorHighValue(Sheet()), 9);
    EXPECT_EQ(mi::GetRPNColorMediumValue1(Sheet()), 4);
    EXPECT_EQ(mi::GetRPNColorMediumValue2(Sheet()), 5);
    EXPECT_EQ(mi::GetRPNColorLowColor(Sheet()), 65535);
    // 39423 is 255 + 153 * 256, an orange between the yellow of the low band and the red of the
    // high one.
    EXPECT_EQ(mi::GetRPNColorMediumColor(Sheet()), 39423);
    EXPECT_EQ(mi::GetRPNColorHighColor(Sheet()), 255);
}

// ---- the matrix

TEST_F(OptionsTest, MatrixDefaultIsWrittenInTheMatrixModeOnly) {
    auto d = Open();
    d->ob_SxO->click();
    d->but_Default_SXO->click();
    // Grid row r stands for severity 11 - r and column c for occurrence c - 1, as column 1 holds
    // the labels. So {3, 4} is severity 8 with occurrence 3, green, and its right neighbour with
    // occurrence 4 is already yellow.
    const std::pair<std::pair<int, int>, long> cells[] = {
        {{1, 2}, kRed}, {{3, 4}, kGreen}, {{3, 5}, kYellow}, {{10, 9}, kGreen}, {{10, 10}, kYellow}};
    for (const auto& [cell, colour] : cells)
        EXPECT_EQ(d->sGrid_Class->CellBackColor(cell.first, cell.second), colour)
            << "cell " << cell.first << "," << cell.second;
    d->but_Apply->click();
    EXPECT_EQ(mi::GetRPNColorMode(Sheet()), 3);
    // Reads all 100 combinations back from the worksheet, so a swapped or reversed axis between
    // the grid and the stored matrix would be caught.
    for (long s = 1; s <= 10; ++s)
        for (long o = 1; o <= 10; ++o)
            EXPECT_EQ(mi::GetRPNColor(Sheet(), s, o), forms::DefaultMatrixColour(s, o)) << s << "," << o;
}

TEST_F(OptionsTest, ALeftDragPaintsTheColourCellsPassedAndARightPressNothing) {
    auto d = Open();
    d->ob_SxO->click();
    d->Toolbar1->Click(1); // red
    EXPECT_EQ(d->Toolbar1->Value(1), 1);
    EXPECT_EQ(d->Toolbar1->Value(3), 0);
    const forms::ColourSettings before = d->model().colours;
    auto colourAt = [&](int r, int c) { return d->sGrid_Class->CellBackColor(r, c); };
    const long label = colourAt(10, 1), occurrence = colourAt(11, 3);
    // Starts on a severity label, paints two cells, crosses the occurrence row and ends on a third
    // cell. The button stays down throughout, so passing over cells that can't be painted must not
    // end the stroke.
    Drag(*d->sGrid_Class, {{10, 1}, {10, 2}, {10, 3}, {11, 3}, {9, 4}});
    EXPECT_EQ(colourAt(10, 2), kRed);
    EXPECT_EQ(colourAt(10, 3), kRed);
    EXPECT_EQ(colourAt(9, 4), kRed);
    EXPECT_EQ(colourAt(10, 1), label) << "the severity labels are not painted";
    EXPECT_EQ(colourAt(11, 3), occurrence) << "nor the occurrence row";
    // The stored matrix counts from zero with the lowest severity first: grid cell (10, 4) is
    // severity 1, occurrence 3, hence [0][2].
    EXPECT_EQ(colourAt(10, 4), before.matrix[0][2]) << "a cell not passed";

    // Applied here to turn the button off again; otherwise the check after the right press would
    // pass because of the earlier drag.
    d->but_Apply->click();
    EXPECT_FALSE(d->but_Apply->isEnabled());
    Click(*d->sGrid_Class, 5, 5, Qt::RightButton);
    EXPECT_EQ(colourAt(5, 5), before.matrix[5][3]);
    EXPECT_TRUE(d->but_Apply->isEnabled()) << "a right press still enables Apply";
}

// The painted cells are an edit of the matrix mode, and that mode is no longer chosen when Apply
// runs, so they must not reach the worksheet.
TEST_F(OptionsTest, MatrixPaintedButAppliedInTheAbsoluteModeKeepsTheMatrixNames) {
    const auto names = Names();
    auto d = Open();
    d->ob_SxO->click();
    Drag(*d->sGrid_Class, {{1, 2}, {1, 3}});
    d->ob_Absolute->click();
    d->but_Apply->click();
    EXPECT_EQ(Names(), names);
}

// ---- automatic colouring

TEST_F(OptionsTest, AutomaticColouringOnColoursAndOffRestoresTheBaseFills) {
    // Ratings of 10, 10 and 10 give an RPN of 1000, the top of the scale, so row 12 must turn red
    // while row 13, with nothing typed, turns green.
    Type(12, col::S1, "10");
    Type(12, col::O1, "10");
    Type(12, col::D1, "10");
    auto d = Open();
    d->ob_AutoColorOn->click();
    d->but_Apply->click();
    EXPECT_TRUE(mi::GetAutoColor(Sheet()));
    EXPECT_EQ(FillOf(Sheet(), 12, col::RPN1), kRed);
    EXPECT_EQ(FillOf(Sheet(), 13, col::RPN1), kGreen);
    d->ob_AutoColorOff->click();
    // A click on a disabled button does nothing, so this second Apply also relies on the radio
    // button having enabled it again.
    d->but_Apply->click();
    EXPECT_FALSE(mi::GetAutoColor(Sheet()));
    // The base fill differs by column, 35 for RPN1 and 36 for RRL2, so turning the colouring off
    // can't simply put one fill everywhere.
    EXPECT_EQ(Sheet().Cells(12, col::RPN1).Interior().ColorIndex(), 35);
    EXPECT_EQ(Sheet().Cells(12, col::RRL2).Interior().ColorIndex(), 36);
}

} // namespace
} // namespace fmeatest
