#include "qel/sheet/numfmt.h"

#include "values/datefmt.h"
#include "values/palette.h"
#include "values/recent_sections.h"
#include "values/values.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelxl {
namespace {

using qel::Variant;

// TEXT renders General with 15 digits, not a cell's width, and refuses what
// it cannot show instead of showing number signs.
struct TextRendering {
    bool on = false;
    bool unshowable = false;
};
thread_local TextRendering tText;

std::string GeneralDigits(double x) {
    return tText.on ? detail::FormatNumber(x) : FormatGeneral(x);
}

// ------------------------------------------------------------ decimal digits

// |x| as significant decimal digits and the power of ten of the first one,
// judged on 15 significant digits as the worksheet stores and shows numbers.
struct Decimal {
    std::string digits; // no leading zeros, at least one digit
    int exp10 = 0;      // value = 0.d1d2d3... * 10^(exp10)
};

Decimal ToDecimal(double x) {
    Decimal d;
    x = std::fabs(x);
    if (x == 0) {
        d.digits = "0";
        d.exp10 = 1;
        return d;
    }
    // As "%.14e" prints it, without the formatted output's cost a cell.
    char buf[64];
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::scientific, 14);
    *end.ptr = '\0';
    const std::string_view s(buf, static_cast<size_t>(end.ptr - buf));
    const size_t e = s.find('e');
    d.digits.reserve(e);
    d.digits.assign(1, s[0]);
    d.digits.append(s.substr(2, e - 2));
    d.exp10 = std::atoi(buf + e + 1) + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Integer and fraction digit strings of |x| rounded half away from zero to
// `places` decimals.
void FixedDigits(double x, int places, std::string& intPart, std::string& fracPart) {
    Decimal d = ToDecimal(x);
    // Digits as a fixed-point string with `places` decimals, plus one guard
    // digit.
    std::string all; // integer digits followed by places + 1 decimals
    int intLen = std::max(d.exp10, 0);
    std::string padded;
    if (d.exp10 <= 0)
        padded = std::string(static_cast<size_t>(-d.exp10), '0') + d.digits;
    else
        padded = d.digits;
    size_t want = static_cast<size_t>(intLen) + static_cast<size_t>(places) + 1;
    all = padded; // integer digits, then the fraction's
    if (all.size() < want) all.append(want - all.size(), '0');
    bool roundUp = all[want - 1] >= '5';
    all.resize(want - 1);
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[static_cast<size_t>(i)] == '9')
            all[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++all[static_cast<size_t>(i)];
        else {
            all.insert(all.begin(), '1');
            ++intLen;
        }
    }
    intPart = all.substr(0, static_cast<size_t>(intLen));
    fracPart = all.substr(static_cast<size_t>(intLen));
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

// ------------------------------------------------------------ tokens

struct Tok {
    enum Kind { Digit, Point, Comma, Percent, Exp, Slash, Lit, At, General } kind;
    char ch = 0;       // placeholder: '0', '#', '?'; exponent sign '+' or '-'
    std::string text;  // literal text
    int expDigits = 0; // exponent: minimum digits
};

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::vector<std::string> SplitSections(std::string_view f) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '\\' && i + 1 < f.size()) {
            out.back() += c;
            out.back() += f[++i];
            continue;
        }
        if (!quoted && c == ';')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

std::vector<Tok> ReadTokens(std::string_view s) {
    std::vector<Tok> t;
    auto lit = [&](std::string text) {
        if (!t.empty() && t.back().kind == Tok::Lit)
            t.back().text += text;
        else
            t.push_back({Tok::Lit, 0, std::move(text), 0});
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '0' || c == '#' || c == '?') {
            t.push_back({Tok::Digit, c, {}, 0});
        } else if (c == '.') {
            t.push_back({Tok::Point, 0, {}, 0});
        } else if (c == ',') {
            t.push_back({Tok::Comma, 0, {}, 0});
        } else if (c == '%') {
            t.push_back({Tok::Percent, 0, {}, 0});
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            Tok e{Tok::Exp, s[i + 1], {}, 0};
            i += 2;
            while (i < s.size() && (s[i] == '0' || s[i] == '#' || s[i] == '?')) {
                ++e.expDigits;
                ++i;
            }
            --i;
            t.push_back(e);
        } else if (c == '/') {
            t.push_back({Tok::Slash, 0, {}, 0});
        } else if (c == '@') {
            t.push_back({Tok::At, 0, {}, 0});
        } else if (c == '"') {
            size_t j = s.find('"', i + 1);
            if (j == std::string_view::npos) j = s.size();
            lit(std::string(s.substr(i + 1, j - i - 1)));
            i = j;
        } else if (c == '\\' && i + 1 < s.size()) {
            lit(std::string(1, s[++i]));
        } else if (c == '_' && i + 1 < s.size()) {
            ++i; // space as wide as the next character
            lit(" ");
        } else if (c == '*' && i + 1 < s.size()) {
            ++i; // fill character: no width to fill here
        } else if (c == '[') {
            size_t j = s.find(']', i);
            if (j == std::string_view::npos) j = s.size();
            // A currency and locale, "[$€-1]": its symbol shows.
            if (std::string symbol = detail::CurrencySymbol(s.substr(i + 1, j - i - 1)); !symbol.empty())
                lit(symbol);
            i = j;
        } else if ((c == 'G' || c == 'g') && Upper(s.substr(i, 7)) == "GENERAL") {
            t.push_back({Tok::General, 0, {}, 0});
            i += 6;
        } else {
            lit(std::string(1, c));
        }
    }
    return t;
}

const std::vector<Tok>& Tokenize(std::string_view s) {
    thread_local detail::RecentSections<std::vector<Tok>> recent;
    return recent.Get(s, [](std::string_view section) { return ReadTokens(section); });
}

// ------------------------------------------------------------ rendering

// Fills integer placeholders right to left; extra leading digits go before the
// first one.
std::string RenderInteger(const std::vector<Tok>& toks, const std::vector<size_t>& slots,
                          const std::string& digits, bool group, std::vector<std::string>& out) {
    (void)toks;
    if (slots.empty()) return {};
    if (group) {
        size_t zeros = 0;
        for (size_t s : slots)
            if (toks[s].ch == '0') ++zeros;
        std::string d = digits;
        if (d.size() < zeros) d.insert(0, zeros - d.size(), '0');
        std::string g;
        for (size_t i = 0; i < d.size(); ++i) {
            if (i > 0 && (d.size() - i) % 3 == 0) g += ',';
            g += d[i];
        }
        out[slots.front()] = g;
        for (size_t k = 1; k < slots.size(); ++k)
            out[slots[k]].clear();
        return {};
    }
    int di = static_cast<int>(digits.size()) - 1;
    for (size_t k = slots.size(); k-- > 0;) {
        const Tok& tk = toks[slots[k]];
        std::string cell;
        if (di >= 0)
            cell = std::string(1, digits[static_cast<size_t>(di--)]);
        else if (tk.ch == '0')
            cell = "0";
        else if (tk.ch == '?')
            cell = " ";
        if (k == 0 && di >= 0) cell.insert(0, digits, 0, static_cast<size_t>(di) + 1);
        out[slots[k]] = cell;
    }
    return {};
}

void RenderFraction(const std::vector<Tok>& toks, const std::vector<size_t>& slots, const std::string& digits,
                    std::vector<std::string>& out) {
    // Trailing zeros under '#' vanish and under '?' become blanks.
    size_t keep = digits.size();
    while (keep > 0 && digits[keep - 1] == '0' && toks[slots[keep - 1]].ch != '0')
        --keep;
    for (size_t k = 0; k < slots.size(); ++k) {
        if (k < keep)
            out[slots[k]] = std::string(1, digits[k]);
        else
            out[slots[k]] = toks[slots[k]].ch == '?' ? " " : "";
    }
}

std::string Join(const std::vector<Tok>& toks, std::vector<std::string>& out, const std::string& text) {
    std::string r;
    for (size_t i = 0; i < toks.size(); ++i) {
        switch (toks[i].kind) {
        case Tok::Lit:
            r += toks[i].text;
            break;
        case Tok::Percent:
            r += '%';
            break;
        case Tok::At:
            r += text;
            break;
        default:
            r += out[i];
        }
    }
    return r;
}

// The best fraction num/den of f in [0, 1) with den <= maxDen (or den fixed).
void BestFraction(double f, long maxDen, long fixedDen, long& num, long& den) {
    if (fixedDen > 0) {
        den = fixedDen;
        num = std::lround(f * static_cast<double>(fixedDen));
        return;
    }
    num = 0;
    den = 1;
    double best = f;
    for (long d = 1; d <= maxDen; ++d) {
        long n = std::lround(f * static_cast<double>(d));
        double err = std::fabs(f - static_cast<double>(n) / static_cast<double>(d));
        if (err < best - 1e-12) {
            best = err;
            num = n;
            den = d;
        }
    }
}

std::string PadLeft(std::string s, const std::vector<Tok>& toks, const std::vector<size_t>& slots) {
    size_t width = slots.size();
    while (s.size() < width) {
        char ph = toks[slots[width - s.size() - 1]].ch;
        if (ph == '0')
            s.insert(s.begin(), '0');
        else if (ph == '?')
            s.insert(s.begin(), ' ');
        else
            break;
    }
    return s;
}

std::string PadRight(std::string s, const std::vector<Tok>& toks, const std::vector<size_t>& slots) {
    while (s.size() < slots.size()) {
        char ph = toks[slots[s.size()]].ch;
        if (ph == '?')
            s += ' ';
        else if (ph == '0')
            s += '0';
        else
            break;
    }
    return s;
}

std::string RenderNumber(double x, const std::vector<Tok>& toks, bool& allZero) {
    std::vector<std::string> out(toks.size());
    allZero = false;
    for (const Tok& t : toks)
        if (t.kind == Tok::General) {
            std::vector<std::string> o(toks.size());
            for (size_t i = 0; i < toks.size(); ++i)
                if (toks[i].kind == Tok::General) o[i] = GeneralDigits(std::fabs(x));
            allZero = x == 0;
            return Join(toks, o, {});
        }
    for (const Tok& t : toks)
        if (t.kind == Tok::Percent) x *= 100;
    if (!std::isfinite(x)) {
        tText.unshowable = true;
        return std::string(10, '#');
    }

    size_t slash = toks.size(), point = toks.size(), exp = toks.size();
    for (size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind == Tok::Slash && slash == toks.size()) slash = i;
        if (toks[i].kind == Tok::Point && point == toks.size()) point = i;
        if (toks[i].kind == Tok::Exp && exp == toks.size()) exp = i;
    }

    if (slash < toks.size()) {
        // Fraction: [integer placeholders] literal numerator '/' denominator.
        std::vector<size_t> numSlots, intSlots, denSlots;
        size_t i = slash;
        while (i > 0 && toks[i - 1].kind == Tok::Digit)
            numSlots.insert(numSlots.begin(), --i);
        for (size_t k = 0; k < i; ++k)
            if (toks[k].kind == Tok::Digit) intSlots.push_back(k);
        long fixedDen = 0;
        size_t j = slash + 1;
        if (j < toks.size() && toks[j].kind == Tok::Lit &&
            std::isdigit(static_cast<unsigned char>(toks[j].text[0]))) {
            fixedDen = std::atol(toks[j].text.c_str());
        } else {
            while (j < toks.size() && toks[j].kind == Tok::Digit)
                denSlots.push_back(j++);
        }
        long maxDen = 1;
        for (size_t k = 0; k < denSlots.size(); ++k)
            maxDen *= 10;
        maxDen = std::max(1L, maxDen - 1);
        double ax = std::fabs(x);
        double whole = intSlots.empty() ? 0 : std::floor(ax);
        long num = 0, den = 1;
        BestFraction(ax - whole, maxDen, fixedDen, num, den);
        if (!intSlots.empty() && num == den) {
            whole += 1;
            num = 0;
        }
        if (intSlots.empty()) num += static_cast<long>(whole) * den;
        allZero = whole == 0 && num == 0;
        std::string wholeDigits;
        if (whole > 0) {
            std::string frac;
            FixedDigits(whole, 0, wholeDigits, frac);
        }
        if (!intSlots.empty()) {
            if (num == 0 && wholeDigits.empty()) wholeDigits = "0";
            RenderInteger(toks, intSlots, wholeDigits, false, out);
        }
        if (!intSlots.empty() && num == 0) {
            // A whole number: blanks where the fraction would stand.
            size_t width = 0;
            for (size_t k = numSlots.empty() ? slash : numSlots.front(); k < toks.size(); ++k) {
                if (toks[k].kind == Tok::Digit || toks[k].kind == Tok::Slash)
                    ++width;
                else if (toks[k].kind == Tok::Lit && k > slash)
                    width += toks[k].text.size();
                else if (k > slash)
                    break;
                if (k > slash && toks[k].kind != Tok::Digit && toks[k].kind != Tok::Lit) break;
            }
            std::string r;
            for (size_t k = 0; k < (numSlots.empty() ? slash : numSlots.front()); ++k)
                r += toks[k].kind == Tok::Lit ? toks[k].text : out[k];
            return r + std::string(width, ' ');
        }
        std::string n = PadLeft(std::to_string(num), toks, numSlots);
        if (!numSlots.empty()) {
            out[numSlots.front()] = n;
            for (size_t k = 1; k < numSlots.size(); ++k)
                out[numSlots[k]].clear();
        }
        out[slash] = "/";
        std::string d = fixedDen > 0 ? std::string() : PadRight(std::to_string(den), toks, denSlots);
        if (!denSlots.empty()) {
            out[denSlots.front()] = d;
            for (size_t k = 1; k < denSlots.size(); ++k)
                out[denSlots[k]].clear();
        }
        return Join(toks, out, {});
    }

    std::vector<size_t> intSlots, fracSlots;
    size_t mantEnd = std::min(exp, toks.size());
    bool group = false;
    int scale = 0;
    for (size_t i = 0; i < mantEnd; ++i) {
        if (toks[i].kind == Tok::Digit) (i < point ? intSlots : fracSlots).push_back(i);
        if (toks[i].kind == Tok::Comma) {
            bool digitBefore = !intSlots.empty() || !fracSlots.empty();
            bool digitAfter = false, intDigitAfter = false;
            for (size_t k = i + 1; k < mantEnd; ++k)
                if (toks[k].kind == Tok::Digit) {
                    digitAfter = true;
                    if (k < point) intDigitAfter = true;
                }
            if (i < point && !intSlots.empty() && intDigitAfter)
                group = true;
            else if (digitBefore && !digitAfter)
                ++scale; // trailing comma: thousands scaling
        }
    }
    for (int s = 0; s < scale; ++s)
        x /= 1000;
    int places = static_cast<int>(fracSlots.size());

    if (exp < toks.size()) {
        int intN = std::max<int>(1, static_cast<int>(intSlots.size()));
        double ax = std::fabs(x);
        int e = 0;
        std::string ip, fp;
        if (ax != 0) {
            Decimal d = ToDecimal(ax);
            e = d.exp10 - 1;
            if (intN > 1) e -= ((e % intN) + intN) % intN; // engineering-style grouping of the exponent
            double m = ax / std::pow(10.0, e);
            FixedDigits(m, places, ip, fp);
            if (static_cast<int>(ip.size()) > (intN > 1 ? intN : 1)) {
                e += intN > 1 ? intN : 1;
                FixedDigits(ax / std::pow(10.0, e), places, ip, fp);
            }
        } else {
            fp = std::string(static_cast<size_t>(places), '0');
        }
        allZero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
        RenderInteger(toks, intSlots, ip, false, out);
        if (!fracSlots.empty()) RenderFraction(toks, fracSlots, fp, out);
        if (point < toks.size()) out[point] = ".";
        std::string es = std::to_string(std::abs(e));
        if (static_cast<int>(es.size()) < toks[exp].expDigits)
            es.insert(0, static_cast<size_t>(toks[exp].expDigits) - es.size(), '0');
        out[exp] = std::string("E") + (e < 0 ? "-" : toks[exp].ch == '+' ? "+" : "") + es;
        return Join(toks, out, {});
    }

    std::string ip, fp;
    FixedDigits(x, places, ip, fp);
    allZero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
    RenderInteger(toks, intSlots, ip, group, out);
    if (intSlots.empty() && !ip.empty()) {
        // No integer placeholder: the integer digits still show, before the point.
        if (point < toks.size()) out[point] = ip;
    }
    if (!fracSlots.empty()) RenderFraction(toks, fracSlots, fp, out);
    if (point < toks.size()) out[point] += ".";
    return Join(toks, out, {});
}

bool HasDigits(const std::vector<Tok>& toks) {
    for (const Tok& t : toks)
        if (t.kind == Tok::Digit || t.kind == Tok::General || t.kind == Tok::Exp) return true;
    return false;
}

bool HasAt(const std::vector<Tok>& toks) {
    for (const Tok& t : toks)
        if (t.kind == Tok::At) return true;
    return false;
}

std::string NumberInSection(double x, const std::vector<Tok>& toks, bool signed_) {
    if (!HasDigits(toks)) {
        // A section of literals only shows its literals (a text section shows the
        // number).
        if (HasAt(toks)) return GeneralDigits(x);
        std::vector<std::string> out(toks.size());
        return Join(toks, out, {});
    }
    bool allZero = false;
    std::string s = RenderNumber(x, toks, allZero);
    if (signed_ && x < 0 && !allZero) s.insert(0, "-");
    return s;
}

// A section's condition "[<=9999999]".
struct Condition {
    std::string op;
    double value = 0;
    bool Holds(double x) const {
        if (op == "<") return x < value;
        if (op == ">") return x > value;
        if (op == "<=") return x <= value;
        if (op == ">=") return x >= value;
        if (op == "<>") return x != value;
        return x == value;
    }
};

std::optional<Condition> SectionCondition(std::string_view sec) {
    bool quoted = false;
    for (size_t i = 0; i < sec.size(); ++i) {
        if (sec[i] == '"') quoted = !quoted;
        if (quoted || sec[i] != '[') continue;
        size_t j = sec.find(']', i);
        if (j == std::string_view::npos) return std::nullopt;
        std::string_view in = sec.substr(i + 1, j - i - 1);
        size_t k = 0;
        while (k < in.size() && (in[k] == '<' || in[k] == '>' || in[k] == '='))
            ++k;
        if (k == 0 || k > 2) {
            i = j;
            continue;
        }
        std::string num(in.substr(k));
        char* end = nullptr;
        double v = std::strtod(num.c_str(), &end);
        if (num.empty() || end != num.c_str() + num.size()) return std::nullopt;
        return Condition{std::string(in.substr(0, k)), v};
    }
    return std::nullopt;
}

} // namespace

std::string FormatGeneral(double value) {
    if (value == 0) return "0";
    double a = std::fabs(value);
    char buf[64];
    if (a >= 1e11 || a < 1e-9) {
        std::snprintf(buf, sizeof buf, "%.5E", value);
        std::string s(buf);
        auto e = s.find('E');
        std::string m = s.substr(0, e), ex = s.substr(e + 1);
        while (!m.empty() && m.back() == '0')
            m.pop_back();
        if (!m.empty() && m.back() == '.') m.pop_back();
        char sign = ex[0];
        std::string digits = ex.substr(1);
        while (digits.size() > 2 && digits[0] == '0')
            digits.erase(0, 1);
        return m + "E" + sign + digits;
    }
    // A whole number shows its digits: the common case, without the digits'
    // rounding below.
    if (a < 1e11 && a == std::floor(a)) return std::to_string(static_cast<long long>(value));
    // Ten significant digits, as a standard-width cell shows them.
    int intDigits = a >= 1 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 1;
    int places = std::max(0, 10 - intDigits);
    std::string ip, fp;
    FixedDigits(a, places, ip, fp);
    while (!fp.empty() && fp.back() == '0')
        fp.pop_back();
    std::string s = ip.empty() ? "0" : ip;
    if (!fp.empty()) s += "." + fp;
    if (s == "0") return "0";
    return value < 0 ? "-" + s : s;
}

std::optional<long> FormatColor(const Variant& value, std::string_view format) {
    if (value.IsEmpty() || value.IsBool() || value.IsError() || format.empty()) return std::nullopt;
    std::vector<std::string> sections = SplitSections(format);
    // The section that shows the value, as FormatText picks it.
    const std::string* section = nullptr;
    if (value.IsString()) {
        if (sections.size() >= 4)
            section = &sections[3];
        else if (sections.size() == 1)
            section = &sections[0];
    } else {
        double x = value.AsDouble();
        auto c0 = SectionCondition(sections[0]);
        auto c1 = sections.size() > 1 ? SectionCondition(sections[1]) : std::nullopt;
        if (c0 || c1) {
            if (c0 ? c0->Holds(x) : !c1->Holds(x))
                section = &sections[0];
            else if (sections.size() > 1 && (!c1 || c1->Holds(x)))
                section = &sections[1];
            else if (sections.size() > 2)
                section = &sections[2];
        } else {
            size_t k = sections.size() >= 3 && x == 0 ? 2 : sections.size() >= 2 && x < 0 ? 1 : 0;
            section = &sections[k];
        }
    }
    if (!section) return std::nullopt;
    static constexpr std::pair<const char*, long> kNamed[] = {
        {"BLACK", RGB(0, 0, 0)},       {"BLUE", RGB(0, 0, 255)},      {"CYAN", RGB(0, 255, 255)},
        {"GREEN", RGB(0, 255, 0)},     {"MAGENTA", RGB(255, 0, 255)}, {"RED", RGB(255, 0, 0)},
        {"WHITE", RGB(255, 255, 255)}, {"YELLOW", RGB(255, 255, 0)}};
    bool quoted = false;
    const std::string& sec = *section;
    for (size_t i = 0; i < sec.size(); ++i) {
        if (sec[i] == '"') quoted = !quoted;
        if (quoted || sec[i] != '[') continue;
        size_t j = sec.find(']', i);
        if (j == std::string::npos) break;
        std::string inner = Upper(std::string_view(sec).substr(i + 1, j - i - 1));
        for (auto [name, rgb] : kNamed)
            if (inner == name) return rgb;
        if (inner.rfind("COLOR", 0) == 0) {
            char* end = nullptr;
            long n = std::strtol(inner.c_str() + 5, &end, 10);
            if (end && *end == '\0' && n >= 1 && n <= 56)
                return detail::kDefaultPaletteColors[static_cast<size_t>(n - 1)];
        }
        i = j;
    }
    return std::nullopt;
}

bool IsValidNumberFormat(std::string_view format) {
    if (format.empty()) return false;
    bool quoted = false;
    int bracket = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '\\')
            ++i;
        else if (!quoted && c == '[')
            ++bracket;
        else if (!quoted && c == ']')
            --bracket;
        if (bracket < 0 || bracket > 1) return false;
    }
    if (quoted || bracket != 0) return false;
    std::vector<std::string> sections = SplitSections(format);
    if (sections.size() > 4) return false;
    // An exponent needs digits before it to scale.
    for (const std::string& sec : sections) {
        bool digits = false;
        for (const Tok& t : Tokenize(sec)) {
            if (t.kind == Tok::Digit) digits = true;
            if (t.kind == Tok::Exp && !digits) return false;
        }
    }
    return true;
}

std::string FormatText(const Variant& value, std::string_view format, bool date1904) {
    if (value.IsEmpty()) return {};
    if (value.IsBool()) return value.AsBool() ? "TRUE" : "FALSE";
    if (value.IsError()) return qel::CellErrorText(value.AsError());
    std::string up = Upper(format);
    if (value.IsDouble() && !std::isfinite(value.AsDouble())) return "#NUM!";
    if (format.empty() || up == "GENERAL") {
        if (value.IsString()) return value.AsString();
        return GeneralDigits(value.AsDouble());
    }
    std::vector<std::string> sections = SplitSections(format);
    if (value.IsString()) {
        // The text section is the fourth, or a single section holding "@".
        std::vector<Tok> t;
        if (sections.size() >= 4)
            t = Tokenize(sections[3]);
        else if (sections.size() == 1 && HasAt(Tokenize(sections[0])))
            t = Tokenize(sections[0]);
        else
            return value.AsString();
        std::vector<std::string> out(t.size());
        return Join(t, out, value.AsString());
    }
    double x = value.AsDouble();
    if (sections.size() == 1 && HasAt(Tokenize(sections[0])) && !HasDigits(Tokenize(sections[0])))
        return GeneralDigits(x);
    auto render = [&](double v, const std::string& sec, bool signed_) {
        if (auto d = detail::FormatDateSection(v, sec, date1904)) {
            if (*d == std::string(8, '#')) tText.unshowable = true; // no day of the calendar
            return *d;
        }
        return NumberInSection(v, Tokenize(sec), signed_);
    };
    // Sections with conditions ("[<=9999999]###-####;(###) ###-####") go by them.
    auto c0 = SectionCondition(sections[0]);
    auto c1 = sections.size() > 1 ? SectionCondition(sections[1]) : std::nullopt;
    if (c0 || c1) {
        if (c0 ? c0->Holds(x) : !c1->Holds(x)) return render(x, sections[0], true);
        if (sections.size() > 1 && (!c1 || c1->Holds(x))) return render(x, sections[1], true);
        if (sections.size() > 2) return render(x, sections[2], true);
        return std::string(10, '#');
    }
    if (sections.size() >= 3 && x == 0) return render(0, sections[2], false);
    if (sections.size() >= 2 && x < 0) return render(-x, sections[1], false);
    return render(x, sections[0], true);
}

DateParts DatePartsOf(std::string_view format) {
    DateParts parts;
    const std::string up = Upper(format);
    if (format.empty() || up == "GENERAL") return parts;
    detail::DatePartsOfSection(SplitSections(format).front(), parts.date, parts.time);
    return parts;
}

std::optional<std::string> FormatTextValue(const Variant& value, std::string_view format, bool date1904) {
    struct Mode {
        Mode() { tText = {true, false}; }
        ~Mode() { tText = {}; }
    } mode;
    std::string s = FormatText(value, format, date1904);
    if (tText.unshowable) return std::nullopt;
    return s;
}

} // namespace qelxl
