// The cell store.
#include "store/store.h"

#include <algorithm>

namespace qelxl::detail {

// ---------------------------------------------------------------- line maps

namespace {
// Lookups by search after an edit before the flat tables are built: enough
// that building them costs no more than the searches did.
long FlattenAfter(long mapped) {
    return mapped / 8 + 64;
}
} // namespace

long LineMap::Search(long x, bool fromPhys) const {
    const std::vector<Piece>& list = fromPhys ? byPhys_ : pieces_;
    auto it = std::upper_bound(list.begin(), list.end(), x,
                               [&](long v, const Piece& p) { return v < (fromPhys ? p.phys : p.log); });
    --it;
    long result = fromPhys ? it->log + (x - it->phys) : it->phys + (x - it->log);
    if (++searches_ > FlattenAfter(mapped_)) {
        toPhys_.resize(static_cast<size_t>(mapped_));
        toLog_.resize(static_cast<size_t>(mapped_));
        for (const Piece& p : pieces_)
            for (long k = 0; k < p.len; ++k) {
                toPhys_[p.log + k - 1] = static_cast<int32_t>(p.phys + k);
                toLog_[p.phys + k - 1] = static_cast<int32_t>(p.log + k);
            }
        flat_ = true;
    }
    return result;
}

void LineMap::Split(std::vector<Piece>& pieces, long mapped, long at) {
    if (at < 2 || at > mapped) return;
    auto it = std::upper_bound(pieces.begin(), pieces.end(), at, [](long v, const Piece& p) { return v < p.log; });
    --it;
    if (it->log == at) return;
    Piece tail{at, it->phys + (at - it->log), it->len - (at - it->log)};
    it->len = at - it->log;
    pieces.insert(it + 1, tail);
}

void LineMap::Settle(std::vector<Piece> pieces, long mapped) {
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.log < b.log; });
    std::vector<Piece> joined;
    for (const Piece& p : pieces) {
        if (!joined.empty() && joined.back().log + joined.back().len == p.log &&
            joined.back().phys + joined.back().len == p.phys)
            joined.back().len += p.len;
        else
            joined.push_back(p);
    }
    // Lines at the end that map to themselves leave the mapped part; a map
    // that is all such lines is none.
    while (!joined.empty() && joined.back().log == joined.back().phys) {
        mapped = joined.back().log - 1;
        joined.pop_back();
    }
    if (joined.empty()) mapped = 0;
    std::vector<Piece> byPhys = joined;
    std::sort(byPhys.begin(), byPhys.end(), [](const Piece& a, const Piece& b) { return a.phys < b.phys; });
    // Everything that needs memory is made: the map changes at once, or not
    // at all when memory ran out before.
    pieces_.swap(joined);
    byPhys_.swap(byPhys);
    mapped_ = mapped;
    flat_ = false;
    searches_ = 0;
}

void LineMap::Insert(long first, long count, long used) {
    if (first > used || count <= 0) return; // only empty lines move: nothing changes
    const long n = used + count, tail = n - count + 1;
    std::vector<Piece> pieces = pieces_;
    long mapped = mapped_;
    if (n > mapped) {
        pieces.push_back({mapped + 1, mapped + 1, n - mapped});
        mapped = n;
    }
    Split(pieces, mapped, first), Split(pieces, mapped, tail), Split(pieces, mapped, n + 1);
    // The empty physical lines after `used` come in at `first`; the lines
    // from `first` on move down.
    for (Piece& p : pieces) {
        if (p.log >= tail && p.log <= n)
            p.log += first - tail;
        else if (p.log >= first && p.log < tail)
            p.log += count;
    }
    Settle(std::move(pieces), mapped);
}

std::vector<long> LineMap::Delete(long first, long last, long used) {
    std::vector<Piece> pieces = pieces_;
    long mapped = mapped_;
    if (used > mapped) {
        pieces.push_back({mapped + 1, mapped + 1, used - mapped});
        mapped = used;
    }
    Split(pieces, mapped, first), Split(pieces, mapped, last + 1), Split(pieces, mapped, used + 1);
    const long d = last - first + 1;
    std::vector<long> removed;
    for (Piece& p : pieces) {
        if (p.log >= first && p.log <= last) {
            for (long k = 0; k < p.len; ++k)
                removed.push_back(p.phys + k);
            p.log += used - d + 1 - first;
        } else if (p.log > last && p.log <= used) {
            p.log -= d;
        }
    }
    Settle(std::move(pieces), mapped);
    return removed;
}

// ---------------------------------------------------------------- store

void SheetStore::CopyFrom(const SheetStore& src) {
    rows = src.rows;
    cols = src.cols;
    texts = src.texts;
    freeTexts = src.freeTexts;
    lockedDefault = src.lockedDefault;
    standardHeight = src.standardHeight;
    standardWidth = src.standardWidth;
    runs = src.runs;
    selection = src.selection;
    activeRow = src.activeRow;
    activeCol = src.activeCol;
    rowInfo_ = src.rowInfo_;
    colInfo_ = src.colInfo_;
    rowTotals_.stale = colTotals_.stale = true;
    ++lineRevision_;
    usedRows_ = src.usedRows_;
    usedCols_ = src.usedCols_;
    readRows_ = src.readRows_;
    readCols_ = src.readCols_;
    columns_.clear();
    columns_.resize(src.columns_.size());
    for (size_t c = 0; c < src.columns_.size(); ++c) {
        const auto& from = src.columns_[c].blocks;
        auto& to = columns_[c].blocks;
        to.resize(from.size());
        for (size_t b = 0; b < from.size(); ++b)
            if (from[b]) to[b] = std::make_unique<Block>(*from[b]);
    }
}

Cell& SheetStore::AtPhys(long prow, long pcol) {
    if (static_cast<size_t>(pcol) > columns_.size()) columns_.resize(static_cast<size_t>(pcol));
    auto& bl = columns_[pcol - 1].blocks;
    size_t b = static_cast<size_t>(prow - 1) >> kBlockBits;
    if (b >= bl.size()) bl.resize(b + 1);
    if (!bl[b]) bl[b] = std::make_unique<Block>();
    return bl[b]->AtRow(prow);
}

LineInfo& SheetStore::LineAt(bool rowLines, long line) {
    long& used = rowLines ? usedRows_ : usedCols_;
    if (line > used) used = line;
    return (rowLines ? rowInfo_ : colInfo_)[(rowLines ? rows : cols).Phys(line)];
}

void SheetStore::EraseLine(bool rowLines, long line) {
    auto& info = rowLines ? rowInfo_ : colInfo_;
    auto it = info.find((rowLines ? rows : cols).Phys(line));
    if (it == info.end()) return;
    if (!(it->second == LineInfo{})) ++lineRevision_;
    KeepExtent(rowLines, line, it->second, LineInfo{});
    info.erase(it);
}

namespace {
// A line's own points in the kept sums (none when hidden or of the standard
// size), and whether it is off the standard size.
double OwnPoints(bool rowLines, const LineInfo& li) {
    if (li.hidden || li.size < 0) return 0;
    return rowLines ? li.size : WidthPoints(li.size);
}
bool OwnSize(const LineInfo& li) {
    return li.hidden || li.size >= 0;
}
} // namespace

void SheetStore::NoteSize(bool rowLines, long line, const LineInfo& li) {
    KeptTotals& kept = rowLines ? rowTotals_ : colTotals_;
    if (!kept.stale) kept.totals.Set(line, OwnPoints(rowLines, li), OwnSize(li));
}

const LineTotals& SheetStore::Totals(bool rowLines) const {
    KeptTotals& kept = rowLines ? rowTotals_ : colTotals_;
    if (kept.stale) {
        kept.totals.Rebuild([&](auto put) {
            ForEachLine(rowLines,
                        [&](long line, const LineInfo& li) { put(line, OwnPoints(rowLines, li), OwnSize(li)); });
        });
        kept.stale = false;
    }
    return kept.totals;
}

double SheetStore::Extent(bool rowLines, long first, long last) const {
    if (last < first) return 0;
    const double standard = rowLines ? standardHeight : WidthPoints(standardWidth);
    // A short span is summed line by line, as cheap; in the same units as the
    // kept sums, so that both give a span the same points.
    LineTotals::Sum sum;
    constexpr long kShortSpan = 32;
    if (last - first < kShortSpan) {
        for (long line = first; line <= last; ++line)
            if (const LineInfo* li = Line(rowLines, line); li && OwnSize(*li)) {
                sum.points += LineTotals::ToUnits(OwnPoints(rowLines, *li));
                ++sum.own;
            }
    } else {
        const LineTotals& totals = Totals(rowLines);
        const LineTotals::Sum before = totals.Upto(first - 1), upto = totals.Upto(last);
        sum.points = upto.points - before.points;
        sum.own = upto.own - before.own;
    }
    return LineTotals::ToPoints(sum.points) + standard * static_cast<double>(last - first + 1 - sum.own);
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
    if (!runs.empty()) runs.erase(slot);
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

void SheetStore::PutConstant(Cell& cell, const Variant& v) {
    if (v.IsDouble())
        cell.type = VT::Number, cell.num = v.AsDouble();
    else if (v.IsBool())
        cell.type = VT::Bool, cell.num = v.AsBool() ? 1 : 0;
    else if (v.IsError())
        cell.type = VT::Error, cell.num = v.AsError().code;
    else if (v.IsString())
        cell.type = VT::Text, cell.aux = AddText(v.AsString());
}

Area SheetStore::Used() const {
    // The columns holding a used cell, each looked at up to its first one.
    std::vector<long> held; // physical columns
    long col1 = 0, col2 = 0;
    size_t blocks = 0;
    for (size_t c = 0; c < columns_.size(); ++c) {
        const auto& bl = columns_[c].blocks;
        blocks = std::max(blocks, bl.size());
        const bool any = std::any_of(bl.begin(), bl.end(), [&](const std::unique_ptr<Block>& b) {
            return b && std::any_of(b->cells.begin(), b->cells.end(), [&](const Cell& cell) {
                       ++usedVisits_;
                       return cell.Used();
                   });
        });
        if (!any) continue;
        held.push_back(static_cast<long>(c + 1));
        const long col = cols.Logical(static_cast<long>(c + 1));
        col1 = col1 ? std::min(col1, col) : col;
        col2 = std::max(col2, col);
    }
    if (held.empty()) return Area{1, 1, 1, 1};
    auto usedAt = [&](long prow) {
        return std::any_of(held.begin(), held.end(), [&](long pc) {
            ++usedVisits_;
            const Cell* cell = FindPhys(prow, pc);
            return cell && cell->Used();
        });
    };
    auto stored = [&](long row) {
        const size_t b = static_cast<size_t>(row - 1) >> kBlockBits;
        return std::any_of(held.begin(), held.end(), [&](long pc) {
            const auto& bl = columns_[static_cast<size_t>(pc - 1)].blocks;
            return b < bl.size() && bl[b];
        });
    };
    // The first and the last row holding one. Lines past the mapped ones are
    // their own physical lines, so a block no held column stores is passed
    // over whole there.
    const long mapped = rows.Mapped();
    const long end = std::max(static_cast<long>(blocks) * kBlockRows, mapped);
    long row1 = 0, row2 = 0;
    for (long r = 1; r <= mapped && !row1; ++r)
        if (usedAt(rows.Phys(r))) row1 = r;
    for (long r = mapped + 1; r <= end && !row1;)
        if (!stored(r))
            r = ((r - 1) / kBlockRows + 1) * kBlockRows + 1;
        else if (usedAt(r))
            row1 = r;
        else
            ++r;
    for (long r = end; r > mapped && !row2;)
        if (!stored(r))
            r = (r - 1) / kBlockRows * kBlockRows;
        else if (usedAt(r))
            row2 = r;
        else
            --r;
    for (long r = mapped; r >= 1 && !row2; --r)
        if (usedAt(rows.Phys(r))) row2 = r;
    return Area{row1, col1, row2, col2};
}

void SheetStore::InsertLines(bool rowLines, long first, long count) {
    long& used = rowLines ? usedRows_ : usedCols_;
    long& read = rowLines ? readRows_ : readCols_;
    // Lines pushed past the end hold nothing (the caller made sure), and what
    // read them is being re-entered in the graph.
    const long span = std::min(std::max(used, read), (rowLines ? kMaxRows : kMaxColumns) - count);
    if (first > span) return;
    // The map changes whole or not at all; what follows needs no memory but
    // the kept sums', which are made again should it run out.
    (rowLines ? rows : cols).Insert(first, count, span);
    ++lineRevision_;
    MoveTotals(rowLines, [&](LineTotals& totals) { totals.Insert(first, count, span); });
    if (first <= used) used += count;
    if (first <= read) read = std::min(read + count, rowLines ? kMaxRows : kMaxColumns);
}

std::vector<long> SheetStore::DeleteLines(bool rowLines, long first, long last) {
    long& used = rowLines ? usedRows_ : usedCols_;
    long& read = rowLines ? readRows_ : readCols_;
    const long span = std::max(used, read);
    if (first > span) return {};
    last = std::min(last, span);
    // Room to free the texts left on the deleted lines and the map's new
    // order come first: once the map changes, nothing more needs memory but
    // the kept sums', which are made again should it run out.
    LineMap& map = rowLines ? rows : cols;
    std::size_t freed = 0;
    ForEachOnLines(rowLines, first, last, [&](long, long, const Cell& cell) { freed += cell.type == VT::Text; });
    freeTexts.reserve(freeTexts.size() + freed);
    std::vector<long> removed = map.Delete(first, last, span);
    ++lineRevision_;
    MoveTotals(rowLines, [&](LineTotals& totals) { totals.Delete(first, last, span); });
    auto& info = rowLines ? rowInfo_ : colInfo_;
    for (long p : removed) {
        info.erase(p);
        // Whatever is left on the line (texts, attributes) goes with it.
        if (rowLines) {
            for (size_t c = 0; c < columns_.size(); ++c)
                if (Cell* cell = FindPhys(p, static_cast<long>(c + 1))) {
                    if (cell->type == VT::Text) FreeText(cell->aux);
                    *cell = Cell{};
                }
        } else if (static_cast<size_t>(p) <= columns_.size()) {
            for (auto& b : columns_[p - 1].blocks)
                if (b)
                    for (Cell& cell : b->cells)
                        if (cell.type == VT::Text) FreeText(cell.aux);
            columns_[p - 1].blocks.clear();
        }
    }
    const long d = last - first + 1;
    if (first <= used) used = std::max(first - 1, used - d);
    if (first <= read) read = std::max(first - 1, read - d);
    return removed;
}

} // namespace qelxl::detail
