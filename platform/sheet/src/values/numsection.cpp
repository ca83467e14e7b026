#include "values/numsection.h"

#include "qel/sheet/numfmt.h"
#include "values/datefmt.h"
#include "values/decimal.h"
#include "values/recent_sections.h"
#include "values/values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace qelxl::detail {
namespace {

struct Tok {
    enum Kind { Digit, Point, Comma, Percent, Exp, Slash, Lit, At, General, Skip } kind;
    char ch = 0;      // placeholder: '0', '#', '?'; exponent sign '+' or '-'
    std::string text; // literal text; the exponent's letter as written
    int expZeros = 0; // exponent: the digits it shows at least
};

// A section's codes, with what its points and commas mean worked out.
struct Codes {
    std::vector<Tok> toks;
    size_t point = std::string::npos, exp = std::string::npos, slash = std::string::npos;
    bool group = false;  // thousands separators in the integer digits
    int scale = 0;       // thousands the number is divided by
    int percents = 0;    // hundreds it is multiplied by
    bool digits = false; // placeholders, General or an exponent
    bool general = false, at = false;
};

std::vector<Tok> ReadTokens(std::string_view s) {
    std::vector<Tok> t;
    auto lit = [&](std::string text) {
        if (!t.empty() && t.back().kind == Tok::Lit)
            t.back().text += text;
        else
            t.push_back({Tok::Lit, 0, std::move(text), 0});
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '0' || c == '#' || c == '?') {
            t.push_back({Tok::Digit, c, {}, 0});
        } else if (c == '.') {
            t.push_back({Tok::Point, 0, {}, 0});
        } else if (c == ',') {
            t.push_back({Tok::Comma, 0, {}, 0});
        } else if (c == '%') {
            t.push_back({Tok::Percent, 0, {}, 0});
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            Tok e{Tok::Exp, s[i + 1], std::string(1, c), 0};
            for (i += 2; i < s.size() && (s[i] == '0' || s[i] == '#' || s[i] == '?'); ++i)
                if (s[i] == '0') ++e.expZeros;
            --i;
            t.push_back(e);
        } else if (c == '/') {
            t.push_back({Tok::Slash, 0, {}, 0});
        } else if (c == '@') {
            t.push_back({Tok::At, 0, {}, 0});
        } else if (ReadLiteral(s, i, lit)) { // what it shows is added
        } else if (c == '[') {
            size_t j = s.find(']', i);
            if (j == std::string_view::npos) j = s.size();
            // A currency and locale, "[$€-1]": its symbol shows.
            if (std::string symbol = CurrencySymbol(s.substr(i + 1, j - i - 1)); !symbol.empty()) lit(symbol);
            i = j;
        } else if (StartsNoCase(s, i, "GENERAL")) {
            t.push_back({Tok::General, 0, {}, 0});
            i += 6;
        } else {
            lit(std::string(1, c));
        }
    }
    return t;
}

// The first point before the exponent separates the integer digits from the
// decimals; a later one is a literal. A comma between two integer digits
// groups them in thousands, one after the last digit scales by a thousand,
// one after any other digit (or in the exponent) shows nothing, one after
// anything else shows as a comma.
Codes ReadCodes(std::string_view section) {
    Codes c;
    c.toks = ReadTokens(section);
    std::vector<Tok>& t = c.toks;
    const size_t n = t.size();
    for (size_t i = 0; i < n; ++i) {
        if (t[i].kind == Tok::Exp && c.exp == std::string::npos) c.exp = i;
        if (t[i].kind == Tok::Slash && c.slash == std::string::npos) c.slash = i;
        if (t[i].kind == Tok::Percent) ++c.percents;
        if (t[i].kind == Tok::General) c.general = true;
        if (t[i].kind == Tok::At) c.at = true;
        if (t[i].kind == Tok::Digit || t[i].kind == Tok::General || t[i].kind == Tok::Exp) c.digits = true;
    }
    const size_t mantEnd = std::min(c.exp, n);
    for (size_t i = 0; i < n; ++i) {
        if (t[i].kind != Tok::Point) continue;
        if (i < mantEnd && c.point == std::string::npos)
            c.point = i;
        else
            t[i] = {Tok::Lit, 0, ".", 0};
    }
    const size_t point = std::min(c.point, mantEnd);
    for (size_t i = 0; i < n; ++i) {
        if (t[i].kind != Tok::Comma) continue;
        size_t p = i;
        while (p > 0 && (t[p - 1].kind == Tok::Comma || t[p - 1].kind == Tok::Skip))
            --p;
        const Tok::Kind before = p > 0 ? t[p - 1].kind : Tok::Lit;
        if (before == Tok::Exp) {
            t[i].kind = Tok::Skip;
            continue;
        }
        if (before != Tok::Digit) {
            t[i] = {Tok::Lit, 0, ",", 0};
            continue;
        }
        size_t q = i + 1;
        while (q < n && t[q].kind == Tok::Comma)
            ++q;
        bool digitAfter = false;
        for (size_t k = i + 1; k < mantEnd; ++k)
            digitAfter = digitAfter || t[k].kind == Tok::Digit;
        if (i < point && q < point && t[q].kind == Tok::Digit)
            c.group = true;
        else if (!digitAfter && i < mantEnd)
            ++c.scale;
        t[i].kind = Tok::Skip;
    }
    // Literals split by the comma and point kinds above join up again.
    std::vector<Tok> joined;
    for (Tok& tok : t) {
        if (tok.kind == Tok::Lit && !joined.empty() && joined.back().kind == Tok::Lit)
            joined.back().text += tok.text;
        else
            joined.push_back(std::move(tok));
    }
    c.toks = std::move(joined);
    c.point = c.exp = c.slash = std::string::npos;
    for (size_t i = 0; i < c.toks.size(); ++i) {
        if (c.toks[i].kind == Tok::Point) c.point = i;
        if (c.toks[i].kind == Tok::Exp && c.exp == std::string::npos) c.exp = i;
        if (c.toks[i].kind == Tok::Slash && c.slash == std::string::npos) c.slash = i;
    }
    return c;
}

const Codes& CodesOf(std::string_view section) {
    thread_local RecentSections<Codes> recent;
    return recent.Get(section, [](std::string_view s) { return ReadCodes(s); });
}

// Integer digits into the placeholders at `slots`, right to left; the first
// placeholder takes the digits left over. A placeholder without a digit shows
// '0' as 0, '?' as a blank and '#' as nothing. Grouped, a comma stands
// between every three places (a blank beside blanks).
void PlaceInteger(const std::vector<Tok>& toks, const std::vector<size_t>& slots, const std::string& digits,
                  bool group, std::vector<std::string>& out) {
    size_t left = digits.size(); // digits not yet placed
    int place = 0;               // places filled to the right
    for (size_t k = slots.size(); k-- > 0;) {
        std::string cell;
        auto put = [&](char ch) {
            if (group && place > 0 && place % 3 == 0) cell.insert(cell.begin(), ch == ' ' ? ' ' : ',');
            cell.insert(cell.begin(), ch);
            ++place;
        };
        const char ph = toks[slots[k]].ch;
        if (left > 0) {
            put(digits[--left]);
            if (k == 0)
                while (left > 0)
                    put(digits[--left]);
        } else if (ph == '0') {
            put('0');
        } else if (ph == '?') {
            put(' ');
        }
        out[slots[k]] = std::move(cell);
    }
}

// Decimals into their placeholders; where only zeros follow, '#' shows
// nothing and '?' a blank.
void PlaceFraction(const std::vector<Tok>& toks, const std::vector<size_t>& slots, const std::string& digits,
                   std::vector<std::string>& out) {
    const size_t last = digits.find_last_not_of('0');
    for (size_t k = 0; k < slots.size(); ++k) {
        const char ph = toks[slots[k]].ch;
        if (last != std::string::npos && k <= last)
            out[slots[k]] = std::string(1, digits[k]);
        else
            out[slots[k]] = ph == '0' ? "0" : ph == '?' ? " " : "";
    }
}

std::string Join(const std::vector<Tok>& toks, const std::vector<std::string>& out, const std::string& text) {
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
        case Tok::Skip:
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
        long nn = std::lround(f * static_cast<double>(d));
        double err = std::fabs(f - static_cast<double>(nn) / static_cast<double>(d));
        if (err < best - 1e-12) {
            best = err;
            num = nn;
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

// "# ?/??": a whole part (when it has placeholders), a numerator and a
// denominator of at most the digits given, or the denominator written.
std::string RenderFraction(double x, const Codes& c, bool& allZero) {
    const std::vector<Tok>& toks = c.toks;
    const size_t slash = c.slash;
    std::vector<std::string> out(toks.size());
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
        PlaceInteger(toks, intSlots, wholeDigits, false, out);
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

std::string RenderNumber(double x, const Codes& c, bool& allZero, bool& unshowable) {
    const std::vector<Tok>& toks = c.toks;
    for (int k = 0; k < c.percents; ++k)
        x *= 100;
    if (!std::isfinite(x)) {
        unshowable = true;
        return std::string(10, '#');
    }
    if (c.slash != std::string::npos) return RenderFraction(x, c, allZero);

    std::vector<std::string> out(toks.size());
    std::vector<size_t> intSlots, fracSlots;
    const size_t mantEnd = std::min(c.exp, toks.size());
    const size_t point = c.point;
    for (size_t i = 0; i < mantEnd; ++i)
        if (toks[i].kind == Tok::Digit)
            (point == std::string::npos || i < point ? intSlots : fracSlots).push_back(i);
    for (int s = 0; s < c.scale; ++s)
        x /= 1000;
    const int places = static_cast<int>(fracSlots.size());
    std::string ip, fp;

    if (c.exp != std::string::npos) {
        const int intN = std::max<int>(1, static_cast<int>(intSlots.size()));
        const double ax = std::fabs(x);
        int e = 0;
        if (ax != 0) {
            e = SignificantDigits(ax).exp10 - 1;
            if (intN > 1) e -= ((e % intN) + intN) % intN; // engineering-style grouping of the exponent
            FixedDigits(ax / std::pow(10.0, e), places, ip, fp);
            if (static_cast<int>(ip.size()) > intN) {
                e += intN;
                FixedDigits(ax / std::pow(10.0, e), places, ip, fp);
            }
        } else {
            fp = std::string(static_cast<size_t>(places), '0');
        }
        allZero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
        PlaceInteger(toks, intSlots, ip, false, out);
        PlaceFraction(toks, fracSlots, fp, out);
        if (point != std::string::npos) out[point] = ".";
        const Tok& et = toks[c.exp];
        std::string es = std::to_string(std::abs(e));
        if (static_cast<int>(es.size()) < et.expZeros)
            es.insert(0, static_cast<size_t>(et.expZeros) - es.size(), '0');
        out[c.exp] = et.text + (e < 0 ? "-" : et.ch == '+' ? "+" : "") + es;
        return Join(toks, out, {});
    }

    FixedDigits(x, places, ip, fp);
    allZero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
    PlaceInteger(toks, intSlots, ip, c.group, out);
    // No integer placeholder: the integer digits still show, before the point.
    if (intSlots.empty() && point != std::string::npos) out[point] = ip;
    PlaceFraction(toks, fracSlots, fp, out);
    if (point != std::string::npos) out[point] += ".";
    return Join(toks, out, {});
}

} // namespace

std::string FormatNumberSection(double x, std::string_view section, bool withSign, int generalWidth,
                                bool& unshowable) {
    const Codes& c = CodesOf(section);
    std::string s;
    bool allZero = x == 0;
    if (!c.digits && c.at) {
        s = GeneralText(std::fabs(x), generalWidth); // a text section shows the number
    } else if (!c.digits || c.general) {
        // Literals, and General in its place.
        std::vector<std::string> out(c.toks.size());
        for (size_t i = 0; i < c.toks.size(); ++i)
            if (c.toks[i].kind == Tok::General) out[i] = GeneralText(std::fabs(x), generalWidth);
        s = Join(c.toks, out, {});
    } else {
        s = RenderNumber(x, c, allZero, unshowable);
    }
    if (withSign && x < 0 && !allZero) s.insert(0, "-");
    return s;
}

std::string FormatTextSection(const std::string& text, std::string_view section) {
    const Codes& c = CodesOf(section);
    return Join(c.toks, std::vector<std::string>(c.toks.size()), text);
}

bool ExponentHasDigits(std::string_view section) {
    const Codes& c = CodesOf(section);
    for (size_t i = 0; i < c.toks.size() && i <= c.exp; ++i)
        if (c.toks[i].kind == Tok::Digit) return true;
    return c.exp == std::string::npos;
}

} // namespace qelxl::detail
