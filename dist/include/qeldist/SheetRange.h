// A worksheet range of the project's spreadsheet engine seen as a CellRange, so
// that parameters, limits and histogram data of c_Distribution can refer to
// worksheet cells. Part of the adapter library qeldist_sheet, which links the
// distribution library and the engine.
#pragma once

#include "qeldist/CellRange.h"

#include "qel/sheet/sheet.h"

#include <memory>

namespace qeldist {

class SheetRange : public CellRange {
public:
    explicit SheetRange(qelxl::Range range) : range_(std::move(range)) {}

    const qelxl::Range& Range() const { return range_; }

    int AreaCount() const override;
    long Rows(int area) const override;
    long Columns(int area) const override;
    qel::Variant CellValue(int area, long row, long column) const override;
    std::string CellAddress(int area, long row, long column) const override;

private:
    qelxl::Range Area(int area) const;
    qelxl::Range range_;
};

// The parameter or limit that refers to a worksheet range.
inline std::shared_ptr<const CellRange> CellsOf(const qelxl::Range& range) {
    return std::make_shared<SheetRange>(range);
}

} // namespace qeldist
