// References and cells through a row or column insert or delete.
#include "edits/edits.h"

namespace qelxl::detail {

// Works out where references and cells end up when rows or columns are inserted (count above zero)
// or deleted (count below zero). ShiftSpan does the arithmetic along one axis; AdjustRef and
// MovePoint choose the axis, leave alone what reaches outside the edit's band, and pass their
// coordinates to it. Its false result means the target is gone, which AdjustRef turns into a Bad
// reference.
bool ShiftSpan(long& a1, long& a2, bool single, long first, long count, long maxLine) {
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
    // An end inside the deleted lines falls back to first - 1, so a span lying wholly inside them
    // comes out reversed and counts as gone. Deleting rows 3 to 5 turns 4:8 into 3:5, and 3:5 into
    // 3:2.
    long n2 = a2 < first ? a2 : (a2 <= last ? first - 1 : a2 - d);
    if (n1 > n2) return false;
    a1 = n1, a2 = n2;
    return true;
}

AbsRef AdjustRef(const AbsRef& in, const StructuralEdit& e) {
    AbsRef a = in;
    // A span of sheets stays as written: only an edit of all its sheets at
    // once would move it.
    if (a.kind == RefSpec::Bad || a.sheet2) return a;
    if (e.kind == StructuralEdit::Rows) {
        if (a.kind == RefSpec::Cols) return a;
        if (a.c1 < e.bandFirst || a.c2 > e.bandLast) return a;
        if (!ShiftSpan(a.r1, a.r2, a.kind == RefSpec::Cell, e.first, e.count, kMaxRows))
            a.kind = RefSpec::Bad;
    } else {
        if (a.kind == RefSpec::Rows) return a;
        if (a.r1 < e.bandFirst || a.r2 > e.bandLast) return a;
        if (!ShiftSpan(a.c1, a.c2, a.kind == RefSpec::Cell, e.first, e.count, kMaxColumns))
            a.kind = RefSpec::Bad;
    }
    return a;
}

AbsRef AdjustNameRef(const AbsRef& in, const StructuralEdit& e) {
    const bool rows = e.kind == StructuralEdit::Rows;
    const uint8_t lead = rows ? 1 : 2, trail = rows ? 4 : 8;
    if (!(in.abs & (lead | trail))) return in;
    AbsRef a = AdjustRef(in, e);
    if (a.kind == RefSpec::Bad) return a;
    // Only an absolute end follows the edit; a relative one gets its incoming value back.
    if (!(in.abs & lead)) (rows ? a.r1 : a.c1) = rows ? in.r1 : in.c1;
    if (!(in.abs & trail)) (rows ? a.r2 : a.c2) = rows ? in.r2 : in.c2;
    return a;
}

// Where a cell goes; false when it is deleted.
bool MovePoint(long& r, long& c, const StructuralEdit& e) {
    if (e.kind == StructuralEdit::Rows) {
        if (c < e.bandFirst || c > e.bandLast) return true;
        long r2 = r;
        if (!ShiftSpan(r, r2, true, e.first, e.count, kMaxRows)) return false;
        return true;
    }
    if (r < e.bandFirst || r > e.bandLast) return true;
    long c2 = c;
    return ShiftSpan(c, c2, true, e.first, e.count, kMaxColumns);
}

} // namespace qelxl::detail
