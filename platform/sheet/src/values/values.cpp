// Value conversions: typed text to cell values, numbers to display text, A1 addresses.
#include "values/values.h"

#include "qel/sheet/datetime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace qelxl {

std::string ColumnLetters(long column) {
    std::string s;
    while (column > 0) {
        long r = (column - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

std::string UnquotedSheetName(std::string_view name) {
    if (name.size() < 2 || name.front() != '\'' || name.back() != '\'') return std::string(name);
    std::string u;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        u += name[i];
        if (name[i] == '\'' && name[i + 1] == '\'') ++i;
    }
    return u;
}

std::optional<Area> ParseAddress(std::string_view a1) {
    auto part = [](std::string_view s, long& row, long& col) -> bool {
        size_t i = 0;
        if (i < s.size() && s[i] == '$') ++i;
        size_t j = i;
        long c = 0;
        while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j])) && j - i < 3)
            c = c * 26 + (std::toupper(static_cast<unsigned char>(s[j])) - 'A' + 1), ++j;
        if (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) return false;
        bool hasCol = j > i;
        size_t k = j;
        if (k < s.size() && s[k] == '$') ++k;
        size_t m = k;
        long r = 0;
        while (m < s.size() && std::isdigit(static_cast<unsigned char>(s[m])) && m - k < 8)
            r = r * 10 + (s[m] - '0'), ++m;
        if (m != s.size()) return false;
        bool hasRow = m > k;
        if (!hasCol && !hasRow) return false;
        if (!hasCol && (j != i)) return false;
        if (hasCol && (c < 1 || c > kMaxColumns)) return false;
        if (hasRow && (r < 1 || r > kMaxRows)) return false;
        if (!hasRow && k != j) return false;
        row = hasRow ? r : 0;
        col = hasCol ? c : 0;
        return true;
    };
    while (!a1.empty() && a1.front() == ' ')
        a1.remove_prefix(1);
    while (!a1.empty() && a1.back() == ' ')
        a1.remove_suffix(1);
    size_t colon = a1.find(':');
    long r1, c1, r2, c2;
    if (colon == std::string_view::npos) {
        if (!part(a1, r1, c1) || !r1 || !c1) return std::nullopt;
        return Area{r1, c1, r1, c1};
    }
    if (!part(a1.substr(0, colon), r1, c1) || !part(a1.substr(colon + 1), r2, c2)) return std::nullopt;
    if ((r1 == 0) != (r2 == 0) || (c1 == 0) != (c2 == 0)) return std::nullopt;
    if (!r1) r1 = 1, r2 = kMaxRows;
    if (!c1) c1 = 1, c2 = kMaxColumns;
    return Area{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

namespace detail {

std::string ErrorText(int code) {
    return qel::CellErrorText(qel::CellError{code});
}

std::optional<int> ErrorFromText(std::string_view text) {
    for (int code : {2000, 2007, 2015, 2023, 2029, 2036, 2042}) {
        std::string t = ErrorText(code);
        if (text.size() == t.size()) {
            bool same = true;
            for (size_t i = 0; i < t.size(); ++i)
                if (std::toupper(static_cast<unsigned char>(text[i])) != t[i]) same = false;
            if (same) return code;
        }
    }
    return std::nullopt;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsNoCase(std::string_view s, size_t at, std::string_view word) {
    return at <= s.size() && EqualsNoCase(s.substr(at, word.size()), word);
}

namespace {

// Digits with optional thousands separators in groups of three.
bool ReadDigits(std::string_view s, size_t& i, std::string& out, bool allowGroups) {
    size_t start = i;
    size_t groupLen = 0;
    bool grouped = false;
    while (i < s.size()) {
        char ch = s[i];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            out += ch;
            ++groupLen;
            ++i;
        } else if (allowGroups && ch == ',' && i > start && i + 1 < s.size() &&
                   std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            if (grouped && groupLen != 3) return false;
            grouped = true;
            groupLen = 0;
            ++i;
        } else {
            break;
        }
    }
    if (grouped && groupLen != 3) return false;
    return i > start;
}

// Past the blanks at `i` when a percent sign follows them ("12 %").
size_t BlanksBeforePercent(std::string_view s, size_t i) {
    size_t j = i;
    while (j < s.size() && s[j] == ' ')
        ++j;
    return j < s.size() && s[j] == '%' ? j : i;
}

std::optional<double> ReadNumber(std::string_view s) {
    // [sign][$]digits[.digits][E[sign]digits][ ][%] or a fraction "[w ]n/d".
    size_t i = 0;
    bool neg = false, paren = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i] == '-', ++i;
    else if (i < s.size() && s[i] == '(')
        paren = true, neg = true, ++i;
    if (i < s.size() && s[i] == '$') ++i;
    std::string num;
    bool intPart = ReadDigits(s, i, num, true);
    // Fraction: "w n/d" or "n/d" after a whole part.
    if (intPart && i < s.size() && s[i] == ' ' && BlanksBeforePercent(s, i) == i) {
        size_t j = i;
        while (j < s.size() && s[j] == ' ')
            ++j;
        std::string n, d;
        if (ReadDigits(s, j, n, false) && j < s.size() && s[j] == '/') {
            ++j;
            if (ReadDigits(s, j, d, false) && j == s.size()) {
                double den = std::stod(d);
                if (den == 0) return std::nullopt;
                double nn = std::stod(n);
                if (nn >= den) return std::nullopt;
                double v = std::stod(num) + nn / den;
                return neg ? -v : v;
            }
        }
        return std::nullopt;
    }
    if (i < s.size() && s[i] == '.') {
        num += '.';
        ++i;
        std::string frac;
        ReadDigits(s, i, frac, false);
        if (!intPart && frac.empty()) return std::nullopt;
        num += frac;
    } else if (!intPart) {
        return std::nullopt;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        std::string e = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) e += s[j], ++j;
        std::string ed;
        if (!ReadDigits(s, j, ed, false)) return std::nullopt;
        num += e + ed;
        i = j;
    }
    int pct = 0;
    i = BlanksBeforePercent(s, i);
    while (i < s.size() && s[i] == '%')
        ++pct, ++i;
    if (paren) {
        if (i >= s.size() || s[i] != ')') return std::nullopt;
        ++i;
    }
    if (i != s.size()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(num.c_str(), &end);
    if (!std::isfinite(v)) return std::nullopt;
    while (pct--)
        v /= 100;
    return neg ? -v : v;
}

} // namespace

Variant ConvertInput(std::string_view text, bool date1904) {
    if (text.empty()) return Variant(std::string());
    if (text[0] == '\'') return Variant(std::string(text.substr(1)));
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    if (t.empty()) return Variant(std::string(text));
    if (auto e = ErrorFromText(t)) return Variant(qel::CellError{*e});
    if (t.size() == 4 || t.size() == 5) {
        std::string up;
        for (char ch : t)
            up += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (up == "TRUE") return Variant(true);
        if (up == "FALSE") return Variant(false);
    }
    if (auto v = ReadNumber(t)) return Variant(*v == 0 ? 0.0 : *v);
    if (auto d = ParseDateTime(t)) {
        // A time alone is a fraction of a day in either system; a date before
        // 1904 has no serial in the 1904 system and stays text.
        double serial = WorkbookSerial(*d, date1904);
        if (serial >= 0) return Variant(serial);
    }
    return Variant(std::string(text));
}

std::optional<std::string> TypedFormat(std::string_view text) {
    if (text.empty() || text[0] == '\'') return std::nullopt;
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    if (ReadNumber(t)) return std::nullopt;
    if (auto d = ParseDateTime(t)) return d->format;
    return std::nullopt;
}

std::optional<std::string> TypedNumberFormat(std::string_view text) {
    if (text.empty() || text[0] == '\'') return std::nullopt;
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    if (!ReadNumber(t)) return std::nullopt;
    const bool decimals = t.find('.') != std::string_view::npos;
    if (t.find('%') != std::string_view::npos) return decimals ? "0.00%" : "0%";
    if (t.find('$') != std::string_view::npos) return decimals ? "$#,##0.00" : "$#,##0";
    return std::nullopt;
}

} // namespace detail
} // namespace qelxl
