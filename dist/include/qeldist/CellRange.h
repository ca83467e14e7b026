// The worksheet range as the distribution library reads it: one or more
// rectangular areas of cells, each cell with a value and an absolute A1 address.
// Parameters, limits and histogram data of c_Distribution may refer to one.
// ArrayRange is a range over values held in memory (tests, and callers whose
// data is not on a worksheet); a spreadsheet engine supplies its own subclass.
#pragma once

#include "qel/variant.h"

#include <string>
#include <vector>

namespace qeldist {

class CellRange {
public:
    virtual ~CellRange() = default;

    virtual int AreaCount() const = 0;     // 1 or more
    virtual long Rows(int area) const = 0; // area 1-based
    virtual long Columns(int area) const = 0;
    // The cell at (row, column) of the area, both 1-based from the area's top-left cell.
    virtual qel::Variant CellValue(int area, long row, long column) const = 0;
    virtual std::string CellAddress(int area, long row, long column) const = 0; // as "$B$7"

    // Cells over all areas.
    long Count() const;
    // The i-th cell (1-based) over all areas, area by area, each row by row.
    qel::Variant Cells(long i) const;
    // The value of a one-cell range (the top-left cell of the first area).
    qel::Variant Value() const;
    // The address of the first area, "$B$7" or "$B$7:$C$9".
    std::string Address() const;
};

// "$B$7" for row 7, column 2.
std::string CellA1Address(long row, long column);

// Areas of values in memory, each placed at a top-left cell for its addresses.
class ArrayRange : public CellRange {
public:
    using Block = std::vector<std::vector<qel::Variant>>; // rows of cells; rows of equal length

    // One area whose top-left cell is (firstRow, firstColumn) of the worksheet.
    explicit ArrayRange(Block cells, long firstRow = 1, long firstColumn = 1);
    // A further area (a multi-area selection).
    void AddArea(Block cells, long firstRow, long firstColumn);

    int AreaCount() const override;
    long Rows(int area) const override;
    long Columns(int area) const override;
    qel::Variant CellValue(int area, long row, long column) const override;
    std::string CellAddress(int area, long row, long column) const override;

    // Changes one cell of the first area (so tests can move a referenced value).
    void SetCell(long row, long column, qel::Variant value);

private:
    struct Area {
        Block cells;
        long firstRow;
        long firstColumn;
    };
    const Area& At(int area) const;
    std::vector<Area> areas_;
};

} // namespace qeldist
