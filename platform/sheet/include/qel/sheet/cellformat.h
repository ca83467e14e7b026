// Cell formats of a worksheet as plain records (number format, font, fill,
// borders, alignment, protection flags), the sheet's merged areas and the
// workbook's 56-colour palette. FormatGrid keeps them sparse: a cell's own
// format, else its row's, else its column's, else the default; it follows
// structural edits of its worksheet.
#pragma once

#include "qel/sheet/sheet.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qelxl {

// Codes of the object model.
inline constexpr long xlNone = -4142;
inline constexpr long xlAutomatic = -4105;
inline constexpr long xlColorIndexAutomatic = -4105;
inline constexpr long xlColorIndexNone = -4142;
inline constexpr long xlSolid = 1;
inline constexpr long xlContinuous = 1;
inline constexpr long xlDash = -4115;
inline constexpr long xlDot = -4118;
inline constexpr long xlDouble = -4119;
inline constexpr long xlLineStyleNone = -4142;
inline constexpr long xlHairline = 1;
inline constexpr long xlThin = 2;
inline constexpr long xlMedium = -4138;
inline constexpr long xlThick = 4;
inline constexpr long xlDiagonalDown = 5;
inline constexpr long xlDiagonalUp = 6;
inline constexpr long xlEdgeLeft = 7;
inline constexpr long xlEdgeTop = 8;
inline constexpr long xlEdgeBottom = 9;
inline constexpr long xlEdgeRight = 10;
inline constexpr long xlInsideVertical = 11;
inline constexpr long xlInsideHorizontal = 12;
inline constexpr long xlGeneral = 1;
inline constexpr long xlLeft = -4131;
inline constexpr long xlCenter = -4108;
inline constexpr long xlRight = -4152;
inline constexpr long xlFill = 5;
inline constexpr long xlJustify = -4130;
inline constexpr long xlCenterAcrossSelection = 7;
inline constexpr long xlDistributed = -4117;
inline constexpr long xlTop = -4160;
inline constexpr long xlBottom = -4107;
inline constexpr long xlHorizontal = -4128;
inline constexpr long xlVertical = -4166;
inline constexpr long xlUpward = -4171;
inline constexpr long xlDownward = -4170;
inline constexpr long xlUnderlineStyleNone = -4142;
inline constexpr long xlUnderlineStyleSingle = 2;
inline constexpr long xlUnderlineStyleDouble = -4119;

// RGB as the object model packs it: red in the low byte.
constexpr long RGB(int r, int g, int b) {
    return static_cast<long>(r) | (static_cast<long>(g) << 8) | (static_cast<long>(b) << 16);
}

// The workbook's colour palette: 56 entries, 1-based.
class Palette {
public:
    Palette();
    long Colors(long index) const; // 9 outside 1..56
    void SetColors(long index, long color);
    void ResetColors();
    // The index of the entry nearest to `color` (the first of equals).
    long NearestIndex(long color) const;
    static long DefaultColor(long index);

private:
    std::array<long, 56> colors_{};
};

struct FontFormat {
    std::string Name = "Arial";
    double Size = 10;
    bool Bold = false;
    bool Italic = false;
    long Underline = xlUnderlineStyleNone;
    bool Strikethrough = false;
    bool Superscript = false;
    bool Subscript = false;
    long Color = 0;
    bool AutomaticColor = true;
    // "Regular", "Bold", "Italic" or "Bold Italic".
    std::string FontStyle() const;
    void SetFontStyle(std::string_view style); // 1004 for an unknown style
    long ColorIndex(const Palette& p) const;
    void SetColorIndex(long index, const Palette& p);
    bool operator==(const FontFormat&) const = default;
};

// A part of a cell's text in a font of its own: from byte `start` (at a
// character's start) to the next run's start or the text's end.
struct TextRun {
    size_t start = 0;
    FontFormat font;
    bool operator==(const TextRun&) const = default;
};

inline constexpr long xlPatternLinearGradient = 4000;
inline constexpr long xlPatternRectangularGradient = 4001;

// A gradient fill (Interior.Gradient): colours at positions 0..1 along a
// line at `Degree` (linear), or from the rectangle Left..Right, Top..Bottom
// (fractions of the cell) outwards (rectangular).
struct GradientFormat {
    struct Stop {
        double Position = 0;
        long Color = 0;
        bool operator==(const Stop&) const = default;
    };
    double Degree = 0;
    double RectangleLeft = 0, RectangleRight = 0, RectangleTop = 0, RectangleBottom = 0;
    std::vector<Stop> ColorStops;
    bool operator==(const GradientFormat&) const = default;
};

struct InteriorFormat {
    long Color = RGB(255, 255, 255);
    long Pattern = xlNone;
    // With Pattern xlPatternLinearGradient or xlPatternRectangularGradient;
    // shared between formats, compared by value.
    std::shared_ptr<const GradientFormat> Gradient = nullptr;
    long ColorIndex(const Palette& p) const; // xlColorIndexNone without a pattern
    void SetColorIndex(long index, const Palette& p);
    void SetColor(long color) {
        Color = color;
        if (Pattern == xlNone || Pattern == xlAutomatic) Pattern = xlSolid;
    }
    bool operator==(const InteriorFormat& o) const {
        return Color == o.Color && Pattern == o.Pattern &&
               (Gradient == o.Gradient || (Gradient && o.Gradient && *Gradient == *o.Gradient));
    }
};

struct BorderFormat {
    long LineStyle = xlLineStyleNone;
    long Weight = xlThin;
    long Color = 0;
    bool AutomaticColor = true;
    long ColorIndex(const Palette& p) const;
    void SetColorIndex(long index, const Palette& p);
    bool operator==(const BorderFormat&) const = default;
};

// One cell's format. Borders hold the cell's own edges and diagonals
// (xlDiagonalDown 5 .. xlEdgeRight 10); inside lines of a range are the edges
// of its inner cells.
struct CellFormat {
    std::string NumberFormat = "General";
    FontFormat Font;
    InteriorFormat Interior;
    std::array<BorderFormat, 6> Borders; // index - 5
    long HorizontalAlignment = xlGeneral;
    long VerticalAlignment = xlBottom;
    bool WrapText = false;
    bool ShrinkToFit = false;
    long Orientation = xlHorizontal;
    long IndentLevel = 0;
    // Locked lives with the cells in the engine; only the formula-hidden flag is
    // kept here.
    bool FormulaHidden = false;
    BorderFormat& Border(long index);
    const BorderFormat& Border(long index) const;
    bool operator==(const CellFormat&) const = default;
};

// A conditional format's rule as the sheet draws it: a comparison of the
// cell's value with one or two formulas, a formula that is true, or a
// colour scale over the rule's cells. Formulas are written for the cell
// `Origin`, relative references moving with the cell drawn.
struct FormatCondition {
    enum Kind { Other, CellValue, Expression, ColorScale };
    Kind Type = Other;
    long Operator = 1;                 // xlBetween ... xlLessEqual
    std::string Formula1, Formula2;    // "=..." texts
    long OriginRow = 1, OriginCol = 1; // where the rule was made
    // What a rule that holds shows.
    std::optional<long> FontColor, FillColor;
    std::optional<bool> Bold, Italic;
    struct ScalePoint {
        enum Kind { Lowest, Highest, Number, Percent, Percentile };
        Kind Type = Lowest;
        double Value = 0;
        long Color = 0;
    };
    std::vector<ScalePoint> Scale; // two or three points
    long Priority = 0;             // lower first
    bool StopIfTrue = false;
};

inline bool Overlaps(const Area& a, const Area& b) {
    return a.row1 <= b.row2 && b.row1 <= a.row2 && a.col1 <= b.col2 && b.col1 <= a.col2;
}
inline bool Holds(const Area& a, long row, long col) {
    return row >= a.row1 && row <= a.row2 && col >= a.col1 && col <= a.col2;
}

// Keeps a start..end span of lines through an edit that moves lines from
// `first` on by `count` (negative: deletes -count lines). Returns false when
// the whole span was deleted. A span that straddles an insertion point grows
// when `grow` is set.
bool AdjustSpan(long& start, long& end, long first, long count, bool grow);

// A cell that `e` neither deletes nor pushes off the sheet, to stand as the
// host of sheet-qualified absolute references being adjusted.
void SteadyCell(const StructuralEdit& e, long& row, long& col);

// An area through a structural edit of its worksheet; false when deleted.
// Areas only partly inside the edited band stay as they are.
bool AdjustArea(Area& a, const StructuralEdit& e);

// The merged areas of a sheet. A query by area goes through an index by
// blocks of rows, built on the first query after a change; every write goes
// through the non-const members, which drop the index.
class MergedAreaList {
public:
    using iterator = std::vector<Area>::iterator;
    using const_iterator = std::vector<Area>::const_iterator;
    const std::vector<Area>& List() const { return list_; }
    const_iterator begin() const { return list_.begin(); }
    const_iterator end() const { return list_.end(); }
    iterator begin() { return Changed(), list_.begin(); }
    iterator end() { return Changed(), list_.end(); }
    iterator erase(const_iterator at) { return Changed(), list_.erase(at); }
    iterator erase(const_iterator first, const_iterator last) { return Changed(), list_.erase(first, last); }
    void push_back(const Area& a) { Changed(), list_.push_back(a); }
    void swap(std::vector<Area>& other) { Changed(), list_.swap(other); }
    // The merged areas that meet `a`; the cost follows the rows of `a` and the
    // areas found, not the areas of the sheet.
    std::vector<Area> Meeting(const Area& a) const;

private:
    void Changed() {
        index_.clear();
        indexed_ = false;
    }
    std::vector<Area> list_;
    mutable std::unordered_map<long, std::vector<size_t>> index_; // row block -> positions in list_
    mutable bool indexed_ = false;
};

class FormatGrid {
public:
    // The format in force at a cell.
    const CellFormat& At(long row, long col) const;
    // The format of cells, rows and columns without one of their own.
    const CellFormat& Default() const { return default_; }
    void SetDefault(const CellFormat& f) { default_ = f; }
    // Changes the format of every cell of `a` through `f`. Whole rows and
    // columns change their line format and the cells that have their own.
    void Apply(const Area& a, const std::function<void(CellFormat&)>& f);
    // Borders of a range by index: edges of the area, inside lines between its
    // cells.
    void SetBorder(const Area& a, long index, const BorderFormat& b);
    // Changes one border of a range through `f` (one property at a time, as
    // Border's setters do).
    void ModifyBorder(const Area& a, long index, const std::function<void(BorderFormat&)>& f);
    void BorderAround(const Area& a, long lineStyle, long weight, long colorIndex, const Palette& p);
    // The value shown by Range.Borders(index): the border when every cell agrees,
    // else nullopt.
    std::optional<BorderFormat> Border(const Area& a, long index) const;
    void ClearFormats(const Area& a);

    // Merged areas.
    void Merge(const Area& a, bool across = false);
    void UnMerge(const Area& a);
    const std::vector<Area>& MergedAreas() const { return merges_.List(); }
    // The merged areas that meet `a`, found through an index.
    std::vector<Area> MergesIn(const Area& a) const { return merges_.Meeting(a); }
    // The merged area holding a cell, or the cell itself.
    Area MergeArea(long row, long col) const;
    bool MergeCells(long row, long col) const;
    // True when the edit would cut a merged area apart (an insert or delete
    // on part of its band); the worksheet refuses such an edit.
    bool EditSplitsMerge(const StructuralEdit& e) const;

    void OnStructuralEdit(const StructuralEdit& e);
    // Pastes the formats and merged areas of `from` in `src` with the top-left at
    // (row, col).
    void CopyArea(const FormatGrid& src, const Area& from, long row, long col);

    size_t OwnCount() const { return cells_.size(); }
    // The formats of their own, by (row, column), by row and by column, for
    // whoever writes them out.
    const std::map<std::pair<long, long>, CellFormat>& OwnCells() const { return cells_; }
    const std::map<long, CellFormat>& RowFormats() const { return rows_; }
    const std::map<long, CellFormat>& ColumnFormats() const { return cols_; }
    // The last row (or column) that holds a format of its own or a merged area; 0 when none.
    long LastLine(bool rows) const;
    // The last column whose cell in `row` has a format: its own, its column's,
    // or a merged area's; 0 when none. Visits that row only.
    long LastColumnIn(long row) const;
    // The smallest area holding every cell with a format of its own and every
    // merged area; nullopt when there is none.
    std::optional<Area> Extent() const;

    // Conditional formats: their areas, with the rule drawn there when it is
    // one the sheet draws (FormatConditions.Delete clears them).
    void AddFormatCondition(const Area& a, std::shared_ptr<const FormatCondition> rule = nullptr);
    long FormatConditionCount(const Area& a) const;
    void DeleteFormatConditions(const Area& a);
    // The rules over a cell, lowest priority first, each with its area and
    // the cell its formulas are written for, both where edits moved them.
    struct PlacedCondition {
        Area area;
        const FormatCondition* rule;
        long originRow, originCol;
    };
    std::vector<PlacedCondition> FormatConditionsAt(long row, long col) const;

private:
    using Key = std::pair<long, long>;
    CellFormat& Own(long row, long col);
    CellFormat& RowOwn(long row);
    CellFormat& ColOwn(long col);
    CellFormat default_;
    std::map<Key, CellFormat> cells_;
    std::map<long, CellFormat> rows_;
    std::map<long, CellFormat> cols_;
    MergedAreaList merges_;
    struct Condition {
        Area area;
        std::shared_ptr<const FormatCondition> rule;
        long dRow = 0, dCol = 0; // the rule's origin from the area's first cell
    };
    std::vector<Condition> conditions_;
};

} // namespace qelxl
