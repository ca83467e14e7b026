/*
 * Reads sizes, values and addresses from a selection of one or more areas; these readers go
 * through Area, so a bad area number raises the subscript error first.
 */
#include "qeldist/SheetRange.h"

#include "qel/error.h"

namespace qeldist {

qelxl::Range SheetRange::Area(int area) const {
    if (area < 1 || area > AreaCount()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return range_.Areas()[static_cast<std::size_t>(area - 1)];
}

int SheetRange::AreaCount() const {
    // An unset range has 0 areas, so Area refuses every number.
    return range_.IsNothing() ? 0 : static_cast<int>(range_.AreaList().size());
}

long SheetRange::Rows(int area) const {
    return Area(area).RowsCount();
}

long SheetRange::Columns(int area) const {
    return Area(area).ColumnsCount();
}

qel::Variant SheetRange::CellValue(int area, long row, long column) const {
    return Area(area).Cells(row, column).Value();
}

std::string SheetRange::CellAddress(int area, long row, long column) const {
    return Area(area).Cells(row, column).Address();
}

} // namespace qeldist
