// The format objects of the sheet: the palette, font, fill and border
// records, spans and areas through structural edits, the rows of cell format
// records and the index of merged areas. The grid that holds them is in
// formatgrid.cpp.
#include "qel/sheet/cellformat.h"

#include "qel/sheet/editrecord.h"

#include "values/palette.h"

#include "qel/error.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace qelxl {

namespace {

// Palette indexes count from 1 to 56. Checking here before the callers subtract 1 matters, because
// index 0 would otherwise turn into a huge unsigned subscript.
void CheckIndex(long index) {
    if (index < 1 || index > 56) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
}

} // namespace

Palette::Palette() : colors_(detail::kDefaultPaletteColors) {}
long Palette::DefaultColor(long index) {
    CheckIndex(index);
    return detail::kDefaultPaletteColors[static_cast<size_t>(index - 1)];
}
long Palette::Colors(long index) const {
    CheckIndex(index);
    return colors_[static_cast<size_t>(index - 1)];
}
// Only the low 24 bits of the colour are stored, and the comparison uses the same mask, so writing
// the colour already held adds no undo step and no write.
void Palette::SetColors(long index, long color) {
    CheckIndex(index);
    long& entry = colors_[static_cast<size_t>(index - 1)];
    if (entry == (color & 0xFFFFFF)) return;
    // The old colour is captured before the entry is overwritten. Undoing goes through SetColors
    // again, which keeps the opposite step in its turn, so the undo can itself be undone.
    KeepUndo([this, index, was = entry] { SetColors(index, was); });
    entry = color & 0xFFFFFF;
    writes_.Count();
}
void Palette::ResetColors() {
    if (colors_ == detail::kDefaultPaletteColors) return;
    // One step holds the whole former table. Putting it back goes entry by entry through
    // SetColors, which skips the entries that already match.
    KeepUndo([this, was = colors_] {
        for (long i = 1; i <= 56; ++i)
            SetColors(i, was[static_cast<size_t>(i - 1)]);
    });
    colors_ = detail::kDefaultPaletteColors;
    writes_.Count();
}
// Sums the squared differences of the three colour bytes and keeps the smallest. The comparison is
// strict, so of two equally near entries the lower index wins. For 0x0000FF against an entry of
// 0x0000F0 the distance is 15 * 15 = 225; an exact match gives 0. A bestD of -1 means nothing has
// been measured yet.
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
// Matches without regard to case and takes "oblique" for italic, so FontStyle later answers
// "Italic" for it. An unknown style raises before either flag is touched.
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
// What is stored is the colour, not the index. A later palette change therefore leaves the
// format's colour alone, and ColorIndex searches for the nearest entry again, which may be a lower
// index holding the same colour.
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

// Without a pattern there is no fill, whatever Color still holds, so the pattern decides before
// the palette is searched.
long InteriorFormat::ColorIndex(const Palette& p) const {
    return Pattern == xlNone ? xlColorIndexNone : p.NearestIndex(Color);
}
// Here 0 means no fill, while for fonts and borders 0 means automatic.
void InteriorFormat::SetColorIndex(long index, const Palette& p) {
    if (index == xlColorIndexNone || index == 0) {
        Pattern = xlNone;
        Color = RGB(255, 255, 255);
        return;
    }
    // An automatic fill takes the colour of palette entry 2. The palette lookup comes before the
    // pattern is changed, so a bad index raises with the format as it was.
    if (index == xlColorIndexAutomatic) index = 2;
    Color = p.Colors(index);
    // A colour needs a pattern to show, so an unfilled cell becomes solid; a pattern chosen
    // earlier stays.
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
    // Only the colour is set here: LineStyle is left alone, so a border without a line does not
    // gain one.
    SetByIndex(index, p, Color, AutomaticColor);
}

BorderFormat& CellFormat::Border(long index) {
    // The border constants are consecutive from xlDiagonalDown to xlEdgeRight, and the subtraction
    // below maps the first of them to slot 0. The range must be checked before it.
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
    // An end inside the deleted lines is pulled to their edge. Deleting 4-6 from the span 5-8
    // gives ns = 4 and ne = 8 - 3 = 5. For the span 5-6 it gives ns = 4 and ne = 3, an empty span,
    // so start and end keep their values and the answer is false.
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

// The band limits the edit across its lines: columns for a row edit, rows for a column edit, with
// a bandLast of 0 reaching to the sheet's edge. On false the area is gone and must be dropped; its
// members may already have been shifted.
bool AdjustArea(Area& a, const StructuralEdit& e) {
    bool rows = e.kind == StructuralEdit::Rows;
    long bandLast = e.bandLast > 0 ? e.bandLast : (rows ? kMaxColumns : kMaxRows);
    long lo = rows ? a.col1 : a.row1, hi = rows ? a.col2 : a.row2;
    if (lo < e.bandFirst || hi > bandLast) return true; // outside or across the band: untouched
    long& s = rows ? a.row1 : a.col1;
    long& t = rows ? a.row2 : a.col2;
    long limit = rows ? kMaxRows : kMaxColumns;
    if (!AdjustSpan(s, t, e.first, e.count, true)) return false;
    // An insertion may push an area off the sheet. If its start has passed the last line nothing
    // is left of it; if only its end has, the area is cut at the limit.
    if (s > limit) return false;
    t = std::min(t, limit);
    return true;
}

// Cuts an area that straddles the band's edge into pieces wholly inside or wholly outside it,
// since AdjustArea leaves a straddling area untouched. With rows 4-5 deleted in columns 2-3, the
// area of rows 1-10 and columns 1-5 becomes five pieces: columns 1 and 4-5 at full height, and
// columns 2-3 as rows 1-3, 4-5 and 6-10.
std::vector<Area> PartedBy(const Area& a, const StructuralEdit& e) {
    const bool rows = e.kind == StructuralEdit::Rows;
    const long bandLast = e.bandLast > 0 ? e.bandLast : (rows ? kMaxColumns : kMaxRows);
    const long lo = rows ? a.col1 : a.row1, hi = rows ? a.col2 : a.row2;
    const long s = rows ? a.row1 : a.col1, t = rows ? a.row2 : a.col2;
    const bool across = lo < e.bandFirst || hi > bandLast;
    if (!across || hi < e.bandFirst || lo > bandLast || t < e.first) return {a};
    // Across the edit's lines, then along them (from, to on each).
    std::vector<std::pair<long, long>> cross, along;
    if (lo < e.bandFirst) cross.emplace_back(lo, e.bandFirst - 1);
    cross.emplace_back(std::max(lo, e.bandFirst), std::min(hi, bandLast));
    if (hi > bandLast) cross.emplace_back(bandLast + 1, hi);
    const long last = e.count < 0 ? e.first - e.count - 1 : e.first - 1; // the last deleted line
    if (s < e.first) along.emplace_back(s, e.first - 1);
    if (e.count < 0 && last >= std::max(s, e.first)) along.emplace_back(std::max(s, e.first), std::min(t, last));
    if (t > last) along.emplace_back(std::max(s, last + 1), t);
    std::vector<Area> out;
    for (const auto& [c1, c2] : cross)
        for (const auto& [l1, l2] : along) {
            const bool inBand = c1 >= e.bandFirst && c2 <= bandLast;
            // The first piece along the lines starts at s in every case, so this test lets exactly
            // one piece through for each strip beside the band.
            if (!inBand && l1 != s) continue; // beside the band the lines stay one piece
            const long l2all = inBand ? l2 : t;
            out.push_back(rows ? Area{l1, c1, l2all, c2} : Area{c1, l1, c2, l2all});
        }
    return out;
}

// ------------------------------------------------------------ records

CellRecords& CellRecords::operator=(const CellRecords& other) {
    if (this == &other) return *this;
    blocks_.clear();
    blocks_.reserve(other.blocks_.size());
    // The blocks are copied, but their rows hold shared pointers, so both tables refer to the same
    // format records until Alone copies one for writing. Blocks never used stay null.
    for (const auto& b : other.blocks_)
        blocks_.push_back(b ? std::make_unique<Block>(*b) : nullptr);
    count_ = other.count_;
    return *this;
}

// Rows lie in blocks of 1 << kBits, created only when make is set: the high bits of row - 1 choose
// the block and the low bits the row in it. A row below 1 gives null even with make, so callers
// that dereference the result at once need a row of at least 1.
CellRecords::Row* CellRecords::RowAt(long row, bool make) {
    if (row < 1) return nullptr;
    const size_t b = static_cast<size_t>(row - 1) >> kBits;
    if (b >= blocks_.size()) {
        if (!make) return nullptr;
        blocks_.resize(b + 1);
    }
    if (!blocks_[b]) {
        if (!make) return nullptr;
        blocks_[b] = std::make_unique<Block>();
    }
    return &blocks_[b]->rows[static_cast<size_t>(row - 1) & ((size_t{1} << kBits) - 1)];
}

// A row whose records were all erased stays in its block, so an empty row is reported like a
// missing one.
const CellRecords::Row* CellRecords::RowOf(long row) const {
    const Row* r = const_cast<CellRecords*>(this)->RowAt(row, false);
    return r && !r->empty() ? r : nullptr;
}

namespace {
// Finds the first entry at or after the column, which is also where a new one must go. It relies
// on the row being sorted by column, an order that each writer of a row has to keep.
template <class R> auto ColumnIn(R& row, long col) {
    return std::lower_bound(row.begin(), row.end(), col,
                            [](const auto& entry, long c) { return entry.first < c; });
}
} // namespace

// The pointer leads into the row's own vector, so it holds only until entries are inserted into or
// erased from that row.
const CellRecords::Shared* CellRecords::Record(long row, long col) const {
    Row* r = const_cast<CellRecords*>(this)->RowAt(row, false);
    if (!r) return nullptr;
    auto it = ColumnIn(*r, col);
    return it != r->end() && it->first == col ? &it->second : nullptr;
}

const CellFormat* CellRecords::Find(long row, long col) const {
    const Shared* f = Record(row, col);
    return f ? f->get() : nullptr;
}

namespace {
// The record made the holder's alone, copied when others share it.
CellFormat& Alone(CellRecords::Shared& f) {
    if (f.use_count() > 1) f = std::make_shared<CellFormat>(*f);
    return *f;
}
} // namespace

// Unshares the record even if the caller then only reads it. For plain reading the const overload
// is cheaper and keeps the sharing.
CellFormat* CellRecords::Find(long row, long col) {
    Shared* f = const_cast<Shared*>(Record(row, col));
    return f ? &Alone(*f) : nullptr;
}

// The format passed in is used only when the cell has no record; an existing one is returned with
// its own content, unshared and ready for changes.
CellFormat& CellRecords::Insert(long row, long col, const CellFormat& made) {
    Row& r = *RowAt(row, true);
    auto it = ColumnIn(r, col);
    if (it != r.end() && it->first == col) return Alone(it->second);
    ++count_;
    return *r.insert(it, {col, std::make_shared<CellFormat>(made)})->second;
}

// Puts the record in as it is, so several cells can share one. The count grows only for a column
// that had none.
void CellRecords::Set(long row, long col, Shared f) {
    Row& r = *RowAt(row, true);
    auto it = ColumnIn(r, col);
    if (it != r.end() && it->first == col) {
        it->second = std::move(f);
        return;
    }
    ++count_;
    r.insert(it, {col, std::move(f)});
}

// The entries must be sorted by column with no column twice. When they all lie to the right of
// what the row holds they are simply appended.
void CellRecords::SetRow(long row, Row entries) {
    if (entries.empty()) return;
    Row& r = *RowAt(row, true);
    if (r.empty() || r.back().first < entries.front().first) {
        // The size has to be read before the entries are moved away.
        count_ += entries.size();
        if (r.empty()) {
            r = std::move(entries);
            return;
        }
        r.insert(r.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        return;
    }
    // Both sorted by column: merged, the new record winning a column held twice.
    Row merged;
    merged.reserve(r.size() + entries.size());
    auto a = r.begin();
    for (auto& e : entries) {
        while (a != r.end() && a->first < e.first)
            merged.push_back(std::move(*a++));
        if (a != r.end() && a->first == e.first) ++a;
        merged.push_back(std::move(e));
    }
    merged.insert(merged.end(), std::make_move_iterator(a), std::make_move_iterator(r.end()));
    // Counts only the columns gained. Columns 1, 3, 5 merged with 3, 4 give 1, 3, 4, 5, so the
    // count grows by 4 - 3 = 1. The moved-from row still has its old size here, which is why this
    // precedes the assignment.
    count_ += merged.size() - r.size();
    r = std::move(merged);
}

// Calls f once for each distinct record, not for each cell: 1,000 cells sharing one record cost
// one call, share the changed record afterwards and are counted as 1,000. Since f works on a copy,
// cells outside the range that share the old record keep it.
size_t CellRecords::Change(const std::function<void(CellFormat&)>& f, long r1, long r2, long c1, long c2) {
    // By the record each cell held: the record as it was (kept alive, so that
    // its address stands for it to the end) and what it became.
    std::unordered_map<const CellFormat*, std::pair<Shared, Shared>> done;
    size_t cells = 0;
    ForEachRecord(
        [&](long, long, Shared& rec) {
            ++cells;
            auto [at, fresh] = done.try_emplace(rec.get());
            if (fresh) {
                at->second.first = rec;
                auto now = std::make_shared<CellFormat>(*rec);
                f(*now);
                at->second.second = std::move(now);
            }
            rec = at->second.second;
        },
        r1, r2, c1, c2);
    return cells;
}

// Both columns are included, hence the search for c2 + 1. The result is the number of records
// removed.
size_t CellRecords::Erase(long row, long c1, long c2) {
    Row* r = RowAt(row, false);
    if (!r) return 0;
    auto from = ColumnIn(*r, c1), to = ColumnIn(*r, c2 + 1);
    const size_t n = static_cast<size_t>(to - from);
    r->erase(from, to);
    count_ -= n;
    return n;
}

// Walks by block, so a range over the whole sheet costs little where nothing was ever stored. The
// inner loop is cut to the rows common to the range and the block.
void CellRecords::EraseIn(long r1, long r2, long c1, long c2) {
    const long first = std::max(r1, 1L);
    for (size_t b = static_cast<size_t>(first - 1) >> kBits; b < blocks_.size(); ++b) {
        if (!blocks_[b]) continue;
        const long base = static_cast<long>(b << kBits) + 1;
        if (base > r2) return;
        for (long i = std::max(first, base); i <= std::min(r2, base + (1L << kBits) - 1); ++i)
            Erase(i, c1, c2);
    }
}

// A negative count deletes the columns from first on and moves the rest left; a positive one moves
// them right and drops what passes limit. The result measures the work: one for each row touched,
// plus the records deleted and moved. With records in columns 2, 5, 6, 9, first 5 and count -2,
// columns 5 and 6 go, 9 becomes 7, and 4 is added.
size_t CellRecords::ShiftColumns(long r1, long r2, long first, long count, long limit) {
    size_t met = 0;
    const long from = std::max(r1, 1L);
    for (size_t b = static_cast<size_t>(from - 1) >> kBits; b < blocks_.size(); ++b) {
        if (!blocks_[b]) continue;
        const long base = static_cast<long>(b << kBits) + 1;
        if (base > r2) break;
        for (long i = std::max(from, base); i <= std::min(r2, base + (1L << kBits) - 1); ++i) {
            Row& r = blocks_[b]->rows[static_cast<size_t>(i - base)];
            if (r.empty() || r.back().first < first) continue;
            ++met;
            auto it = ColumnIn(r, first);
            if (count < 0) {
                auto gone = ColumnIn(r, first - count);
                const auto taken = gone - it;
                met += static_cast<size_t>(taken);
                count_ -= static_cast<size_t>(taken);
                it = r.erase(it, gone);
            }
            // Each record from here on moves by the same amount, so the row stays sorted and can
            // be searched again below.
            for (auto j = it; j != r.end(); ++j, ++met)
                j->first += count;
            // Sorted by column: whatever passed the last column is at the end.
            auto past = ColumnIn(r, limit + 1);
            count_ -= static_cast<size_t>(r.end() - past);
            r.erase(past, r.end());
        }
    }
    return met;
}

void CellRecords::Clear() {
    blocks_.clear();
    count_ = 0;
}

// ------------------------------------------------------------ merged areas

namespace {
constexpr int kMergeBlockBits = 4;
constexpr long kTallBlocks = 64; // areas over more blocks are kept apart
// Blocks are 16 rows high: rows 1 to 16 give 0, row 17 gives 1.
long MergeBlock(long row) {
    return (row - 1) >> kMergeBlockBits;
}
bool Tall(const Area& a) {
    return MergeBlock(a.row2) - MergeBlock(a.row1) + 1 > kTallBlocks;
}
} // namespace

// The index stores positions in list_, not areas. A tall area goes into one separate list, so that
// a merge over a whole column does not have to be entered in thousands of blocks.
void MergedAreaList::Index(size_t position) {
    const Area& a = list_[position];
    if (Tall(a)) {
        tall_.push_back(position);
        return;
    }
    for (long b = MergeBlock(a.row1); b <= MergeBlock(a.row2); ++b)
        blocks_[b].push_back(position);
}

// Finds the blocks from the area now at this position, so it must run before that place in list_
// is overwritten or removed.
void MergedAreaList::Unindex(size_t position) {
    auto drop = [&](std::vector<size_t>& v) {
        auto it = std::find(v.begin(), v.end(), position);
        visits_ += static_cast<uint64_t>(it - v.begin()) + 1;
        if (it == v.end()) return;
        *it = v.back();
        // The last entry fills the gap, so the order within a block is not kept.
        v.pop_back();
    };
    const Area& a = list_[position];
    if (Tall(a)) {
        drop(tall_);
        return;
    }
    for (long b = MergeBlock(a.row1); b <= MergeBlock(a.row2); ++b) {
        auto it = blocks_.find(b);
        if (it == blocks_.end()) continue;
        drop(it->second);
        if (it->second.empty()) blocks_.erase(it);
    }
}

void MergedAreaList::Add(const Area& a) {
    list_.push_back(a);
    Index(list_.size() - 1);
}

void MergedAreaList::Assign(std::vector<Area> areas) {
    list_.swap(areas);
    blocks_.clear();
    tall_.clear();
    for (size_t i = 0; i < list_.size(); ++i)
        Index(i);
}

std::vector<size_t> MergedAreaList::Positions(const Area& a) const {
    std::vector<size_t> found;
    const long first = MergeBlock(std::max(a.row1, 1L)), last = MergeBlock(std::max(a.row2, 1L));
    // The blocks are in row order. An area of rows 10-40 stands in blocks 0, 1 and 2; a query for
    // rows 20-35 walks blocks 1 and 2 and takes it in block max(1, 0) = 1 only, so no position is
    // returned twice.
    for (auto it = blocks_.lower_bound(first); it != blocks_.end() && it->first <= last; ++it)
        for (size_t i : it->second) {
            ++visits_;
            const Area& m = list_[i];
            // An area spanning several blocks is taken in the first block that both share.
            if (Overlaps(m, a) && it->first == std::max(first, MergeBlock(m.row1))) found.push_back(i);
        }
    for (size_t i : tall_) {
        ++visits_;
        if (Overlaps(list_[i], a)) found.push_back(i);
    }
    return found;
}

std::vector<Area> MergedAreaList::Meeting(const Area& a) const {
    std::vector<Area> found;
    for (size_t i : Positions(a))
        found.push_back(list_[i]);
    return found;
}

// Takes out whole areas, even those that the given one only touches in part, and returns them.
std::vector<Area> MergedAreaList::Remove(const Area& a) {
    std::vector<size_t> positions = Positions(a);
    std::sort(positions.begin(), positions.end(), std::greater<>());
    std::vector<Area> removed;
    // From the back: the last area, moved into a freed place, is never one
    // still to be removed.
    for (size_t i : positions) {
        removed.push_back(list_[i]);
        Unindex(i);
        const size_t last = list_.size() - 1;
        if (i != last) {
            // The last area is taken out of the index under its old position before it is copied
            // down, and entered again under the new one. Removing positions 3 and 1 of five moves
            // the area at 4 to 3, and then that same area to 1.
            Unindex(last);
            list_[i] = list_[last];
            Index(i);
        }
        list_.pop_back();
    }
    return removed;
}

} // namespace qelxl
