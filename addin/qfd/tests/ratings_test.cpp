// The rating columns' two modes: whole numbers from in-cell lists, or decimals
// within a range; what they accept through the user's entry path, what they do
// to ratings already there, and their number formats.
#include "qfd_fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"

namespace qfdtest {
namespace {

using namespace qelTavrin3;

enum class Column { Importance, Current, Planned, Competitor3 };

long ColumnOf(const Layout& l, Column c) {
    switch (c) {
    case Column::Importance: return Layout::kImportanceColumn;
    case Column::Current: return l.CurrentImportanceColumn();
    case Column::Planned: return l.PlannedImportanceColumn();
    case Column::Competitor3: return l.CompetitorImportanceColumn(3);
    }
    return 0;
}

struct EntryCase {
    const char* name;
    long mode;
    Column column;
    const char* typed;
    bool accepted;
    const char* message; // the refusal's, titled "Importance Error"
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class RatingEntry : public QfdTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(RatingEntry, IsJudgedByTheColumnsRule) {
    const EntryCase& c = GetParam();
    qelxl::Worksheet& ws = NewQFD(2, 2);
    ws.Unprotect(WorksheetPassword());
    m_QFD::SetQFDImportanceNumberFormat(c.mode, 3);
    ws.Protect(WorksheetPassword(), true, true, true, true);
    const Layout l = Counts();
    const long column = ColumnOf(l, c.column);
    const qel::Variant before = ws.Cells(10, column).Value();
    const qelxl::EntryResult result = Type(10, column, c.typed);
    if (c.accepted) {
        EXPECT_EQ(result, qelxl::EntryResult::Accepted);
        EXPECT_TRUE(Boxes().empty());
    } else {
        EXPECT_NE(result, qelxl::EntryResult::Accepted);
        EXPECT_EQ(ws.Cells(10, column).Value(), before);
        EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Importance Error: ") + c.message});
    }
}

const char* kImportanceRange = "Importance must be greater than or equal to 0 and less than or equal to 5.";
const char* kCurrentRange = "Current Internal Importance must be greater than or equal to 1 and less than or equal to 5.";
const char* kImportanceList = "Importance must be 0, 1, 2, 3, 4, or 5.  Select from in-cell drop-down list.";
const char* kPlannedList = "Planned Internal Importance must be 1, 2, 3, 4, or 5.  Select from in-cell drop-down list.";
const char* kCompetitorList = "Competitor Importance must be 1, 2, 3, 4, or 5.  Select from in-cell drop-down list.";
const char* kCompetitorRange = "Competitor Importance must be greater than or equal to 1 and less than or equal to 5.";

const EntryCase kEntryCases[] = {
    {"RangeTakesADecimalImportance", 1, Column::Importance, "2.5", true, nullptr},
    {"RangeTakesZeroImportance", 1, Column::Importance, "0", true, nullptr},
    {"RangeRefusesImportanceAboveFive", 1, Column::Importance, "5.5", false, kImportanceRange},
    {"RangeRefusesNegativeImportance", 1, Column::Importance, "-1", false, kImportanceRange},
    {"RangeRefusesCurrentBelowOne", 1, Column::Current, "0.5", false, kCurrentRange},
    {"RangeRefusesTextInACompetitorColumn", 1, Column::Competitor3, "high", false, kCompetitorRange},
    {"ListTakesAWholeImportance", 0, Column::Importance, "4", true, nullptr},
    {"ListRefusesADecimal", 0, Column::Importance, "2.5", false, kImportanceList},
    {"ListRefusesTextImportance", 0, Column::Importance, "high", false, kImportanceList},
    {"ListRefusesZeroPlanned", 0, Column::Planned, "0", false, kPlannedList},
    {"ListRefusesSixForTheThirdCompetitor", 0, Column::Competitor3, "6", false, kCompetitorList},
};

INSTANTIATE_TEST_SUITE_P(Cases, RatingEntry, ::testing::ValuesIn(kEntryCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Ratings already there, before and after a mode is put on the sheet.
struct ConversionCase {
    const char* name;
    long mode;
    std::vector<qel::Variant> importance, current; // rows 9, 10, 11
    std::vector<qel::Variant> importanceAfter, currentAfter;
    const char* format;
    bool reported;       // the error report ends the procedure
    long competitorRule; // the validation type the competitor columns end with
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.name;
}

class RatingConversion : public QfdTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(RatingConversion, RoundsOrKeepsTheRatings) {
    const ConversionCase& c = GetParam();
    qelxl::Worksheet& ws = NewQFD(3, 2);
    ws.Unprotect(WorksheetPassword());
    m_QFD::SetQFDImportanceNumberFormat(1, 1); // start from the range mode
    const Layout l = Counts();
    for (long i = 0; i < 3; ++i) {
        ws.Cells(9 + i, Layout::kImportanceColumn).SetValue(c.importance[static_cast<size_t>(i)]);
        ws.Cells(9 + i, l.CurrentImportanceColumn()).SetValue(c.current[static_cast<size_t>(i)]);
    }
    m_QFD::SetQFDImportanceNumberFormat(c.mode, 3);
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(ws.Cells(9 + i, Layout::kImportanceColumn).Value(), c.importanceAfter[static_cast<size_t>(i)])
            << "row " << 9 + i;
        EXPECT_EQ(ws.Cells(9 + i, l.CurrentImportanceColumn()).Value(), c.currentAfter[static_cast<size_t>(i)])
            << "row " << 9 + i;
    }
    EXPECT_EQ(LastProcedure().empty(), !c.reported);
    EXPECT_EQ(ws.Cells(11, l.CompetitorImportanceColumn(2)).Validation().Type(), c.competitorRule);
    if (!c.reported) {
        for (long column : {Layout::kImportanceColumn, l.CurrentImportanceColumn(), l.PlannedImportanceColumn(),
                            l.CompetitorImportanceColumn(1), l.CompetitorImportanceColumn(3)})
            EXPECT_EQ(ws.Cells(10, column).NumberFormat(), std::optional<std::string>(c.format)) << column;
        EXPECT_EQ(ws.Cells(l.TechnicalImportanceRow(), 11).NumberFormat(), std::optional<std::string>(c.format));
    }
}

const qel::Variant kEmpty;

const ConversionCase kConversionCases[] = {
    {"ListRoundsHalvesToEven", 0, {2.5, 3.7, kEmpty}, {3.5, 1.0, 5.0}, {2.0, 4.0, kEmpty}, {4.0, 1.0, 5.0}, "0", false,
     qelxl::xlValidateList},
    {"ListTurnsNumericTextIntoNumbers", 0, {"3", 1.0, 1.0}, {1.0, 1.0, 1.0}, {3.0, 1.0, 1.0}, {1.0, 1.0, 1.0}, "0", false,
     qelxl::xlValidateList},
    {"TextInCurrentImportanceIsKept", 0, {1.0, 1.0, 1.0}, {1.0, "x", 2.5}, {1.0, 1.0, 1.0}, {1.0, "x", 2.0}, "0", false,
     qelxl::xlValidateList},
    {"TextInImportanceEndsTheProcedure", 0, {1.0, "x", 1.0}, {1.5, 1.0, 1.0}, {1.0, "x", 1.0}, {1.5, 1.0, 1.0}, "0.0", true,
     qelxl::xlValidateDecimal},
    {"RangeChangesNoValue", 1, {7.0, 2.25, kEmpty}, {1.0, 0.5, 1.0}, {7.0, 2.25, kEmpty}, {1.0, 0.5, 1.0}, "0.000", false,
     qelxl::xlValidateDecimal},
    {"AnotherModeChangesNothing", 2, {2.5, 1.0, 1.0}, {1.0, 1.0, 1.0}, {2.5, 1.0, 1.0}, {1.0, 1.0, 1.0}, "0.0", false,
     qelxl::xlValidateDecimal},
};

INSTANTIATE_TEST_SUITE_P(Cases, RatingConversion, ::testing::ValuesIn(kConversionCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(QfdTest, ListModeOffersTheDigitsInCellDropDowns) {
    qelxl::Worksheet& ws = NewQFD(1, 1);
    const Layout l = Counts();
    const qelxl::Validation& importance = ws.Cells(9, Layout::kImportanceColumn).Validation().Rule();
    EXPECT_EQ(importance.Formula1, "0,1,2,3,4,5");
    EXPECT_TRUE(importance.InCellDropdown);
    EXPECT_FALSE(importance.IgnoreBlank);
    for (long n = 1; n <= 3; ++n) {
        const qelxl::Validation& competitor = ws.Cells(9, l.CompetitorImportanceColumn(n)).Validation().Rule();
        EXPECT_EQ(competitor.Formula1, "1,2,3,4,5") << n;
        EXPECT_EQ(competitor.ErrorMessage, kCompetitorList) << n;
    }
}

} // namespace
} // namespace qfdtest
