#include "qel/sheet/cellformat.h"

#include "qel/error.h"

#include <algorithm>
#include <cstdlib>

namespace qelxl {

namespace {

constexpr std::array<long, 56> kDefaultColors = {
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(0, 0, 255),
    RGB(255, 255, 0),   RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(128, 0, 0),     RGB(0, 128, 0),
    RGB(0, 0, 128),     RGB(128, 128, 0),   RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(153, 153, 255), RGB(153, 51, 102),  RGB(255, 255, 204), RGB(204, 255, 255),
    RGB(102, 0, 102),   RGB(255, 128, 128), RGB(0, 102, 204),   RGB(204, 204, 255), RGB(0, 0, 128),
    RGB(255, 0, 255),   RGB(255, 255, 0),   RGB(0, 255, 255),   RGB(128, 0, 128),   RGB(128, 0, 0),
    RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(0, 204, 255),   RGB(204, 255, 255), RGB(204, 255, 204),
    RGB(255, 255, 153), RGB(153, 204, 255), RGB(255, 153, 204), RGB(204, 153, 255), RGB(255, 204, 153),
    RGB(51, 102, 255),  RGB(51, 204, 204),  RGB(153, 204, 0),   RGB(255, 204, 0),   RGB(255, 153, 0),
    RGB(255, 102, 0),   RGB(102, 102, 153), RGB(150, 150, 150), RGB(0, 51, 102),    RGB(51, 153, 102),
    RGB(0, 51, 0),      RGB(51, 51, 0),     RGB(153, 51, 0),    RGB(153, 51, 102),  RGB(51, 51, 153),
    RGB(51, 51, 51)};

void CheckIndex(long index) {
    if (index < 1 || index > 56) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
}

bool WholeRows(const Area& a) {
    return a.col1 == 1 && a.col2 == kMaxColumns;
}
bool WholeCols(const Area& a) {
    return a.row1 == 1 && a.row2 == kMaxRows;
}

} // namespace

Palette::Palette() {
    ResetColors();
}
long Palette::DefaultColor(long index) {
    CheckIndex(index);
    return kDefaultColors[static_cast<size_t>(index - 1)];
}
long Palette::Colors(long index) const {
    CheckIndex(index);
    return colors_[static_cast<size_t>(index - 1)];
}
void Palette::SetColors(long index, long color) {
    CheckIndex(index);
    colors_[static_cast<size_t>(index - 1)] = color & 0xFFFFFF;
}
void Palette::ResetColors() {
    colors_ = kDefaultColors;
}
long Palette::NearestIndex(long color) const {
    auto part = [](long c, int shift) { return (c >> shift) & 0xFF; };
    long best = 1, bestD = -1;
    for (long i = 0; i < 56; ++i) {
        long d = 0;
        for (int s : {0, 8, 16}) {
            long x = part(color, s) - part(colors_[static_cast<size_t>(i)], s);
            d += x * x;
        }
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i + 1;
        }
    }
    return best;
}

std::string FontFormat::FontStyle() const {
    if (Bold && Italic) return "Bold Italic";
    if (Bold) return "Bold";
    if (Italic) return "Italic";
    return "Regular";
}
void FontFormat::SetFontStyle(std::string_view style) {
    std::string s;
    for (char c : style)
        s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "regular" || s == "normal")
        Bold = Italic = false;
    else if (s == "bold")
        Bold = true, Italic = false;
    else if (s == "italic" || s == "oblique")
        Bold = false, Italic = true;
    else if (s == "bold italic" || s == "bold oblique")
        Bold = Italic = true;
    else
        qel::Raise(1004, "Font", "Unable to set the FontStyle property of the Font class");
}
namespace {
// Fonts and borders: an index picks a palette colour; automatic (or 0) means the default black.
long IndexOf(bool automatic, long color, const Palette& p) {
    return automatic ? xlColorIndexAutomatic : p.NearestIndex(color);
}
void SetByIndex(long index, const Palette& p, long& color, bool& automatic) {
    bool isAutomatic = index == xlColorIndexAutomatic || index == 0;
    color = isAutomatic ? 0 : p.Colors(index); // a bad index fails before anything changes
    automatic = isAutomatic;
}
} // namespace

long FontFormat::ColorIndex(const Palette& p) const {
    return IndexOf(AutomaticColor, Color, p);
}
void FontFormat::SetColorIndex(long index, const Palette& p) {
    SetByIndex(index, p, Color, AutomaticColor);
}

long InteriorFormat::ColorIndex(const Palette& p) const {
    return Pattern == xlNone ? xlColorIndexNone : p.NearestIndex(Color);
}
void InteriorFormat::SetColorIndex(long index, const Palette& p) {
    if (index == xlColorIndexNone || index == 0) {
        Pattern = xlNone;
        Color = RGB(255, 255, 255);
        return;
    }
    if (index == xlColorIndexAutomatic) index = 2;
    Color = p.Colors(index);
    if (Pattern == xlNone || Pattern == xlAutomatic) Pattern = xlSolid;
}

long BorderFormat::ColorIndex(const Palette& p) const {
    return IndexOf(AutomaticColor, Color, p);
}
void BorderFormat::SetColorIndex(long index, const Palette& p) {
    // No colour is no line.
    if (index == xlColorIndexNone) {
        LineStyle = xlLineStyleNone;
        return;
    }
    SetByIndex(index, p, Color, AutomaticColor);
}

BorderFormat& CellFormat::Border(long index) {
    if (index < xlDiagonalDown || index > xlEdgeRight) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return Borders[static_cast<size_t>(index - xlDiagonalDown)];
}
const BorderFormat& CellFormat::Border(long index) const {
    return const_cast<CellFormat*>(this)->Border(index);
}

bool AdjustSpan(long& start, long& end, long first, long count, bool grow) {
    if (count > 0) {
        if (start >= first) {
            start += count;
            end += count;
        } else if (end >= first && grow) {
            end += count;
        }
        return true;
    }
    long n = -count, last = first + n - 1;
    long ns = start < first ? start : (start > last ? start - n : first);
    long ne = end < first ? end : (end > last ? end - n : first - 1);
    if (ne < ns) return false;
    start = ns;
    end = ne;
    return true;
}

void SteadyCell(const StructuralEdit& e, long& row, long& col) {
    row = col = 1;
    long& line = e.kind == StructuralEdit::Rows ? row : col;
    if (e.count < 0 && e.first == 1) line = 1 - e.count;
}

bool AdjustArea(Area& a, const StructuralEdit& e) {
    bool rows = e.kind == StructuralEdit::Rows;
    long bandLast = e.bandLast > 0 ? e.bandLast : (rows ? kMaxColumns : kMaxRows);
    long lo = rows ? a.col1 : a.row1, hi = rows ? a.col2 : a.row2;
    if (lo < e.bandFirst || hi > bandLast) return true; // outside or across the band: untouched
    long& s = rows ? a.row1 : a.col1;
    long& t = rows ? a.row2 : a.col2;
    long limit = rows ? kMaxRows : kMaxColumns;
    if (!AdjustSpan(s, t, e.first, e.count, true)) return false;
    if (s > limit) return false;
    t = std::min(t, limit);
    return true;
}

const CellFormat& FormatGrid::At(long row, long col) const {
    if (auto it = cells_.find({row, col}); it != cells_.end()) return it->second;
    if (auto it = rows_.find(row); it != rows_.end()) return it->second;
    if (auto it = cols_.find(col); it != cols_.end()) return it->second;
    return default_;
}

CellFormat& FormatGrid::Own(long row, long col) {
    auto it = cells_.find({row, col});
    if (it != cells_.end()) return it->second;
    CellFormat f = At(row, col);
    return cells_.emplace(Key{row, col}, std::move(f)).first->second;
}
CellFormat& FormatGrid::RowOwn(long row) {
    auto it = rows_.find(row);
    if (it != rows_.end()) return it->second;
    return rows_.emplace(row, default_).first->second;
}
CellFormat& FormatGrid::ColOwn(long col) {
    auto it = cols_.find(col);
    if (it != cols_.end()) return it->second;
    return cols_.emplace(col, default_).first->second;
}

void FormatGrid::Apply(const Area& a, const std::function<void(CellFormat&)>& f) {
    bool wr = WholeRows(a), wc = WholeCols(a);
    if (wr && wc) {
        f(default_);
        for (auto& [k, v] : rows_)
            f(v);
        for (auto& [k, v] : cols_)
            f(v);
        for (auto& [k, v] : cells_)
            f(v);
        return;
    }
    if (wr || wc) {
        // Line formats first, then cells that override them (and, for rows,
        // crossings with formatted columns, which would otherwise win).
        if (wr) {
            for (auto& [c, cf] : cols_)
                for (long r = a.row1; r <= a.row2; ++r)
                    Own(r, c);
            for (long r = a.row1; r <= a.row2; ++r)
                f(RowOwn(r));
        } else {
            for (long c = a.col1; c <= a.col2; ++c)
                f(ColOwn(c));
        }
        for (auto& [k, v] : cells_)
            if (k.first >= a.row1 && k.first <= a.row2 && k.second >= a.col1 && k.second <= a.col2) f(v);
        return;
    }
    for (long r = a.row1; r <= a.row2; ++r)
        for (long c = a.col1; c <= a.col2; ++c)
            f(Own(r, c));
}

void FormatGrid::SetBorder(const Area& a, long index, const BorderFormat& b) {
    ModifyBorder(a, index, [&](BorderFormat& x) { x = b; });
}

void FormatGrid::AddFormatCondition(const Area& a, std::shared_ptr<const FormatCondition> rule) {
    Condition c{a, std::move(rule), 0, 0};
    if (c.rule) {
        c.dRow = c.rule->OriginRow - a.row1;
        c.dCol = c.rule->OriginCol - a.col1;
    }
    conditions_.push_back(std::move(c));
}

long FormatGrid::FormatConditionCount(const Area& a) const {
    long n = 0;
    for (const Condition& c : conditions_)
        if (Overlaps(c.area, a)) ++n;
    return n;
}

void FormatGrid::DeleteFormatConditions(const Area& a) {
    std::erase_if(conditions_, [&](const Condition& c) { return Overlaps(c.area, a); });
}

std::vector<FormatGrid::PlacedCondition> FormatGrid::FormatConditionsAt(long row, long col) const {
    std::vector<PlacedCondition> out;
    for (const Condition& c : conditions_)
        if (c.rule && Holds(c.area, row, col))
            out.push_back({c.area, c.rule.get(), c.area.row1 + c.dRow, c.area.col1 + c.dCol});
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.rule->Priority < b.rule->Priority; });
    return out;
}

namespace {
// The cell edges that make up border `index` of an area: edges of its outer
// cells, inside lines as the right or bottom edges of the inner ones.
void BorderCells(const Area& a, long index, const std::function<void(long row, long col, long which)>& f) {
    switch (index) {
    case xlDiagonalDown:
    case xlDiagonalUp:
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                f(r, c, index);
        break;
    case xlEdgeLeft:
    case xlEdgeRight:
        for (long r = a.row1; r <= a.row2; ++r)
            f(r, index == xlEdgeLeft ? a.col1 : a.col2, index);
        break;
    case xlEdgeTop:
    case xlEdgeBottom:
        for (long c = a.col1; c <= a.col2; ++c)
            f(index == xlEdgeTop ? a.row1 : a.row2, c, index);
        break;
    case xlInsideVertical:
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c < a.col2; ++c)
                f(r, c, xlEdgeRight);
        break;
    case xlInsideHorizontal:
        for (long r = a.row1; r < a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                f(r, c, xlEdgeBottom);
        break;
    default:
        qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    }
}
} // namespace

void FormatGrid::ModifyBorder(const Area& a, long index, const std::function<void(BorderFormat&)>& b) {
    auto set = [&](long r, long c, long which) {
        if (r < 1 || c < 1 || r > kMaxRows || c > kMaxColumns) return;
        b(Own(r, c).Border(which));
    };
    // An edge is shared with the neighbouring cell, which shows it as its own
    // opposite edge.
    BorderCells(a, index, [&](long r, long c, long which) {
        set(r, c, which);
        switch (which) {
        case xlEdgeLeft:
            set(r, c - 1, xlEdgeRight);
            break;
        case xlEdgeRight:
            set(r, c + 1, xlEdgeLeft);
            break;
        case xlEdgeTop:
            set(r - 1, c, xlEdgeBottom);
            break;
        case xlEdgeBottom:
            set(r + 1, c, xlEdgeTop);
            break;
        }
    });
}

void FormatGrid::BorderAround(const Area& a, long lineStyle, long weight, long colorIndex, const Palette& p) {
    BorderFormat b;
    b.LineStyle = lineStyle;
    b.Weight = weight;
    b.SetColorIndex(colorIndex, p);
    for (long i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight})
        SetBorder(a, i, b);
}

std::optional<BorderFormat> FormatGrid::Border(const Area& a, long index) const {
    std::optional<BorderFormat> seen;
    bool mixed = false;
    BorderCells(index == xlDiagonalDown || index == xlDiagonalUp ? Area{a.row1, a.col1, a.row1, a.col1} : a,
                index, [&](long r, long c, long which) {
                    const BorderFormat& b = At(r, c).Border(which);
                    if (!seen)
                        seen = b;
                    else if (!(*seen == b))
                        mixed = true;
                });
    if (mixed) return std::nullopt;
    return seen ? seen : BorderFormat{};
}

void FormatGrid::ClearFormats(const Area& a) {
    // Only the rows of `a` are visited.
    for (auto it = cells_.lower_bound({a.row1, a.col1}); it != cells_.end() && it->first.first <= a.row2;)
        it = it->first.second >= a.col1 && it->first.second <= a.col2 ? cells_.erase(it) : std::next(it);
    if (WholeRows(a)) rows_.erase(rows_.lower_bound(a.row1), rows_.upper_bound(a.row2));
    if (WholeCols(a)) cols_.erase(cols_.lower_bound(a.col1), cols_.upper_bound(a.col2));
}

void FormatGrid::Merge(const Area& a, bool across) {
    if (across && a.row1 != a.row2) {
        for (long r = a.row1; r <= a.row2; ++r)
            Merge(Area{r, a.col1, r, a.col2}, false);
        return;
    }
    Area m = a;
    // Overlapped merged areas join the new one.
    bool grew = true;
    while (grew) {
        grew = false;
        for (auto it = merges_.begin(); it != merges_.end();) {
            if (Overlaps(*it, m)) {
                m = Area{std::min(m.row1, it->row1), std::min(m.col1, it->col1), std::max(m.row2, it->row2),
                         std::max(m.col2, it->col2)};
                it = merges_.erase(it);
                grew = true;
            } else
                ++it;
        }
    }
    if (m.row1 == m.row2 && m.col1 == m.col2) return;
    merges_.push_back(m);
}

void FormatGrid::UnMerge(const Area& a) {
    if (merges_.Meeting(a).empty()) return; // keeps the index
    merges_.erase(
        std::remove_if(merges_.begin(), merges_.end(), [&](const Area& m) { return Overlaps(m, a); }),
        merges_.end());
}

Area FormatGrid::MergeArea(long row, long col) const {
    std::vector<Area> found = merges_.Meeting(Area{row, col, row, col});
    return found.empty() ? Area{row, col, row, col} : found.front();
}

bool FormatGrid::MergeCells(long row, long col) const {
    Area m = MergeArea(row, col);
    return m.row1 != m.row2 || m.col1 != m.col2;
}

bool FormatGrid::EditSplitsMerge(const StructuralEdit& e) const {
    bool rows = e.kind == StructuralEdit::Rows;
    long bandLast = e.bandLast > 0 ? e.bandLast : (rows ? kMaxColumns : kMaxRows);
    if (e.bandFirst <= 1 && bandLast >= (rows ? kMaxColumns : kMaxRows))
        return false; // whole lines cut nothing
    // Partly in the band and reaching the edit's first line or further: the
    // edit moves part of it. Such areas meet the part of the band from there on.
    Area from = rows ? Area{e.first, e.bandFirst, kMaxRows, bandLast}
                     : Area{e.bandFirst, e.first, bandLast, kMaxColumns};
    for (const Area& m : merges_.Meeting(from)) {
        long lo = rows ? m.col1 : m.row1, hi = rows ? m.col2 : m.row2;
        if (lo < e.bandFirst || hi > bandLast) return true;
    }
    return false;
}

long FormatGrid::LastLine(bool rows) const {
    long last = 0;
    for (const auto& [k, v] : cells_)
        last = std::max(last, rows ? k.first : k.second);
    const auto& lines = rows ? rows_ : cols_;
    if (!lines.empty()) last = std::max(last, lines.rbegin()->first);
    for (const Area& m : merges_)
        last = std::max(last, rows ? m.row2 : m.col2);
    return last;
}

long FormatGrid::LastColumnIn(long row) const {
    long last = cols_.empty() ? 0 : cols_.rbegin()->first;
    auto it = cells_.lower_bound({row + 1, 0});
    if (it != cells_.begin() && std::prev(it)->first.first == row)
        last = std::max(last, std::prev(it)->first.second);
    for (const Area& m : merges_.Meeting(Area{row, 1, row, kMaxColumns}))
        last = std::max(last, m.col2);
    return last;
}

std::optional<Area> FormatGrid::Extent() const {
    std::optional<Area> out;
    auto add = [&](const Area& a) {
        if (!out) {
            out = a;
            return;
        }
        out->row1 = std::min(out->row1, a.row1), out->col1 = std::min(out->col1, a.col1);
        out->row2 = std::max(out->row2, a.row2), out->col2 = std::max(out->col2, a.col2);
    };
    for (const auto& [k, v] : cells_)
        add(Area{k.first, k.second, k.first, k.second});
    for (const Area& m : merges_)
        add(m);
    return out;
}

void FormatGrid::OnStructuralEdit(const StructuralEdit& e) {
    bool rows = e.kind == StructuralEdit::Rows;
    long bandLast = e.bandLast > 0 ? e.bandLast : (rows ? kMaxColumns : kMaxRows);
    long limit = rows ? kMaxRows : kMaxColumns;
    // Cells on lines before the edit stay; for a row edit they are all those
    // ordered before the edit's first row, which are not visited.
    auto it = rows ? cells_.lower_bound({e.first, 0}) : cells_.begin();
    std::vector<decltype(cells_)::node_type> moved;
    while (it != cells_.end()) {
        const Key& k = it->first;
        long line = rows ? k.first : k.second, cross = rows ? k.second : k.first;
        if (line < e.first || cross < e.bandFirst || cross > bandLast) {
            ++it;
            continue;
        }
        auto node = cells_.extract(it++);
        long s = line, t = line;
        if (!AdjustSpan(s, t, e.first, e.count, false) || s > limit) continue;
        (rows ? node.key().first : node.key().second) = s;
        moved.push_back(std::move(node));
    }
    for (auto& node : moved)
        cells_.insert(std::move(node));
    bool whole = e.bandFirst <= 1 && bandLast >= (rows ? kMaxColumns : kMaxRows);
    if (whole) {
        auto& lines = rows ? rows_ : cols_;
        std::vector<std::map<long, CellFormat>::node_type> shifted;
        for (auto j = lines.lower_bound(e.first); j != lines.end();) {
            auto node = lines.extract(j++);
            long s = node.key(), t = s;
            if (!AdjustSpan(s, t, e.first, e.count, false) || s > limit) continue;
            node.key() = s;
            shifted.push_back(std::move(node));
        }
        for (auto& node : shifted)
            lines.insert(std::move(node));
    }
    std::vector<Area> kept;
    for (Area m : merges_.List())
        if (AdjustArea(m, e) && (m.row1 != m.row2 || m.col1 != m.col2)) kept.push_back(m);
    if (kept != merges_.List()) merges_.swap(kept);
    std::erase_if(conditions_, [&](Condition& c) { return !AdjustArea(c.area, e); });
}

void FormatGrid::CopyArea(const FormatGrid& src, const Area& from, long row, long col) {
    long dr = row - from.row1, dc = col - from.col1;
    Area to{from.row1 + dr, from.col1 + dc, from.row2 + dr, from.col2 + dc};
    if (to.row2 > kMaxRows || to.col2 > kMaxColumns)
        qel::Raise(1004, "Range", "Copy method of Range class failed");
    // Read everything first: src may be this grid. Only the source's rows are
    // visited, so a copy costs what it copies.
    std::vector<std::pair<Key, CellFormat>> cells;
    for (auto it = src.cells_.lower_bound({from.row1, from.col1});
         it != src.cells_.end() && it->first.first <= from.row2; ++it)
        if (it->first.second >= from.col1 && it->first.second <= from.col2)
            cells.push_back({{it->first.first + dr, it->first.second + dc}, it->second});
    std::vector<std::pair<long, CellFormat>> lines;
    bool wr = WholeRows(from), wc = WholeCols(from);
    if (wr && !wc)
        for (auto it = src.rows_.lower_bound(from.row1); it != src.rows_.end() && it->first <= from.row2;
             ++it)
            lines.push_back({it->first + dr, it->second});
    if (wc && !wr)
        for (auto it = src.cols_.lower_bound(from.col1); it != src.cols_.end() && it->first <= from.col2;
             ++it)
            lines.push_back({it->first + dc, it->second});
    std::vector<Area> merges;
    for (const Area& m : src.merges_.Meeting(from))
        if (m.row1 >= from.row1 && m.row2 <= from.row2 && m.col1 >= from.col1 && m.col2 <= from.col2)
            merges.push_back({m.row1 + dr, m.col1 + dc, m.row2 + dr, m.col2 + dc});
    // Cells of a small block without formats of their own take the source's line
    // formats.
    if (!wr && !wc && static_cast<double>(from.Rows()) * static_cast<double>(from.Columns()) <= 1e6)
        for (long r = from.row1; r <= from.row2; ++r)
            for (long c = from.col1; c <= from.col2; ++c)
                if (!src.cells_.count({r, c}) && !(src.At(r, c) == At(r + dr, c + dc)))
                    cells.push_back({{r + dr, c + dc}, src.At(r, c)});

    ClearFormats(to);
    UnMerge(to);
    for (auto& [k, v] : cells)
        cells_[k] = std::move(v);
    for (auto& [line, v] : lines)
        (wr ? rows_ : cols_)[line] = std::move(v);
    for (const Area& m : merges)
        merges_.push_back(m);
}

namespace {
constexpr int kMergeBlockBits = 8;
long MergeBlock(long row) {
    return (row - 1) >> kMergeBlockBits;
}
} // namespace

std::vector<Area> MergedAreaList::Meeting(const Area& a) const {
    if (!indexed_) {
        for (size_t i = 0; i < list_.size(); ++i)
            for (long b = MergeBlock(list_[i].row1); b <= MergeBlock(list_[i].row2); ++b)
                index_[b].push_back(i);
        indexed_ = true;
    }
    std::vector<Area> found;
    long first = MergeBlock(std::max(a.row1, 1L)), last = MergeBlock(std::max(a.row2, 1L));
    for (long b = first; b <= last; ++b) {
        auto it = index_.find(b);
        if (it == index_.end()) continue;
        for (size_t i : it->second) {
            const Area& m = list_[i];
            // An area spanning several blocks is taken in the first block that both share.
            if (Overlaps(m, a) && b == std::max(first, MergeBlock(m.row1))) found.push_back(m);
        }
    }
    return found;
}

} // namespace qelxl
