// The format grid of a worksheet: cell, row and column formats kept at
// physical rows behind a row map, merged areas and conditional formats, and
// how they follow structural edits and copies.
#include "qel/sheet/cellformat.h"

#include "qel/error.h"
#include "qel/sheet/editrecord.h"

#include "store/store.h"

#include <utility>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qelxl {

FormatGrid::FormatGrid() : rowMap_(std::make_unique<detail::LineMap>()) {}
FormatGrid::~FormatGrid() = default;
FormatGrid::FormatGrid(const FormatGrid& other)
    : default_(other.default_), cells_(other.cells_), rows_(other.rows_), cols_(other.cols_),
      merges_(other.merges_), conditions_(other.conditions_),
      rowMap_(std::make_unique<detail::LineMap>(*other.rowMap_)), usedRows_(other.usedRows_) {}
FormatGrid& FormatGrid::operator=(const FormatGrid& other) {
    if (this == &other) return *this;
    // The undo step assigns the old grid back through this same operator, so it in turn keeps what
    // it replaces when a record is open. The shared pointer spares copying the grid whenever the
    // function is copied.
    if (EditRecorded())
        KeepUndo([this, was = std::make_shared<const FormatGrid>(*this)] { *this = *was; },
                 static_cast<long>(cells_.Count()));
    default_ = other.default_;
    cells_ = other.cells_;
    rows_ = other.rows_;
    cols_ = other.cols_;
    columnRunsStale_ = true;
    merges_ = other.merges_;
    conditions_ = other.conditions_;
    *rowMap_ = *other.rowMap_;
    usedRows_ = other.usedRows_;
    Changed();
    Forget();
    ++revision_;
    return *this;
}

void FormatGrid::SetDefault(const CellFormat& f) {
    if (EditRecorded()) KeepUndo([this, was = default_] { SetDefault(was); });
    default_ = f;
    ++revision_;
}

// The formats of one area lifted out of the grid, filed under logical rows so that they can be put
// back after the row map has changed. Row and column formats are filled only for whole lines, the
// default only for the whole sheet.
struct FormatGrid::Records {
    Area area;
    // By logical row; shared with the cells that hold them, which copy a
    // record before they change it.
    std::vector<std::pair<std::pair<long, long>, CellRecords::Shared>> cells;
    std::vector<std::pair<long, CellFormat>> rows;                   // logical
    std::vector<std::pair<long, CellFormat>> cols;
    std::optional<CellFormat> all;
};

// The records of `a` as they stand; the cells' records moved out of the
// grid with `take` (the caller then erases their places), else shared.
std::shared_ptr<FormatGrid::Records> FormatGrid::RecordsOf(const Area& a, bool take) {
    auto was = std::make_shared<Records>();
    was->area = a;
    size_t cells = 0;
    rowMap_->ForEachRun(a.row1, a.row2, [&](long, long phys, long count) {
        std::as_const(cells_).ForEach([&](long, long, const CellFormat&) { ++cells; }, phys, phys + count - 1,
                                      a.col1, a.col2);
    });
    was->cells.reserve(cells);
    rowMap_->ForEachRun(a.row1, a.row2, [&](long logical, long phys, long count) {
        cells_.ForEachRecord(
            [&](long p, long c, CellRecords::Shared& f) {
                // A run maps consecutive logical rows to consecutive physical ones: with logical
                // 10 at physical 500, a record at physical 502 belongs to logical row 12. With
                // take, the pointer left in the grid is empty until its place is erased.
                was->cells.push_back({{logical + (p - phys), c}, take ? std::move(f) : f});
            },
            phys, phys + count - 1, a.col1, a.col2);
        if (a.WholeRows())
            for (auto it = rows_.lower_bound(phys); it != rows_.end() && it->first < phys + count; ++it)
                was->rows.push_back({logical + (it->first - phys), it->second});
    });
    if (a.WholeColumns())
        for (auto it = cols_.lower_bound(a.col1); it != cols_.end() && it->first <= a.col2; ++it)
            was->cols.push_back(*it);
    if (a.WholeRows() && a.WholeColumns()) was->all = default_;
    return was;
}

void FormatGrid::KeepRecordsOf(std::shared_ptr<const Records> was) {
    const long held = static_cast<long>(was->cells.size() + was->rows.size() + was->cols.size());
    KeepUndo([this, was = std::move(was)] { PutRecords(*was); }, held);
}

void FormatGrid::KeepRecords(const Area& a) {
    if (EditRecorded()) KeepRecordsOf(RecordsOf(a, false));
}

// Makes the area hold just what was kept: whatever stands there goes first, so a format given
// since then disappears too. Run as an undo step, it keeps the opposite step as it goes.
void FormatGrid::PutRecords(const Records& was) {
    const Area& a = was.area;
    // What stands there is kept for Redo as it leaves: its records move.
    if (EditRecorded()) KeepRecordsOf(RecordsOf(a, true));
    ForEachRun(a.row1, a.row2, [&](long p1, long p2) {
        cells_.EraseIn(p1, p2, a.col1, a.col2);
        if (a.WholeRows()) rows_.erase(rows_.lower_bound(p1), rows_.upper_bound(p2));
    });
    if (a.WholeColumns()) cols_.erase(cols_.lower_bound(a.col1), cols_.upper_bound(a.col2));
    columnRunsStale_ = true;
    // Row by row (the records are kept so), each row's records written at once.
    for (auto it = was.cells.begin(); it != was.cells.end();) {
        const long row = it->first.first;
        auto end = it;
        while (end != was.cells.end() && end->first.first == row)
            ++end;
        CellRecords::Row put;
        put.reserve(static_cast<size_t>(end - it));
        for (; it != end; ++it)
            put.emplace_back(it->first.second, it->second);
        // usedRows_ has to reach the last row with a cell or row record: ShiftRecords takes the
        // rows below it as unformatted when whole rows go in or out.
        usedRows_ = std::max(usedRows_, row);
        cells_.SetRow(Phys(row), std::move(put));
    }
    for (const auto& [line, f] : was.rows) {
        usedRows_ = std::max(usedRows_, line);
        rows_[Phys(line)] = f;
    }
    for (const auto& [line, f] : was.cols)
        cols_[line] = f;
    if (was.all) default_ = *was.all;
    Changed();
    Forget();
    ++revision_;
}

// Merged areas and conditions are kept as one part, under the address of merges_. The step calls
// KeepPlacements before it writes, so that the state about to be replaced can be kept for the
// opposite direction.
void FormatGrid::KeepPlacements() {
    KeepPart(&merges_, [this] {
        return [this, merges = merges_.List(), conditions = conditions_] {
            KeepPlacements();
            if (merges != merges_.List()) {
                merges_.Assign(merges);
                Forget();
            }
            conditions_ = conditions;
            ++revision_;
        };
    });
}

// cells_ and rows_ are keyed by physical row, while merged areas, conditions and the areas passed
// in use logical rows. A logical row used on cells_ or rows_ directly can reach the wrong record
// once rows have been inserted.
long FormatGrid::Phys(long row) const {
    return rowMap_->Phys(row);
}
long FormatGrid::Logical(long phys) const {
    return rowMap_->Logical(phys);
}

void FormatGrid::ForEachRun(long first, long last, const std::function<void(long, long)>& f) const {
    rowMap_->ForEachRun(first, last, [&](long, long phys, long count) { f(phys, phys + count - 1); });
}

// The nearest format wins whole: the cell's own, then its row's, then its column's, then the
// default; nothing is mixed field by field. The reference points into the grid, so a later change
// to the grid can alter or end it.
const CellFormat& FormatGrid::At(long row, long col) const {
    const long p = Phys(row);
    if (const CellFormat* own = cells_.Find(p, col)) return *own;
    if (auto it = rows_.find(p); it != rows_.end()) return it->second;
    if (auto it = cols_.find(col); it != cols_.end()) return it->second;
    return default_;
}

const CellFormat& FormatGrid::LineAt(long row, long col) const {
    if (auto it = rows_.find(Phys(row)); it != rows_.end()) return it->second;
    if (auto it = cols_.find(col); it != cols_.end()) return it->second;
    return default_;
}

// Neighbouring columns with equal formats are joined: equal formats on columns 2, 3 and 4 and some
// format on column 6 give runs 2-4 and 6-6. The runs point at formats inside cols_, so code that
// changes cols_ must set columnRunsStale_.
const std::vector<FormatGrid::ColumnRun>& FormatGrid::ColumnRuns() const {
    if (columnRunsStale_) {
        columnRuns_.clear();
        for (const auto& [c, f] : cols_) {
            if (!columnRuns_.empty() && columnRuns_.back().last == c - 1 && *columnRuns_.back().format == f) {
                columnRuns_.back().last = c;
                continue;
            }
            columnRuns_.push_back({c, c, &f});
        }
        columnRunsStale_ = false;
    }
    return columnRuns_;
}

// Pins the given formats as cell records along one row, so that Apply can change them apart from
// the line's format. Cells with a record keep it, since it outranks the lines anyway. The runs
// must come in ascending column order, because the first and last entries are taken as the extent.
void FormatGrid::KeepCrossings(long row, const std::vector<std::pair<ColumnRun, CellRecords::Shared>>& runs) {
    const long p = Phys(row);
    CellRecords::Row put;
    for (const auto& [run, record] : runs)
        for (long c = run.first; c <= run.last; ++c)
            if (!cells_.Record(p, c)) put.emplace_back(c, record);
    if (put.empty()) return;
    Changed();
    ++revision_;
    writes_ += put.size();
    usedRows_ = std::max(usedRows_, row);
    Grow(Area{row, put.front().first, row, put.back().first});
    cells_.SetRow(p, std::move(put));
}

// Gives the cell's own record for writing. A new one starts as a copy of what the cell shows now,
// so the first change keeps the look inherited from row, column or default. Nothing is kept for
// undo here: the caller runs KeepRecords first, as ModifyBorder does.
CellFormat& FormatGrid::Own(long row, long col) {
    Changed();
    ++writes_;
    ++revision_;
    const long p = Phys(row);
    if (CellFormat* own = cells_.Find(p, col)) return *own;
    usedRows_ = std::max(usedRows_, row);
    Grow(Area{row, col, row, col});
    return cells_.Insert(p, col, At(row, col));
}
CellFormat& FormatGrid::RowOwn(long row) {
    Changed();
    ++writes_;
    ++revision_;
    const long p = Phys(row);
    auto it = rows_.find(p);
    if (it != rows_.end()) return it->second;
    usedRows_ = std::max(usedRows_, row);
    // A new row format starts from the default, not from the formats of the columns it crosses,
    // although it will hide them. Apply keeps those crossings beforehand.
    return rows_.emplace(p, default_).first->second;
}
CellFormat& FormatGrid::ColOwn(long col) {
    Changed();
    ++writes_;
    ++revision_;
    columnRunsStale_ = true;
    auto it = cols_.find(col);
    if (it != cols_.end()) return it->second;
    return cols_.emplace(col, default_).first->second;
}

// f is also tried on copies, and its result may be shared among many cells, so it must do nothing
// but change the format it is given, and do the same to equal formats.
void FormatGrid::Apply(const Area& a, const std::function<void(CellFormat&)>& f) {
    KeepRecords(a);
    Changed();
    bool wr = a.WholeRows(), wc = a.WholeColumns();
    if (wr && wc) {
        ++revision_;
        // Formats of rows, columns and cells hide the default, so f goes to them as well;
        // otherwise they would show no change.
        f(default_);
        for (auto& [k, v] : rows_)
            f(v);
        for (auto& [k, v] : cols_)
            f(v);
        columnRunsStale_ = true;
        writes_ += cells_.Change(f);
        return;
    }
    if (wr) {
        // A crossing with a formatted column showed the column's format where
        // the row had none; it keeps what f makes of it as a cell of its own
        // only where the row's new format is not that. A file's row (f gives
        // the whole format) makes none.
        CellFormat made = default_;
        f(made);
        std::vector<std::pair<ColumnRun, CellRecords::Shared>> apart;
        for (const ColumnRun& run : ColumnRuns()) {
            CellFormat crossing = *run.format;
            f(crossing);
            // Holds the column's format before f, because the Change below runs f over the row's
            // cells. Example: column 3 is red, the default plain, and f sets bold on row 5. The
            // row's format becomes plain bold but the crossing should be red bold, so cell (5,3)
            // gets a red record that Change turns red bold.
            if (!(crossing == made)) apart.emplace_back(run, std::make_shared<CellFormat>(*run.format));
        }
        // Must come before RowOwn, after which rows_ holds these rows and the test would pass them
        // over. A row that already has a format hides the column's, so it has no crossing to save.
        if (!apart.empty())
            for (long r = a.row1; r <= a.row2; ++r)
                if (!rows_.contains(Phys(r))) KeepCrossings(r, apart);
        for (long r = a.row1; r <= a.row2; ++r)
            f(RowOwn(r));
        ForEachRun(a.row1, a.row2, [&](long p1, long p2) { writes_ += cells_.Change(f, p1, p2); });
        return;
    }
    if (wc) {
        // A formatted row shows its own format where it crosses the columns;
        // each crossing keeps what f makes of it where that differs.
        std::vector<std::pair<long, CellRecords::Shared>> apart; // logical row, its format
        for (const auto& [p, rf] : rows_) {
            CellFormat crossing = rf;
            f(crossing);
            // Example: row 7 is italic and f sets bold on columns 2 to 4. The row's format
            // outranks the columns', so cells (7,2) to (7,4) get italic records, which the Change
            // below makes italic bold; the rest of row 7 stays as it is.
            if (!(crossing == rf)) apart.emplace_back(Logical(p), std::make_shared<CellFormat>(rf));
        }
        for (auto& [r, record] : apart)
            KeepCrossings(r, {{ColumnRun{a.col1, a.col2, nullptr}, record}});
        for (long c = a.col1; c <= a.col2; ++c)
            f(ColOwn(c));
        const size_t changed = cells_.Change(f, 1, kMaxRows, a.col1, a.col2);
        visits_ += changed;
        writes_ += changed;
        return;
    }
    // Each cell as Own would make it its own, but cells that showed one format
    // (a shared record, a line's format, the default) share what f makes of it.
    ++revision_;
    std::unordered_map<const CellFormat*, std::pair<CellRecords::Shared, CellRecords::Shared>> done;
    for (long r = a.row1; r <= a.row2; ++r) {
        const long p = Phys(r);
        for (long c = a.col1; c <= a.col2; ++c) {
            ++writes_;
            const CellRecords::Shared* own = cells_.Record(p, c);
            const CellFormat& was = own ? **own : LineAt(r, c);
            // Keyed by the address of the format shown: for a block of 1000 cells that all show
            // the default, f runs once and the cells share the one new record.
            auto [at, fresh] = done.try_emplace(&was);
            if (fresh) {
                // The Set below may drop the last other hold on the old record. Were it freed, a
                // new record could land on its address and be mistaken for it. Line formats need
                // no hold, as this loop leaves them in place.
                if (own) at->second.first = *own; // its address stands for it to the end
                auto now = std::make_shared<CellFormat>(was);
                f(*now);
                at->second.second = std::move(now);
            }
            if (!own) {
                usedRows_ = std::max(usedRows_, r);
                Grow(Area{r, c, r, c});
            }
            cells_.Set(p, c, at->second.second);
        }
    }
}

void FormatGrid::AddFormatCondition(const Area& a, std::shared_ptr<const FormatCondition> rule,
                                    std::shared_ptr<const ForeignObject> source) {
    KeepPlacements();
    Condition c{a, std::move(rule), 0, 0, nullptr, std::move(source)};
    c.added = c.rule;
    if (c.rule) {
        // The origin is stored relative to the area's first cell so that it moves along with the
        // area: origin row 5 with an area from row 3 gives dRow 2, and once the area starts at row
        // 10 the origin reads as row 12.
        c.dRow = c.rule->OriginRow - a.row1;
        c.dCol = c.rule->OriginCol - a.col1;
    }
    conditions_.push_back(std::move(c));
    ++revision_;
}

// Counts conditions without a rule too, which the lists of placed conditions leave out.
long FormatGrid::FormatConditionCount(const Area& a) const {
    long n = 0;
    for (const Condition& c : conditions_)
        if (Overlaps(c.area, a)) ++n;
    return n;
}

// A condition that merely overlaps the area is removed whole, its cells outside the area included.
// The early return keeps a call that meets nothing from adding an undo step or a revision.
void FormatGrid::DeleteFormatConditions(const Area& a) {
    auto meets = [&](const Condition& c) { return Overlaps(c.area, a); };
    if (std::none_of(conditions_.begin(), conditions_.end(), meets)) return;
    KeepPlacements();
    std::erase_if(conditions_, meets);
    ++revision_;
}

std::vector<FormatGrid::PlacedCondition> FormatGrid::FormatConditionsAt(long row, long col) const {
    std::vector<PlacedCondition> out;
    for (const Condition& c : conditions_)
        if (c.rule && Holds(c.area, row, col))
            out.push_back({c.area, c.rule.get(), c.area.row1 + c.dRow, c.area.col1 + c.dCol, c.added.get(),
                              c.source.get()});
    // Lower Priority comes first; the stable sort leaves equal ones in the order they are stored.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.rule->Priority < b.rule->Priority; });
    return out;
}

std::vector<FormatGrid::PlacedCondition> FormatGrid::FormatConditions() const {
    std::vector<PlacedCondition> out;
    for (const Condition& c : conditions_)
        if (c.rule)
            out.push_back({c.area, c.rule.get(), c.area.row1 + c.dRow, c.area.col1 + c.dCol, c.added.get(),
                              c.source.get()});
    return out;
}

void FormatGrid::ChangeConditionRules(const RuleChange& change) {
    // A rule over several areas is one rule: it is changed once, and its
    // areas keep sharing it (a writer groups them by it).
    std::map<const FormatCondition*, std::shared_ptr<const FormatCondition>> done;
    for (Condition& c : conditions_) {
        if (!c.rule) continue;
        auto [at, fresh] = done.emplace(c.rule.get(), nullptr);
        // The first area met speaks for the rule, and change's answer is reused for the later
        // ones. A null answer leaves the rule as it was.
        if (fresh)
            at->second =
                change({c.area, c.rule.get(), c.area.row1 + c.dRow, c.area.col1 + c.dCol, c.added.get(),
                              c.source.get()});
        if (at->second) {
            KeepPlacements();
            c.rule = at->second;
            ++revision_;
        }
    }
}

void FormatGrid::ClearFormats(const Area& a) {
    if (EditRecorded()) {
        // Looks for a record first, so that clearing an area without formats adds no undo step.
        bool any = a.WholeColumns() && cols_.lower_bound(a.col1) != cols_.upper_bound(a.col2);
        ForEachRun(a.row1, a.row2, [&](long p1, long p2) {
            cells_.ForEach([&](long, long, const CellFormat&) { any = true; }, p1, p2, a.col1, a.col2);
            any = any || (a.WholeRows() && rows_.lower_bound(p1) != rows_.upper_bound(p2));
        });
        if (any) KeepRecords(a);
    }
    EraseRecords(a);
}

// Drops the records without keeping them, so callers that need undo run KeepRecords beforehand.
// The default stays even for the whole sheet. Comparing the record count before and after tells
// whether the revision must rise.
void FormatGrid::EraseRecords(const Area& a) {
    Changed();
    const size_t held = cells_.Count() + rows_.size() + cols_.size();
    // Only the rows of `a` are visited.
    ForEachRun(a.row1, a.row2, [&](long p1, long p2) {
        cells_.EraseIn(p1, p2, a.col1, a.col2);
        if (a.WholeRows()) rows_.erase(rows_.lower_bound(p1), rows_.upper_bound(p2));
    });
    if (a.WholeColumns()) {
        cols_.erase(cols_.lower_bound(a.col1), cols_.upper_bound(a.col2));
        columnRunsStale_ = true;
    }
    if (cells_.Count() + rows_.size() + cols_.size() != held) {
        ++revision_;
        Forget();
    }
}

void FormatGrid::Merge(const Area& a, bool across) {
    if (across && a.row1 != a.row2) {
        for (long r = a.row1; r <= a.row2; ++r)
            Merge(Area{r, a.col1, r, a.col2}, false);
        return;
    }
    if (a.row1 == a.row2 && a.col1 == a.col2 && merges_.Meeting(a).empty()) return;
    KeepPlacements();
    // Overlapped merged areas join the new one.
    Area m = a;
    // The joined area may reach further ones, hence the loop. Example: new rows 1-2, columns 1-2
    // meets rows 2-3, columns 2-3 and grows to rows 1-3, columns 1-3; that now meets row 1,
    // columns 3-4, and grows to column 4; the third Remove finds nothing.
    for (std::vector<Area> met = merges_.Remove(m); !met.empty(); met = merges_.Remove(m))
        for (const Area& x : met)
            m = Area{std::min(m.row1, x.row1), std::min(m.col1, x.col1), std::max(m.row2, x.row2),
                     std::max(m.col2, x.col2)};
    if (m.row1 == m.row2 && m.col1 == m.col2) return;
    merges_.Add(m);
    Grow(m); // it holds the areas it joined
    ++revision_;
}

void FormatGrid::UnMerge(const Area& a) {
    if (merges_.Meeting(a).empty()) return;
    KeepPlacements();
    // An area that only partly meets the given one is removed whole. The extent may shrink by
    // this, which Grow cannot do.
    merges_.Remove(a);
    ++revision_;
    Forget();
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
        // Example: an edit at row 5 over columns 2 to 3, with a merged area on rows 6-7, columns
        // 3-4. Its hi of 4 lies past the band, so column 3 would move without column 4. On columns
        // 2-3 the area would move whole.
        long lo = rows ? m.col1 : m.row1, hi = rows ? m.col2 : m.row2;
        if (lo < e.bandFirst || hi > bandLast) return true;
    }
    return false;
}

long FormatGrid::LastLine(bool rows) const {
    long last = 0;
    cells_.ForEach([&](long p, long c, const CellFormat&) { last = std::max(last, rows ? Logical(p) : c); });
    if (rows) {
        // rows_ is ordered by physical row, so its last key need not be the last logical row and
        // all are looked at. Column keys are logical, so there the last one is enough.
        for (const auto& [p, v] : rows_)
            last = std::max(last, Logical(p));
    } else if (!cols_.empty()) {
        last = std::max(last, cols_.rbegin()->first);
    }
    for (const Area& m : merges_)
        last = std::max(last, rows ? m.row2 : m.col2);
    return last;
}

long FormatGrid::LastColumnIn(long row) const {
    long last = cols_.empty() ? 0 : cols_.rbegin()->first;
    const long p = Phys(row);
    if (const CellRecords::Row* own = cells_.RowOf(p)) last = std::max(last, own->back().first);
    for (const Area& m : merges_.Meeting(Area{row, 1, row, kMaxColumns}))
        last = std::max(last, m.col2);
    return last;
}

// Only widens, and only a known extent; an unknown one is left for Extent to work out in full. An
// empty extent_ with extentKnown_ set means nothing has been counted yet.
void FormatGrid::Grow(const Area& a) const {
    if (!extentKnown_) return;
    if (!extent_) {
        extent_ = a;
        return;
    }
    extent_->row1 = std::min(extent_->row1, a.row1), extent_->col1 = std::min(extent_->col1, a.col1);
    extent_->row2 = std::max(extent_->row2, a.row2), extent_->col2 = std::max(extent_->col2, a.col2);
}

std::optional<Area> FormatGrid::Extent() const {
    if (extentKnown_) return extent_;
    extent_.reset();
    // Set before the walk, because Grow ignores an extent that is not known. Row and column
    // formats do not count towards it.
    extentKnown_ = true;
    cells_.ForEach([&](long p, long c, const CellFormat&) {
        ++visits_;
        const long r = Logical(p);
        Grow(Area{r, c, r, c});
    });
    for (const Area& m : merges_) {
        ++visits_;
        Grow(m);
    }
    return extent_;
}

const std::map<std::pair<long, long>, CellFormat>& FormatGrid::OwnCells() const {
    if (viewsStale_) {
        ownView_.clear();
        rowView_.clear();
        cells_.ForEach([&](long p, long c, const CellFormat& v) { ownView_.emplace(Key{Logical(p), c}, v); });
        for (const auto& [p, v] : rows_)
            rowView_.emplace(Logical(p), v);
        viewsStale_ = false;
    }
    return ownView_;
}

const std::map<long, CellFormat>& FormatGrid::RowFormats() const {
    OwnCells();
    return rowView_;
}

void FormatGrid::OnStructuralEdit(const StructuralEdit& e, std::vector<bool> parted, const RuleMover& move) {
    if (EditRecorded()) {
        // What the edit drops: the deleted lines, or those an insert pushes
        // past the sheet's end.
        const bool rows = e.kind == StructuralEdit::Rows;
        const long across = rows ? kMaxColumns : kMaxRows, end = rows ? kMaxRows : kMaxColumns;
        const long bandLast = e.bandLast > 0 ? std::min(e.bandLast, across) : across;
        // Example on a sheet of 100 rows: deleting 3 rows at row 5 has count -3 and loses rows 5
        // to 7; inserting 3 there pushes off rows 98 to 100; inserting 3 at row 99 loses rows 99
        // and 100.
        const long first = e.count < 0 ? e.first : std::max(e.first, end - e.count + 1);
        const long last = e.count < 0 ? std::min(e.first - e.count - 1, end) : end;
        if (first <= last)
            KeepRecords(rows ? Area{first, e.bandFirst, last, bandLast} : Area{e.bandFirst, first, bandLast, last});
    }
    ShiftRecords(e);
    KeepPlacements();
    std::vector<Area> kept;
    kept.reserve(merges_.size());
    for (Area m : merges_.List())
        if (AdjustArea(m, e) && (m.row1 != m.row2 || m.col1 != m.col2)) kept.push_back(m);
    if (kept != merges_.List()) merges_.Assign(std::move(kept));
    // The pieces parted before the edit join again where they continue one
    // another and read alike.
    parted.resize(conditions_.size(), false);
    size_t n = 0;
    // Conditions that survive are packed to the front, their flags alongside, so both stay matched
    // by index. n never passes i, so no entry is overwritten before it is read.
    for (size_t i = 0; i < conditions_.size(); ++i)
        if (AdjustArea(conditions_[i].area, e)) {
            if (n != i) conditions_[n] = std::move(conditions_[i]);
            parted[n++] = parted[i];
        }
    conditions_.resize(n);
    parted.resize(n);
    if (std::find(parted.begin(), parted.end(), true) != parted.end())
        SettleConditions(parted, std::vector<const RuleMover*>(n, &move), move);
}

void FormatGrid::ShiftRecords(const StructuralEdit& e) {
    // The opposite shift undoes this one: 3 rows put in at row 5 are undone by taking 3 out there.
    // It brings back positions but not lost records, which OnStructuralEdit keeps separately.
    if (EditRecorded())
        KeepUndo([this, e] {
            StructuralEdit back = e;
            back.count = -e.count;
            ShiftRecords(back);
        });
    Changed();
    Forget();
    ++revision_;
    const bool rows = e.kind == StructuralEdit::Rows;
    const long bandLast = e.bandLast > 0 ? e.bandLast : (rows ? kMaxColumns : kMaxRows);
    const bool whole = e.bandFirst <= 1 && bandLast >= (rows ? kMaxColumns : kMaxRows);
    if (rows && whole && e.count > 0 && usedRows_ + e.count <= kMaxRows) {
        // Whole rows go in: the row map takes empty physical rows past the
        // formatted ones; no record moves.
        if (e.first <= usedRows_) {
            // With usedRows_ 10, 2 rows put in at row 4 leave usedRows_ at 12. An insert below
            // usedRows_ needs no work, as no record stands there.
            rowMap_->Insert(e.first, e.count, usedRows_);
            usedRows_ += e.count;
        }
    } else if (rows && whole && e.count < 0) {
        // Whole rows go: the records of their physical rows go with them.
        const long last = std::min(e.first - e.count - 1, usedRows_);
        // Rows past usedRows_ hold no records and are cut off: with usedRows_ 5, deleting 3 rows
        // at row 4 asks for rows 4 to 6 but takes 4 and 5, and usedRows_ falls to 3.
        if (e.first <= last) {
            for (long p : rowMap_->Delete(e.first, last, usedRows_)) {
                visits_ += cells_.Erase(p);
                rows_.erase(p);
            }
            usedRows_ -= last - e.first + 1;
        }
    } else {
        MoveRecords(e);
    }
}

void FormatGrid::MoveRecords(const StructuralEdit& e) {
    const bool rows = e.kind == StructuralEdit::Rows;
    const long bandLast = e.bandLast > 0 ? e.bandLast : (rows ? kMaxColumns : kMaxRows);
    const long limit = rows ? kMaxRows : kMaxColumns;
    if (!rows) {
        // Columns move within each row of the band: only the records right of
        // the edit are met.
        ForEachRun(e.bandFirst, bandLast, [&](long p1, long p2) {
            visits_ += cells_.ShiftColumns(p1, p2, e.first, e.count, limit);
        });
        // A column's format belongs to the full column, so an edit on part of the rows leaves it
        // where it is.
        if (e.bandFirst <= 1 && bandLast >= kMaxRows) ShiftColumnFormats(e, limit);
        return;
    }
    // Every record is looked at: a band of the sheet moves, or rows are pushed
    // off its end.
    std::vector<std::pair<Key, CellRecords::Shared>> kept; // by logical row
    kept.reserve(cells_.Count());
    cells_.ForEachRecord([&](long p, long col, CellRecords::Shared& f) {
        ++visits_;
        const long row = Logical(p);
        if (row < e.first || col < e.bandFirst || col > bandLast) {
            kept.push_back({Key{row, col}, std::move(f)});
            return;
        }
        long s = row, t = row;
        if (AdjustSpan(s, t, e.first, e.count, false) && s <= limit)
            kept.push_back({Key{s, col}, std::move(f)});
    });
    // The records were moved out, so the store is emptied before they return. Writing back during
    // the walk could also put one on a place not yet read.
    cells_.Clear();
    for (auto& [k, v] : kept) {
        usedRows_ = std::max(usedRows_, k.first);
        cells_.Set(Phys(k.first), k.second, std::move(v));
    }
    if (e.bandFirst > 1 || bandLast < kMaxColumns) return;
    std::vector<std::pair<long, CellFormat>> lines;
    for (auto it = rows_.begin(); it != rows_.end();) {
        const long line = Logical(it->first);
        long s = line, t = line;
        if (line < e.first) {
            ++it;
            continue;
        }
        // The formats wait in lines until the walk is over; put back at once, one could overwrite
        // a row still to be moved or be met again.
        if (AdjustSpan(s, t, e.first, e.count, false) && s <= limit)
            lines.push_back({s, std::move(it->second)});
        it = rows_.erase(it);
    }
    for (auto& [line, v] : lines) {
        usedRows_ = std::max(usedRows_, line);
        rows_[Phys(line)] = std::move(v);
    }
}

void FormatGrid::ShiftColumnFormats(const StructuralEdit& e, long limit) {
    columnRunsStale_ = true;
    std::vector<std::map<long, CellFormat>::node_type> shifted;
    for (auto j = cols_.lower_bound(e.first); j != cols_.end();) {
        auto node = cols_.extract(j++);
        long s = node.key(), t = s;
        if (!AdjustSpan(s, t, e.first, e.count, false) || s > limit) continue;
        node.key() = s;
        shifted.push_back(std::move(node));
    }
    // Inserted after the loop, since insert would drop a node whose column is still taken by one
    // not yet moved.
    for (auto& node : shifted)
        cols_.insert(std::move(node));
}

// Replaces the target's cell records and merged areas with the source's; conditions are not
// copied. The given row and col are where the first cell of the source lands: going from row 3 to
// row 10 makes dr 7. An area past the sheet's end raises before anything changes.
void FormatGrid::CopyArea(const FormatGrid& src, const Area& from, long row, long col) {
    long dr = row - from.row1, dc = col - from.col1;
    Area to{from.row1 + dr, from.col1 + dc, from.row2 + dr, from.col2 + dc};
    if (to.row2 > kMaxRows || to.col2 > kMaxColumns)
        qel::Raise(1004, "Range", "Copy method of Range class failed");
    // Read everything first (by logical rows): src may be this grid. Only the
    // source's rows are visited, so a copy costs what it copies. The copies
    // share the source's records.
    std::vector<std::pair<Key, CellRecords::Shared>> cells;
    src.rowMap_->ForEachRun(from.row1, from.row2, [&](long logical, long phys, long count) {
        src.cells_.ForEachRecord(
            [&](long p, long c, const CellRecords::Shared& f) {
                ++visits_;
                cells.push_back({{logical + (p - phys) + dr, c + dc}, f});
            },
            phys, phys + count - 1, from.col1, from.col2);
    });
    std::vector<std::pair<long, CellFormat>> lines;
    bool wr = from.WholeRows(), wc = from.WholeColumns();
    if (wr && !wc)
        src.rowMap_->ForEachRun(from.row1, from.row2, [&](long logical, long phys, long count) {
            for (auto it = src.rows_.lower_bound(phys); it != src.rows_.end() && it->first < phys + count;
                 ++it)
                lines.push_back({logical + (it->first - phys) + dr, it->second});
        });
    if (wc && !wr)
        for (auto it = src.cols_.lower_bound(from.col1); it != src.cols_.end() && it->first <= from.col2;
             ++it)
            lines.push_back({it->first + dc, it->second});
    std::vector<Area> merges;
    // Only merged areas that lie wholly inside the source are copied; one that sticks out is left
    // behind.
    for (const Area& m : src.merges_.Meeting(from))
        if (m.row1 >= from.row1 && m.row2 <= from.row2 && m.col1 >= from.col1 && m.col2 <= from.col2)
            merges.push_back({m.row1 + dr, m.col1 + dc, m.row2 + dr, m.col2 + dc});
    // Cells of a small block without formats of their own take the source's line
    // formats where the target's lines would show another; a line's format is
    // made a record once, whatever the cells that take it.
    if (!wr && !wc && static_cast<double>(from.Rows()) * static_cast<double>(from.Columns()) <= 1e6) {
        std::unordered_map<const CellFormat*, CellRecords::Shared> made;
        const size_t own = cells.size();
        for (long r = from.row1; r <= from.row2; ++r)
            for (long c = from.col1; c <= from.col2; ++c) {
                if (src.cells_.Find(src.Phys(r), c)) continue;
                const CellFormat& line = src.LineAt(r, c);
                // Compared with the target's line format and not its cell's, as the target's cell
                // records are erased below. Example: a cell in a red source column gets a red
                // record where the target's column is plain, and none where that is red as well.
                const CellFormat& shown = LineAt(r + dr, c + dc);
                if (&line == &shown || line == shown) continue;
                CellRecords::Shared& f = made[&line];
                if (!f) f = std::make_shared<CellFormat>(line);
                cells.push_back({{r + dr, c + dc}, f});
            }
        // Taken row by row, the cells of either kind in column order.
        if (cells.size() > own) std::sort(cells.begin(), cells.end(), [](const auto& x, const auto& y) {
            return x.first < y.first;
        });
    }

    // All reading is done, so the grid may change from here on. The target's records are kept
    // first because EraseRecords does not keep them itself.
    KeepRecords(to);
    KeepPlacements();
    EraseRecords(to);
    UnMerge(to);
    Changed();
    Forget();
    ++revision_;
    // Each row's records written at once.
    for (size_t i = 0; i < cells.size();) {
        const long at = cells[i].first.first;
        usedRows_ = std::max(usedRows_, at);
        CellRecords::Row entries;
        for (; i < cells.size() && cells[i].first.first == at; ++i)
            entries.emplace_back(cells[i].first.second, std::move(cells[i].second));
        cells_.SetRow(Phys(at), std::move(entries));
    }
    for (auto& [line, v] : lines) {
        if (wr) {
            usedRows_ = std::max(usedRows_, line);
            rows_[Phys(line)] = std::move(v);
        } else {
            cols_[line] = std::move(v);
            columnRunsStale_ = true;
        }
    }
    // UnMerge has cleared the target, so these areas can be added without the joining that Merge
    // does.
    for (const Area& m : merges)
        merges_.Add(m);
}

} // namespace qelxl
