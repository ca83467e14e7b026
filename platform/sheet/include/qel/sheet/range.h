// A range of cells: a small value handle on one worksheet's areas, with the
// members of the spreadsheet's automation model (sheet.h has the objects it
// belongs to), and what a cut of a block reaches besides its cells.
#pragma once

#include "qel/sheet/types.h"
#include "qel/variant.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelxl {

struct FontFormat;

class Range {
public:
    Range() = default; // Nothing
    Range(Worksheet& sheet, Area area);
    Range(Worksheet& sheet, std::vector<Area> areas);

    bool IsNothing() const { return sheet_ == nullptr; }
    Worksheet& Parent() const;
    Worksheet& GetWorksheet() const { return Parent(); }
    const std::vector<Area>& AreaList() const { return areas_; }

    // Geometry.
    Range Cells(long row, long column) const; // relative to the first area's top-left cell
    Range Item(long row, long column) const { return Cells(row, column); }
    Range Item(long index) const;              // n-th cell, row by row
    Range Sub(std::string_view address) const; // Range("A1:B2") relative to the top-left cell
    Range Offset(long rows, long columns) const;
    Range Resize(long rows, long columns) const;
    Range Rows() const { return *this; }
    Range Rows(long index) const;
    Range Columns() const { return *this; }
    Range Columns(long index) const;
    long RowsCount() const;
    long ColumnsCount() const;
    Range EntireRow() const;
    Range EntireColumn() const;
    std::vector<Range> Areas() const;
    long Count() const;
    long Row() const;
    long Column() const;
    std::string Address(bool rowAbsolute = true, bool columnAbsolute = true, long referenceStyle = xlA1,
                        bool external = false) const;
    // Every cell of the range, area by area, row by row.
    std::vector<Range> EachCell() const;

    // Contents. Value() of a block raises 13: read blocks with Values().
    Variant Value() const;
    void SetValue(const Variant& value) const;
    Grid Values() const;
    void SetValues(const Grid& values) const;
    Variant Value2() const { return Value(); }
    std::string Formula() const;
    void SetFormula(std::string_view formula) const;
    Grid Formulas() const;
    void SetFormulas(const Grid& formulas) const;
    std::string FormulaArray() const;
    void SetFormulaArray(std::string_view formula) const;
    // True, False, or empty when the range mixes formulas and constants.
    Variant HasFormula() const;
    bool HasArray() const;
    void ClearContents() const;
    void Clear() const;
    void FillDown() const;
    void FillRight() const;
    void Calculate() const;

    // Structure.
    void Insert(long shift = 0) const;
    void Delete(long shift = 0) const;
    // Copies formulas (relative references adjusted), values and row/column
    // attributes: each area of the destination that is a whole multiple of the
    // range in rows and columns is filled by repeating it, any other takes it
    // once at its top-left cell. The range is read once, before any cell is
    // written, so every copy holds what it held. Without a destination the
    // range goes to the clipboard and a following EntireRow/EntireColumn
    // Insert inserts the copied cells.
    void Copy() const;
    void Copy(const Range& destination) const;
    // Moves the cells to the block at `destination`'s top-left cell, as a cut
    // block is pasted: contents, formulas and formats go, and the cells left
    // are empty. Within the workbook every formula and name that read a
    // moved cell, or an area wholly inside the range, reads its new place,
    // and a moved formula keeps reading the cells it read. 1004 for a block
    // past the sheet's last row or column, for one taking part of an array,
    // and into another workbook, where those readers could not follow.
    void Cut(const Range& destination) const;

    // Row and column attributes.
    double RowHeight() const;
    void SetRowHeight(double points) const;
    double ColumnWidth() const;
    void SetColumnWidth(double width) const;
    bool Hidden() const;
    void SetHidden(bool hidden) const;
    Variant Locked() const;
    void SetLocked(bool locked) const;

    void Select() const;
    void Activate() const;

    // Formats (include "qel/sheet/rangeformat.h" for the proxy types). A read
    // over cells that differ gives nullopt, as the object model gives Null.
    std::optional<std::string> NumberFormat() const;
    void SetNumberFormat(std::string_view format) const; // 1004 for a format the worksheet refuses
    std::string Text() const;                            // the first cell's displayed text
    RangeFont Font() const;
    RangeInterior Interior() const;
    RangeBorder Borders(long index = 0) const; // 0: the four edges and both inside lines
    // Defaults: xlContinuous, xlThin, automatic colour.
    void BorderAround(long lineStyle = 1, long weight = 2, long colorIndex = -4105) const;
    std::optional<long> HorizontalAlignment() const;
    void SetHorizontalAlignment(long alignment) const;
    std::optional<long> VerticalAlignment() const;
    void SetVerticalAlignment(long alignment) const;
    std::optional<long> Orientation() const;
    void SetOrientation(long orientation) const;
    std::optional<bool> WrapText() const;
    void SetWrapText(bool wrap) const;
    std::optional<bool> ShrinkToFit() const;
    void SetShrinkToFit(bool shrink) const;
    std::optional<bool> FormulaHidden() const;
    void SetFormulaHidden(bool hidden) const;
    void ClearFormats() const;
    void DeleteFormatConditions() const; // FormatConditions.Delete

    // Merged cells. Merge keeps the top-left value of each merged area.
    void Merge(bool across = false) const;
    void UnMerge() const;
    std::optional<bool> MergeCells() const;
    void SetMergeCells(bool merge) const;
    Range MergeArea() const;

    // Notes of the first cell.
    qelxl::Comment* Comment() const; // nullptr when none
    qelxl::Comment& AddComment(std::string_view text = {}) const;
    std::string NoteText() const;
    void SetNoteText(std::string_view text, long start = 0, long length = -1) const;
    void ClearComments() const;

    RangeValidation Validation() const;

    // Geometry in points.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void AutoFit() const;

    // Range.Sort with keys given as whole columns (orientation 1, top to
    // bottom) or rows (2); orders 1 ascending, 2 descending; header 1 yes, 2 no.
    // An unused key is Nothing (Range()).
    void Sort(const Range& key1, long order1, const Range& key2, long order2, const Range& key3, long order3,
              long header = 2, long orderCustom = 1, bool matchCase = false, long orientation = 1) const;
    void Sort(const Range& key1, long order1 = 1, long header = 2, long orderCustom = 1,
              bool matchCase = false, long orientation = 1) const;
    // Spell-checks the constant texts through the application's checker and chooser.
    std::vector<SpellingIssue> CheckSpelling() const;

    friend bool operator==(const Range& a, const Range& b) {
        return a.sheet_ == b.sheet_ && a.areas_ == b.areas_;
    }

private:
    const Area& First() const;
    void CheckWritable() const;
    Worksheet* sheet_ = nullptr;
    std::vector<Area> areas_;
};

// What Range::Cut rewrites besides the cells it moves and those it lands on:
// the formula cells and the names whose references follow the moved cells
// (CutReaders tells them before the cut is made).
struct CutReach {
    std::vector<Range> cells;
    std::vector<Name*> names;
};
CutReach CutReaders(const Range& source, const Range& destination);
// Why the block of `source` cannot be cut: it takes part of a merged cell,
// or part of an array; empty when it can. Range::Cut refuses with it.
std::string CutRefusal(const Range& source);

} // namespace qelxl
