// The user's entry path: typed entries against protection and data validation
// with its alert boxes, what typing does to formats, widths and rows, and the
// circle an entry closes.
#include "userpath.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using namespace userpathtest;
using qel::Variant;

// The prompt expected when a rule sets no ErrorMessage of its own; the cases that use it also
// expect the title Qel Workbench.
const char* kInvalid =
    "The value you entered is not valid.\nA user has restricted values that can be entered into this cell.";

// The list is given as text, and two of its items are fractions. Typing 0 1/5 must match by value,
// 0.2, while 3 is in no item and is refused. C3 is left empty, so a refused entry has to leave it
// empty.
void RatingList(Worksheet& ws) {
    ws.Range("C3").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, "10,5,1,0 1/5,0 1/10");
    ws.Range("C3").Validation().Rule().ErrorTitle = "Rating Error";
    ws.Range("C3").Validation().Rule().ErrorMessage = "Choose a rating from the list.";
}
// The source mixes numbers and a word, so one rule is tested both by value (0 1/5 matches 0.2) and
// by text (high matches High). No title or message is set, which brings up the standard ones.
void ListFromCells(Worksheet& ws) {
    ws.Range("K1:K3").SetValues({{1.0}, {0.2}, {"High"}});
    ws.Range("C3").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, "=$K$1:$K$3");
}
// The option cell of a Qel matrix with 12 options: J9, score method in V9.
void QelOption(Worksheet& ws, const char* method) {
    // The rule below reads the method from this cell through $V9, so the same rule gives different
    // answers for different methods.
    ws.Range("V9").SetValue(method);
    // The formula is false just when J9 does not read as a number and V9 is not 1-PNC. With linear
    // inspec, many fails both tests and is refused, while 12.5 reads as a number and passes. With
    // 1-PNC the second test is false, so 3;0.5 passes although it is no number.
    ws.Range("J9").Validation().Add(xlValidateCustom, xlValidAlertStop, xlBetween,
                                    "=if(and(isnumber(value(J9))=false, $V9 <>\"1-PNC\"),false,true)");
    ws.Range("J9").Validation().Rule().ErrorTitle = "Qel Data Entry Error";
    ws.Range("J9").Validation().Rule().ErrorMessage = "Cell must contain a number.";
    // A text format keeps what is typed as text: 12.5 is stored as the string 12.5. That is why
    // the rule has to pass J9 through value() before it asks whether it is a number.
    ws.Range("J9").SetNumberFormat("@");
}
// EntryCase::setup is a plain function pointer that takes a worksheet and nothing else, so each
// choice of arguments gets a small function of its own, here and below.
void QelLinear(Worksheet& ws) {
    QelOption(ws, "linear inspec");
}
void QelOnePnc(Worksheet& ws) {
    QelOption(ws, "1-PNC");
}
void WholeOneToTen(Worksheet& ws, bool ignoreBlank, long alert) {
    // A starting value of 4 makes a refusal visible: the old number must still be there
    // afterwards, where an empty cell could not tell a kept value from a cleared one.
    ws.Range("C3").SetValue(4.0);
    ws.Range("C3").Validation().Add(xlValidateWholeNumber, alert, xlBetween, "1", "10");
    // Decides whether clearing the cell is checked at all. When true, an empty entry is accepted
    // and the 4 goes; when false, the empty entry counts as outside 1 to 10 and the 4 stays.
    ws.Range("C3").Validation().Rule().IgnoreBlank = ignoreBlank;
    ws.Range("C3").Validation().Rule().ErrorTitle = "Scale";
    ws.Range("C3").Validation().Rule().ErrorMessage = "From 1 to 10.";
}
void BlankIgnored(Worksheet& ws) {
    WholeOneToTen(ws, true, xlValidAlertStop);
}
void BlankChecked(Worksheet& ws) {
    WholeOneToTen(ws, false, xlValidAlertStop);
}
// The rule is the same as for the stop alert, but here the user may overrule it: 12 is outside 1
// to 10 and is still entered when the box is answered Yes.
void Warning(Worksheet& ws) {
    WholeOneToTen(ws, true, xlValidAlertWarning);
}
// The mildest alert: 0 is outside the limits, but OK enters it and Cancel keeps the 4.
void Information(Worksheet& ws) {
    WholeOneToTen(ws, true, xlValidAlertInformation);
}
// Bounds read relative to each cell of the rule: C2 between E2 and F2, C3
// between E3 and F3.
void RelativeBounds(Worksheet& ws) {
    // The two rows differ in their lower bound, so one typed number separates them: 5 passes in C2
    // (1 to 10) and is refused in C3 (6 to 10). If C3 read row 2 as well, it would be accepted.
    ws.Range("E2:F3").SetValues({{1.0, 10.0}, {6.0, 10.0}});
    ws.Range("C2:C3").Validation().Add(xlValidateDecimal, xlValidAlertStop, xlBetween, "=E2", "=F2");
}
// The rule is for numbers above 0.5. The entry =1/4 gives 0.25 and is refused, which shows that
// the result of a formula is checked and not its text.
void Untitled(Worksheet& ws) {
    ws.Range("C3").Validation().Add(xlValidateDecimal, xlValidAlertStop, xlGreater, "0.5");
}
// Limits typed as a time or a date, in a workbook of either date system.
void WorkingHours(Worksheet& ws, bool date1904) {
    // The date system is set before the rule is added, so the limits and the entry are read in the
    // same system. A time is a fraction of a day in both: the limits are 0.375 and about 0.708, so
    // 12:00 (0.5) passes and 18:00 (0.75) does not.
    ws.Parent().SetDate1904(date1904);
    ws.Range("C3").Validation().Add(xlValidateTime, xlValidAlertStop, xlBetween, "9:00", "17:00");
}
void WorkingHours1900(Worksheet& ws) {
    WorkingHours(ws, false);
}
void WorkingHours1904(Worksheet& ws) {
    WorkingHours(ws, true);
}
void From2024In1904(Worksheet& ws) {
    // Serials in the 1904 system are 1462 lower than in the 1900 system. The limit 1/1/2024 is
    // 43830 here instead of 45292, so 3/4/2024 passes as 43893 and 12/31/2023 fails as 43829. A
    // limit kept as 45292 would refuse both.
    ws.Parent().SetDate1904(true);
    ws.Range("C3").Validation().Add(xlValidateDate, xlValidAlertStop, xlGreaterEqual, "1/1/2024");
}
void Plain(Worksheet&) {}
// In a text cell even =1+1 is stored as typed and is not calculated.
void TextFormat(Worksheet& ws) {
    ws.Range("C3").SetNumberFormat("@");
}

// One typed entry and everything it should lead to. For an entry that is not accepted, value must
// equal what setup left in the cell, because the test compares the cell with both.
struct EntryCase {
    const char* name;
    void (*setup)(Worksheet&);
    // Also the address the change event must report, so it has to be written as the event gives
    // it, without dollar signs.
    const char* cell;
    const char* typed;
    // Buttons the script presses, in order. Each one must be used up, so an answer listed for a
    // case that shows no box fails the test.
    std::vector<int> answers;
    EntryResult result;
    Variant value;      // the cell's value afterwards
    const char* title;  // of the box shown; nullptr: no box
    const char* prompt; // of the box shown
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class Typing : public ::testing::TestWithParam<EntryCase> {};

// Accepted entries must mark the book unsaved and raise one change. Refused and Retry are held to
// the same standard as each other: value, format, Saved flag and event list all stay as they were.
TEST_P(Typing, ProtectionThenValidationThenTheEntry) {
    const EntryCase& c = GetParam();
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    c.setup(ws);
    // Recorded after setup, since setup may fill or format the cell itself.
    Variant before = ws.Range(c.cell).Value();
    std::string formatBefore = ws.Range(c.cell).NumberFormat().value_or("");
    // Setup's own writes must not count, so the flag is set after it, and the event handler is
    // added later still.
    book.SetSaved(true);
    Changes changes;
    app.AddEventHandler(&changes);
    qel::msgbox::Script boxes;
    // The answers are queued before the entry is typed, because Type shows its boxes and reads the
    // replies before it returns.
    for (int a : c.answers)
        boxes.Answer(a);

    EXPECT_EQ(UserActions(app).Type(ws.Range(c.cell), c.typed), c.result);

    EXPECT_EQ(ws.Range(c.cell).Value(), c.value);
    bool accepted = c.result == EntryResult::Accepted;
    EXPECT_EQ(book.Saved(), !accepted);
    // An accepted empty entry counts as a change too: clearing the 4 in C3 raises the event like
    // any typed number.
    EXPECT_EQ(changes.seen, accepted ? std::vector<std::string>{c.cell} : std::vector<std::string>{});
    if (!accepted) {
        EXPECT_EQ(ws.Range(c.cell).Value(), before);
        EXPECT_EQ(ws.Range(c.cell).NumberFormat().value_or(""), formatBefore);
    }
    // Ends the test on a wrong count, since Last() below needs a box to read. A null title in the
    // table means that no box may appear.
    ASSERT_EQ(boxes.Count(), c.title ? 1u : 0u);
    if (c.title) {
        EXPECT_EQ(boxes.Last().request.title, c.title);
        EXPECT_EQ(boxes.Last().request.prompt, c.prompt);
    }
    // An answer left over would mean a question that was expected and never asked.
    EXPECT_EQ(boxes.Pending(), 0u);
    app.RemoveEventHandler(&changes);
}

// For cases without a box, and also for the protection and formula error messages, which are shown
// without a queued answer.
const std::vector<int> kNone;
// Cancel gives Refused in each case that uses it, whichever of the three alert styles the rule
// has.
const std::vector<int> kCancel{qel::vbCancel};

// The alert style decides what the buttons mean. A stop alert never lets the entry in: Retry goes
// back to it and Cancel drops it. A warning adds Continue? to the message, and Yes accepts, No
// goes back to the entry and Cancel drops it. An information alert accepts on OK. Dates are read
// month first, so 3/4/2024 is 4 March, serial 45355 in a 1900 book. A formula that does not parse
// gives Retry without any rule on the cell.
INSTANTIATE_TEST_SUITE_P(
    UserPath, Typing,
    ::testing::Values(EntryCase{"LockedCellUnderUserInterfaceOnlyProtection", ProtectForUserInterface, "A1",
                                "5", kNone, EntryResult::Refused, Variant(), "Qel Workbench", kProtected},
                      EntryCase{"UnlockedCellUnderProtection", ProtectForUserInterface, "B2", "5", kNone,
                                EntryResult::Accepted, 5.0, nullptr, nullptr},
                      EntryCase{"ListTakesAFractionAsItsValue", RatingList, "C3", "0 1/5", kNone,
                                EntryResult::Accepted, 0.2, nullptr, nullptr},
                      EntryCase{"ListRefusesAnotherNumber", RatingList, "C3", "3", kCancel,
                                EntryResult::Refused, Variant(), "Rating Error",
                                "Choose a rating from the list."},
                      EntryCase{"StopAlertRetryReturnsToTheEntry",
                                RatingList,
                                "C3",
                                "3",
                                {qel::vbRetry},
                                EntryResult::Retry,
                                Variant(),
                                "Rating Error",
                                "Choose a rating from the list."},
                      EntryCase{"ListFromCellsComparesWithoutCase", ListFromCells, "C3", "high", kNone,
                                EntryResult::Accepted, "high", nullptr, nullptr},
                      EntryCase{"ListFromCellsTakesAFraction", ListFromCells, "C3", "0 1/5", kNone,
                                EntryResult::Accepted, 0.2, nullptr, nullptr},
                      EntryCase{"ListFromCellsRefusesWhatItLacks", ListFromCells, "C3", "low", kCancel,
                                EntryResult::Refused, Variant(), "Qel Workbench", kInvalid},
                      EntryCase{"QelRuleRefusesAWord", QelLinear, "J9", "many", kCancel, EntryResult::Refused,
                                Variant(), "Qel Data Entry Error", "Cell must contain a number."},
                      EntryCase{"QelRuleKeepsANumberAsText", QelLinear, "J9", "12.5", kNone,
                                EntryResult::Accepted, "12.5", nullptr, nullptr},
                      EntryCase{"QelRuleTakesAWordUnderOnePnc", QelOnePnc, "J9", "3;0.5", kNone,
                                EntryResult::Accepted, "3;0.5", nullptr, nullptr},
                      EntryCase{"BlankPassesWithIgnoreBlank", BlankIgnored, "C3", "", kNone,
                                EntryResult::Accepted, Variant(), nullptr, nullptr},
                      EntryCase{"BlankRefusedWithoutIgnoreBlank", BlankChecked, "C3", "", kCancel,
                                EntryResult::Refused, 4.0, "Scale", "From 1 to 10."},
                      EntryCase{"WholeNumberRefusesAFraction", BlankIgnored, "C3", "2.5", kCancel,
                                EntryResult::Refused, 4.0, "Scale", "From 1 to 10."},
                      EntryCase{"WarningAnsweredNo",
                                Warning,
                                "C3",
                                "12",
                                {qel::vbNo},
                                EntryResult::Retry,
                                4.0,
                                "Scale",
                                "From 1 to 10.\n\nContinue?"},
                      EntryCase{"WarningAnsweredYes",
                                Warning,
                                "C3",
                                "12",
                                {qel::vbYes},
                                EntryResult::Accepted,
                                12.0,
                                "Scale",
                                "From 1 to 10.\n\nContinue?"},
                      EntryCase{"WarningCancelled", Warning, "C3", "12", kCancel, EntryResult::Refused, 4.0,
                                "Scale", "From 1 to 10.\n\nContinue?"},
                      EntryCase{"InformationAnsweredOk",
                                Information,
                                "C3",
                                "0",
                                {qel::vbOK},
                                EntryResult::Accepted,
                                0.0,
                                "Scale",
                                "From 1 to 10."},
                      EntryCase{"InformationCancelled", Information, "C3", "0", kCancel, EntryResult::Refused,
                                4.0, "Scale", "From 1 to 10."},
                      EntryCase{"BoundsRelativeToTheFirstCell", RelativeBounds, "C2", "5", kNone,
                                EntryResult::Accepted, 5.0, nullptr, nullptr},
                      EntryCase{"BoundsRelativeToTheSecondCell", RelativeBounds, "C3", "5", kCancel,
                                EntryResult::Refused, Variant(), "Qel Workbench", kInvalid},
                      EntryCase{"FormulaResultIsValidated", Untitled, "C3", "=1/4", kCancel,
                                EntryResult::Refused, Variant(), "Qel Workbench", kInvalid},
                      EntryCase{"FormulaThatDoesNotParse", Plain, "C3", "=1+", kNone, EntryResult::Retry,
                                Variant(), "Qel Workbench", "The formula you typed contains an error."},
                      EntryCase{"DateBecomesItsSerial", Plain, "C3", "3/4/2024", kNone, EntryResult::Accepted,
                                45355.0, nullptr, nullptr},
                      EntryCase{"ApostropheKeepsText", Plain, "C3", "'3/4/2024", kNone, EntryResult::Accepted,
                                "3/4/2024", nullptr, nullptr},
                      EntryCase{"TextCellKeepsAFormulaAsText", TextFormat, "C3", "=1+1", kNone,
                                EntryResult::Accepted, "=1+1", nullptr, nullptr},
                      EntryCase{"LogicalValueFromItsWord", Plain, "C3", "true", kNone, EntryResult::Accepted,
                                true, nullptr, nullptr},
                      EntryCase{"TimeWithinItsLimitsIn1900Book", WorkingHours1900, "C3", "12:00", kNone,
                                EntryResult::Accepted, 0.5, nullptr, nullptr},
                      EntryCase{"TimeWithinItsLimitsIn1904Book", WorkingHours1904, "C3", "12:00", kNone,
                                EntryResult::Accepted, 0.5, nullptr, nullptr},
                      EntryCase{"TimeAfterItsLimitsIn1904Book", WorkingHours1904, "C3", "18:00", kCancel,
                                EntryResult::Refused, Variant(), "Qel Workbench", kInvalid},
                      EntryCase{"DateAfterItsLimitIn1904Book", From2024In1904, "C3", "3/4/2024", kNone,
                                EntryResult::Accepted, 43893.0, nullptr, nullptr},
                      EntryCase{"DateBeforeItsLimitIn1904Book", From2024In1904, "C3", "12/31/2023", kCancel,
                                EntryResult::Refused, Variant(), "Qel Workbench", kInvalid}),
    [](const ::testing::TestParamInfo<EntryCase>& p) { return std::string(p.param.name); });

// The counterpart of the typed cases: the same protection and the same list, but written through
// the object model, where neither stands in the way.
TEST(UserPath, ProgramCodeWritesWhereThePersonMayNot) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    ProtectForUserInterface(ws);
    RatingList(ws);
    ws.Range("A1").SetValue(5.0);
    // 3 is not in the rating list and is refused when typed, but validation is not applied to a
    // value set by program code.
    ws.Range("C3").SetValue(3.0);
    ws.Rows(4).SetRowHeight(20);
    EXPECT_EQ(ws.Range("A1").Value(), Variant(5.0));
    EXPECT_EQ(ws.Range("C3").Value(), Variant(3.0));
    EXPECT_EQ(ws.Rows(4).RowHeight(), 20.0);
    // Full protection stops program code too.
    ws.Unprotect("pw");
    // With the password alone, protection covers program code as well as the user. The refusal
    // reaches the program as an exception and not as a message box.
    ws.Protect("pw");
    EXPECT_THROW(ws.Range("A1").SetValue(6.0), qel::Error);
    EXPECT_THROW(ws.Rows(4).SetRowHeight(30), qel::Error);
    // The height is still the 20 set earlier, so the call that threw did not change the row before
    // it failed.
    EXPECT_EQ(ws.Rows(4).RowHeight(), 20.0);
}

TEST(UserPath, EditingALockedCellOfAProtectedSheetIsRefusedAsItBegins) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    // Merged and unlocked while the sheet is still unprotected. E4 is the covered half of the
    // area, so asking to edit it tests that the answer is taken from D4.
    ws.Range("D4:E4").Merge();
    ws.Range("D4:E4").SetLocked(false);
    UserActions user(app);
    qel::msgbox::Script boxes;
    EXPECT_TRUE(user.BeginEdit(ws.Range("A1"))) << "an unprotected sheet lets every cell be edited";
    ProtectForUserInterface(ws);
    EXPECT_TRUE(user.BeginEdit(ws.Range("B2")));
    EXPECT_TRUE(user.BeginEdit(ws.Range("E4"))) << "a merged area goes by its top-left cell";
    // The three permitted edits must be silent, which leaves the box counted below to the refusal
    // of A1 alone.
    EXPECT_TRUE(boxes.Shown().empty());
    // Nothing has been typed yet: the refusal comes when the edit starts, so the user does not
    // lose a finished entry.
    EXPECT_FALSE(user.BeginEdit(ws.Range("A1")));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().request.prompt, kProtected);
}

TEST(UserPath, TypedDatesTakeTheShortDateFormatInGeneralCellsOnly) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    // B1 has a format before the typing starts. It gets the same text as A1, so any difference
    // between the two comes from that format.
    ws.Range("B1").SetNumberFormat("0.00");
    UserActions user(app);
    // 4-Mar carries no year, so the year comes from the clock. Fixed at 2023, it gives serial
    // 44989 (44927 for 1 January, plus 31, 28 and 3 days); with the real clock the expected number
    // would change each year.
    ScopedClock clock(44927); // 1 January 2023
    user.Type(ws.Range("A1"), "3/4/2024");
    user.Type(ws.Range("A2"), "4-Mar");
    user.Type(ws.Range("A3"), "10:30 PM");
    user.Type(ws.Range("B1"), "3/4/2024");
    EXPECT_EQ(ws.Range("A1").NumberFormat(), std::optional<std::string>("m/d/yyyy"));
    EXPECT_EQ(ws.Range("A2").Value(), Variant(44989.0));
    EXPECT_EQ(ws.Range("A2").NumberFormat(), std::optional<std::string>("d-mmm"));
    // A time alone is a fraction of a day: 10:30 PM is 22.5 hours out of 24, or 0.9375.
    EXPECT_EQ(ws.Range("A3").Value(), Variant(0.9375));
    EXPECT_EQ(ws.Range("A3").NumberFormat(), std::optional<std::string>("h:mm AM/PM"));
    EXPECT_EQ(ws.Range("B1").Value(), Variant(45355.0));
    EXPECT_EQ(ws.Range("B1").NumberFormat(), std::optional<std::string>("0.00"));
    // Shown as typed, or in the cell's own format.
    EXPECT_EQ(ws.Range("A1").Text(), "3/4/2024");
    EXPECT_EQ(ws.Range("A2").Text(), "4-Mar");
    EXPECT_EQ(ws.Range("A3").Text(), "10:30 PM");
    // The date is stored as its serial, but the cell's own format shows it as a plain number with
    // two decimals.
    EXPECT_EQ(ws.Range("B1").Text(), "45355.00");
}

// A percentage, an amount of dollars or a date typed into a General cell
// takes the format that shows it as typed; a cell with a format of its own
// keeps it.
TEST(UserPath, TypedPercentagesAmountsAndDatesShowAsTyped) {
    struct Case {
        const char* text;
        double value;
        const char* format;
        const char* shown;
    };
    // The typed text picks the format. Decimals choose between 0% and 0.00%, so 12.5% is shown as
    // 12.50%, and a year keeps its two or four digits. Brackets make the number negative, but it
    // is shown with a minus sign. A thousands comma without a dollar sign is read as part of the
    // number and leaves the cell General, so 1,200 shows as 1200.
    const Case cases[] = {
        {"5%", 0.05, "0%", "5%"},
        {"12.5%", 0.125, "0.00%", "12.50%"},
        {"12 %", 0.12, "0%", "12%"},
        {"(5%)", -0.05, "0%", "-5%"},
        {"$12.50", 12.5, "$#,##0.00", "$12.50"},
        {"$1,200", 1200, "$#,##0", "$1,200"},
        {"-$3.25", -3.25, "$#,##0.00", "-$3.25"},
        {"15-Mar-2024", 45366, "d-mmm-yyyy", "15-Mar-2024"},
        {"15-Mar-24", 45366, "d-mmm-yy", "15-Mar-24"},
        {"12.5", 12.5, "General", "12.5"},
        {"1,200", 1200, "General", "1200"},
    };
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    long row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text gets a fresh cell, because a format taken from one entry would stay and be
        // kept by the next.
        const Range cell = ws.Cells(row++, 1);
        ASSERT_EQ(user.Type(cell, c.text), EntryResult::Accepted);
        EXPECT_EQ(cell.Value(), Variant(c.value));
        EXPECT_EQ(cell.NumberFormat(), std::optional<std::string>(c.format));
        EXPECT_EQ(cell.Text(), c.shown);
    }
    // Here the format comes first, so 5% changes just the value: 0.05 is shown as 0.050.
    ws.Range("B1").SetNumberFormat("0.000");
    user.Type(ws.Range("B1"), "5%");
    EXPECT_EQ(ws.Range("B1").NumberFormat(), std::optional<std::string>("0.000"));
    EXPECT_EQ(ws.Range("B1").Text(), "0.050");
}

// A date too wide for a column of the standard width widens the column; one
// that fits, and a column someone sized, keep their widths.
TEST(UserPath, ATypedDateWidensAStandardColumnItWouldNotFit) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    const double standard = ws.StandardWidth();
    // Five is set on purpose to be too narrow for the date typed later; a width that someone chose
    // wins over the fit.
    ws.Range("C1").SetColumnWidth(5);
    UserActions user(app);
    user.Type(ws.Range("A1"), "15-Mar-2024");
    user.Type(ws.Range("B1"), "3/4/2024");
    user.Type(ws.Range("C1"), "15-Mar-2024");
    // Twelve digits are one character more than 15-Mar-2024, yet the column stays at the standard
    // width because the entry is a number and not a date.
    user.Type(ws.Range("D1"), "123456789012");
    // At least the estimate, not equal to it, so the column may leave some room around the text.
    EXPECT_GE(ws.Range("A1").ColumnWidth(), TextColumnWidth("15-Mar-2024", 10));
    EXPECT_GT(ws.Range("A1").ColumnWidth(), standard);
    EXPECT_EQ(ws.Range("B1").ColumnWidth(), standard);
    EXPECT_EQ(ws.Range("C1").ColumnWidth(), 5);
    EXPECT_EQ(ws.Range("D1").ColumnWidth(), standard) << "only dates widen the column";
    // The estimate against the characters' widths: digits count one each.
    EXPECT_LT(TextColumnWidth("3/4/2024", 10), standard);
    EXPECT_GT(TextColumnWidth("15-Mar-2024", 10), standard);
    // The estimate grows with the font size, and it looks at the characters themselves: four wide
    // letters need more than four narrow ones.
    EXPECT_GT(TextColumnWidth("15-Mar-2024", 14), TextColumnWidth("15-Mar-2024", 10));
    EXPECT_GT(TextColumnWidth("WWWW", 10), TextColumnWidth("iiii", 10));
}

// A typed date is measured as the window draws it (here every character ten
// points of a ten-point font): a column only typed dates widened widens
// again for a longer one and never narrows; a column someone sized keeps
// its width.
TEST(UserPath, ATypedDateWidensAColumnTypedEntriesWidenedAsItIsDrawn) {
    Application app;
    // Replaces the estimate with a measure that is easy to work out: characters times font size.
    // At size 10, 3-Mar-2026 needs 100 points and 28-Dec-2026 needs 110; at size 20 the first
    // needs 200.
    app.SetTextWidth([](std::string_view text, const FontFormat& font) {
        return static_cast<double>(text.size()) * font.Size;
    });
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    // Column widths are not in points, so the width is converted before it is compared with the
    // same product the measure above gives.
    auto fits = [&](const char* cell, std::string_view text, double size) {
        return ColumnWidthPoints(ws.Range(cell).ColumnWidth()) >= static_cast<double>(text.size()) * size;
    };
    user.Type(ws.Range("A1"), "3-Mar-2026");
    EXPECT_TRUE(fits("A1", "3-Mar-2026", 10));
    const double widened = ws.Range("A1").ColumnWidth();
    user.Type(ws.Range("A2"), "28-Dec-2026");
    // A1 has already widened this column, so its width is no longer the standard one. It must
    // still count as sized by typing and not by a person, or the longer date would not fit.
    EXPECT_TRUE(fits("A2", "28-Dec-2026", 10)) << "the column widened by a date widens for a longer one";
    EXPECT_GT(ws.Range("A2").ColumnWidth(), widened);
    const double longer = ws.Range("A2").ColumnWidth();
    user.Type(ws.Range("A3"), "1-Jan-2026");
    EXPECT_EQ(ws.Range("A3").ColumnWidth(), longer) << "a shorter date narrows nothing";
    // The font has to be set before the date is typed, since the column is fitted at the moment of
    // entry.
    ws.Range("B1").Font().SetSize(20);
    user.Type(ws.Range("B1"), "3-Mar-2026");
    EXPECT_TRUE(fits("B1", "3-Mar-2026", 20)) << "measured in the cell's font";
    // From here on the column counts as sized by a person, although typing had widened it before.
    // The same text that widened it in A2 now leaves it at 12.
    ASSERT_TRUE(user.SetColumnWidth(ws.Range("A:A"), 12));
    user.Type(ws.Range("A4"), "28-Dec-2026");
    EXPECT_EQ(ws.Range("A4").ColumnWidth(), 12) << "a column someone sized keeps its width";
}

// A line feed typed into a cell (Alt+Enter) wraps its text, and a row no one
// sized grows to show every line; a row someone sized keeps its height, and
// one already taller does not shrink.
TEST(UserPath, ATypedLineFeedWrapsTheCellAndGrowsItsRow) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    const double standard = ws.StandardHeight();
    // Setting a height marks row 2 as sized, so the three lines typed there later must leave it at
    // 30.
    ws.Range("A2").SetRowHeight(30);
    UserActions user(app);
    // Makes row 3 three lines high through another column, ahead of the two lines typed into A3
    // below. The row must then keep the height its tallest cell needs.
    user.Type(ws.Range("B3"), "one\ntwo\nthree");
    ASSERT_EQ(user.Type(ws.Range("A1"), "first\nsecond"), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("A1").Value(), Variant("first\nsecond"));
    EXPECT_EQ(ws.Range("A1").WrapText(), std::optional<bool>(true));
    // The height is the number of lines times the standard height: two for A1 and three for A4.
    EXPECT_DOUBLE_EQ(ws.Range("A1").RowHeight(), 2 * standard);
    user.Type(ws.Range("A4"), "a\nb\nc");
    EXPECT_DOUBLE_EQ(ws.Range("A4").RowHeight(), 3 * standard);
    user.Type(ws.Range("A2"), "a\nb\nc");
    EXPECT_DOUBLE_EQ(ws.Range("A2").RowHeight(), 30) << "a row someone sized keeps its height";
    user.Type(ws.Range("A3"), "x\ny");
    EXPECT_DOUBLE_EQ(ws.Range("A3").RowHeight(), 3 * standard);
    user.Type(ws.Range("A5"), "one line");
    EXPECT_DOUBLE_EQ(ws.Range("A5").RowHeight(), standard);
    // Wrapping is turned on by the line feed and not by typing as such, so a single line leaves
    // both the wrap setting and the height alone.
    EXPECT_EQ(ws.Range("A5").WrapText(), std::optional<bool>(false));
}

// The entry that closes a circle of references is told, once, naming its
// cell; an entry that reads the circle without being on it is not; the
// cells on the circle show 0.
TEST(UserPath, AnEntryThatClosesACircleIsToldNamingItsCell) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    qel::msgbox::Script boxes;
    // A2 is still empty, so A1 reads a blank cell and there is no circle yet.
    user.Type(ws.Range("A1"), "=A2+1");
    EXPECT_TRUE(boxes.Shown().empty());
    // The message informs and does not refuse: the entry is accepted, and the box names A2, the
    // cell that closed the circle, and not A1.
    EXPECT_EQ(user.Type(ws.Range("A2"), "=A1*2"), EntryResult::Accepted);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(
        boxes.Last().request.prompt,
        "The formula in A2 makes a circular reference: it reads its own value, directly or through other "
        "cells. The cells on the circle show 0.");
    // Both cells show 0, even though the formula in A1 would give 1 if it took A2 as 0.
    EXPECT_EQ(ws.Range("A1").Value(), Variant(0.0));
    EXPECT_EQ(ws.Range("A2").Value(), Variant(0.0));
    user.Type(ws.Range("B1"), "=A1+5");
    // A plain number typed while a circle exists elsewhere must not bring the message up again.
    user.Type(ws.Range("B2"), "7");
    EXPECT_EQ(boxes.Shown().size(), 1u) << "B1 reads the circle but is not on it";
    // The circle is made by a range and not by a direct reference: C1 lies in row 1, so COUNT(1:1)
    // takes in its own cell.
    user.Type(ws.Range("C1"), "=COUNT(1:1)");
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Last().request.prompt.find("The formula in C1 makes a circular reference"),
              std::string::npos);
    EXPECT_EQ(ws.Range("C1").Value(), Variant(0.0));
}

} // namespace
