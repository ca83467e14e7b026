// The column formula language: translations checked as text and as values on
// a real QFD worksheet, the refusals, the editor's check and the helpers.
#include "templates_fixture.h"

#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/Settings.h"

#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

namespace templatestest {
namespace {

namespace m_QFDTemplate = qelTavrin3::m_QFDTemplate;

// A QFD worksheet of three Whats and three Hows (Importance in I, Completeness
// in M, user columns from X) whose template labels user column 1 "Cost".
// Importances 5, 3, 4; costs 7, 1, 2.
class FormulaTest : public TemplatesTest {
protected:
    // The numbers are small enough to work out expected values by hand: importances 5, 3, 4 add up
    // to 12 and costs 7, 1, 2 to 10. The label Costly starts with Cost, so a replacement of
    // partial names would show.
    void SetUp() override {
        TemplatesTest::SetUp();
        NewQFD(3, 3);
        tmpl = DefaultTemplate();
        UserColumn(*tmpl, 1).Label("Cost");
        UserColumn(*tmpl, 2).Label("Costly");
        qelxl::Worksheet& ws = Sheet();
        ws.Unprotect(qelTavrin3::WorksheetPassword());
        const double importance[] = {5, 3, 4}, cost[] = {7, 1, 2};
        for (long k = 0; k < 3; ++k) {
            ws.Cells(9 + k, 9).SetValue(importance[k]);
            ws.Cells(9 + k, 24).SetValue(cost[k]);
        }
    }

    // Applies a formula column with `formula` to Z9 (user column 3).
    bool Apply(const std::string& formula, std::string& error) {
        // Column 3 is set up anew on each call. True means the formula was accepted, which
        // includes an empty one.
        cUserColumn& c = UserColumn(*tmpl, 3);
        c.ColumnType(qelTavrinObjects3::qelColumnFormula);
        c.Formula(formula);
        return m_QFDTemplate::ApplyFormula(c, Sheet().Cells(9, 26), *tmpl, error);
    }

    std::shared_ptr<cQFDTemplate> tmpl;
};

struct TranslationCase {
    const char* name;
    const char* formula;
    const char* translation;
    double value; // of the first What row
};

// Failures name the case, not its bytes.
void PrintTo(const TranslationCase& c, std::ostream* os) {
    *os << c.name;
}

class TranslationTest : public FormulaTest, public ::testing::WithParamInterface<TranslationCase> {};

// Checks each case along two routes: Apply writes the cell, then the same translation is run step
// by step, so that the bare text can be compared before the guard is wrapped around it.
TEST_P(TranslationTest, WrittenAsTextAndComputed) {
    const TranslationCase& c = GetParam();
    std::string error;
    ASSERT_TRUE(Apply(c.formula, error)) << error;
    EXPECT_EQ(error, "");
    const std::string r = c.translation;
    std::string text;
    bool ok = false;
    // Names turn into cell addresses first, as GetExcelFormula is given the column addresses and
    // not the labels: [Cost]*2 goes in as $X9*2.
    m_QFDTemplate::GetExcelFormula(m_QFDTemplate::ReplaceNameswithCells(*tmpl, c.formula),
                                   m_QFDTemplate::ColumnAddresses(*tmpl), text, ok, error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(text, r);
    EXPECT_EQ(m_QFDTemplate::ErrorGuardedFormula(text), "=IF(ISERROR(" + r + ")=TRUE,\"\"," + r + ")");
    EXPECT_EQ(Sheet().Cells(9, 26).Value(), qel::Variant(c.value));
    EXPECT_EQ(Sheet().Cells(9, 26).Formula(),
              AsWritten(Sheet().Cells(9, 26), "=IF(ISERROR(" + r + ")=TRUE,\"\"," + r + ")"));
}

// Addresses such as $I9 fix the column and leave the row free. Column functions span all What
// rows: OFFSET($I$8,1,0,qelNumberofRows,1) begins one row below I8 and covers I9 to I11, so the
// sum is 5 + 3 + 4 = 12. Powers group from the left: 2^3^2 is 8^2 = 64 and not 2^9 = 512.
// ShareOfColumnSum is 7 / 10 = 0.7. Parentheses around a lone number are dropped.
const TranslationCase kTranslations[] = {
    {"ImportanceTimesTwo", "[Importance]*2", "$I9 * 2", 10},
    {"ColumnSum", "COLUMN_SUM([Importance])", "SUM(OFFSET($I$8,1,0,qelNumberofRows,1))", 12},
    {"ColumnMin", "COLUMN_MIN([Importance])", "MIN(OFFSET($I$8,1,0,qelNumberofRows,1))", 3},
    {"ColumnMax", "COLUMN_MAX([Importance])", "MAX(OFFSET($I$8,1,0,qelNumberofRows,1))", 5},
    {"ColumnAverage", "COLUMN_AVE([Importance])", "AVERAGE(OFFSET($I$8,1,0,qelNumberofRows,1))", 4},
    {"CompletenessColumnMin", "COLUMN_MIN([Completeness])+1", "MIN(OFFSET($M$8,1,0,qelNumberofRows,1)) + 1",
     1},
    {"MaxOfColumnAndNumber", "MAX([Importance],6)", "MAX($I9,6)", 6},
    {"MinOfColumnAndNumber", "MIN([Importance],3)", "MIN($I9,3)", 3},
    {"UserColumnByLabel", "[Cost]*[Importance]", "$X9 * $I9", 35},
    {"ParenthesesKept", "([Importance]+1)/2", "($I9 + 1) / 2", 3},
    {"PowersLeftToRight", "2^3^2", "2 ^ 3 ^ 2", 64},
    {"ProductBeforeSum", "1+[Cost]*2", "1 + $X9 * 2", 15},
    {"AbsoluteValue", "ABS(-2*[Importance])", "ABS(-2 * $I9)", 10},
    {"ShareOfColumnSum", "[Cost]/COLUMN_SUM([Cost])", "$X9 / SUM(OFFSET($X$8,1,0,qelNumberofRows,1))", 0.7},
    {"LoneColumn", "[Cost]", "$X9", 7},
    {"LoneNumberInParentheses", "(2.5)", "2.5", 2.5},
};

INSTANTIATE_TEST_SUITE_P(Formulas, TranslationTest, ::testing::ValuesIn(kTranslations),
                         [](const ::testing::TestParamInfo<TranslationCase>& i) {
                             return std::string(i.param.name);
                         });

// Copying Z9 relies on the free row in $X9 * $I9: Z10 reads row 10 and gives 1 * 3 = 3, Z11 gives
// 2 * 4 = 8. With fixed rows both copies would show 35.
TEST_F(FormulaTest, LaterWhatRowsComputeTheirOwnRow) {
    std::string error;
    ASSERT_TRUE(Apply("[Cost]*[Importance]", error)) << error;
    qelxl::Range z9 = Sheet().Cells(9, 26);
    z9.Copy(Sheet().Range("Z10"));
    z9.Copy(Sheet().Range("Z11"));
    EXPECT_EQ(Sheet().Cells(10, 26).Value(), qel::Variant(3.0));
    EXPECT_EQ(Sheet().Cells(11, 26).Value(), qel::Variant(8.0));
}

struct RefusalCase {
    const char* name;
    const char* formula;
    const char* error;
};

// Failures name the case, not its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedFormulaTest : public FormulaTest, public ::testing::WithParamInterface<RefusalCase> {};

// Text of the template never reaches the formula: the column gets none.
TEST_P(RefusedFormulaTest, LeavesTheCellWithoutFormula) {
    std::string error;
    EXPECT_FALSE(Apply(GetParam().formula, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(Sheet().Cells(9, 26).Formula(), "");
    EXPECT_EQ(qel::CStr(Sheet().Cells(9, 26).HasFormula()), "False");
}

// Positions count from 1 in the text after names have been replaced: [Cost]* becomes $X9*, four
// characters long, so the operand is missed at 5. In [cost]*2 the name stays as it is and the
// message points at the operator, at 7. Addresses typed by hand are refused even though Excel
// knows them, and a column function takes a bare column, not 3 or [Cost]+1.
const RefusalCase kRefusals[] = {
    {"NameInOtherCase", "[cost]*2", "Evaluation error < [cost] * 2 > at pos: 7"},
    {"QuotesInName", "[Importance]+[\"),HYPERLINK(\"http://x]",
     "Evaluation error < $I9 + [\"),HYPERLINK(\"http://x] > at pos: 4"},
    {"TypedAddress", "A1*2", "Evaluation error < A1 * 2 > at pos: 3"},
    {"LoneTypedAddress", "$B$2", "Evaluation error < $B$2 > at pos: 1"},
    {"LoneUnknownName", "[Price]", "Evaluation error < [Price] > at pos: 1"},
    {"ColumnFunctionOfNumber", "COLUMN_SUM(3)", "Evaluation error < COLUMN_SUM(3) > at pos: 1"},
    {"ColumnFunctionOfSum", "COLUMN_SUM([Cost]+1)", "Evaluation error < COLUMN_SUM($X9 + 1) > at pos: 1"},
    {"UnknownName", "MAX([Cost],[Budget])", "Evaluation error < MAX($X9;[Budget]) > at pos: 1"},
    {"DoesNotParse", "[Cost]*", "Operand expected at pos: 5"},
    {"UnknownFunction", "SQRT([Cost])", "Unknown function <SQRT> at pos: 1"},
};

INSTANTIATE_TEST_SUITE_P(Formulas, RefusedFormulaTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& i) {
                             return std::string(i.param.name);
                         });

// A formula of blanks counts as empty: it succeeds, clears the message of an earlier call and
// writes nothing. An empty heading formula likewise leaves Z7 alone.
TEST_F(FormulaTest, EmptyFormulasWriteNothing) {
    std::string error = "stale";
    EXPECT_TRUE(Apply("  ", error));
    EXPECT_EQ(error, "");
    cUserColumn& c = UserColumn(*tmpl, 3);
    c.Heading()->Formula("");
    EXPECT_TRUE(m_QFDTemplate::ApplyHeadingFormula(c, Sheet().Cells(7, 26), *tmpl, error));
    EXPECT_EQ(Sheet().Cells(7, 26).Formula(), "");
    EXPECT_EQ(Sheet().Cells(9, 26).Formula(), "");
}

TEST_F(FormulaTest, HeadingFormulaTranslatesLikeTheCellFormula) {
    cUserColumn& c = UserColumn(*tmpl, 3);
    c.Heading()->Formula("COLUMN_SUM([Cost])");
    std::string error;
    ASSERT_TRUE(m_QFDTemplate::ApplyHeadingFormula(c, Sheet().Cells(7, 26), *tmpl, error)) << error;
    EXPECT_EQ(Sheet().Cells(7, 26).Formula(),
              AsWritten(Sheet().Cells(7, 26),
                        "=IF(ISERROR(SUM(OFFSET($X$8,1,0,qelNumberofRows,1)))=TRUE,\"\","
                        "SUM(OFFSET($X$8,1,0,qelNumberofRows,1)))"));
    EXPECT_EQ(Sheet().Cells(7, 26).Value(), qel::Variant(10.0));
}

// An error of the formula shows as an empty text, not as the error.
TEST_F(FormulaTest, ErrorsShowAsEmptyText) {
    std::string error;
    // Importance is 5 in row 9, so this divides 7 by 0. The formula itself is valid, so Apply
    // succeeds and the guard turns the error into an empty text.
    ASSERT_TRUE(Apply("[Cost]/([Importance]-5)", error)) << error;
    EXPECT_EQ(Sheet().Cells(9, 26).Value(), qel::Variant(""));
}

// Before version 11 the regional list separator joins every argument.
TEST_F(FormulaTest, RegionalSeparatorJoinsEveryArgument) {
    app.SetVersion("10.0");
    app.SetInternational(qelxl::xlListSeparator, ";");
    ASSERT_EQ(qelTavrin3::m_Interface::GetListSeparator(), ";");
    std::string r, error;
    bool ok = false;
    m_QFDTemplate::GetExcelFormula(
        m_QFDTemplate::ReplaceNameswithCells(*tmpl, "MAX(COLUMN_SUM([Cost]),[Importance])"),
        m_QFDTemplate::ColumnAddresses(*tmpl), r, ok, error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(r, "MAX(SUM(OFFSET($X$8;1;0;qelNumberofRows;1));$I9)");
    // The list separator setting is still a semicolon here, so the comma in the result comes from
    // the version alone.
    app.SetVersion("11.0");
    m_QFDTemplate::GetExcelFormula("MAX($I9,2)", m_QFDTemplate::ColumnAddresses(*tmpl), r, ok, error);
    EXPECT_EQ(r, "MAX($I9,2)");
}

// The wrapper joins its own arguments with the separator and copies the inner text unchanged, so
// that text must already be built for the same setting.
TEST_F(FormulaTest, WrapperUsesTheRegionalSeparator) {
    EXPECT_EQ(m_QFDTemplate::ErrorGuardedFormula("MAX($I9,2)"),
              "=IF(ISERROR(MAX($I9,2))=TRUE,\"\",MAX($I9,2))");
    app.SetVersion("10.0");
    app.SetInternational(qelxl::xlListSeparator, ";");
    EXPECT_EQ(m_QFDTemplate::ErrorGuardedFormula("MAX($I9;2)"),
              "=IF(ISERROR(MAX($I9;2))=TRUE;\"\";MAX($I9;2))");
}

// [Costly] must become $Y9 and not be taken for [Cost], and [cost] stays because labels are
// compared with their case. Such a leftover name is what later gets the formula refused.
TEST_F(FormulaTest, NamesAreReplacedExactlyAndOnlyWhole) {
    EXPECT_EQ(
        m_QFDTemplate::ReplaceNameswithCells(*tmpl, "[Cost]+[Costly]+[cost]+[Importance]+[Completeness]"),
        "$X9+$Y9+[cost]+$I9+$M9");
    // Right columns 2 to 6 follow Completeness.
    EXPECT_EQ(m_QFDTemplate::ReplaceNameswithCells(
                  *tmpl, "[Current Internal Importance][Planned Internal Importance][Improvement Ratio]"
                         "[Absolute Adjusted Completeness][Relative Adjusted Completeness]"),
              "$N9$O9$P9$Q9$R9");
}

// Index 1 is Importance in column 9, 2 to 7 run from Completeness in 13 to 18, and 8 is the first
// user column, 24. The indexes 0, 9 and -1 lie outside and give 0, meaning no column.
TEST_F(FormulaTest, ColumnNumbersWithThreeHows) {
    const std::pair<long, long> cases[] = {{0, 0}, {1, 9}, {2, 13}, {7, 18}, {8, 24}, {9, 0}, {-1, 0}};
    for (auto [index, column] : cases)
        EXPECT_EQ(m_QFDTemplate::ColumnNametoNumber(index), column) << index;
}

TEST_F(FormulaTest, InListFindsWholeWordsInAnyCase) {
    EXPECT_TRUE(m_QFDTemplate::InList("max", "MAX MIN"));
    EXPECT_TRUE(m_QFDTemplate::InList("MIN", "MAX MIN"));
    EXPECT_FALSE(m_QFDTemplate::InList("MA", "MAX MIN"));
    EXPECT_FALSE(m_QFDTemplate::InList("", "MAX MIN"));
    EXPECT_FALSE(m_QFDTemplate::InList("MAX MIN", "MAX"));
}

TEST_F(FormulaTest, IsRangeAsksTheWorksheet) {
    EXPECT_TRUE(m_QFDTemplate::IsRange("$I9"));
    EXPECT_TRUE(m_QFDTemplate::IsRange("A1:B2"));
    EXPECT_FALSE(m_QFDTemplate::IsRange("$I9 + 1"));
    EXPECT_FALSE(m_QFDTemplate::IsRange("[Cost]"));
}

// The editor's check: the parser's verdict, and names that are no column.
TEST_F(FormulaTest, ParseFormulaReportsTheFirstProblem) {
    m_QFDTemplate::CurrentQFDTemplate() = tmpl;
    EXPECT_EQ(m_QFDTemplate::ParseFormula("COLUMN_SUM([Cost])*[Importance]"), "OK");
    EXPECT_EQ(m_QFDTemplate::ParseFormula("ABS([Costly])"), "OK");
    // Positions here count in the text as typed: [Cost]* has 7 characters, so the operand is
    // missed at 8, where ApplyFormula reports 5 after replacing the name.
    EXPECT_EQ(m_QFDTemplate::ParseFormula("[Cost]*"), "Operand expected at pos: 8");
    EXPECT_EQ(m_QFDTemplate::ParseFormula("2*[cost]"), "No column named [cost] at pos: 3");
    EXPECT_EQ(m_QFDTemplate::ParseFormula("FOO(1)"), "Unknown function <FOO> at pos: 1");
    // This also leaves no template behind for later tests. With none set, even [Cost] is no
    // column.
    m_QFDTemplate::CurrentQFDTemplate() = nullptr;
    EXPECT_EQ(m_QFDTemplate::ParseFormula("[Cost]"), "No column named [Cost] at pos: 1");
}

// The table as the parser would give it, for the paths no formula of the
// language reaches.
std::vector<m_QFDTemplate::TokenRecord> Table(const std::string& name, long parentSlot) {
    // Two rows linked as a parse of name($I9,2) + 2 would be: the first, evaluated first, hands
    // its text to the second, which is the +.
    m_QFDTemplate::TokenRecord r;
    r.name = name;
    r.arguments = 2;
    r.args[0] = "$I9";
    r.args[1] = "2";
    r.written = {true, true};
    r.position = 3;
    r.order = 1;
    std::vector<m_QFDTemplate::TokenRecord> table{r, r};
    // Rows and slots count from 1: parentRow 2 is table[1], and slot 1 is its args[0], left
    // unwritten below for the first row to fill.
    table[0].parentRow = 2;
    table[0].parentSlot = parentSlot;
    table[1].order = 2;
    table[1].args[0] = "";
    table[1].written[0] = false;
    table[1].name = "+";
    return table;
}

// The parser refuses SQRT itself, so a table made by hand is needed to get this far. The result
// text stays as it was, unlike after the evaluation error in the next test, which empties it.
TEST_F(FormulaTest, FunctionOutsideTheLanguageIsMissing) {
    auto table = Table("SQRT", 1);
    std::string result = "kept", error;
    bool ok = true;
    m_QFDTemplate::BuildExcelFormula(table, m_QFDTemplate::ColumnAddresses(*tmpl), result, ok, error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Function <SQRT> missing?");
    EXPECT_EQ(result, "kept");
}

// The first row yields $I9 * 2 but has nowhere to put it, as its parent has two arguments. The
// message quotes the text of that first row.
TEST_F(FormulaTest, BadTableIsAnEvaluationError) {
    auto table = Table("*", 7); // no argument slot 7
    std::string result = "kept", error;
    bool ok = true;
    m_QFDTemplate::BuildExcelFormula(table, m_QFDTemplate::ColumnAddresses(*tmpl), result, ok, error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Evaluation error < $I9 * 2 > at pos: 3");
    EXPECT_EQ(result, "");

    table = Table("MAX", 1);
    // Now the first row succeeds and its text reaches slot 1, so the message quotes the second row
    // with MAX($I9,2) filled in.
    table[1].condition = 1; // a condition row whose value is no number
    m_QFDTemplate::BuildExcelFormula(table, m_QFDTemplate::ColumnAddresses(*tmpl), result, ok, error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Evaluation error < MAX($I9,2) + 2 > at pos: 3");
}

} // namespace
} // namespace templatestest
