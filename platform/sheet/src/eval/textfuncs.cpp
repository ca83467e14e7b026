// Text functions. Positions and lengths count characters (code points), so a
// cut never splits one.
#include "eval/funclib.h"
#include "values/textutil.h"

#include "qel/sheet/numfmt.h"

#include <algorithm>
#include <optional>
#include <string>

namespace qelxl::detail {

Val TextArg(Ctx& c, const Val& v, std::string& out) {
    Val t = ToText(c, v);
    if (t.IsErr()) return t;
    out = c.S(t);
    return Val{};
}

namespace {
// A count argument: truncated, negative refused.
bool Count(double x, size_t& out) {
    if (x < 0) return false;
    out = x > 1e9 ? static_cast<size_t>(1e9) : static_cast<size_t>(x);
    return true;
}
} // namespace

Val FnLen(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    return Val::Num(static_cast<double>(CharCount(s)));
}

Val FnLeft(Ctx& c, Val* a, int n) {
    TEXT_ARG(s, 0);
    NUM_ARG_OPT(k, 1, 1);
    size_t m;
    if (!Count(k, m)) return Val::Err(xlErrValue);
    return c.Str(s.substr(0, CharOffset(s, m)));
}

Val FnRight(Ctx& c, Val* a, int n) {
    TEXT_ARG(s, 0);
    NUM_ARG_OPT(k, 1, 1);
    size_t m;
    if (!Count(k, m)) return Val::Err(xlErrValue);
    size_t len = CharCount(s);
    return c.Str(s.substr(CharOffset(s, len > m ? len - m : 0)));
}

Val FnMid(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    NUM_ARG(start, 1);
    NUM_ARG(k, 2);
    size_t m, st;
    if (start < 1 || !Count(k, m) || !Count(start - 1, st)) return Val::Err(xlErrValue);
    size_t from = CharOffset(s, st);
    std::string_view rest = std::string_view(s).substr(from);
    return c.Str(std::string(rest.substr(0, CharOffset(rest, m))));
}

namespace {
Val Find(Ctx& c, Val* a, int n, bool search) {
    TEXT_ARG(needle, 0);
    TEXT_ARG(hay, 1);
    NUM_ARG_OPT(start, 2, 1);
    size_t len = CharCount(hay);
    if (start < 1 || start > static_cast<double>(len)) return Val::Err(xlErrValue);
    size_t at = FindText(needle, hay, static_cast<size_t>(start) - 1, search);
    return at == std::string_view::npos ? Val::Err(xlErrValue) : Val::Num(static_cast<double>(at + 1));
}
} // namespace

Val FnFind(Ctx& c, Val* a, int n) {
    return Find(c, a, n, false);
}

Val FnSearch(Ctx& c, Val* a, int n) {
    return Find(c, a, n, true);
}

Val FnReplace(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    NUM_ARG(start, 1);
    NUM_ARG(k, 2);
    TEXT_ARG(with, 3);
    size_t m, st;
    if (start < 1 || !Count(k, m) || !Count(start - 1, st)) return Val::Err(xlErrValue);
    size_t from = CharOffset(s, st);
    size_t to = from + CharOffset(std::string_view(s).substr(from), m);
    if (s.size() - (to - from) + with.size() > 4 * kMaxTextChars) return Val::Err(xlErrValue);
    return c.Str(s.substr(0, from) + with + s.substr(to));
}

Val FnSubstitute(Ctx& c, Val* a, int n) {
    TEXT_ARG(s, 0);
    TEXT_ARG(from, 1);
    TEXT_ARG(to, 2);
    NUM_ARG_OPT(inst, 3, 0);
    bool one = n > 3;
    if (one && inst < 1) return Val::Err(xlErrValue);
    if (from.empty()) return c.Str(std::move(s));
    std::string out;
    size_t pos = 0, k = 0;
    for (;;) {
        size_t at = s.find(from, pos);
        if (at == std::string::npos) break;
        ++k;
        out.append(s, pos, at - pos);
        out += (!one || static_cast<double>(k) == std::trunc(inst)) ? to : from;
        pos = at + from.size();
        if (out.size() > 4 * kMaxTextChars) return Val::Err(xlErrValue);
    }
    out.append(s, pos);
    return c.Str(std::move(out));
}

Val FnUpper(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    return c.Str(UpperText(s));
}

// Compared character for character: letter case counts.
Val FnExact(Ctx& c, Val* a, int) {
    TEXT_ARG(x, 0);
    TEXT_ARG(y, 1);
    return Val::Bool(x == y);
}

Val FnLower(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    return c.Str(LowerText(s));
}

Val FnProper(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    return c.Str(ProperText(s));
}

Val FnTrim(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    std::string out;
    for (char ch : s) {
        if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += ch;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return c.Str(std::move(out));
}

Val FnRept(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    NUM_ARG(k, 1);
    size_t m;
    if (!Count(k, m)) return Val::Err(xlErrValue);
    // Built only when it can fit: the result is limited to 32,767 characters.
    if (!s.empty() && static_cast<double>(m) * static_cast<double>(CharCount(s)) > kMaxTextChars)
        return Val::Err(xlErrValue);
    std::string out;
    out.reserve(s.size() * m);
    for (size_t i = 0; i < m && !s.empty(); ++i)
        out += s;
    return c.Str(std::move(out));
}

Val FnConcatenate(Ctx& c, Val* a, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        TEXT_ARG(t, i);
        s += t;
        if (s.size() > 4 * kMaxTextChars) return Val::Err(xlErrValue);
    }
    return c.Str(std::move(s));
}

Val FnValue(Ctx& c, Val* a, int) {
    Val v = c.Scalar(a[0]);
    if (v.IsErr() || v.k == K::Num) return v;
    if (v.k == K::Empty) return Val::Num(0);
    if (v.k != K::Str) return Val::Err(xlErrValue);
    Variant conv = ConvertInput(c.S(v), c.e.date1904);
    return conv.IsDouble() ? Val::Num(conv.AsDouble()) : Val::Err(xlErrValue);
}
Val FnText(Ctx& c, Val* a, int) {
    Val v = c.Scalar(a[0]);
    if (v.IsErr()) return v;
    TEXT_ARG(fmt, 1);
    Variant shownValue;
    if (v.k == K::Str) {
        // A text that reads as a number (a time, a percentage) is that number.
        shownValue = ConvertInput(c.S(v), c.e.date1904);
        if (!shownValue.IsDouble()) shownValue = Variant(c.S(v));
    } else if (v.k == K::Bool) {
        return c.Str(v.n != 0 ? "TRUE" : "FALSE");
    } else {
        shownValue = Variant(v.k == K::Empty ? 0.0 : v.n);
    }
    std::optional<std::string> shown = FormatTextValue(shownValue, fmt, c.e.date1904);
    return shown ? c.Str(std::move(*shown)) : Val::Err(xlErrValue);
}

} // namespace qelxl::detail
