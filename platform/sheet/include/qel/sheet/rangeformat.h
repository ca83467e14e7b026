// The formatting members of a Range, over the sheet's SheetObjects: number
// format and displayed text, Font, Interior, Borders, alignment, merging,
// notes, validation, hyperlinks and cell geometry. A read over cells that
// differ gives nullopt, as the object model gives Null.
#pragma once

#include "qel/sheet/sheetobjects.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qelxl {

class RangeFont {
public:
    RangeFont(SheetObjects& so, const Range& r) : so_(&so), r_(r) {}
    std::optional<std::string> Name() const;
    void SetName(std::string_view v) const;
    std::optional<double> Size() const;
    void SetSize(double v) const; // 1 to 409 points, else 1004
    std::optional<bool> Bold() const;
    void SetBold(bool v) const;
    std::optional<bool> Italic() const;
    void SetItalic(bool v) const;
    std::optional<long> Underline() const;
    void SetUnderline(long v) const;
    std::optional<bool> Strikethrough() const;
    void SetStrikethrough(bool v) const;
    std::optional<long> Color() const;
    void SetColor(long v) const;
    std::optional<long> ColorIndex() const;
    void SetColorIndex(long v) const;
    std::optional<std::string> FontStyle() const;
    void SetFontStyle(std::string_view v) const;

private:
    SheetObjects* so_;
    Range r_;
};

class RangeInterior {
public:
    RangeInterior(SheetObjects& so, const Range& r) : so_(&so), r_(r) {}
    std::optional<long> Color() const;
    void SetColor(long v) const;
    std::optional<long> ColorIndex() const;
    void SetColorIndex(long v) const;
    std::optional<long> Pattern() const;
    void SetPattern(long v) const;

private:
    SheetObjects* so_;
    Range r_;
};

// Borders(index) of a range, or all four edges and both inside lines when index
// is 0.
class RangeBorder {
public:
    RangeBorder(SheetObjects& so, const Range& r, long index) : so_(&so), r_(r), index_(index) {}
    std::optional<long> LineStyle() const;
    void SetLineStyle(long v) const;
    std::optional<long> Weight() const;
    void SetWeight(long v) const;
    std::optional<long> ColorIndex() const;
    void SetColorIndex(long v) const;
    std::optional<long> Color() const;
    void SetColor(long v) const;

private:
    std::vector<long> Indexes() const;
    SheetObjects* so_;
    Range r_;
    long index_;
};

// Range.Validation: reads and writes the rule of the range's cells.
class RangeValidation {
public:
    RangeValidation(SheetObjects& so, const Range& r) : so_(&so), r_(r) {}
    void Add(long type, long alertStyle = xlValidAlertStop, long op = xlBetween,
             std::string_view formula1 = {}, std::string_view formula2 = {}) const;
    void Delete() const;
    // The rule of the first cell, to be written; 1004 when it has none (as
    // the object model fails). Its formulas are written at the rule's own
    // first cell.
    Validation& Rule() const;
    long Type() const { return Read().Type; }
    // The rule's formulas as they read at this range's first cell.
    std::string Formula1() const;
    std::string Formula2() const;

private:
    const Validation& Read() const;
    SheetObjects* so_;
    Range r_;
};

// Number format and displayed text. Setting a format the worksheet refuses
// fails with 1004.
std::optional<std::string> NumberFormat(SheetObjects& so, const Range& r);
void SetNumberFormat(SheetObjects& so, const Range& r, std::string_view format);
std::string Text(SheetObjects& so,
                 const Range& r); // the first cell's displayed text

// A format member of every cell: the common value or nullopt.
template <class T> std::optional<T> FormatMember(SheetObjects& so, const Range& r, T CellFormat::*m);
template <class T> void SetFormatMember(SheetObjects& so, const Range& r, T CellFormat::*m, T v);

// HorizontalAlignment, VerticalAlignment and Orientation check their codes
// (1004 otherwise).
void SetHorizontalAlignment(SheetObjects& so, const Range& r, long v);
void SetVerticalAlignment(SheetObjects& so, const Range& r, long v);
void SetOrientation(SheetObjects& so, const Range& r, long v);

void BorderAround(SheetObjects& so, const Range& r, long lineStyle = xlContinuous, long weight = xlThin,
                  long colorIndex = xlColorIndexAutomatic);

// Merging. Merge keeps the top-left value of each merged area and clears the
// others.
void Merge(SheetObjects& so, const Range& r, bool across = false);
void UnMerge(SheetObjects& so, const Range& r);
std::optional<bool> MergeCells(SheetObjects& so, const Range& r);
Range MergeArea(SheetObjects& so, const Range& r);

// Notes.
Comment& AddComment(SheetObjects& so, const Range& r, std::string_view text = {});
Comment* CommentOf(SheetObjects& so, const Range& r);
std::string NoteText(SheetObjects& so, const Range& r);
// Writes the note of the first cell (a new one when it has none); start is
// 1-based.
void SetNoteText(SheetObjects& so, const Range& r, std::string_view text, long start = 0, long length = -1);
void ClearComments(SheetObjects& so, const Range& r);

// Hyperlinks.Add on an anchor range: the anchor cell shows textToDisplay (or
// the address when it is empty and shows nothing).
const Hyperlink& AddHyperlink(SheetObjects& so, const Range& anchor, std::string_view address,
                              std::string_view subAddress = {}, std::string_view screenTip = {},
                              std::string_view textToDisplay = {});

// Cell geometry in points, from row heights and column widths (hidden lines
// have none).
double Left(const Range& r);
double Top(const Range& r);
double Width(const Range& r);
// Where row (or column) `line` starts, in points from the sheet's top (left)
// edge; lines past the last start where the last one ends.
double LineStart(Worksheet& ws, bool rows, long line);
// The row (or column) at `at` points from the sheet's top (left) edge: the
// last line that starts at or before it, so that hidden lines there give way
// to the shown line after them, and the sheet's last line past its end. With
// `firstFrom`, the first line that starts at or after `at` instead. By halves
// over LineStart: a few dozen steps wherever the point lies.
long LineAt(Worksheet& ws, bool rows, double at, bool firstFrom = false);
// The lines an object from `start` for `size` points along the rows (or the
// columns) falls in as they lie now. A start at the border of two lines falls
// in the line after it; an end there in the first line that starts at it, so
// that an object ending above hidden lines does not grow when they are shown.
LineSpan SpanAt(Worksheet& ws, bool rows, double start, double size);
// The span an object at start..size keeps, while it is still there.
std::optional<LineSpan> KeptSpanAt(const std::optional<KeptSpan>& kept, double start, double size);
// The span an object at start..size keeps, while it is still there; else the
// one its points give.
LineSpan AnchoredSpan(Worksheet& ws, bool rows, const std::optional<KeptSpan>& kept, double start, double size);
// A span's edges in points. An offset stops at the end of its line, so an
// edge in a hidden line lies where the line would be.
std::pair<double, double> SpanEdges(Worksheet& ws, bool rows, const LineSpan& span);
// `span` after lines from `first` were inserted (count > 0) or deleted
// (count < 0): an edge in a deleted line goes to the start of the line after
// them, as a place there does.
LineSpan LinesMoved(LineSpan span, bool rows, long first, long count);
// What an object at start..size keeps of `span`: all of it while a line its
// edges fall in is hidden, when its points no longer tell where it was.
std::optional<KeptSpan> KeptSpanOf(Worksheet& ws, bool rows, const LineSpan& span, double start, double size);
double Height(const Range& r);
// Points of a column width given in characters of the standard font.
double ColumnWidthPoints(double characters);
// Heights of rows first..last (widths of columns first..last) in points,
// hidden lines taking none: Top of row r is RowsHeight(ws, 1, r - 1). A few
// steps wherever the span lies, from sums the sheet keeps as sizes change.
double RowsHeight(Worksheet& ws, long first, long last);
double ColumnsWidth(Worksheet& ws, long first, long last);
// AutoFit of whole columns (widths from the longest displayed text) or rows
// (heights from the lines of each cell's text: its line feeds and, where the
// cell wraps, the lines its words take at the column's width; merged cells do
// not count).
void AutoFit(SheetObjects& so, const Range& r);
// The column width, in characters of the standard font, that shows `text`
// on one line at `fontSize` points: estimated from Arial's character widths
// (which the painter's Liberation Sans shares) against its digits, a column
// width's unit, with room for the cell's padding.
double TextColumnWidth(std::string_view text, double fontSize);
// The height in points a row needs to show `text` in `font`, turned as the
// Orientation `orientation` says (stacked letters take a line each): the
// text's upright extent and the cell's padding. `measure` gives the text's
// width; unset, it is estimated as TextColumnWidth does.
double TurnedTextHeight(std::string_view text, const FontFormat& font, long orientation,
                        const TextWidth& measure);
// The lines a text takes in a cell `widthPoints` wide at `fontSize` points
// with word wrap; a width of 0 counts its line feeds only.
long WrappedLines(std::string_view text, double widthPoints, double fontSize);

// FormatConditions.Delete.
void DeleteFormatConditions(SheetObjects& so, const Range& r);

// The formats cells show with their conditional formats applied
// (Range.DisplayFormat), for a painter: one object per paint keeps what the
// colour scales found over their cells.
class ConditionalDisplay {
public:
    explicit ConditionalDisplay(Worksheet& ws) : ws_(ws) {}
    // The cell's format as it shows: `base` when no rule holds there.
    CellFormat At(long row, long col, const CellFormat& base);

private:
    bool Holds(const FormatGrid::PlacedCondition& c, long row, long col, const qel::Variant& value);
    std::optional<long> ScaleColor(const FormatGrid::PlacedCondition& c, double value);
    Worksheet& ws_;
    std::map<const FormatCondition*, std::vector<double>> values_; // a scale's numbers, sorted
};

// ------------------------------------------------------------ templates

namespace detail {
// Calls f(format) for the cells of r that decide its reads (all cells of
// small areas, the top-left cell of huge ones); stops when f returns false.
void ForReadCells(SheetObjects& so, const Range& r, const std::function<bool(const CellFormat&)>& f);
} // namespace detail

template <class T> std::optional<T> FormatMember(SheetObjects& so, const Range& r, T CellFormat::*m) {
    std::optional<T> seen;
    bool mixed = false;
    detail::ForReadCells(so, r, [&](const CellFormat& f) {
        if (!seen)
            seen = f.*m;
        else if (!(*seen == f.*m))
            mixed = true;
        return !mixed;
    });
    if (mixed) return std::nullopt;
    return seen;
}

template <class T> void SetFormatMember(SheetObjects& so, const Range& r, T CellFormat::*m, T v) {
    for (const Area& a : r.AreaList())
        so.Formats.Apply(a, [&](CellFormat& f) { f.*m = v; });
}

} // namespace qelxl
