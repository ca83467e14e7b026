// Compiling: parsed code shared between every formula of the same form
// (interned by a key of its whole content), references resolved at a cell
// and encoded back, and moving a formula's references.
#include "formula/code.h"

#include "formula/calls.h"
#include "formula/parse_error.h"
#include "formula/parser.h"
#include "values/textutil.h"
#include "values/values.h"

#include "qel/error.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace qelxl::detail {

namespace {

// The worksheet's limit of characters in a formula.
constexpr size_t kMaxFormulaChars = 8192;
// The table of shared compiled formulas drops entries no formula uses any more
// each time it grows by this many, so sweeping costs little per formula added.
constexpr size_t kInternSweepEvery = 4096;

// Formula text becomes compiled code that equal formulas share, and references are moved between
// cells. Compile parses into a scratch code, BuildKey turns its content into a byte string, and
// the intern table, guarded by one mutex, gives back the living code with that key, or Enter adds
// a new one. Resolve turns stored offsets into places as seen from a cell, and Encode does the
// reverse. MapEachRef chains the two around a caller's function and interns the outcome, which
// MappedCodes can remember. Shared codes are const, so a change means a copy with a new key.
[[noreturn]] void Refuse() {
    qel::Raise(1004, "Formula", "Application-defined or object-defined error");
}

void AppendRaw(std::string& k, const void* p, size_t n) {
    k.append(static_cast<const char*>(p), n);
}

// Fields are appended one by one rather than as whole structs, whose padding bytes could make
// equal codes differ. A new field of Code that changes what a formula means must be added here, or
// two different formulas would share one code.
void BuildKey(Code& c) {
    std::string& k = c.key;
    k.clear();
    for (const auto& in : c.ins) {
        AppendRaw(k, &in.op, 1);
        AppendRaw(k, &in.arr, 1);
        AppendRaw(k, &in.n, 2);
        AppendRaw(k, &in.a, 4);
    }
    k += '|';
    for (double d : c.nums)
        AppendRaw(k, &d, sizeof d);
    k += '|';
    for (const auto& s : c.strs) {
        // The length in front keeps the texts "ab", "c" apart from "a", "bc".
        uint32_t n = static_cast<uint32_t>(s.size());
        AppendRaw(k, &n, 4);
        k += s;
    }
    k += '|';
    for (const auto& r : c.refs) {
        AppendRaw(k, &r.kind, 1);
        AppendRaw(k, &r.abs, 1);
        AppendRaw(k, &r.noDep, 1);
        AppendRaw(k, &r.quoted, 1);
        AppendRaw(k, &r.sheet, 4);
        AppendRaw(k, &r.sheet2, 4);
        AppendRaw(k, &r.r1, 4);
        AppendRaw(k, &r.c1, 4);
        AppendRaw(k, &r.r2, 4);
        AppendRaw(k, &r.c2, 4);
    }
    k += '|';
    for (int s : c.nameSheets)
        AppendRaw(k, &s, 4);
    k += '|';
    for (const TableSpec& t : c.tableRefs) {
        AppendRaw(k, &t.table, 4);
        AppendRaw(k, &t.col1, 4);
        AppendRaw(k, &t.col2, 4);
        AppendRaw(k, &t.items, 1);
    }
    k += '|';
    for (const auto& a : c.arrays) {
        AppendRaw(k, &a.rows, 4);
        AppendRaw(k, &a.cols, 4);
        AppendRaw(k, &a.first, 4);
    }
    for (const auto& in : c.arrayElems) {
        AppendRaw(k, &in.op, 1);
        AppendRaw(k, &in.a, 4);
    }
}

// Empties a code, keeping what its tables have allocated.
void Reset(Code& c) {
    c.ins.clear();
    c.steps.clear();
    c.arrays.clear();
    c.arrayElems.clear();
    c.nums.clear();
    c.strs.clear();
    c.refs.clear();
    c.nameSheets.clear();
    c.tableRefs.clear();
    c.isVolatile = c.usesNames = false;
    c.key.clear();
}

} // namespace

// A coordinate with its abs bit set is taken as it is, the others are added to the formula's cell:
// r1 = -1 read from row 5 is row 4. A result outside the sheet becomes Bad but keeps its computed
// coordinates, which ResolveInName needs for wrapping.
AbsRef Resolve(const RefSpec& r, long row, long col) {
    AbsRef a;
    a.kind = r.kind;
    a.abs = r.abs;
    a.sheet = r.sheet;
    a.sheet2 = r.sheet2;
    if (r.kind == RefSpec::Bad) return a;
    a.r1 = (r.abs & 1) ? r.r1 : row + r.r1;
    a.c1 = (r.abs & 2) ? r.c1 : col + r.c1;
    a.r2 = (r.abs & 4) ? r.r2 : row + r.r2;
    a.c2 = (r.abs & 8) ? r.c2 : col + r.c2;
    // Encode stores zeros for the rows of whole columns, so the full extent is put in here, before
    // the bounds are checked.
    if (r.kind == RefSpec::Cols) a.r1 = 1, a.r2 = kMaxRows;
    if (r.kind == RefSpec::Rows) a.c1 = 1, a.c2 = kMaxColumns;
    if (!InBounds(a)) a.kind = RefSpec::Bad;
    return a;
}

// With r1 <= r2 required, testing the low end of one and the high end of the other covers both.
// Corners that have crossed count as out of bounds too.
bool InBounds(const AbsRef& a) {
    return a.kind != RefSpec::Bad && a.r1 >= 1 && a.c1 >= 1 && a.r2 <= kMaxRows && a.c2 <= kMaxColumns &&
           a.r1 <= a.r2 && a.c1 <= a.c2;
}

AbsRef ResolveInName(const RefSpec& r, long row, long col) {
    AbsRef a = Resolve(r, row, col);
    if (a.kind != RefSpec::Bad || r.kind == RefSpec::Bad) return a;
    a.kind = r.kind;
    // A name for the line above, compiled at A1, has r1 = 1048575. Used in row 5 that gives
    // 1048580, which wraps to row 4.
    a.r1 = WrapLine(a.r1, kMaxRows), a.r2 = WrapLine(a.r2, kMaxRows);
    a.c1 = WrapLine(a.c1, kMaxColumns), a.c2 = WrapLine(a.c2, kMaxColumns);
    // Wrapping can leave the second line before the first; swapping restores the order InBounds
    // asks for.
    if (a.r1 > a.r2) std::swap(a.r1, a.r2);
    if (a.c1 > a.c2) std::swap(a.c1, a.c2);
    return a;
}

long TableShape::Column(std::string_view name) const {
    for (size_t k = 0; k < columns.size(); ++k)
        if (EqualsNoCase(columns[k], name)) return static_cast<long>(k);
    return -1;
}

bool InSpan(const std::vector<int>& order, int a, int b, int sheet) {
    bool in = false;
    ForEachSheetOfSpan(order, a, b, [&](int s) { in = in || s == sheet; });
    return in;
}

bool HasRelative(const AbsRef& a) {
    // Whole columns have column bits only (2 + 8) and whole rows have row bits only (1 + 4).
    // Testing all 15 would call $A:$B relative, because Encode clears its row bits.
    const uint8_t all = a.kind == RefSpec::Cols ? 10 : a.kind == RefSpec::Rows ? 5 : 15;
    return (a.abs & all) != all;
}

RefSpec Encode(const AbsRef& a, long row, long col, uint8_t noDep, uint8_t quoted) {
    RefSpec r;
    r.kind = a.kind;
    r.abs = a.abs;
    r.noDep = noDep;
    r.quoted = quoted;
    // An unnamed sheet is stored as 0, so the same formula on different sheets gets the same key.
    r.sheet = quoted ? a.sheet : 0;
    r.sheet2 = quoted ? a.sheet2 : 0;
    if (a.kind == RefSpec::Bad) return r;
    if (a.kind == RefSpec::Cell) {
        r.r1 = static_cast<int32_t>((a.abs & 1) ? a.r1 : a.r1 - row);
        r.c1 = static_cast<int32_t>((a.abs & 2) ? a.c1 : a.c1 - col);
        // A cell's two abs bits are copied to the second corner: A$1 has 1 and becomes 5, $A$1 has
        // 3 and becomes 15. With r2 and c2 copied as well, Resolve needs no special case for a
        // single cell.
        r.abs = static_cast<uint8_t>((a.abs & 3) | ((a.abs & 3) << 2));
        r.r2 = r.r1;
        r.c2 = r.c1;
        return r;
    }
    r.r1 = static_cast<int32_t>((a.abs & 1) ? a.r1 : a.r1 - row);
    r.c1 = static_cast<int32_t>((a.abs & 2) ? a.c1 : a.c1 - col);
    r.r2 = static_cast<int32_t>((a.abs & 4) ? a.r2 : a.r2 - row);
    r.c2 = static_cast<int32_t>((a.abs & 8) ? a.c2 : a.c2 - col);
    if (a.kind == RefSpec::Cols) r.r1 = r.r2 = 0, r.abs &= static_cast<uint8_t>(~5);
    if (a.kind == RefSpec::Rows) r.c1 = r.c2 = 0, r.abs &= static_cast<uint8_t>(~10);
    return r;
}

namespace {

// The code's references as edits see them (Code::minOff and the flags after it).
void Classify(Code& c) {
    for (const RefSpec& r : c.refs) {
        if (r.kind == RefSpec::Bad) continue;
        if (r.noDep) c.takesRefs = true;
        if (r.kind == RefSpec::Cols) c.wholeAxes |= 1;
        if (r.kind == RefSpec::Rows) c.wholeAxes |= 2;
        // References with a sheet name leave the offsets and axis flags alone; Code::Local answers
        // false for a code that has one.
        if (r.sheet) {
            c.sheetRefs = true;
            continue;
        }
        // Row coordinates exist except on whole columns, column coordinates except on whole rows.
        auto take = [&](int axis, uint8_t absBit, int32_t off) {
            if (r.abs & absBit) {
                c.absAxes = static_cast<uint8_t>(c.absAxes | (1 << axis));
            } else {
                c.minOff[axis] = std::min(c.minOff[axis], off);
                c.maxOff[axis] = std::max(c.maxOff[axis], off);
            }
        };
        // An area with one corner absolute and one relative spans from a fixed
        // line to one that moves with the formula, however far apart.
        auto mixed = [&](int axis, uint8_t b1, uint8_t b2) {
            if (((r.abs & b1) != 0) != ((r.abs & b2) != 0))
                c.mixedAxes = static_cast<uint8_t>(c.mixedAxes | (1 << axis));
        };
        if (r.kind != RefSpec::Cols) take(0, 1, r.r1), take(0, 4, r.r2), mixed(0, 1, 4);
        if (r.kind != RefSpec::Rows) take(1, 2, r.c1), take(1, 8, r.c2), mixed(1, 2, 8);
    }
    // A negative function index marks an unknown function, which has no shape to ask for.
    for (const Instr& in : c.ins)
        if (in.op == OpCall && in.a >= 0) {
            const CallShape shape = CallShapeOf(in.a);
            if (shape.readsPosition) c.readsPosition = true;
            if (shape.readsHidden) c.readsHidden = true;
        }
}

} // namespace

namespace {

std::mutex internMutex;
// Weak pointers let a code die with its last formula; its entry stays until a sweep, or until the
// same key is entered again.
std::unordered_map<std::string, std::weak_ptr<const Code>> internTable;

// The shared code with `code`'s key, if one lives. Under internMutex.
CodePtr Interned(const Code& code) {
    auto it = internTable.find(code.key);
    if (it == internTable.end()) return nullptr;
    return it->second.lock();
}

// Enters `code` (keyed) as the shared one. Under internMutex.
CodePtr Enter(Code&& code) {
    // With a step of 4096 the sweep runs when the table holds 8192 entries, 12288 and so on,
    // before the new one goes in.
    if (internTable.size() > kInternSweepEvery && internTable.size() % kInternSweepEvery == 0) {
        for (auto j = internTable.begin(); j != internTable.end();)
            j = j->second.expired() ? internTable.erase(j) : std::next(j);
    }
    Classify(code);
    BuildSteps(code);
    auto p = std::make_shared<const Code>(std::move(code));
    // Assignment, unlike emplace, also replaces an expired entry with the same key. The key is
    // read from p because code has been moved from.
    internTable[p->key] = p;
    return p;
}

} // namespace

CodePtr Intern(Code&& code) {
    BuildKey(code);
    // Looking up and entering happen under one lock, so two threads with the same new formula end
    // up with one code. The key is built before it to keep the lock short.
    std::lock_guard<std::mutex> lock(internMutex);
    if (CodePtr p = Interned(code)) return p;
    return Enter(std::move(code));
}

CodePtr HeldCode(std::string_view text, int sheet, long row, long col, uint64_t edits) {
    if (!text.empty() && text[0] == '=') text.remove_prefix(1);
    Code code;
    code.held = true;
    code.heldText = std::string(text);
    code.heldSheet = sheet;
    code.heldRow = row;
    code.heldCol = col;
    code.heldEdits = edits;
    // This goes round Intern on purpose: the held text is not part of the key, so held formulas
    // would all be taken for the same one.
    return std::make_shared<const Code>(std::move(code));
}

std::vector<std::string> UnknownFunctions(const Code& code) {
    std::vector<std::string> names;
    for (const Instr& in : code.ins)
        if (in.op == OpCall && in.a < 0) {
            // An unknown function's name is at strs[-1 - a]: a = -1 is strs[0], a = -3 is strs[2].
            std::string_view name = code.strs[-1 - in.a];
            // The prefixes come off in this order, at most once each, so _XLFN._XLWS.SORT gives
            // SORT.
            for (std::string_view prefix : {"_XLFN.", "_XLWS.", "_XLUDF."})
                if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
            if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
        }
    return names;
}

CodePtr Compile(std::string_view text, long row, long col, const ParseContext& ctx, bool arrayFormula) {
    if (!text.empty() && text[0] == '=') text.remove_prefix(1);
    // A text has at least as many bytes as characters, so the slower count is needed only for long
    // ones.
    if (text.size() > kMaxFormulaChars && CharCount(text) > kMaxFormulaChars) Refuse();
    // Most formulas are copies of one another and compile to a code already
    // shared: they are read into one scratch code per thread, and only a new
    // form is copied out of it.
    thread_local Code scratch;
    // This also clears what a failed parse left behind. The callbacks in ctx must not call Compile
    // on the same thread, as that would empty the scratch in mid-parse.
    Reset(scratch);
    try {
        Parse(text, row, col, ctx, arrayFormula, scratch);
    } catch (const ParseError&) {
        Refuse();
    }
    BuildKey(scratch);
    std::lock_guard<std::mutex> lock(internMutex);
    if (CodePtr p = Interned(scratch)) return p;
    // A copy is entered, so the scratch keeps its allocated memory and stays free of the flags
    // Classify sets.
    return Enter(Code(scratch));
}

namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// MapRefs, with each reference naming its sheet as f says (`across`) or as it
// was written.
CodePtr MapEachRef(const CodePtr& code, long row, long col, long newRow, long newCol,
                   const std::function<AbsRef(const AbsRef&)>& f, bool across, MappedCodes* memo) {
    auto map = [&](const RefSpec& r) {
        AbsRef a = Resolve(r, row, col);
        // A reference stored as Bad is not shown to f. One that merely falls off the sheet at this
        // cell is, with kind Bad, so f must cope with that.
        if (r.kind != RefSpec::Bad)
            a = f(a);
        else
            a.sheet = r.sheet;
        if (a.kind != RefSpec::Bad && !InBounds(a)) a.kind = RefSpec::Bad;
        const uint8_t quoted = across && r.kind != RefSpec::Bad ? (a.sheet != 0) : r.quoted;
        RefSpec e = Encode(a, newRow, newCol, r.noDep, quoted);
        if (a.kind == RefSpec::Bad) e.sheet = quoted ? a.sheet : 0;
        return e;
    };
    // Most codes come through unchanged (an edit looks at many, a paste moves
    // none): nothing is copied before a reference changes.
    const IdVector<RefSpec>& refs = code->refs;
    size_t i = 0;
    RefSpec changed;
    // Comparison is on the encoded form: a formula in row 5 reading row 4 holds -1. Moved to row 7
    // with f adding 2 rows it still holds -1 and the code is returned as it is; with f changing
    // nothing it holds -3.
    while (i < refs.size() && (changed = map(refs[i])) == refs[i])
        ++i;
    if (i == refs.size()) return code;
    if (!memo) {
        Code c = *code;
        c.refs[i] = changed;
        for (size_t j = i + 1; j < refs.size(); ++j)
            c.refs[j] = map(refs[j]);
        return Intern(std::move(c));
    }
    // The buffer is reused by later calls on this thread, so f must not itself map references with
    // a memo.
    thread_local IdVector<RefSpec> mapped;
    mapped.assign(refs.begin(), refs.begin() + static_cast<std::ptrdiff_t>(i));
    mapped.push_back(changed);
    for (size_t j = i + 1; j < refs.size(); ++j)
        mapped.push_back(map(refs[j]));
    uint64_t hash = Mix(0, reinterpret_cast<uintptr_t>(code.get()));
    for (const RefSpec& r : mapped) {
        hash = Mix(hash, (uint64_t{r.kind} << 24) | (uint64_t{r.abs} << 16) | (uint64_t{r.noDep} << 8) | r.quoted);
        // The cast to 32 bits first stops a negative offset from spreading its sign into the
        // sheet's half.
        hash = Mix(hash, (static_cast<uint64_t>(static_cast<uint32_t>(r.sheet)) << 32) | static_cast<uint32_t>(r.r1));
        hash = Mix(hash, (static_cast<uint64_t>(static_cast<uint32_t>(r.c1)) << 32) | static_cast<uint32_t>(r.r2));
        hash = Mix(hash, (static_cast<uint64_t>(static_cast<uint32_t>(r.sheet2)) << 32) | static_cast<uint32_t>(r.c2));
    }
    // A hit saves copying the code, building its key and taking the intern lock.
    if (CodePtr made = memo->Find(code, mapped, hash)) return made;
    Code c = *code;
    c.refs = mapped;
    CodePtr made = Intern(std::move(c));
    memo->Add(code, mapped, hash, made);
    return made;
}

} // namespace

CodePtr MappedCodes::Find(const CodePtr& from, const IdVector<RefSpec>& refs, uint64_t hash) const {
    // Different references can share a hash, so the source code and the full list are compared as
    // well.
    for (auto [it, end] = made_.equal_range(hash); it != end; ++it)
        if (it->second.from == from && it->second.refs == refs) return it->second.to;
    return nullptr;
}

void MappedCodes::Add(const CodePtr& from, const IdVector<RefSpec>& refs, uint64_t hash, CodePtr to) {
    // Duplicates are not looked for; MapEachRef adds only after Find has failed. Both codes stay
    // alive as long as the memo.
    made_.emplace(hash, Made{from, std::move(to), refs});
}

CodePtr MapRefs(const CodePtr& code, long row, long col, long newRow, long newCol,
                const std::function<AbsRef(const AbsRef&)>& f, MappedCodes* memo) {
    return MapEachRef(code, row, col, newRow, newCol, f, false, memo);
}

CodePtr MapRefsAcross(const CodePtr& code, long row, long col, long newRow, long newCol,
                      const std::function<AbsRef(const AbsRef&)>& f) {
    // Here a sheet id from f is written out even where the reference had none, and 0 drops the
    // name.
    return MapEachRef(code, row, col, newRow, newCol, f, true, nullptr);
}

} // namespace qelxl::detail
