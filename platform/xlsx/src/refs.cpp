#include "refs.h"

#include <charconv>

namespace qel::xlsx::detail {

void AppendCellRef(std::string& out, long row, long col) {
    char letters[4];
    int n = 0;
    for (long c = col; c > 0; c = (c - 1) / 26)
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0)
        out += letters[--n];
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, row);
    out.append(digits, r.ptr);
}

std::string CellRef(long row, long col) {
    std::string s;
    AppendCellRef(s, row, col);
    return s;
}

std::string AreaRef(const qelxl::Area& a) {
    std::string s = CellRef(a.row1, a.col1);
    if (a.row1 != a.row2 || a.col1 != a.col2) {
        s += ':';
        AppendCellRef(s, a.row2, a.col2);
    }
    return s;
}

std::string AreasRef(const std::vector<qelxl::Area>& areas) {
    std::string s;
    for (const qelxl::Area& a : areas) {
        if (!s.empty()) s += ' ';
        s += AreaRef(a);
    }
    return s;
}

bool ParseCellRef(std::string_view ref, long& row, long& col) {
    size_t i = 0;
    if (i < ref.size() && ref[i] == '$') ++i;
    col = 0;
    size_t letters = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && letters < 4) {
        col = col * 26 + (ref[i] - 'A' + 1);
        ++i, ++letters;
    }
    if (i < ref.size() && ref[i] >= 'a' && ref[i] <= 'z') {
        // lower-case letters also read
        while (i < ref.size() && ref[i] >= 'a' && ref[i] <= 'z' && letters < 4) {
            col = col * 26 + (ref[i] - 'a' + 1);
            ++i, ++letters;
        }
    }
    if (letters == 0) return false;
    if (i < ref.size() && ref[i] == '$') ++i;
    if (i >= ref.size()) return false;
    auto r = std::from_chars(ref.data() + i, ref.data() + ref.size(), row);
    if (r.ec != std::errc() || r.ptr != ref.data() + ref.size()) return false;
    return row >= 1 && col >= 1;
}

bool InSheet(long row, long col) {
    return row >= 1 && row <= qelxl::kMaxRows && col >= 1 && col <= qelxl::kMaxColumns;
}

std::optional<qelxl::Area> ParseRef(std::string_view ref) {
    size_t colon = ref.find(':');
    qelxl::Area a;
    if (colon == std::string_view::npos) {
        if (!ParseCellRef(ref, a.row1, a.col1) || !InSheet(a.row1, a.col1)) return std::nullopt;
        a.row2 = a.row1, a.col2 = a.col1;
        return a;
    }
    if (!ParseCellRef(ref.substr(0, colon), a.row1, a.col1) || !ParseCellRef(ref.substr(colon + 1), a.row2, a.col2) ||
        !InSheet(a.row1, a.col1) || !InSheet(a.row2, a.col2))
        return std::nullopt;
    if (a.row1 > a.row2) std::swap(a.row1, a.row2);
    if (a.col1 > a.col2) std::swap(a.col1, a.col2);
    return a;
}

std::vector<qelxl::Area> ParseRefs(std::string_view refs) {
    std::vector<qelxl::Area> out;
    size_t start = 0;
    while (start < refs.size()) {
        size_t space = refs.find(' ', start);
        std::string_view one = refs.substr(start, space == std::string_view::npos ? space : space - start);
        if (auto a = ParseRef(one)) out.push_back(*a);
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return out;
}

} // namespace qel::xlsx::detail
