/*
 * Presents a selection of one or more rectangular areas as cells counted from 1. The base class
 * builds counting, linear indexing and addresses on a few calls per area. ArrayRange answers those
 * calls from blocks of values in memory, each kept with the sheet position of its top left cell.
 */
#include "qeldist/CellRange.h"

#include "qel/error.h"

namespace qeldist {

long CellRange::Count() const {
    long n = 0;
    for (int a = 1; a <= AreaCount(); ++a)
        n += Rows(a) * Columns(a);
    return n;
}

// Numbers the cells row by row within an area, then on into the next. With areas of 2x3 and 1x1, i
// = 5 is row 2, column 2 of the first and i = 7 the only cell of the second; an i outside
// 1..Count() raises SubscriptOutOfRange.
qel::Variant CellRange::Cells(long i) const {
    for (int a = 1; a <= AreaCount(); ++a) {
        const long cols = Columns(a);
        const long size = Rows(a) * cols;
        if (i >= 1 && i <= size) return CellValue(a, (i - 1) / cols + 1, (i - 1) % cols + 1);
        i -= size;
    }
    qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
}

qel::Variant CellRange::Value() const {
    return CellValue(1, 1, 1);
}

std::string CellRange::Address() const {
    std::string s = CellAddress(1, 1, 1);
    if (Rows(1) > 1 || Columns(1) > 1) s += ":" + CellAddress(1, Rows(1), Columns(1));
    return s;
}

// Column letters have no zero digit, hence the c - 1: column 28 gives B (27 % 26 = 1), then 27 /
// 26 = 1 gives A in front, so AB.
std::string CellA1Address(long row, long column) {
    std::string letters;
    for (long c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return "$" + letters + "$" + std::to_string(row);
}

ArrayRange::ArrayRange(Block cells, long firstRow, long firstColumn) {
    AddArea(std::move(cells), firstRow, firstColumn);
}

void ArrayRange::AddArea(Block cells, long firstRow, long firstColumn) {
    areas_.push_back(Area{std::move(cells), firstRow, firstColumn});
}

int ArrayRange::AreaCount() const {
    return static_cast<int>(areas_.size());
}

const ArrayRange::Area& ArrayRange::At(int area) const {
    if (area < 1 || area > AreaCount()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return areas_[static_cast<std::size_t>(area - 1)];
}

long ArrayRange::Rows(int area) const {
    return static_cast<long>(At(area).cells.size());
}

long ArrayRange::Columns(int area) const {
    // The first row sets the width, so the rows of a block have to be equally long.
    const auto& c = At(area).cells;
    return c.empty() ? 0 : static_cast<long>(c.front().size());
}

qel::Variant ArrayRange::CellValue(int area, long row, long column) const {
    const auto& c = At(area).cells;
    if (row < 1 || row > static_cast<long>(c.size())) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    const auto& r = c[static_cast<std::size_t>(row - 1)];
    if (column < 1 || column > static_cast<long>(r.size())) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return r[static_cast<std::size_t>(column - 1)];
}

std::string ArrayRange::CellAddress(int area, long row, long column) const {
    const Area& a = At(area);
    return CellA1Address(a.firstRow + row - 1, a.firstColumn + column - 1);
}

void ArrayRange::SetCell(long row, long column, qel::Variant value) {
    auto& c = areas_.at(0).cells;
    c.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1)) = std::move(value);
}

} // namespace qeldist
