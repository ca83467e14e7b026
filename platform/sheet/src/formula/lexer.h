// The lexical pieces of formula text: blanks, identifiers, column letters,
// the parts of A1 references, quoted texts and sheet names, error literals.
// Each reader starts at a byte offset and says how far it read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qelxl::detail {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
// Skips blanks from s[i].
inline void SkipBlanks(std::string_view s, size_t& i) {
    while (i < s.size() && IsBlank(s[i]))
        ++i;
}

// Formula text is read byte by byte as ASCII, whatever the locale; bytes from
// 0x80 on belong to names.
inline bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
inline bool IsIdentStart(char c) {
    return IsLetter(c) || c == '_' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}
inline bool IsIdentChar(char c) {
    return IsIdentStart(c) || IsDigit(c) || c == '.' || c == '?';
}
std::string Upper(std::string_view s);

// Column letters "A".."XFD" to a number; 0 when not a column.
long ColumnNumber(std::string_view s);

// One part of a reference: "$A$1", "A", "$3".
struct RefPart {
    long row = 0, col = 0;
    bool rowAbs = false, colAbs = false;
};

// Reads "$A$1" (wantRow and wantCol), "$A" (col only) or "$1" (row only) at s[i..]; returns chars used.
size_t ReadPart(std::string_view s, size_t i, bool wantCol, bool wantRow, RefPart& p);

// Reads text between `quote` characters at s[i] (a doubled quote stands for
// one) into `out` and moves i past the closing quote; false when it is not closed.
bool ReadQuoted(std::string_view s, size_t& i, char quote, std::string& out);

// The error literal ("#DIV/0!", "#N/A", ...) at s[i], without regard to case;
// moves i past it. Nullopt when there is none.
std::optional<int> ReadErrorLiteral(std::string_view s, size_t& i);

} // namespace qelxl::detail
