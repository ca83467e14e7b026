// The retired What Importance and Criterion Importance worksheets, copied
// into AHP/Importance worksheets.
#include "upgrades_fixture.h"

#include "qelTavrin3/ImportanceLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Update.h"

#include "common/WorksheetSettings.h"

namespace upgradetest {
namespace {

using AHP = qelTavrin3::m_Importance::Layout;

// Old and ExpectCopied count through the lower triangle in the same row by row order from 2, so no
// table of expected values is needed: a(2, 1) is 2, a(3, 1) is 3, a(3, 2) is 4 and a(4, 3) would
// be 7. A change to one loop must be made in the other too.
class Importance : public UpgradeTest {
protected:
    // Four items; below the diagonal 2 .. 7, above it 77 (never copied);
    // the scaled range 9 to 2.
    qelxl::Worksheet& Old(qelTavrin3::WorksheetType kind) {
        tavrin->CreateWorksheet(kind, "Weights", false, false, "Title", "Project", "Owner", 3, 0);
        qelxl::Worksheet& ws = Sheet();
        const AHP l{4};
        ws.Unprotect(qelTavrin3::WorksheetPassword());
        double v = 2;
        for (long i = 1; i <= 4; ++i) {
            ws.Cells(l.ItemRow(i), AHP::kTextColumn).SetValue("Item " + std::to_string(i));
            for (long j = 1; j < i; ++j) {
                ws.Cells(l.ItemRow(i), l.MatrixColumn(j)).SetValue(v++);
                ws.Cells(l.ItemRow(j), l.MatrixColumn(i)).SetValue(77.0);
            }
        }
        // This empties a(4, 3), which the loop had set to 7, so the copy must hold a 0 there and
        // not a blank.
        ws.Cells(l.ItemRow(4), l.MatrixColumn(3)).ClearContents(); // read as 0
        ws.Cells(AHP::kUpperRow, l.ScaledImportanceColumn()).SetValue(9.0);
        ws.Cells(AHP::kLowerRow, l.ScaledImportanceColumn()).SetValue(2.0);
        ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
        return Current(ws);
    }

    // Column 16 is written out here, while Old asks the layout for it, so a scale column that
    // moves for four items is noticed.
    void ExpectCopied(qelxl::Worksheet& ws, double upper, double lower) {
        const AHP l{4};
        EXPECT_EQ(ws.GetName(), "Weights");
        EXPECT_EQ(qelTavrin3::m_Interface::GetWorksheetType(), qelTavrin3::qelAHP);
        EXPECT_EQ(qelTavrin3::m_Interface::GetNumberofRows(), 4);
        EXPECT_EQ(ws.Cells(AHP::kUpperRow, 16).Value(), qel::Variant(upper));
        EXPECT_EQ(ws.Cells(AHP::kLowerRow, 16).Value(), qel::Variant(lower));
        EXPECT_EQ(qelTavrin3::m_Interface::GetImportanceScale(), "10;5;1");
        EXPECT_EQ(qelcommon::m_Interface::ReadSetting(ws, "qelForcedConsistency"), "FALSE");
        double v = 2;
        for (long i = 1; i <= 4; ++i) {
            EXPECT_EQ(Text(ws, l.ItemRow(i), AHP::kTextColumn), "Item " + std::to_string(i));
            for (long j = 1; j < i; ++j) {
                // v moves on for the emptied cell as well, to stay in step with the numbering in
                // Old.
                const double expected = i == 4 && j == 3 ? 0 : v;
                ++v;
                EXPECT_EQ(ws.Cells(l.ItemRow(i), l.MatrixColumn(j)).Value(), qel::Variant(expected))
                    << "a(" << i << ", " << j << ")";
                EXPECT_NE(ws.Cells(l.ItemRow(j), l.MatrixColumn(i)).Value(), qel::Variant(77.0))
                    << "a(" << j << ", " << i << ") is the new sheet's own";
            }
        }
        EXPECT_TRUE(app.ScreenUpdating());
    }
};

// Old writes 9 and 2 as the ends of the scale, so finding 5 and 1 in the copy shows that this kind
// of sheet does not hand its range over.
TEST_F(Importance, AWhatImportanceSheetTakesTheScaleEndsFiveAndOne) {
    qelxl::Worksheet& old = Old(qelTavrin3::qelWhatImportance);
    const qfdtest::Snapshot before = qfdtest::Take(old);
    // The answer is set first because the question is asked inside CheckForOlderVerion.
    boxes->Answer(qel::vbYes);
    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kQ3});
    EXPECT_EQ(LastProcedure(), "");
    ASSERT_EQ(Workbooks(), 2);
    // The checks that follow read whatever sheet is current, so the test must stop here if that is
    // still the old one.
    ASSERT_NE(&Sheet(), &old);
    ExpectCopied(Sheet(), 5, 1);
    for (const std::string& d : qfdtest::Differences(before, qfdtest::Take(old)))
        ADD_FAILURE() << d;
    // The new sheet is no retired kind: nothing more is asked.
    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    EXPECT_EQ(boxes->Count(), 1u);
}

// Same path as the test above for the other retired kind: it has its own question, kQ2, and the 9
// and 2 written by Old come over as they are.
TEST_F(Importance, ACriterionImportanceSheetKeepsItsRange) {
    qelxl::Worksheet& old = Old(qelTavrin3::qelCriterionImportance);
    boxes->Answer(qel::vbYes);
    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kQ2});
    ASSERT_EQ(Workbooks(), 2);
    ASSERT_NE(&Sheet(), &old);
    ExpectCopied(Sheet(), 9, 2);
}

TEST_F(Importance, AWordBelowTheDiagonalStopsBeforeAnythingIsMade) {
    qelxl::Worksheet& old = Old(qelTavrin3::qelWhatImportance);
    old.Unprotect(qelTavrin3::WorksheetPassword());
    old.Cells(11, 11).SetValue("much");
    old.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    long kind = 1;
    // Calling the update directly leaves out the question, so no answer is set. One workbook and
    // an unchanged current sheet show that the word is met before a new workbook is made.
    qelTavrin3::m_Update::UpdateImportanceWorksheet(kind);
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Update.UpdateImportanceWorksheet");
    EXPECT_EQ(Workbooks(), 1);
    EXPECT_EQ(&Sheet(), &old);
    EXPECT_TRUE(app.ScreenUpdating());
}

} // namespace
} // namespace upgradetest
