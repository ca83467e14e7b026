/*
 * Sorts the lines of a range, rows or columns, by one or more keys. SortRange reads the key
 * values, SortPlan turns them into a permutation by way of CompareForSort, and the cells are then
 * copied to match. All key values are read before the first copy, so the moves cannot disturb the
 * comparison. After a move the optional callback learns where the lines came from.
 */
#include "qel/sheet/sorting.h"

#include "qel/error.h"

#include <algorithm>
#include <numeric>

namespace qelxl {

namespace {

// Numbers come before text, text before booleans, booleans before errors; other values share rank
// 4 and compare equal.
int Rank(const qel::Variant& v) {
    if (v.IsDouble()) return 0;
    if (v.IsString()) return 1;
    if (v.IsBool()) return 2;
    if (v.IsError()) return 3;
    return 4;
}

bool Blank(const qel::Variant& v) {
    return v.IsEmpty();
}

int CompareText(const std::string& a, const std::string& b, bool matchCase) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i])),
            y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Case only breaks a tie between texts that match without it: "AB" sorts before "abc" by
    // length even with matchCase, while "ab" goes before "AB".
    if (!matchCase) return 0;
    // With case: lower case before upper case at the first difference.
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return std::islower(static_cast<unsigned char>(a[i])) ? -1 : 1;
    return 0;
}

} // namespace

int CompareForSort(const qel::Variant& a, const qel::Variant& b, bool matchCase) {
    int ra = Rank(a), rb = Rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return a.AsDouble() < b.AsDouble() ? -1 : a.AsDouble() > b.AsDouble() ? 1 : 0;
    case 1:
        return CompareText(a.AsString(), b.AsString(), matchCase);
    case 2:
        return a.AsBool() == b.AsBool() ? 0 : (a.AsBool() ? 1 : -1);
    case 3:
        return a.AsError().code < b.AsError().code ? -1 : a.AsError().code > b.AsError().code ? 1 : 0;
    default:
        return 0;
    }
}

// Entry i of the result is the old index of the line that belongs at position i: keys 3, 1, 2
// ascending give 1, 2, 0. Lines equal on all keys keep their order, in a descending sort too.
std::vector<size_t> SortPlan(const std::vector<std::vector<qel::Variant>>& keyValues,
                             const std::vector<long>& orders, bool matchCase) {
    std::vector<size_t> idx(keyValues.size());
    std::iota(idx.begin(), idx.end(), size_t{0});
    std::stable_sort(idx.begin(), idx.end(), [&](size_t x, size_t y) {
        for (size_t k = 0; k < orders.size(); ++k) {
            const qel::Variant& a = keyValues[x][k];
            const qel::Variant& b = keyValues[y][k];
            bool ba = Blank(a), bb = Blank(b);
            if (ba || bb) {
                if (ba && bb) continue;
                // This returns before the order is looked at, because CompareForSort ranks a blank
                // highest and a descending sort would put it first.
                return bb; // blanks last in either direction
            }
            int c = CompareForSort(a, b, matchCase);
            if (c != 0) return orders[k] == xlDescending ? c > 0 : c < 0;
        }
        return false;
    });
    return idx;
}

void SortRange(const Range& range, const std::vector<SortKey>& keys, long header, long orientation,
               bool matchCase, const SortMoved& moved, long busyUpTo) {
    if (range.IsNothing() || range.AreaList().size() != 1)
        qel::Raise(1004, "Range", "Sort method of Range class failed");
    Worksheet& ws = range.Parent();
    Area a = range.AreaList().front();
    bool byRows = orientation != xlLeftToRight;
    // The header line is cut from the area and stays in place; with other header values the first
    // line is sorted along.
    if (header == xlYes) (byRows ? a.row1 : a.col1) += 1;
    long first = byRows ? a.row1 : a.col1, last = byRows ? a.row2 : a.col2;
    if (last <= first) return;
    std::vector<long> orders;
    std::vector<SortKey> used;
    for (const SortKey& k : keys)
        if (k.line > 0) {
            // A key names an absolute sheet line across the sort: a column when rows move, a row
            // when columns move.
            long lo = byRows ? a.col1 : a.row1, hi = byRows ? a.col2 : a.row2;
            if (k.line < lo || k.line > hi) qel::Raise(1004, "Range", "Sort method of Range class failed");
            if (k.order != xlAscending && k.order != xlDescending)
                qel::Raise(1004, "Range", "Sort method of Range class failed");
            used.push_back(k);
            orders.push_back(k.order);
        }
    if (used.empty()) qel::Raise(1004, "Range", "Sort method of Range class failed");

    std::vector<std::vector<qel::Variant>> kv;
    for (long line = first; line <= last; ++line) {
        std::vector<qel::Variant> row;
        row.reserve(used.size());
        for (const SortKey& k : used)
            row.push_back(byRows ? ws.Cells(line, k.line).Value() : ws.Cells(k.line, line).Value());
        kv.push_back(std::move(row));
    }
    std::vector<size_t> plan = SortPlan(kv, orders, matchCase);
    bool same = true;
    for (size_t i = 0; i < plan.size(); ++i)
        same = same && plan[i] == i;
    if (same) return;

    // Each line is copied to a staging block past the used range and then the
    // block back into place, so that formulas keep their relative offsets as
    // the worksheet's own sort leaves them.
    Area used_ = ws.UsedRange().AreaList().front();
    long n = last - first + 1;
    // With the used range ending at row 40, the area at row 20 and busyUpTo 0, staging starts at
    // row 41, and ten lines fill rows 41 to 50.
    long stage = std::max(byRows ? std::max(used_.row2, a.row2) : std::max(used_.col2, a.col2), busyUpTo) + 1;
    // Checked before the first copy, so a sheet without room raises with its cells untouched.
    if (stage + n - 1 > (byRows ? kMaxRows : kMaxColumns))
        qel::Raise(1004, "Range", "Sort method of Range class failed");
    auto lineRange = [&](long line) {
        return byRows ? ws.Range(ws.Cells(line, a.col1), ws.Cells(line, a.col2))
                      : ws.Range(ws.Cells(a.row1, line), ws.Cells(a.row2, line));
    };
    std::vector<long> oldLines;
    for (size_t i = 0; i < plan.size(); ++i) {
        // With first 2 and plan 1, 2, 0, rows 3, 4, 2 are staged in that order; oldLines[i] is the
        // former place of line first + i.
        long from = first + static_cast<long>(plan[i]);
        oldLines.push_back(from);
        lineRange(from).Copy(lineRange(stage + static_cast<long>(i)));
    }
    Range staged = byRows ? ws.Range(ws.Cells(stage, a.col1), ws.Cells(stage + n - 1, a.col2))
                          : ws.Range(ws.Cells(a.row1, stage), ws.Cells(a.row2, stage + n - 1));
    staged.Copy(byRows ? ws.Cells(first, a.col1) : ws.Cells(a.row1, first));
    staged.Clear();
    Area band = byRows ? Area{first, a.col1, last, a.col2} : Area{a.row1, first, a.row2, last};
    if (moved) moved(band, oldLines, staged.AreaList().front());
}

} // namespace qelxl
