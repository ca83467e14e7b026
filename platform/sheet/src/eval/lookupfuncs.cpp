// References and lookup: OFFSET, ROW, COLUMN, AREAS, ROWS, COLUMNS, INDEX,
// MATCH, HLOOKUP, VLOOKUP, LOOKUP, INDIRECT, ADDRESS, CHOOSE and HYPERLINK.
#include "eval/funclib.h"

#include "qel/error.h"
#include "values/textutil.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelxl::detail {

// The base is a reference (the table's Reference), as is ROW's and COLUMN's argument when given.
Val FnOffset(Ctx& c, Val* a, int n) {
    NUM_ARG(dr, 1);
    NUM_ARG(dc, 2);
    NUM_ARG_DEFAULT(h, 3, a[0].r2 - a[0].r1 + 1);
    NUM_ARG_DEFAULT(w, 4, a[0].c2 - a[0].c1 + 1);
    long rows = WholeArg(h), cols = WholeArg(w);
    if (rows == 0 || cols == 0) return Val::Err(xlErrRef);
    long r1 = a[0].r1 + WholeArg(dr), c1 = a[0].c1 + WholeArg(dc);
    long r2 = r1 + rows + (rows > 0 ? -1 : 1), c2 = c1 + cols + (cols > 0 ? -1 : 1);
    if (r2 < r1) std::swap(r1, r2);
    if (c2 < c1) std::swap(c1, c2);
    if (r1 < 1 || c1 < 1 || r2 > kMaxRows || c2 > kMaxColumns) return Val::Err(xlErrRef);
    return Val::Ref(a[0].sheet, r1, c1, r2, c2);
}
namespace {

// The numbers first..last as an array of one column (down) or one row.
Val LineNumbers(Ctx& c, long first, long last, bool down) {
    const auto count = static_cast<int>(last - first + 1);
    const int slot = c.NewArr(down ? count : 1, down ? 1 : count);
    for (long k = first; k <= last; ++k)
        c.arrs[slot].v.push_back(Val::Num(static_cast<double>(k)));
    Val v;
    v.k = K::Arr;
    v.i = slot;
    return v;
}

} // namespace

// In array context a block's rows (columns) are each numbered, as a column (a row).
Val FnRow(Ctx& c, Val* a, int n) {
    if (n == 0 || a[0].k == K::Missing) return Val::Num(static_cast<double>(c.row));
    if (c.arrayCall && a[0].r2 > a[0].r1) return LineNumbers(c, a[0].r1, a[0].r2, true);
    return Val::Num(a[0].r1);
}
Val FnColumn(Ctx& c, Val* a, int n) {
    if (n == 0 || a[0].k == K::Missing) return Val::Num(static_cast<double>(c.col));
    if (c.arrayCall && a[0].c2 > a[0].c1) return LineNumbers(c, a[0].c1, a[0].c2, false);
    return Val::Num(a[0].c1);
}
Val FnAreas(Ctx& c, Val* a, int) {
    if (a[0].k == K::Ref) return Val::Num(1);
    if (a[0].k == K::Refs) return Val::Num(static_cast<double>(c.unions[static_cast<size_t>(a[0].i)].size()));
    return a[0].IsErr() ? a[0] : Val::Err(xlErrValue);
}
Val FnRows(Ctx& c, Val* a, int) {
    if (a[0].k == K::Refs) return Val::Err(xlErrRef);
    if (a[0].k == K::Ref) return Val::Num(a[0].r2 - a[0].r1 + 1);
    if (a[0].k == K::Arr) return Val::Num(c.arrs[a[0].i].rows);
    return a[0].IsErr() ? a[0] : Val::Num(1);
}
Val FnColumns(Ctx& c, Val* a, int) {
    if (a[0].k == K::Refs) return Val::Err(xlErrRef);
    if (a[0].k == K::Ref) return Val::Num(a[0].c2 - a[0].c1 + 1);
    if (a[0].k == K::Arr) return Val::Num(c.arrs[a[0].i].cols);
    return a[0].IsErr() ? a[0] : Val::Num(1);
}
Val FnIndex(Ctx& c, Val* a, int n) {
    if (a[0].IsErr()) return a[0];
    NUM_ARG_OPT(rr, 1, 0);
    NUM_ARG_OPT(cc, 2, 0);
    NUM_ARG_DEFAULT(area, 3, 1);
    long r = WholeArg(rr), k = WholeArg(cc);
    if (r < 0 || k < 0) return Val::Err(xlErrValue);
    Val picked = a[0];
    if (a[0].k == K::Refs) {
        // The area_num-th area of a union.
        const auto& parts = c.unions[static_cast<size_t>(a[0].i)];
        if (area < 1 || area > static_cast<double>(parts.size())) return Val::Err(xlErrRef);
        picked = parts[static_cast<size_t>(area) - 1];
    } else if (std::trunc(area) != 1) {
        return Val::Err(xlErrRef);
    }
    if (picked.k == K::Ref) {
        const Val& ref = picked;
        long rows = ref.r2 - ref.r1 + 1, cols = ref.c2 - ref.c1 + 1;
        if (n == 2 && rows == 1) k = r, r = 0;
        if (r > rows || k > cols) return Val::Err(xlErrRef);
        long r1 = r ? ref.r1 + r - 1 : ref.r1, r2 = r ? r1 : ref.r2;
        long c1 = k ? ref.c1 + k - 1 : ref.c1, c2 = k ? c1 : ref.c2;
        return Val::Ref(ref.sheet, r1, c1, r2, c2);
    }
    // An array is read where it is; anything else as a one-element array.
    const ArrVal single = picked.k == K::Arr ? ArrVal{} : c.ToArray(picked);
    const size_t at = picked.k == K::Arr ? static_cast<size_t>(picked.i) : 0;
    auto arr = [&]() -> const ArrVal& { return picked.k == K::Arr ? c.arrs[at] : single; };
    const long rows = arr().rows, cols = arr().cols;
    if (n == 2 && rows == 1) k = r, r = 1;
    if (n == 2 && cols == 1 && r > 0) k = 1;
    if (r > rows || k > cols) return Val::Err(xlErrRef);
    if (r > 0 && k > 0) return arr().v[(r - 1) * cols + (k - 1)];
    // A 0 row or column takes the whole column or row, as an array.
    ArrVal out;
    out.rows = r ? 1 : static_cast<int>(rows);
    out.cols = k ? 1 : static_cast<int>(cols);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j)
            if ((!r || i == r - 1) && (!k || j == k - 1)) out.v.push_back(arr().v[i * cols + j]);
    if (out.v.size() == 1) return out.v[0];
    return c.Arr(std::move(out));
}

namespace {

// One line of a lookup read where it is: a column (going down) or a row
// (going right) of a sheet's cells, or every `step`-th element of an array
// from `start`. Nothing is copied; a text is seen in place.
class Line {
public:
    // `stored` of the `len` cells may hold something; those past it are empty.
    // A search may read every stored cell of the line: the calculation's
    // work counts them.
    Line(Ctx& c, int sheet, long row, long col, bool down, long len, long stored)
        : c_(c), st_(c.e.StoreOf(sheet)), row_(row), col_(col), down_(down), len_(len),
          stored_(std::min(len, stored)) {
        c.e.Worked(static_cast<uint64_t>(std::max(0L, stored_)));
    }
    Line(Ctx& c, const Val& arr, long start, long step, long len)
        : c_(c), arr_(static_cast<size_t>(arr.i)), inArray_(true), start_(start), step_(step), len_(len),
          stored_(len) {}
    long size() const { return len_; }
    long stored() const { return stored_; }
    // Element i (from 0); a text's characters in `text` (the value holds no slot).
    Val At(long i, std::string_view& text) const {
        if (inArray_) {
            const Val& v = c_.arrs[arr_].v[static_cast<size_t>(start_ + i * step_)];
            if (v.k == K::Str) text = c_.S(v);
            return v;
        }
        const Cell* cell = st_ ? st_->Find(down_ ? row_ + i : row_, down_ ? col_ : col_ + i) : nullptr;
        return cell ? c_.Look(*st_, *cell, text) : Val{};
    }

private:
    Ctx& c_;
    const SheetStore* st_ = nullptr;
    long row_ = 0, col_ = 0;
    bool down_ = true;
    size_t arr_ = 0; // the array's slot: the context's arrays may grow meanwhile
    bool inArray_ = false;
    long start_ = 0, step_ = 1;
    long len_ = 0, stored_ = 0;
};

// Where `v` (its text in `text`) stands against x, as Compare(v, x) orders
// them; a text x comes prepared as `key`. Neither is empty.
int Against(Ctx& c, const Val& v, std::string_view text, const Val& x, const std::optional<TextKey>& key) {
    return v.k == K::Str && x.k == K::Str ? key->Compare(text) : Compare(c, v, x);
}

// The key an approximate search looks for: an empty cell is the number 0.
Val SearchKey(const Val& x) {
    return x.k == K::Empty ? Val::Num(0) : x;
}

// Position of x in a one-dimensional list, 1-based, 0 when absent.
long Lookup(Ctx& c, const Val& x, const Line& list, int type) {
    // A text key is prepared once for every entry it meets.
    std::optional<TextKey> key;
    if (x.k == K::Str) key.emplace(c.S(x));
    std::string_view text;
    if (type == 0) {
        // Wildcards match texts only; other kinds match their own kind.
        const bool wild = key && HasWildcard(key->Text());
        for (long i = 0; i < list.stored(); ++i) {
            const Val v = list.At(i, text);
            if (key) {
                if (v.k == K::Str && (wild ? key->Matches(text) : key->Compare(text) == 0)) return i + 1;
            } else if (v.k == x.k && v.k != K::Empty && Compare(c, v, x) == 0) {
                return i + 1;
            }
        }
        return 0;
    }
    // Sorted list: halved as written, empty cells and all. Only entries of
    // x's kind take part: where the halving lands on another (an empty cell,
    // an error, a text for a number) it looks on down the rest of its half.
    // An equal entry sends it right, so it settles on the last of equal keys.
    long lo = 0, hi = list.size() - 1, found = 0;
    while (lo <= hi) {
        const long mid = lo + (hi - lo) / 2;
        long at = mid;
        int r = 1; // nothing of x's kind from mid to hi: the half above mid goes
        for (const long end = std::min(hi, list.stored() - 1); at <= end; ++at)
            if (const Val v = list.At(at, text); v.k == x.k) {
                r = Against(c, v, text, x, key);
                break;
            }
        if (r <= 0) {
            found = at + 1;
            lo = at + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

// The table's key line and where its result lines start: the first column of
// a table searched down (or the first row of one searched across), cut to the
// stored cells of a sheet.
Line KeyLine(Ctx& c, const Val& table, bool down) {
    if (table.k == K::Arr) {
        const ArrVal& t = c.arrs[static_cast<size_t>(table.i)];
        return down ? Line(c, table, 0, t.cols, t.rows) : Line(c, table, 0, 1, t.cols);
    }
    const Val in = ClipToStored(c, table);
    return down ? Line(c, in.sheet, in.r1, in.c1, true, table.r2 - table.r1 + 1, in.r2 - in.r1 + 1)
                : Line(c, in.sheet, in.r1, in.c1, false, table.c2 - table.c1 + 1, in.c2 - in.c1 + 1);
}

} // namespace

Val FnMatch(Ctx& c, Val* a, int n) {
    Val x = c.Scalar(a[0]);
    if (x.IsErr()) return x;
    NUM_ARG_OPT(t, 2, 1);
    if (t != 0) x = SearchKey(x);
    if (a[1].IsErr()) return a[1]; // a deleted sheet's #REF! among them
    if (a[1].k != K::Ref && a[1].k != K::Arr) return Val::Err(xlErrNA);
    if (a[1].k == K::Ref && a[1].r1 != a[1].r2 && a[1].c1 != a[1].c2) return Val::Err(xlErrNA);
    // A column is searched down, a row across, an array in its order.
    const Line list = a[1].k == K::Arr ? Line(c, a[1], 0, 1, static_cast<long>(c.arrs[a[1].i].v.size()))
                                       : KeyLine(c, a[1], a[1].c1 == a[1].c2);
    int type = t > 0 ? 1 : (t < 0 ? -1 : 0);
    if (type == -1) {
        // Descending list, walked from the top: the smallest value >= x,
        // an equal one as soon as it is met.
        std::optional<TextKey> key;
        if (x.k == K::Str) key.emplace(c.S(x));
        std::string_view text;
        long found = 0;
        for (long i = 0; i < list.stored(); ++i) {
            const Val v = list.At(i, text);
            if (v.k != x.k) continue;
            const int r = Against(c, v, text, x, key);
            if (r < 0) break;
            found = i + 1;
            if (r == 0) break;
        }
        return found ? Val::Num(static_cast<double>(found)) : Val::Err(xlErrNA);
    }
    long p = Lookup(c, x, list, type);
    return p ? Val::Num(static_cast<double>(p)) : Val::Err(xlErrNA);
}

// Only the key line and the result line are read, in place.
template <bool Vertical> Val FnXLookup(Ctx& c, Val* a, int n) {
    Val x = c.Scalar(a[0]);
    if (x.IsErr()) return x;
    if (a[1].IsErr()) return a[1]; // a deleted sheet's #REF! among them
    if (a[1].k != K::Ref && a[1].k != K::Arr) return Val::Err(xlErrNA);
    NUM_ARG(idx, 2);
    long k = WholeArg(idx);
    bool approx = true;
    if (n > 3) {
        Val b = ToBool(c, a[3]);
        if (b.IsErr()) return b;
        approx = b.n != 0;
    }
    const Val& table = a[1];
    long span = Vertical ? (table.k == K::Ref ? table.c2 - table.c1 + 1 : c.arrs[table.i].cols)
                         : (table.k == K::Ref ? table.r2 - table.r1 + 1 : c.arrs[table.i].rows);
    if (k < 1) return Val::Err(xlErrValue);
    if (k > span) return Val::Err(xlErrRef);
    long p = Lookup(c, approx ? SearchKey(x) : x, KeyLine(c, table, Vertical), approx ? 1 : 0);
    if (!p) return Val::Err(xlErrNA);
    Val v;
    if (table.k == K::Arr) {
        const ArrVal& t = c.arrs[table.i];
        v = Vertical ? t.v[(p - 1) * t.cols + (k - 1)] : t.v[(k - 1) * t.cols + (p - 1)];
    } else {
        v = Vertical ? c.Cell(table.sheet, table.r1 + p - 1, table.c1 + k - 1)
                     : c.Cell(table.sheet, table.r1 + k - 1, table.c1 + p - 1);
    }
    return v.k == K::Empty ? Val::Num(0) : v;
}

template Val FnXLookup<true>(Ctx& c, Val* a, int n);
template Val FnXLookup<false>(Ctx& c, Val* a, int n);

// LOOKUP: a sorted vector searched, the same place of the result vector taken;
// a table alone is searched along its longer side and gives its last line.
Val FnLookupVector(Ctx& c, Val* a, int n) {
    Val x = c.Scalar(a[0]);
    if (x.IsErr()) return x;
    for (int i = 1; i < n; ++i) {
        if (a[i].IsErr()) return a[i];
        if (a[i].k != K::Ref && a[i].k != K::Arr) return Val::Err(xlErrNA);
    }
    // The shape of the table as written decides; the cells read stop where
    // the sheet's stored cells do, as those beyond are empty.
    const Val& table = a[1];
    bool byRows = table.k == K::Ref ? table.r2 - table.r1 >= table.c2 - table.c1
                                    : c.arrs[table.i].rows >= c.arrs[table.i].cols;
    long p = Lookup(c, SearchKey(x), KeyLine(c, table, byRows), 1);
    if (!p) return Val::Err(xlErrNA);
    Val v;
    if (n > 2) {
        // The p-th element of the result vector; a block of several rows and
        // columns is no vector (#N/A).
        const Val& res = a[2];
        const bool vector = res.k == K::Arr ? c.arrs[res.i].rows == 1 || c.arrs[res.i].cols == 1
                                            : res.r1 == res.r2 || res.c1 == res.c2;
        if (!vector) return Val::Err(xlErrNA);
        if (res.k == K::Arr) {
            const ArrVal& r = c.arrs[res.i];
            if (p > static_cast<long>(r.v.size())) return Val::Err(xlErrNA);
            v = r.v[p - 1];
        } else {
            const long cols = res.c2 - res.c1 + 1;
            if (p > (res.r2 - res.r1 + 1) * cols) return Val::Err(xlErrNA);
            v = c.Cell(res.sheet, res.r1 + (p - 1) / cols, res.c1 + (p - 1) % cols);
        }
    } else if (table.k == K::Ref) {
        long r = byRows ? table.r1 + p - 1 : table.r2, k = byRows ? table.c2 : table.c1 + p - 1;
        v = c.Cell(table.sheet, r, k);
    } else {
        const ArrVal& t = c.arrs[table.i];
        v = byRows ? t.v[(p - 1) * t.cols + (t.cols - 1)] : t.v[(t.rows - 1) * t.cols + (p - 1)];
    }
    return v.k == K::Empty ? Val::Num(0) : v;
}

namespace {

// One coordinate of an R1C1 reference: "R", "R5" or "R[-2]" after the letter;
// absolute or relative to `base`. False when malformed.
bool R1C1Part(std::string_view s, size_t& i, long base, long& out, bool& given) {
    given = false;
    if (i < s.size() && s[i] == '[') {
        size_t j = s.find(']', i);
        if (j == std::string_view::npos) return false;
        std::string num(s.substr(i + 1, j - i - 1));
        char* end = nullptr;
        long off = std::strtol(num.c_str(), &end, 10);
        // strtol would take leading blanks, which an offset never holds.
        if (num.empty() || num.size() > 9 || *end || std::isspace(static_cast<unsigned char>(num[0])))
            return false;
        out = base + off, given = true, i = j + 1;
        return true;
    }
    size_t j = i;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
        ++j;
    if (j == i) {
        out = base;
        return true;
    }
    out = std::stol(std::string(s.substr(i, std::min<size_t>(j - i, 9)))), given = true, i = j;
    return true;
}

// "R2C3", "R[1]C", "R2C3:R4C5", "R2", "C[1]:C[2]" at (row, col) as A1 text
// ("$C$2", "2:2", ...); nullopt when it is none.
std::optional<std::string> R1C1ToA1(std::string_view s, long row, long col) {
    std::string out;
    size_t i = 0;
    for (int part = 0; part < 2; ++part) {
        long r = row, k = col;
        bool hasR = false, hasC = false, given = false;
        if (i < s.size() && (s[i] == 'R' || s[i] == 'r')) {
            ++i, hasR = true;
            if (!R1C1Part(s, i, row, r, given)) return std::nullopt;
        }
        if (i < s.size() && (s[i] == 'C' || s[i] == 'c')) {
            ++i, hasC = true;
            if (!R1C1Part(s, i, col, k, given)) return std::nullopt;
        }
        if (!hasR && !hasC) return std::nullopt;
        if (r < 1 || r > kMaxRows || k < 1 || k > kMaxColumns) return std::nullopt;
        if (part) out += ':';
        if (hasR && hasC)
            out += "$" + ColumnLetters(k) + "$" + std::to_string(r);
        else if (hasR)
            out += "$" + std::to_string(r);
        else
            out += "$" + ColumnLetters(k);
        if (i == s.size()) {
            if (part == 0 && hasR != hasC) out += ":" + out; // a whole row or column alone
            return out;
        }
        if (s[i] != ':' || part) return std::nullopt;
        ++i;
    }
    return std::nullopt;
}

} // namespace

// INDIRECT: a reference written as text, to this workbook's cells and names
// only; anything else, a file or a path included, is #REF!.
Val FnIndirect(Ctx& c, Val* a, int n) {
    TEXT_ARG(text, 0);
    bool a1 = true;
    if (n > 1) {
        Val b = ToBool(c, a[1]);
        if (b.IsErr()) return b;
        a1 = b.n != 0;
    }
    // Brackets and slashes name files and paths; R1C1 offsets alone use brackets.
    size_t bang = text.rfind('!');
    size_t local0 = bang == std::string::npos ? 0 : bang + 1;
    if (text.empty() || text[0] == '=' || text.find_first_of("[]\\/") < (a1 ? text.size() : local0) ||
        text.find_first_of("\\/", local0) != std::string::npos)
        return Val::Err(xlErrRef);
    if (!a1) {
        std::string_view local = std::string_view(text).substr(local0);
        auto converted = R1C1ToA1(local, c.row, c.col);
        if (!converted) return Val::Err(xlErrRef);
        text = (bang == std::string::npos ? std::string() : text.substr(0, bang + 1)) + *converted;
    }
    CodePtr code;
    try {
        code = Compile(text, c.row, c.col, c.e.pctx, false);
    } catch (const qel::Error&) {
        return Val::Err(xlErrRef);
    }
    if (!code || code->ins.size() != 1) return Val::Err(xlErrRef);
    const Instr& in = code->ins[0];
    if (in.op == OpName) {
        Val v = c.Run(*code, c.row, c.col);
        return v.k == K::Ref || v.k == K::Refs ? v : Val::Err(xlErrRef);
    }
    if (in.op != OpRef && in.op != OpCell) return Val::Err(xlErrRef);
    const RefSpec& spec = code->refs[in.a];
    if (spec.sheet2) return Val::Err(xlErrRef); // no span of sheets is made from text
    AbsRef r = Resolve(spec, c.row, c.col);
    int sheet = spec.sheet ? spec.sheet : c.sheet;
    const SheetStore* st = c.e.StoreOf(sheet);
    if (r.kind == RefSpec::Bad || !st || !st->sheet || st->deleted || !InBounds(r)) return Val::Err(xlErrRef);
    return Val::Ref(sheet, r.r1, r.c1, r.r2, r.c2);
}

namespace {
// A sheet name as a reference writes it: quoted when it holds anything but
// letters, digits and underscores, or starts with a digit. A workbook in
// brackets ahead of it ("[Book1]Sheet1") is left to stand as written.
std::string AddressSheetPrefix(const std::string& name) {
    size_t close = name.size() > 1 && name[0] == '[' ? name.find(']') : std::string::npos;
    std::string_view sheet = std::string_view(name).substr(close == std::string::npos ? 0 : close + 1);
    bool plain = !sheet.empty() && !std::isdigit(static_cast<unsigned char>(sheet[0]));
    for (char ch : sheet) {
        auto u = static_cast<unsigned char>(ch);
        if (!(std::isalnum(u) || ch == '_' || ch == '.' || u >= 0x80)) plain = false;
    }
    if (plain) return name + "!";
    std::string q = "'";
    for (char ch : name) {
        q += ch;
        if (ch == '\'') q += '\'';
    }
    return q + "'!";
}
} // namespace

Val FnAddress(Ctx& c, Val* a, int n) {
    NUM_ARG(rx, 0);
    NUM_ARG(cx, 1);
    NUM_ARG_OPT(absx, 2, 1);
    bool a1 = true;
    if (n > 3) {
        Val b = ToBool(c, a[3]);
        if (b.IsErr()) return b;
        a1 = b.n != 0;
    }
    long r = WholeArg(rx), k = WholeArg(cx);
    int mode = static_cast<int>(std::clamp(WholeArg(absx), -1000L, 1000L));
    if (r < 1 || r > kMaxRows || k < 1 || k > kMaxColumns || mode < 1 || mode > 4)
        return Val::Err(xlErrValue);
    bool absRow = mode == 1 || mode == 2, absCol = mode == 1 || mode == 3;
    std::string out;
    if (n > 4 && a[4].k != K::Missing) {
        TEXT_ARG(sheet, 4);
        if (!sheet.empty()) out = AddressSheetPrefix(sheet);
    }
    if (a1) {
        out += (absCol ? "$" : "") + ColumnLetters(k) + (absRow ? "$" : "") + std::to_string(r);
    } else {
        out += absRow ? "R" + std::to_string(r) : "R[" + std::to_string(r) + "]";
        out += absCol ? "C" + std::to_string(k) : "C[" + std::to_string(k) + "]";
    }
    return c.Str(std::move(out));
}

Val FnChoose(Ctx& c, Val* a, int n) {
    NUM_ARG(i, 0);
    long k = static_cast<long>(std::trunc(i));
    if (k < 1 || k >= n) return Val::Err(xlErrValue);
    return a[k].k == K::Missing ? Val::Num(0) : a[k];
}

Val FnHyperlink(Ctx& c, Val* a, int n) {
    if (n > 1 && a[1].k != K::Missing) {
        Val v = c.Scalar(a[1]);
        return v.k == K::Empty ? Val::Num(0) : v;
    }
    return ToText(c, a[0]);
}

} // namespace qelxl::detail
