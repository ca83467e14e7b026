/*
 * Turns cell positions into reference text and back, and rewrites formulas so that they name
 * renamed sheets by their new names. Writing builds up from one cell to an area to a list of
 * areas, and reading goes the other way, with the sheet's limits checked per area rather than per
 * cell. RenameSheets is separate from both: it walks a formula token by token, hands each possible
 * sheet prefix to Renamed, and copies whatever Renamed declines. The functions share no state.
 */
#include "refs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace qel::xlsx::detail {

void AppendCellRef(std::string& out, long row, long col) {
    char letters[4];
    int n = 0;
    // Column letters have no zero digit, hence the c - 1 in both places. They come out last letter
    // first: 28 gives 27 % 26 = 1, 'B', then 27 / 26 = 1, 'A', which the next loop reverses to
    // "AB". Four letters fit, so col must not exceed 475254 (ZZZZ).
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
    // A single cell is written "B2", not "B2:B2".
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
        // "AB" reads as 1, then 1 * 26 + 2 = 28. The limit of four letters keeps col from
        // overflowing; a fifth letter is left for the row's parse, which refuses it.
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
    // The whole rest must be the row number, so "A1x" and a row too large for a long both fail. By
    // then col has been written, so callers must not use the outputs after a false.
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
    // Corners may come in any order: "C3:A5" becomes rows 3 to 5, columns 1 to 3.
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
        // Two spaces in a row give an empty piece, which ParseRef refuses, so it adds nothing.
        if (auto a = ParseRef(one)) out.push_back(*a);
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return out;
}

namespace {

// A character of a sheet name a formula may write without quotes.
bool NameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up belong to UTF-8 sequences, so a non-ASCII name stays in one piece.
    return std::isalnum(u) || c == '_' || c == '.' || c == '\\' || u >= 0x80;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "From" or the range of sheets "From:Other" with the renamed sheets' new
// names, quoted, with its "!"; nothing when no sheet of it was renamed.
std::optional<std::string> Renamed(std::string_view sheets, const std::vector<SheetRename>& renames) {
    // A renamed sheet whose name held the colon ("a:b") before a range of sheets.
    for (const SheetRename& r : renames)
        if (SameName(r.from, sheets)) return qelxl::QuotedSheetName(r.to) + "!";
    bool changed = false;
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t colon = sheets.find(':', start);
        std::string_view one = sheets.substr(start, colon == std::string_view::npos ? colon : colon - start);
        const SheetRename* r = nullptr;
        for (const SheetRename& candidate : renames)
            if (SameName(candidate.from, one)) r = &candidate;
        changed = changed || r;
        out += r ? std::string_view(r->to) : one;
        if (colon == std::string_view::npos) break;
        out += ':';
        start = colon + 1;
    }
    if (!changed) return std::nullopt;
    // The quotes go round the whole range, not each sheet: with From renamed to New, "From:Other"
    // gives 'New:Other'!.
    return qelxl::QuotedSheetName(out) + "!";
}

} // namespace

std::string RenameSheets(std::string_view f, const std::vector<SheetRename>& renames) {
    if (renames.empty()) return std::string(f);
    std::string out;
    out.reserve(f.size() + 16);
    const size_t n = f.size();
    size_t i = 0;
    while (i < n) {
        const char c = f[i];
        size_t j = i + 1;
        if (c == '"') {
            // A string, "" standing for a quote inside it.
            while (j < n && !(f[j] == '"' && (j + 1 >= n || f[j + 1] != '"')))
                j += f[j] == '"' ? size_t{2} : size_t{1};
            j = std::min(n, j + 1);
        } else if (c == '\'') {
            // A quoted sheet name, '' standing for an apostrophe inside it.
            std::string name;
            // The name is collected with '' reduced to one apostrophe, since Renamed compares it
            // with plain names.
            while (j < n && !(f[j] == '\'' && (j + 1 >= n || f[j + 1] != '\''))) {
                name += f[j];
                j += f[j] == '\'' ? size_t{2} : size_t{1};
            }
            if (j + 1 < n && f[j + 1] == '!') {
                if (auto r = Renamed(name, renames)) {
                    out += *r;
                    i = j + 2;
                    continue;
                }
            }
            j = std::min(n, j + 1);
        } else if (c == '[') {
            // Another file's sheet ("[1]Sheet!A1") or a table's column: as written.
            for (int depth = 1; j < n && depth > 0; ++j)
                depth += f[j] == '[' ? 1 : f[j] == ']' ? -1 : 0;
            // Taking the name after the bracket here keeps the Sheet of "[1]Sheet!A1" from being
            // matched with a renamed sheet of this workbook.
            while (j < n && NameChar(f[j]))
                ++j;
        } else if (NameChar(c)) {
            // The whole run is taken before matching, so a renamed "Data" is not found inside
            // "MyData!A1".
            while (j < n && NameChar(f[j]))
                ++j;
            if (j < n && f[j] == '!') {
                if (auto r = Renamed(f.substr(i, j - i), renames)) {
                    out += *r;
                    // Renamed already supplied the "!", so the file's own is skipped.
                    i = j + 1;
                    continue;
                }
            }
        }
        // Everything not replaced is copied as written; j is past i in every branch, so the walk
        // moves on even at an unclosed quote or bracket.
        out.append(f, i, j - i);
        i = j;
    }
    return out;
}

} // namespace qel::xlsx::detail
