// The version check in front of the commands: who is asked what, what a No
// leaves, and that an update is offered once.
#include "upgrades_fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Update.h"

#include "common/WorksheetSettings.h"

namespace upgradetest {
namespace {

using qelcommon::m_Interface::ReadTextSetting;

// The cases name their sheet by a value because googletest builds the parameters before a test has
// a workbook to put a sheet in. Make turns the value into a worksheet once the fixture exists.
enum class Given {
    QFD26,
    QFD25,
    Qel2x,
    Pugh2x,
    QFDLowerCaseWord,
    QFD26WithStampLikeName,
    QFD31,
    QFD301,
    QEL32,
    Pugh30,
    TOPSIS31,
    AHP31,
    CurrentWhatImportance,
    CriterionImportance,
    GarbageStamp,
    NoMethodSheet
};

// One row of the decision table: the answers queued in advance, the box texts expected in order,
// and whether the command may go on. A stampAfter that is not null also marks the sheet as updated
// in place, which lifts the demand that its content stay the same.
struct Case {
    const char* name;
    Given sheet;
    std::vector<int> answers;
    std::vector<std::string> boxes;
    bool goesOn;
    const char* stampAfter; // nullptr: the sheet keeps the stamp it had
};

// googletest finds this by argument lookup and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Decision : public UpgradeTest, public ::testing::WithParamInterface<Case> {
protected:
    qelxl::Worksheet& Make(Given kind) {
        using oldsheets::OldQFDLayout;
        switch (kind) {
        case Given::QFD26:
            return oldsheets::AddOldQFD(*book, "Old", OldQFDLayout{12, 5, true});
        case Given::QFD25:
            return oldsheets::AddOldQFD(*book, "Old", OldQFDLayout{12, 5, false});
        case Given::Qel2x:
            return oldsheets::AddOldQEL(*book, "Old", {2, 2});
        case Given::Pugh2x:
            return oldsheets::AddOldPugh(*book, "Old", 2, 2, {"+", "S", "-"});
        case Given::QFDLowerCaseWord: {
            qelxl::Worksheet& ws = oldsheets::AddOldQFD(*book, "Old", OldQFDLayout{12, 5, true});
            // Everything but the case of the kind word matches a real 2.6 sheet, so this case
            // shows that the word is compared exactly.
            ws.Range("A3").SetValue("qfd");
            return ws;
        }
        case Given::QFD26WithStampLikeName: {
            qelxl::Worksheet& ws = oldsheets::AddOldQFD(*book, "Old", OldQFDLayout{12, 5, true});
            qelcommon::m_Interface::AddSetting(ws, "qelTavrinVersionX", "=\"2.6.0\"");
            return ws;
        }
        case Given::QFD31:
            return Stamped(NewQFD(2, 2, "Old"), "3.1.120");
        case Given::QFD301:
            // The zeros in "3.01.0120" must not matter: the case expects the same box and the same
            // new stamp as for "3.1.120".
            return Stamped(NewQFD(2, 2, "Old"), "3.01.0120");
        case Given::QEL32:
            return Stamped(NewMatrix(qelTavrin3::qelQELMatrix, 2, 2, "Old"), "3.2.0");
        case Given::Pugh30:
            return Stamped(NewMatrix(qelTavrin3::qelPugh, 2, 2, "Old"), "3.0.0");
        case Given::TOPSIS31:
            return Stamped(NewMatrix(qelTavrin3::qelTOPSIS, 2, 2, "Old"), "3.1.0");
        case Given::AHP31:
            return Stamped(NewSheet(qelTavrin3::qelAHP), "3.1.0");
        case Given::CurrentWhatImportance:
            return NewSheet(qelTavrin3::qelWhatImportance);
        case Given::CriterionImportance:
            return Stamped(NewSheet(qelTavrin3::qelCriterionImportance), "3.2.7");
        case Given::GarbageStamp:
            return Stamped(NewQFD(2, 2, "Old"), "x.y.z");
        case Given::NoMethodSheet:
            return book->Worksheets().Item(1L);
        }
        // Reached only by a value without a case above; the throw keeps the function from ending
        // without a reference to return.
        throw std::logic_error("no such sheet");
    }
    // Returns the sheet it was given, so that Make can create and stamp in one expression.
    qelxl::Worksheet& Stamped(qelxl::Worksheet& ws, const std::string& version) {
        oldsheets::Stamp(ws, version);
        return ws;
    }
    // Returns the fixture's current sheet, so it relies on CreateWorksheet having made the new
    // sheet current.
    qelxl::Worksheet& NewSheet(qelTavrin3::WorksheetType kind) {
        tavrin->CreateWorksheet(kind, "Old", false, false, "Title", "Project", "Owner", 2, 0);
        return Sheet();
    }
};

TEST_P(Decision, AsksOnceAndGoesOnOrStops) {
    const Case& c = GetParam();
    qelxl::Worksheet& ws = Current(Make(c.sheet));
    // Read before the check runs, since an update in place overwrites the stamp. A sheet without
    // one gives an empty optional, which must still be empty afterwards.
    const std::optional<std::string> stampBefore = ReadTextSetting(ws, "qelTavrinVersion");
    const bool updatedInPlace = c.stampAfter != nullptr;
    // The snapshot and the queued answers must both come before the check: the first is the state
    // to compare with, and the boxes take their answers while the check runs.
    const qfdtest::Snapshot before = qfdtest::Take(ws);
    for (int a : c.answers)
        boxes->Answer(a);

    EXPECT_EQ(qelTavrin3::Services().CheckForOlderVerion(), c.goesOn);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_TRUE(AllExclamation());
    // No answer may be left over; one that is left means a question was expected but not asked.
    EXPECT_EQ(boxes->Pending(), 0u);
    EXPECT_EQ(LastProcedure(), "");
    EXPECT_EQ(Workbooks(), 1) << "no answer here rebuilds";
    // The current worksheet must be the very same object, so an update in place may not swap in a
    // new sheet.
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &ws);
    EXPECT_EQ(ReadTextSetting(ws, "qelTavrinVersion"),
              c.stampAfter ? std::optional<std::string>(c.stampAfter) : stampBefore);
    // Sheets that were refused or passed over must show no difference at all, and each difference
    // found is reported as its own failure.
    if (!updatedInPlace)
        for (const std::string& d : qfdtest::Differences(before, qfdtest::Take(ws)))
            ADD_FAILURE() << d;

    // Asked once: the next command finds nothing to do.
    if (!c.goesOn || c.boxes.empty() || c.sheet == Given::CurrentWhatImportance ||
        c.sheet == Given::CriterionImportance)
        return;
    // Only the three updates in place get this far. Their stamp now reads 3.10.395, so the second
    // check must go on without another box. A refused sheet is left out because it is unchanged
    // and would be asked about again.
    const std::size_t shown = boxes->Count();
    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    EXPECT_EQ(boxes->Count(), shown);
}

const int kNo = qel::vbNo;

// Each queued answer is No, so no case starts a rebuild. A refusal shows two boxes but queues one
// answer, because the second box has only an OK button; the update notices need no answer for the
// same reason. The case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Sheets, Decision,
    ::testing::Values(
        Case{"QFD26AnsweredNo", Given::QFD26, {kNo}, {kQ1, kM1}, false, nullptr},
        Case{"QFD25AnsweredNo", Given::QFD25, {kNo}, {kQ1, kM1}, false, nullptr},
        Case{"Qel2xAnsweredNo", Given::Qel2x, {kNo}, {kQ1, kM1}, false, nullptr},
        Case{"Pugh2xAnsweredNo", Given::Pugh2x, {kNo}, {kQ1, kM1}, false, nullptr},
        Case{"KindWordInLowerCaseIsNoOldSheet", Given::QFDLowerCaseWord, {}, {}, true, nullptr},
        Case{"QFD31UpdatedOnce", Given::QFD31, {}, {M2("3.1")}, true, "3.10.395"},
        Case{"LeadingZerosReadAsThreePointOne", Given::QFD301, {}, {M2("3.1")}, true, "3.10.395"},
        Case{"Qel32UpdatedOnce", Given::QEL32, {}, {M2("3.2")}, true, "3.10.395"},
        Case{"Pugh30PassesUnchanged", Given::Pugh30, {}, {}, true, nullptr},
        Case{"TOPSIS31PassesUnchanged", Given::TOPSIS31, {}, {}, true, nullptr},
        Case{"AHP31PassesUnchanged", Given::AHP31, {}, {}, true, nullptr},
        Case{"CurrentWhatImportanceAnsweredNo",
             Given::CurrentWhatImportance,
             {kNo},
             {kQ3, kM1},
             false,
             nullptr},
        Case{"CriterionImportanceAnsweredNo", Given::CriterionImportance, {kNo}, {kQ2, kM1}, false, nullptr},
        Case{"GarbageStampMatchesNothing", Given::GarbageStamp, {}, {}, true, nullptr},
        Case{"NoMethodSheetPasses", Given::NoMethodSheet, {}, {}, true, nullptr}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(UpgradeTest, ANameContainingTheStampCountsAsTheStamp) {
    qelxl::Worksheet& ws = Current(oldsheets::AddOldQFD(*book, "Old", {12, 5, true}));
    qelcommon::m_Interface::AddSetting(ws, "qelTavrinVersionX", "=\"2.6.0\"");
    // The search accepts a name that merely contains the text, so qelTavrinVersionX counts as a
    // hit.
    EXPECT_TRUE(qelTavrin3::m_Update::NameExists("qelTavrinVersion", &ws));
    // The stamp is looked for by its exact name, which is missing: the failure
    // is reported and no rebuild is offered on the 2.x marks.
    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    // The failure is reported under GetVersion and not under the check that called it, and the
    // check still returns true.
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Update.GetVersion");
    // Only the rebuild question is ruled out, so other boxes would not fail the test.
    for (const std::string& b : Boxes())
        EXPECT_NE(b, kQ1);
    EXPECT_EQ(Workbooks(), 1);
}

TEST_F(UpgradeTest, WithoutAWorksheetTheCheckReportsAndLetsTheCommandGoOn) {
    // With no worksheet there is no stamp to read, yet a missing sheet must not block the command.
    qelTavrin3::State().ExcelWorksheet = nullptr;
    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Update.GetVersion");
}

// Goes through a real command instead of calling the check directly, which shows that InsertRow
// asks first and changes nothing after a No.
TEST_F(UpgradeTest, NoToAnOldSheetStopsEveryTypedCommand) {
    qelxl::Worksheet& ws = Current(oldsheets::AddOldQFD(*book, "Old", {3, 2, true}));
    const qfdtest::Snapshot before = qfdtest::Take(ws);
    boxes->Answer(kNo);
    // With three Whats in rows 8 to 10, D10 is the text cell of the last What, a place inside the
    // table where a row could be inserted.
    Select("D10");
    tavrin->InsertRow();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kQ1, kM1}));
    EXPECT_EQ(Workbooks(), 1);
    for (const std::string& d : qfdtest::Differences(before, qfdtest::Take(ws)))
        ADD_FAILURE() << d;
}

} // namespace
} // namespace upgradetest
