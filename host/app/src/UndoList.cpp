#include "UndoList.h"

#include "qel/error.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace qelWorkbench::app {

using qelxl::Area;
using qelxl::Range;
using qelxl::Worksheet;
using Kind = EditScope::Kind;

namespace {

long CellCount(const Area& a) {
    return a.Rows() * a.Columns();
}

std::optional<Area> Meet(const Area& a, const Area& b) {
    Area m{std::max(a.row1, b.row1), std::max(a.col1, b.col1), std::min(a.row2, b.row2),
           std::min(a.col2, b.col2)};
    if (m.row1 > m.row2 || m.col1 > m.col2) return std::nullopt;
    return m;
}

Area Span(const Area& a, const Area& b) {
    return {std::min(a.row1, b.row1), std::min(a.col1, b.col1), std::max(a.row2, b.row2),
            std::max(a.col2, b.col2)};
}

Area UsedArea(Worksheet& ws) {
    return ws.UsedRange().AreaList().front();
}

// Where the sheet holds anything: contents, formats or merged areas.
Area Extent(Worksheet& ws) {
    Area e = UsedArea(ws);
    if (std::optional<Area> formats = ws.Objects().Formats.Extent()) e = Span(e, *formats);
    return e;
}

bool RowsKind(Kind k) {
    return k == Kind::InsertRows || k == Kind::DeleteRows || k == Kind::RowSizes;
}

bool ColumnsKind(Kind k) {
    return k == Kind::InsertColumns || k == Kind::DeleteColumns || k == Kind::ColumnSizes;
}

// The area an edit of that kind reaches: whole lines for line edits.
Area Reach(Kind k, const Area& a) {
    if (RowsKind(k)) return {a.row1, 1, a.row2, qelxl::kMaxColumns};
    if (ColumnsKind(k)) return {1, a.col1, qelxl::kMaxRows, a.col2};
    return a;
}

// The shift that makes (insert) or takes away (delete) the area again.
long InsertShift(Kind k) {
    return k == Kind::InsertCellsRight || k == Kind::DeleteCellsLeft ? qelxl::xlShiftToRight : qelxl::xlShiftDown;
}

long DeleteShift(Kind k) {
    return k == Kind::InsertCellsRight || k == Kind::DeleteCellsLeft ? qelxl::xlShiftToLeft : qelxl::xlShiftUp;
}

bool IsInsert(Kind k) {
    return k == Kind::InsertRows || k == Kind::InsertColumns || k == Kind::InsertCellsDown ||
           k == Kind::InsertCellsRight;
}

// Inserts cells as they were, never copies of what the engine holds as
// copied (an insert over copied whole lines pastes them).
void InsertPlain(const Range& r, long shift) {
    qelxl::Application& app = r.Parent().Parent().Parent();
    const Range copied = app.CutCopyRange();
    app.ClearClipboard();
    try {
        r.Insert(shift);
    } catch (...) {
        if (!copied.IsNothing()) copied.Copy();
        throw;
    }
    if (!copied.IsNothing()) copied.Copy();
}

bool IsDelete(Kind k) {
    return k == Kind::DeleteRows || k == Kind::DeleteColumns || k == Kind::DeleteCellsUp ||
           k == Kind::DeleteCellsLeft;
}

// Contents as entered and everything else cells carry (formats, merged
// areas, notes, validation, hyperlinks) of one area.
struct CellsImage {
    Worksheet* sheet = nullptr;
    Area area{};
    std::optional<Area> valued; // the part that held contents
    // Per cell: a formula's text, a constant as it is held (a number to the
    // last bit, a text that would read as something else with its apostrophe);
    // empty for the cells of an array block.
    qelxl::Grid formulas;
    std::vector<std::pair<Area, std::string>> arrays; // array blocks and their formula
    std::optional<Area> formatted; // the part whose formats are kept
    std::unique_ptr<qelxl::SheetObjects> objects;

    long Cells() const { return valued ? CellCount(*valued) : 0; }
};

// The contents of img.valued, as the cells hold them.
void ReadContents(Worksheet& ws, CellsImage& img) {
    const Range cells(ws, *img.valued);
    img.formulas = cells.Formulas();
    const qelxl::Grid values = cells.Values();
    for (size_t r = 0; r < values.size(); ++r)
        for (size_t c = 0; c < values[r].size(); ++c) {
            const long row = img.valued->row1 + static_cast<long>(r);
            const long col = img.valued->col1 + static_cast<long>(c);
            qel::Variant& f = img.formulas[r][c];
            const qel::Variant& v = values[r][c];
            const Range cell(ws, Area{row, col, row, col});
            // A text constant may read "=A1" too.
            if (f.IsString() && f.AsString().starts_with("=") && cell.HasFormula() == qel::Variant(true)) {
                // An array block goes back whole; its cells one by one would
                // each be a formula of its own.
                if (cell.HasArray()) {
                    const qelxl::StoredFormula stored = qelxl::FormulaAt(ws, row, col);
                    if (row == stored.block.row1 && col == stored.block.col1)
                        img.arrays.emplace_back(stored.block, stored.text);
                    f = qel::Variant();
                }
            } else if (!v.IsString()) {
                // The number itself: the text shows fifteen digits only.
                f = v;
            } else if (f.IsString() && f.AsString() == v.AsString() && !f.AsString().empty() &&
                       ws.Objects().Formats.At(row, col).NumberFormat != "@") {
                // A text that would read as a number or a formula goes back as text.
                f = qel::Variant("'" + f.AsString());
            }
        }
}

// Writes contents read by ReadContents into cells already empty.
void WriteContents(const CellsImage& img, Worksheet& ws) {
    if (img.valued) Range(ws, *img.valued).SetFormulas(img.formulas);
    for (const auto& [block, formula] : img.arrays)
        Range(ws, block).SetFormulaArray(formula);
}

CellsImage TakeCells(Worksheet& ws, const Area& area, long limit) {
    CellsImage img;
    img.sheet = &ws;
    img.area = area;
    img.valued = Meet(area, UsedArea(ws));
    if (img.valued && CellCount(*img.valued) <= limit) ReadContents(ws, img);
    // A block the size of the sheet keeps the formats only where the sheet has any.
    img.formatted = CellCount(area) <= limit ? std::optional<Area>(area) : Meet(area, Extent(ws));
    if (img.formatted) {
        img.objects = std::make_unique<qelxl::SheetObjects>(ws, false);
        img.objects->CopyCells(ws.Objects(), *img.formatted, img.formatted->row1, img.formatted->col1, {});
    }
    return img;
}

void PutCells(const CellsImage& img, Worksheet& ws) {
    // What the area holds beyond the kept contents was empty.
    // Formats first: a cell formatted as text takes its text back as written.
    if (img.formatted)
        ws.Objects().CopyCells(*img.objects, *img.formatted, img.formatted->row1, img.formatted->col1, {});
    // Cleared whole first, so that an array block standing there now goes as one.
    if (std::optional<Area> m = Meet(img.area, UsedArea(ws))) Range(ws, *m).ClearContents();
    WriteContents(img, ws);
    ws.Parent().MarkChanged();
}

// Heights (or widths) and hidden flags of lines first..last, in runs.
struct LinesImage {
    Worksheet* sheet = nullptr;
    bool rows = true;
    struct Run {
        long first, last;
        double size;
        bool hidden;
    };
    std::vector<Run> runs;
};

LinesImage TakeLines(Worksheet& ws, bool rows, long first, long last) {
    LinesImage img{&ws, rows, {}};
    for (long i = first; i <= last; ++i) {
        Range line = rows ? ws.Rows(i) : ws.Columns(i);
        const double size = rows ? line.RowHeight() : line.ColumnWidth();
        const bool hidden = line.Hidden();
        if (!img.runs.empty() && img.runs.back().last == i - 1 && img.runs.back().size == size &&
            img.runs.back().hidden == hidden)
            img.runs.back().last = i;
        else
            img.runs.push_back({i, i, size, hidden});
    }
    return img;
}

void PutLines(const LinesImage& img, Worksheet& ws) {
    for (const LinesImage::Run& run : img.runs) {
        Range lines = img.rows ? Range(ws, Area{run.first, 1, run.last, qelxl::kMaxColumns})
                               : Range(ws, Area{1, run.first, qelxl::kMaxRows, run.last});
        if (img.rows)
            lines.SetRowHeight(run.size);
        else
            lines.SetColumnWidth(run.size);
        lines.SetHidden(run.hidden);
    }
}

// The formulas of every sheet of a workbook, by cell: a delete turns those
// that read the deleted cells into #REF!, and its undo writes them back.
struct FormulaImage {
    struct Entry {
        Worksheet* sheet;
        long row, col;
        std::string formula;
        std::optional<Area> array; // an array block, kept at its first cell
    };
    std::vector<Entry> entries;
    // Defined names and what they refer to, the same way.
    std::vector<std::pair<qelxl::Name*, std::string>> names;
};

void TakeNames(qelxl::Names& names, FormulaImage& img) {
    for (long i = 1; i <= names.Count(); ++i) {
        qelxl::Name& n = names.Item(i);
        img.names.emplace_back(&n, n.RefersTo());
    }
}

// Nothing when the workbook holds more formulas than `limit`. Only the stored
// cells are visited, so a large sheet of numbers costs little.
std::optional<FormulaImage> TakeFormulas(qelxl::Workbook& book, long limit) {
    FormulaImage img;
    bool over = false;
    for (long i = 1; i <= book.Worksheets().Count() && !over; ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        qelxl::ForEachStoredCell(ws, [&](const qelxl::StoredCell& cell) {
            if (over || cell.kind != qelxl::StoredCell::Formula) return;
            qelxl::StoredFormula f = qelxl::FormulaAt(ws, cell.row, cell.col);
            if (!f.array)
                img.entries.push_back({&ws, cell.row, cell.col, std::move(f.text), std::nullopt});
            else if (cell.row == f.block.row1 && cell.col == f.block.col1)
                img.entries.push_back({&ws, cell.row, cell.col, std::move(f.text), f.block});
            over = static_cast<long>(img.entries.size()) > limit;
        });
        TakeNames(ws.Names(), img);
    }
    if (over) return std::nullopt;
    TakeNames(book.Names(), img);
    return img;
}

// A whole sheet: its contents, cell objects, drawing objects and charts,
// line sizes, and what the sheet itself is (name, code name and module,
// visibility, tab colour, protection).
struct SheetImage {
    Worksheet* sheet = nullptr;
    std::string name, codeName, codeModule;
    long visible = qelxl::xlSheetVisible;
    std::optional<long> tabColor;
    double standardHeight = 0, standardWidth = 0;
    CellsImage contents; // without its objects: the sheet's are kept whole
    std::unique_ptr<qelxl::SheetObjects> objects;
    LinesImage rows, columns;
    bool protectedContents = false, protectedDrawings = false;
    std::shared_ptr<const qelxl::PasswordVerifier> password;
};

std::unique_ptr<SheetImage> TakeSheet(Worksheet& ws) {
    auto img = std::make_unique<SheetImage>();
    img->sheet = &ws;
    img->name = ws.GetName();
    img->codeName = ws.CodeName();
    img->codeModule = ws.CodeModule();
    img->visible = ws.Visible();
    img->tabColor = ws.TabColor();
    img->standardHeight = ws.StandardHeight();
    img->standardWidth = ws.StandardWidth();
    img->contents.sheet = &ws;
    img->contents.area = UsedArea(ws);
    img->contents.valued = img->contents.area;
    ReadContents(ws, img->contents);
    img->objects = std::make_unique<qelxl::SheetObjects>(ws, false);
    img->objects->CopyFrom(ws.Objects(), {});
    const Area extent = Extent(ws);
    img->rows = TakeLines(ws, true, 1, extent.row2);
    img->columns = TakeLines(ws, false, 1, extent.col2);
    img->protectedContents = ws.ProtectContents();
    img->protectedDrawings = ws.ProtectDrawingObjects();
    img->password = ws.PasswordCheck();
    return img;
}

void PutSheet(const SheetImage& img, Worksheet& ws) {
    ws.SetName(img.name);
    try {
        ws.SetCodeName(img.codeName);
    } catch (const qel::Error&) {
        // Taken meanwhile: the sheet keeps the code name it was given.
    }
    ws.SetCodeModule(img.codeModule);
    ws.SetTabColor(img.tabColor);
    ws.SetStandardHeight(img.standardHeight);
    ws.SetStandardWidth(img.standardWidth);
    PutLines(img.rows, ws);
    PutLines(img.columns, ws);
    WriteContents(img.contents, ws);
    ws.Objects().CopyFrom(*img.objects, {});
    if (img.protectedContents) ws.ProtectWithVerifier(img.password, img.protectedDrawings);
    if (img.visible != qelxl::xlSheetVisible) ws.SetVisible(img.visible);
}

} // namespace

// ---------------------------------------------------------------- steps

struct UndoList::Step {
    EditScope::Kind kind = Kind::Cells;
    std::string caption;
    qelxl::Workbook* book = nullptr;
    Worksheet* sheet = nullptr;
    Area area{};               // the first of `areas`: the lines or cells a structural edit reaches
    std::vector<Area> areas{}; // the cells an entry reaches
    long cells = 0;            // what the step holds, against the limit
    bool tooLarge = false;
    bool unrepeatable = false;
    // Cells: the areas before and after; deletes: what was deleted.
    std::vector<CellsImage> before, after;
    std::optional<LinesImage> linesBefore, linesAfter;
    std::optional<FormulaImage> formulas;
    // Sheets: the order and names before and after, the sheet kept whole,
    // the active sheet on either side.
    std::vector<std::pair<Worksheet*, std::string>> sheetsBefore, sheetsAfter;
    std::unique_ptr<SheetImage> kept;
    std::vector<StepPtr> parts; // edits made within this one, in order
    Worksheet* activeBefore = nullptr;
    Worksheet* activeAfter = nullptr;

    void TakeAfter(UndoList& list);
    qelxl::Range Place(UndoList& list) const {
        if (kind == Kind::Sheets || kind == Kind::RowSizes || kind == Kind::ColumnSizes) return {};
        return Range(list.Live(sheet), areas);
    }
    void Back(UndoList& list);
    void Again(UndoList& list);

private:
    void SheetsBack(UndoList& list);
    void SheetsAgain(UndoList& list);
    void PutFormulas(UndoList& list);
    void Changed(UndoList& list, Worksheet& ws, const Area& a) const;
    void Changed(UndoList& list, Worksheet& ws) const { Changed(list, ws, areas); }
    void Changed(UndoList& list, Worksheet& ws, const std::vector<Area>& where) const;
};

namespace {

std::vector<std::pair<Worksheet*, std::string>> SheetList(qelxl::Workbook& book) {
    std::vector<std::pair<Worksheet*, std::string>> list;
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        list.emplace_back(&ws, ws.GetName());
    }
    return list;
}

bool Holds(const std::vector<std::pair<Worksheet*, std::string>>& list, Worksheet* ws) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == ws; });
}

// Deleting a sheet as a step does: without the question, which was asked
// when the user deleted it.
void DropSheet(qelxl::Application& app, Worksheet& ws) {
    const bool alerts = app.DisplayAlerts();
    app.SetDisplayAlerts(false);
    try {
        ws.Delete();
    } catch (...) {
        app.SetDisplayAlerts(alerts);
        throw;
    }
    app.SetDisplayAlerts(alerts);
}

// A new sheet at position `index` (1-based) of `book`.
Worksheet& AddAt(qelxl::Workbook& book, long index) {
    const long count = book.Worksheets().Count();
    if (index <= count) return book.Worksheets().Add(&book.Worksheets().Item(index));
    return book.Worksheets().Add(nullptr, &book.Worksheets().Item(count));
}

} // namespace

void UndoList::Step::Changed(UndoList& list, Worksheet& ws, const Area& a) const {
    Changed(list, ws, std::vector<Area>{a});
}

void UndoList::Step::Changed(UndoList& list, Worksheet& ws, const std::vector<Area>& where) const {
    ws.Parent().MarkChanged();
    list.App().FireSheetChange(ws, Range(ws, where));
}

void UndoList::Step::TakeAfter(UndoList& list) {
    if (kind == Kind::Cells) {
        for (const Area& a : areas)
            after.push_back(TakeCells(list.Live(sheet), a, list.CellLimit()));
    } else if (kind == Kind::RowSizes || kind == Kind::ColumnSizes) {
        const bool rows = kind == Kind::RowSizes;
        linesAfter = TakeLines(list.Live(sheet), rows, rows ? area.row1 : area.col1, rows ? area.row2 : area.col2);
    } else if (IsInsert(kind)) {
        // What went in (copied lines, the formats of the line before) comes back on redo.
        after.push_back(TakeCells(list.Live(sheet), area, list.CellLimit()));
    } else if (kind == Kind::Sheets) {
        sheetsAfter = SheetList(*book);
        activeAfter = &book->ActiveSheet();
        // A sheet kept whole that was not deleted is not needed.
        if (kept && Holds(sheetsAfter, kept->sheet)) {
            kept.reset();
            formulas.reset();
        }
    }
}

void UndoList::Step::PutFormulas(UndoList& list) {
    if (!formulas) return;
    for (const auto& [name, refersTo] : formulas->names)
        if (name->RefersTo() != refersTo) name->SetRefersTo(refersTo);
    for (const FormulaImage::Entry& e : formulas->entries) {
        Worksheet& ws = list.Live(e.sheet);
        if (e.array) {
            const Range block(ws, *e.array);
            if (!block.HasArray() || block.FormulaArray() != e.formula) {
                block.SetFormulaArray(e.formula);
                Changed(list, ws, *e.array);
            }
            continue;
        }
        Range cell = ws.Cells(e.row, e.col);
        if (cell.Formula() != e.formula) {
            cell.SetFormula(e.formula);
            Changed(list, ws, Area{e.row, e.col, e.row, e.col});
        }
    }
}

void UndoList::Step::Back(UndoList& list) {
    // The parts were made after this edit began: they go back first.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        (*it)->Back(list);
    if (kind == Kind::Sheets) return SheetsBack(list);
    Worksheet& ws = list.Live(sheet);
    if (kind == Kind::Cells) {
        for (const CellsImage& img : before)
            PutCells(img, ws);
    } else if (kind == Kind::RowSizes || kind == Kind::ColumnSizes) {
        PutLines(*linesBefore, ws);
    } else if (IsInsert(kind)) {
        Range(ws, area).Delete(DeleteShift(kind));
    } else if (IsDelete(kind)) {
        InsertPlain(Range(ws, area), InsertShift(kind));
        if (linesBefore) PutLines(*linesBefore, ws);
        PutCells(before.front(), ws);
        PutFormulas(list);
    }
    Changed(list, ws);
}

void UndoList::Step::Again(UndoList& list) {
    for (const StepPtr& part : parts)
        part->Again(list);
    if (kind == Kind::Sheets) return SheetsAgain(list);
    Worksheet& ws = list.Live(sheet);
    if (kind == Kind::Cells)
        for (const CellsImage& img : after)
            PutCells(img, ws);
    else if (kind == Kind::RowSizes || kind == Kind::ColumnSizes)
        PutLines(*linesAfter, ws);
    else if (IsInsert(kind)) {
        InsertPlain(Range(ws, area), InsertShift(kind));
        PutCells(after.front(), ws);
    } else if (IsDelete(kind))
        Range(ws, area).Delete(DeleteShift(kind));
    Changed(list, ws);
}

void UndoList::Step::SheetsBack(UndoList& list) {
    // Sheets the edit added go, sheets it deleted come back where they stood,
    // names go back.
    for (const auto& [ws, name] : sheetsAfter)
        if (!Holds(sheetsBefore, ws)) DropSheet(list.App(), list.Live(ws));
    for (size_t i = 0; i < sheetsBefore.size(); ++i) {
        Worksheet* ws = sheetsBefore[i].first;
        if (Holds(sheetsAfter, ws)) continue;
        Worksheet& made = AddAt(*book, static_cast<long>(i) + 1);
        if (kept && kept->sheet == ws)
            PutSheet(*kept, made);
        else
            made.SetName(sheetsBefore[i].second);
        list.Renew(ws, made);
    }
    for (const auto& [ws, name] : sheetsBefore) {
        Worksheet& live = list.Live(ws);
        if (live.GetName() != name) live.SetName(name);
    }
    PutFormulas(list);
    book->MarkChanged();
    if (activeBefore) list.Live(activeBefore).Activate();
}

void UndoList::Step::SheetsAgain(UndoList& list) {
    for (const auto& [ws, name] : sheetsAfter) {
        if (!Holds(sheetsBefore, ws)) continue;
        Worksheet& live = list.Live(ws);
        if (live.GetName() != name) live.SetName(name);
    }
    for (const auto& [ws, name] : sheetsBefore)
        if (!Holds(sheetsAfter, ws)) DropSheet(list.App(), list.Live(ws));
    for (size_t i = 0; i < sheetsAfter.size(); ++i) {
        Worksheet* ws = sheetsAfter[i].first;
        if (Holds(sheetsBefore, ws)) continue;
        Worksheet& made = AddAt(*book, static_cast<long>(i) + 1);
        made.SetName(sheetsAfter[i].second);
        list.Renew(ws, made);
    }
    book->MarkChanged();
    if (activeAfter) list.Live(activeAfter).Activate();
}

// ---------------------------------------------------------------- the list

UndoList::UndoList(qelxl::Application& app, long cellLimit) : app_(&app), cellLimit_(cellLimit) {
    Follow();
    mark_ = Take();
}

UndoList::~UndoList() {
    for (long i = 1; i <= app_->Workbooks().Count(); ++i)
        app_->Workbooks().Item(i).RemoveEditFollower(&follower_);
}

void UndoList::Follow() {
    // Removed first: a workbook is followed once, and one opened where a
    // closed one stood is followed too.
    for (long i = 1; i <= app_->Workbooks().Count(); ++i) {
        qelxl::Workbook& book = app_->Workbooks().Item(i);
        book.RemoveEditFollower(&follower_);
        book.AddEditFollower(&follower_);
    }
}

void UndoList::StepDeleter::operator()(Step* step) const {
    delete step;
}

UndoList::Marks UndoList::Take() const {
    Marks marks;
    marks.structural = follower_.edits;
    for (long i = 1; i <= app_->Workbooks().Count(); ++i) {
        qelxl::Workbook& book = app_->Workbooks().Item(i);
        const qelxl::Workbook::WriteCounters w = book.Writes();
        SheetNames sheets;
        for (long j = 1; j <= book.Worksheets().Count(); ++j) {
            Worksheet& ws = book.Worksheets().Item(j);
            sheets.emplace_back(&ws, ws.GetName());
        }
        marks.books.emplace_back(&book, w.cells, w.formats, std::move(sheets));
    }
    return marks;
}

Worksheet& UndoList::Live(Worksheet* recorded) const {
    for (auto it = renewed_.find(recorded); it != renewed_.end(); it = renewed_.find(recorded))
        recorded = it->second;
    return *recorded;
}

UndoList::StepPtr UndoList::Begin(const EditScope& scope, bool part) {
    // Steps before a change made elsewhere cannot be taken back over it.
    if (!part && Stale()) Clear();
    StepPtr step(new Step());
    step->kind = scope.kind;
    step->caption = scope.caption;
    if (scope.kind == Kind::Sheets) {
        step->book = scope.area.IsNothing() ? &app_->ActiveWorkbook() : &scope.area.Parent().Parent();
        step->sheetsBefore = SheetList(*step->book);
        step->activeBefore = &step->book->ActiveSheet();
        if (!scope.area.IsNothing()) {
            Worksheet& ws = scope.area.Parent();
            // Protection for the user interface only, or under a password kept
            // in the sheet, cannot be given to a new sheet: such a delete is final.
            step->unrepeatable = ws.ProtectContents() && (ws.ProtectionMode() || (!ws.PasswordCheck() &&
                                                                                    !ws.PasswordHash().empty()));
            if (step->unrepeatable) return step;
            const long cells = CellCount(UsedArea(ws));
            // The formulas that read the sheet turn into #REF! when it goes.
            step->formulas = TakeFormulas(*step->book, cellLimit_ - cells);
            step->cells = cells + (step->formulas ? static_cast<long>(step->formulas->entries.size()) : 0);
            step->tooLarge = !step->formulas;
            if (!step->tooLarge) step->kept = TakeSheet(ws);
        }
        return step;
    }
    Worksheet& ws = scope.area.Parent();
    step->sheet = &ws;
    step->book = &ws.Parent();
    for (const Area& given : scope.area.AreaList())
        step->areas.push_back(Reach(scope.kind, given));
    step->area = step->areas.front();
    const Area& a = step->area;
    if (scope.kind == Kind::RowSizes || scope.kind == Kind::ColumnSizes) {
        const bool rows = scope.kind == Kind::RowSizes;
        step->cells = 2 * (rows ? a.Rows() : a.Columns());
        step->tooLarge = step->cells > cellLimit_;
        if (!step->tooLarge) step->linesBefore = TakeLines(ws, rows, rows ? a.row1 : a.col1, rows ? a.row2 : a.col2);
        return step;
    }
    if (IsInsert(scope.kind)) return step;
    if (scope.kind == Kind::Cells) {
        for (const Area& given : step->areas) {
            step->before.push_back(TakeCells(ws, given, cellLimit_));
            step->cells += step->before.back().Cells();
        }
    } else {
        step->before.push_back(TakeCells(ws, a, cellLimit_));
        step->cells = step->before.back().Cells();
    }
    if (IsDelete(scope.kind)) {
        if (scope.kind == Kind::DeleteRows || scope.kind == Kind::DeleteColumns) {
            const bool rows = scope.kind == Kind::DeleteRows;
            step->linesBefore = TakeLines(ws, rows, rows ? a.row1 : a.col1, rows ? a.row2 : a.col2);
        }
        step->formulas = TakeFormulas(*step->book, cellLimit_ - step->cells);
        if (!step->formulas) step->tooLarge = true;
        else step->cells += static_cast<long>(step->formulas->entries.size());
    }
    step->tooLarge = step->tooLarge || step->cells > cellLimit_;
    if (step->tooLarge) step->before.clear();
    return step;
}

UndoList::Kept UndoList::Keep(StepPtr step) {
    if (step->unrepeatable) {
        Clear();
        return Kept::Unrepeatable;
    }
    if (step->tooLarge) {
        Clear();
        return Kept::TooLarge;
    }
    step->TakeAfter(*this);
    for (const CellsImage& img : step->after)
        step->cells += img.Cells();
    if (step->cells > cellLimit_) {
        Clear();
        return Kept::TooLarge;
    }
    undo_.push_back(std::move(step));
    while (undo_.size() > kMaxSteps)
        undo_.pop_front();
    redo_.clear();
    mark_ = Take();
    return Kept::Yes;
}

void UndoList::Join(Step& whole, StepPtr part) {
    part->TakeAfter(*this);
    for (const CellsImage& img : part->after)
        part->cells += img.Cells();
    whole.cells += part->cells;
    whole.tooLarge = whole.tooLarge || part->tooLarge;
    whole.unrepeatable = whole.unrepeatable || part->unrepeatable;
    whole.parts.push_back(std::move(part));
}

std::string UndoList::UndoCaption() const {
    return undo_.empty() ? std::string() : undo_.back()->caption;
}

std::string UndoList::RedoCaption() const {
    return redo_.empty() ? std::string() : redo_.back()->caption;
}

bool UndoList::Undo() {
    if (Stale()) Clear();
    if (undo_.empty()) return false;
    StepPtr step = std::move(undo_.back());
    undo_.pop_back();
    place_ = Range();
    try {
        step->Back(*this);
        place_ = step->Place(*this);
    } catch (...) {
        // Half put back: neither list describes the workbook any more.
        Clear();
        throw;
    }
    redo_.push_back(std::move(step));
    mark_ = Take();
    return true;
}

bool UndoList::Redo() {
    if (Stale()) Clear();
    if (redo_.empty()) return false;
    StepPtr step = std::move(redo_.back());
    redo_.pop_back();
    place_ = Range();
    try {
        step->Again(*this);
        place_ = step->Place(*this);
    } catch (...) {
        Clear();
        throw;
    }
    undo_.push_back(std::move(step));
    mark_ = Take();
    return true;
}

void UndoList::Clear() {
    Follow();
    place_ = Range();
    undo_.clear();
    redo_.clear();
    renewed_.clear();
}

} // namespace qelWorkbench::app
