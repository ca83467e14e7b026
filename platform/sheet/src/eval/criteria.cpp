// Criteria as COUNTIF and SUMIF read them: an operator ("=", "<>", "<", ">",
// "<=", ">=") before a number, a text (wildcards against texts only), a
// logical value or an error; "=" alone means empty cells, "" empty cells and
// empty texts, "<>" anything not empty. Only stored cells are visited, so a
// whole column costs what it holds.
#include "eval/funclib.h"
#include "values/decimal.h"
#include "values/textutil.h"

#include <algorithm>

namespace qelxl::detail {

namespace {

enum CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

struct Criterion {
    CmpOp op = Eq;
    K kind = K::Num; // Num, Str, Bool, Err, or Empty for "=" / "<>" with nothing after
    double num = 0;
    std::string text;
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
    Variant conv = ConvertInput(s, c.e.book.Date1904());
    if (conv.IsDouble()) {
        cr.num = conv.AsDouble();
    } else if (conv.IsBool()) {
        cr.kind = K::Bool, cr.num = conv.AsBool() ? 1 : 0;
    } else if (conv.IsError()) {
        cr.kind = K::Err, cr.num = conv.AsError().code;
    } else {
        cr.kind = K::Str, cr.text = std::string(s);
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

bool Matches(Ctx& c, const Criterion& cr, const Val& v) {
    bool blank = v.k == K::Empty;
    if (cr.kind == K::Empty) {
        // "=": truly empty cells; "": also empty texts; "<>": anything not empty.
        bool hit = blank || (cr.emptyText && v.k == K::Str && c.S(v).empty());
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
            Variant conv = ConvertInput(c.S(v), c.e.book.Date1904());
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
        bool same = HasWildcard(cr.text) ? WildMatch(cr.text, c.S(v)) : CollateNoCase(cr.text, c.S(v)) == 0;
        return same != ne;
    }
    return Holds(cr.op, CollateNoCase(c.S(v), cr.text));
}

double CellsIn(const Val& ref) {
    return static_cast<double>(ref.r2 - ref.r1 + 1) * static_cast<double>(ref.c2 - ref.c1 + 1);
}

} // namespace

Val FnCountIf(Ctx& c, Val* a, int) {
    if (a[0].k != K::Ref && a[0].k != K::Arr) return a[0].IsErr() ? a[0] : Val::Err(xlErrValue);
    Criterion cr = MakeCriterion(c, a[1]);
    double k = 0;
    if (a[0].k == K::Arr) {
        for (const Val& v : c.arrs[static_cast<size_t>(a[0].i)].v)
            k += Matches(c, cr, v);
        return Val::Num(k);
    }
    const SheetStore* st = c.e.StoreOf(a[0].sheet);
    double stored = 0;
    if (st)
        st->ForEachIn(Area{a[0].r1, a[0].c1, a[0].r2, a[0].c2}, [&](long r, long col, const Cell&) {
            ++stored;
            k += Matches(c, cr, c.Cell(a[0].sheet, r, col));
        });
    if (Matches(c, cr, Val{})) k += CellsIn(a[0]) - stored;
    return Val::Num(k);
}

Val FnSumIf(Ctx& c, Val* a, int n) {
    if (a[0].k != K::Ref) return a[0].IsErr() ? a[0] : Val::Err(xlErrValue);
    Criterion cr = MakeCriterion(c, a[1]);
    const Val& crit = a[0];
    Val sum = crit;
    if (n > 2 && a[2].k != K::Missing) {
        if (a[2].k != K::Ref) return a[2].IsErr() ? a[2] : Val::Err(xlErrValue);
        sum = Val::Ref(a[2].sheet, a[2].r1, a[2].c1, a[2].r1 + (crit.r2 - crit.r1),
                       a[2].c1 + (crit.c2 - crit.c1));
        if (sum.r2 > kMaxRows || sum.c2 > kMaxColumns) return Val::Err(xlErrRef);
    }
    long dr = sum.r1 - crit.r1, dc = sum.c1 - crit.c1;
    double s = 0;
    Val err;
    auto add = [&](long r, long col) { // criteria cell (r, col)
        if (err.IsErr() || !Matches(c, cr, c.Cell(crit.sheet, r, col))) return;
        Val v = c.Cell(sum.sheet, r + dr, col + dc);
        if (v.k == K::Num)
            s += v.n;
        else if (v.IsErr())
            err = v;
    };
    // Empty sum cells add nothing: visit the stored ones when empty criteria cells match,
    // else the stored criteria cells.
    bool viaSum = Matches(c, cr, Val{});
    const SheetStore* st = c.e.StoreOf(viaSum ? sum.sheet : crit.sheet);
    const Val& walk = viaSum ? sum : crit;
    if (st)
        st->ForEachIn(Area{walk.r1, walk.c1, walk.r2, walk.c2}, [&](long r, long col, const Cell&) {
            if (viaSum)
                add(r - dr, col - dc);
            else
                add(r, col);
        });
    if (err.IsErr()) return err;
    return Finite(s);
}

} // namespace qelxl::detail
