// Compiled formulas: postfix code whose references are kept relative to the
// formula's cell, so that copies of a formula share one compiled form; and the
// entry points of the formula stage (compiling, writing back as text,
// resolving and moving references).
#pragma once

#include "qel/sheet/types.h"
#include "store/store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qelxl::detail {

// A reference as compiled: each coordinate either absolute or an offset from
// the formula's own cell, so that copies of a formula share one compiled form.
struct RefSpec {
    enum Kind : uint8_t { Cell, Area, Cols, Rows, Bad };
    Kind kind = Cell;
    uint8_t abs = 0;    // bits: 1 row1, 2 col1, 4 row2, 8 col2
    uint8_t noDep = 0;  // taken as a reference only (OFFSET's base, ROW, ...)
    uint8_t quoted = 0; // sheet written explicitly
    int sheet = 0;      // sheet id; 0 means the formula's own sheet
    // The other end of a span of sheets ("Jan:Mar!B2" reads B2 of every sheet
    // from one end to the other in tab order); 0 for a reference to one sheet.
    int sheet2 = 0;
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    bool operator==(const RefSpec&) const = default;
};

// An absolute reference.
struct AbsRef {
    RefSpec::Kind kind = RefSpec::Cell;
    uint8_t abs = 0;
    int sheet = 0;
    long r1 = 1, c1 = 1, r2 = 1, c2 = 1;
    int sheet2 = 0; // as RefSpec::sheet2
};

enum Op : uint8_t {
    OpNum,
    OpStr,
    OpBool,
    OpErr,
    OpRef,
    OpName,
    OpMissing,
    OpArray, // constant array: a = index into Code::arrays
    OpNeg,
    OpPlus,
    OpPct,
    OpAdd,
    OpSub,
    OpMul,
    OpDiv,
    OpPow,
    OpCat,
    OpEq,
    OpNe,
    OpLt,
    OpGt,
    OpLe,
    OpGe,
    OpRange,
    OpCall,
    OpParen,
    OpCell,  // a one-cell reference read as its value straight away
    OpUnion, // n references joined by "," inside parentheses
    OpIsect, // two references meeting (the space operator)
    OpTable, // a structured reference: a = index into Code::tableRefs
};

struct Instr {
    Op op;
    uint8_t arr = 0; // evaluated element-wise (array context)
    uint16_t n = 0;  // argument count for calls; qualifier slot (nameSheets) for names
    int32_t a = 0;   // constant, reference or function index
};

// The evaluator's form of the instructions (Code::steps). A binary operator
// whose operands are a one-cell reference or a number written in the formula
// takes them from the step itself instead of the stack; everything else is an
// Instr as it was. Edits, the graph and the text read only Code::ins.
enum StepForm : uint8_t {
    kStepCellK = 64, // cell a  op  k
    kStepKCell,      // k  op  cell a
    kStepCellCell,   // cell a  op  cell b
    kStepTopK,       // stack top  op  k
    kStepTopCell,    // stack top  op  cell a
    kStepKTop,       // k  op  stack top
};
struct Step {
    uint8_t op = 0;  // an Op, or a StepForm
    Op bin = OpAdd;  // a StepForm's operator
    uint8_t arr = 0; // as Instr::arr
    uint8_t last = 0; // the formula's last operator (a sum or difference there is snapped)
    uint16_t n = 0;  // as Instr::n
    int32_t a = 0;   // as Instr::a; a StepForm's (first) reference
    int32_t b = 0;   // kStepCellCell: the second reference
    double k = 0;    // OpNum's value; a StepForm's number
};

// A structured reference: a table's rows and columns by their names
// (Orders[Qty], Orders[[#Headers],[Qty]:[Price]], [@Qty]).
inline constexpr uint8_t kTableAll = 1, kTableData = 2, kTableHeaders = 4, kTableTotals = 8, kTableThisRow = 16;
struct TableSpec {
    int32_t table = -1;           // Code::strs index of the table's name; -1: the table the formula stands in
    int32_t col1 = -1, col2 = -1; // Code::strs indices of the first and last column; -1: every column
    uint8_t items = 0;            // kTable* bits; none: the data rows
    bool operator==(const TableSpec&) const = default;
};

// A table besides its area (which its name's reference gives): its columns'
// names in order, and how many header and totals rows it has.
struct TableShape {
    std::vector<std::string> columns;
    long headerRows = 1, totalsRows = 0;
    bool operator==(const TableShape&) const = default;
    // The place (from 0) of the column named `name`, any letter case; -1 for none.
    long Column(std::string_view name) const;
};

// An array constant {1,2;3,4}: its elements are OpNum/OpStr/OpBool/OpErr
// instructions in Code::arrayElems, row by row.
struct ArrayConst {
    int rows = 0, cols = 0;
    int first = 0; // first element in Code::arrayElems
};

struct Code {
    std::vector<Instr> ins;
    std::vector<Step> steps; // what the evaluator runs, made from ins (BuildSteps)
    IdVector<ArrayConst> arrays;
    IdVector<Instr> arrayElems;
    IdVector<double> nums;
    IdVector<std::string> strs; // texts, names (upper-case key kept separately), array elements
    IdVector<RefSpec> refs;
    IdVector<int> nameSheets; // for OpName: sheet id qualifying the name, 0 for none
    IdVector<TableSpec> tableRefs; // for OpTable
    bool isVolatile = false;
    bool usesNames = false;
    // How the references move with structural edits, which lets an edit find
    // the formulas it concerns without visiting the others (graph.h). By axis:
    // 0 rows, 1 columns.
    int32_t minOff[2] = {0, 0}, maxOff[2] = {0, 0}; // relative offsets of references without a sheet name
    uint8_t absAxes = 0;                            // bit 1 << axis: some coordinate on the axis is absolute
    uint8_t mixedAxes = 0;  // bit 1 << axis: some area has one corner absolute and one relative on the axis
    uint8_t wholeAxes = 0;  // bit 1 << axis: some reference takes every line of the axis (A:B for rows)
    bool sheetRefs = false; // some reference is written with a sheet name
    bool readsPosition = false; // calls ROW or COLUMN, whose results follow the cells' places
    bool readsHidden = false;   // calls SUBTOTAL, whose result can leave out hidden rows
    bool takesRefs = false;     // some reference is taken as a reference only (RefSpec::noDep)
    std::string key;            // identity for sharing
    // A formula a file holds that the engine cannot read: its text as the
    // file wrote it (without "="), no instructions; its cell keeps the value
    // the file gave it. Never shared.
    bool held = false;
    std::string heldText;
    // Where it was read (sheet id, logical cell) and how many structural edits
    // the workbook had seen then: moved, or with lines moved since, its text
    // may no longer say what it meant.
    int heldSheet = 0;
    long heldRow = 0, heldCol = 0;
    uint64_t heldEdits = 0;
    // True when an edit on the axis of the formula's own sheet can only change
    // its references through relative ones within `reach` lines: nothing
    // absolute on the axis, no sheet names.
    bool Local(int axis, int32_t reach) const {
        return !(absAxes & (1 << axis)) && !sheetRefs && minOff[axis] >= -reach && maxOff[axis] <= reach;
    }
};
using CodePtr = std::shared_ptr<const Code>;

// Parses formula text (with or without the leading "=") at (row, col); throws
// qel::Error 1004 when it does not parse. `sheetLookup` maps a sheet name to an id (0 if unknown).
struct ParseContext {
    std::function<int(std::string_view)> sheetId;
    std::function<std::string(int)> sheetName;
    // The sheets' ids in tab order, kept in step by the object model: a span
    // of sheets reads those between its ends.
    std::vector<int> order;
    // The table of that name, null for none (a structured reference names a
    // table that stands, and its columns).
    std::function<const TableShape*(std::string_view)> table;
};

// Calls fn(sheet id) for each sheet of the span between the sheets `a` and
// `b` (either first), in tab order; nothing when an end is not in `order`.
template <class F> void ForEachSheetOfSpan(const std::vector<int>& order, int a, int b, F&& fn) {
    size_t first = 0, last = 0;
    int ends = 0;
    for (size_t k = 0; k < order.size(); ++k)
        if (order[k] == a || order[k] == b) {
            if (!ends++) first = k;
            last = k;
        }
    if (ends < (a == b ? 1 : 2)) return;
    for (size_t k = first; k <= last; ++k)
        fn(order[k]);
}
// Whether `sheet` lies in the span between `a` and `b`.
bool InSpan(const std::vector<int>& order, int a, int b, int sheet);
CodePtr Compile(std::string_view text, long row, long col, const ParseContext& ctx, bool arrayFormula);
std::string Unparse(const Code& code, long row, long col, const ParseContext& ctx);
// The text as a file writes it: a structured reference names its table
// (`ownTable` for those written without, the table the formula stands in)
// and "#This Row" in full (Orders[[#This Row],[Qty]] for [@Qty]).
std::string FileText(const Code& code, long row, long col, const ParseContext& ctx, const std::string& ownTable);
AbsRef Resolve(const RefSpec& r, long row, long col);
RefSpec Encode(const AbsRef& a, long row, long col, uint8_t noDep, uint8_t quoted);
bool InBounds(const AbsRef& a);
// A defined name's reference as a formula at (row, col) reads it. The name is
// compiled at A1, so its relative coordinates are distances from the cell that
// uses it; they go round the sheet's edges, as a file writes a reference to
// the line above (A1048576 from A1).
AbsRef ResolveInName(const RefSpec& r, long row, long col);
// A line of a name's reference that goes round the sheet's edge: 1..last.
inline long WrapLine(long line, long last) {
    return ((line - 1) % last + last) % last + 1;
}
// Whether the reference has a relative coordinate (a name's then differs by
// the cell that uses it).
bool HasRelative(const AbsRef& a);
// The codes MapRefs made while it lives, by the code it was given and the
// references it wrote: an edit that moves many copies of one formula alike
// makes their new form once, instead of a copy and a look-up of the shared
// codes per formula.
class MappedCodes {
public:
    // What `from` became with `refs`; null when it was not made here.
    CodePtr Find(const CodePtr& from, const IdVector<RefSpec>& refs, uint64_t hash) const;
    void Add(const CodePtr& from, const IdVector<RefSpec>& refs, uint64_t hash, CodePtr to);

private:
    struct Made {
        CodePtr from, to; // `from` held, so that its address names it while this lives
        IdVector<RefSpec> refs;
    };
    std::unordered_multimap<uint64_t, Made> made_;
};

// Rebuilds a code with every reference passed through f (absolute in, absolute out at the new origin).
// Returns `code` itself when no reference changes; `memo` shares what a run
// of calls makes.
CodePtr MapRefs(const CodePtr& code, long row, long col, long newRow, long newCol,
                const std::function<AbsRef(const AbsRef&)>& f, MappedCodes* memo = nullptr);
// The same for references that may change sheets: f also says how each one
// names its sheet (AbsRef::sheet a sheet id written out, 0 for the formula's
// own sheet unnamed), where MapRefs keeps the way it was written.
CodePtr MapRefsAcross(const CodePtr& code, long row, long col, long newRow, long newCol,
                      const std::function<AbsRef(const AbsRef&)>& f);
CodePtr Intern(Code&& code);
// Makes code.steps from code.ins.
void BuildSteps(Code& code);
// The code of a formula text the engine cannot read.
CodePtr HeldCode(std::string_view text, int sheet, long row, long col, uint64_t edits);
// The names of the functions a code calls that the engine does not know
// (upper-case, without a file's "_xlfn." prefix); empty when it knows them all.
std::vector<std::string> UnknownFunctions(const Code& code);
// A sheet name as formulas write it: quoted (quotes doubled) unless it is a plain word.
std::string QuoteSheet(const std::string& name);

} // namespace qelxl::detail
