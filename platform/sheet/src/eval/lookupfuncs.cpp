// References and lookup: OFFSET, ROW, COLUMN, AREAS, ROWS, COLUMNS, INDEX,
// MATCH, HLOOKUP and VLOOKUP.
#include "eval/funclib.h"

#include <cmath>
#include <vector>

namespace qelxl::detail {

Val FnOffset(Ctx& c, Val* a, int n) {
    if (a[0].k == K::Err) return a[0];
    if (a[0].k != K::Ref) return Val::Err(xlErrValue);
    NUM_ARG(dr, 1);
    NUM_ARG(dc, 2);
    NUM_ARG_OPT(h, 3, a[0].r2 - a[0].r1 + 1);
    NUM_ARG_OPT(w, 4, a[0].c2 - a[0].c1 + 1);
    long rows = static_cast<long>(std::trunc(h)), cols = static_cast<long>(std::trunc(w));
    if (rows == 0 || cols == 0) return Val::Err(xlErrRef);
    long r1 = a[0].r1 + static_cast<long>(std::trunc(dr)), c1 = a[0].c1 + static_cast<long>(std::trunc(dc));
    long r2 = r1 + rows + (rows > 0 ? -1 : 1), c2 = c1 + cols + (cols > 0 ? -1 : 1);
    if (r2 < r1) std::swap(r1, r2);
    if (c2 < c1) std::swap(c1, c2);
    if (r1 < 1 || c1 < 1 || r2 > kMaxRows || c2 > kMaxColumns) return Val::Err(xlErrRef);
    return Val::Ref(a[0].sheet, r1, c1, r2, c2);
}
Val FnRow(Ctx& c, Val* a, int n) {
    if (n == 0 || a[0].k == K::Missing) return Val::Num(static_cast<double>(c.row));
    if (a[0].k != K::Ref) return a[0].IsErr() ? a[0] : Val::Err(xlErrValue);
    return Val::Num(a[0].r1);
}
Val FnColumn(Ctx& c, Val* a, int n) {
    if (n == 0 || a[0].k == K::Missing) return Val::Num(static_cast<double>(c.col));
    if (a[0].k != K::Ref) return a[0].IsErr() ? a[0] : Val::Err(xlErrValue);
    return Val::Num(a[0].c1);
}
Val FnAreas(Ctx& c, Val* a, int) {
    if (a[0].k == K::Ref) return Val::Num(1);
    if (a[0].k == K::Refs) return Val::Num(static_cast<double>(c.unions[static_cast<size_t>(a[0].i)].size()));
    return a[0].IsErr() ? a[0] : Val::Err(xlErrValue);
}
Val FnRows(Ctx& c, Val* a, int) {
    if (a[0].k == K::Refs) return Val::Err(xlErrRef);
    if (a[0].k == K::Ref) return Val::Num(a[0].r2 - a[0].r1 + 1);
    if (a[0].k == K::Arr) return Val::Num(c.arrs[a[0].i].rows);
    return a[0].IsErr() ? a[0] : Val::Num(1);
}
Val FnColumns(Ctx& c, Val* a, int) {
    if (a[0].k == K::Refs) return Val::Err(xlErrRef);
    if (a[0].k == K::Ref) return Val::Num(a[0].c2 - a[0].c1 + 1);
    if (a[0].k == K::Arr) return Val::Num(c.arrs[a[0].i].cols);
    return a[0].IsErr() ? a[0] : Val::Num(1);
}
Val FnIndex(Ctx& c, Val* a, int n) {
    if (a[0].IsErr()) return a[0];
    NUM_ARG_OPT(rr, 1, 0);
    NUM_ARG_OPT(cc, 2, 0);
    NUM_ARG_OPT(area, 3, 1);
    long r = static_cast<long>(std::trunc(rr)), k = static_cast<long>(std::trunc(cc));
    if (r < 0 || k < 0) return Val::Err(xlErrValue);
    Val picked = a[0];
    if (a[0].k == K::Refs) {
        // The area_num-th area of a union.
        const auto& parts = c.unions[static_cast<size_t>(a[0].i)];
        if (area < 1 || area > static_cast<double>(parts.size())) return Val::Err(xlErrRef);
        picked = parts[static_cast<size_t>(area) - 1];
    } else if (std::trunc(area) != 1) {
        return Val::Err(xlErrRef);
    }
    if (picked.k == K::Ref) {
        const Val& ref = picked;
        long rows = ref.r2 - ref.r1 + 1, cols = ref.c2 - ref.c1 + 1;
        if (n == 2 && rows == 1) k = r, r = 0;
        if (r > rows || k > cols) return Val::Err(xlErrRef);
        long r1 = r ? ref.r1 + r - 1 : ref.r1, r2 = r ? r1 : ref.r2;
        long c1 = k ? ref.c1 + k - 1 : ref.c1, c2 = k ? c1 : ref.c2;
        return Val::Ref(ref.sheet, r1, c1, r2, c2);
    }
    ArrVal arr = c.ToArray(picked);
    if (n == 2 && arr.rows == 1) k = r, r = 1;
    if (r == 0) r = 1;
    if (k == 0) k = 1;
    if (r > arr.rows || k > arr.cols) return Val::Err(xlErrRef);
    return arr.v[(r - 1) * arr.cols + (k - 1)];
}

namespace {
// Position of x in a one-dimensional list, 1-based, 0 when absent.
long Lookup(Ctx& c, const Val& x, const std::vector<Val>& list, int type) {
    if (type == 0) {
        // Wildcards match texts only; other kinds match their own kind.
        bool text = x.k == K::Str, wild = text && HasWildcard(c.S(x));
        for (size_t i = 0; i < list.size(); ++i) {
            const Val& v = list[i];
            if (text) {
                if (v.k == K::Str && (wild ? WildMatch(c.S(x), c.S(v)) : CollateNoCase(c.S(x), c.S(v)) == 0))
                    return static_cast<long>(i + 1);
            } else if (v.k == x.k && v.k != K::Empty && Compare(c, v, x) == 0) {
                return static_cast<long>(i + 1);
            }
        }
        return 0;
    }
    // Sorted list: binary search as the worksheet does, over entries of x's kind.
    long lo = 0, hi = static_cast<long>(list.size()) - 1, found = 0;
    while (lo <= hi) {
        long mid = (lo + hi) / 2;
        const Val& v = list[static_cast<size_t>(mid)];
        int r;
        if (v.k == K::Empty)
            r = 1;
        else {
            auto rank = [](K k) { return k == K::Num ? 0 : k == K::Str ? 1 : k == K::Bool ? 2 : 3; };
            r = rank(v.k) != rank(x.k) ? (rank(v.k) < rank(x.k) ? -1 : 1) : Compare(c, v, x);
        }
        if (type > 0 ? r <= 0 : r >= 0) {
            if (v.k == x.k) found = mid + 1;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}
} // namespace

Val FnMatch(Ctx& c, Val* a, int n) {
    Val x = c.Scalar(a[0]);
    if (x.IsErr()) return x;
    NUM_ARG_OPT(t, 2, 1);
    if (a[1].k != K::Ref && a[1].k != K::Arr) return Val::Err(xlErrNA);
    if (a[1].k == K::Ref && a[1].r1 != a[1].r2 && a[1].c1 != a[1].c2) return Val::Err(xlErrNA);
    ArrVal arr = c.ToArray(ClipToStored(c, a[1]));
    int type = t > 0 ? 1 : (t < 0 ? -1 : 0);
    if (type == -1) {
        // Descending list: the smallest value >= x.
        long found = 0;
        for (size_t i = 0; i < arr.v.size(); ++i) {
            if (arr.v[i].k != x.k) continue;
            if (Compare(c, arr.v[i], x) >= 0)
                found = static_cast<long>(i + 1);
            else
                break;
        }
        return found ? Val::Num(static_cast<double>(found)) : Val::Err(xlErrNA);
    }
    long p = Lookup(c, x, arr.v, type);
    return p ? Val::Num(static_cast<double>(p)) : Val::Err(xlErrNA);
}
template <bool Vertical> Val FnXLookup(Ctx& c, Val* a, int n) {
    Val x = c.Scalar(a[0]);
    if (x.IsErr()) return x;
    if (a[1].k != K::Ref && a[1].k != K::Arr) return Val::Err(xlErrNA);
    NUM_ARG(idx, 2);
    long k = static_cast<long>(std::trunc(idx));
    bool approx = true;
    if (n > 3 && a[3].k != K::Missing) {
        Val b = ToBool(c, a[3]);
        if (b.IsErr()) return b;
        approx = b.n != 0;
    }
    long span = Vertical
                    ? (a[1].k == K::Ref ? a[1].c2 - a[1].c1 + 1 : c.arrs[static_cast<size_t>(a[1].i)].cols)
                    : (a[1].k == K::Ref ? a[1].r2 - a[1].r1 + 1 : c.arrs[static_cast<size_t>(a[1].i)].rows);
    if (k >= 1 && k <= span && a[1].k == K::Ref) {
        // Only the key line and the result line are read, cut to the stored cells.
        Val table = ClipToStored(c, a[1]);
        if (Vertical)
            table.c2 = a[1].c2;
        else
            table.r2 = a[1].r2;
        a[1] = table;
    }
    ArrVal t = c.ToArray(a[1]);
    long len = Vertical ? t.rows : t.cols;
    if (k < 1) return Val::Err(xlErrValue);
    if (k > span) return Val::Err(xlErrRef);
    std::vector<Val> keys;
    for (long i = 0; i < len; ++i)
        keys.push_back(Vertical ? t.v[i * t.cols] : t.v[i]);
    long p = Lookup(c, x, keys, approx ? 1 : 0);
    if (!p) return Val::Err(xlErrNA);
    Val v = Vertical ? t.v[(p - 1) * t.cols + (k - 1)] : t.v[(k - 1) * t.cols + (p - 1)];
    return v.k == K::Empty ? Val::Num(0) : v;
}

template Val FnXLookup<true>(Ctx& c, Val* a, int n);
template Val FnXLookup<false>(Ctx& c, Val* a, int n);

} // namespace qelxl::detail
