// Workbook: its engine, calculation, edit followers, and formula texts adjusted or evaluated for holders
// outside the cells.
#include "model/model.h"
#include "store/record.h"

#include "formula/mentions.h"

#include "qel/sheet/calculation.h"

namespace qelxl {

using namespace detail;

Workbook::Workbook(Application& app, std::string name)
    : app_(&app), name_(std::move(name)), worksheets_(*this), names_(*this, nullptr),
      engine_(std::make_unique<Engine>(*this)), palette_(std::make_unique<qelxl::Palette>()),
      standard_(std::make_unique<CellFormat>()) {
    engine_->calculationMode = &app_->calculation_;
    engine_->stores.push_back(nullptr);
    engine_->edits.Attach(WorkbookEdits(*this));
    engine_->pctx.sheetId = [this](std::string_view n) -> int {
        for (auto& s : sheets_)
            if (EqualsNoCase(s->GetName(), n)) return s->Id();
        return 0;
    };
    // Nothing for a deleted sheet: what a formula read there reads #REF!.
    engine_->pctx.sheetName = [this](int id) -> std::string {
        Worksheet* ws = engine_->SheetOf(id);
        return ws && !ws->Deleted() ? ws->GetName() : std::string();
    };
    engine_->pctx.table = [this](std::string_view n) -> const TableShape* {
        const int id = engine_->FindName(n, 0);
        return id >= 0 ? engine_->names[id].table.get() : nullptr;
    };
}

Workbook::~Workbook() = default;

void Workbook::Calculate() {
    engine_->Recalc();
}

void Workbook::CalculatePending() {
    engine_->EnsureCalculated();
}

void Workbook::SetCalculationProgress(qel::Progress* progress) {
    engine_->progress = progress;
}

CalculationHold::CalculationHold(Workbook& book) : book_(&book) {
    ++book_->GetEngine().calculationHolds;
}

CalculationHold::~CalculationHold() {
    --book_->GetEngine().calculationHolds;
}

Range CircularCell(Workbook& book, const Worksheet* first) {
    Engine& e = book.GetEngine();
    const int firstId = first && &first->Parent() == &book ? first->Id() : kAnySheet;
    Engine::CircleMemo& memo = e.circleMemo;
    // Where none was found, lines moved and formulas taken out since leave
    // none: what they read stays read, or is read no more.
    const bool stillNone = memo.generation && !memo.cell && memo.entries == e.graph.entries;
    if ((memo.generation != e.graph.generation && !stillNone) || memo.first != firstId) {
        // One walk when no formula is on a circle; a second for `first` only
        // when the circle found lies elsewhere.
        memo.cell = e.graph.FindCircle(kAnySheet);
        if (memo.cell && firstId != kAnySheet && memo.cell->sheet != firstId)
            if (std::optional<CircleCell> own = e.graph.FindCircle(firstId)) memo.cell = own;
        memo.first = firstId;
    }
    memo.generation = e.graph.generation;
    memo.entries = e.graph.entries;
    Worksheet* ws = memo.cell ? e.SheetOf(memo.cell->sheet) : nullptr;
    if (!ws) return Range();
    return Range(*ws, Area{memo.cell->row, memo.cell->col, memo.cell->row, memo.cell->col});
}

void Workbook::SetStandardFormat(const CellFormat& format) {
    // Sheets that still show the old standard take the new one.
    for (auto& ws : sheets_)
        if (ws->Objects().Formats.Default() == *standard_) ws->Objects().Formats.SetDefault(format);
    if (Record* record = Record::Open()) record->Add([this, was = *standard_] { SetStandardFormat(was); });
    *standard_ = format;
    ++engine_->bookWrites;
}

void Workbook::SetDate1904(bool date1904) {
    if (date1904 == date1904_) return;
    if (Record* record = Record::Open()) record->Add([this, was = date1904_] { SetDate1904(was); });
    date1904_ = date1904;
    engine_->date1904 = date1904;
    ++engine_->bookWrites;
    engine_->MarkAllDirty();
    engine_->EnsureCalculated();
}

Workbook::RecalcCounters Workbook::Recalculations() const {
    return engine_->counters;
}

void Workbook::ResetRecalculations() {
    engine_->counters = {};
}

uint64_t Workbook::Revision() const {
    uint64_t r = engine_->cellWrites + engine_->nameWrites + engine_->structuralEdits + engine_->bookWrites +
                 palette_->Revision();
    // Deleted sheets keep what they counted, so that the sum only grows.
    for (const auto& ws : sheets_)
        r += ws->FileRevision();
    for (const auto& ws : retired_)
        r += ws->FileRevision();
    return r;
}

bool Workbook::Saved() const {
    if (unsaved_ || Revision() != savedAt_) return false;
    // A sheet added or deleted since counted in the revision.
    for (const auto& [ws, protection] : savedProtection_)
        if (!ws->Deleted() && !ws->ProtectionNow().SameAs(protection)) return false;
    return true;
}

void Workbook::SetSaved(bool saved) {
    unsaved_ = !saved;
    if (!saved) return;
    savedAt_ = Revision();
    savedProtection_.clear();
    for (const auto& ws : sheets_)
        savedProtection_.push_back({ws.get(), ws->ProtectionNow()});
}

Workbook::WriteCounters Workbook::Writes() const {
    WriteCounters w;
    w.cells = engine_->cellWrites;
    w.names = engine_->nameWrites;
    for (long i = 1; i <= worksheets_.Count(); ++i)
        w.formats += worksheets_.Item(i).Objects().Formats.Writes();
    return w;
}

void Workbook::AddEditFollower(EditFollower* follower) {
    engine_->followers.push_back(follower);
}

void Workbook::RemoveEditFollower(EditFollower* follower) {
    if (!engine_) return; // the workbook is being destroyed
    auto& followers = engine_->followers;
    followers.erase(std::remove(followers.begin(), followers.end(), follower), followers.end());
}

std::string Workbook::AdjustFormula(std::string_view formula, Worksheet& host, long row, long column,
                                    const StructuralEdit& edit) {
    CodePtr code = Compile(formula, row, column, engine_->pctx, false);
    long nr = row, nc = column;
    if (&host == edit.sheet && !MovePoint(nr, nc, edit)) return "=#REF!";
    int own = host.Id(), sid = edit.sheet ? edit.sheet->Id() : -1;
    CodePtr moved = MapRefs(code, row, column, nr, nc, [&](const AbsRef& a) {
        return (a.sheet ? a.sheet : own) == sid ? AdjustRef(a, edit) : a;
    });
    // Untouched, it keeps its writing (quotes, letter case) for whoever
    // compares it with what a file wrote.
    if (moved == code && nr == row && nc == column) return std::string(formula);
    return Unparse(*moved, nr, nc, engine_->pctx);
}

std::string Workbook::AdjustFormula(std::string_view formula, Worksheet& host, long row, long column,
                                    const FormulaEdit& edit) {
    if (edit.kind == FormulaEdit::Lines) return AdjustFormula(formula, host, row, column, edit.lines);
    const std::string text(formula);
    // A rename changes the name in the text, and nothing else of it.
    if (edit.kind == FormulaEdit::SheetRenamed) return RenameSheetMentions(text, edit.was, edit.sheet->GetName());
    // A deleted sheet's references turn to #REF! as they do in cell formulas.
    CodePtr code;
    try {
        code = Compile(formula, row, column, engine_->pctx, false);
    } catch (const qel::Error&) {
        return CutSheetMentions(text, edit.sheet->GetName());
    }
    const int sid = edit.sheet->Id();
    CodePtr cut = MapRefs(code, row, column, row, column, [&](const AbsRef& a) { return CutRef(a, sid, engine_->pctx.order); });
    return cut == code ? text : Unparse(*cut, row, column, engine_->pctx);
}

Variant Workbook::Evaluate(std::string_view formula, Worksheet& host, long row, long column) {
    engine_->EnsureCalculated();
    CodePtr code = Compile(formula, row, column, engine_->pctx, false);
    Ctx c(*engine_);
    c.sheet = host.Id();
    c.row = row;
    c.col = column;
    Val v = c.Scalar(c.Run(*code, row, column));
    switch (v.k) {
    case K::Num:
        return v.n;
    case K::Bool:
        return v.n != 0;
    case K::Err:
        return qel::CellError{v.ErrCode()};
    case K::Str:
        return c.S(v);
    default:
        return 0.0;
    }
}

} // namespace qelxl
