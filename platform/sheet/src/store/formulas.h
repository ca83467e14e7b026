// Formula records: what a formula cell holds besides its compiled code (its
// place, its last value, its calculation state), and the one allocator that
// hands out and takes back record ids for every stage that creates formulas.
#pragma once

#include "formula/code.h"
#include "store/store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qelxl::detail {

struct FormulaRec {
    CodePtr code;
    Worksheet* sheet = nullptr;
    long row = 0, col = 0;
    long orow = 0, ocol = 0;   // array formula origin (the block's top-left cell)
    long arows = 0, acols = 0; // array formula block size; 0 for a plain formula
    VT vtype = VT::Number;
    double vnum = 0;
    std::string vtext;
    uint8_t state = 0; // 0 clean, 1 dirty
    bool alive = false;
    bool onStack = false;
    bool circular = false;
    bool isVolatile = false;
};

// The records of one workbook. Ids are stable while a record lives; a freed
// id is handed out again.
class FormulaTable : public IdVector<FormulaRec> {
public:
    // A fresh record (default values) and its id.
    int Allocate() {
        int fid;
        if (!free_.empty()) {
            fid = free_.back();
            free_.pop_back();
        } else {
            fid = static_cast<int>(size());
            emplace_back();
        }
        (*this)[fid] = FormulaRec{};
        return fid;
    }
    // Takes `fid` back; the caller has emptied its record.
    void Free(int fid) { free_.push_back(fid); }

private:
    std::vector<int> free_;
};

} // namespace qelxl::detail
