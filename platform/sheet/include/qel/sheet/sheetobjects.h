// Everything a worksheet carries besides its cells: formats and merged areas,
// notes, hyperlinks, validation, shapes and charts. It follows the
// worksheet's structural edits through the workbook's edit hook, moving
// anchors and rewriting the formula texts it holds (validation formulas,
// SERIES formulas, hyperlink sub-addresses), and renamed and deleted sheets.
#pragma once

#include "qel/sheet/annotations.h"
#include "qel/sheet/cellformat.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/sorting.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelxl {

// An area that something kept from a file stands on (a conditional format, a
// filter, a table, a pivot table, a data table, threaded comments), following
// the sheet's structural edits: `moved` once an edit moved or resized it.
// A block (`grows` off) moves with lines before it, and is `cut` once an edit
// went through it or took it away; an area that `grows` follows as a
// reference to it does (lines inserted inside widen it, lines deleted inside
// narrow it) and is `cut` once all its cells went.
struct AnchorArea {
    Area area;
    bool moved = false;
    bool cut = false;
    bool grows = false;
    // Set (non-empty) for a block no edit may cut: the message that refuses one.
    std::string uncut;
    bool keep = false; // with `uncut`: deleting all of it is refused too
    // A table: its header rows (0 or 1), and for each of its columns the one
    // it was read as (from 0), -1 for a column inserted since. An edit that
    // would cut the header from its table, or shift part of the table's cells,
    // is refused; a column inserted inside takes a header of its own.
    // Formulas written at the area's first cell (as "=..."), following as a
    // cell formula there would: the first cell that stays reads from where
    // it did, its references moved as the edit moved their cells.
    std::vector<std::string> formulas;
    bool table = false;
    long headerRows = 0;
    std::vector<long> columns;
    // A table's name as formulas write it, and its columns' names as read
    // (by the place `columns` gives): formulas a file brought name them.
    std::string name;
    std::vector<std::string> columnNames;
    // Its calculated columns' formulas as the file writes them (without "="),
    // by the same places; empty for a column that has none. A row inserted
    // inside the table takes them, and a structured reference to a column
    // that deleted lines took reads #REF! in them as in the cells.
    std::vector<std::string> calculated;
};

// The message that refuses `e` because it cuts `anchor`; empty when it does not.
std::string AnchorRefusal(const AnchorArea& anchor, const StructuralEdit& e);

// What lines deleted take of a table, told before the edit: the names (as
// read) of its columns that go, every one when the whole table goes.
struct TableCut {
    std::string table;
    std::vector<std::string> columns;
    bool whole = false;
    std::shared_ptr<const AnchorArea> anchor;
};
// Nothing for an edit that takes no column of `anchor` (or is refused).
std::optional<TableCut> TableCutBy(const std::shared_ptr<const AnchorArea>& anchor, const StructuralEdit& e);

class SheetObjects : public EditFollower {
public:
    // With `follow`, registers with the workbook's edit hook (and must not
    // outlive the workbook); a worksheet's own objects are told by the engine.
    explicit SheetObjects(Worksheet& sheet, bool follow = true);
    ~SheetObjects() override;
    SheetObjects(const SheetObjects&) = delete;
    SheetObjects& operator=(const SheetObjects&) = delete;

    Worksheet& Sheet() const { return *sheet_; }
    // The workbook's palette; the sheet's own default one until the workbook
    // supplies it.
    Palette& Colors() const { return *palette_; }
    void UsePalette(Palette& p) { palette_ = &p; }
    FormatGrid Formats;
    qelxl::Comments Comments;
    qelxl::Hyperlinks Hyperlinks;
    Validations Validation;
    qelxl::Shapes Shapes;
    qelxl::ChartObjects ChartObjects;
    // What a file brought for this sheet that the engine does not model, and
    // the areas it stands on (not carried to a copy of the sheet).
    std::vector<std::shared_ptr<const ForeignObject>> Foreign;
    std::vector<std::shared_ptr<AnchorArea>> Anchors;

    // Range.Sort; formats, notes and validation move along with their lines.
    void Sort(const Range& range, const std::vector<SortKey>& keys, long header, long orientation,
              bool matchCase = false);

    // A formula text written at (fromRow, fromCol) as it reads when copied to
    // (toRow, toCol): relative references keep their offsets.
    using FormulaMover = std::function<std::string(const std::string& formula, long fromRow, long fromCol,
                                                   long toRow, long toCol)>;
    // Pastes what cells carry besides values (formats, merged areas,
    // conditional formats, notes, validation, hyperlinks) of `from` in `src`
    // onto each block of `to`
    // (blocks of its size: a fill-down pastes one row as often as it fills).
    // The source is read once, before any block is written, so the cost
    // follows what is pasted and every block takes what `from` held.
    void CopyCells(const SheetObjects& src, const Area& from, const std::vector<Area>& to,
                   const FormulaMover& move);
    // Once, with the top-left at (row, col).
    void CopyCells(const SheetObjects& src, const Area& from, long row, long col, const FormulaMover& move);
    // A copied worksheet's objects: everything, with chart series that read the
    // source sheet reading the copy instead.
    void CopyFrom(const SheetObjects& src, const FormulaMover& move);

    void OnStructuralEdit(const StructuralEdit& e) override;
    void OnSheetDeleted(const Worksheet& ws) override;
    // Every formula text the objects hold follows the edit (validation,
    // conditional formats, links' places, charts' series, titles and other
    // references, kept objects' references and formulas), and for lines of
    // this sheet the areas they stand on: a renamed sheet is named anew, a
    // deleted one's references read #REF!.
    void Follow(const FormulaEdit& e) override;
    // Drawing objects and charts move and resize with the whole rows (or
    // columns) under them: lines starting `at` points from the sheet's edge
    // moved by `delta` points (negative: the band of -delta points from `at`
    // was deleted): lines from `first` were inserted (count > 0) or deleted
    // (count < 0), or only resized (count 0). An object that keeps the cells
    // its edges fall in while lines are hidden keeps them moved with the lines.
    void FollowLines(bool rows, double at, double delta, long first, long count);
    // Drawing objects and charts follow rows (or columns) that `change`
    // resizes, hides or shows: each edge stays in its line at its offset, or
    // at the line's end when the line became smaller. Edges in hidden lines
    // are kept (KeptSpans), so that showing the lines again gives the object
    // back where it was.
    void FollowResizedLines(bool rows, const std::function<void()>& change);

private:
    Worksheet* sheet_;
    Workbook* book_;
    bool following_;
    Palette ownPalette_;
    Palette* palette_ = &ownPalette_;
    std::string Adjust(const std::string& formula, long row, long col, const FormulaEdit& e);
    // `here`: the edit moves this sheet's lines.
    void FollowFormulas(const FormulaEdit& e, bool here);
    // What a file brought (the areas kept objects stand on, and the objects),
    // which counts nowhere: kept in the open edit record before an edit
    // rewrites it (editrecord.h). The other parts keep themselves.
    void KeepAnchors();
};

} // namespace qelxl
