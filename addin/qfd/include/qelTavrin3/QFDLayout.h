// Where everything stands on a QFD worksheet. Two counts fix every position:
// W, the number of Whats (hidden name qelNumberofRows), and H, the number of
// Hows (qelNumberofColumns). What i is row i + 8, How j is column j + 9; the
// rating columns follow the Hows, the How rows follow the Whats and the
// How-versus-How block (the roof's data) lies below them. All QFD code, and the
// code of other kinds that reads QFD worksheets, addresses the sheet through
// this one table.
#pragma once

namespace qelxl {
class Worksheet;
}

namespace qelTavrin3::m_QFD {

struct Layout {
    long W = 1; // Whats
    long H = 1; // Hows

    // ---- heading area
    static constexpr long kScaleMaxRow = 1; // target trend scale cells, column 10
    static constexpr long kScaleMinRow = 2;
    static constexpr long kScaleColumn = 10;
    static constexpr long kRoofTopRow = 2; // the roof stands on rows 2 to 5
    static constexpr long kHowHeadingRow = 6;
    static constexpr long kHowNumberRow = 7;
    static constexpr long kHowTextRow = 8;
    static constexpr long kWhatHeadingRow = 8;   // Importance, competitors, user columns
    static constexpr long kRatingHeadingRow = 7; // Completeness .. Relative Adjusted Completeness
    static constexpr long kWeightRow = 4;        // relationship weights B4:B6 beside the marks C4:C6
    static constexpr long kWeightColumn = 2;
    static constexpr long kMarkColumn = 3;

    // ---- What rows
    static constexpr long kFirstWhatRow = 9;
    static constexpr long kWhatsColumn = 2; // the merged "Whats" cell
    static constexpr long kWhatNumberColumn = 3;
    static constexpr long kWhatTextColumn = 4;
    static constexpr long kImportanceColumn = 9;
    long WhatRow(long i) const { return i + 8; }
    long LastWhatRow() const { return W + 8; }

    // ---- How columns
    static constexpr long kFirstHowColumn = 10;
    long HowColumn(long j) const { return j + 9; }
    long LastHowColumn() const { return H + 9; }

    // ---- What-side columns right of the matrix
    long CompletenessColumn() const { return H + 10; }
    long CurrentImportanceColumn() const { return H + 11; }
    long PlannedImportanceColumn() const { return H + 12; }
    long ImprovementRatioColumn() const { return H + 13; }
    long AbsoluteAdjustedColumn() const { return H + 14; }
    long RelativeAdjustedColumn() const { return H + 15; }
    // The six What-side rating columns by the charts' index 1 to 6.
    long RatingColumn(long k) const { return H + 9 + k; }
    long CompletenessParetoColumn() const { return H + 16; } // chart lane
    long CompetitorImportanceColumn(long n) const { return H + 16 + n; } // n = 1..3
    long ImportanceTrendColumn() const { return H + 20; } // chart lane
    long UserColumn(long n) const { return H + 20 + n; }  // n = 1..5
    long WhatNumberColumn() const { return H + 26; }      // the trend chart's Y values

    // ---- How rows under the matrix
    long AbsoluteTechnicalWeightRow() const { return W + 9; }
    long RelativeTechnicalWeightRow() const { return W + 10; }
    long TechnicalImportanceRow() const { return W + 11; }
    long ImportanceParetoRow() const { return W + 12; } // chart lane
    long USLRow() const { return W + 13; }
    long TargetRow() const { return W + 14; }
    long LSLRow() const { return W + 15; }
    long UnitsRow() const { return W + 16; }
    long DirectionRow() const { return W + 17; }
    long CompetitorBenchmarkRow(long n) const { return W + 17 + n; } // n = 1..3
    long TargetTrendRow() const { return W + 21; }                    // chart lane
    long FlowRow() const { return W + 22; }

    // ---- How-versus-How block
    long HowsHeadingRow() const { return W + 24; }
    long HowLabelRow() const { return W + 25; } // also the row of the label "Hows" in column 3
    long SecondLabelRow() const { return W + 26; }
    static constexpr long kBandColumn = 3;      // the vertical band beside the block rows
    static constexpr long kRowLabelColumn = 4;  // How k's label in its block row
    static constexpr long kRowSymbolColumn = 9; // How k's symbol; (W + 26, 9) is the anchor
    long BlockRow(long k) const { return W + 26 + k; }
    long FirstBlockRow() const { return W + 27; }
    long LastBlockRow() const { return W + 26 + H; }
};

// The layout of `ws`, read from its hidden names; a count that is missing or
// below 1 is refused (error 9), so that no procedure edits rows above the
// matrix or columns left of it.
Layout ReadLayout(qelxl::Worksheet& ws);

} // namespace qelTavrin3::m_QFD
