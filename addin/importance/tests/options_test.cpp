// The options dialog on worksheets made through Tavrin: what it reads, and
// what Apply writes.
#include "importance_fixture.h"
#include "qfd_fixture.h"

#include "qelTavrin3/ImportanceOptions.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_CriterionImportanceOptions.h"

#include "importance_internal.h"

#include "common/WorksheetSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ahptest {
namespace {

using qelTavrin3::frm_CriterionImportanceOptions;
using Options = qelTavrin3::ImportanceOptions;

// Puts the formula and the visibility of a name into one string, so a single comparison also
// notices a setting that has become visible to the user. A missing name gives "(none)" instead of
// a null pointer.
std::string Definition(qelxl::Worksheet& ws, const char* name) {
    qelxl::Name* n = ws.Names().Find(name);
    return n ? n->RefersTo() + (n->Visible() ? "" : " hidden") : "(none)";
}

class OptionsTest : public ImportanceTest {
protected:
    void SetUp() override {
        ImportanceTest::SetUp();
        // Three items are the fewest with a judgement that follows from two others, which the
        // tests of forced consistency need.
        NewSheet(3);
        NameItems();
    }
    void Store(const std::string& scale) {
        qelxl::Worksheet& ws = Sheet();
        // The sheet is protected, so it is opened for the change and protected again below. The
        // code under test then meets the state in which a user would have left it.
        ws.Unprotect(qelTavrin3::WorksheetPassword());
        // An empty scale removes the setting altogether, to stand for a worksheet that has none.
        if (scale.empty())
            ws.Names().Item("qelImportanceScale").Delete();
        else
            qelcommon::m_Interface::AddSetting(ws, "qelImportanceScale",
                                               qelcommon::m_Interface::TextSetting(scale));
        ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    }
    // Opens the dialog, lets `change` set its controls and applies them.
    Options Apply(const std::function<void(Options&)>& change) {
        frm_CriterionImportanceOptions dialog;
        Options m = dialog.model();
        change(m);
        // The changes go through the dialog's own model and button, so these tests cover the
        // controls as well as the writing.
        dialog.setModel(m);
        dialog.but_Apply_Click();
        // After a successful Apply, and also after a refused scale, nothing is left pending and
        // the button is disabled.
        EXPECT_FALSE(dialog.ApplyEnabled());
        // Returns what the dialog holds after Apply, not the model handed in, so a caller can see
        // what Apply made of it.
        return dialog.model();
    }
    bool Hidden(long column) { return Sheet().Columns(column).Hidden(); }
};

TEST_F(OptionsTest, LoadReadsTheWorksheet) {
    frm_CriterionImportanceOptions dialog;
    const Options m = dialog.model();
    EXPECT_TRUE(m.rowTotal && m.relativeImportance && m.scaledImportance && m.matrixElements);
    EXPECT_EQ(m.scale, Options::Scale::QEL);
    EXPECT_FALSE(m.forcedConsistency);
    EXPECT_EQ(m.decPlaces, 2);
    // Filling the controls while the dialog loads must not count as a change by the user.
    EXPECT_FALSE(dialog.ApplyEnabled());
}

struct ScaleCase {
    const char* name;
    std::string stored; // empty: no setting
    Options::Scale opened;
    std::string customOpened;
    std::string definition; // afterwards
    std::vector<std::string> boxes;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one OptionsTest already has.
class OptionsScale : public OptionsTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(OptionsScale, OpensOnTheStoredScaleAndApplyKeepsOnlyOnesTheCheckAccepts) {
    const ScaleCase& c = GetParam();
    Store(c.stored);
    frm_CriterionImportanceOptions dialog;
    EXPECT_EQ(dialog.model().scale, c.opened);
    EXPECT_EQ(dialog.model().customScale, c.customOpened);
    Options m = dialog.model();
    // Hiding this column gives Apply something to do whatever the scale is. The check on the
    // column below then shows that the other options are still written when the stored scale is
    // not a usable one.
    m.rowTotal = false; // applied in every case
    dialog.setModel(m);
    dialog.but_Apply_Click();
    EXPECT_EQ(Definition(Sheet(), "qelImportanceScale"), c.definition);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_TRUE(Hidden(Counts().RowTotalColumn()));
    EXPECT_TRUE(Sheet().ProtectionMode());
}

// A missing setting opens as QEL, and Apply then writes that scale out. A stored text that is not
// a scale selects no option and is left alone. A custom scale is stored as the check returns it,
// so 1;3;5 becomes 5;3;1.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsScale,
    ::testing::Values(
        ScaleCase{"NoScaleOpensOnQEL", "", Options::Scale::QEL, "", "=\"10;5;1\" hidden", {}},
        ScaleCase{
            "Saaty", "9;8;7;6;5;4;3;2;1", Options::Scale::Saaty, "", "=\"9;8;7;6;5;4;3;2;1\" hidden", {}},
        ScaleCase{"RefusedScaleStays", "high;low", Options::Scale::None, "", "=\"high;low\" hidden", {}},
        ScaleCase{"AcceptedCustomScaleIsKeptInItsStandardForm",
                  "1;3;5",
                  Options::Scale::Custom,
                  "1;3;5",
                  "=\"5;3;1\" hidden",
                  {}}),
    [](const ::testing::TestParamInfo<ScaleCase>& p) { return std::string(p.param.name); });

TEST_F(OptionsTest, PickingAScaleReplacesACustomOne) {
    // 7;5;3;1 is neither of the two built-in scales, so the dialog opens on Custom and the change
    // below really switches the option.
    Store("7;5;3;1");
    const Options after = Apply([](Options& m) { m.scale = Options::Scale::Saaty; });
    EXPECT_EQ(after.scale, Options::Scale::Saaty);
    EXPECT_EQ(Definition(Sheet(), "qelImportanceScale"), "=\"9;8;7;6;5;4;3;2;1\" hidden");
    // The list follows the scale.
    EXPECT_EQ(Judge(2, 1, "0 1/7"), qelxl::EntryResult::Accepted);
}

TEST_F(OptionsTest, AnEmptyCustomScaleIsRefusedWithTheChecksMessage) {
    Store("7;5;3;1");
    Apply([](Options& m) { m.customScale = ""; });
    EXPECT_EQ(Definition(Sheet(), "qelImportanceScale"), "=\"7;5;3;1\" hidden");
    // Last() is only meaningful once a box has been shown, so the count is asserted first.
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.title, "Tavrin Warning");
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbExclamation | qel::vbOKOnly);
    // Finding the text at position 0 makes this a test of the beginning only; the check may add
    // further lines for other problems.
    EXPECT_EQ(boxes->Last().request.prompt.rfind("\nUse a semi-colon (;) as a separator.", 0), 0u);
}

TEST_F(OptionsTest, ForcedConsistencyIsSwitchedOnOnlyAfterAYes) {
    const std::string question =
        "Tavrin Warning: Switching to forced logical consistency will overwrite some "
        "information on the worksheet.\n\nThis change CANNOT be undone.";
    frm_CriterionImportanceOptions dialog;
    Options m = dialog.model();
    m.forcedConsistency = true;
    dialog.setModel(m);
    // Answers are queued before the click, as the box is shown and answered inside
    // but_Apply_Click.
    boxes->Answer(qel::vbNo);
    dialog.but_Apply_Click();
    EXPECT_FALSE(qelTavrin3::m_Interface::GetForcedConsistency());
    // After a No the dialog keeps the wish while the worksheet keeps the old value. The two
    // differ, and that is why the next Apply asks again.
    EXPECT_TRUE(dialog.model().forcedConsistency); // the box stays checked
    EXPECT_EQ(Sheet().Range("J11").Locked(), qel::Variant(false));
    boxes->Answer(qel::vbYes);
    dialog.but_Apply_Click(); // asks again
    EXPECT_EQ(Boxes(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbYesNo | qel::vbExclamation);
    EXPECT_TRUE(qelTavrin3::m_Interface::GetForcedConsistency());
    // The formula multiplies K11, to the right, by J10, above. The judgement in J11 is thus
    // derived from two others and cannot contradict them.
    EXPECT_EQ(Sheet().Range("J11").Formula(), "=OFFSET($J$11,0,1)*OFFSET($J$11,-1,0)");
    // The question depends on a change from off to on, not on the box being checked, so a later
    // Apply with the box still checked stays silent.
    dialog.but_Apply_Click(); // already on: no question
    EXPECT_EQ(boxes->Count(), 2u);
    m.forcedConsistency = false;
    dialog.setModel(m);
    dialog.but_Apply_Click(); // off without a question
    EXPECT_EQ(boxes->Count(), 2u);
    EXPECT_FALSE(qelTavrin3::m_Interface::GetForcedConsistency());
    // Switching off turns the cell back into one the user can type in, so the formula's lock must
    // go with it.
    EXPECT_EQ(Sheet().Range("J11").Locked(), qel::Variant(false));
}

struct PlacesCase {
    int places;
    std::string plain, percent;
};

TEST_F(OptionsTest, DecimalPlacesFormatTheThreeResultColumns) {
    // The two cases differ in form: 0 places must leave out the decimal point as well, giving "0"
    // and not "0.", while 6 shows the zeros being repeated.
    for (const PlacesCase& c : {PlacesCase{0, "0", "0%"}, PlacesCase{6, "0.000000", "0.000000%"}}) {
        Apply([&](Options& m) { m.decPlaces = c.places; });
        const Layout l = Counts();
        auto format = [&](long column) {
            return Sheet()
                .Range(Sheet().Cells(9, column), Sheet().Cells(l.LastItemRow(), column))
                .NumberFormat();
        };
        EXPECT_EQ(format(l.RowTotalColumn()), c.plain) << c.places;
        // Relative importance is a share and takes the percent format; the two other columns take
        // the plain one with the same number of places.
        EXPECT_EQ(format(l.RelativeImportanceColumn()), c.percent) << c.places;
        EXPECT_EQ(format(l.ScaledImportanceColumn()), c.plain) << c.places;
        EXPECT_EQ(qelTavrin3::m_Interface::GetDecPlaces(), c.places);
        // A new dialog has only the worksheet to read from, so this shows that the number was
        // stored and not just kept by the old dialog.
        EXPECT_EQ(frm_CriterionImportanceOptions().model().decPlaces, c.places);
    }
}

TEST_F(OptionsTest, ColumnsAreHiddenAndReadBack) {
    const Layout l = Counts();
    Apply([](Options& m) { m.scaledImportance = false; });
    EXPECT_TRUE(Hidden(l.ScaledImportanceColumn()));
    // One option governs two columns: the QFD importance goes with the scaled importance, although
    // the options have no switch of its own for it here.
    EXPECT_TRUE(Hidden(l.QFDImportanceColumn()));
    EXPECT_FALSE(Hidden(l.RelativeImportanceColumn()));
    EXPECT_FALSE(frm_CriterionImportanceOptions().model().scaledImportance);

    Apply([](Options& m) { m.matrixElements = false; });
    // The matrix begins in column 10. The checks after the loop cover its neighbours on both
    // sides, column 9 and the row total, so a range that is one column too wide is noticed.
    for (long c = 10; c <= l.LastMatrixColumn(); ++c)
        EXPECT_TRUE(Hidden(c)) << c;
    EXPECT_FALSE(Hidden(l.RowTotalColumn()));
    EXPECT_FALSE(Hidden(9));
    EXPECT_FALSE(frm_CriterionImportanceOptions().model().matrixElements);

    Apply([](Options& m) {
        m.matrixElements = true;
        m.scaledImportance = true;
    });
    // The range runs on past the matrix to the QFD importance, so it also shows that hiding and
    // showing one group leaves no result column hidden.
    for (long c = 10; c <= l.QFDImportanceColumn(); ++c)
        EXPECT_FALSE(Hidden(c)) << c;
}

TEST_F(OptionsTest, CloseWritesNothingAndTheCommandOpensTheDialog) {
    // The dialog is changed to 5 places and then cancelled. Comparing the first 20 rows and
    // columns before and after shows that a pending change does not reach the sheet.
    const qfdtest::Snapshot before = qfdtest::Take(Sheet(), 20, 20);
    EXPECT_TRUE(OnModal<frm_CriterionImportanceOptions>([&] { tavrin->Options(); },
                                                        [](frm_CriterionImportanceOptions& d) {
                                                            Options m = d.model();
                                                            m.decPlaces = 5;
                                                            d.setModel(m);
                                                            d.but_Cancel_Click();
                                                        }));
    EXPECT_TRUE(qfdtest::Differences(before, qfdtest::Take(Sheet(), 20, 20)).empty());
}

// The options written without a window, as the dialog hands them over.
TEST_F(OptionsTest, ApplyWritesTheColumnsTheScaleAndTheFormats) {
    const Layout l = Counts();
    // Starting from what the sheet holds means that only the fields set below differ, so the
    // comparison of whole options further down tests a complete round trip.
    Options o = qelTavrin3::ReadImportanceOptions();
    o.rowTotal = false;
    o.matrixElements = false;
    o.scale = Options::Scale::Saaty;
    o.decPlaces = 4;
    bool remembered = false;
    // The empty braces take the default choices. With them the scale is stored, as the definition
    // checked below shows.
    qelTavrin3::ApplyImportanceOptions(o, {}, remembered);
    EXPECT_TRUE(Hidden(l.RowTotalColumn()));
    EXPECT_FALSE(Hidden(l.RelativeImportanceColumn()));
    for (long c = Layout::kFirstMatrixColumn; c <= l.LastMatrixColumn(); ++c)
        EXPECT_TRUE(Hidden(c)) << c;
    EXPECT_EQ(Definition(Sheet(), "qelImportanceScale"), "=\"9;8;7;6;5;4;3;2;1\" hidden");
    EXPECT_EQ(Sheet().Range(Sheet().Cells(9, l.RelativeImportanceColumn()),
                            Sheet().Cells(l.LastItemRow(), l.RelativeImportanceColumn()))
                  .NumberFormat(),
              "0.0000%");
    EXPECT_EQ(qelTavrin3::ReadImportanceOptions(), o);
    EXPECT_TRUE(Sheet().ProtectionMode());
    // Writing the options shows no message itself; asking and warning are left to the dialog that
    // calls it.
    EXPECT_TRUE(Boxes().empty());
}

struct CustomScaleCase {
    const char* name;
    std::string typed;
    std::string checked; // as the check puts it back
    bool refused;
    std::string definition; // afterwards
};

void PrintTo(const CustomScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionsCustomScale : public OptionsTest, public ::testing::WithParamInterface<CustomScaleCase> {};

// A refused scale keeps the stored one; an accepted one is stored as checked.
TEST_P(OptionsCustomScale, IsCheckedBeforeItIsStored) {
    const CustomScaleCase& c = GetParam();
    Store("7;5;3;1");
    Options o = qelTavrin3::ReadImportanceOptions();
    o.scale = Options::Scale::Custom;
    o.customScale = c.typed;
    // On success the checked form replaces o.customScale in place, and on refusal the reason is
    // returned. The call must therefore come before the options are applied, or the scale would be
    // stored as typed.
    const std::optional<std::string> refusal = qelTavrin3::CheckCustomScale(o);
    EXPECT_EQ(refusal.has_value(), c.refused);
    // After a refusal the text is of no further use, so no particular value is required of it.
    if (!c.refused) {
        EXPECT_EQ(o.customScale, c.checked);
    }
    bool remembered = false;
    // The refusal is passed on as storeScale = false. The other options are still written, and the
    // sheet keeps 7;5;3;1.
    qelTavrin3::ApplyImportanceOptions(o, {.storeScale = !refusal, .forcedConsistency = std::nullopt}, remembered);
    EXPECT_EQ(Definition(Sheet(), "qelImportanceScale"), c.definition);
    EXPECT_TRUE(Boxes().empty());
}

// 1;3;5 is accepted and turned round to 5;3;1, while the two refused texts leave the earlier
// definition as it was.
INSTANTIATE_TEST_SUITE_P(Cases, OptionsCustomScale,
                         ::testing::Values(CustomScaleCase{"Accepted", "1;3;5", "5;3;1", false, "=\"5;3;1\" hidden"},
                                           CustomScaleCase{"Refused", "high;low", "", true, "=\"7;5;3;1\" hidden"},
                                           CustomScaleCase{"Empty", "", "", true, "=\"7;5;3;1\" hidden"}),
                         [](const ::testing::TestParamInfo<CustomScaleCase>& p) { return std::string(p.param.name); });

TEST_F(OptionsTest, AnotherScaleNeedsNoCheck) {
    Options o = qelTavrin3::ReadImportanceOptions();
    o.scale = Options::Scale::Saaty;
    // The custom text would be refused if it were checked. Since another scale is chosen, it has
    // to pass unexamined and unchanged.
    o.customScale = "high;low";
    EXPECT_EQ(qelTavrin3::CheckCustomScale(o), std::nullopt);
    EXPECT_EQ(o.customScale, "high;low");
}

struct ForcedCase {
    const char* name;
    bool storedBefore;
    // Three answers are possible: true and false settle the matter, while no value means that it
    // was not settled and the stored state stays.
    std::optional<bool> choice;
    bool storedAfter;
};

void PrintTo(const ForcedCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionsForced : public OptionsTest, public ::testing::WithParamInterface<ForcedCase> {};

// Forced consistency is stored only as the caller settled it, and what Apply
// remembers follows what is stored.
TEST_P(OptionsForced, FollowsTheChoice) {
    const ForcedCase& c = GetParam();
    // The state before the test is produced by the same function, so the formulas and locks of
    // forced consistency are really on the sheet and not just the setting.
    if (c.storedBefore) {
        bool on = false;
        qelTavrin3::ApplyImportanceOptions(qelTavrin3::ReadImportanceOptions(), {.storeScale = true, .forcedConsistency = true}, on);
        ASSERT_TRUE(on);
    }
    Options o = qelTavrin3::ReadImportanceOptions();
    // With no choice given, the option itself still says true. The case NotConfirmedStaysOff thus
    // shows that the wish in the options is not enough; only the settled choice switches it on.
    o.forcedConsistency = c.choice.value_or(true);
    // The flag is passed in with the stored state and may be changed by the call. The dialog uses
    // such a flag to know whether a question is due, so it must end up equal to the setting.
    bool remembered = c.storedBefore;
    qelTavrin3::ApplyImportanceOptions(o, {.storeScale = true, .forcedConsistency = c.choice}, remembered);
    EXPECT_EQ(qelTavrin3::m_Interface::GetForcedConsistency(), c.storedAfter);
    EXPECT_EQ(remembered, c.storedAfter);
    // Forced consistency makes the lower judgements products of others, which the user cannot type over.
    EXPECT_EQ(Sheet().Range("J11").Locked(), qel::Variant(c.storedAfter));
    EXPECT_TRUE(Sheet().ProtectionMode());
    EXPECT_TRUE(Boxes().empty());
}

// The cases combine the stored state with the choice: two change it, one in each direction, and
// two leave the choice open and must keep what was there.
INSTANTIATE_TEST_SUITE_P(Cases, OptionsForced,
                         ::testing::Values(ForcedCase{"SwitchedOn", false, true, true},
                                           ForcedCase{"NotConfirmedStaysOff", false, std::nullopt, false},
                                           ForcedCase{"AlreadyOnStaysOn", true, std::nullopt, true},
                                           ForcedCase{"SwitchedOff", true, false, false}),
                         [](const ::testing::TestParamInfo<ForcedCase>& p) { return std::string(p.param.name); });

TEST_F(OptionsTest, AFailingApplyLeavesTheWorksheetProtected) {
    qelTavrin3::m_Importance::detail::SetFaultHook([](std::string_view step) {
        // The hook is called with the name of each step and raises an error at this one alone, so
        // the failure comes in the middle of Apply and not before it has begun.
        if (step == "options") qel::RaiseRuntime(qel::vb::ApplicationDefined);
    });
    frm_CriterionImportanceOptions dialog;
    // The click has to catch the error itself: it is reported under the name of the handler and
    // does not leave the call.
    dialog.but_Apply_Click();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_CriterionImportanceOptions.but_Apply_Click");
    // An Apply that fails half-way must still undo its temporary changes: the sheet has to be
    // protected again and calculation has to be automatic, or the user would be left with a
    // workbook that no longer updates.
    EXPECT_TRUE(Sheet().ProtectionMode());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
}

} // namespace
} // namespace ahptest
