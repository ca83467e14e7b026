// A user template applied through the public entry, as the new-worksheet
// dialog and the flow-downs apply it: catalogue loaded, QFD worksheet created
// through Tavrin, template applied, Whats added.
#include "templates_fixture.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "common/ErrorReporting.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheetview/sheetview.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>

namespace templatestest {
namespace {

namespace m_QFDTemplate = qelTavrin3::m_QFDTemplate;
using namespace qelTavrinObjects3;

// Gathers the steps the tests share. Install has to run before Applied, because FormatUserQFD is
// given only a key and finds the template through the loaded catalogue.
class ApplyTest : public TemplatesTest {
protected:
    // Installs `t` as catalogue entry 1 and loads the catalogue.
    void Install(cQFDTemplate& t) {
        // The three steps depend on each other: the catalogue entry refers to the template by file
        // name, and the load reads the catalogue just written. As the only entry it has position
        // 1, which makes its key "Template_1".
        WriteTemplate(t, "mine.xml");
        WriteCatalogue({Entry("mine.xml", "Mine", true)});
        m_QFDTemplate::LoadUserTemplateCatalogue();
    }
    // A new QFD worksheet with one What and one How, the template applied.
    qelxl::Worksheet& Applied(const std::string& key = "Template_1") {
        // FormatUserQFD is not told which worksheet to format, so the new worksheet must be
        // created directly before the call.
        qelxl::Worksheet& ws = NewQFD(1, 1, "Templated");
        m_QFDTemplate::FormatUserQFD(key);
        return ws;
    }
};

// The template of the main case: Importance labelled "Weight"; competitor 2
// hidden; "Score" = [Importance]*2 locked with one decimal; "Budget" a number
// column under 10 with a heading "Total" summing the importance; column 3
// hidden.
std::shared_ptr<cQFDTemplate> MainTemplate() {
    // The items are numbered within their own collection. On the worksheet left column 1 is column
    // 9, right column n is column 10 + n and user column i is column 21 + i, so the competitor
    // hidden below (right column 9) is looked for in column 19.
    auto t = TemplatesTest::DefaultTemplate();
    t->LeftDefaultColumns()->Item(1L)->Label("Weight");
    t->RightDefaultColumns()->Item(9L)->Visible(false);
    t->RightDefaultColumns()->Item(1L)->Label("Done");
    cUserColumn& score = TemplatesTest::UserColumn(*t, 1);
    score.Label("Score");
    score.ColumnType(qelColumnFormula);
    score.Formula("[Importance]*2");
    score.Locked(true);
    score.Format()->DecimalPlaces("1");
    cUserColumn& budget = TemplatesTest::UserColumn(*t, 2);
    budget.Label("Budget");
    // Both limits are filled in, with different values, to show which one a "less than" rule
    // reads. Taken from MinimumOrValueorList the limit would be 99 and an entry of 12 would pass;
    // taken from Maximum it is 10 and 12 is refused.
    auto& v = *budget.Validation();
    v.ValidationType(qelValidationDecimal);
    v.Condition(qelIsLessThan);
    v.MinimumOrValueorList("99");
    v.Maximum("10");
    v.DisplayErrorMessage(true);
    v.ErrorMessage("Budget must be less than 10.");
    // A heading has two cells above its column: the label goes to row 6 and the formula's result
    // to row 7.
    budget.Heading()->Label("Total");
    budget.Heading()->Formula("COLUMN_SUM([Importance])");
    TemplatesTest::UserColumn(*t, 3).Visible(false);
    return t;
}

// The template is applied while the worksheet has a single What in row 9. The other two rows come
// afterwards, so their formulas, formats, locks and rules can only be right if adding a row
// carries over what the template put in row 9.
TEST_F(ApplyTest, LaysOutTheWorksheetAndTheWhatsAddedLaterCopyIt) {
    auto t = MainTemplate();
    Install(*t);
    qelxl::Worksheet& ws = Applied();
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // Adds two Whats to the one there, which gives three in rows 9 to 11. The count is asserted
    // because the row numbers below rest on it.
    qelTavrin3::m_Interface::AddRowToWorksheet(2);
    ASSERT_EQ(qelTavrin3::m_Interface::GetNumberofRows(), 3);
    ASSERT_EQ(qelTavrin3::m_Interface::GetNumberofColumns(), 1);

    // Columns: H + 18 (competitor 2) and user column 3 (Y) hidden with the
    // competitor's shape; the others shown.
    EXPECT_TRUE(ws.Columns(19).Hidden());
    // A competitor's shape has to be hidden along with its column. Competitor 1 is checked too, to
    // show that only the matching shape goes.
    EXPECT_FALSE(ws.Shapes().Item("sh_WhatCompetitor2").Visible);
    EXPECT_TRUE(ws.Shapes().Item("sh_WhatCompetitor1").Visible);
    EXPECT_TRUE(ws.Columns(24).Hidden());
    for (long c : {9L, 11L, 18L, 20L, 22L, 23L, 25L, 26L})
        EXPECT_FALSE(ws.Columns(c).Hidden()) << c;

    // Labels: Importance in row 8, ratings in row 7, user columns in row 8,
    // the heading label in row 6.
    EXPECT_EQ(ws.Cells(8, 9).Value(), qel::Variant("Weight"));
    EXPECT_EQ(ws.Cells(7, 11).Value(), qel::Variant("Done"));
    // Column 19 is hidden but still carries its default label; hiding a column does not empty its
    // cells.
    EXPECT_EQ(ws.Cells(8, 19).Value(), qel::Variant("Importance to Competitor 2"));
    EXPECT_EQ(ws.Cells(8, 22).Value(), qel::Variant("Score"));
    EXPECT_EQ(ws.Cells(8, 23).Value(), qel::Variant("Budget"));
    EXPECT_EQ(ws.Cells(6, 23).Value(), qel::Variant("Total"));
    EXPECT_EQ(ws.Cells(8, 22).Orientation(), qelxl::xlUpward) << "a quarter turn upwards";

    // Type takes only a row and a column, so the sheet has to be the active one before anything is
    // typed.
    user->ActivateSheet(ws);
    // The default Importance rule is a list of 5 down to 0, so all three entries are accepted.
    // They give scores of 10, 6 and 8 and a heading sum of 12.
    for (auto [row, importance] : {std::pair{9L, "5"}, {10L, "3"}, {11L, "4"}})
        EXPECT_EQ(Type(row, 9, importance), qelxl::EntryResult::Accepted);
    for (long row = 9; row <= 11; ++row) {
        // Every What row computes its own score, shown with one decimal.
        // (the engine keeps no blanks between tokens)
        EXPECT_EQ(ws.Cells(row, 22).Formula(),
                  "=IF(ISERROR($I" + std::to_string(row) + "*2)=TRUE,\"\",$I" + std::to_string(row) + "*2)");
        // DecimalPlaces "1" becomes the format "0.0".
        EXPECT_EQ(ws.Cells(row, 22).NumberFormat(), "0.0");
        EXPECT_EQ(ws.Cells(row, 22).Locked(), qel::Variant(true));
        // Budget keeps the default of not being locked. That is what lets the entries further down
        // be typed into it while the sheet is protected.
        EXPECT_EQ(ws.Cells(row, 23).Locked(), qel::Variant(false));
        // The "less than" limit comes from Maximum.
        const qelxl::Validation& rule = ws.Cells(row, 23).Validation().Rule();
        EXPECT_EQ(rule.Type, qelxl::xlValidateDecimal);
        EXPECT_EQ(rule.Operator, qelxl::xlLess);
        EXPECT_EQ(rule.Formula1, "10");
        EXPECT_EQ(rule.ErrorTitle, "Tavrin Warning");
        EXPECT_EQ(rule.ErrorMessage, "Budget must be less than 10.");
    }
    // The third What has importance 4, so 4 * 2 = 8, shown with one decimal.
    EXPECT_EQ(ws.Cells(11, 22).Text(), "8.0");
    // 5 + 3 + 4 = 12. The sum includes the two rows added after the heading formula was written,
    // so its range must grow with the number of Whats.
    EXPECT_EQ(ws.Cells(7, 23).Value(), qel::Variant(12.0));

    // A user's entry against the rule is refused.
    boxes->Answer(qel::vbCancel);
    // 12 lies between the two limits of the template, so it is refused only if the limit is 10.
    // The 9.5 on the next line then shows that the rule takes decimals and not just whole numbers.
    EXPECT_NE(Type(10, 23, "12"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(Type(10, 23, "9.5"), qelxl::EntryResult::Accepted);

    // The worksheet must end up protected and calculating automatically, whatever the formatting
    // needed in between.
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(qfdtest::Invariants(ws).empty()) << qfdtest::Invariants(ws).front();

    // The list has 1 left, 6 right and 5 user labels, 12 in all. Hidden user column 3 is still in
    // it, while the spare right column 7 and the three competitor columns are not.
    std::vector<std::string> labels;
    qelTavrin3::m_QFDTemplate::GetWhatColumnLabels(labels);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Weight", "Done", "Current Internal Importance",
                                        "Planned Internal Importance", "Improvement Ratio",
                                        "Absolute Adjusted Completeness", "Relative Adjusted Completeness",
                                        "Score", "Budget", "Column 3", "Column 4", "Column 5"}));

    // The picture a person looks at: the templated house of three Whats.
    const std::filesystem::path file = addintest::ArtefactDir("user-templates") / "templated-sheet.png";
    // Removes the picture of an earlier run, so that the check at the end can only succeed on a
    // file written now.
    std::filesystem::remove(file);
    // The layout must be given the worksheet's real size, 3 Whats and 1 How, because the picture's
    // last row is worked out from it. One row and one column beyond the house are included as a
    // margin.
    qelTavrin3::m_QFD::Layout l;
    l.W = 3;
    l.H = 1;
    qel::sheetview::WritePng(ws, qelxl::Area{1, 1, l.LastBlockRow() + 1, l.UserColumn(5) + 1}, file.string());
    EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull());
}

// Only right columns 8 to 10 have a competitor shape. Hiding right column 3 hides sheet column 13
// and no shape, although a competitor 3 exists; hiding right column 10 hides sheet column 20 and
// the shape of competitor 3.
TEST_F(ApplyTest, RightColumnsOneToSixHideNoShape) {
    auto t = DefaultTemplate();
    t->RightDefaultColumns()->Item(3L)->Visible(false);
    t->RightDefaultColumns()->Item(10L)->Visible(false);
    Install(*t);
    qelxl::Worksheet& ws = Applied();
    EXPECT_TRUE(ws.Columns(13).Hidden());
    EXPECT_TRUE(ws.Columns(20).Hidden());
    EXPECT_TRUE(ws.Shapes().Item("sh_WhatCompetitor1").Visible);
    EXPECT_TRUE(ws.Shapes().Item("sh_WhatCompetitor2").Visible);
    EXPECT_FALSE(ws.Shapes().Item("sh_WhatCompetitor3").Visible);
}

// Visibility and label are applied independently, so the new label is in row 8 should the column
// be shown again.
TEST_F(ApplyTest, HiddenImportanceStillGetsItsLabel) {
    auto t = DefaultTemplate();
    t->LeftDefaultColumns()->Item(1L)->Visible(false);
    t->LeftDefaultColumns()->Item(1L)->Label("Priority");
    Install(*t);
    qelxl::Worksheet& ws = Applied();
    EXPECT_TRUE(ws.Columns(9).Hidden());
    EXPECT_EQ(ws.Cells(8, 9).Value(), qel::Variant("Priority"));
}

// One row of the table below: what the Importance column of the template asks for, and what cell
// I9 should then have.
struct ImportanceCase {
    // Also used as the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    long validationType;
    const char* decimalPlaces;
    long expectedType; // of I9's rule; 0 for "as the template sheet has it"
    // Read only when expectedType is not 0.
    const char* expectedFormat;
};

// Failures name the case, not its bytes.
void PrintTo(const ImportanceCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter to the existing fixture through WithParamInterface, so Install and Applied
// remain usable in the parameterised test.
class ImportanceFormatTest : public ApplyTest, public ::testing::WithParamInterface<ImportanceCase> {};

TEST_P(ImportanceFormatTest, FollowsTheImportanceColumn) {
    const ImportanceCase& c = GetParam();
    // An untouched worksheet provides the baseline for the cases in which the template must change
    // nothing.
    qelxl::Worksheet& plain = NewQFD(1, 1, "Plain");
    // Taken as a copy, not a reference, so the baseline does not depend on the first worksheet
    // once the second is made.
    const qelxl::Validation before = plain.Cells(9, 9).Validation().Rule();
    const auto beforeFormat = plain.Cells(9, 9).NumberFormat();
    auto t = DefaultTemplate();
    t->LeftDefaultColumns()->Item(1L)->Validation()->ValidationType(c.validationType);
    t->LeftDefaultColumns()->Item(1L)->Format()->DecimalPlaces(c.decimalPlaces);
    Install(*t);
    qelxl::Worksheet& ws = Applied();
    const qelxl::Validation& rule = ws.Cells(9, 9).Validation().Rule();
    if (c.expectedType == 0) {
        EXPECT_EQ(rule.Type, before.Type);
        EXPECT_EQ(rule.Formula1, before.Formula1);
        EXPECT_EQ(ws.Cells(9, 9).NumberFormat(), beforeFormat);
    } else {
        EXPECT_EQ(rule.Type, c.expectedType);
        EXPECT_EQ(ws.Cells(9, 9).NumberFormat(), c.expectedFormat);
    }
}

// Each case asks for three decimals, so the format shows who used them: the list ignores them and
// gives "0", the decimal type gives "0.000", and the last two types keep the sheet's own rule and
// format.
const ImportanceCase kImportanceCases[] = {
    {"ListGivesWholeNumbers", qelValidationList, "3", qelxl::xlValidateList, "0"},
    {"DecimalTakesItsPlaces", qelValidationDecimal, "3", qelxl::xlValidateDecimal, "0.000"},
    {"AnyValueLeavesTheSheetsRule", qelValidationAnyValue, "3", 0, ""},
    {"IntegerLeavesTheSheetsRule", qelValidationInteger, "3", 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Templates, ImportanceFormatTest, ::testing::ValuesIn(kImportanceCases),
                         [](const ::testing::TestParamInfo<ImportanceCase>& i) {
                             return std::string(i.param.name);
                         });

// Column 1 has a heading formula but no label, so row 7 is filled and row 6 stays empty. Column 2
// has both but its heading is not visible, so neither cell is written.
TEST_F(ApplyTest, HeadingFormulaWithoutLabelWritesOnlyRowSeven) {
    auto t = DefaultTemplate();
    UserColumn(*t, 1).Heading()->Formula("COLUMN_MAX([Importance])");
    UserColumn(*t, 2).Heading()->Visible(false);
    UserColumn(*t, 2).Heading()->Label("Hidden heading");
    UserColumn(*t, 2).Heading()->Formula("COLUMN_MIN([Importance])");
    Install(*t);
    qelxl::Worksheet& ws = Applied();
    // The range starts one row below $I$8, at the first What in row 9, and is qelNumberofRows
    // high. It therefore follows the number of Whats without the formula being rewritten.
    EXPECT_EQ(ws.Cells(7, 22).Formula(), "=IF(ISERROR(MAX(OFFSET($I$8,1,0,qelNumberofRows,1)))=TRUE,\"\",MAX("
                                         "OFFSET($I$8,1,0,qelNumberofRows,1)))");
    EXPECT_EQ(ws.Cells(6, 22).Value(), qel::Variant());
    EXPECT_EQ(ws.Cells(7, 23).Formula(), "");
    EXPECT_EQ(ws.Cells(6, 23).Value(), qel::Variant());
}

// Columns whose formula does not translate: the layout is finished, then one
// warning names each of them with its reason.
TEST_F(ApplyTest, UntranslatedFormulasAreNamedInOneWarning) {
    // Two formulas fail and one works. No column is labelled "Budget" here, since user column 2
    // still has its default label, and COLUMN_SUM is given a number instead of a column. Column 5
    // comes after both failures to show that they do not stop the rest.
    auto t = DefaultTemplate();
    UserColumn(*t, 1).Label("Ratio");
    UserColumn(*t, 1).ColumnType(qelColumnFormula);
    UserColumn(*t, 1).Formula("[Importance]/[Budget]");
    UserColumn(*t, 4).Heading()->Formula("COLUMN_SUM(2)");
    UserColumn(*t, 5).ColumnType(qelColumnFormula);
    UserColumn(*t, 5).Formula("[Importance]+1");
    Install(*t);
    qelxl::Worksheet& ws = Applied();
    // Asserted, because the next line reads the first box.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Tavrin Warning: These user columns were left without their formula:\n"
                          "\nRatio: Evaluation error < $I9 / [Budget] > at pos: 4"
                          "\nColumn 4 (heading): Evaluation error < COLUMN_SUM(2) > at pos: 1");
    // A formula that failed leaves its cell empty, without a partly translated text.
    EXPECT_EQ(ws.Cells(9, 22).Formula(), "");
    EXPECT_EQ(ws.Cells(7, 25).Formula(), "");
    EXPECT_EQ(ws.Cells(9, 26).Formula(), "=IF(ISERROR($I9+1)=TRUE,\"\",$I9+1)");
    EXPECT_TRUE(ws.ProtectionMode());
}

TEST_F(ApplyTest, UnreadableTemplateLeavesTheWorksheetAsCreated) {
    auto t = DefaultTemplate();
    Install(*t);
    // Only the template file is damaged, and only after the catalogue was loaded, so the key is
    // still found and the failure comes from reading the template. The temporary stream is closed
    // at the end of the statement, before the file is read.
    std::ofstream(TemplateFolder() / "mine.xml") << "<PropertyBag><broken";
    qelxl::Worksheet& ws = NewQFD(1, 1, "Templated");
    // A snapshot of the worksheet as created; any difference after the call means the failed
    // template left a trace.
    const auto before = qfdtest::Take(ws);
    m_QFDTemplate::FormatUserQFD("Template_1");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Tavrin Warning: Error loading user QFD Template."});
    EXPECT_TRUE(qfdtest::Differences(before, qfdtest::Take(ws)).empty())
        << qfdtest::Differences(before, qfdtest::Take(ws)).front();
    EXPECT_TRUE(ws.ProtectionMode());
}

TEST_F(ApplyTest, IncompleteTemplateIsRefusedBeforeAnyChange) {
    // This template can be written and listed like any other, but lacks the columns the formatting
    // needs. The refusal has to come before the first change to the sheet, which the two snapshots
    // prove.
    cQFDTemplate t; // no columns at all
    t.Name("Empty");
    Install(t);
    qelxl::Worksheet& ws = NewQFD(1, 1, "Templated");
    const auto before = qfdtest::Take(ws);
    m_QFDTemplate::FormatUserQFD("Template_1");
    // Here the failure goes to the error handler, which records the procedure, and not to a
    // warning box as with an unreadable file.
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_QFDTemplate.FormatUserQFD");
    EXPECT_TRUE(qfdtest::Differences(before, qfdtest::Take(ws)).empty())
        << qfdtest::Differences(before, qfdtest::Take(ws)).front();
    EXPECT_TRUE(ws.ProtectionMode());
}

TEST_F(ApplyTest, KeysWithoutAnEntryAreReported) {
    auto t = DefaultTemplate();
    Install(*t);
    NewQFD(1, 1, "Templated");
    // With one entry in the catalogue these are a position past the end, a missing number, a
    // number that is not one, and a key without the separator.
    for (const char* key : {"Template_2", "Template_", "Template_x", "Template"}) {
        // Without the reset, the procedure recorded for the previous key would satisfy the check
        // for this one.
        qelcommon::m_Interface::SetupErrorHandling(qelTavrin3::Identity()); // a fresh handler
        m_QFDTemplate::FormatUserQFD(key);
        EXPECT_EQ(LastProcedure(), "qelTavrin3.m_QFDTemplate.FormatUserQFD") << key;
    }
}

TEST_F(ApplyTest, ValidationConditionsTakeTheirFields) {
    struct Case {
        long condition;
        long op;
        const char* formula1;
        const char* formula2;
    };
    // Between and not between use both limits, the equal and greater conditions use only
    // MinimumOrValueorList (1), and the less conditions use only Maximum (9), which then becomes
    // Formula1.
    const Case cases[] = {{qelIsBetween, qelxl::xlBetween, "1", "9"},
                          {qelIsNotBetween, qelxl::xlNotBetween, "1", "9"},
                          {qelIsEqualTo, qelxl::xlEqual, "1", ""},
                          {qelIsNotEqualTo, qelxl::xlNotEqual, "1", ""},
                          {qelIsGreaterThan, qelxl::xlGreater, "1", ""},
                          {qelIsGreaterThanOrEqualTo, qelxl::xlGreaterEqual, "1", ""},
                          {qelIsLessThan, qelxl::xlLess, "9", ""},
                          {qelIsLessThanOrEqualTo, qelxl::xlLessEqual, "9", ""}};
    qelxl::Worksheet& ws = NewQFD(1, 1, "Rules");
    // ApplyValidationData is called directly, without FormatUserQFD around it, so the test has to
    // lift the protection itself.
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    auto t = DefaultTemplate();
    cUserColumn& c = UserColumn(*t, 1);
    c.Validation()->ValidationType(qelValidationInteger);
    c.Validation()->MinimumOrValueorList("1");
    c.Validation()->Maximum("9");
    for (const Case& k : cases) {
        c.Validation()->Condition(k.condition);
        // The same cell is used for each case, so a call must replace the earlier rule completely.
        // The "9" that the first two cases leave in Formula2 has to be gone by the third.
        m_QFDTemplate::ApplyValidationData(c, ws.Cells(9, 22));
        const qelxl::Validation& rule = ws.Cells(9, 22).Validation().Rule();
        EXPECT_EQ(rule.Type, qelxl::xlValidateWholeNumber) << k.condition;
        EXPECT_EQ(rule.Operator, k.op) << k.condition;
        EXPECT_EQ(rule.Formula1, k.formula1) << k.condition;
        EXPECT_EQ(rule.Formula2, k.formula2) << k.condition;
        EXPECT_FALSE(rule.ShowError);
        EXPECT_FALSE(rule.ShowInput);
    }
    // The condition is still "less than or equal" and Maximum still 9 from the loop. A list must
    // ignore both: it takes its entries from MinimumOrValueorList and has the operator xlBetween.
    c.Validation()->ValidationType(qelValidationList);
    c.Validation()->MinimumOrValueorList("a,b,c");
    m_QFDTemplate::ApplyValidationData(c, ws.Cells(9, 22));
    EXPECT_EQ(ws.Cells(9, 22).Validation().Rule().Type, qelxl::xlValidateList);
    EXPECT_EQ(ws.Cells(9, 22).Validation().Rule().Formula1, "a,b,c");
    EXPECT_EQ(ws.Cells(9, 22).Validation().Rule().Operator, qelxl::xlBetween);
}

} // namespace
} // namespace templatestest
