// The evaluator's values and context, and the worksheet's value conversions.
#pragma once

#include "eval/criteria_index.h"
#include "formula/code.h"
#include "formula/records.h"
#include "functions/functions.h"
#include "functions/val.h"
#include "graph/graph.h"
#include "names/names.h"
#include "values/textutil.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qel {
class Progress;
}

namespace qelxl::detail {

// The stages' state up to the evaluator, which it reads and keeps between
// formulas: the workbook, its date system, the formula records, the sheets'
// stores by id, the names, the graph (whose range nodes keep totals).
struct EvalEnv {
    explicit EvalEnv(Workbook& b) : book(b), graph(f, stores, names, pctx.order, costs, progress) {}
    EvalEnv(const EvalEnv&) = delete;
    EvalEnv& operator=(const EvalEnv&) = delete;

    Workbook& book;
    // The workbook's date system (1904 or 1900), kept in step by the object model.
    bool date1904 = false;
    FormulaTable f;
    NameTable names;
    IdVector<SheetStore*> stores; // by sheet id; null for none
    ParseContext pctx;
    // What structural edits and calculations cost, counted since the caller
    // last cleared it; what calculation does is in Engine::counters.
    WorkCosts costs;
    // Who hears how far a calculation or a long edit got
    // (Workbook::CalculationProgress); a stop it asks for leaves the formulas
    // not reached to the next calculation.
    qel::Progress* progress = nullptr;
    DepGraph graph;
    CriteriaIndexes criteria;
    std::optional<std::mt19937_64> random; // RAND's generator, seeded from the clock at its first draw
    // What a calculation has worked through: formulas and the cells they
    // read. A long calculation reports as it goes: once `worked` reaches
    // `reportAt`, `report` is called where a range is read, so a formula that
    // reads millions of cells reports from within itself.
    uint64_t worked = 0;
    uint64_t reportAt = UINT64_MAX;
    void (*report)(EvalEnv&) = nullptr;
    void Worked(uint64_t cells) {
        worked += cells;
        if (worked >= reportAt) [[unlikely]]
            report(*this);
    }

    SheetStore* StoreOf(int id) const {
        return id > 0 && static_cast<size_t>(id) < stores.size() ? stores[id] : nullptr;
    }
    Worksheet* SheetOf(int id) const {
        SheetStore* st = StoreOf(id);
        return st ? st->sheet : nullptr;
    }
    int FindName(std::string_view name, int scope) const { return names.Find(name, scope); }
    int LookupName(std::string_view name, int formulaSheet, int qualifier) const {
        return names.Lookup(name, formulaSheet, qualifier);
    }
};

struct ArrVal {
    int rows = 0, cols = 0;
    IdVector<Val> v; // scalars, row by row
};

// The elements of a reference or an array, row by row, where they are kept:
// valid for the rest of the formula.
struct Elements {
    const Val* v = nullptr;
    int rows = 0, cols = 0;
};

// The evaluator's operand stack: it stays allocated from formula to formula,
// and a push is a store the compiler keeps inline.
class ValStack {
public:
    [[gnu::always_inline]] void push_back(const Val& v) {
        if (size_ == data_.size()) [[unlikely]]
            Grow();
        Put(data_[size_++], v);
    }
    // d = v field by field: a value just made is stored from registers, not
    // copied in 16-byte pieces out of a temporary written in smaller ones
    // (which stalls the store-to-load forwarding).
    [[gnu::always_inline]] static void Put(Val& d, const Val& v) {
        d.k = v.k;
        d.n = v.n;
        d.i = v.i;
        d.sheet = v.sheet;
        d.r1 = v.r1, d.c1 = v.c1, d.r2 = v.r2, d.c2 = v.c2;
    }
    void pop_back() { --size_; }
    Val& back() { return data_[size_ - 1]; }
    Val* data() { return data_.data(); }
    size_t size() const { return size_; }
    void resize(size_t n) {
        while (n > data_.size())
            Grow();
        size_ = n;
    }
    void clear() { size_ = 0; }
    Val& operator[](size_t i) { return data_[i]; }

private:
    [[gnu::noinline]] void Grow() { data_.resize(data_.empty() ? 64 : 2 * data_.size()); }
    std::vector<Val> data_;
    size_t size_ = 0;
};

struct Ctx {
    EvalEnv& e;
    int sheet = 0; // the formula's sheet id
    long row = 1, col = 1;
    FormulaRec* rec = nullptr;
    bool pull = false; // a recalculation: a dirty precedent must be calculated first
    // The dirty precedents met, in the order met (a formula read twice is
    // listed twice): all of them are calculated before the formula again, so
    // that a range is searched for them once, not once for each.
    std::vector<int> blockers;
    bool staleOk = false; // on a circle: read precedents on the work stack as they are
    int depth = 0;
    IdVector<std::string> strs;
    IdVector<ArrVal> arrs;
    IdVector<std::vector<Val>> unions;
    ValStack stack;
    // The function being called runs in array context (an array formula, or
    // an argument read as an array): ROW and COLUMN of a block give one
    // number per line.
    bool arrayCall = false;

    explicit Ctx(EvalEnv& env) : e(env) {}
    // A text value; longer than the worksheet's 32,767 characters it is #VALUE!.
    Val Str(std::string s) {
        if (s.size() > kMaxTextChars && TooLongText(s)) return Val::Err(xlErrValue);
        strs.push_back(std::move(s));
        Val v;
        v.k = K::Str;
        v.i = static_cast<int32_t>(strs.size() - 1);
        return v;
    }
    const std::string& S(const Val& v) const { return strs[v.i]; }
    Val Arr(ArrVal a) {
        arrs.push_back(std::move(a));
        Val v;
        v.k = K::Arr;
        v.i = static_cast<int32_t>(arrs.size() - 1);
        return v;
    }
    // A cell's current value as a scalar.
    Val Cell(int sheetId, long r, long c);
    // The same for a cell already found in its sheet's store.
    Val Stored(const SheetStore& st, const detail::Cell& cell);
    // The same without copying a text: a text's characters come in `text`,
    // valid while the cell stays as it is, and the value (K::Str) holds no
    // slot of the context, so it must not reach S(). For functions that read
    // many cells and keep none.
    Val Look(const SheetStore& st, const detail::Cell& cell, std::string_view& text);
    // Cell() as Look() reads it.
    Val LookAt(int sheetId, long r, long c, std::string_view& text);
    // A value reduced to one scalar: a one-cell reference read, a block by
    // implicit intersection with the formula's row or column, an array by its first element.
    Val Scalar(const Val& v);
    // References and arrays as an array of scalars.
    ArrVal ToArray(const Val& v);
    // A reference's or an array's elements without a copy of the array: a
    // reference's cells are read once, a block of stored cells at a time,
    // into an array of the context.
    Elements Read(const Val& v);
    // An empty array of rows x cols to fill (its room reserved), made on room
    // an earlier formula's arrays left.
    int NewArr(int rows, int cols);
    // The formula's arrays gone; their room is kept for the next formula's
    // (a few, the largest), so that long arrays do not fault in fresh pages
    // formula after formula.
    void ClearArrays();
    // The last formula's arrays and the room kept let go, as a calculation
    // ends: arrays take memory only while one runs.
    void DropRoom() {
        arrs = {};
        spare_ = {};
    }
    Val Run(const Code& code, long row, long col);

private:
    std::vector<IdVector<Val>> spare_;
};

// Conversions as the worksheet applies them; errors come back as Err values.
Val ToNumber(Ctx& c, const Val& v);
Val ToBool(Ctx& c, const Val& v);
Val ToText(Ctx& c, const Val& v);
// -1, 0, 1 in the worksheet's order (numbers < texts < Booleans), texts without case.
int Compare(Ctx& c, const Val& a, const Val& b);
// a^b as the worksheet raises: 0^0 is #NUM!, 0^-1 #DIV/0!, beyond the double range #NUM!.
Val Power(double a, double b);

} // namespace qelxl::detail
