// Cell storage, the dependency graph, recalculation and structural edits.
#include "engine.h"

#include "qel/error.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qelxl::detail {

// ---------------------------------------------------------------- storage

Cell& SheetStore::At(long row, long col) {
    if (static_cast<size_t>(col) > cols.size()) cols.resize(static_cast<size_t>(col));
    auto& bl = cols[col - 1].blocks;
    size_t b = static_cast<size_t>(row - 1) >> kBlockBits;
    if (b >= bl.size()) bl.resize(b + 1);
    if (!bl[b]) bl[b] = std::make_unique<Block>();
    return bl[b]->AtRow(row);
}

uint32_t SheetStore::AddText(std::string s) {
    if (!freeTexts.empty()) {
        uint32_t slot = freeTexts.back();
        freeTexts.pop_back();
        texts[slot] = std::move(s);
        return slot;
    }
    texts.push_back(std::move(s));
    return static_cast<uint32_t>(texts.size() - 1);
}

void SheetStore::FreeText(uint32_t slot) {
    texts[slot].clear();
    texts[slot].shrink_to_fit();
    freeTexts.push_back(slot);
}

void SheetStore::ClearValue(Cell& c) {
    if (c.type == VT::Text) FreeText(c.aux);
    c.type = VT::Empty;
    c.num = 0;
    c.aux = 0;
}

Area SheetStore::Used() const {
    Area a{0, 0, 0, 0};
    bool any = false;
    for (size_t c = 0; c < cols.size(); ++c) {
        const auto& bl = cols[c].blocks;
        for (size_t b = 0; b < bl.size(); ++b) {
            if (!bl[b]) continue;
            for (size_t i = 0; i < kBlockRows; ++i) {
                const Cell& cell = bl[b]->cells[i];
                if (cell.type == VT::Empty && !cell.flags && !cell.style) continue;
                long r = static_cast<long>(b * kBlockRows + i + 1), col = static_cast<long>(c + 1);
                if (!any) a = Area{r, col, r, col}, any = true;
                a.row1 = std::min(a.row1, r), a.row2 = std::max(a.row2, r);
                a.col1 = std::min(a.col1, col), a.col2 = std::max(a.col2, col);
            }
        }
    }
    if (!any) return Area{1, 1, 1, 1};
    return a;
}

// ---------------------------------------------------------------- cells

SheetStore* Engine::StoreOf(int id) const {
    Worksheet* ws = SheetOf(id);
    return ws ? &ws->Store() : nullptr;
}

bool Engine::AutoCalc() const {
    return book.Parent().Calculation() != xlCalculationManual;
}

namespace {
Variant FromRec(const FormulaRec& r) {
    switch (r.vtype) {
    case VT::Number:
        return Variant(r.vnum);
    case VT::Bool:
        return Variant(r.vnum != 0);
    case VT::Error:
        return Variant(qel::CellError{static_cast<int>(r.vnum)});
    case VT::Text:
        return Variant(r.vtext);
    default:
        return Variant();
    }
}
} // namespace

Variant Engine::CachedValue(Worksheet& ws, long r, long c) const {
    const Cell* cell = ws.Store().Find(r, c);
    if (!cell) return Variant();
    switch (cell->type) {
    case VT::Number:
        return Variant(cell->num);
    case VT::Bool:
        return Variant(cell->num != 0);
    case VT::Error:
        return Variant(qel::CellError{static_cast<int>(cell->num)});
    case VT::Text:
        return Variant(ws.Store().texts[cell->aux]);
    case VT::Formula:
        return FromRec(f[cell->aux]);
    default:
        return Variant();
    }
}

Variant Engine::GetValue(Worksheet& ws, long r, long c) {
    EnsureCalculated();
    return CachedValue(ws, r, c);
}

namespace {
[[noreturn]] void PartOfArray() {
    qel::Raise(1004, "Range", "You cannot change part of an array.");
}
} // namespace

void Engine::SetConstant(Worksheet& ws, long r, long c, const Variant& v) {
    SheetStore& st = ws.Store();
    const Cell* existing = st.Find(r, c);
    if (existing && existing->type == VT::Formula && f[existing->aux].arows) PartOfArray();
    if (v.IsEmpty() && (!existing || existing->type == VT::Empty)) return;
    Cell& cell = st.At(r, c);
    if (cell.type == VT::Formula)
        RemoveFormula(static_cast<int>(cell.aux));
    else
        st.ClearValue(cell);
    if (v.IsDouble())
        cell.type = VT::Number, cell.num = v.AsDouble();
    else if (v.IsBool())
        cell.type = VT::Bool, cell.num = v.AsBool() ? 1 : 0;
    else if (v.IsError())
        cell.type = VT::Error, cell.num = v.AsError().code;
    else if (v.IsString())
        cell.type = VT::Text, cell.aux = st.AddText(v.AsString());
    Changed(ws.Id(), r, c);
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
    Cell& cell = st.At(r, c);
    if (cell.type == VT::Formula)
        RemoveFormula(static_cast<int>(cell.aux));
    else
        st.ClearValue(cell);
    int fid;
    if (!freeF.empty()) {
        fid = freeF.back();
        freeF.pop_back();
    } else {
        fid = static_cast<int>(f.size());
        f.emplace_back();
    }
    FormulaRec& rec = f[fid];
    rec = FormulaRec{};
    rec.code = std::move(code);
    rec.sheet = &ws;
    rec.row = r, rec.col = c, rec.orow = orow, rec.ocol = ocol, rec.arows = arows, rec.acols = acols;
    rec.alive = true;
    rec.state = 1;
    rec.isVolatile = rec.code->isVolatile;
    cell.type = VT::Formula;
    cell.aux = static_cast<uint32_t>(fid);
    AddDeps(fid);
    if (rec.isVolatile) volatiles.push_back(fid);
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
        return Unparse(*rec.code, rec.orow, rec.ocol, pctx);
    }
    case VT::Number:
        return FormatNumber(cell->num);
    case VT::Bool:
        return cell->num ? "TRUE" : "FALSE";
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
    RemoveDeps(fid);
    if (rec.isVolatile)
        volatiles.erase(std::remove(volatiles.begin(), volatiles.end(), fid), volatiles.end());
    rec.alive = false;
    rec.code.reset();
    rec.vtext.clear();
    rec.state = 0;
    Cell* cell = const_cast<Cell*>(rec.sheet->Store().Find(rec.row, rec.col));
    if (cell && cell->type == VT::Formula && cell->aux == static_cast<uint32_t>(fid)) {
        cell->type = VT::Empty;
        cell->aux = 0;
        cell->num = 0;
    }
    freeF.push_back(fid);
}

void Engine::Changed(int sheet, long r, long c) {
    pending.push_back(CellKey(sheet, r, c));
    book.MarkChanged();
}

namespace {
// A written block up to this many cells queues its cells one by one; a larger
// one is queued as an area, which marks every formula dirty at the next
// recalculation (cheaper than looking up dependants cell by cell).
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

// ---------------------------------------------------------------- graph

namespace {
// A reference up to this many cells is entered in the graph cell by cell
// (found by hashing); a larger one is kept as an area and scanned on every
// lookup. Small blocks are the common case, large areas few.
constexpr double kExpandLimit = 32;
} // namespace

void Engine::AddDeps(int fid) {
    ForEachDep(f[fid], [&](int sheet, const Area& a) {
        if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) <= kExpandLimit) {
            for (long r = a.row1; r <= a.row2; ++r)
                for (long c = a.col1; c <= a.col2; ++c) {
                    auto& v = cellDeps[CellKey(sheet, r, c)];
                    if (v.empty() || v.back() != fid) v.push_back(fid);
                }
        } else {
            rangeDeps.push_back({sheet, a, fid});
        }
    });
    ++graphGen;
}

void Engine::RemoveDeps(int fid) {
    bool anyRange = false;
    ForEachDep(f[fid], [&](int sheet, const Area& a) {
        if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) <= kExpandLimit) {
            for (long r = a.row1; r <= a.row2; ++r)
                for (long c = a.col1; c <= a.col2; ++c) {
                    auto it = cellDeps.find(CellKey(sheet, r, c));
                    if (it == cellDeps.end()) continue;
                    auto& v = it->second;
                    v.erase(std::remove(v.begin(), v.end(), fid), v.end());
                    if (v.empty()) cellDeps.erase(it);
                }
        } else {
            anyRange = true;
        }
    });
    if (anyRange)
        rangeDeps.erase(std::remove_if(rangeDeps.begin(), rangeDeps.end(),
                                       [&](const RangeDep& d) { return d.fid == fid; }),
                        rangeDeps.end());
    ++graphGen;
}

void Engine::RebuildDeps() {
    cellDeps.clear();
    rangeDeps.clear();
    volatiles.clear();
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i].alive) {
            AddDeps(static_cast<int>(i));
            if (f[i].isVolatile) volatiles.push_back(static_cast<int>(i));
        }
    ++graphGen;
    orderCache.clear();
}

void Engine::MarkAllDirty() {
    dirty.clear();
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i].alive) {
            f[i].state = 1;
            dirty.push_back(static_cast<int>(i));
        }
    pending.clear();
    pendingAreas.clear();
}

std::vector<int> Engine::AffectedOrder(const std::vector<uint64_t>& sources,
                                       const std::vector<std::pair<int, Area>>&) {
    // Depth-first over dependents; the reverse post-order is a calculation order.
    IdVector<uint32_t> mark(f.size(), 0);
    std::vector<int> post;
    struct Frame {
        int fid;
        std::vector<int> kids;
        size_t next = 0;
    };
    auto dependents = [&](int sheet, long r, long c, std::vector<int>& out) {
        auto it = cellDeps.find(CellKey(sheet, r, c));
        if (it != cellDeps.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        for (const RangeDep& d : rangeDeps)
            if (d.sheet == sheet && r >= d.a.row1 && r <= d.a.row2 && c >= d.a.col1 && c <= d.a.col2)
                out.push_back(d.fid);
    };
    std::vector<Frame> stack;
    auto visit = [&](int root) {
        if (mark[root]) return;
        mark[root] = 1;
        stack.push_back(Frame{root, {}, 0});
        const FormulaRec& rr = f[root];
        dependents(rr.sheet->Id(), rr.row, rr.col, stack.back().kids);
        while (!stack.empty()) {
            Frame& fr = stack.back();
            if (fr.next < fr.kids.size()) {
                int k = fr.kids[fr.next++];
                if (!f[k].alive || mark[k]) continue;
                mark[k] = 1;
                Frame nf{k, {}, 0};
                dependents(f[k].sheet->Id(), f[k].row, f[k].col, nf.kids);
                stack.push_back(std::move(nf));
            } else {
                post.push_back(fr.fid);
                stack.pop_back();
            }
        }
    };
    std::vector<int> roots;
    for (uint64_t key : sources) {
        int sheet = static_cast<int>(key >> 36);
        long r = static_cast<long>((key >> 15) & ((1u << 21) - 1)), c = static_cast<long>(key & 0x7fff);
        roots.clear();
        dependents(sheet, r, c, roots);
        for (int k : roots)
            if (f[k].alive) visit(k);
    }
    for (int v : volatiles)
        if (f[v].alive) visit(v);
    std::reverse(post.begin(), post.end());
    return post;
}

// ---------------------------------------------------------------- calculation

void Engine::Evaluate(int fid, bool pull) {
    if (!evalCtx) evalCtx = std::make_unique<Ctx>(*this);
    Ctx& c = *evalCtx;
    FormulaRec& r = f[fid];
    c.strs.clear();
    c.arrs.clear();
    c.stack.clear();
    c.sheet = r.sheet->Id();
    c.rec = &r;
    c.pull = pull;
    c.blockedOn = -1;
    c.staleOk = r.circular;
    c.depth = 0;
    c.row = r.orow;
    c.col = r.ocol;
    // The code stays alive: nothing during evaluation replaces formulas.
    Val v = c.Run(*r.code, r.orow, r.ocol);
    if (r.arows) {
        long di = r.row - r.orow, dj = r.col - r.ocol;
        if (v.k == K::Ref) {
            long rows = v.r2 - v.r1 + 1, cols = v.c2 - v.c1 + 1;
            if ((rows == 1 || di < rows) && (cols == 1 || dj < cols))
                v = c.Cell(v.sheet, v.r1 + (rows == 1 ? 0 : di), v.c1 + (cols == 1 ? 0 : dj));
            else
                v = Val::Err(xlErrNA);
        } else if (v.k == K::Arr) {
            const ArrVal& a = c.arrs[v.i];
            long ii = a.rows == 1 ? 0 : di, jj = a.cols == 1 ? 0 : dj;
            v = ii < a.rows && jj < a.cols ? a.v[static_cast<size_t>(ii * a.cols + jj)] : Val::Err(xlErrNA);
        }
    } else {
        c.row = r.row;
        c.col = r.col;
        v = c.Scalar(v);
    }
    if (pull && c.blockedOn >= 0) {
        blocked = c.blockedOn;
        return;
    }
    blocked = -1;
    switch (v.k) {
    case K::Num:
        r.vtype = VT::Number, r.vnum = v.n;
        break;
    case K::Bool:
        r.vtype = VT::Bool, r.vnum = v.n;
        break;
    case K::Err:
        r.vtype = VT::Error, r.vnum = v.n;
        break;
    case K::Str:
        r.vtype = VT::Text, r.vtext = c.S(v);
        break;
    default:
        r.vtype = VT::Number, r.vnum = 0;
        break;
    }
    if (r.vtype != VT::Text && !r.vtext.empty()) r.vtext.clear();
    r.state = 0;
}

void Engine::RunOne(int fid) {
    std::vector<int>& work = workStack;
    work.clear();
    work.push_back(fid);
    f[fid].onStack = true;
    while (!work.empty()) {
        int g = work.back();
        if (!f[g].alive || !f[g].state) {
            f[g].onStack = false;
            work.pop_back();
            continue;
        }
        Evaluate(g, true);
        if (blocked < 0) {
            f[g].onStack = false;
            work.pop_back();
        } else if (f[blocked].onStack) {
            // A circle: with iteration off every cell on it shows 0; the circle is reported.
            circles.push_back({f[g].sheet->Id(), {f[g].row, f[g].col}});
            for (;;) {
                int h = work.back();
                work.pop_back();
                FormulaRec& rh = f[h];
                rh.vtype = VT::Number, rh.vnum = 0;
                rh.vtext.clear();
                rh.state = 0;
                rh.onStack = false;
                rh.circular = true;
                circularRecs.push_back(h);
                if (h == blocked) break;
            }
        } else {
            work.push_back(blocked);
            f[blocked].onStack = true;
        }
    }
}

namespace {
// Calculation orders are kept for sets of up to this many changed cells (the
// inputs a model writes before each recalculation); larger sets are rare and
// their key would cost more than it saves.
constexpr size_t kOrderCacheMaxSources = 64;
// The order cache is emptied when it passes this many sets, so a model that
// writes ever new cells cannot grow it without bound.
constexpr size_t kOrderCacheMaxEntries = 256;
} // namespace

void Engine::Recalc(Worksheet* only) {
    if (calculating) return;
    calculating = true;
    circles.clear();
    if (!pendingAreas.empty()) MarkAllDirty();
    if (!pending.empty() || !volatiles.empty()) {
        std::sort(pending.begin(), pending.end());
        pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
        // The order for a set of changed cells is kept while the graph stands: a model
        // whose inputs are written again and again finds it at once.
        std::vector<int> scratch;
        const std::vector<int>* order = &scratch;
        if (pending.size() <= kOrderCacheMaxSources) {
            std::string key(reinterpret_cast<const char*>(pending.data()), pending.size() * sizeof(uint64_t));
            auto it = orderCache.find(key);
            if (it == orderCache.end() || it->second.first != graphGen) {
                if (orderCache.size() > kOrderCacheMaxEntries) orderCache.clear();
                it =
                    orderCache
                        .insert_or_assign(key, std::make_pair(graphGen, AffectedOrder(pending, pendingAreas)))
                        .first;
            }
            order = &it->second.second;
        } else {
            scratch = AffectedOrder(pending, pendingAreas);
        }
        for (int fid : *order) {
            FormulaRec& r = f[fid];
            if (r.alive && !r.state) {
                r.state = 1;
                dirty.push_back(fid);
            } else if (r.alive && r.state) {
                dirty.push_back(fid);
            }
        }
        pending.clear();
    }
    std::vector<int> left;
    for (size_t k = 0; k < dirty.size(); ++k) {
        int fid = dirty[k];
        FormulaRec& r = f[fid];
        if (!r.alive || !r.state) continue;
        if (only && r.sheet != only) {
            left.push_back(fid);
            continue;
        }
        RunOne(fid);
    }
    dirty.swap(left);
    for (int g : circularRecs)
        f[g].circular = false;
    circularRecs.clear();
    calculating = false;
}

// ---------------------------------------------------------------- names

int Engine::FindName(std::string_view name, int scope) const {
    std::string up(name);
    for (auto& ch : up)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto it = nameIndex.find(up);
    if (it == nameIndex.end()) return -1;
    for (int id : it->second)
        if (names[id].alive && names[id].scope == scope) return id;
    return -1;
}

int Engine::LookupName(std::string_view name, int formulaSheet, int qualifier) const {
    if (qualifier) return FindName(name, qualifier);
    int id = FindName(name, formulaSheet);
    return id >= 0 ? id : FindName(name, 0);
}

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
    int id = PutName(name, scope, Compile(text, 1, 1, pctx, false));
    NamesChanged();
    return id;
}

int Engine::PutName(std::string_view name, int scope, CodePtr code) {
    int id = FindName(name, scope);
    if (id < 0) {
        id = static_cast<int>(names.size());
        names.emplace_back();
        NameRec& nr = names.back();
        nr.name = std::string(name);
        nr.upper = nr.name;
        for (auto& ch : nr.upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        nr.scope = scope;
        nr.alive = true;
        nameIndex[nr.upper].push_back(id);
        nr.obj.reset(new Name(book, SheetOf(scope), nr.name));
        nr.obj->id_ = id;
    }
    names[id].code = std::move(code);
    book.MarkChanged();
    return id;
}

void Engine::DeleteName(int id) {
    NameRec& nr = names[id];
    if (!nr.alive) return;
    nr.alive = false;
    nr.code.reset();
    auto& v = nameIndex[nr.upper];
    v.erase(std::remove(v.begin(), v.end(), id), v.end());
    book.MarkChanged();
    NamesChanged();
}

std::string Engine::NameText(int id) {
    const NameRec& nr = names[id];
    if (!nr.code) return "=#REF!";
    return Unparse(*nr.code, 1, 1, pctx);
}

void Engine::NamesChanged() {
    RebuildDeps();
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i].alive && f[i].code->usesNames) {
            if (!f[i].state) {
                f[i].state = 1;
                dirty.push_back(static_cast<int>(i));
            }
            Changed(f[i].sheet->Id(), f[i].row, f[i].col);
        }
}

// ---------------------------------------------------------------- structure

namespace {

// One reference after rows (or columns) moved; coordinates along the edit axis.
bool AdjustSpan(long& a1, long& a2, bool single, long first, long count, long maxLine) {
    if (count > 0) {
        if (a1 >= first) a1 += count;
        if (a2 >= first) a2 += count;
        if (a1 > maxLine) return false;
        if (a2 > maxLine) a2 = maxLine;
        return true;
    }
    long d = -count, last = first + d - 1;
    if (single) {
        if (a1 >= first && a1 <= last) return false;
        if (a1 > last) a1 -= d, a2 -= d;
        return true;
    }
    long n1 = a1 < first ? a1 : (a1 <= last ? first : a1 - d);
    long n2 = a2 < first ? a2 : (a2 <= last ? first - 1 : a2 - d);
    if (n1 > n2) return false;
    a1 = n1, a2 = n2;
    return true;
}

} // namespace

AbsRef AdjustRef(const AbsRef& in, const StructuralEdit& e) {
    AbsRef a = in;
    if (a.kind == RefSpec::Bad) return a;
    if (e.kind == StructuralEdit::Rows) {
        if (a.kind == RefSpec::Cols) return a;
        if (a.c1 < e.bandFirst || a.c2 > e.bandLast) return a;
        if (!AdjustSpan(a.r1, a.r2, a.kind == RefSpec::Cell, e.first, e.count, kMaxRows))
            a.kind = RefSpec::Bad;
    } else {
        if (a.kind == RefSpec::Rows) return a;
        if (a.r1 < e.bandFirst || a.r2 > e.bandLast) return a;
        if (!AdjustSpan(a.c1, a.c2, a.kind == RefSpec::Cell, e.first, e.count, kMaxColumns))
            a.kind = RefSpec::Bad;
    }
    return a;
}

// Where a cell goes; false when it is deleted.
bool MovePoint(long& r, long& c, const StructuralEdit& e) {
    if (e.kind == StructuralEdit::Rows) {
        if (c < e.bandFirst || c > e.bandLast) return true;
        long r2 = r;
        if (!AdjustSpan(r, r2, true, e.first, e.count, kMaxRows)) return false;
        return true;
    }
    if (r < e.bandFirst || r > e.bandLast) return true;
    long c2 = c;
    return AdjustSpan(c, c2, true, e.first, e.count, kMaxColumns);
}

void Engine::ShiftCells(Worksheet& ws, const StructuralEdit& e) {
    if (ws.Objects().Formats.EditSplitsMerge(e))
        qel::Raise(1004, "Range", "Cannot change part of a merged cell.");
    SheetStore& st = ws.Store();
    int sid = ws.Id();
    bool rows = e.kind == StructuralEdit::Rows;
    long maxLine = rows ? kMaxRows : kMaxColumns;
    // Nothing may be pushed off the sheet.
    if (e.count > 0) {
        bool lost = false;
        st.ForEach([&](long r, long c, const Cell& cell) {
            long line = rows ? r : c, band = rows ? c : r;
            if (cell.type != VT::Empty && band >= e.bandFirst && band <= e.bandLast &&
                line > maxLine - e.count)
                lost = true;
        });
        if (lost)
            qel::Raise(1004, "Range",
                       "To prevent possible loss of data, the spreadsheet cannot shift nonblank cells off of "
                       "the worksheet.");
    }
    // Formulas everywhere: references into this sheet follow the edit.
    for (size_t i = 0; i < f.size(); ++i) {
        FormulaRec& rec = f[i];
        if (!rec.alive) continue;
        int own = rec.sheet->Id();
        long nr = rec.row, nc = rec.col, nor = rec.orow, noc = rec.ocol;
        if (own == sid) {
            if (!MovePoint(nr, nc, e)) {
                rec.alive = false; // its cell goes below
                rec.code.reset();
                freeF.push_back(static_cast<int>(i));
                continue;
            }
            if (!MovePoint(nor, noc, e)) nor = nr, noc = nc;
        }
        rec.code = MapRefs(rec.code, rec.orow, rec.ocol, nor, noc, [&](const AbsRef& a) {
            return (a.sheet ? a.sheet : own) == sid ? AdjustRef(a, e) : a;
        });
        rec.row = nr, rec.col = nc, rec.orow = nor, rec.ocol = noc;
    }
    // Cells move.
    auto moveAlong = [&](std::vector<std::pair<long, Cell>>& moved, long band) {
        for (auto& [line, cell] : moved) {
            long r = rows ? line : band, c = rows ? band : line;
            if (!MovePoint(r, c, e)) {
                if (cell.type == VT::Text) st.FreeText(cell.aux);
                continue;
            }
            st.At(r, c) = cell;
        }
    };
    if (rows) {
        long cmax = std::min<long>(e.bandLast, static_cast<long>(st.cols.size()));
        for (long c = e.bandFirst; c <= cmax; ++c) {
            std::vector<std::pair<long, Cell>> moved;
            auto& bl = st.cols[c - 1].blocks;
            for (size_t b = static_cast<size_t>(e.first - 1) >> kBlockBits; b < bl.size(); ++b) {
                if (!bl[b]) continue;
                for (size_t k = 0; k < kBlockRows; ++k) {
                    long r = static_cast<long>(b * kBlockRows + k + 1);
                    Cell& cell = bl[b]->cells[k];
                    if (r < e.first || (cell.type == VT::Empty && !cell.flags && !cell.style)) continue;
                    moved.push_back({r, cell});
                    cell = Cell{};
                }
            }
            moveAlong(moved, c);
        }
    } else if (e.bandFirst <= 1 && e.bandLast >= kMaxRows) {
        // Whole columns: move the column vectors.
        if (static_cast<size_t>(e.first) <= st.cols.size()) {
            if (e.count > 0) {
                std::vector<Column> fresh(static_cast<size_t>(e.count));
                st.cols.insert(st.cols.begin() + (e.first - 1), std::make_move_iterator(fresh.begin()),
                               std::make_move_iterator(fresh.end()));
            } else {
                long last = std::min<long>(e.first - e.count - 1, static_cast<long>(st.cols.size()));
                for (long c = e.first; c <= last; ++c)
                    for (auto& b : st.cols[c - 1].blocks)
                        if (b)
                            for (auto& cell : b->cells)
                                if (cell.type == VT::Text) st.FreeText(cell.aux);
                st.cols.erase(st.cols.begin() + (e.first - 1), st.cols.begin() + last);
            }
        }
    } else {
        for (long r = e.bandFirst; r <= e.bandLast; ++r) {
            std::vector<std::pair<long, Cell>> moved;
            for (long c = e.first; c <= static_cast<long>(st.cols.size()); ++c) {
                const Cell* cell = st.Find(r, c);
                if (!cell || (cell->type == VT::Empty && !cell->flags && !cell->style)) continue;
                moved.push_back({c, *cell});
                st.At(r, c) = Cell{};
            }
            moveAlong(moved, r);
        }
    }
    // Formula cells point at their records again.
    for (size_t i = 0; i < f.size(); ++i) {
        FormulaRec& rec = f[i];
        if (!rec.alive || rec.sheet != &ws) continue;
        Cell& cell = st.At(rec.row, rec.col);
        cell.type = VT::Formula;
        cell.aux = static_cast<uint32_t>(i);
    }
    // Row heights, column widths and hidden flags go with their lines, and the
    // drawing objects over whole lines move and resize with them.
    if (e.bandFirst <= 1 && e.bandLast >= (rows ? kMaxColumns : kMaxRows)) {
        double at = LineStart(ws, rows, e.first);
        double removed = e.count < 0 ? LineStart(ws, rows, e.first - e.count) - at : 0;
        auto& info = rows ? st.rowInfo : st.colInfo;
        std::unordered_map<long, LineInfo> next;
        for (auto& [line, li] : info) {
            long a = line, b = line;
            if (AdjustSpan(a, b, true, e.first, e.count, maxLine)) next[a] = li;
        }
        info.swap(next);
        ws.Objects().FollowLines(rows, at,
                                 e.count > 0 ? LineStart(ws, rows, e.first + e.count) - at : -removed);
    }
    book.MarkChanged();
    // Names.
    for (auto& nr : names) {
        if (!nr.alive || !nr.code) continue;
        int own = nr.scope;
        nr.code = MapRefs(nr.code, 1, 1, 1, 1, [&](const AbsRef& a) {
            int sh = a.sheet ? a.sheet : own;
            return sh == sid ? AdjustRef(a, e) : a;
        });
    }
    for (auto& sh : book.sheets_)
        sh->Objects().OnStructuralEdit(e);
    for (EditFollower* fo : book.followers_)
        fo->OnStructuralEdit(e);
    RebuildDeps();
    MarkAllDirty();
}

void Engine::CopyCells(Worksheet& src, const Area& from, Worksheet& dst, long row, long col) {
    struct Item {
        long r, c;
        Cell cell;
        std::string text;
        CodePtr code;
        long orow, ocol;
    };
    std::vector<Item> items;
    SheetStore& ss = src.Store();
    for (long r = from.row1; r <= from.row2; ++r)
        for (long c = from.col1; c <= std::min<long>(from.col2, static_cast<long>(ss.cols.size())); ++c) {
            const Cell* cell = ss.Find(r, c);
            Item it{r, c, cell ? *cell : Cell{}, {}, nullptr, 0, 0};
            if (cell && cell->type == VT::Text) it.text = ss.texts[cell->aux];
            if (cell && cell->type == VT::Formula) {
                const FormulaRec& rec = f[cell->aux];
                it.code = rec.code;
                it.orow = rec.orow;
                it.ocol = rec.ocol;
            }
            items.push_back(std::move(it));
        }
    long dr = row - from.row1, dc = col - from.col1;
    SheetStore& ds = dst.Store();
    // Clear the destination first (cells the source leaves empty become empty).
    for (long r = from.row1; r <= from.row2; ++r)
        for (long c = from.col1; c <= std::min<long>(from.col2, static_cast<long>(ss.cols.size())); ++c) {
            long tr = r + dr, tc = c + dc;
            if (tr < 1 || tc < 1 || tr > kMaxRows || tc > kMaxColumns) continue;
            const Cell* cell = ds.Find(tr, tc);
            if (cell && cell->type != VT::Empty) SetConstant(dst, tr, tc, Variant());
        }
    for (auto& it : items) {
        long tr = it.r + dr, tc = it.c + dc;
        if (tr < 1 || tc < 1 || tr > kMaxRows || tc > kMaxColumns) continue;
        if (it.code) {
            // Same offsets at the new place; a reference pushed off the sheet becomes #REF!.
            CodePtr code = MapRefs(it.code, tr, tc, tr, tc, [](const AbsRef& a) { return a; });
            SetCode(dst, tr, tc, code, tr, tc, 0, 0);
        } else if (it.cell.type == VT::Text) {
            SetConstant(dst, tr, tc, Variant(it.text));
        } else if (it.cell.type != VT::Empty) {
            Variant v = it.cell.type == VT::Number ? Variant(it.cell.num)
                        : it.cell.type == VT::Bool ? Variant(it.cell.num != 0)
                                                   : Variant(qel::CellError{static_cast<int>(it.cell.num)});
            SetConstant(dst, tr, tc, v);
        }
        if (it.cell.flags || it.cell.style) {
            Cell& d = ds.At(tr, tc);
            d.flags = it.cell.flags;
            d.style = it.cell.style;
        } else if (const Cell* d = ds.Find(tr, tc)) {
            const_cast<Cell*>(d)->flags = 0;
            const_cast<Cell*>(d)->style = 0;
        }
    }
    // Formats, merged areas, notes, validation and hyperlinks go with the cells.
    dst.Objects().CopyCells(src.Objects(), from, row, col, FormulaMoverFor(dst.Parent()));
}

void Engine::SheetDeleted(Worksheet& ws) {
    int sid = ws.Id();
    for (EditFollower* fo : book.followers_)
        fo->OnSheetDeleted(ws);
    for (auto& sh : book.sheets_)
        if (sh.get() != &ws) sh->Objects().OnSheetDeleted(ws);
    for (size_t i = 0; i < f.size(); ++i) {
        FormulaRec& rec = f[i];
        if (!rec.alive) continue;
        if (rec.sheet == &ws) {
            rec.alive = false;
            rec.code.reset();
            freeF.push_back(static_cast<int>(i));
            continue;
        }
        rec.code = MapRefs(rec.code, rec.orow, rec.ocol, rec.orow, rec.ocol, [&](const AbsRef& a) {
            AbsRef b = a;
            if (a.sheet == sid) b.kind = RefSpec::Bad, b.sheet = 0;
            return b;
        });
    }
    for (size_t id = 0; id < names.size(); ++id) {
        NameRec& nr = names[id];
        if (!nr.alive) continue;
        if (nr.scope == sid) {
            nr.alive = false;
            nr.code.reset();
            auto& v = nameIndex[nr.upper];
            v.erase(std::remove(v.begin(), v.end(), static_cast<int>(id)), v.end());
            continue;
        }
        if (nr.code)
            nr.code = MapRefs(nr.code, 1, 1, 1, 1, [&](const AbsRef& a) {
                AbsRef b = a;
                if (a.sheet == sid) b.kind = RefSpec::Bad, b.sheet = 0;
                return b;
            });
    }
    RebuildDeps();
    MarkAllDirty();
}

} // namespace qelxl::detail
