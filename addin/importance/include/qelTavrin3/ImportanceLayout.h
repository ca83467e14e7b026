// Where everything lies on an importance worksheet of n items: item i owns row
// 8 + i and matrix column 9 + i; the result columns follow the matrix.
#pragma once

namespace qelTavrin3::m_Importance {

struct Layout {
    long n = 1;

    static constexpr long kCaptionRow = 6; // "Items" over the matrix; the scaled range's upper end
    static constexpr long kUpperRow = 6;   // of column n + 12
    static constexpr long kLowerRow = 7;   // of column n + 12; row 7 also heads the matrix columns
    static constexpr long kNumberHeadingRow = 7;
    static constexpr long kTextHeadingRow = 8; // item texts across the top, result headings
    static constexpr long kFirstItemRow = 9;
    static constexpr long kCaptionColumn = 2; // "Items" beside the item rows
    static constexpr long kNumberColumn = 3;
    static constexpr long kTextColumn = 4;
    static constexpr long kFirstMatrixColumn = 10;

    long ItemRow(long i) const { return 8 + i; }
    long MatrixColumn(long j) const { return 9 + j; }
    long LastItemRow() const { return n + 8; }
    long LastMatrixColumn() const { return n + 9; }
    long RowTotalColumn() const { return n + 10; }
    long RelativeImportanceColumn() const { return n + 11; }
    long ScaledImportanceColumn() const { return n + 12; }
    long QFDImportanceColumn() const { return n + 13; }
};

} // namespace qelTavrin3::m_Importance
