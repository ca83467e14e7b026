// The bracketed part of a structured reference (structured.h).
#include "formula/structured.h"

#include "formula/code.h"
#include "formula/lexer.h"
#include "values/values.h"

#include <array>
#include <utility>
#include <vector>

namespace qelxl::detail {

namespace {

// In the order a reference writes them.
constexpr std::array<std::pair<std::string_view, uint8_t>, 5> kItems{{{"#ALL", kTableAll},
                                                                      {"#HEADERS", kTableHeaders},
                                                                      {"#DATA", kTableData},
                                                                      {"#TOTALS", kTableTotals},
                                                                      {"#THIS ROW", kTableThisRow}}};

// "#All" ... at s[i], up to the "]" that closes it; 0 when it is none.
uint8_t ReadItem(std::string_view s, size_t& i) {
    for (const auto& [word, bit] : kItems)
        if (StartsNoCase(s, i, word) && i + word.size() < s.size() && s[i + word.size()] == ']') {
            i += word.size() + 1;
            return bit;
        }
    return 0;
}

// A column's name up to the "]" that closes it (not taken); false at an
// unescaped "[" or the text's end.
bool ReadColumn(std::string_view s, size_t& i, std::string& name) {
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ']') return !name.empty();
        if (c == '[') return false;
        if (c == '\'') {
            if (++i >= s.size()) return false;
        }
        name += s[i];
    }
    return false;
}

bool Eat(std::string_view s, size_t& i, char c) {
    if (i < s.size() && s[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// "[Qty]" or "[Qty]:[Cost]" at s[i].
bool ReadColumns(std::string_view s, size_t& i, TableBrackets& out) {
    if (out.columns || !Eat(s, i, '[') || !ReadColumn(s, i, out.first) || !Eat(s, i, ']')) return false;
    out.columns = true;
    out.last = out.first;
    size_t k = i;
    SkipBlanks(s, k);
    if (k >= s.size() || s[k] != ':') return true;
    i = k + 1;
    SkipBlanks(s, i);
    out.last.clear();
    return Eat(s, i, '[') && ReadColumn(s, i, out.last) && Eat(s, i, ']');
}

// A column's name as brackets write it: "'" before "[", "]", "#" and "'".
std::string Escaped(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '[' || c == ']' || c == '#' || c == '\'') out += '\'';
        out += c;
    }
    return out;
}

// A name that needs brackets of its own even alone (Orders[[Unit.Cost]]).
bool NeedsBrackets(const std::string& name) {
    return name.find_first_of("\t\n\r,:.[]#'\"{}$^&*+=-><\\/") != std::string::npos || name.front() == ' ' ||
           name.back() == ' ' || name.front() == '@';
}

std::string ItemText(uint8_t bit) {
    for (const auto& [word, b] : kItems)
        if (b == bit) {
            std::string t(word);
            for (size_t k = 2; k < t.size(); ++k)
                if (t[k - 1] != ' ' && IsLetter(t[k])) t[k] = static_cast<char>(t[k] - 'A' + 'a');
            return t;
        }
    return {};
}

} // namespace

bool ReadTableBrackets(std::string_view s, size_t& i, TableBrackets& out) {
    if (!Eat(s, i, '[')) return false;
    if (Eat(s, i, ']')) return true; // Orders[]: its data
    if (i < s.size() && s[i] == '#') {
        out.items = ReadItem(s, i);
        return out.items != 0;
    }
    if (Eat(s, i, '@')) {
        out.items = kTableThisRow;
        if (Eat(s, i, ']')) return true;
        if (i < s.size() && s[i] == '[') return ReadColumns(s, i, out) && Eat(s, i, ']');
        out.columns = true;
        if (!ReadColumn(s, i, out.first) || !Eat(s, i, ']')) return false;
        out.last = out.first;
        return true;
    }
    if (s.substr(i, 1) != "[") {
        out.columns = true;
        if (!ReadColumn(s, i, out.first) || !Eat(s, i, ']')) return false;
        out.last = out.first;
        return true;
    }
    // [[#Headers],[Qty]:[Cost]]: items, then columns, separated by commas.
    for (;;) {
        SkipBlanks(s, i);
        if (i + 1 < s.size() && s[i] == '[' && s[i + 1] == '#') {
            ++i;
            const uint8_t item = ReadItem(s, i);
            if (!item || out.columns || (out.items & item)) return false;
            out.items |= item;
        } else if (!ReadColumns(s, i, out)) {
            return false;
        }
        SkipBlanks(s, i);
        if (Eat(s, i, ']')) break;
        if (!Eat(s, i, ',')) return false;
    }
    // "#This Row" and "#All" stand alone.
    const uint8_t alone = out.items & (kTableThisRow | kTableAll);
    return !alone || out.items == alone;
}

std::string TableBracketsText(const TableBrackets& b, bool file) {
    const std::string first = Escaped(b.first), last = Escaped(b.last);
    const bool range = b.columns && b.first != b.last;
    const std::string cols = !b.columns ? std::string()
                             : range   ? "[" + first + "]:[" + last + "]"
                                       : "[" + first + "]";
    if (b.items == kTableThisRow && !file) {
        if (!b.columns) return "[@]";
        return range || NeedsBrackets(b.first) ? "[@" + cols + "]" : "[@" + first + "]";
    }
    std::vector<std::string> parts;
    for (const auto& [word, bit] : kItems)
        if (b.items & bit) parts.push_back("[" + ItemText(bit) + "]");
    if (b.columns) parts.push_back(cols);
    if (parts.empty()) return "[]";
    if (parts.size() == 1 && !b.items && !range && !NeedsBrackets(b.first)) return "[" + first + "]";
    if (parts.size() == 1 && b.items) return parts.front();
    std::string t = "[";
    for (size_t k = 0; k < parts.size(); ++k)
        t += (k ? "," : "") + parts[k];
    return t + "]";
}

} // namespace qelxl::detail
