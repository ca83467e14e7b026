// Where everything stands on the three selection matrices. Two counts fix
// every position: n, the number of Criteria (hidden name qelNumberofRows), and
// m, the number of Options (qelNumberofColumns). Criterion i is row i + 8,
// Option j column j + 9; what a kind keeps per Criterion right of the Options
// follows them, and its result rows follow the Criteria. All code that
// addresses these worksheets goes through one of the three layouts.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include "qel/sheet/sheet.h"

namespace qelTavrin3::m_Selection {

// What the three kinds share.
struct Matrix {
    long n = 1; // Criteria
    long m = 1; // Options

    static constexpr long kOptionsHeadingRow = 6; // "Options", merged over the Options
    static constexpr long kOptionNumberRow = 7;
    static constexpr long kOptionNameRow = 8;
    static constexpr long kCriteriaColumn = 2; // "Criteria", merged over the Criteria
    static constexpr long kCriterionNumberColumn = 3;
    static constexpr long kCriterionTextColumn = 4;
    static constexpr long kFirstCriterionRow = 9;
    static constexpr long kFirstOptionColumn = 10;

    long CriterionRow(long i) const { return i + 8; }
    long LastCriterionRow() const { return n + 8; }
    long OptionColumn(long j) const { return j + 9; }
    long LastOptionColumn() const { return m + 9; }
};

struct PughLayout : Matrix {
    static constexpr long kImportanceColumn = 8;
    static constexpr long kDatumColumn = 9; // the datum's name in row 8, grey below
    long BetterRow() const { return n + 9; }
    long SameRow() const { return n + 10; }
    long WorseRow() const { return n + 11; }
    long ChartRow() const { return n + 12; }
};

struct TOPSISLayout : Matrix {
    static constexpr long kUnitsColumn = 8;
    static constexpr long kImportanceColumn = 9;
    long GoalColumn() const { return m + 10; }
    long NegativeIdealColumn() const { return m + 11; }
    long PositiveIdealColumn() const { return m + 12; }
    long TotalRow() const { return n + 9; }
    long ChartRow() const { return n + 10; }
    long ChartDataRow() const { return n + 11; } // also the first row of the per-Criterion block
    long BlockRow(long i) const { return n + 10 + i; }
    long LastBlockRow() const { return 2 * n + 10; }
};

struct QELLayout : Matrix {
    static constexpr long kLSLColumn = 5;
    static constexpr long kTargetColumn = 6;
    static constexpr long kUSLColumn = 7;
    static constexpr long kUnitsColumn = 8;
    static constexpr long kImportanceColumn = 9;
    static constexpr long kDetailFirstColumn = 9; // the detail block spans columns 9 to m + 9
    long ScoreMethodColumn() const { return m + 10; }
    long MinimumColumn() const { return m + 11; }
    long MaximumColumn() const { return m + 12; }
    long TotalRow() const { return n + 9; }
    long DetailCaptionRow() const { return n + 10; }
    long DetailRow(long i) const { return n + 10 + i; }
    long FirstDetailRow() const { return n + 11; }
    long LastDetailRow() const { return 2 * n + 10; }
    long ChartRow() const { return 2 * n + 11; } // only while the chart is shown
};

// The kind's Importance column: 8 on a Pugh matrix, 9 on the others.
long ImportanceColumn(WorksheetType kind);

// The counts of `ws`, read from its hidden names; a count that is missing or
// below 1 is refused (error 9), so that no procedure edits rows above the
// matrix or columns left of it.
Matrix ReadMatrix(qelxl::Worksheet& ws);
inline PughLayout ReadPugh(qelxl::Worksheet& ws) {
    return {ReadMatrix(ws)};
}
inline TOPSISLayout ReadTOPSIS(qelxl::Worksheet& ws) {
    return {ReadMatrix(ws)};
}
inline QELLayout ReadQEL(qelxl::Worksheet& ws) {
    return {ReadMatrix(ws)};
}

// The score method texts of a Qel matrix, the items of its Score Method list.
// A cell is read as the item it matches (ScoreMethodOf); the methods then
// compare exactly.
inline constexpr const char* kScoreMethods[] = {"linear inspec", "quad inspec", "in/out spec",
                                                "maximize",      "minimize",    "1-PNC"};
inline constexpr const char* kDefaultScoreMethod = "linear inspec";
inline constexpr const char* kDefaultGoal = "maximize";

} // namespace qelTavrin3::m_Selection
