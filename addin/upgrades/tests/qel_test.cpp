// Qel scoring matrices of older releases: the in-place update of 3.0 to 3.2
// and the rebuild of release 2.x.
#include "upgrades_fixture.h"

#include "qelTavrin3/Settings.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"

namespace upgradetest {
namespace {

using seltest::QELLayout;

// The range begins one column right of I, at J, and is qelNumberofColumns wide. IF turns blank
// cells into FALSE, which MAX skips in an array, and VALUE turns entries kept as text into
// numbers, so 4, blank, 7 gives 7. The result is empty text under "1-PNC", and also where an entry
// is no number, because VALUE then fails and ISERROR catches it.
const char* const kMaxRow9 = "=IF(OR($V9=\"1-PNC\",ISERROR(MAX(IF(ISBLANK(OFFSET(I$9,0,1,1,"
                             "qelNumberofColumns))=FALSE,VALUE(OFFSET(I$9,0,1,1,"
                             "qelNumberofColumns)))))=TRUE),\"\",MAX(IF(ISBLANK(OFFSET(I$9,0,1,1,"
                             "qelNumberofColumns))=FALSE,VALUE(OFFSET(I$9,0,"
                             "1,1,qelNumberofColumns)))))";
// An entry is refused when two things hold together: it is no number, and the method in column V
// is not "1-PNC". J9 is relative and $V9 keeps its column, so each option cell tests itself
// against the method of its own row.
const char* const kRule = "=if(and(isnumber(value(J9))=false, $V9 <>\"1-PNC\"),false,true)";

// Both calls have to change, the one inside ISERROR and the one that gives the result. Searching
// on from the same place is enough, since the replaced text no longer matches and has the same
// length.
std::string MinOf(std::string f) {
    for (std::size_t at = f.find("MAX("); at != std::string::npos; at = f.find("MAX(", at))
        f.replace(at, 3, "MIN");
    return f;
}

// Keeps the first two characters of each reference and puts the new row behind them: for row 10,
// "$V9" becomes "$V10" and "I$9" becomes "I$10".
std::string OnRow(std::string f, long row) {
    for (const char* from : {"$V9", "I$9"}) {
        std::string to = std::string(from, 2) + std::to_string(row);
        // The search goes on behind the inserted text. For row 9 the replacement equals the text
        // searched for, and starting again at the same place would never end.
        for (std::size_t at = f.find(from); at != std::string::npos; at = f.find(from, at + to.size()))
            f.replace(at, 3, to);
    }
    return f;
}

class Qel3 : public UpgradeTest {
protected:
    // A matrix of 2 criteria and 12 options as release 3.1 left it: stamped,
    // no entry rule on the options, range formulas of its own.
    qelxl::Worksheet& OldMatrix() {
        qelxl::Worksheet& ws = NewMatrix(qelTavrin3::qelQELMatrix, 2, 12, "Scores");
        const QELLayout l{{2, 12}};
        ws.Unprotect(qelTavrin3::WorksheetPassword());
        // Columns 10 to 21 are the 12 options. NewMatrix makes a current matrix, so the rule and
        // the text format are taken away for the update to put back.
        ws.Range(ws.Cells(9, 10), ws.Cells(10, 21)).Validation().Delete();
        ws.Range(ws.Cells(9, 10), ws.Cells(10, 21)).SetNumberFormat("General");
        for (long r : {9L, 10L}) {
            // The minimum column gets MAX and the maximum column MIN, each over column J alone, so
            // a formula the update failed to replace cannot pass for the new one.
            ws.Cells(r, l.MinimumColumn()).SetFormulaArray("=MAX(J" + std::to_string(r) + ")");
            ws.Cells(r, l.MaximumColumn()).SetFormulaArray("=MIN(J" + std::to_string(r) + ")");
            // Both rows get the same 4 and 7 with column 11 left blank between them. Row 9 must
            // skip the gap, while row 10 must show nothing in spite of its numbers, because its
            // method is set to "1-PNC" below.
            ws.Cells(r, 10).SetValue("4");
            ws.Cells(r, 12).SetValue("7");
        }
        ws.Cells(10, l.ScoreMethodColumn()).SetValue("1-PNC");
        ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, false);
        oldsheets::Stamp(ws, "3.1.0");
        return ws;
    }
};

TEST_F(Qel3, CalculateUpdatesTheMatrixInPlaceOnce) {
    qelxl::Worksheet& ws = Current(OldMatrix());
    const QELLayout l{{2, 12}};
    // Updated, the matrix is checked: without names for its Criteria the
    // check refuses, and Calculate shows why.
    EXPECT_EQ(WithModal([&] { tavrin->Calculate(); }), "frm_QELCheck");
    // front() on an empty vector is undefined, so the test stops here if no box was shown. The
    // first box must be the offer to update, ahead of anything the check says.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().front(), M2("3.1"));
    EXPECT_EQ(LastProcedure(), "");
    // One workbook and the same sheet object: this update works on the user's own sheet, unlike
    // the rebuild of release 2.x.
    EXPECT_EQ(Workbooks(), 1);
    EXPECT_EQ(&Sheet(), &ws);

    EXPECT_EQ(ws.Cells(9, l.MaximumColumn()).FormulaArray(), kMaxRow9);
    EXPECT_EQ(ws.Cells(9, l.MinimumColumn()).FormulaArray(), MinOf(kMaxRow9));
    EXPECT_EQ(ws.Cells(10, l.MaximumColumn()).FormulaArray(), OnRow(kMaxRow9, 10));
    EXPECT_EQ(ws.Cells(10, l.MinimumColumn()).FormulaArray(), OnRow(MinOf(kMaxRow9), 10));
    // The formula tests a whole range with ISBLANK, cell by cell, so it has to be stored as an
    // array formula.
    EXPECT_TRUE(ws.Cells(9, l.MaximumColumn()).HasArray());
    EXPECT_EQ(ws.Cells(9, 10).Validation().Formula1(), kRule);
    // One rule over the block, read at each cell with its own address and row
    // (the engine writes a moved formula back in its own spelling).
    EXPECT_EQ(ws.Cells(10, 21).Validation().Formula1(),
              "=IF(AND(ISNUMBER(VALUE(U10))=FALSE,$V10<>\"1-PNC\"),FALSE,TRUE)");
    // The four corners of the block stand for all of it: first and last option in both rows.
    for (long r : {9L, 10L})
        for (long c : {10L, 21L}) {
            const qelxl::Validation& rule = ws.Cells(r, c).Validation().Rule();
            EXPECT_EQ(rule.Type, qelxl::xlValidateCustom);
            EXPECT_EQ(rule.AlertStyle, qelxl::xlValidAlertStop);
            EXPECT_EQ(rule.ErrorTitle, "Qel Data Entry Error");
            EXPECT_EQ(rule.ErrorMessage, "Cell must contain a number.");
            // "@" is the text format, which keeps entries as typed. That is why the rule and the
            // range formulas go through VALUE.
            EXPECT_EQ(ws.Cells(r, c).NumberFormat(), "@");
        }

    // 4, blank, 7: the largest and the smallest; nothing under "1-PNC".
    EXPECT_EQ(Text(ws, 9, l.MaximumColumn()), "7");
    EXPECT_EQ(Text(ws, 9, l.MinimumColumn()), "4");
    EXPECT_EQ(Text(ws, 10, l.MaximumColumn()), "");
    EXPECT_EQ(Text(ws, 10, l.MinimumColumn()), "");

    EXPECT_EQ(qelcommon::m_Interface::ReadTextSetting(ws, "qelTavrinVersion"), "3.10.395");
    EXPECT_TRUE(ws.ProtectContents());
    // Protection alone is not enough: in this mode macros can still write to the sheet while the
    // user cannot.
    EXPECT_TRUE(ws.ProtectionMode()) << "protected for the user interface only";
    EXPECT_TRUE(app.EnableEvents());

    // A word is refused where the method wants numbers, accepted under "1-PNC".
    const std::size_t shown = boxes->Count();
    // Row 9 has a method that wants numbers, so the word is turned away, the cell stays empty and
    // one more box appears. Row 10 takes the same word, because its V cell holds "1-PNC".
    EXPECT_EQ(Type(9, 11, "plenty"), qelxl::EntryResult::Retry);
    EXPECT_EQ(Text(ws, 9, 11), "");
    ASSERT_EQ(boxes->Count(), shown + 1);
    EXPECT_EQ(Boxes().back(), "Qel Data Entry Error: Cell must contain a number.");
    EXPECT_EQ(Type(10, 11, "plenty"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(Type(9, 11, "5"), qelxl::EntryResult::Accepted);

    // The stamp is current: the next command offers nothing.
    const std::size_t after = boxes->Count();
    // Taken after the accepted entries, so the comparison below covers the second version check
    // and nothing else.
    const qfdtest::Snapshot updated = qfdtest::Take(ws);
    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    EXPECT_EQ(boxes->Count(), after);
    EXPECT_TRUE(qfdtest::Differences(updated, qfdtest::Take(ws)).empty());
}

// Calling the routine directly goes round the version stamp, which would otherwise keep the second
// run from happening. What is tested is that the update itself gives the same sheet when it starts
// from its own result.
TEST_F(Qel3, ASecondRunChangesNothing) {
    qelxl::Worksheet& ws = Current(OldMatrix());
    qelTavrin3::m_Update::UpdateQEL3Worksheet();
    const qfdtest::Snapshot once = qfdtest::Take(ws);
    qelTavrin3::m_Update::UpdateQEL3Worksheet();
    for (const std::string& d : qfdtest::Differences(once, qfdtest::Take(ws)))
        ADD_FAILURE() << d;
    EXPECT_EQ(LastProcedure(), "");
}

TEST_F(Qel3, AFailureLeavesEventsOnAndTheStampOld) {
    qelxl::Worksheet& ws = Current(OldMatrix());
    // With a count of 0 columns the update cannot finish. The stamp has to stay at 3.1.0, since a
    // current stamp would stop the sheet from being offered for update again.
    qelcommon::m_Interface::AddSetting(ws, "qelNumberofColumns", "=0");
    qelTavrin3::m_Update::UpdateQEL3Worksheet();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Update.UpdateQEL3Worksheet");
    EXPECT_TRUE(app.EnableEvents());
    EXPECT_EQ(qelcommon::m_Interface::ReadTextSetting(ws, "qelTavrinVersion"), "3.1.0");
}

// An in-place update that fails once the sheet is unprotected (its count of
// Hows or Options runs past the last column) leaves it protected again, with
// events on, as the user had it.
struct InPlaceFailure;
// The struct is declared ahead because the two types need each other: the class takes it as its
// parameter type, and the struct holds a pointer to a member of the class. House and Matrix are
// public so that the list of cases below can take their addresses.
class InPlaceFailureTest : public UpgradeTest, public ::testing::WithParamInterface<InPlaceFailure> {
public:
    qelxl::Worksheet& House() { return NewQFD(2, 3, "House"); }
    qelxl::Worksheet& Matrix() { return NewMatrix(qelTavrin3::qelQELMatrix, 2, 3, "Scores"); }
};
// make is a pointer to a member function because the sheets are built with the fixture's own
// helpers. It is called through the running test as (this->*c.make)(). update is a plain function,
// and procedure is the name it must report when it fails.
struct InPlaceFailure {
    const char* name;
    qelxl::Worksheet& (InPlaceFailureTest::*make)();
    void (*update)();
    const char* procedure;
};
void PrintTo(const InPlaceFailure& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(InPlaceFailureTest, ProtectsTheSheetAgainWithEventsOn) {
    const InPlaceFailure& c = GetParam();
    qelxl::Worksheet& ws = Current((this->*c.make)());
    oldsheets::Stamp(ws, "3.1.0");
    // An Excel worksheet has 16,384 columns, so a count of 20000 leads past the edge. It is set
    // after the sheet has been built with its true count of 3.
    qelcommon::m_Interface::AddSetting(ws, "qelNumberofColumns", "=20000");
    // Without this the protection check after the update would say nothing about protecting the
    // sheet again.
    ASSERT_TRUE(ws.ProtectContents());
    c.update();
    EXPECT_EQ(LastProcedure(), c.procedure);
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(app.EnableEvents());
    EXPECT_EQ(qelcommon::m_Interface::ReadTextSetting(ws, "qelTavrinVersion"), "3.1.0");
}

INSTANTIATE_TEST_SUITE_P(Kinds, InPlaceFailureTest,
                         ::testing::Values(InPlaceFailure{"House", &InPlaceFailureTest::House,
                                                          qelTavrin3::m_Update::UpdateQFD3Worksheet,
                                                          "qelTavrin3.m_Update.UpdateQFD3Worksheet"},
                                           InPlaceFailure{"QelMatrix", &InPlaceFailureTest::Matrix,
                                                          qelTavrin3::m_Update::UpdateQEL3Worksheet,
                                                          "qelTavrin3.m_Update.UpdateQEL3Worksheet"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Release 2.x

class Qel2 : public UpgradeTest {
protected:
    // 3 criteria and 4 options, each cell telling where it came from.
    qelxl::Worksheet& OldMatrix() {
        const oldsheets::OldQELLayout l{3, 4};
        qelxl::Worksheet& ws = oldsheets::AddOldQEL(*book, "Scores", l);
        for (long i = 1; i <= l.n; ++i) {
            const long r = l.CriterionRow(i);
            const std::string s = std::to_string(i);
            ws.Cells(r, 3).SetValue(static_cast<double>(i));
            ws.Cells(r, 4).SetValue("Criterion " + s);
            // The three limits are multiples of 10, 20 and 30, so each value names its column:
            // criterion 2 has 20, 40 and 60. They do not form a sensible tolerance range, and the
            // rebuild does not mind.
            ws.Cells(r, 5).SetValue(10.0 * static_cast<double>(i)); // USL
            ws.Cells(r, 6).SetValue(20.0 * static_cast<double>(i)); // target
            ws.Cells(r, 7).SetValue(30.0 * static_cast<double>(i)); // LSL
            ws.Cells(r, 8).SetValue(static_cast<double>(i + 1));    // importance
            ws.Cells(r, l.ScoreMethodColumn()).SetValue(i == 3 ? "1-PNC" : "maximize");
            // The text gives criterion and option, so "2.3" found in any other place shows a row
            // or column mix-up.
            for (long j = 1; j <= l.m; ++j)
                ws.Cells(r, l.OptionColumn(j)).SetValue(s + "." + std::to_string(j));
        }
        // Replaces the "3.2" of criterion 3, option 2 with an entry that is no single number.
        // Criterion 3 uses "1-PNC", where such text is allowed.
        ws.Cells(11, l.OptionColumn(2)).SetValue("12;3");
        for (long j = 1; j <= l.m; ++j) {
            ws.Cells(7, l.OptionColumn(j)).SetValue(static_cast<double>(j));
            ws.Cells(8, l.OptionColumn(j)).SetValue("Option " + std::to_string(j));
        }
        // The title alone is changed. The other two boxes keep the texts AddOldQEL gave them,
        // which the rebuild test looks for as "old Project" and "old Name".
        ws.Shapes().TextBoxes("TB_Title").TextFrame.SetText("Motor choice");
        return ws;
    }
};

TEST_F(Qel2, RebuildsInANewWorkbookWithTheColumnsInTheirNewPlaces) {
    qelxl::Worksheet& old = Current(OldMatrix());
    const qfdtest::Snapshot before = qfdtest::Take(old);
    boxes->Answer(qel::vbYes);
    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kQ1});
    EXPECT_EQ(LastProcedure(), "");
    ASSERT_EQ(Workbooks(), 2);

    qelxl::Worksheet& ws = Sheet();
    ASSERT_NE(&ws, &old);
    EXPECT_EQ(ws.GetName(), "Scores");
    // The new sheet must belong to the second workbook. Its name alone would not show this, since
    // both sheets are called "Scores".
    EXPECT_EQ(&ws.Parent(), &app.GetWorkbooks().Item(2L));
    EXPECT_EQ(qelTavrin3::m_Interface::GetWorksheetType(), qelTavrin3::qelQELMatrix);
    const QELLayout l{{3, 4}};
    EXPECT_EQ(Counts().n, 3);
    EXPECT_EQ(Counts().m, 4);
    for (const std::string& s : seltest::Invariants(ws))
        ADD_FAILURE() << s;
    // USL, target, LSL of the old row 9 (10, 20, 30) become LSL, target, USL.
    EXPECT_EQ(Text(ws, 9, QELLayout::kLSLColumn), "30");
    EXPECT_EQ(Text(ws, 9, QELLayout::kTargetColumn), "20");
    EXPECT_EQ(Text(ws, 9, QELLayout::kUSLColumn), "10");
    for (long i = 1; i <= 3; ++i) {
        const long r = l.CriterionRow(i);
        const std::string s = std::to_string(i);
        EXPECT_EQ(Text(ws, r, 3), s);
        EXPECT_EQ(Text(ws, r, 4), "Criterion " + s);
        EXPECT_EQ(Text(ws, r, QELLayout::kLSLColumn), std::to_string(30 * i));
        EXPECT_EQ(Text(ws, r, QELLayout::kUSLColumn), std::to_string(10 * i));
        EXPECT_EQ(Text(ws, r, QELLayout::kUnitsColumn), "") << "units as the template has them";
        EXPECT_EQ(Text(ws, r, QELLayout::kImportanceColumn), std::to_string(i + 1));
        EXPECT_EQ(Text(ws, r, l.ScoreMethodColumn()), i == 3 ? "1-PNC" : "maximize");
        for (long j = 1; j <= 4; ++j) {
            // This cell holds "12;3" and is checked after the loop.
            if (i == 3 && j == 2) continue;
            EXPECT_EQ(Text(ws, r, l.OptionColumn(j)), s + "." + std::to_string(j));
        }
    }
    EXPECT_EQ(Text(ws, 11, l.OptionColumn(2)), "12;3");
    for (long j = 1; j <= 4; ++j) {
        EXPECT_EQ(Text(ws, 7, l.OptionColumn(j)), std::to_string(j));
        EXPECT_EQ(Text(ws, 8, l.OptionColumn(j)), "Option " + std::to_string(j));
    }
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Title").TextFrame.Text, "Motor choice");
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Project").TextFrame.Text, "old Project");
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Name").TextFrame.Text, "old Name");
    EXPECT_TRUE(qelTavrin3::m_Interface::GetAutoCalculate());
    EXPECT_EQ(qelcommon::m_Interface::ReadTextSetting(ws, "qelTavrinVersion"), "3.10.395");
    EXPECT_TRUE(app.ScreenUpdating());

    // The user's sheet is as it was, in its own workbook under its own name.
    EXPECT_EQ(&old.Parent(), book);
    EXPECT_EQ(old.GetName(), "Scores");
    for (const std::string& d : qfdtest::Differences(before, qfdtest::Take(old)))
        ADD_FAILURE() << d;
}

TEST_F(Qel2, WithoutTheTemplateNothingIsWrittenAnywhere) {
    qelxl::Worksheet& old = Current(OldMatrix());
    const qfdtest::Snapshot before = qfdtest::Take(old);
    // The new matrix is made from this sheet of the add-in's book, so the update has nothing to
    // start from. It must leave one workbook, the same current sheet and the same two worksheets
    // in the user's book.
    addin->Book().Worksheets().Item("template_QEL").Delete();
    qelTavrin3::m_Update::UpdateQELWorksheet();
    EXPECT_EQ(Workbooks(), 1);
    EXPECT_EQ(&Sheet(), &old);
    EXPECT_EQ(book->Worksheets().Count(), 2);
    EXPECT_TRUE(app.ScreenUpdating());
    for (const std::string& d : qfdtest::Differences(before, qfdtest::Take(old)))
        ADD_FAILURE() << d;
}

TEST_F(Qel2, AFailureWhileWritingSwitchesTheScreenBackOn) {
    Current(OldMatrix());
    // The new matrix lacks a text box the old texts go into.
    addin->Book().Worksheets().Item("template_QEL").Shapes().TextBoxes("TB_Project").Delete();
    qelTavrin3::m_Update::UpdateQELWorksheet();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Update.UpdateQELWorksheet");
    // Unlike the cases of Qel2Bad, this failure comes late: the new workbook already exists when
    // the missing text box is reached, and it stays open. What must be undone is the switched-off
    // screen, events and calculation.
    EXPECT_EQ(Workbooks(), 2);
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_TRUE(app.EnableEvents());
    // The new matrix calculates again.
    EXPECT_NE(&Sheet(), &book->Worksheets().Item(1L));
    // The setting is read from the current sheet, so the line above first makes sure that this is
    // not the old one.
    EXPECT_TRUE(qelTavrin3::m_Interface::GetAutoCalculate());
}

// A row of 0 means that no cell is changed. The test then deletes the TB_Name box, and column and
// value are ignored.
struct BadCell {
    const char* name;
    long row, column;
    qel::Variant value;
};
void PrintTo(const BadCell& c, std::ostream* os) {
    *os << c.name;
}
class Qel2Bad : public Qel2, public ::testing::WithParamInterface<BadCell> {};

TEST_P(Qel2Bad, FailsBeforeAnythingIsMade) {
    qelxl::Worksheet& old = Current(OldMatrix());
    const BadCell& c = GetParam();
    if (c.row)
        old.Cells(c.row, c.column).SetValue(c.value);
    else
        old.Shapes().TextBoxes("TB_Name").Delete();
    // Taken after the damage is done, so any difference found later comes from the update.
    const qfdtest::Snapshot before = qfdtest::Take(old);
    qelTavrin3::m_Update::UpdateQELWorksheet();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Update.UpdateQELWorksheet");
    EXPECT_EQ(Workbooks(), 1);
    EXPECT_EQ(&Sheet(), &old);
    EXPECT_TRUE(app.ScreenUpdating());
    for (const std::string& d : qfdtest::Differences(before, qfdtest::Take(old)))
        ADD_FAILURE() << d;
}

// A1 holds the number of criteria and A2 the number of options. An empty count, a count of 0, a
// count in words, an error value in an option cell and a missing text box must all be noticed
// while the old sheet is being read, before a workbook is made.
INSTANTIATE_TEST_SUITE_P(Cells, Qel2Bad,
                         ::testing::Values(BadCell{"EmptyCriteriaCount", 1, 1, qel::Variant()},
                                           BadCell{"NoOptions", 2, 1, qel::Variant(0.0)},
                                           BadCell{"CountInWords", 1, 1, qel::Variant("three")},
                                           BadCell{"ErrorValueAmongTheOptions", 10, 10,
                                                   qel::Variant(qel::CellError{qelxl::xlErrDiv0})},
                                           BadCell{"MissingOwnerBox", 0, 0, qel::Variant()}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace upgradetest
