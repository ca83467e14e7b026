// Criteria as COUNTIF and SUMIF read them: an operator ("=", "<>", "<", ">",
// "<=", ">=") before a number, a text (wildcards against texts only), a
// logical value or an error; "=" alone means empty cells, "" empty cells and
// empty texts, "<>" anything not empty. Only stored cells are visited, so a
// whole column costs what it holds.
#include "eval/funclib.h"
#include "values/decimal.h"
#include "values/textutil.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qelxl::detail {

namespace {

enum CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

// A criterion is read once, its text prepared once (TextKey), for every cell it meets.
struct Criterion {
    CmpOp op = Eq;
    K kind = K::Num; // Num, Str, Bool, Err, or Empty for "=" / "<>" with nothing after
    double num = 0;
    std::optional<TextKey> text;
    bool wild = false;      // the text holds wildcards
    bool emptyText = false; // "" or "=": blank cells (and, for "", empty texts)
    bool written = false;   // an operator was written before the operand
};

Criterion MakeCriterion(Ctx& c, const Val& in) {
    Criterion cr;
    Val v = c.Scalar(in);
    switch (v.k) {
    case K::Num:
        cr.num = v.n;
        return cr;
    case K::Bool:
        cr.kind = K::Bool, cr.num = v.n;
        return cr;
    case K::Err:
        cr.kind = K::Err, cr.num = v.n;
        return cr;
    case K::Empty:
        return cr; // an empty cell as criterion is 0
    default:
        break;
    }
    std::string_view s = v.k == K::Str ? std::string_view(c.S(v)) : std::string_view();
    static const std::pair<const char*, CmpOp> ops[] = {{"<>", Ne}, {"<=", Le}, {">=", Ge},
                                                        {"<", Lt},  {">", Gt},  {"=", Eq}};
    for (auto [t, op] : ops) {
        std::string_view tv(t);
        if (s.substr(0, tv.size()) == tv) {
            cr.op = op;
            cr.written = true;
            s.remove_prefix(tv.size());
            break;
        }
    }
    if (s.empty()) {
        cr.kind = K::Empty;
        cr.emptyText = !cr.written;
        return cr;
    }
    Variant conv = ConvertInput(s, c.e.date1904);
    if (conv.IsDouble()) {
        cr.num = conv.AsDouble();
    } else if (conv.IsBool()) {
        cr.kind = K::Bool, cr.num = conv.AsBool() ? 1 : 0;
    } else if (conv.IsError()) {
        cr.kind = K::Err, cr.num = conv.AsError().code;
    } else {
        cr.kind = K::Str, cr.text.emplace(s), cr.wild = HasWildcard(s);
    }
    return cr;
}

bool Holds(CmpOp op, int r) {
    switch (op) {
    case Eq:
        return r == 0;
    case Ne:
        return r != 0;
    case Lt:
        return r < 0;
    case Gt:
        return r > 0;
    case Le:
        return r <= 0;
    default:
        return r >= 0;
    }
}

// Whether a value meets the criterion; a text's characters in `text`, as Ctx::Look gives them.
bool Matches(Ctx& c, const Criterion& cr, const Val& v, std::string_view text) {
    bool blank = v.k == K::Empty;
    if (cr.kind == K::Empty) {
        // "=": truly empty cells; "": also empty texts; "<>": anything not empty.
        bool hit = blank || (cr.emptyText && v.k == K::Str && text.empty());
        return cr.op == Ne ? !blank : (cr.op == Eq ? hit : false);
    }
    bool ne = cr.op == Ne;
    switch (cr.kind) {
    case K::Num: {
        double x;
        if (v.k == K::Num) {
            x = v.n;
        } else if (v.k == K::Str && (cr.op == Eq || ne)) {
            // Numbers written as text count as the number for "=" and "<>".
            Variant conv = ConvertInput(text, c.e.date1904);
            if (!conv.IsDouble()) return ne;
            x = conv.AsDouble();
        } else {
            return ne;
        }
        return Holds(cr.op, Compare15(x, cr.num));
    }
    case K::Bool:
        if (v.k != K::Bool) return ne;
        return Holds(cr.op, v.n == cr.num ? 0 : (v.n < cr.num ? -1 : 1));
    case K::Err:
        if (v.k != K::Err) return ne;
        return (cr.op == Eq && v.n == cr.num) || (ne && v.n != cr.num);
    default:
        break;
    }
    // A text: wildcards for "=" and "<>", the worksheet's order for the others.
    if (v.k != K::Str) return ne;
    if (cr.op == Eq || ne) {
        bool same = cr.wild ? cr.text->Matches(text) : cr.text->Compare(text) == 0;
        return same != ne;
    }
    return Holds(cr.op, cr.text->Compare(text));
}
bool Matches(Ctx& c, const Criterion& cr, const Val& v) {
    return Matches(c, cr, v, v.k == K::Str ? std::string_view(c.S(v)) : std::string_view());
}

double CellsIn(const Val& ref) {
    return static_cast<double>(ref.r2 - ref.r1 + 1) * static_cast<double>(ref.c2 - ref.c1 + 1);
}

using Pos = CriteriaIndex::Pos;

// The index of a range's stored cells, read as Matches reads them. `clean`
// is false when a cell read was a formula still to be calculated: the
// formula asking is read again once it is, and the index holds stale values.
std::unique_ptr<CriteriaIndex> BuildIndex(Ctx& c, const SheetStore& st, const Area& a, bool& clean) {
    auto x = std::make_unique<CriteriaIndex>();
    std::unordered_map<std::string_view, uint32_t> seen; // keys point into the cells, which stay as they are
    std::string ranks;
    std::string_view text;
    const size_t blocked = c.blockers.size();
    const uint64_t was = c.e.costs.criteriaCells;
    st.ForEachIn(a, [&](long r, long col, const Cell& cell) {
        ++c.e.costs.criteriaCells;
        const Pos at{static_cast<int32_t>(r), static_cast<int32_t>(col)};
        const Val v = c.Look(st, cell, text);
        if (v.k == K::Num) {
            x->numbers.emplace_back(v.n, at);
        } else if (v.k == K::Str) {
            auto [it, fresh] = seen.try_emplace(text, static_cast<uint32_t>(x->texts.size()));
            if (fresh) {
                CriteriaIndex::Text& t = x->texts.emplace_back();
                t.text = text;
                if (Variant conv = ConvertInput(text, c.e.date1904); conv.IsDouble()) {
                    t.isNumber = true, t.number = conv.AsDouble();
                    x->numeric.push_back(it->second);
                }
                if (AsciiRanks(text, ranks))
                    x->byRanks[ranks].push_back(it->second);
                else
                    x->notAscii.push_back(it->second);
            }
            x->texts[it->second].at.push_back(at);
        } else {
            x->others.push_back({v.k, v.n, at});
        }
    });
    clean = c.blockers.size() == blocked;
    std::sort(x->numbers.begin(), x->numbers.end(),
              [](const auto& p, const auto& q) { return p.first < q.first; });
    c.e.Worked(c.e.costs.criteriaCells - was);
    return x;
}

// The positions of the index meeting a criterion that empty cells do not
// meet, in no order; false where the index does not answer (a "<>" alone).
bool MetIn(Ctx& c, const CriteriaIndex& x, const Criterion& cr, std::vector<Pos>& out) {
    auto addText = [&](uint32_t k) {
        const auto& at = x.texts[k].at;
        out.insert(out.end(), at.begin(), at.end());
    };
    switch (cr.kind) {
    case K::Num: {
        // Compare15(., num) never falls as its first operand grows, so each
        // operator holds on one run of the numbers in order.
        const auto below = [&](int bound) {
            return [&, bound](const std::pair<double, Pos>& p) { return Compare15(p.first, cr.num) < bound; };
        };
        auto from = x.numbers.begin(), to = x.numbers.end();
        const auto lo = std::partition_point(from, to, below(0)), hi = std::partition_point(lo, to, below(1));
        switch (cr.op) {
        case Eq: from = lo, to = hi; break;
        case Lt: to = lo; break;
        case Le: to = hi; break;
        case Gt: from = hi; break;
        case Ge: from = lo; break;
        default: return false;
        }
        for (; from != to; ++from)
            out.push_back(from->second);
        if (cr.op == Eq)
            for (uint32_t k : x.numeric)
                if (Compare15(x.texts[k].number, cr.num) == 0) addText(k);
        return true;
    }
    case K::Str: {
        // Only texts meet a text that empty cells do not meet.
        std::string ranks;
        if (cr.op == Eq && !cr.wild && AsciiRanks(cr.text->Text(), ranks)) {
            if (auto it = x.byRanks.find(ranks); it != x.byRanks.end())
                for (uint32_t k : it->second)
                    addText(k);
            for (uint32_t k : x.notAscii)
                if (cr.text->Compare(x.texts[k].text) == 0) addText(k);
            return true;
        }
        Val str;
        str.k = K::Str;
        for (uint32_t k = 0; k < x.texts.size(); ++k)
            if (Matches(c, cr, str, x.texts[k].text)) addText(k);
        return true;
    }
    case K::Bool:
    case K::Err:
        for (const CriteriaIndex::Other& o : x.others) {
            Val v;
            v.k = o.kind, v.n = o.value;
            if (Matches(c, cr, v, {})) out.push_back(o.at);
        }
        return true;
    default:
        return false;
    }
}

// The stored positions of `range` (a reference on its sheet) meeting `cr`,
// which empty cells do not meet, sorted row by row, from the index the
// calculation keeps for the range; false where there is none to ask (the
// first formula of the pass reading the range, or none in a pass), and the
// caller walks the range itself.
bool MetShared(Ctx& c, const Val& range, const Criterion& cr, std::vector<Pos>& out) {
    CriteriaIndexes& all = c.e.criteria;
    if (!all.live || !all.shared || !c.pull || c.staleOk) return false;
    // A short range is walked: its few cells cost less than the index's
    // entry, which a range read by one formula alone (a moving window) would
    // take at every formula.
    constexpr double kIndexFrom = 32;
    if (CellsIn(range) < kIndexFrom) return false;
    const SheetStore* st = c.e.StoreOf(range.sheet);
    if (!st) return false;
    const Area a{range.r1, range.c1, range.r2, range.c2};
    CriteriaIndexes::Entry& entry = all.byArea[{range.sheet, a}];
    std::unique_ptr<CriteriaIndex> once; // answers this formula alone, which is read again
    const CriteriaIndex* x = entry.index.get();
    if (!x) {
        if (++entry.uses < 2) return false;
        bool clean = false;
        once = BuildIndex(c, *st, a, clean);
        if (clean) entry.index = std::move(once);
        x = clean ? entry.index.get() : once.get();
    }
    out.clear();
    if (!MetIn(c, *x, cr, out)) return false;
    std::sort(out.begin(), out.end());
    return true;
}

} // namespace

// The range is a reference or an array (the table's Range).
Val FnCountIf(Ctx& c, Val* a, int) {
    Criterion cr = MakeCriterion(c, a[1]);
    double k = 0;
    if (a[0].k == K::Arr) {
        for (const Val& v : c.arrs[static_cast<size_t>(a[0].i)].v)
            k += Matches(c, cr, v);
        return Val::Num(k);
    }
    const bool emptyMatches = Matches(c, cr, Val{});
    thread_local std::vector<Pos> shared;
    if (!emptyMatches && MetShared(c, a[0], cr, shared)) return Val::Num(static_cast<double>(shared.size()));
    const SheetStore* st = c.e.StoreOf(a[0].sheet);
    double stored = 0;
    std::string_view text;
    if (st)
        st->ForEachIn(Area{a[0].r1, a[0].c1, a[0].r2, a[0].c2}, [&](long, long, const Cell& cell) {
            ++c.e.costs.criteriaCells;
            ++stored;
            const Val v = c.Look(*st, cell, text);
            k += Matches(c, cr, v, text);
        });
    c.e.Worked(static_cast<uint64_t>(stored));
    if (emptyMatches) k += CellsIn(a[0]) - stored;
    return Val::Num(k);
}

// Both ranges are references (the table's Cells).
Val FnSumIf(Ctx& c, Val* a, int n) {
    Criterion cr = MakeCriterion(c, a[1]);
    const Val& crit = a[0];
    Val sum = crit;
    if (n > 2 && a[2].k != K::Missing) {
        sum = Val::Ref(a[2].sheet, a[2].r1, a[2].c1, a[2].r1 + (crit.r2 - crit.r1),
                       a[2].c1 + (crit.c2 - crit.c1));
        if (sum.r2 > kMaxRows || sum.c2 > kMaxColumns) return Val::Err(xlErrRef);
    }
    long dr = sum.r1 - crit.r1, dc = sum.c1 - crit.c1;
    double s = 0;
    Val err;
    std::string_view text;
    auto add = [&](long r, long col) { // criteria cell (r, col)
        if (err.IsErr()) return;
        if (const Val v = c.LookAt(crit.sheet, r, col, text); !Matches(c, cr, v, text)) return;
        Val v = c.LookAt(sum.sheet, r + dr, col + dc, text);
        if (v.k == K::Num)
            s += v.n;
        else if (v.IsErr())
            err = v;
    };
    // Empty sum cells add nothing: visit the stored ones when empty criteria cells match,
    // else the stored criteria cells.
    bool viaSum = Matches(c, cr, Val{});
    thread_local std::vector<Pos> shared;
    if (!viaSum && MetShared(c, crit, cr, shared)) {
        // In the walk's order: column by column, each from the top.
        std::sort(shared.begin(), shared.end(),
                  [](const Pos& p, const Pos& q) { return p.col != q.col ? p.col < q.col : p.row < q.row; });
        for (const Pos& p : shared)
            add(p.row, p.col);
        return err.IsErr() ? err : Finite(s);
    }
    const SheetStore* st = c.e.StoreOf(viaSum ? sum.sheet : crit.sheet);
    const Val& walk = viaSum ? sum : crit;
    const uint64_t was = c.e.costs.criteriaCells;
    if (st)
        st->ForEachIn(Area{walk.r1, walk.c1, walk.r2, walk.c2}, [&](long r, long col, const Cell&) {
            ++c.e.costs.criteriaCells;
            if (viaSum)
                add(r - dr, col - dc);
            else
                add(r, col);
        });
    c.e.Worked(c.e.costs.criteriaCells - was);
    if (err.IsErr()) return err;
    return Finite(s);
}

// ---- several criteria (COUNTIFS, SUMIFS, AVERAGEIF(S), MAXIFS, MINIFS) ----

namespace {

struct Matching {
    double beyond = 0; // positions past the stored cells of whole lines where every criterion holds
};

// Visits the positions where every (range, criterion) pair from args[first] holds,
// fn(target value) with the value of `target` at that position (empty without one).
// Every range must be a reference of the first range's shape (#VALUE! else).
template <class F> Val ForMatching(Ctx& c, Val* args, int n, int first, Val target, F fn, Matching& m) {
    int pairs = (n - first) / 2;
    if (pairs < 1 || (n - first) % 2) return Val::Err(xlErrValue);
    std::vector<Val> ranges;
    for (int k = 0; k < pairs; ++k)
        ranges.push_back(args[first + 2 * k]);
    if (target.k != K::Empty) ranges.push_back(target);
    const Val& shape = ranges[0];
    for (const Val& r : ranges) {
        if (r.IsErr()) return r;
        if (r.k != K::Ref) return Val::Err(xlErrValue);
        if (r.r2 - r.r1 != shape.r2 - shape.r1 || r.c2 - r.c1 != shape.c2 - shape.c1)
            return Val::Err(xlErrValue);
    }
    std::vector<Criterion> crs;
    for (int k = 0; k < pairs; ++k)
        crs.push_back(MakeCriterion(c, args[first + 2 * k + 1]));
    double whole = CellsIn(shape);
    ClipWholeLines(c, ranges.data(), static_cast<int>(ranges.size()));
    long rows = ranges[0].r2 - ranges[0].r1 + 1, cols = ranges[0].c2 - ranges[0].c1 + 1;
    bool emptyMatches = true;
    for (const Criterion& cr : crs)
        emptyMatches = emptyMatches && Matches(c, cr, Val{});
    if (emptyMatches) m.beyond = whole - CellsIn(ranges[0]);
    // The values fn takes are read in place: a text comes as Ctx::Look gives it.
    std::string_view text;
    auto others = [&](long i, long j) { // position (i, j) holds the first criterion
        for (int k = 1; k < pairs; ++k) {
            const Val& r = ranges[static_cast<size_t>(k)];
            if (const Val v = c.LookAt(r.sheet, r.r1 + i, r.c1 + j, text); !Matches(c, crs[static_cast<size_t>(k)], v, text))
                return Val{};
        }
        const Val& t = ranges.back();
        return fn(target.k == K::Empty ? Val{} : c.LookAt(t.sheet, t.r1 + i, t.c1 + j, text));
    };
    const Val& first0 = ranges[0];
    if (Matches(c, crs[0], Val{})) {
        // Empty cells meet the first criterion: every position is looked at.
        for (long i = 0; i < rows; ++i)
            for (long j = 0; j < cols; ++j) {
                if (const Val v = c.LookAt(first0.sheet, first0.r1 + i, first0.c1 + j, text);
                    !Matches(c, crs[0], v, text))
                    continue;
                if (Val e = others(i, j); e.IsErr()) return e;
            }
        return Val{};
    }
    // Else only the first range's stored cells can meet it: they are walked
    // where they lie (or found in the calculation's index of them), and the
    // positions met taken row by row, each row from the left, as a sum must
    // add them.
    std::vector<std::pair<long, long>> met;
    thread_local std::vector<Pos> shared;
    if (MetShared(c, first0, crs[0], shared)) {
        met.reserve(shared.size());
        for (const Pos& p : shared)
            met.emplace_back(p.row - first0.r1, p.col - first0.c1);
    } else if (const SheetStore* st = c.e.StoreOf(first0.sheet)) {
        const uint64_t was = c.e.costs.criteriaCells;
        st->ForEachIn(Area{first0.r1, first0.c1, first0.r2, first0.c2}, [&](long r, long col, const Cell& cell) {
            ++c.e.costs.criteriaCells;
            if (const Val v = c.Look(*st, cell, text); Matches(c, crs[0], v, text))
                met.emplace_back(r - first0.r1, col - first0.c1);
        });
        c.e.Worked(c.e.costs.criteriaCells - was);
        if (cols > 1) std::sort(met.begin(), met.end());
    }
    for (const auto& [i, j] : met)
        if (Val e = others(i, j); e.IsErr()) return e;
    return Val{};
}

// Sum, count, extremes of the numbers at the matching positions of a target range.
struct Tally {
    double sum = 0, count = 0, lo = HUGE_VAL, hi = -HUGE_VAL;
    Val Take(const Val& v) {
        if (v.IsErr()) return v;
        if (v.k == K::Num) sum += v.n, count += 1, lo = std::min(lo, v.n), hi = std::max(hi, v.n);
        return Val{};
    }
};

// The target range a[0] is a reference (the table's Cells).
Val TallyIfs(Ctx& c, Val* a, int n, Tally& t) {
    Matching m;
    return ForMatching(
        c, a, n, 1, a[0], [&](const Val& v) { return t.Take(v); }, m);
}

} // namespace

Val FnCountIfs(Ctx& c, Val* a, int n) {
    double k = 0;
    Matching m;
    Val e = ForMatching(
        c, a, n, 0, Val{}, [&](const Val&) { return k += 1, Val{}; }, m);
    return e.IsErr() ? e : Val::Num(k + m.beyond);
}
Val FnSumIfs(Ctx& c, Val* a, int n) {
    Tally t;
    Val e = TallyIfs(c, a, n, t);
    return e.IsErr() ? e : Finite(t.sum);
}
Val FnAverageIfs(Ctx& c, Val* a, int n) {
    Tally t;
    Val e = TallyIfs(c, a, n, t);
    if (e.IsErr()) return e;
    return t.count ? Finite(t.sum / t.count) : Val::Err(xlErrDiv0);
}
template <bool Largest> Val FnExtremeIfs(Ctx& c, Val* a, int n) {
    Tally t;
    Val e = TallyIfs(c, a, n, t);
    if (e.IsErr()) return e;
    if (!t.count) return Val::Num(0);
    return Val::Num(Largest ? t.hi : t.lo);
}
template Val FnExtremeIfs<true>(Ctx& c, Val* a, int n);
template Val FnExtremeIfs<false>(Ctx& c, Val* a, int n);

// AVERAGEIF: the average range, when given, is read from its top-left cell in the criteria range's shape.
// Both ranges are references (the table's Cells).
Val FnAverageIf(Ctx& c, Val* a, int n) {
    Val target = a[0];
    if (n > 2 && a[2].k != K::Missing) {
        target = Val::Ref(a[2].sheet, a[2].r1, a[2].c1, a[2].r1 + (a[0].r2 - a[0].r1),
                          a[2].c1 + (a[0].c2 - a[0].c1));
        if (target.r2 > kMaxRows || target.c2 > kMaxColumns) return Val::Err(xlErrRef);
    }
    Tally t;
    Matching m;
    Val e = ForMatching(
        c, a, 2, 0, target, [&](const Val& v) { return t.Take(v); }, m);
    if (e.IsErr()) return e;
    return t.count ? Finite(t.sum / t.count) : Val::Err(xlErrDiv0);
}

} // namespace qelxl::detail
