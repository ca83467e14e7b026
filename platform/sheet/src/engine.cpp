// The engine's cell operations: reading and writing values and formulas, which
// tie the store, the compiled formulas, the graph and the calculation together.
#include "engine.h"

#include "qel/error.h"

#include <algorithm>
#include <cctype>

namespace qelxl::detail {

Variant Engine::GetValue(Worksheet& ws, long r, long c) {
    // A constant reads as written; only a formula's result waits for the
    // recalculation, so a loop that reads and writes constants calculates once.
    const Cell* cell = ws.Store().Find(r, c);
    if (cell && cell->type == VT::Formula) EnsureCalculated();
    return CachedValue(ws, r, c);
}

namespace {
[[noreturn]] void PartOfArray() {
    qel::Raise(1004, "Range", "You cannot change part of an array.");
}
} // namespace

void Engine::SetConstant(Worksheet& ws, long r, long c, const Variant& v, bool notify) {
    SheetStore& st = ws.Store();
    const Cell* existing = st.Find(r, c);
    if (existing && existing->type == VT::Formula && f[existing->aux].arows) PartOfArray();
    if (v.IsEmpty() && (!existing || existing->type == VT::Empty)) return;
    NoteCell(ws, r, c);
    ++cellWrites;
    Cell& cell = st.At(r, c);
    if (cell.type == VT::Formula)
        RemoveFormula(static_cast<int>(cell.aux));
    else
        st.ClearValue(cell);
    st.PutConstant(cell, v);
    if (notify) Changed(ws.Id(), r, c);
}

void Engine::ClearCell(Worksheet& ws, long r, long c) {
    SetConstant(ws, r, c, Variant());
}

void Engine::SetFormula(Worksheet& ws, long r, long c, std::string_view text) {
    const Cell* existing = ws.Store().Find(r, c);
    if (existing && existing->type == VT::Formula && f[existing->aux].arows) PartOfArray();
    CodePtr code = Compile(text, r, c, pctx, false);
    SetCode(ws, r, c, std::move(code), r, c, 0, 0);
}

void Engine::SetArrayFormula(Worksheet& ws, const Area& a, std::string_view text) {
    CodePtr code = Compile(text, a.row1, a.col1, pctx, true);
    // The whole block is replaced, so an existing block inside it may go.
    for (long r = a.row1; r <= a.row2; ++r)
        for (long c = a.col1; c <= a.col2; ++c) {
            Cell* cell = const_cast<Cell*>(ws.Store().Find(r, c));
            if (cell && cell->type == VT::Formula) f[cell->aux].arows = 0;
        }
    for (long r = a.row1; r <= a.row2; ++r)
        for (long c = a.col1; c <= a.col2; ++c)
            SetCode(ws, r, c, code, a.row1, a.col1, a.Rows(), a.Columns());
}

void Engine::SetCode(Worksheet& ws, long r, long c, CodePtr code, long orow, long ocol, long arows,
                     long acols) {
    SheetStore& st = ws.Store();
    NoteCell(ws, r, c);
    ++cellWrites;
    Cell& cell = st.At(r, c);
    if (cell.type == VT::Formula)
        RemoveFormula(static_cast<int>(cell.aux));
    else
        st.ClearValue(cell);
    int fid = f.Allocate();
    FormulaRec& rec = f[fid];
    rec.code = std::move(code);
    rec.store = &st;
    rec.prow = static_cast<int32_t>(st.rows.Phys(r)), rec.pcol = static_cast<int32_t>(st.cols.Phys(c));
    rec.porow = static_cast<int32_t>(st.rows.Phys(orow)),
    rec.pocol = static_cast<int32_t>(st.cols.Phys(ocol));
    rec.arows = static_cast<int32_t>(arows), rec.acols = static_cast<int32_t>(acols);
    rec.alive = true;
    rec.state = 1;
    rec.isVolatile = rec.code->isVolatile;
    cell.type = VT::Formula;
    cell.aux = static_cast<uint32_t>(fid);
    graph.Hook(fid);
    if (rec.isVolatile) graph.volatiles.Add(fid);
    dirty.push_back(fid);
    Changed(ws.Id(), r, c);
    if (!AutoCalc()) Evaluate(fid, false);
}

std::string Engine::GetFormula(Worksheet& ws, long r, long c) {
    const Cell* cell = ws.Store().Find(r, c);
    if (!cell) return {};
    switch (cell->type) {
    case VT::Empty:
        return {};
    case VT::Formula: {
        const FormulaRec& rec = f[cell->aux];
        const Place at = Where(rec);
        return Unparse(*rec.code, at.orow, at.ocol, pctx);
    }
    case VT::Number:
        return FormatNumber(cell->num);
    case VT::Bool:
        return cell->num != 0 ? "TRUE" : "FALSE";
    case VT::Error:
        return ErrorText(static_cast<int>(cell->num));
    case VT::Text:
        return ws.Store().texts[cell->aux];
    }
    return {};
}

void Engine::RemoveFormula(int fid) {
    FormulaRec& rec = f[fid];
    if (!rec.alive) return;
    graph.Unhook(fid);
    graph.volatiles.Remove(fid);
    rec.alive = false;
    rec.code.reset();
    rec.vtext.clear();
    rec.state = 0;
    Cell* cell = rec.store->FindPhys(rec.prow, rec.pcol);
    if (cell && cell->type == VT::Formula && cell->aux == static_cast<uint32_t>(fid)) {
        cell->type = VT::Empty;
        cell->aux = 0;
        cell->num = 0;
    }
    f.Free(fid);
}

void Engine::Changed(int sheet, long r, long c) {
    const SheetStore* st = StoreOf(sheet);
    pending.push_back(CellKey(sheet, st ? st->rows.Phys(r) : r, st ? st->cols.Phys(c) : c));
    book.MarkChanged();
}

namespace {
// A written block up to this many cells queues its cells one by one; a larger
// one is queued as an area, whose readers the next recalculation looks up at
// once (through the graph's keys when that is cheaper than cell by cell).
constexpr double kCellByCellChangeLimit = 256;
} // namespace

void Engine::ChangedArea(int sheet, const Area& a) {
    if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) <= kCellByCellChangeLimit) {
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                Changed(sheet, r, c);
    } else {
        pendingAreas.push_back({sheet, a});
        book.MarkChanged();
    }
}

// Names: defining and deleting them tells the formulas that use them.

namespace {
bool ValidName(std::string_view n) {
    if (n.empty() || n.size() > 255) return false;
    unsigned char c0 = static_cast<unsigned char>(n[0]);
    if (!(std::isalpha(c0) || c0 == '_' || c0 == '\\' || c0 >= 0x80)) return false;
    for (char ch : n) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (!(std::isalnum(u) || ch == '_' || ch == '.' || ch == '\\' || ch == '?' || u >= 0x80))
            return false;
    }
    // Names that read as cell references are refused.
    if (ParseAddress(n)) return false;
    std::string up(n);
    for (auto& ch : up)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (up == "R" || up == "C" || up == "TRUE" || up == "FALSE") return false;
    // R1C1-style references.
    if (up[0] == 'R' || up[0] == 'C') {
        bool rc = true;
        for (char ch : up)
            if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == 'R' || ch == 'C')) rc = false;
        if (rc) return false;
    }
    return true;
}
} // namespace

int Engine::DefineName(std::string_view name, int scope, std::string_view refersTo) {
    if (!ValidName(name)) qel::Raise(1004, "Names", "The name that you entered is not valid.");
    std::string text(refersTo);
    if (text.empty() || text[0] != '=') {
        // A refers-to without "=" is a constant text, as the spreadsheet stores it.
        std::string q = "=\"";
        for (char ch : text) {
            if (ch == '"') q += '"';
            q += ch;
        }
        text = q + "\"";
    }
    CodePtr code = Compile(text, 1, 1, pctx, false);
    int id = FindName(name, scope);
    // A name that keeps reading no cells and no other names (a count the add-in
    // keeps, say) changes no formula's dependencies: its users are only
    // calculated again, however many they are.
    auto readsNothing = [](const Code& c) { return c.refs.empty() && !c.usesNames; };
    if (id >= 0 && names[id].code && readsNothing(*names[id].code) && readsNothing(*code)) {
        names[id].code = std::move(code);
        // Its users, and those of the names whose definitions read it.
        std::vector<std::string> changed{names[id].upper};
        for (bool grew = true; grew;) {
            grew = false;
            for (const NameRec& nr : names) {
                if (!nr.alive || !nr.code ||
                    std::find(changed.begin(), changed.end(), nr.upper) != changed.end())
                    continue;
                std::vector<std::string> read = NamesWritten(*nr.code);
                if (std::find_first_of(read.begin(), read.end(), changed.begin(), changed.end()) ==
                    read.end())
                    continue;
                changed.push_back(nr.upper);
                grew = true;
            }
        }
        std::vector<int> users;
        for (const std::string& changedName : changed)
            if (auto it = graph.nameUsersByName.find(changedName); it != graph.nameUsersByName.end())
                it->second.Visit(f, [&](int fid) { users.push_back(fid); });
        std::sort(users.begin(), users.end());
        users.erase(std::unique(users.begin(), users.end()), users.end());
        for (int fid : users)
            MarkDirty(fid);
        book.MarkChanged();
        return id;
    }
    ChangeNames([&] { id = PutName(name, scope, std::move(code)); });
    return id;
}

int Engine::PutName(std::string_view name, int scope, CodePtr code) {
    int id = FindName(name, scope);
    if (id < 0) {
        id = names.Add(name, scope);
        NameRec& nr = names[id];
        nr.obj.reset(new Name(book, SheetOf(scope), nr.name));
        nr.obj->id_ = id;
    }
    names[id].code = std::move(code);
    book.MarkChanged();
    return id;
}

void Engine::DeleteName(int id) {
    if (!names[id].alive) return;
    ChangeNames([&] { names.Remove(id); });
    book.MarkChanged();
}

void Engine::ChangeNames(const std::function<void()>& change) {
    // The formulas using names leave the graph under the old definitions and
    // come back under the new ones: only they are visited.
    std::vector<int> users;
    graph.nameUsers.Visit(f, [&](int fid) { users.push_back(fid); });
    costs.reentered += users.size();
    for (int fid : users)
        graph.RemoveDeps(fid);
    change();
    for (int fid : users) {
        graph.AddDeps(fid);
        MarkDirty(fid);
    }
    book.MarkChanged();
}

} // namespace qelxl::detail
