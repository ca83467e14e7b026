// The QFD flow-down dialog over a small house of quality: which Hows flow,
// the next QFD level and the three selection matrices built from them, the
// score boxes, every refusal (each leaves every worksheet as it was) and the
// export copy.
#include "templates_fixture.h"

#include "qelTavrin3/NextQFD.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_NextQFD.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_Selection.h"

#include "qel/gui/image_combo.h"
#include "qel/gui/up_down.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheetview/sheetview.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace templatestest {
namespace {

using qelTavrin3::frm_NextQFD;
using qfdtest::Differences;
using qfdtest::Edit;
using qfdtest::Invariants;
using qfdtest::Layout;
using qfdtest::Snapshot;
using qfdtest::Take;
using Model = frm_NextQFD::Model;
namespace mi = qelTavrin3::m_Interface;

// How 3's heading is a formula, so a flow-down that copied only the shown text would lose the
// link. The tests therefore compare the copied cell's Formula() with this string, passed through
// AsWritten for that cell.
const std::string kHyperlink = "=HYPERLINK(\"http://example.com/parts\",\"Part count\")";

// Shared setup of the flow-down tests. House() builds the source, the static helpers drive the
// dialog's widgets by object name, and Everything() with Changed() proves what a run did or did
// not touch across the whole workbook.
class NextQFDTest : public TemplatesTest {
protected:
    // The base registrations come first and are kept. The selection templates are added because
    // the Pugh, TOPSIS and QEL destinations build matrices, which a fixture for QFD sheets alone
    // would not need.
    void AddTemplates(qel::addinbook::TemplateRegistry& registry) override {
        TemplatesTest::AddTemplates(registry);
        qelTavrin3::m_Selection::RegisterTemplates(registry);
    }
    // Registers into the Services() object that ReplacementTest later alters, when it swaps
    // AddCriterion for a function that does nothing.
    void AddServices() override {
        TemplatesTest::AddServices();
        qelTavrin3::m_Selection::RegisterServices(qelTavrin3::Services());
    }

    // "House": two Whats, four Hows flagged flow, stop, flow, flow; How 3's
    // heading is a link; Technical Importance 4, 2, 5, 3; the specification
    // rows filled; notes on How 1's and How 3's headings and How 3's LSL.
    qelxl::Worksheet& House() {
        // The sheet's numbers are chosen so that a value copied from the wrong row or column
        // shows. How 3, for example, has USL 300, Target 30, LSL 3 and "unit 3", and no two Hows
        // share a Technical Importance.
        qelxl::Worksheet& ws = NewQFD(2, 4, "House");
        Edit(ws, [](qelxl::Worksheet& s, const Layout& l) {
            // The null entry is How 3's: the loop skips it, and the link formula is written to
            // that cell afterwards.
            const char* headings[] = {"Motor power", "Housing mass", nullptr, "Noise"};
            const double scores[] = {4, 2, 5, 3};
            const char* flags[] = {"flow", "stop", "flow", "flow"};
            // Hows are numbered from 1 and the arrays from 0, hence the i - 1 in each lookup.
            for (long i = 1; i <= 4; ++i) {
                const long c = l.HowColumn(i);
                if (headings[i - 1]) s.Cells(Layout::kHowTextRow, c).SetValue(headings[i - 1]);
                s.Cells(l.TechnicalImportanceRow(), c).SetValue(scores[i - 1]);
                s.Cells(l.FlowRow(), c).SetValue(flags[i - 1]);
                s.Cells(l.USLRow(), c).SetValue(100.0 * static_cast<double>(i));
                s.Cells(l.TargetRow(), c).SetValue(10.0 * static_cast<double>(i));
                s.Cells(l.LSLRow(), c).SetValue(static_cast<double>(i));
                s.Cells(l.UnitsRow(), c).SetValue("unit " + std::to_string(i));
            }
            s.Cells(Layout::kHowTextRow, l.HowColumn(3)).SetFormula(kHyperlink);
            s.Cells(Layout::kHowTextRow, l.HowColumn(1)).AddComment("at full load");
            s.Cells(Layout::kHowTextRow, l.HowColumn(3)).AddComment("screws included");
            s.Cells(l.LSLRow(), l.HowColumn(3)).AddComment("fewest we could do");
            s.Cells(Layout::kFirstWhatRow, Layout::kWhatTextColumn).SetValue("Quiet");
            s.Cells(Layout::kFirstWhatRow + 1, Layout::kWhatTextColumn).SetValue("Light");
        });
        return ws;
    }

    // The names come in tab order, so comparing the whole list also checks where a new sheet was
    // put.
    std::vector<std::string> SheetNames() const {
        std::vector<std::string> names;
        for (long i = 1; i <= book->Worksheets().Count(); ++i)
            names.push_back(book->Worksheets().Item(i).GetName());
        return names;
    }
    // Every sheet of the workbook, by name.
    std::map<std::string, Snapshot> Everything() const {
        // Keyed by name, so the order of the sheets is lost. A test that cares about the order
        // compares SheetNames() as well.
        std::map<std::string, Snapshot> all;
        for (long i = 1; i <= book->Worksheets().Count(); ++i)
            all[book->Worksheets().Item(i).GetName()] = Take(book->Worksheets().Item(i));
        return all;
    }
    // Lists sheets that vanished, sheets whose snapshots differ and sheets that were added. An
    // empty list means the same set of names with no difference found in any of them; a half-built
    // sheet left behind would appear as "is new".
    static std::vector<std::string> Changed(const std::map<std::string, Snapshot>& before,
                                            const std::map<std::string, Snapshot>& after) {
        std::vector<std::string> changes;
        for (const auto& [name, shot] : before) {
            auto it = after.find(name);
            if (it == after.end()) {
                changes.push_back(name + " is gone");
                // A missing sheet has no later snapshot to compare with, so the loop must move on
                // before it reads the iterator.
                continue;
            }
            for (const std::string& d : Differences(shot, it->second, 4))
                changes.push_back(name + ": " + d);
        }
        for (const auto& [name, shot] : after)
            if (!before.count(name)) changes.push_back(name + " is new");
        return changes;
    }
    // The flags of the four Hows of House().
    static std::vector<std::string> Flags(qelxl::Worksheet& ws) {
        // The layout is filled in by hand with the size of House(), not read from the sheet. Using
        // this on a sheet with other counts would read the wrong cells, because the flow row moves
        // with the number of Whats.
        Layout l;
        l.W = 2;
        l.H = 4;
        std::vector<std::string> flags;
        for (long i = 1; i <= l.H; ++i)
            flags.push_back(qel::CStr(ws.Cells(l.FlowRow(), l.HowColumn(i)).Value()));
        return flags;
    }

    // The name must belong to a child of type W, since the result is dereferenced. The check is an
    // EXPECT because gtest's ASSERT macros return without a value and cannot be used in a function
    // that returns a reference.
    template <class W> static W& Find(frm_NextQFD& d, const char* name) {
        W* w = d.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
    // QLineEdit's setText emits textChanged but not textEdited. The tests read the model straight
    // after this call, so they depend on the dialog reacting to that signal at once.
    static void Type(frm_NextQFD& d, const char* box, const std::string& text) {
        Find<QLineEdit>(d, box).setText(QString::fromStdString(text));
    }
    // Qt lets setChecked change a disabled box too, so a tick made here does not show that the
    // user could have reached the box. LoadsWithTheFlagsCountedAndANumberedName checks when
    // Overwrite is enabled.
    static void Tick(frm_NextQFD& d, const char* box) { Find<QCheckBox>(d, box).setChecked(true); }
    // Picks the entry by its text and then runs the change handler directly. The handler proposes
    // a new worksheet name, so a test that wants its own name must call this before it types into
    // tb_Name. With no matching entry the selection stays where it was.
    static void Destination(frm_NextQFD& d, const std::string& text) {
        auto& combo = Find<qel::gui::ImageCombo>(d, "dd_Destination");
        for (int i = 1; i <= combo.Count(); ++i)
            if (combo.Item(i).Text.toStdString() == text) combo.SelectedItem(i);
        d.dd_Destination_Change();
    }
    // Accepted means the dialog finished its work. False covers both a dialog still open after a
    // refusal and one that was cancelled.
    static bool Closed(const frm_NextQFD& d) { return d.result() == QDialog::Accepted; }
};

TEST_F(NextQFDTest, LoadsWithTheFlagsCountedAndANumberedName) {
    House();
    frm_NextQFD d;
    Model m = d.model();
    EXPECT_TRUE(m.keep);
    EXPECT_EQ(m.minScore, "1");
    EXPECT_EQ(m.maxScore, "5");
    EXPECT_EQ(m.minValue, 1);
    EXPECT_EQ(m.maxValue, 1) << "the maximum's up-down starts at 1 while its box shows 5";
    EXPECT_EQ(m.destination, "QFD");
    // "House" is taken by the source itself, so the proposal carries a number. "Pugh" is free in
    // this workbook and is proposed below without one.
    EXPECT_EQ(m.name, "House (1)");
    EXPECT_FALSE(m.overwriteEnabled);
    EXPECT_EQ(m.status, "Number of Hows Selected: 3");
    // Each destination proposes its own free name.
    Destination(d, "Pugh");
    EXPECT_EQ(d.model().name, "Pugh");
    Destination(d, "QFD");
    EXPECT_EQ(d.model().name, "House (1)");
    // Overwrite follows the name.
    Type(d, "tb_Name", "house");
    // The typed name differs from the sheet "House" in case alone, so the lookup of existing names
    // has to ignore case.
    EXPECT_TRUE(d.model().overwriteEnabled);
    Type(d, "tb_Name", "Elsewhere");
    EXPECT_FALSE(d.model().overwriteEnabled);
}

TEST_F(NextQFDTest, FlaggedHowsBecomeTheWhatsOfTheNextLevelAndTheSourceStaysAsItWas) {
    qelxl::Worksheet& source = House();
    const Snapshot before = Take(source);
    frm_NextQFD d;
    // Notes travel only on request here: the box is ticked before Create so that the note checks
    // further down have something to find.
    Tick(d, "cb_CopyComments");
    d.but_Create_Click();
    EXPECT_TRUE(Closed(d));
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    // The new level stands directly after its source and before "Start", not at the end of the
    // workbook.
    ASSERT_EQ(SheetNames(), (std::vector<std::string>{"House", "House (1)", "Start"}));
    qelxl::Worksheet& next = book->Worksheets().Item("House (1)");
    // Two things must move together: the sheet the add-in works on and the sheet the user sees.
    // Counts() below then describes the new level.
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &next);
    EXPECT_EQ(&book->ActiveSheet(), &next);
    const Layout l = Counts();
    // Hows 1, 3 and 4 are flagged flow, which gives three Whats. The relationship side shrinks to
    // a single How for the user to start from.
    EXPECT_EQ(l.W, 3);
    EXPECT_EQ(l.H, 1);
    // The fixture typed values over How 1's Technical Importance formula,
    // which the copy keeps as they are.
    std::vector<std::string> broken = Invariants(next);
    std::erase(broken, "How 1 has no Technical Importance formula");
    EXPECT_EQ(broken, std::vector<std::string>{});
    // Whats begin at row 9 with their text in column 4 and their importance in column 9. The order
    // of the Hows is kept and How 2 leaves no gap: rows 9, 10 and 11 come from Hows 1, 3 and 4
    // with importances 4, 5 and 3.
    EXPECT_EQ(next.Cells(9, 4).Value(), qel::Variant("Motor power"));
    EXPECT_EQ(next.Cells(10, 4).Formula(), AsWritten(next.Cells(10, 4), kHyperlink));
    EXPECT_EQ(next.Cells(11, 4).Value(), qel::Variant("Noise"));
    EXPECT_EQ(next.Cells(9, 9).Value(), qel::Variant(4.0));
    EXPECT_EQ(next.Cells(10, 9).Value(), qel::Variant(5.0));
    EXPECT_EQ(next.Cells(11, 9).Value(), qel::Variant(3.0));
    EXPECT_EQ(next.Cells(9, 4).NoteText(), "at full load");
    EXPECT_EQ(next.Cells(10, 4).NoteText(), "screws included");
    // How 4 has no note, so its What must have none either. A leftover or shifted note would show
    // here.
    EXPECT_EQ(next.Cells(11, 4).NoteText(), "");
    // One emptied How, flagged to flow on.
    EXPECT_EQ(next.Cells(Layout::kHowTextRow, 10).Value(), qel::Variant());
    EXPECT_EQ(next.Cells(l.FlowRow(), 10).Value(), qel::Variant("flow"));
    EXPECT_EQ(next.Shapes().TextBoxes("TB_Title").TextFrame.Text,
              source.Shapes().TextBoxes("TB_Title").TextFrame.Text);
    EXPECT_TRUE(next.ProtectionMode());
    // The last comparison covers the source after the build, so copying must not alter its flags,
    // notes or anything else the snapshot holds.
    EXPECT_EQ(Differences(before, Take(source)), std::vector<std::string>{});
}

// A house whose file lacked its drawing has no title block: the next level
// is built all the same.
TEST_F(NextQFDTest, AHouseThatLostItsShapesStillFlowsDown) {
    qelxl::Worksheet& source = House();
    // The collection shrinks with each deletion, so the first item is removed until none is left.
    // Counting an index upwards would skip shapes.
    while (source.Shapes().Count() > 0)
        source.Shapes().Item(1).Delete();
    frm_NextQFD d;
    d.but_Create_Click();
    EXPECT_TRUE(Closed(d));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    ASSERT_EQ(SheetNames(), (std::vector<std::string>{"House", "House (1)", "Start"}));
    qelxl::Worksheet& next = book->Worksheets().Item("House (1)");
    EXPECT_EQ(next.Cells(9, 4).Value(), qel::Variant("Motor power"));
    EXPECT_EQ(next.Cells(11, 4).Value(), qel::Variant("Noise"));
    EXPECT_TRUE(next.ProtectionMode());
}

// Hows that weigh the same (each What strong on one How) have no Technical
// Importance: the house leaves it blank. The next level gets no importance,
// not an empty text, and the next QFD's adjusted completeness reads 0 and
// blank, as a new QFD's does, not #VALUE!.
struct EvenHowsCase {
    const char* destination;
    const char* name;
    // The column differs by destination: Pugh has its importance in column 8, the others in column
    // 9.
    long importanceColumn;
};

// gtest uses this to print the parameter. Without it a plain struct is shown as raw bytes, which
// include pointer values that say nothing to a reader.
void PrintTo(const EvenHowsCase& c, std::ostream* os) {
    *os << c.destination;
}

class EvenHows : public NextQFDTest, public ::testing::WithParamInterface<EvenHowsCase> {};

TEST_P(EvenHows, CarryNoImportance) {
    const EvenHowsCase& c = GetParam();
    qelxl::Worksheet& source = NewQFD(2, 2, "House");
    // The qualified call is needed because plain Type finds NextQFDTest's helper for the dialog's
    // boxes. The two entries put What 1 strong on How 1 (column 10) and What 2 strong on How 2
    // (column 11), so both Hows weigh the same.
    QfdTest::Type(9, 10, "H");
    QfdTest::Type(10, 11, "H");
    const Layout l = Counts();
    // A precondition of the case: the source cells hold an empty text, not nothing. Were they
    // truly empty, the check that the copy is empty would prove little, so the test stops here.
    for (long i = 1; i <= 2; ++i)
        ASSERT_EQ(source.Cells(l.TechnicalImportanceRow(), l.HowColumn(i)).Value(), qel::Variant(""));
    frm_NextQFD d;
    Destination(d, c.destination);
    Type(d, "tb_Name", c.name);
    d.but_Create_Click();
    ASSERT_TRUE(Closed(d)) << ::testing::PrintToString(Boxes());
    qelxl::Worksheet& next = book->Worksheets().Item(c.name);
    for (long row : {9L, 10L}) {
        SCOPED_TRACE(row);
        // IsEmpty() tells a cell without a value from one holding "". An empty text would look the
        // same on the sheet but would break the arithmetic that uses the importance.
        EXPECT_TRUE(next.Cells(row, c.importanceColumn).Value().IsEmpty())
            << qel::CStr(next.Cells(row, c.importanceColumn).Value());
        // The adjusted completeness columns are checked on the QFD destination alone; the matrices
        // end their checks here.
        if (std::string(c.destination) != "QFD") continue;
        // Read again after the build, when the new level is the current sheet. The layout taken
        // earlier belongs to the source, which has two Hows instead of one.
        const Layout to = Counts();
        EXPECT_EQ(next.Cells(row, to.AbsoluteAdjustedColumn()).Value(), qel::Variant(0.0));
        EXPECT_EQ(next.Cells(row, to.AbsoluteAdjustedColumn()).Text(), "0.00");
        EXPECT_EQ(next.Cells(row, to.RelativeAdjustedColumn()).Value(), qel::Variant(""));
    }
}

INSTANTIATE_TEST_SUITE_P(Destinations, EvenHows,
                         ::testing::Values(EvenHowsCase{"QFD", "House (1)", Layout::kImportanceColumn},
                                           EvenHowsCase{"Pugh", "Pugh", 8},
                                           EvenHowsCase{"TOPSIS", "TOPSIS", 9},
                                           EvenHowsCase{"QEL", "QEL", 9}),
                         [](const auto& p) { return std::string(p.param.destination); });

TEST_F(NextQFDTest, ImportanceFormatFollowsTheSourcesValidation) {
    qelxl::Worksheet& source = House();
    // Decimal importances from a range, three places.
    Edit(source,
         [](qelxl::Worksheet&, const Layout&) { qelTavrin3::m_QFD::SetQFDImportanceNumberFormat(1, 3); });
    mi::SetDecPlaces(3);
    Edit(source, [](qelxl::Worksheet& s, const Layout& l) {
        s.Cells(l.TechnicalImportanceRow(), 10).SetValue(3.25);
    });
    frm_NextQFD d;
    d.but_Create_Click();
    qelxl::Worksheet& next = book->Worksheets().Item("House (1)");
    EXPECT_EQ(next.Cells(9, 9).Validation().Type(), qelxl::xlValidateDecimal);
    EXPECT_EQ(next.Cells(9, 9).Value(), qel::Variant(3.25));
    EXPECT_EQ(next.Cells(9, 9).Text(), "3.250");
}

// The counterpart of the decimal case: House() is left with the validation it was created with, so
// 3.6 on How 1 reaches the next level as the whole number 4.
TEST_F(NextQFDTest, ListImportanceOnTheSourceGivesWholeNumbers) {
    qelxl::Worksheet& source = House();
    Edit(source,
         [](qelxl::Worksheet& s, const Layout& l) { s.Cells(l.TechnicalImportanceRow(), 10).SetValue(3.6); });
    frm_NextQFD d;
    d.but_Create_Click();
    qelxl::Worksheet& next = book->Worksheets().Item("House (1)");
    EXPECT_EQ(next.Cells(9, 9).Value(), qel::Variant(4.0));
    EXPECT_NE(next.Cells(9, 9).Validation().Type(), qelxl::xlValidateDecimal);
}

// The window of range mode: which Hows count, never writing.
struct ScoreWindowCase {
    // Both limits are kept as text because they are typed into the boxes as they stand. They must
    // also parse as numbers, since the test dereferences the result of ParseNumber.
    const char* name;
    const char* minimum;
    const char* maximum;
    long count;
};

class ScoreWindowTest : public NextQFDTest, public ::testing::WithParamInterface<ScoreWindowCase> {};

TEST_P(ScoreWindowTest, CountsTheHowsInsideWithoutWritingTheFlags) {
    qelxl::Worksheet& source = House();
    Edit(source, [](qelxl::Worksheet& s, const Layout& l) {
        // Each How stands for one kind of cell: empty, on a whole number, between two numbers, and
        // text. An empty cell counts as 0, so 0 to 5 finds three Hows while 1 to 5 finds two;
        // "n/a" is outside every window tried.
        const qel::Variant scores[] = {qel::Variant(), qel::Variant(2.0), qel::Variant(2.5),
                                       qel::Variant("n/a")};
        for (long i = 1; i <= 4; ++i)
            s.Cells(l.TechnicalImportanceRow(), l.HowColumn(i)).SetValue(scores[i - 1]);
    });
    const Snapshot before = Take(source);
    frm_NextQFD d;
    // click() acts as the user would and emits the clicked signal, which setChecked would not.
    Find<QRadioButton>(d, "ob_TechImportance").click();
    Type(d, "tb_MaxScore", GetParam().maximum);
    Type(d, "tb_MinScore", GetParam().minimum);
    EXPECT_EQ(d.model().status, "Number of Hows Selected: " + std::to_string(GetParam().count));
    // The same count is asked for directly. The final false must keep the call from writing flags,
    // and the snapshot comparison below holds both ways of counting to that.
    EXPECT_EQ(
        d.GetNumberFlow(*qel::ParseNumber(GetParam().minimum), *qel::ParseNumber(GetParam().maximum), false),
        GetParam().count);
    EXPECT_EQ(Differences(before, Take(source)), std::vector<std::string>{});
}

// With scores of nothing, 2, 2.5 and text, 2 to 3 finds 2 and 2.5, 2 to 2 finds just the 2, and 3
// to 4 finds none. Both limits belong to the window.
INSTANTIATE_TEST_SUITE_P(Scores, ScoreWindowTest,
                         ::testing::Values(ScoreWindowCase{"OneToFiveTextNever", "1", "5", 2},
                                           ScoreWindowCase{"FromZeroTheEmptyCounts", "0", "5", 3},
                                           ScoreWindowCase{"BothEndsInclusive", "2", "3", 2},
                                           ScoreWindowCase{"MinimumEqualsMaximum", "2", "2", 1},
                                           ScoreWindowCase{"NoneInside", "3", "4", 0}),
                         [](const auto& p) { return p.param.name; });

TEST_F(NextQFDTest, MovingAnUpDownThenCancelLeavesEveryFlag) {
    qelxl::Worksheet& source = House();
    const Snapshot before = Take(source);
    frm_NextQFD d;
    // The first step starts from the up-down's 1, not from the 5 its box shows.
    Find<qel::gui::UpDown>(d, "sb_Max").StepUp();
    Model m = d.model();
    EXPECT_EQ(m.maxScore, "2");
    // Stepping an up-down leaves the mode that keeps the flags and switches to the score window,
    // without the radio button being clicked.
    EXPECT_FALSE(m.keep);
    EXPECT_EQ(m.status, "Number of Hows Selected: 1") << "only How 2 scores 1 to 2";
    d.but_Cancel_Click();
    // The status already counted by scores, yet the flags on the sheet are still those the user
    // set. Cancel therefore has nothing to undo.
    EXPECT_EQ(Flags(source), (std::vector<std::string>{"flow", "stop", "flow", "flow"}));
    EXPECT_EQ(Differences(before, Take(source)), std::vector<std::string>{});
}

TEST_F(NextQFDTest, RangeModeWritesTheFlagsOnceItBuilds) {
    qelxl::Worksheet& source = House();
    const Snapshot before = Take(source);
    frm_NextQFD d;
    Find<QRadioButton>(d, "ob_TechImportance").click();
    // The scores are 4, 2, 5 and 3, so a window of 2 to 4 takes Hows 1, 2 and 4 and drops How 3
    // with its 5. This differs from the flags on the sheet at Hows 2 and 3, which is what makes
    // the writing visible.
    Type(d, "tb_MinScore", "2");
    Type(d, "tb_MaxScore", "4");
    // Typing a window must not touch the sheet; the flags change only with the build below.
    EXPECT_EQ(Flags(source), (std::vector<std::string>{"flow", "stop", "flow", "flow"}));
    d.but_Create_Click();
    ASSERT_TRUE(Closed(d));
    EXPECT_EQ(Flags(source), (std::vector<std::string>{"flow", "flow", "stop", "flow"}));
    // Nothing else of the source changed: with the flags put back it is as before.
    Edit(source, [](qelxl::Worksheet& s, const Layout&) {
        // Row 24 is the flow row of a house with two Whats, and columns 11 and 12 are Hows 2 and
        // 3, the two flags the build changed. Restoring them lets the full snapshot comparison
        // cover the rest of the sheet.
        s.Cells(2 + 22, 11).SetValue("stop");
        s.Cells(2 + 22, 12).SetValue("flow");
    });
    EXPECT_EQ(Differences(before, Take(source)), std::vector<std::string>{});
    qelxl::Worksheet& next = book->Worksheets().Item("House (1)");
    EXPECT_EQ(next.Cells(9, 4).Value(), qel::Variant("Motor power"));
    EXPECT_EQ(next.Cells(10, 4).Value(), qel::Variant("Housing mass"));
    EXPECT_EQ(next.Cells(11, 4).Value(), qel::Variant("Noise"));
}

// What the score boxes make of typed text.
struct ScoreBoxCase {
    const char* name;
    // A list of pairs and not a map, because the order of typing matters: a minimum is judged
    // against the maximum standing at that moment.
    std::vector<std::pair<const char*, const char*>> typed; // box, text
    const char* minScore;
    const char* maxScore;
    // The up-downs' values, checked apart from the texts because the two can differ: an untouched
    // maximum shows 5 while its up-down is at 1.
    int minValue, maxValue;
    bool warned;
};

class ScoreBoxTest : public NextQFDTest, public ::testing::WithParamInterface<ScoreBoxCase> {};

TEST_P(ScoreBoxTest, BoxesAndUpDownsAgree) {
    House();
    frm_NextQFD d;
    for (const auto& [box, text] : GetParam().typed)
        Type(d, box, text);
    const Model m = d.model();
    EXPECT_EQ(m.minScore, GetParam().minScore);
    EXPECT_EQ(m.maxScore, GetParam().maxScore);
    EXPECT_EQ(m.minValue, GetParam().minValue);
    EXPECT_EQ(m.maxValue, GetParam().maxValue);
    // The whole list is compared, so a second warning for the same text would fail the test just
    // as a missing one would.
    if (GetParam().warned)
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Tavrin Warning: Please enter a number."});
    else
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ScoreBoxTest,
    ::testing::Values(
        ScoreBoxCase{"HalfDownToEven", {{"tb_MaxScore", "2.5"}}, "1", "2", 1, 2, false},
        ScoreBoxCase{"HalfUpToEven", {{"tb_MaxScore", "3.5"}}, "1", "4", 1, 4, false},
        ScoreBoxCase{"MinimumAboveMaximumTakesIt",
                     {{"tb_MaxScore", "3"}, {"tb_MinScore", "4"}},
                     "3",
                     "3",
                     3,
                     3,
                     false},
        ScoreBoxCase{
            "ComparedAsNumbers", {{"tb_MinScore", "4"}, {"tb_MaxScore", "05"}}, "4", "5", 4, 5, false},
        ScoreBoxCase{"NotANumber", {{"tb_MinScore", "x"}}, "1", "5", 1, 1, true}),
    [](const auto& p) { return p.param.name; });

// The matrices: which source row goes to which column.
struct MatrixCase {
    const char* destination;
    qelTavrin3::WorksheetType kind;
    long importance;                                  // column of Technical Importance
    // Any label other than "USL", "Target" or "LSL" is read from the Units row, so a new source
    // row needs its own branch in the test.
    std::vector<std::pair<const char*, long>> copied; // source row ("USL" ..) to column
    std::vector<long> noted;                          // columns given How 3's LSL note
};

class MatrixFlowTest : public NextQFDTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(MatrixFlowTest, TheFlowingHowsBecomeCriteria) {
    qelxl::Worksheet& source = House();
    // Taken while the house is still the current sheet. After the build Counts() would no longer
    // describe the source rows that the loop reads.
    const Layout l = Counts();
    const Snapshot before = Take(source);
    frm_NextQFD d;
    Destination(d, GetParam().destination);
    Tick(d, "cb_CopyComments");
    d.but_Create_Click();
    ASSERT_TRUE(Closed(d));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const std::string name = GetParam().destination;
    ASSERT_EQ(SheetNames(), (std::vector<std::string>{"House", name, "Start"}));
    qelxl::Worksheet& matrix = book->Worksheets().Item(name);
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &matrix);
    EXPECT_EQ(mi::GetWorksheetType(), GetParam().kind);
    EXPECT_EQ(mi::GetNumberofRows(), 3);
    // The flowing Hows by their number in the source. Criterion k lands in row k + 8, so How 3
    // becomes criterion 2 in row 10.
    const long hows[] = {1, 3, 4};
    for (long k = 1; k <= 3; ++k) {
        const long c = l.HowColumn(hows[k - 1]);
        SCOPED_TRACE("Criterion " + std::to_string(k));
        // Compared with the source cell and not with a fixed number, so the matrix must carry the
        // importance over without rounding or rescaling it.
        EXPECT_EQ(matrix.Cells(k + 8, GetParam().importance).Value(),
                  source.Cells(l.TechnicalImportanceRow(), c).Value());
        for (const auto& [row, column] : GetParam().copied) {
            const long from = std::string(row) == "USL"      ? l.USLRow()
                              : std::string(row) == "Target" ? l.TargetRow()
                              : std::string(row) == "LSL"    ? l.LSLRow()
                                                             : l.UnitsRow();
            EXPECT_EQ(matrix.Cells(k + 8, column).Value(), source.Cells(from, c).Value()) << row;
        }
    }
    EXPECT_EQ(matrix.Cells(10, 4).Formula(), AsWritten(matrix.Cells(10, 4), kHyperlink));
    EXPECT_EQ(matrix.Cells(9, 4).NoteText(), "at full load");
    // All the columns from 5 to 9 are looked at, not just the expected ones, so a note put on the
    // wrong column fails as well as one left out.
    for (long column = 5; column <= 9; ++column) {
        const bool noted =
            std::find(GetParam().noted.begin(), GetParam().noted.end(), column) != GetParam().noted.end();
        EXPECT_EQ(matrix.Cells(10, column).NoteText(), noted ? "fewest we could do" : "") << column;
    }
    EXPECT_EQ(Differences(before, Take(source)), std::vector<std::string>{});
}

// In the QEL matrix How 3 fills columns 5 to 9 of row 10 with 3, 30, 300, "unit 3" and 5, and its
// LSL note follows the LSL into column 5. Pugh and TOPSIS list no column for the LSL, so its note
// must not appear in them.
INSTANTIATE_TEST_SUITE_P(Matrices, MatrixFlowTest,
                         ::testing::Values(MatrixCase{"Pugh", qelTavrin3::qelPugh, 8, {}, {}},
                                           MatrixCase{"TOPSIS", qelTavrin3::qelTOPSIS, 9, {{"Units", 8}}, {}},
                                           MatrixCase{"QEL",
                                                      qelTavrin3::qelQELMatrix,
                                                      9,
                                                      {{"LSL", 5}, {"Target", 6}, {"USL", 7}, {"Units", 8}},
                                                      {5}}),
                         [](const auto& p) { return std::string(p.param.destination); });

// Refusals: a message, the dialog open, every worksheet unchanged.
struct FlowRefusalCase {
    const char* name;
    const char* typed;
    bool overwrite;
    bool noFlags;
    const char* message;
};

class FlowRefusalTest : public NextQFDTest, public ::testing::WithParamInterface<FlowRefusalCase> {};

TEST_P(FlowRefusalTest, SaysWhyAndChangesNothing) {
    House();
    NewQFD(1, 1, "Taken");
    qelxl::Worksheet& source = book->Worksheets().Item("House");
    // "Taken" was created last, so both the active sheet and the add-in's current sheet are
    // pointed back at the house before the dialog opens.
    user->ActivateSheet(source);
    qelTavrin3::State().ExcelWorksheet = &source;
    if (GetParam().noFlags)
        Edit(source, [](qelxl::Worksheet& s, const Layout& l) {
            for (long i = 1; i <= l.H; ++i)
                s.Cells(l.FlowRow(), l.HowColumn(i)).SetValue("stop");
        });
    // Taken after the flags were set to stop, so that the test's own edit does not count as a
    // change.
    const auto before = Everything();
    frm_NextQFD d;
    Type(d, "tb_Name", GetParam().typed);
    if (GetParam().overwrite) Tick(d, "cb_Overwrite");
    d.but_Create_Click();
    EXPECT_FALSE(Closed(d));
    // Exactly one message is allowed. With Overwrite ticked and the source's own name typed, the
    // refusal must come without the overwrite question being asked first.
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Tavrin Warning: ") + GetParam().message});
    EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Names, FlowRefusalTest,
    ::testing::Values(
        FlowRefusalCase{"SourceNameEvenWithOverwrite", "House", true, false,
                        "New worksheet name cannot be the same as the active QFD worksheet."},
        FlowRefusalCase{"SourceNameInOtherCase", "HOUSE", true, false,
                        "New worksheet name cannot be the same as the active QFD worksheet."},
        FlowRefusalCase{
            "TakenWithoutOverwrite", "Taken", false, false,
            "Worksheet name already exists.\n\nEither change the worksheet name or select Overwrite."},
        FlowRefusalCase{"NoHowFlaggedFlowInLowerCase", "Next", false, true,
                        "No Hows pass the selected filter.  Cannot create the next QFD Level."}),
    [](const auto& p) { return p.param.name; });

class DeclinedOverwriteTest : public NextQFDTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeclinedOverwriteTest, NoToOverwriteBuildsNothing) {
    House();
    NewQFD(1, 1, "Taken");
    qelxl::Worksheet& source = book->Worksheets().Item("House");
    user->ActivateSheet(source);
    qelTavrin3::State().ExcelWorksheet = &source;
    const auto before = Everything();
    frm_NextQFD d;
    Destination(d, GetParam());
    Type(d, "tb_Name", "Taken");
    Tick(d, "cb_Overwrite");
    // The answer has to be set before Create is clicked, because the question is raised inside
    // that call.
    boxes->Answer(qel::vbNo);
    d.but_Create_Click();
    // One box only: declining is the user's choice and must not be followed by a warning or an
    // error report.
    EXPECT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().answer, qel::vbNo);
    EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &source);
}

INSTANTIATE_TEST_SUITE_P(Destinations, DeclinedOverwriteTest, ::testing::Values("QFD", "Pugh"),
                         [](const auto& p) { return std::string(p.param); });

// The builds called on their own (as the dialog's procedures of those names
// are) refuse the source's name too: overwriting it would delete what they copy.
class SourceNameTest : public NextQFDTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SourceNameTest, ABuildOnItsOwnNeverOverwritesTheSource) {
    namespace nq = qelTavrin3::m_NextQFD;
    House();
    qelxl::Worksheet& source = book->Worksheets().Item("House");
    user->ActivateSheet(source);
    qelTavrin3::State().ExcelWorksheet = &source;
    const auto before = Everything();
    nq::Request r;
    r.destination = GetParam();
    r.name = "hOUSE";
    r.overwrite = true;
    // No question is expected here. Should a build ask one all the same, this Yes would let it go
    // ahead, and the comparison of the workbook would show the damage.
    boxes->Answer(qel::vbYes);
    const std::vector<long> hows = nq::FlowingHows(source, std::nullopt);
    // The QFD and the matrices have separate build functions, so each must refuse the name itself.
    // Testing one says nothing about the other.
    const nq::Outcome outcome = r.destination == "QFD"
                                    ? nq::CreateNextQFD(r, hows)
                                    : nq::CreateNextSelection(r, hows, qelTavrin3::qelPugh);
    EXPECT_EQ(outcome, nq::Outcome::RefusedName);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Tavrin Warning: New worksheet name cannot be the same as the "
                                       "active QFD worksheet."});
    EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &source);
}

INSTANTIATE_TEST_SUITE_P(Destinations, SourceNameTest, ::testing::Values("QFD", "Pugh"),
                         [](const auto& p) { return std::string(p.param); });

// Yes to the overwrite, then a build that fails once its sheet exists (an
// array formula of the user's across two Whats keeps the copy's Whats from
// being deleted; the matrix does not take its criteria): the sheet of that
// name is still there as it was, since it goes only once its successor is
// built. Built, the new sheet takes its name after the source and is the
// current one.
struct ReplacementCase {
    const char* destination;
    bool fails;
};
void PrintTo(const ReplacementCase& c, std::ostream* os) {
    *os << c.destination << (c.fails ? " failing" : " built");
}

class ReplacementTest : public NextQFDTest, public ::testing::WithParamInterface<ReplacementCase> {};

TEST_P(ReplacementTest, TheOldSheetGoesOnlyOnceTheNewOneIsBuilt) {
    const ReplacementCase& c = GetParam();
    House();
    NewQFD(1, 1, "Taken");
    qelxl::Worksheet& source = book->Worksheets().Item("House");
    // AZ9:AZ10 spans rows 9 and 10, the rows of the house's two Whats, as one array.
    if (c.fails && std::string(c.destination) == "QFD")
        Edit(source, [](qelxl::Worksheet& s, const Layout&) { s.Range("AZ9:AZ10").SetFormulaArray("=1"); });
    if (c.fails && std::string(c.destination) == "Pugh") qelTavrin3::Services().AddCriterion = [](long, bool&) {};
    user->ActivateSheet(source);
    qelTavrin3::State().ExcelWorksheet = &source;
    // The snapshot follows the setup, so the array formula put into the source belongs to the
    // expected state.
    const auto before = Everything();
    frm_NextQFD d;
    Destination(d, c.destination);
    Type(d, "tb_Name", "Taken");
    Tick(d, "cb_Overwrite");
    boxes->Answer(qel::vbYes);
    d.but_Create_Click();
    if (c.fails) {
        // The failure must have been reported from some procedure. Which one is left open, because
        // the two destinations fail in different places.
        EXPECT_NE(LastProcedure(), "");
        // This covers both promises at once: the old "Taken" is unchanged, and no partly built
        // sheet remains under another name.
        EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
        EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &source);
        return;
    }
    EXPECT_EQ(LastProcedure(), "");
    // One sheet named "Taken" and no fourth sheet: the old one is gone, and no working name is
    // left over from the build.
    ASSERT_EQ(SheetNames(), (std::vector<std::string>{"House", "Taken", "Start"}));
    qelxl::Worksheet& built = book->Worksheets().Item("Taken");
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &built);
    EXPECT_EQ(&book->ActiveSheet(), &built);
    EXPECT_EQ(mi::GetWorksheetType(),
              std::string(c.destination) == "QFD" ? qelTavrin3::qelQFD : qelTavrin3::qelPugh);
}

INSTANTIATE_TEST_SUITE_P(Destinations, ReplacementTest,
                         ::testing::Values(ReplacementCase{"QFD", true}, ReplacementCase{"Pugh", true},
                                           ReplacementCase{"QFD", false}, ReplacementCase{"Pugh", false}),
                         [](const auto& p) {
                             // gtest needs unique parameter names made of letters, digits and
                             // underscores. Each destination occurs twice, so the outcome is
                             // added, giving for example QFDFailing and QFDBuilt.
                             return std::string(p.param.destination) + (p.param.fails ? "Failing" : "Built");
                         });

TEST_F(NextQFDTest, OverwriteYesReplacesTheSheetOfThatName) {
    House();
    NewQFD(1, 1, "Taken");
    qelxl::Worksheet& source = book->Worksheets().Item("House");
    user->ActivateSheet(source);
    qelTavrin3::State().ExcelWorksheet = &source;
    frm_NextQFD d;
    Type(d, "tb_Name", "Taken");
    Tick(d, "cb_Overwrite");
    boxes->Answer(qel::vbYes);
    d.but_Create_Click();
    EXPECT_EQ(
        Boxes(),
        std::vector<std::string>{
            "Tavrin Warning: Overwrite existing worksheet named Taken?\nThis operation cannot be undone."});
    ASSERT_EQ(SheetNames(), (std::vector<std::string>{"House", "Taken", "Start"}));
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &book->Worksheets().Item("Taken"));
    // The old "Taken" had one What. Three rows show that the sheet now under that name was built
    // from the three flowing Hows.
    EXPECT_EQ(mi::GetNumberofRows(), 3);
}

TEST_F(NextQFDTest, ExportOfALongNameTwiceFitsTheSheetNameLimit) {
    const std::string thirty = "Card wallet house of quality 1";
    // Guards the arithmetic of the test: at 30 characters the name itself fits the limit of 31 but
    // leaves no room for a suffix.
    ASSERT_EQ(thirty.size(), 30u);
    qelxl::Worksheet& source = NewQFD(2, 2, thirty);
    const Snapshot before = Take(source);
    // A successful export closes the dialog, so each round opens a new one. The second exports the
    // house again and not the first copy, because the source stays the add-in's current sheet.
    for (int round = 0; round < 2; ++round) {
        frm_NextQFD d;
        boxes->Answer(qel::vbOK);
        d.but_Export_Click();
        EXPECT_TRUE(Closed(d));
    }
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbOKCancel | qel::vbExclamation);
    // The source, its two copies and "Start".
    ASSERT_EQ(book->Worksheets().Count(), 4);
    // Each copy right after the source: the later one first.
    const std::string first = book->Worksheets().Item(3L).GetName();
    const std::string second = book->Worksheets().Item(2L).GetName();
    // The stem is cut to make room for the suffix: 25 characters and the 5 of " |EX|" make 30. The
    // second copy needs 4 more for " (1)", so its stem drops to 22 and the name comes to exactly
    // 31.
    EXPECT_EQ(first, "Card wallet house of qual |EX|");
    EXPECT_EQ(second, "Card wallet house of q |EX| (1)");
    EXPECT_LE(second.size(), 31u);
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &source);
    EXPECT_EQ(Differences(before, Take(source)), std::vector<std::string>{});

    qelxl::Worksheet& copy = book->Worksheets().Item(first);
    EXPECT_FALSE(copy.ProtectContents());
    EXPECT_EQ(copy.Names().Find("qelWorksheetType"), nullptr);
    EXPECT_NE(copy.Names().Find("qelNumberofRows"), nullptr) << "other hidden names stay";
    // One importance cell and two relationship cells. Their input rules must be gone from the
    // copy.
    for (auto [r, c] : {std::pair{9L, 9L}, std::pair{9L, 10L}, std::pair{10L, 11L}})
        EXPECT_EQ(copy.Objects().Validation.At(r, c), nullptr) << r << "," << c;
    const qelxl::Shape& roof = copy.Shapes().Item("Roof");
    EXPECT_EQ(roof.TextFrame.Text, "EXPORTED");
    const qelxl::FontFormat font = roof.TextFrame.FontAt(1);
    EXPECT_EQ(font.Color, qelxl::RGB(255, 0, 0));
    EXPECT_TRUE(font.Bold);
    EXPECT_EQ(font.Size, 12);
    EXPECT_EQ(roof.TextFrame.HorizontalAlignment, qelxl::xlCenter);
    EXPECT_EQ(roof.Line.ForeColor.RGB, qelxl::RGB(255, 0, 0));
    EXPECT_EQ(roof.Line.Weight, 2.0f);
    // The copy keeps its cell formulas; it is not flattened to values.
    EXPECT_EQ(copy.Cells(9, 4).Formula(), source.Cells(9, 4).Formula());
}

TEST_F(NextQFDTest, ExportCancelledCopiesNothing) {
    House();
    const auto before = Everything();
    frm_NextQFD d;
    boxes->Answer(qel::vbCancel);
    d.but_Export_Click();
    // Cancelling the warning returns to the open dialog, so the user can still choose something
    // else.
    EXPECT_FALSE(Closed(d));
    EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
}

// A source protected with another password than the setting's: its copy
// cannot be opened for the export's changes.
TEST_F(NextQFDTest, ExportWhoseCopyFailsIsReportedOnceAndLeavesNothingBehind) {
    qelxl::Worksheet& source = House();
    // The sheet is unprotected with the add-in's own password first, since it could not be
    // protected afresh under another one while that still holds.
    source.Unprotect(qelTavrin3::WorksheetPassword());
    source.Protect("another password", true, true, true, true);
    const auto before = Everything();
    const std::vector<std::string> sheets = SheetNames();
    frm_NextQFD d;
    boxes->Answer(qel::vbOK);
    d.but_Export_Click();
    EXPECT_FALSE(Closed(d));
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_NextQFD.but_Export_Click");
    // The export's warning, then the one report.
    EXPECT_EQ(boxes->Count(), 2u);
    // Changed() ignores the order of the sheets, so the list of names is compared separately.
    EXPECT_EQ(SheetNames(), sheets);
    EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &source);
    // The copy must not stay in front after the failure: the user is returned to the sheet the
    // export started from.
    EXPECT_EQ(&book->ActiveSheet(), &source);
}

// The pictures a person looks at: the next QFD level and an export copy.
TEST_F(NextQFDTest, PicturesOfTheNextLevelAndTheExportCopy) {
    qelxl::Worksheet& source = House();
    for (const char* picture : {"next-qfd.png", "export-copy.png"}) {
        frm_NextQFD d;
        if (std::string(picture) == "next-qfd.png") {
            d.but_Create_Click();
        } else {
            boxes->Answer(qel::vbOK);
            d.but_Export_Click();
        }
        ASSERT_TRUE(Closed(d)) << picture;
        // After an export the copy is the active sheet although the add-in's current sheet is
        // still the source, so the result is found through the workbook and not through State().
        qelxl::Worksheet& made = book->ActiveSheet();
        ASSERT_NE(&made, &source);
        // Three flowing Hows become three Whats of one How; the copy keeps 2 by 4.
        const bool next = std::string(picture) == "next-qfd.png";
        Layout l;
        l.W = next ? 3 : 2;
        l.H = next ? 1 : 4;
        const std::filesystem::path file = addintest::ArtefactDir("user-templates") / picture;
        // Removing an earlier picture makes the check below depend on this run's output. A file
        // that does not exist is not an error for remove.
        std::filesystem::remove(file);
        // The picture runs from the first cell to one row below the last block and as far right as
        // the first user column.
        qel::sheetview::WritePng(made, qelxl::Area{1, 1, l.LastBlockRow() + 1, l.UserColumn(1)},
                                 file.string());
        EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull()) << picture;
        // The next round must start from the house again. Without this the export would work on
        // the level just built, and the layout of 2 by 4 would be wrong.
        user->ActivateSheet(source);
        qelTavrin3::State().ExcelWorksheet = &source;
    }
}

} // namespace
} // namespace templatestest
