// Engine internals: cell storage, compiled formulas, the evaluator and the
// dependency graph behind the object model.
#pragma once

#include "qel/sheet/sheet.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qelxl::detail {

// The engine's tables are indexed by the ids, slots and 0-based positions that
// compiled code and records hold as (never negative) signed integers; this
// vector takes such an index as it is.
template <class T> class IdVector : public std::vector<T> {
public:
    using std::vector<T>::vector;
    IdVector() = default;
    IdVector(std::vector<T> v) : std::vector<T>(std::move(v)) {}
    T& operator[](std::integral auto i) { return std::vector<T>::operator[](static_cast<std::size_t>(i)); }
    const T& operator[](std::integral auto i) const {
        return std::vector<T>::operator[](static_cast<std::size_t>(i));
    }
};

enum class VT : uint8_t { Empty, Number, Text, Bool, Error, Formula };

// 16 bytes per cell; empty cells inside a block cost the same.
struct Cell {
    double num = 0;   // number, Boolean (0/1) or error code
    uint32_t aux = 0; // text slot or formula id
    VT type = VT::Empty;
    uint8_t flags = 0;  // kUnlocked
    uint16_t style = 0; // reserved for cell formats
};
inline constexpr uint8_t kUnlocked = 1; // set on the cell itself
inline constexpr uint8_t kLocked = 2;   // set on the cell itself

inline constexpr int kBlockBits = 8;
inline constexpr int kBlockRows = 1 << kBlockBits;

struct Block {
    std::array<Cell, kBlockRows> cells{};
    // The cell of worksheet row `row` (any row that falls in this block).
    Cell& AtRow(long row) { return cells[static_cast<std::size_t>((row - 1) & (kBlockRows - 1))]; }
    const Cell& AtRow(long row) const {
        return cells[static_cast<std::size_t>((row - 1) & (kBlockRows - 1))];
    }
};

struct Column {
    IdVector<std::unique_ptr<Block>> blocks;
};

struct LineInfo {
    double size = -1; // row height or column width; -1 is the default
    bool hidden = false;
    int8_t locked = -1; // -1 not set on the whole line
    bool operator==(const LineInfo&) const = default;
};

struct SheetStore {
    IdVector<Column> cols; // index column - 1
    std::vector<std::string> texts;
    std::vector<uint32_t> freeTexts;
    std::unordered_map<long, LineInfo> rowInfo;
    std::unordered_map<long, LineInfo> colInfo;
    bool lockedDefault = true;
    std::vector<Area> selection{Area{1, 1, 1, 1}};
    long activeRow = 1, activeCol = 1;
    std::string selectedObject; // a drawing object selected instead of cells
    bool IsLocked(long row, long col) const {
        if (const Cell* c = Find(row, col)) {
            if (c->flags & kUnlocked) return false;
            if (c->flags & kLocked) return true;
        }
        if (auto it = rowInfo.find(row); it != rowInfo.end() && it->second.locked >= 0)
            return it->second.locked;
        if (auto it = colInfo.find(col); it != colInfo.end() && it->second.locked >= 0)
            return it->second.locked;
        return lockedDefault;
    }

    const Cell* Find(long row, long col) const {
        if (col < 1 || static_cast<size_t>(col) > cols.size()) return nullptr;
        const auto& bl = cols[col - 1].blocks;
        size_t b = static_cast<size_t>(row - 1) >> kBlockBits;
        if (row < 1 || b >= bl.size() || !bl[b]) return nullptr;
        return &bl[b]->AtRow(row);
    }
    Cell& At(long row, long col);
    uint32_t AddText(std::string s);
    void FreeText(uint32_t slot);
    // Clears a cell's value slot (text freed); formulas must be removed by the engine first.
    void ClearValue(Cell& c);
    // Calls f(row, col, cell) for every non-empty cell or cell with attributes, column by column.
    template <class F> void ForEach(F&& f) {
        for (size_t c = 0; c < cols.size(); ++c) {
            auto& bl = cols[c].blocks;
            for (size_t b = 0; b < bl.size(); ++b) {
                if (!bl[b]) continue;
                for (size_t i = 0; i < kBlockRows; ++i) {
                    Cell& cell = bl[b]->cells[i];
                    if (cell.type != VT::Empty || cell.flags || cell.style)
                        f(static_cast<long>(b * kBlockRows + i + 1), static_cast<long>(c + 1), cell);
                }
            }
        }
    }
    Area Used() const;
    // Calls f(row, col, cell) for every stored non-empty cell inside `a`, column by column.
    template <class F> void ForEachIn(const Area& a, F&& f) const {
        long cmax = std::min<long>(a.col2, static_cast<long>(cols.size()));
        for (long c = a.col1; c <= cmax; ++c) {
            const auto& bl = cols[c - 1].blocks;
            long b2 = std::min<long>((a.row2 - 1) >> kBlockBits, static_cast<long>(bl.size()) - 1);
            for (long b = (a.row1 - 1) >> kBlockBits; b <= b2; ++b) {
                if (!bl[b]) continue;
                long lo = std::max<long>(a.row1, b * kBlockRows + 1),
                     hi = std::min<long>(a.row2, (b + 1) * kBlockRows);
                for (long r = lo; r <= hi; ++r) {
                    const Cell& cell = bl[b]->AtRow(r);
                    if (cell.type != VT::Empty) f(r, c, cell);
                }
            }
        }
    }
};

// ---------------------------------------------------------------- formulas

// A reference as compiled: each coordinate either absolute or an offset from
// the formula's own cell, so that copies of a formula share one compiled form.
struct RefSpec {
    enum Kind : uint8_t { Cell, Area, Cols, Rows, Bad };
    Kind kind = Cell;
    uint8_t abs = 0;    // bits: 1 row1, 2 col1, 4 row2, 8 col2
    uint8_t noDep = 0;  // taken as a reference only (OFFSET's base, ROW, ...)
    uint8_t quoted = 0; // sheet written explicitly
    int sheet = 0;      // sheet id; 0 means the formula's own sheet
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    bool operator==(const RefSpec&) const = default;
};

// An absolute reference.
struct AbsRef {
    RefSpec::Kind kind = RefSpec::Cell;
    uint8_t abs = 0;
    int sheet = 0;
    long r1 = 1, c1 = 1, r2 = 1, c2 = 1;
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
};

struct Instr {
    Op op;
    uint8_t arr = 0; // evaluated element-wise (array context)
    uint16_t n = 0;  // argument count for calls; qualifier slot (nameSheets) for names
    int32_t a = 0;   // constant, reference or function index
};

// An array constant {1,2;3,4}: its elements are OpNum/OpStr/OpBool/OpErr
// instructions in Code::arrayElems, row by row.
struct ArrayConst {
    int rows = 0, cols = 0;
    int first = 0; // first element in Code::arrayElems
};

struct Code {
    std::vector<Instr> ins;
    IdVector<ArrayConst> arrays;
    IdVector<Instr> arrayElems;
    IdVector<double> nums;
    IdVector<std::string> strs; // texts, names (upper-case key kept separately), array elements
    IdVector<RefSpec> refs;
    IdVector<int> nameSheets; // for OpName: sheet id qualifying the name, 0 for none
    bool isVolatile = false;
    bool usesNames = false;
    std::string key; // identity for sharing
};
using CodePtr = std::shared_ptr<const Code>;

// Parses formula text (with or without the leading "=") at (row, col); throws
// qel::Error 1004 when it does not parse. `sheetLookup` maps a sheet name to an id (0 if unknown).
struct ParseContext {
    std::function<int(std::string_view)> sheetId;
    std::function<std::string(int)> sheetName;
};
CodePtr Compile(std::string_view text, long row, long col, const ParseContext& ctx, bool arrayFormula);
std::string Unparse(const Code& code, long row, long col, const ParseContext& ctx);
AbsRef Resolve(const RefSpec& r, long row, long col);
RefSpec Encode(const AbsRef& a, long row, long col, uint8_t noDep, uint8_t quoted);
bool InBounds(const AbsRef& a);
// Rebuilds a code with every reference passed through f (absolute in, absolute out at the new origin).
// Returns `code` itself when no reference changes.
CodePtr MapRefs(const CodePtr& code, long row, long col, long newRow, long newCol,
                const std::function<AbsRef(const AbsRef&)>& f);
CodePtr Intern(Code&& code);

// Function table.
struct Ctx;
struct Val;
using FuncImpl = Val (*)(Ctx&, Val* args, int argc);
struct FuncInfo {
    const char* name;
    int minArgs, maxArgs;
    FuncImpl fn;
    uint32_t refArgs = 0;   // bit i: argument i is taken as a reference, not a value dependency
    uint32_t arrayArgs = 0; // bit i: argument i is evaluated element-wise
    bool isVolatile = false;
    bool lifts = false; // element-wise over arrays in array context
};
int FindFunction(std::string_view upperName); // -1 when unknown
const FuncInfo& Function(int index);

// Text typed or written into a cell, converted the way the spreadsheet does.
Variant ConvertInput(std::string_view text);
// The number format a cell takes when `text` (a date or a time) is typed into it.
std::optional<std::string> TypedFormat(std::string_view text);
std::string ErrorText(int code);
std::optional<int> ErrorFromText(std::string_view text);
std::string FormatNumber(double d); // up to 15 significant digits
bool EqualsNoCase(std::string_view a, std::string_view b);
// A sheet name as formulas write it: quoted (quotes doubled) unless it is a plain word.
std::string QuoteSheet(const std::string& name);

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

// ---------------------------------------------------------------- evaluation

enum class K : uint8_t { Empty, Num, Str, Bool, Err, Ref, Arr, Missing, Refs };
// Refs: several areas (a union); i indexes Ctx::unions.

struct Val {
    K k = K::Empty;
    double n = 0;      // number, Boolean 0/1, error code
    int32_t i = 0;     // text or array slot in the context
    int32_t sheet = 0; // reference: sheet id
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    static Val Num(double d) {
        Val v;
        v.k = K::Num;
        v.n = d;
        return v;
    }
    static Val Bool(bool b) {
        Val v;
        v.k = K::Bool;
        v.n = b ? 1 : 0;
        return v;
    }
    static Val Err(int code) {
        Val v;
        v.k = K::Err;
        v.n = code;
        return v;
    }
    static Val Ref(int sheet, long r1, long c1, long r2, long c2) {
        Val v;
        v.k = K::Ref;
        v.sheet = sheet;
        v.r1 = static_cast<int32_t>(r1), v.c1 = static_cast<int32_t>(c1);
        v.r2 = static_cast<int32_t>(r2), v.c2 = static_cast<int32_t>(c2);
        return v;
    }
    bool IsErr() const { return k == K::Err; }
    int ErrCode() const { return static_cast<int>(n); }
};

struct ArrVal {
    int rows = 0, cols = 0;
    IdVector<Val> v; // scalars, row by row
};

struct Engine;

inline constexpr size_t kMaxTextChars = 32767;
// True when a text holds more than kMaxTextChars characters (code points).
bool TooLongText(std::string_view s);

struct Ctx {
    Engine& e;
    int sheet = 0; // the formula's sheet id
    long row = 1, col = 1;
    FormulaRec* rec = nullptr;
    bool pull = false;    // a recalculation: a dirty precedent must be calculated first
    int blockedOn = -1;   // the dirty precedent met
    bool staleOk = false; // on a circle: read precedents on the work stack as they are
    int depth = 0;
    IdVector<std::string> strs;
    IdVector<ArrVal> arrs;
    IdVector<std::vector<Val>> unions;
    std::vector<Val> stack;

    explicit Ctx(Engine& eng) : e(eng) {}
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
    // A value reduced to one scalar: a one-cell reference read, a block by
    // implicit intersection with the formula's row or column, an array by its first element.
    Val Scalar(const Val& v);
    // References and arrays as an array of scalars.
    ArrVal ToArray(const Val& v);
    Val Run(const Code& code, long row, long col);
};

// Conversions as the worksheet applies them; errors come back as Err values.
Val ToNumber(Ctx& c, const Val& v);
Val ToBool(Ctx& c, const Val& v);
Val ToText(Ctx& c, const Val& v);
// -1, 0, 1 in the worksheet's order (numbers < texts < Booleans), texts without case.
int Compare(Ctx& c, const Val& a, const Val& b);
// a^b as the worksheet raises: 0^0 is #NUM!, 0^-1 #DIV/0!, beyond the double range #NUM!.
Val Power(double a, double b);

uint64_t CellKey(int sheet, long row, long col);

// How deep names used inside names are followed: a name written in a formula
// is looked up at depth 0, a name in its definition at depth 1, and so on.
// Past this depth the evaluator gives #NAME? and the graph adds nothing, so a
// name defined through itself ends instead of looping.
inline constexpr int kMaxNameDepth = 32;

struct NameRec {
    std::string name; // as defined
    std::string upper;
    int scope = 0;    // sheet id for a worksheet-level name
    CodePtr code;     // relative to A1
    std::string text; // refers-to text when it could not be compiled
    bool alive = false;
    std::unique_ptr<Name> obj;
};

AbsRef AdjustRef(const AbsRef& in, const StructuralEdit& e);
bool MovePoint(long& r, long& c, const StructuralEdit& e);

struct Engine {
    explicit Engine(Workbook& b) : book(b) {}
    Workbook& book;
    IdVector<FormulaRec> f;
    std::vector<int> freeF;
    IdVector<NameRec> names;
    IdVector<Worksheet*> sheetById; // index = id
    ParseContext pctx;

    // Dependency graph.
    struct RangeDep {
        int sheet;
        Area a;
        int fid;
    };
    std::unordered_map<uint64_t, std::vector<int>> cellDeps;
    std::vector<RangeDep> rangeDeps;
    std::vector<int> volatiles;
    uint64_t graphGen = 1;
    std::unordered_map<std::string, std::pair<uint64_t, std::vector<int>>> orderCache;

    // Work to do.
    std::vector<uint64_t> pending; // changed cells whose dependents are not yet dirty
    std::vector<std::pair<int, Area>> pendingAreas;
    std::vector<int> dirty; // formulas marked dirty (may hold clean ones)
    std::vector<std::pair<int, std::pair<long, long>>> circles;
    bool calculating = false;
    std::unique_ptr<Ctx> evalCtx;
    int blocked = -1;
    std::vector<int> workStack;
    std::vector<int> circularRecs;
    std::unordered_map<std::string, std::vector<int>> nameIndex;

    Worksheet* SheetOf(int id) const {
        return id > 0 && static_cast<size_t>(id) < sheetById.size() ? sheetById[id] : nullptr;
    }
    SheetStore* StoreOf(int id) const;
    bool AutoCalc() const;

    // Cells.
    Variant GetValue(Worksheet& ws, long r, long c);
    Variant CachedValue(Worksheet& ws, long r, long c) const;
    void SetConstant(Worksheet& ws, long r, long c, const Variant& v);
    void SetFormula(Worksheet& ws, long r, long c, std::string_view text);
    void SetArrayFormula(Worksheet& ws, const Area& a, std::string_view text);
    void SetCode(Worksheet& ws, long r, long c, CodePtr code, long orow, long ocol, long arows, long acols);
    std::string GetFormula(Worksheet& ws, long r, long c);
    void ClearCell(Worksheet& ws, long r, long c);
    void RemoveFormula(int fid);
    void Changed(int sheet, long r, long c);
    void ChangedArea(int sheet, const Area& a);

    // Graph.
    void AddDeps(int fid);
    void RemoveDeps(int fid);
    template <class F> void ForEachDep(const FormulaRec& rec, F&& fn);
    void RebuildDeps();
    void MarkAllDirty();

    // Calculation.
    void Recalc(Worksheet* only = nullptr);
    void EnsureCalculated() {
        if (AutoCalc() && !calculating && (!pending.empty() || !pendingAreas.empty() || !dirty.empty()))
            Recalc();
    }
    void Evaluate(int fid, bool pull);
    void RunOne(int fid);
    std::vector<int> AffectedOrder(const std::vector<uint64_t>& sources,
                                   const std::vector<std::pair<int, Area>>& areas);

    // Names.
    int FindName(std::string_view name, int scope) const; // exact scope
    int LookupName(std::string_view name, int formulaSheet, int qualifier) const;
    int DefineName(std::string_view name, int scope, std::string_view refersTo);
    // Defines or replaces a name's compiled formula without telling the
    // formulas that use names (DefineName does).
    int PutName(std::string_view name, int scope, CodePtr code);
    void DeleteName(int id);
    std::string NameText(int id);
    void NamesChanged();

    // Structure.
    void ShiftCells(Worksheet& ws, const StructuralEdit& e);
    void CopyCells(Worksheet& src, const Area& from, Worksheet& dst, long row, long col);
    void SheetDeleted(Worksheet& ws);
};

// Copies the cells, formulas, sheet-level names, row and column attributes of
// `src` into the empty sheet `dst` of the same or another workbook, visiting
// only what `src` holds. References to `src` become references to `dst`; in
// another workbook, references to the source workbook's other sheets become
// #REF! (the engine keeps no links between workbooks).
void CopySheet(Worksheet& src, Worksheet& dst);

template <class F> inline void Engine::ForEachDep(const FormulaRec& rec, F&& fn) {
    int own = rec.sheet->Id();
    const Code& code = *rec.code;
    for (const RefSpec& r : code.refs) {
        if (r.noDep || r.kind == RefSpec::Bad) continue;
        AbsRef a = Resolve(r, rec.orow, rec.ocol);
        if (a.kind == RefSpec::Bad) continue;
        fn(r.sheet ? r.sheet : own, Area{a.r1, a.c1, a.r2, a.c2});
    }
    if (!code.usesNames) return;
    // Names: the references of their definitions, followed as deep as the
    // evaluator follows them. Each name is visited once.
    struct Pending {
        const Code* code;
        int sheet;
        int depth; // depth at which the names inside `code` are looked up
    };
    std::vector<Pending> todo;
    std::vector<int> seen;
    auto follow = [&](const Code& c, int sheet, int depth) {
        if (depth > kMaxNameDepth) return;
        for (const Instr& in : c.ins)
            if (in.op == OpName) {
                int id = LookupName(c.strs[in.a], sheet, c.nameSheets[in.n]);
                if (id >= 0 && names[id].code && std::find(seen.begin(), seen.end(), id) == seen.end()) {
                    seen.push_back(id);
                    todo.push_back(
                        {names[id].code.get(), names[id].scope ? names[id].scope : sheet, depth + 1});
                }
            }
    };
    follow(code, own, 0);
    for (size_t k = 0; k < todo.size(); ++k) {
        Pending p = todo[k];
        for (const RefSpec& r : p.code->refs) {
            if (r.noDep || r.kind == RefSpec::Bad) continue;
            AbsRef a = Resolve(r, 1, 1);
            if (a.kind == RefSpec::Bad) continue;
            fn(r.sheet ? r.sheet : p.sheet, Area{a.r1, a.c1, a.r2, a.c2});
        }
        follow(*p.code, p.sheet, p.depth);
    }
}

} // namespace qelxl::detail
