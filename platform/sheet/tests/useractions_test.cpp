// The user's entry path: typed entries against protection and data validation
// with its alert boxes, then pasting, clearing, drawing objects and row and
// column sizes as a person does them.
#include "qel/msgbox.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/events.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/useractions.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qelxl;
using qel::Variant;

const char* kProtected = "The cell or chart you are trying to change is protected and therefore read-only.";
const char* kInvalid =
    "The value you entered is not valid.\nA user has restricted values that can be entered into this cell.";

struct Changes : ApplicationEvents {
    std::vector<std::string> seen;
    void SheetChange(Worksheet&, const Range& target) override {
        seen.push_back(target.Address(false, false));
    }
};

// ---------------------------------------------------------------- typing

void ProtectForUserInterface(Worksheet& ws) {
    ws.Range("B2").SetLocked(false);
    ws.Protect("pw", true, true, true, true);
}
void RatingList(Worksheet& ws) {
    ws.Range("C3").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, "10,5,1,0 1/5,0 1/10");
    ws.Range("C3").Validation().Rule().ErrorTitle = "Rating Error";
    ws.Range("C3").Validation().Rule().ErrorMessage = "Choose a rating from the list.";
}
void ListFromCells(Worksheet& ws) {
    ws.Range("K1:K3").SetValues({{1.0}, {0.2}, {"High"}});
    ws.Range("C3").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, "=$K$1:$K$3");
}
// The option cell of a Qel matrix with 12 options: J9, score method in V9.
void QelOption(Worksheet& ws, const char* method) {
    ws.Range("V9").SetValue(method);
    ws.Range("J9").Validation().Add(xlValidateCustom, xlValidAlertStop, xlBetween,
                                    "=if(and(isnumber(value(J9))=false, $V9 <>\"1-PNC\"),false,true)");
    ws.Range("J9").Validation().Rule().ErrorTitle = "Qel Data Entry Error";
    ws.Range("J9").Validation().Rule().ErrorMessage = "Cell must contain a number.";
    ws.Range("J9").SetNumberFormat("@");
}
void QelLinear(Worksheet& ws) {
    QelOption(ws, "linear inspec");
}
void QelOnePnc(Worksheet& ws) {
    QelOption(ws, "1-PNC");
}
void WholeOneToTen(Worksheet& ws, bool ignoreBlank, long alert) {
    ws.Range("C3").SetValue(4.0);
    ws.Range("C3").Validation().Add(xlValidateWholeNumber, alert, xlBetween, "1", "10");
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
void Warning(Worksheet& ws) {
    WholeOneToTen(ws, true, xlValidAlertWarning);
}
void Information(Worksheet& ws) {
    WholeOneToTen(ws, true, xlValidAlertInformation);
}
// Bounds read relative to each cell of the rule: C2 between E2 and F2, C3
// between E3 and F3.
void RelativeBounds(Worksheet& ws) {
    ws.Range("E2:F3").SetValues({{1.0, 10.0}, {6.0, 10.0}});
    ws.Range("C2:C3").Validation().Add(xlValidateDecimal, xlValidAlertStop, xlBetween, "=E2", "=F2");
}
void Untitled(Worksheet& ws) {
    ws.Range("C3").Validation().Add(xlValidateDecimal, xlValidAlertStop, xlGreater, "0.5");
}
// Limits typed as a time or a date, in a workbook of either date system.
void WorkingHours(Worksheet& ws, bool date1904) {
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
    ws.Parent().SetDate1904(true);
    ws.Range("C3").Validation().Add(xlValidateDate, xlValidAlertStop, xlGreaterEqual, "1/1/2024");
}
void Plain(Worksheet&) {}
void TextFormat(Worksheet& ws) {
    ws.Range("C3").SetNumberFormat("@");
}

struct EntryCase {
    const char* name;
    void (*setup)(Worksheet&);
    const char* cell;
    const char* typed;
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

TEST_P(Typing, ProtectionThenValidationThenTheEntry) {
    const EntryCase& c = GetParam();
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    c.setup(ws);
    Variant before = ws.Range(c.cell).Value();
    std::string formatBefore = ws.Range(c.cell).NumberFormat().value_or("");
    book.SetSaved(true);
    Changes changes;
    app.AddEventHandler(&changes);
    qel::msgbox::Script boxes;
    for (int a : c.answers)
        boxes.Answer(a);

    EXPECT_EQ(UserActions(app).Type(ws.Range(c.cell), c.typed), c.result);

    EXPECT_EQ(ws.Range(c.cell).Value(), c.value);
    bool accepted = c.result == EntryResult::Accepted;
    EXPECT_EQ(book.Saved(), !accepted);
    EXPECT_EQ(changes.seen, accepted ? std::vector<std::string>{c.cell} : std::vector<std::string>{});
    if (!accepted) {
        EXPECT_EQ(ws.Range(c.cell).Value(), before);
        EXPECT_EQ(ws.Range(c.cell).NumberFormat().value_or(""), formatBefore);
    }
    ASSERT_EQ(boxes.Count(), c.title ? 1u : 0u);
    if (c.title) {
        EXPECT_EQ(boxes.Last().request.title, c.title);
        EXPECT_EQ(boxes.Last().request.prompt, c.prompt);
    }
    EXPECT_EQ(boxes.Pending(), 0u);
    app.RemoveEventHandler(&changes);
}

const std::vector<int> kNone;
const std::vector<int> kCancel{qel::vbCancel};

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

TEST(UserPath, ProgramCodeWritesWhereThePersonMayNot) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    ProtectForUserInterface(ws);
    RatingList(ws);
    ws.Range("A1").SetValue(5.0);
    ws.Range("C3").SetValue(3.0);
    ws.Rows(4).SetRowHeight(20);
    EXPECT_EQ(ws.Range("A1").Value(), Variant(5.0));
    EXPECT_EQ(ws.Range("C3").Value(), Variant(3.0));
    EXPECT_EQ(ws.Rows(4).RowHeight(), 20.0);
    // Full protection stops program code too.
    ws.Unprotect("pw");
    ws.Protect("pw");
    EXPECT_THROW(ws.Range("A1").SetValue(6.0), qel::Error);
    EXPECT_THROW(ws.Rows(4).SetRowHeight(30), qel::Error);
    EXPECT_EQ(ws.Rows(4).RowHeight(), 20.0);
}

TEST(UserPath, EditingALockedCellOfAProtectedSheetIsRefusedAsItBegins) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    ws.Range("D4:E4").Merge();
    ws.Range("D4:E4").SetLocked(false);
    UserActions user(app);
    qel::msgbox::Script boxes;
    EXPECT_TRUE(user.BeginEdit(ws.Range("A1"))) << "an unprotected sheet lets every cell be edited";
    ProtectForUserInterface(ws);
    EXPECT_TRUE(user.BeginEdit(ws.Range("B2")));
    EXPECT_TRUE(user.BeginEdit(ws.Range("E4"))) << "a merged area goes by its top-left cell";
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(user.BeginEdit(ws.Range("A1")));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().request.prompt, kProtected);
}

TEST(UserPath, TypedDatesTakeTheShortDateFormatInGeneralCellsOnly) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    ws.Range("B1").SetNumberFormat("0.00");
    UserActions user(app);
    ScopedClock clock(44927); // 1 January 2023
    user.Type(ws.Range("A1"), "3/4/2024");
    user.Type(ws.Range("A2"), "4-Mar");
    user.Type(ws.Range("A3"), "10:30 PM");
    user.Type(ws.Range("B1"), "3/4/2024");
    EXPECT_EQ(ws.Range("A1").NumberFormat(), std::optional<std::string>("m/d/yyyy"));
    EXPECT_EQ(ws.Range("A2").Value(), Variant(44989.0));
    EXPECT_EQ(ws.Range("A2").NumberFormat(), std::optional<std::string>("d-mmm"));
    EXPECT_EQ(ws.Range("A3").Value(), Variant(0.9375));
    EXPECT_EQ(ws.Range("A3").NumberFormat(), std::optional<std::string>("h:mm AM/PM"));
    EXPECT_EQ(ws.Range("B1").Value(), Variant(45355.0));
    EXPECT_EQ(ws.Range("B1").NumberFormat(), std::optional<std::string>("0.00"));
    // Shown as typed, or in the cell's own format.
    EXPECT_EQ(ws.Range("A1").Text(), "3/4/2024");
    EXPECT_EQ(ws.Range("A2").Text(), "4-Mar");
    EXPECT_EQ(ws.Range("A3").Text(), "10:30 PM");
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
    const Case cases[] = {
        {"5%", 0.05, "0%", "5%"},
        {"12.5%", 0.125, "0.00%", "12.50%"},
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
        const Range cell = ws.Cells(row++, 1);
        ASSERT_EQ(user.Type(cell, c.text), EntryResult::Accepted);
        EXPECT_EQ(cell.Value(), Variant(c.value));
        EXPECT_EQ(cell.NumberFormat(), std::optional<std::string>(c.format));
        EXPECT_EQ(cell.Text(), c.shown);
    }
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
    ws.Range("C1").SetColumnWidth(5);
    UserActions user(app);
    user.Type(ws.Range("A1"), "15-Mar-2024");
    user.Type(ws.Range("B1"), "3/4/2024");
    user.Type(ws.Range("C1"), "15-Mar-2024");
    user.Type(ws.Range("D1"), "123456789012");
    EXPECT_GE(ws.Range("A1").ColumnWidth(), TextColumnWidth("15-Mar-2024", 10));
    EXPECT_GT(ws.Range("A1").ColumnWidth(), standard);
    EXPECT_EQ(ws.Range("B1").ColumnWidth(), standard);
    EXPECT_EQ(ws.Range("C1").ColumnWidth(), 5);
    EXPECT_EQ(ws.Range("D1").ColumnWidth(), standard) << "only dates widen the column";
    // The estimate against the characters' widths: digits count one each.
    EXPECT_LT(TextColumnWidth("3/4/2024", 10), standard);
    EXPECT_GT(TextColumnWidth("15-Mar-2024", 10), standard);
    EXPECT_GT(TextColumnWidth("15-Mar-2024", 14), TextColumnWidth("15-Mar-2024", 10));
    EXPECT_GT(TextColumnWidth("WWWW", 10), TextColumnWidth("iiii", 10));
}

// A typed date is measured as the window draws it (here every character ten
// points of a ten-point font): a column only typed dates widened widens
// again for a longer one and never narrows; a column someone sized keeps
// its width.
TEST(UserPath, ATypedDateWidensAColumnTypedEntriesWidenedAsItIsDrawn) {
    Application app;
    app.SetTextWidth([](std::string_view text, const FontFormat& font) {
        return static_cast<double>(text.size()) * font.Size;
    });
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    auto fits = [&](const char* cell, std::string_view text, double size) {
        return ColumnWidthPoints(ws.Range(cell).ColumnWidth()) >= static_cast<double>(text.size()) * size;
    };
    user.Type(ws.Range("A1"), "3-Mar-2026");
    EXPECT_TRUE(fits("A1", "3-Mar-2026", 10));
    const double widened = ws.Range("A1").ColumnWidth();
    user.Type(ws.Range("A2"), "28-Dec-2026");
    EXPECT_TRUE(fits("A2", "28-Dec-2026", 10)) << "the column widened by a date widens for a longer one";
    EXPECT_GT(ws.Range("A2").ColumnWidth(), widened);
    const double longer = ws.Range("A2").ColumnWidth();
    user.Type(ws.Range("A3"), "1-Jan-2026");
    EXPECT_EQ(ws.Range("A3").ColumnWidth(), longer) << "a shorter date narrows nothing";
    ws.Range("B1").Font().SetSize(20);
    user.Type(ws.Range("B1"), "3-Mar-2026");
    EXPECT_TRUE(fits("B1", "3-Mar-2026", 20)) << "measured in the cell's font";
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
    ws.Range("A2").SetRowHeight(30);
    UserActions user(app);
    user.Type(ws.Range("B3"), "one\ntwo\nthree");
    ASSERT_EQ(user.Type(ws.Range("A1"), "first\nsecond"), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("A1").Value(), Variant("first\nsecond"));
    EXPECT_EQ(ws.Range("A1").WrapText(), std::optional<bool>(true));
    EXPECT_DOUBLE_EQ(ws.Range("A1").RowHeight(), 2 * standard);
    user.Type(ws.Range("A4"), "a\nb\nc");
    EXPECT_DOUBLE_EQ(ws.Range("A4").RowHeight(), 3 * standard);
    user.Type(ws.Range("A2"), "a\nb\nc");
    EXPECT_DOUBLE_EQ(ws.Range("A2").RowHeight(), 30) << "a row someone sized keeps its height";
    user.Type(ws.Range("A3"), "x\ny");
    EXPECT_DOUBLE_EQ(ws.Range("A3").RowHeight(), 3 * standard);
    user.Type(ws.Range("A5"), "one line");
    EXPECT_DOUBLE_EQ(ws.Range("A5").RowHeight(), standard);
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
    user.Type(ws.Range("A1"), "=A2+1");
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(user.Type(ws.Range("A2"), "=A1*2"), EntryResult::Accepted);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(
        boxes.Last().request.prompt,
        "The formula in A2 makes a circular reference: it reads its own value, directly or through other "
        "cells. The cells on the circle show 0.");
    EXPECT_EQ(ws.Range("A1").Value(), Variant(0.0));
    EXPECT_EQ(ws.Range("A2").Value(), Variant(0.0));
    user.Type(ws.Range("B1"), "=A1+5");
    user.Type(ws.Range("B2"), "7");
    EXPECT_EQ(boxes.Shown().size(), 1u) << "B1 reads the circle but is not on it";
    user.Type(ws.Range("C1"), "=COUNT(1:1)");
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Last().request.prompt.find("The formula in C1 makes a circular reference"),
              std::string::npos);
    EXPECT_EQ(ws.Range("C1").Value(), Variant(0.0));
}

// ---------------------------------------------------------------- blocks

TEST(UserPath, PasteAndClearRaiseOneChangeAndMeetProtection) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    ws.Range("A1:B2").SetValues({{1.0, 2.0}, {3.0, "x"}});
    ws.Range("A1").Font().SetBold(true);
    ws.Range("D1:E2").SetLocked(false);
    ws.Protect("pw", true, true, true, true);
    Changes changes;
    app.AddEventHandler(&changes);
    UserActions user(app);
    qel::msgbox::Script boxes;
    ws.Range("D1").SetValue(9.0);
    EXPECT_EQ(user.Clear(ws.Range("D1:E2")), EntryResult::Accepted);
    EXPECT_TRUE(ws.Range("D1").Value().IsEmpty());
    // A paste carries values, formats and the cells' locks.
    EXPECT_EQ(user.Paste(ws.Range("A1:B2"), ws.Range("D1")), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("E2").Value(), Variant("x"));
    EXPECT_EQ(ws.Range("D1").Font().Bold(), std::optional<bool>(true));
    EXPECT_EQ(user.Paste(ws.Range("A1:B2"), ws.Range("F1")), EntryResult::Refused);
    EXPECT_TRUE(ws.Range("F1").Value().IsEmpty());
    EXPECT_EQ(user.Clear(ws.Range("D1:E2")), EntryResult::Refused);
    EXPECT_EQ(ws.Range("D1").Value(), Variant(1.0));
    EXPECT_EQ(changes.seen, (std::vector<std::string>{"D1:E2", "D1:E2"}));
    EXPECT_EQ(boxes.Count(), 2u);
    app.RemoveEventHandler(&changes);
}

// A copied block pasted over a selection: a whole multiple of the block is
// filled by repeating it, references shifting with each copy; any other
// selection takes it once at its top-left cell.
struct PasteCase {
    const char* name;
    const char* copied;
    const char* selected;
    std::vector<std::pair<const char*, const char*>> formulas; // cell, formula after the paste
    std::vector<const char*> empty;                            // cells the paste leaves alone
    const char* changed;                                       // SheetChange's cells
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.name;
}

const PasteCase kPastes[] = {
    {"OneCellOverAColumn", "B1", "B2:B4", {{"B2", "=A2*2"}, {"B3", "=A3*2"}, {"B4", "=A4*2"}}, {"B5", "C2"},
     "B2:B4"},
    {"ARowOverASquare",
     "A6:D6",
     "A10:D13",
     {{"A10", "1"}, {"D10", "=A10+C10"}, {"A13", "1"}, {"C13", "3"}, {"D13", "=A13+C13"}},
     {"A14", "E10"},
     "A10:D13"},
    {"APairOverAnOddBlock", "A6:B6", "A10:C12", {{"A10", "1"}, {"B10", "2"}}, {"C10", "A11", "B12"}, "A10:B10"},
    {"ABlockOverASmallerSelection",
     "A1:B2",
     "D1:E1",
     {{"D1", "1"}, {"E1", "=D1*2"}, {"D2", "2"}},
     {"E2", "F1", "D3"},
     "D1:E2"},
    // Each area of a selection of several is filled as it would be alone.
    {"OneCellOverTwoAreas",
     "B1",
     "D1:D3,F5:F6",
     {{"D1", "=C1*2"}, {"D3", "=C3*2"}, {"F5", "=E5*2"}, {"F6", "=E6*2"}},
     {"D4", "F4", "F7", "E5", "D5"},
     "D1:D3,F5:F6"},
    {"ARowOverTwoAreas",
     "A6:B6",
     "A10:D10,A12:B12",
     {{"A10", "1"}, {"B10", "2"}, {"C10", "1"}, {"D10", "2"}, {"A12", "1"}, {"B12", "2"}},
     {"C12", "A11", "E10"},
     "A10:D10,A12:B12"},
    {"ABlockOnceAtEachAreasFirstCell",
     "A1:B2",
     "D1,G1",
     {{"D1", "1"}, {"E1", "=D1*2"}, {"D2", "2"}, {"G1", "1"}, {"H1", "=G1*2"}, {"G2", "2"}},
     {"E2", "H2", "F1", "I1", "D3"},
     "D1:E2,G1:H2"},
    {"AnAreaOverTheCopiedCellsLeavesThemForTheOthers",
     "A1:A2",
     "A2,C1",
     {{"A2", "1"}, {"A3", "2"}, {"C1", "1"}, {"C2", "2"}},
     {"C3", "B2"},
     "A2:A3,C1:C2"},
};

class PasteOverASelection : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteOverASelection, FillsWholeMultiplesAndElseTheBlockOnce) {
    const PasteCase& c = GetParam();
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    ws.Range("A1:A4").SetValues({{1.0}, {2.0}, {3.0}, {4.0}});
    ws.Range("B1").SetFormula("=A1*2");
    ws.Range("A6:C6").SetValues({{1.0, 2.0, 3.0}});
    ws.Range("D6").SetFormula("=A6+C6");
    Changes changes;
    app.AddEventHandler(&changes);
    UserActions user(app);
    qel::msgbox::Script boxes;
    EXPECT_EQ(user.Paste(ws.Range(c.copied), ws.Range(c.selected)), EntryResult::Accepted);
    for (const auto& [cell, formula] : c.formulas)
        EXPECT_EQ(ws.Range(cell).Formula(), formula) << cell;
    for (const char* cell : c.empty)
        EXPECT_TRUE(ws.Range(cell).Formula().empty()) << cell;
    EXPECT_EQ(changes.seen, std::vector<std::string>{c.changed});
    EXPECT_EQ(boxes.Count(), 0u);
    app.RemoveEventHandler(&changes);
}

INSTANTIATE_TEST_SUITE_P(Blocks, PasteOverASelection, ::testing::ValuesIn(kPastes),
                         [](const ::testing::TestParamInfo<PasteCase>& row) { return std::string(row.param.name); });

// A block repeated over a selection that holds it: every copy carries what
// the copied cells held before the paste, not what an earlier copy wrote over
// them.
TEST(UserPath, ABlockRepeatedOverItsOwnCellsCopiesThemAsTheyWere) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    ws.Range("A1:A4").SetValues({{1.0}, {2.0}, {3.0}, {4.0}});
    ws.Range("A1").SetNumberFormat("0.00");
    ws.Range("A2").SetNumberFormat("0%");
    ws.Range("A3").SetNumberFormat("$#,##0");
    ws.Range("A2").Validation().Add(xlValidateWholeNumber, xlValidAlertStop, xlBetween, "0", "9");
    ws.Range("A3").AddComment("three");
    ws.AddHyperlink(ws.Range("A3"), "https://example.com/three");
    UserActions user(app);
    qel::msgbox::Script boxes;
    ASSERT_EQ(user.Paste(ws.Range("A2:A3"), ws.Range("A1:A4")), EntryResult::Accepted);
    struct Expected {
        const char* cell;
        const char* text;
        const char* note;
        bool validated, linked;
    };
    for (const Expected& e : {Expected{"A1", "200%", "", true, false}, Expected{"A2", "$3", "three", false, true},
                              Expected{"A3", "200%", "", true, false}, Expected{"A4", "$3", "three", false, true}}) {
        SCOPED_TRACE(e.cell);
        const Range cell = ws.Range(e.cell);
        EXPECT_EQ(cell.Text(), e.text);
        EXPECT_EQ(cell.NoteText(), e.note);
        EXPECT_EQ(ws.Objects().Validation.RuleAt(cell.Row(), cell.Column()) != nullptr, e.validated);
        EXPECT_EQ(ws.Hyperlinks().Find(cell.Row(), cell.Column()) != nullptr, e.linked);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// A block that would run past the sheet's last row or column is refused with
// a message saying so, for copied and cut cells alike, and nothing changes.
TEST(UserPath, APasteRunningOffTheSheetSaysSo) {
    const std::string kOffSheet =
        "The paste area runs past the sheet's last row or column: choose a cell where the copied cells fit.";
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    ws.Range("A1:C3").SetValue(1.0);
    UserActions user(app);
    qel::msgbox::Script boxes;
    const std::string lastRow = "B" + std::to_string(kMaxRows - 1), lastColumn = "XFC1";
    EXPECT_EQ(user.Paste(ws.Range("A1:C3"), ws.Range(lastRow)), EntryResult::Refused);
    EXPECT_EQ(user.Paste(ws.Range("A1:C3"), ws.Range(lastColumn)), EntryResult::Refused);
    EXPECT_EQ(user.Move(ws.Range("A1:C3"), ws.Range(lastRow)), EntryResult::Refused);
    ASSERT_EQ(boxes.Count(), 3u);
    for (const auto& shown : boxes.Shown())
        EXPECT_EQ(shown.request.prompt, kOffSheet);
    EXPECT_TRUE(ws.Range(lastRow).Value().IsEmpty());
    EXPECT_TRUE(ws.Range(lastColumn).Value().IsEmpty());
    EXPECT_EQ(ws.Range("A1").Value(), Variant(1.0)) << "a refused cut leaves its cells";
}

// Pasting cut cells moves them: a reader follows, the cells left are empty,
// SheetChange tells of both; locked cells left behind refuse the move.
TEST(UserPath, PastingCutCellsMovesThemAndMeetsProtection) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    ws.Range("A1").SetValue(0.5);
    ws.Range("C1").SetFormula("=B1*$A$1");
    ws.Range("B1").SetFormula("=A1*2");
    Changes changes;
    app.AddEventHandler(&changes);
    UserActions user(app);
    qel::msgbox::Script boxes;
    EXPECT_EQ(user.Move(ws.Range("A1"), ws.Range("E1:E3")), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("C1").Formula(), "=B1*$E$1");
    EXPECT_EQ(ws.Range("C1").Value(), Variant(0.5));
    EXPECT_TRUE(ws.Range("A1").Value().IsEmpty());
    EXPECT_TRUE(ws.Range("E2").Value().IsEmpty()) << "a cut block lands once, at the top-left cell";
    EXPECT_EQ(changes.seen, (std::vector<std::string>{"A1", "E1"}));
    ws.Range("G1:G2").SetLocked(false);
    ws.Protect("pw", true, true, true, true);
    EXPECT_EQ(user.Move(ws.Range("E1"), ws.Range("G1")), EntryResult::Refused);
    EXPECT_EQ(ws.Range("E1").Value(), Variant(0.5));
    EXPECT_EQ(boxes.Count(), 1u);
    app.RemoveEventHandler(&changes);
}

// ---------------------------------------------------------------- drawing objects

TEST(UserPath, DrawingObjectsOnAProtectedSheet) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    Shape& locked = ws.Shapes().AddShape(msoShapeRectangle, 10, 10, 40, 20);
    Shape& free = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 100, 10, 40, 20);
    free.Locked = false;
    free.TextFrame.SetText("old");
    Shape& picture = ws.Shapes().AddPicture({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 200, 10, 16, 16);
    picture.Locked = false;
    ChartObject& chart = ws.ChartObjects().Add(300, 10, 100, 80);
    ws.Protect("pw", true, true, true, true);
    UserActions user(app);
    qel::msgbox::Script boxes;

    EXPECT_FALSE(user.PlaceObject(locked.Name(), 0, 0, 40, 20));
    EXPECT_EQ(locked.Left, 10.0f);
    EXPECT_FALSE(user.SelectObject(locked.Name()));
    EXPECT_EQ(app.SelectionTypeName(), "Range");
    EXPECT_TRUE(user.PlaceObject(free.Name(), 120, 30, 50, 25));
    EXPECT_EQ(free.Left, 120.0f);
    EXPECT_EQ(free.Height, 25.0f);
    EXPECT_FALSE(user.BeginObjectText(free.Name())); // its text stays locked, said as the edit begins
    EXPECT_FALSE(user.EditObjectText(free.Name(), "new"));
    EXPECT_EQ(free.TextFrame.Text, "old");
    free.LockText = false;
    EXPECT_TRUE(user.BeginObjectText(free.Name()));
    EXPECT_FALSE(user.BeginObjectText(locked.Name()));
    EXPECT_TRUE(user.EditObjectText(free.Name(), "new"));
    EXPECT_EQ(free.TextFrame.Text, "new");
    EXPECT_EQ(boxes.Count(), 4u);

    struct Pick {
        const char* name;
        const char* typeName;
    };
    for (Pick p : {Pick{free.Name().c_str(), "TextBox"}, Pick{picture.Name().c_str(), "Picture"}}) {
        EXPECT_TRUE(user.SelectObject(p.name)) << p.name;
        EXPECT_EQ(app.SelectionTypeName(), p.typeName);
        EXPECT_THROW(app.Selection(), qel::Error);
    }
    ws.Unprotect("pw");
    EXPECT_TRUE(user.SelectObject(chart.Name));
    EXPECT_EQ(app.SelectionTypeName(), "ChartObject");
    EXPECT_TRUE(user.SelectObject(locked.Name()));
    EXPECT_EQ(app.SelectionTypeName(), "Rectangle");
    user.Select(ws.Range("B2"));
    EXPECT_EQ(app.SelectionTypeName(), "Range");
    EXPECT_EQ(app.Selection().Address(), "$B$2");
}

TEST(UserPath, RowsAndColumnsResizeOnlyOnAnUnprotectedSheet) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    qel::msgbox::Script boxes;
    EXPECT_TRUE(user.SetRowHeight(ws.Range("A3"), 25));
    EXPECT_TRUE(user.SetColumnWidth(ws.Range("C1:D1"), 15));
    EXPECT_EQ(ws.Rows(3).RowHeight(), 25.0);
    EXPECT_EQ(ws.Columns(4).ColumnWidth(), 15.0);
    ws.Protect("pw", true, true, true, true);
    EXPECT_FALSE(user.SetRowHeight(ws.Range("A3"), 40));
    EXPECT_FALSE(user.SetColumnWidth(ws.Range("C1"), 40));
    EXPECT_EQ(ws.Rows(3).RowHeight(), 25.0);
    EXPECT_EQ(ws.Columns(3).ColumnWidth(), 15.0);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().request.prompt, kProtected);
}

TEST(UserPath, InsertAndDeleteShiftCellsAndRaiseOneChange) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    Changes changes;
    app.AddEventHandler(&changes);
    ws.Range("A1:B2").SetValues({{1.0, 2.0}, {3.0, 4.0}});
    ws.Range("D1").SetFormula("=SUM(A1:B2)");
    EXPECT_EQ(user.Insert(ws.Range("A1:B1"), xlShiftDown), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("A2").Value(), Variant(1.0));
    EXPECT_EQ(ws.Range("D1").Formula(), "=SUM(A2:B3)") << "D1 is beside the band and stays";
    EXPECT_EQ(user.Delete(ws.Range("A1:B1"), xlShiftUp), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("A1").Value(), Variant(1.0));
    EXPECT_EQ(ws.Range("D1").Formula(), "=SUM(A1:B2)");
    EXPECT_EQ(user.Insert(ws.Range("A1:A2"), xlShiftToRight), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("B1").Value(), Variant(1.0));
    EXPECT_EQ(ws.Range("E1").Formula(), "=SUM(B1:C2)") << "the formula's own cell moved too";
    EXPECT_EQ(user.Delete(ws.Range("2:2"), 0), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("B2").Value(), Variant()) << "the whole row went";
    EXPECT_EQ(ws.Range("E1").Formula(), "=SUM(B1:C1)");
    EXPECT_EQ(changes.seen, (std::vector<std::string>{"A1:B1", "A1:B1", "A1:A2", "2:2"}));
    app.RemoveEventHandler(&changes);
}

TEST(UserPath, InsertLeavesWhatAProgramCopiedCopied) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    ws.Range("A1").SetValue(7.0);
    ws.Range("1:1").Copy();
    EXPECT_EQ(user.Insert(ws.Range("3:3"), 0), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("A3").Value(), Variant()) << "an empty row, not the copied one";
    EXPECT_EQ(app.CutCopyRange(), ws.Range("1:1"));
}

// Each refusal shows its message once and leaves the cells and the Saved flag
// as they were.
struct Refusal {
    const char* name;
    std::function<void(Worksheet&)> arrange;
    const char* address;
    bool insert;
    long shift;
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class RefusedStructure : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedStructure, ChangesNothing) {
    const Refusal& p = GetParam();
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    UserActions user(app);
    ws.Range("A1").SetValue(5.0);
    ws.Range("B1").SetFormula("=A1*2");
    p.arrange(ws);
    book.SetSaved(true);
    const Grid before = ws.Range("A1:F8").Formulas();
    const std::string used = ws.UsedRange().Address();
    qel::msgbox::Script boxes;
    Range target = ws.Range(p.address);
    EntryResult r = p.insert ? user.Insert(target, p.shift) : user.Delete(target, p.shift);
    EXPECT_EQ(r, EntryResult::Refused);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().request.prompt, p.message);
    EXPECT_EQ(ws.UsedRange().Address(), used);
    EXPECT_EQ(ws.Range("A1:F8").Formulas(), before);
    EXPECT_TRUE(book.Saved());
}

const char* kPushedOff =
    "To prevent possible loss of data, the spreadsheet cannot shift nonblank cells off of the worksheet.";

INSTANTIATE_TEST_SUITE_P(
    UserPath, RefusedStructure,
    ::testing::Values(
        Refusal{"ProtectedForTheUserInterfaceOnly", ProtectForUserInterface, "3:3", true, 0, kProtected},
        Refusal{"ProtectedDeleteOfAnUnlockedCell", ProtectForUserInterface, "B2", false, xlShiftUp,
                kProtected},
        Refusal{"RowPushedOffTheSheet", [](Worksheet& ws) { ws.Cells(kMaxRows, 1).SetValue("last"); }, "A2",
                true, xlShiftDown, kPushedOff},
        Refusal{"ColumnPushedOffTheSheet", [](Worksheet& ws) { ws.Cells(4, kMaxColumns).SetValue(1.0); },
                "C:C", true, 0, kPushedOff},
        Refusal{"CellsPushedOffTheirRow", [](Worksheet& ws) { ws.Cells(4, kMaxColumns).SetValue(1.0); }, "B3:C4",
                true, xlShiftToRight, kPushedOff},
        Refusal{"PartOfAMergedCell", [](Worksheet& ws) { ws.Range("A4:B5").Merge(); }, "A5", false, xlShiftUp,
                "Cannot change part of a merged cell."},
        Refusal{"InsertDownSplittingAMergedCell", [](Worksheet& ws) { ws.Range("A4:B5").Merge(); }, "A5", true,
                xlShiftDown, "Cannot change part of a merged cell."},
        Refusal{"InsertRightBesideHalfAMergedCell", [](Worksheet& ws) { ws.Range("C4:D5").Merge(); }, "A4", true,
                xlShiftToRight, "Cannot change part of a merged cell."},
        Refusal{"RowThroughAnArray", [](Worksheet& ws) { ws.Range("D4:D6").SetFormulaArray("=A1*2"); }, "5:5", true,
                0, "You cannot change part of an array."},
        Refusal{"TwoAreas", [](Worksheet&) {}, "A3,A6", true, xlShiftDown,
                "That command cannot be used on multiple selections."}),
    [](const ::testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

TEST(UserPath, HidingLinesIsRefusedOnAProtectedSheet) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    qel::msgbox::Script boxes;
    EXPECT_TRUE(user.SetHidden(ws.Range("2:4"), true));
    EXPECT_TRUE(ws.Rows(3).Hidden());
    EXPECT_TRUE(user.SetHidden(ws.Range("B:C"), true));
    EXPECT_TRUE(ws.Columns(2).Hidden());
    ws.Protect("pw", true, true, true, true);
    EXPECT_FALSE(user.SetHidden(ws.Range("2:4"), false));
    EXPECT_TRUE(ws.Rows(3).Hidden());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().request.prompt, kProtected);
}

} // namespace
