// What an edit's record (store/record.h) keeps of cells, formulas and names,
// and how an undo writes them back: through the same writes a setter makes
// (the store, the formula records, the graph, the calculation), so that what
// the undo overwrites goes into the record open then.
#include "recalc/recalc.h"
#include "store/chunked.h"
#include "store/record.h"

#include "qel/progress.h"
#include "qel/reserve.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qelxl::detail {

namespace {

class Keeper;

// Cells kept one after another; an undo puts them back the last first. A
// cell is its slot; what a text or formula slot points at is kept beside
// the slots, found by the slot's aux, so that most cells cost one slot.
// The lists grow by chunks (store/chunked.h): a million formulas copied
// whole at a doubling, or when the record closed, stood the edit still.
class KeptCells final : public RecordEntry {
public:
    explicit KeptCells(RecalcState& s) : s_(s) {}
    void Undo() override;
    bool Of(const RecalcState& s) const { return &s == &s_; }
    // `cell` is the cell at (r, c), nullptr where the store holds none.
    void Add(SheetStore& st, long r, long c, const Cell* cell, bool leaving);
    void ForEachCell(const std::function<void(const void*, long, long)>& f) const override {
        for (size_t i = 0; i < cells_.size(); ++i)
            f(cells_[i].st, cells_[i].row, cells_[i].col);
    }
    void ForEachCellOutside(const std::function<void(const void*, long, long)>& f,
                            const Covered& covered) const override;
    void Closed() override {
        spans_.shrink_to_fit();
        cells_.ShrinkToFit();
        texts_.ShrinkToFit();
        formulas_.ShrinkToFit();
    }

private:
    struct Kept {
        SheetStore* st;
        int32_t row, col;
        Cell cell; // type, number, own flags; aux: the text's or formula's place below
    };
    struct Formula {
        CodePtr code;
        long orow, ocol;
        int32_t arows, acols;
        bool keepsValue;
        uint8_t state;
        VT vtype;
        double vnum;
        std::string vtext;
    };
    struct Text {
        std::string text;
        std::shared_ptr<const TextRuns> runs;
    };
    // The area around each store's cells, and how many they are: followed
    // as cells are kept, for the undo's calculation and the handlers, which
    // take a block by its area.
    struct Span {
        SheetStore* st;
        Area box;
        double cells;
    };
    void Extend(SheetStore& st, long r, long c);
    void Put(const Kept& k, Keeper& keeper);

    RecalcState& s_;
    std::vector<Span> spans_;
    size_t lastSpan_ = 0;
    Chunked<Kept> cells_;
    Chunked<Text> texts_;
    Chunked<Formula> formulas_;
};

namespace {
// Room for one more, made before a text is moved in: nothing after the move
// can fail and lose it.
template <class List> void RoomForOne(List& list) {
    if (list.size() == list.capacity()) list.reserve(std::max<size_t>(16, 2 * list.capacity()));
}
} // namespace

void KeptCells::Extend(SheetStore& st, long r, long c) {
    if (spans_.empty() || spans_[lastSpan_].st != &st) {
        auto it = std::find_if(spans_.begin(), spans_.end(), [&](const Span& sp) { return sp.st == &st; });
        if (it == spans_.end()) it = spans_.insert(spans_.end(), {&st, Area{r, c, r, c}, 0});
        lastSpan_ = static_cast<size_t>(it - spans_.begin());
    }
    Span& sp = spans_[lastSpan_];
    Area& b = sp.box;
    if (r < b.row1)
        b.row1 = r;
    else if (r > b.row2)
        b.row2 = r;
    if (c < b.col1)
        b.col1 = c;
    else if (c > b.col2)
        b.col2 = c;
    ++sp.cells;
}

void KeptCells::Add(SheetStore& st, long r, long c, const Cell* cell, bool leaving) {
    Kept k{&st, static_cast<int32_t>(r), static_cast<int32_t>(c), Cell{}};
    // Room for all of it before anything moves in: a store's first cell
    // makes room for its span, a text or formula its place, left empty
    // should the rest fail.
    cells_.RoomForOne();
    RoomForOne(spans_);
    const bool text = cell && cell->type == VT::Text, formula = cell && cell->type == VT::Formula;
    if (text) texts_.emplace_back();
    if (formula) formulas_.emplace_back();
    Extend(st, r, c);
    if (cell) {
        k.cell = *cell;
        k.cell.aux = 0;
        if (text) {
            std::string& was = st.texts[cell->aux];
            Text& t = texts_.back();
            if (!st.runs.empty())
                if (auto it = st.runs.find(cell->aux); it != st.runs.end()) t.runs = it->second;
            k.cell.aux = static_cast<uint32_t>(texts_.size() - 1);
            if (leaving)
                t.text = std::move(was);
            else
                t.text = was;
        } else if (formula) {
            FormulaRec& rec = s_.f[cell->aux];
            const Place at = Where(rec);
            k.cell.aux = static_cast<uint32_t>(formulas_.size() - 1);
            Formula& kept = formulas_.back();
            kept = Formula{rec.code, at.orow, at.ocol, rec.arows, rec.acols, rec.keepsValue, rec.state,
                           rec.vtype, rec.vnum, {}};
            if (leaving)
                kept.vtext = std::move(rec.vtext);
            else
                kept.vtext = rec.vtext;
        }
    }
    cells_.emplace_back(k);
}

// Formulas' references and names' definitions kept one after another; they
// go back together, as the edit that rewrote them wrote them.
class KeptFormulas final : public RecordEntry {
public:
    explicit KeptFormulas(RecalcState& s) : s_(s) {}
    void Undo() override { s_.PutFormulas(codes_, names_); }
    void ForEachCell(const std::function<void(const void*, long, long)>& f) const override {
        for (const RecalcState::CodeWas& c : codes_)
            f(c.st, c.row, c.col);
    }
    bool Of(const RecalcState& s) const { return &s == &s_; }
    // Each formula and name once, as it was before the first rewrite: no
    // cell is written between two rewrites kept here (that entry would come
    // between), so a place names one formula throughout.
    bool Add(const FormulaRec& rec) {
        const Place at = Where(rec);
        if (!places_.insert({rec.store, at.row, at.col}).second) return false;
        codes_.push_back({rec.store, at.row, at.col, rec.code});
        return true;
    }
    bool Add(RecalcState::NameWas n) {
        if (!ids_.insert(n.id).second) return false;
        names_.push_back(std::move(n));
        return true;
    }
    // No rewrite joins it any more.
    void Closed() override {
        places_ = {};
        ids_ = {};
    }

private:
    struct Key {
        const SheetStore* st;
        long row, col;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.st) ^ (static_cast<size_t>(k.row) * 0x9E3779B97F4A7C15ull) ^
                   (static_cast<size_t>(k.col) << 40);
        }
    };
    RecalcState& s_;
    std::vector<RecalcState::CodeWas> codes_;
    std::vector<RecalcState::NameWas> names_;
    std::unordered_set<Key, KeyHash> places_;
    std::unordered_set<int> ids_;
};

template <class Entry> Entry* Joined(Record& record, RecalcState& s) {
    // Asked once a cell written: both kinds are final, so the type's identity
    // answers without a cast's walk of the hierarchy.
    static_assert(std::is_final_v<Entry>);
    if (RecordEntry* last = record.Last(); last && typeid(*last) == typeid(Entry))
        if (auto* joined = static_cast<Entry*>(last); joined->Of(s)) return joined;
    auto entry = std::make_unique<Entry>(s);
    Entry* added = entry.get();
    record.Add(std::move(entry));
    return record.Over() ? nullptr : added;
}

// Keeps cells written one after another into `record` as KeepCell does
// (leaving: each is emptied next), the entry they join found once, not once
// a cell.
class Keeper {
public:
    Keeper(Record* record, RecalcState& s) : record_(record), s_(s) {}
    void Keep(SheetStore& st, long r, long c, const Cell& cell) {
        if (!record_ || !record_->FirstWrite(&st, r, c)) return;
        if (!into_ || record_->Last() != into_) {
            into_ = Joined<KeptCells>(*record_, s_);
            if (!into_) return;
        }
        into_->Add(st, r, c, &cell, true);
        record_->Count(1);
        // Past its limit the record let go of its entries, this one too.
        if (record_->Over()) into_ = nullptr;
    }

private:
    Record* record_;
    RecalcState& s_;
    KeptCells* into_ = nullptr;
};

void KeptCells::Put(const Kept& k, Keeper& keeper) {
    RecalcState& s = s_;
    SheetStore& st = *k.st;
    const long r = k.row, c = k.col;
    // As Emptied, the cell found once: the change list reads the value
    // before the record takes its text.
    Cell& cell = st.At(r, c);
    s.NoteCell(st, r, c);
    keeper.Keep(st, r, c, cell);
    s.Vacate(st, cell);
    cell.flags = k.cell.flags;
    cell.style = k.cell.style;
    switch (k.cell.type) {
    case VT::Empty:
        break;
    case VT::Number:
    case VT::Bool:
    case VT::Error:
        cell.type = k.cell.type;
        cell.num = k.cell.num;
        break;
    case VT::Text: {
        const Text& t = texts_[k.cell.aux];
        cell.type = VT::Text;
        cell.aux = st.AddText(t.text);
        if (t.runs) st.runs[cell.aux] = t.runs;
        break;
    }
    case VT::Formula: {
        const Formula& was = formulas_[k.cell.aux];
        const int fid = s.PlaceCode(st, cell, r, c, was.code, was.orow, was.ocol, was.arows, was.acols);
        FormulaRec& rec = s.f[fid];
        rec.keepsValue = was.keepsValue;
        rec.vtype = was.vtype;
        rec.vnum = was.vnum;
        rec.vtext = was.vtext;
        // Without automatic calculation it shows what it showed, and waits
        // for the calculation as it did.
        if (!s.AutoCalc() && !was.state) {
            rec.state = 0;
            s.dirty.pop_back();
        }
        break;
    }
    }
}

void KeptCells::ForEachCellOutside(const std::function<void(const void*, long, long)>& f,
                                   const Covered& covered) const {
    std::vector<const SheetStore*> passed;
    for (const Span& sp : spans_)
        if (covered(sp.st, sp.box.row1, sp.box.col1, sp.box.row2, sp.box.col2)) passed.push_back(sp.st);
    if (passed.size() == spans_.size()) return;
    for (size_t i = 0; i < cells_.size(); ++i)
        if (const Kept& k = cells_[i]; std::find(passed.begin(), passed.end(), k.st) == passed.end())
            f(k.st, k.row, k.col);
}

void KeptCells::Undo() {
    // The record open now keeps as many cells, and the change list hears
    // of as many.
    Record* opposite = Record::Open();
    if (opposite) opposite->Expect(static_cast<long>(cells_.size()));
    s_.NoteCells(cells_.size());
    Keeper keeper(opposite, s_);
    // Many cells are heard from as a paste's are; halfway the step could be
    // neither undone nor made again, so a stop asked is not taken.
    constexpr size_t kTold = 4096;
    qel::Progress* progress = cells_.size() > kTold ? s_.progress : nullptr;
    if (progress)
        progress->Stage("Putting back " + std::to_string(cells_.size()) + " cells\u2026",
                        static_cast<long>(cells_.size()));
    size_t done = 0;
    for (size_t i = cells_.size(); i-- > 0;) {
        Put(cells_[i], keeper);
        if (progress && ++done % kTold == 0) progress->Step(static_cast<long>(done));
    }
    // What reads the cells is to be calculated: a dense block of many cells
    // as one area (as a block written at once is), others cell by cell.
    constexpr double kOneByOne = 256;
    for (const Span& sp : spans_) {
        const double area = static_cast<double>(sp.box.Rows()) * static_cast<double>(sp.box.Columns());
        if (sp.cells > kOneByOne && area <= 2 * sp.cells) {
            s_.ChangedArea(sp.st->id, sp.box);
            continue;
        }
        for (size_t i = 0; i < cells_.size(); ++i)
            if (cells_[i].st == sp.st) s_.Changed(sp.st->id, cells_[i].row, cells_[i].col);
    }
}

} // namespace

void RecalcState::KeepCell(SheetStore& st, long r, long c, bool leaving) {
    Record* record = Record::Open();
    if (!record || !record->FirstWrite(&st, r, c)) return;
    if (KeptCells* cells = Joined<KeptCells>(*record, *this)) {
        cells->Add(st, r, c, st.Find(r, c), leaving);
        record->Count(1);
    }
}

void RecalcState::KeepCode(int fid) {
    Record* record = Record::Open();
    if (!record) return;
    if (KeptFormulas* kept = Joined<KeptFormulas>(*record, *this); kept && kept->Add(f[fid])) record->Count(1);
}

RecalcState::NameWas RecalcState::NameNow(int id) const {
    const NameRec& nr = names[id];
    return {id, nr.code, nr.text, nr.alive, nr.table};
}

void RecalcState::KeepName(int id) {
    if (Record::Open()) KeepName(NameNow(id));
}

void RecalcState::KeepName(const NameWas& was) {
    Record* record = Record::Open();
    if (!record) return;
    if (KeptFormulas* kept = Joined<KeptFormulas>(*record, *this); kept && kept->Add(was)) record->Count(1);
}

void RecalcState::PutFormulas(const std::vector<CodeWas>& codes, const std::vector<NameWas>& put) {
    std::vector<int> fids;
    fids.reserve(codes.size());
    for (const CodeWas& c : codes) {
        const Cell* cell = c.st->Find(c.row, c.col);
        fids.push_back(cell && cell->type == VT::Formula ? static_cast<int>(cell->aux) : -1);
    }
    for (int fid : fids)
        if (fid >= 0) KeepCode(fid);
    for (const NameWas& n : put)
        KeepName(n.id);
    // As a move of cells rewrites them: the formulas using names leave the
    // graph under the old definitions, those rewritten as well, and all come
    // back under the new ones.
    std::vector<int> users;
    if (!put.empty()) graph.nameUsers.Visit(f, [&](int fid) { users.push_back(fid); });
    const std::unordered_set<int> rewritten(fids.begin(), fids.end());
    // Formulas out of the graph and not yet back in could neither be put
    // back nor calculated: from here on the room kept back is used.
    const qel::Reserve::Use whole;
    for (int fid : rewritten)
        if (fid >= 0) graph.Unhook(fid);
    for (int fid : users)
        if (!rewritten.count(fid)) graph.RemoveDeps(fid);
    nameWrites += put.size();
    for (const NameWas& n : put) {
        NameRec& nr = names[n.id];
        if (nr.alive != n.alive) names.SetAlive(n.id, n.alive);
        nr.code = n.code;
        nr.text = n.text;
        nr.table = n.table;
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        if (fids[i] < 0) continue;
        f[fids[i]].code = codes[i].code;
        graph.Hook(fids[i]);
        MarkDirty(fids[i]);
    }
    for (int fid : users) {
        if (!f[fid].alive) continue;
        if (!rewritten.count(fid)) graph.AddDeps(fid);
        MarkDirty(fid);
    }
    // What volatile formulas read through a name or a reference may differ.
    if (!graph.volatiles.empty()) volatilesDue = true;
    ++graph.generation;
}

} // namespace qelxl::detail
