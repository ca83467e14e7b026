// Cell formats of a worksheet as plain records (number format, font, fill,
// borders, alignment, protection flags), the sheet's merged areas and the
// workbook's 56-colour palette. FormatGrid keeps them sparse: a cell's own
// format, else its row's, else its column's, else the default; it follows
// structural edits of its worksheet.
#pragma once

#include "qel/sheet/counted.h"
#include "qel/sheet/sheet.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
// How a drawing object or a chart stands on the cells (Placement): moved and
// sized with them, moved only, or anchored to the page.
inline constexpr long xlMoveAndSize = 1;
inline constexpr long xlMove = 2;
inline constexpr long xlFreeFloating = 3;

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

// The turn of a cell's text (its Orientation) in degrees counter-clockwise,
// -90 to 90; nullopt for letters stacked one under another.
inline std::optional<int> TextTurn(long orientation) {
    switch (orientation) {
    case xlHorizontal:
        return 0;
    case xlUpward:
        return 90;
    case xlDownward:
        return -90;
    case xlVertical:
        return std::nullopt;
    default:
        return static_cast<int>(std::clamp(orientation, -90L, 90L));
    }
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
    // Grows with every entry changed.
    std::uint64_t Revision() const { return writes_.Writes(); }

private:
    std::array<long, 56> colors_{};
    WriteSink writes_;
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

// An area that cells shifted in part of its band would move apart, parted
// where they do: beside the band, and inside it before the first line the
// edit inserts or deletes and after the last it deletes, so that each piece
// moves as one (or goes) and cells inserted take none of it. The piece
// holding the area's first cell comes first; {a} when the edit moves it as
// one, or moves none of it.
std::vector<Area> PartedBy(const Area& a, const StructuralEdit& e);

// The merged areas of a sheet, which never overlap. Queries by area go through
// an index by blocks of rows (areas taller than a few blocks are kept apart and
// looked at by every query); adding and removing keep the index current, so
// each costs what the areas it touches cost, not the areas of the sheet.
class MergedAreaList {
public:
    using const_iterator = std::vector<Area>::const_iterator;
    const std::vector<Area>& List() const { return list_; }
    const_iterator begin() const { return list_.begin(); }
    const_iterator end() const { return list_.end(); }
    size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    // Adds an area that meets none of the list's.
    void Add(const Area& a);
    // Takes out the areas that meet `a` and returns them.
    std::vector<Area> Remove(const Area& a);
    // Replaces the whole list.
    void Assign(std::vector<Area> areas);
    // The merged areas that meet `a`; the cost follows the rows of `a` and the
    // areas found, not the areas of the sheet.
    std::vector<Area> Meeting(const Area& a) const;
    // Entries the index has looked at so far (what the cost tests count).
    uint64_t Visits() const { return visits_; }

private:
    // Positions of the areas meeting `a`, each once.
    std::vector<size_t> Positions(const Area& a) const;
    void Index(size_t position);
    void Unindex(size_t position);
    std::vector<Area> list_;
    std::map<long, std::vector<size_t>> blocks_; // row block -> positions in list_
    std::vector<size_t> tall_;                   // positions of areas over many blocks
    mutable uint64_t visits_ = 0;
};

namespace detail {
class LineMap;
}

// Cell format records by row: rows in blocks of 256, each row's records
// sorted by column, so that finding a record costs the same far down a long
// sheet as near its top. A record is shared by the cells that show the same
// format where they got it together (a paste, one change over many cells), as
// a file's style table shares a style; a cell's record is copied before it is
// changed while others share it.
class CellRecords {
public:
    using Shared = std::shared_ptr<CellFormat>;
    using Row = std::vector<std::pair<long, Shared>>;
    CellRecords() = default;
    CellRecords(const CellRecords& other) { *this = other; }
    CellRecords& operator=(const CellRecords& other);
    CellRecords(CellRecords&&) noexcept = default;
    CellRecords& operator=(CellRecords&&) noexcept = default;

    const CellFormat* Find(long row, long col) const;
    // The record at (row, col), to be changed: made the cell's alone first.
    CellFormat* Find(long row, long col);
    // The record at (row, col) as shared; null when there is none.
    const Shared* Record(long row, long col) const;
    // The record at (row, col), made the cell's alone; `made` becomes it when there is none.
    CellFormat& Insert(long row, long col, const CellFormat& made);
    // (row, col) takes the record `f`, shared with whoever holds it.
    void Set(long row, long col, Shared f);
    // Row `row` takes `entries` (sorted by column) in place of its records of
    // the same columns: a row's records are written at once.
    void SetRow(long row, Row entries);
    // The records of a row, by column; nullptr when it has none.
    const Row* RowOf(long row) const;
    // Removes the records of a row (of columns c1..c2); returns how many.
    size_t Erase(long row, long c1 = 1, long c2 = kMaxColumns);
    // The same for rows r1..r2, visiting only rows that hold records.
    void EraseIn(long r1, long r2, long c1, long c2);
    void Clear();
    size_t Count() const { return count_; }
    // Calls f(row, column, format) for the records of rows r1..r2 (all rows
    // by default) in columns c1..c2, by row, then column. Each row is entered
    // at c1, so a narrow band costs its own records, not its rows' others.
    template <class F>
    void ForEach(F&& f, long r1 = 1, long r2 = kMaxRows, long c1 = 1, long c2 = kMaxColumns) const;
    // The same with each cell's record as shared, to be read or replaced.
    template <class F>
    void ForEachRecord(F&& f, long r1 = 1, long r2 = kMaxRows, long c1 = 1, long c2 = kMaxColumns);
    template <class F>
    void ForEachRecord(F&& f, long r1 = 1, long r2 = kMaxRows, long c1 = 1, long c2 = kMaxColumns) const {
        const_cast<CellRecords*>(this)->ForEachRecord(
            [&](long row, long col, const Shared& format) { f(row, col, format); }, r1, r2, c1, c2);
    }
    // Changes the records of rows r1..r2 in columns c1..c2 through f: once for
    // each record, however many cells share it, and the cells that shared it
    // share the result. Returns the cells changed.
    size_t Change(const std::function<void(CellFormat&)>& f, long r1 = 1, long r2 = kMaxRows, long c1 = 1,
                  long c2 = kMaxColumns);
    // Moves the records of rows r1..r2 in columns from `first` on by `count`
    // (a column insert, or a deletion of -count columns, which takes their
    // records); records pushed past `limit` go. Returns the records moved or
    // taken and one per row entered.
    size_t ShiftColumns(long r1, long r2, long first, long count, long limit);

private:
    static constexpr int kBits = 8;
    struct Block {
        std::array<Row, size_t{1} << kBits> rows;
    };
    Row* RowAt(long row, bool make);
    std::vector<std::unique_ptr<Block>> blocks_;
    size_t count_ = 0;
};

template <class F> void CellRecords::ForEachRecord(F&& f, long r1, long r2, long c1, long c2) {
    const long first = std::max(r1, 1L);
    const bool allColumns = c1 <= 1 && c2 >= kMaxColumns;
    for (size_t b = static_cast<size_t>(first - 1) >> kBits; b < blocks_.size(); ++b) {
        if (!blocks_[b]) continue;
        const long base = static_cast<long>(b << kBits) + 1;
        if (base > r2) return;
        for (size_t i = 0; i < blocks_[b]->rows.size(); ++i) {
            const long row = base + static_cast<long>(i);
            if (row < first || row > r2) continue;
            Row& cells = blocks_[b]->rows[i];
            auto it = allColumns
                          ? cells.begin()
                          : std::lower_bound(cells.begin(), cells.end(), c1,
                                             [](const auto& entry, long c) { return entry.first < c; });
            for (; it != cells.end() && it->first <= c2; ++it)
                f(row, it->first, it->second);
        }
    }
}

template <class F> void CellRecords::ForEach(F&& f, long r1, long r2, long c1, long c2) const {
    ForEachRecord(
        [&](long row, long col, const Shared& format) { f(row, col, static_cast<const CellFormat&>(*format)); },
        r1, r2, c1, c2);
}

// Formats are kept at physical rows: a row map says which physical row holds
// each row the object model names, so that whole-row inserts and deletes move
// no format records (their cost follows the edit, not the rows below it).
// Each public write keeps what it overwrites in the open edit record
// (editrecord.h): the records of the area it writes, the merged areas and
// conditional formats whole, a structural edit as the opposite edit of the
// records.
class FormatGrid {
public:
    FormatGrid();
    ~FormatGrid();
    FormatGrid(const FormatGrid& other);
    FormatGrid& operator=(const FormatGrid& other);

    // The format in force at a cell.
    const CellFormat& At(long row, long col) const;
    // The format of cells, rows and columns without one of their own.
    const CellFormat& Default() const { return default_; }
    void SetDefault(const CellFormat& f);
    // Changes the format of every cell of `a` through `f`. Whole rows and
    // columns change their line format and the cells that have their own. A
    // cell without one where a formatted row crosses a formatted column shows
    // the row's: such a crossing becomes a cell of its own only where what
    // it showed, changed by `f`, is not what the rule shows after.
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

    // Pastes the formats and merged areas of `from` in `src` with the top-left at
    // (row, col).
    void CopyArea(const FormatGrid& src, const Area& from, long row, long col);

    size_t OwnCount() const { return cells_.Count(); }
    // The formats of their own, by (row, column), by row and by column, for
    // whoever writes them out (the row views are made when asked after a change).
    const std::map<std::pair<long, long>, CellFormat>& OwnCells() const;
    const std::map<long, CellFormat>& RowFormats() const;
    const std::map<long, CellFormat>& ColumnFormats() const { return cols_; }
    // The last row (or column) that holds a format of its own or a merged area; 0 when none.
    long LastLine(bool rows) const;
    // The last column whose cell in `row` has a format: its own, its column's,
    // or a merged area's; 0 when none. Visits that row only.
    long LastColumnIn(long row) const;
    // The smallest area holding every cell with a format of its own and every
    // merged area; nullopt when there is none. Kept once found: records and
    // merged areas added make it grow, and only what removes or moves them
    // has it found again.
    std::optional<Area> Extent() const;

    // Conditional formats: their areas, with the rule drawn there when it is
    // one the sheet draws (FormatConditions.Delete clears them), and what a
    // file brought of the format they belong to (`source`), by which its
    // writer finds the areas it stands on now, copies included.
    void AddFormatCondition(const Area& a, std::shared_ptr<const FormatCondition> rule = nullptr,
                            std::shared_ptr<const ForeignObject> source = nullptr);
    long FormatConditionCount(const Area& a) const;
    void DeleteFormatConditions(const Area& a);
    // The rules over a cell, lowest priority first, each with its area and
    // the cell its formulas are written for, both where edits moved them.
    struct PlacedCondition {
        Area area;
        const FormatCondition* rule;
        long originRow, originCol;
        // The rule as it was added: edits replace `rule` by one whose formulas
        // follow them, and a writer that kept the rule's source knows it by this.
        const FormatCondition* added;
        const ForeignObject* source;
    };
    std::vector<PlacedCondition> FormatConditionsAt(long row, long col) const;
    // Every area of every rule the sheet draws, in the order they were added.
    std::vector<PlacedCondition> FormatConditions() const;
    // Each rule the sheet draws, once (placed at the first of its areas):
    // `change` returns the rule to draw in its place, or null to keep it.
    using RuleChange = std::function<std::shared_ptr<const FormatCondition>(const PlacedCondition&)>;
    void ChangeConditionRules(const RuleChange& change);
    // Every area of every conditional format, drawn or not: each with its
    // source, in the order they were added.
    std::vector<std::pair<Area, const ForeignObject*>> ConditionAreas() const;
    // The smallest area holding every conditional format's area; nullopt
    // when there is none.
    std::optional<Area> ConditionExtent() const;

    // A rule's formulas written for another cell, as relative references
    // copied there read; null when they cannot be read.
    using RuleMover = std::function<std::shared_ptr<const FormatCondition>(
        const FormatCondition& rule, long fromRow, long fromCol, long toRow, long toCol)>;
    // Conditional formats go with the cells a paste, a fill or a cut writes,
    // and an undo puts back: those over `from` in `src` take the place of
    // those over each block of `to`, reading from each cell what they read
    // from the cell copied. A piece that continues an area of the same
    // format, reading as it does, joins it, so a format copied beside itself
    // (or put back where it was cut from) is one area again. `here` moves
    // the formulas of this sheet's workbook, `there` those of the source's.
    void CopyConditions(const FormatGrid& src, const Area& from, const std::vector<Area>& to,
                        const RuleMover& here, const RuleMover& there);
    // Takes the cells of `a` out of the conditional formats' areas; the rest
    // of an area keeps its format, its formulas written for its first cell
    // where the cell they were written for went.
    void ClearConditions(const Area& a, const RuleMover& move);
    // Cells shifted across part of a conditional format's area keep their
    // own format: before the edit's formulas follow, each area the edit moves
    // apart is parted (PartedBy), the piece holding the cell its rule is
    // written for keeping the rule, every other piece taking the rule
    // written for its own first cell (`move`). Returns the conditions marked
    // that were parted, for OnStructuralEdit to join again where they read
    // alike after the edit.
    std::vector<bool> PartConditions(const StructuralEdit& e, const RuleMover& move);
    void OnStructuralEdit(const StructuralEdit& e, std::vector<bool> parted = {}, const RuleMover& move = {});

    // Format records and merged areas that structural edits, finding the
    // extent and the merged areas' index have looked at so far (what the cost
    // tests count).
    uint64_t Visits() const { return visits_ + merges_.Visits(); }
    // Records of cells, rows and columns made or changed by the setters so far.
    uint64_t Writes() const { return writes_; }
    // Grows with every change: records made, changed or removed, merged areas
    // made or removed, conditional formats added, changed or removed.
    uint64_t Revision() const { return revision_; }

private:
    using Key = std::pair<long, long>; // (physical row, column)
    // What an edit's record keeps: the formats of their own of an area (of
    // its rows and columns too when it takes them whole, and the default when
    // it is the sheet), put back over what the area holds then.
    struct Records;
    std::shared_ptr<Records> RecordsOf(const Area& a, bool take);
    void KeepRecordsOf(std::shared_ptr<const Records> was);
    void KeepRecords(const Area& a);
    void PutRecords(const Records& was);
    // The merged areas and conditional formats, kept whole once per record.
    void KeepPlacements();
    // ClearFormats without keeping anything.
    void EraseRecords(const Area& a);
    // The records moved as `e` moves them (the records of lines it drops
    // are kept before); keeps the opposite move.
    void ShiftRecords(const StructuralEdit& e);
    long Phys(long row) const;
    long Logical(long phys) const;
    // The format of a cell's row or column (or the default), its own left out.
    const CellFormat& LineAt(long row, long col) const;
    CellFormat& Own(long row, long col);
    // Neighbouring columns of one format, with its record (that of the
    // first); found again after the column formats change.
    struct ColumnRun {
        long first, last;
        const CellFormat* format;
    };
    const std::vector<ColumnRun>& ColumnRuns() const;
    // The crossings of `row` with the runs' columns that have no format of
    // their own take the run's record.
    void KeepCrossings(long row, const std::vector<std::pair<ColumnRun, CellRecords::Shared>>& runs);
    // A border along whole rows or columns (their edges, the lines between
    // them, their diagonals) given as the lines' format, at the cost of
    // their records; false for any other, which is given cell by cell.
    bool LineBorder(const Area& a, long index, const std::function<void(BorderFormat&)>& b);
    CellFormat& RowOwn(long row);
    CellFormat& ColOwn(long col);
    // Calls f(physical first, physical last) for the runs of physical rows
    // that make up rows first..last.
    void ForEachRun(long first, long last, const std::function<void(long, long)>& f) const;
    // A structural edit by moving the records it reaches, one by one.
    void MoveRecords(const StructuralEdit& e);
    // The column formats of a whole-column edit.
    void ShiftColumnFormats(const StructuralEdit& e, long limit);
    void Changed() { viewsStale_ = true; }
    // The extent kept (if found) takes in `a`; or is to be found again.
    void Grow(const Area& a) const;
    void Forget() const { extentKnown_ = false; }
    CellFormat default_;
    CellRecords cells_;               // by physical row
    std::map<long, CellFormat> rows_; // by physical row
    std::map<long, CellFormat> cols_;
    MergedAreaList merges_;
    struct Condition {
        Area area;
        std::shared_ptr<const FormatCondition> rule;
        long dRow = 0, dCol = 0; // the rule's origin from the area's first cell
        std::shared_ptr<const FormatCondition> added;
        std::shared_ptr<const ForeignObject> source;
    };
    std::vector<Condition> conditions_;
    // Conditions cut to `a` (they meet it), keeping the cell their rules are
    // written for.
    std::vector<Condition> ConditionsOver(const Area& a) const;
    // Takes `a` out of the conditions' areas; the pieces left are marked in
    // `pieces` (by position, parallel to conditions_). Returns whether any met it.
    bool CarveConditions(const Area& a, std::vector<bool>& pieces);
    // Joins the marked conditions with the areas of their format they
    // continue, then writes the rules of those whose origin lies outside
    // their area for their first cell (`moves` says how, per condition).
    void SettleConditions(std::vector<bool>& marked, const std::vector<const RuleMover*>& moves,
                          const RuleMover& here);
    std::unique_ptr<detail::LineMap> rowMap_;
    long usedRows_ = 0; // no row past it holds a format record
    mutable uint64_t visits_ = 0;
    uint64_t writes_ = 0;
    uint64_t revision_ = 0;
    mutable bool extentKnown_ = false;
    mutable std::optional<Area> extent_;
    mutable std::map<Key, CellFormat> ownView_;
    mutable std::map<long, CellFormat> rowView_;
    mutable bool viewsStale_ = true;
    mutable std::vector<ColumnRun> columnRuns_;
    mutable bool columnRunsStale_ = true;
};

} // namespace qelxl
