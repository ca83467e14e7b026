// Formula records: what a formula cell holds besides its compiled code (its
// place, its last value, its calculation state), and the one allocator that
// hands out and takes back record ids for every stage that creates formulas.
#pragma once

#include "formula/code.h"
#include "store/chunked.h"
#include "store/store.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qelxl::detail {

struct FormulaRec {
    // What reading the formula's cell touches comes first, in one place.
    VT vtype = VT::Number;
    uint8_t state = 0; // 0 clean, 1 dirty
    bool alive = false;
    bool onStack = false; // calculated once and waiting for its dirty precedents (on the calculation's chain)
    bool circular = false;
    bool isVolatile = false;
    // Keeps the value it holds instead of being calculated: a formula loaded
    // from a file with a value, calling a function the engine lacks.
    bool keepsValue = false;
    double vnum = 0;
    std::string vtext;
    CodePtr code;
    SheetStore* store = nullptr; // of its sheet (SheetStore::id)
    // Where the formula sits, as physical lines of its sheet's store (see
    // store.h); Where() gives the logical cell.
    int32_t prow = 0, pcol = 0;
    int32_t porow = 0, pocol = 0; // array formula origin (the block's top-left cell)
    int32_t arows = 0, acols = 0; // array formula block size; 0 for a plain formula
    uint32_t stamp = 0;           // the record's entries in the reference index (graph.h)
    uint32_t mark = 0;            // scratch of one structural edit
};

// A formula's cell and its array origin as logical positions.
struct Place {
    long row, col, orow, ocol;
};
inline Place Where(const FormulaRec& r) {
    const SheetStore& st = *r.store;
    return Place{st.rows.Logical(r.prow), st.cols.Logical(r.pcol), st.rows.Logical(r.porow),
                 st.cols.Logical(r.pocol)};
}

// The records of one workbook. Ids are stable while a record lives; a freed
// id is handed out again. The table grows a chunk at a time: a million
// records moved at a doubling stood an edit still.
class FormulaTable {
public:
    FormulaRec& operator[](std::integral auto i) { return recs_[static_cast<size_t>(i)]; }
    const FormulaRec& operator[](std::integral auto i) const { return recs_[static_cast<size_t>(i)]; }
    // Ids handed out so far, freed ones included.
    size_t size() const { return recs_.size(); }
    // A fresh record (default values) and its id.
    int Allocate() {
        if (free_.empty()) {
            recs_.emplace_back();
            return static_cast<int>(recs_.size() - 1);
        }
        const int fid = free_.back();
        free_.pop_back();
        (*this)[fid] = FormulaRec{};
        return fid;
    }
    // Takes `fid` back; the caller has emptied its record.
    void Free(int fid) { free_.push_back(fid); }

private:
    Chunked<FormulaRec> recs_;
    std::vector<int> free_;
};

} // namespace qelxl::detail
