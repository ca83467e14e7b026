// The cells of one view as the cell painters see them: the format of every
// visible cell and of the ring of cells around them (their borders meet the
// visible ones), the values of the visible cells, and the merged area each
// belongs to.
#pragma once

#include "painting.h"

#include "qel/variant.h"

#include <deque>
#include <vector>

namespace qel::sheetview::detail {

class CellGrid {
public:
    explicit CellGrid(const View& v);

    int Rows() const { return static_cast<int>(v_->rows.size()); }
    int Cols() const { return static_cast<int>(v_->cols.size()); }
    // Slots -1 and Rows() / Cols() are the ring; its format is nullptr
    // outside the sheet.
    const qelxl::CellFormat* Format(int i, int j) const { return slots_[Index(i, j)].fmt; }
    const qel::Variant& Value(int i, int j) const { return slots_[Index(i, j)].value; }
    // The merged area holding the cell (an index into Merges()), or -1.
    int Merge(int i, int j) const { return slots_[Index(i, j)].merge; }
    const std::vector<qelxl::Area>& Merges() const { return merges_; }
    // Pixels of a visible cell, gridlines included.
    QRect CellRect(int i, int j) const;

private:
    struct Slot {
        const qelxl::CellFormat* fmt = nullptr;
        qel::Variant value;
        int merge = -1;
    };
    size_t Index(int i, int j) const {
        return static_cast<size_t>(i + 1) * static_cast<size_t>(Cols() + 2) + static_cast<size_t>(j + 1);
    }
    const View* v_;
    std::vector<qelxl::Area> merges_;
    std::vector<Slot> slots_;
    std::deque<qelxl::CellFormat> shown_; // formats with conditional formats applied
};

// Borders of the visible cells: edges by style, weight and colour, the
// inner lines of merged areas left out; diagonals.
void PaintBorders(QPainter& p, const View& v, const CellGrid& g);

} // namespace qel::sheetview::detail
