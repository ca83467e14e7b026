// Range: values and formulas, clearing, filling and calculating.
#include "model/model.h"

namespace qelxl {

using namespace detail;

namespace {
// A date or time typed into a cell of the General format shows as typed.
void ShowTypedDate(Worksheet& ws, long r, long c, std::string_view text) {
    auto format = TypedFormat(text);
    if (!format) return;
    const std::string& now = ws.Objects().Formats.At(r, c).NumberFormat;
    if (!now.empty() && !EqualsNoCase(now, "General")) return;
    ws.Objects().Formats.Apply(Area{r, c, r, c}, [&](CellFormat& f) { f.NumberFormat = *format; });
}

// A cell holds at most 32,767 characters; a longer text is refused before anything changes.
void CheckTextLength(const Variant& v) {
    if (v.IsString() && TooLongText(v.AsString()))
        qel::Raise(1004, "Range", "Application-defined or object-defined error");
}

// Writes one value into one cell as the Value property does. Constants are
// written without telling the engine: the caller reports the whole block.
void WriteValue(Engine& e, Worksheet& ws, long r, long c, const Variant& v) {
    CheckTextLength(v);
    if (v.IsString()) {
        const std::string& s = v.AsString();
        // A cell formatted as text keeps what is written as text, formula signs included.
        if (!s.empty() && ws.Objects().Formats.At(r, c).NumberFormat == "@") {
            e.SetConstant(ws, r, c, v, false);
            return;
        }
        if (!s.empty() && s[0] == '=' && s.size() > 1) {
            e.SetFormula(ws, r, c, s);
            return;
        }
        e.SetConstant(ws, r, c, ConvertInput(s, ws.Parent().Date1904()), false);
        ShowTypedDate(ws, r, c, s);
        return;
    }
    e.SetConstant(ws, r, c, v, false);
}

// Whether `a` has more cells than a block may have (kMaxBlockCells), counted in
// doubles so that no product of rows and columns overflows.
bool TooManyCells(const Area& a) {
    return static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) >
           static_cast<double>(kMaxBlockCells);
}

// Writes every cell of `a` through `write(r, c)` and reports the block as
// changed, also when a write refuses part way.
template <class F> void WriteBlock(Engine& e, Worksheet& ws, const Area& a, F write) {
    try {
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                write(r, c);
    } catch (...) {
        e.ChangedArea(ws.Id(), a);
        throw;
    }
    e.ChangedArea(ws.Id(), a);
}
} // namespace

Variant Range::Value() const {
    const Area& a = First();
    if (areas_.size() > 1 || a.Rows() > 1 || a.Columns() > 1) qel::RaiseRuntime(qel::vb::TypeMismatch);
    return sheet_->Parent().GetEngine().GetValue(*sheet_, a.row1, a.col1);
}

void Range::SetValue(const Variant& value) const {
    CheckWritable();
    Engine& e = sheet_->Parent().GetEngine();
    for (const Area& a : areas_) {
        if (value.IsEmpty()) {
            Range(*sheet_, a).ClearContents();
            continue;
        }
        if (TooManyCells(a)) Fail1004();
        WriteBlock(e, *sheet_, a, [&](long r, long c) { WriteValue(e, *sheet_, r, c, value); });
    }
}

Grid Range::Values() const {
    const Area& a = First();
    if (TooManyCells(a)) Fail1004();
    Engine& e = sheet_->Parent().GetEngine();
    e.EnsureCalculated();
    Grid g(static_cast<size_t>(a.Rows()), std::vector<Variant>(static_cast<size_t>(a.Columns())));
    for (long r = a.row1; r <= a.row2; ++r)
        for (long c = a.col1; c <= a.col2; ++c)
            g[static_cast<size_t>(r - a.row1)][static_cast<size_t>(c - a.col1)] =
                e.CachedValue(*sheet_, r, c);
    return g;
}

void Range::SetValues(const Grid& values) const {
    CheckWritable();
    const Area& a = First();
    Engine& e = sheet_->Parent().GetEngine();
    size_t rows = values.size(), cols = 0;
    for (auto& row : values) {
        cols = std::max(cols, row.size());
        for (const Variant& v : row)
            CheckTextLength(v);
    }
    WriteBlock(e, *sheet_, a, [&](long r, long c) {
        // A single row or column repeats across the block; beyond the data is #N/A.
        size_t i = rows == 1 ? 0 : static_cast<size_t>(r - a.row1);
        size_t j = cols == 1 ? 0 : static_cast<size_t>(c - a.col1);
        Variant v = i < rows && j < values[i].size() ? values[i][j] : Variant(qel::CellError{xlErrNA});
        WriteValue(e, *sheet_, r, c, v);
    });
}

std::string Range::Formula() const {
    const Area& a = First();
    return sheet_->Parent().GetEngine().GetFormula(*sheet_, a.row1, a.col1);
}

void Range::SetFormula(std::string_view formula) const {
    CheckWritable();
    Engine& e = sheet_->Parent().GetEngine();
    if (formula.empty()) {
        ClearContents();
        return;
    }
    if (formula[0] != '=' || formula.size() == 1) {
        SetValue(Variant(std::string(formula)));
        return;
    }
    const Area& first = First();
    CodePtr code = Compile(formula, first.row1, first.col1, e.pctx, false);
    for (const Area& a : areas_) {
        if (TooManyCells(a)) Fail1004();
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c) {
                const Cell* cell = sheet_->Store().Find(r, c);
                if (cell && cell->type == VT::Formula && e.f[cell->aux].arows)
                    qel::Raise(1004, "Range", "You cannot change part of an array.");
                // A cell formatted as text keeps a formula written into it as text.
                if (sheet_->Objects().Formats.At(r, c).NumberFormat == "@") {
                    WriteValue(e, *sheet_, r, c, Variant(std::string(formula)));
                    continue;
                }
                // Relative references keep their offsets: the same compiled form serves every cell.
                CodePtr mine = code;
                if (r != first.row1 || c != first.col1)
                    mine = MapRefs(code, r, c, r, c, [](const AbsRef& x) { return x; });
                e.SetCode(*sheet_, r, c, mine, r, c, 0, 0);
            }
    }
}

Grid Range::Formulas() const {
    const Area& a = First();
    Engine& e = sheet_->Parent().GetEngine();
    Grid g(static_cast<size_t>(a.Rows()), std::vector<Variant>(static_cast<size_t>(a.Columns())));
    for (long r = a.row1; r <= a.row2; ++r)
        for (long c = a.col1; c <= a.col2; ++c)
            g[static_cast<size_t>(r - a.row1)][static_cast<size_t>(c - a.col1)] = e.GetFormula(*sheet_, r, c);
    return g;
}

void Range::SetFormulas(const Grid& formulas) const {
    CheckWritable();
    const Area& a = First();
    for (size_t i = 0; i < formulas.size() && static_cast<long>(i) < a.Rows(); ++i)
        for (size_t j = 0; j < formulas[i].size() && static_cast<long>(j) < a.Columns(); ++j) {
            Range cell(*sheet_, Area{a.row1 + static_cast<long>(i), a.col1 + static_cast<long>(j),
                                     a.row1 + static_cast<long>(i), a.col1 + static_cast<long>(j)});
            const Variant& v = formulas[i][j];
            if (v.IsString())
                cell.SetFormula(v.AsString());
            else
                cell.SetValue(v);
        }
}

std::string Range::FormulaArray() const {
    const Area& a = First();
    Engine& e = sheet_->Parent().GetEngine();
    const Cell* cell = sheet_->Store().Find(a.row1, a.col1);
    if (cell && cell->type == VT::Formula) {
        const Place at = Where(e.f[cell->aux]);
        return Unparse(*e.f[cell->aux].code, at.orow, at.ocol, e.pctx);
    }
    return e.GetFormula(*sheet_, a.row1, a.col1);
}

void Range::SetFormulaArray(std::string_view formula) const {
    CheckWritable();
    const Area& a = First();
    if (formula.empty() || formula[0] != '=') {
        SetValue(Variant(std::string(formula)));
        return;
    }
    // A block is replaced whole or not at all: one reaching out of the area
    // would keep cells that read from a first cell now in another block.
    Engine& e = sheet_->Parent().GetEngine();
    sheet_->Store().ForEachIn(a, [&](long, long, const Cell& cell) {
        if (cell.type != VT::Formula) return;
        const FormulaRec& rec = e.f[cell.aux];
        const Place at = Where(rec);
        if (rec.arows && (at.orow < a.row1 || at.ocol < a.col1 || at.orow + rec.arows - 1 > a.row2 ||
                          at.ocol + rec.acols - 1 > a.col2))
            qel::Raise(1004, "Range", "You cannot change part of an array.");
    });
    e.SetArrayFormula(*sheet_, a, formula);
}

Variant Range::HasFormula() const {
    Parent();
    double total = 0, formulas = 0;
    for (const Area& a : areas_) {
        total += static_cast<double>(a.Rows()) * static_cast<double>(a.Columns());
        sheet_->Store().ForEachIn(
            a, [&](long, long, const Cell& cell) { formulas += cell.type == VT::Formula; });
    }
    if (formulas == 0) return Variant(false);
    if (formulas == total) return Variant(true);
    return Variant();
}

bool Range::HasArray() const {
    const Area& a = First();
    const Cell* cell = sheet_->Store().Find(a.row1, a.col1);
    return cell && cell->type == VT::Formula && sheet_->Parent().GetEngine().f[cell->aux].arows > 0;
}

void Range::ClearContents() const {
    CheckWritable();
    Engine& e = sheet_->Parent().GetEngine();
    SheetStore& st = sheet_->Store();
    for (const Area& a : areas_) {
        // Whole array blocks only.
        std::vector<std::pair<long, long>> cells;
        st.ForEachIn(a, [&](long r, long c, const Cell& cell) {
            if (cell.type == VT::Formula) {
                const FormulaRec& rec = e.f[cell.aux];
                const Place at = Where(rec);
                if (rec.arows && (at.orow < a.row1 || at.ocol < a.col1 || at.orow + rec.arows - 1 > a.row2 ||
                                  at.ocol + rec.acols - 1 > a.col2))
                    qel::Raise(1004, "Range", "You cannot change part of an array.");
            }
            // A cell of formats only holds no contents to clear.
            if (cell.type != VT::Empty) cells.push_back({r, c});
        });
        e.cellWrites += cells.size();
        for (auto [r, c] : cells) {
            e.KeepCell(st, r, c);
            e.NoteCell(*sheet_, r, c);
            Cell& cell = *st.Find(r, c);
            if (cell.type == VT::Formula) {
                e.RemoveFormula(static_cast<int>(cell.aux));
            } else {
                st.ClearValue(cell);
            }
        }
        if (!cells.empty()) e.ChangedArea(sheet_->Id(), a);
    }
}

void Range::Clear() const {
    ClearContents();
    SheetStore& st = sheet_->Store();
    for (const Area& a : areas_)
        for (long r = a.row1; r <= std::min(a.row2, st.UsedRows()); ++r)
            for (long c = a.col1; c <= std::min(a.col2, st.UsedCols()); ++c)
                if (Cell* cell = st.Find(r, c); cell && cell->style) {
                    sheet_->Parent().GetEngine().KeepCell(st, r, c);
                    cell->style = 0;
                }
    ClearFormats();
}

void Range::FillDown() const {
    CheckWritable();
    Engine& e = sheet_->Parent().GetEngine();
    for (const Area& a : areas_)
        if (a.row2 > a.row1)
            e.CopyCells(*sheet_, Area{a.row1, a.col1, a.row1, a.col2}, *sheet_, a.row1 + 1, a.col1,
                        a.row2 - a.row1);
}

void Range::FillRight() const {
    CheckWritable();
    Engine& e = sheet_->Parent().GetEngine();
    for (const Area& a : areas_)
        if (a.col2 > a.col1)
            e.CopyCells(*sheet_, Area{a.row1, a.col1, a.row2, a.col1}, *sheet_, a.row1, a.col1 + 1, 1,
                        a.col2 - a.col1);
}

void Range::Calculate() const {
    Engine& e = sheet_->Parent().GetEngine();
    Parent();
    for (const Area& a : areas_)
        sheet_->Store().ForEachIn(a, [&](long, long, const Cell& cell) {
            if (cell.type != VT::Formula) return;
            e.f[cell.aux].state = 1;
            e.dirty.push_back(static_cast<int>(cell.aux));
        });
    e.Recalc(sheet_);
}

} // namespace qelxl
