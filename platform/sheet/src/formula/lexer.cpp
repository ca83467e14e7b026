// The lexical pieces of formula text.
#include "formula/lexer.h"

#include "qel/sheet/types.h"
#include "values/values.h"

namespace qelxl::detail {

std::string Upper(std::string_view s) {
    std::string u(s);
    for (auto& ch : u)
        ch = UpperChar(ch);
    return u;
}

long ColumnNumber(std::string_view s) {
    // Three letters at most also keeps n small enough that it cannot overflow.
    if (s.empty() || s.size() > 3) return 0;
    long n = 0;
    for (char ch : s) {
        if (!IsLetter(ch)) return 0;
        // Letters are digits 1 to 26 with no zero: "AB" gives 1 * 26 + 2 = 28.
        n = n * 26 + (UpperChar(ch) - 'A' + 1);
    }
    return n <= kMaxColumns ? n : 0;
}

// Returns 0 on failure, but p may already hold a column or a "$" flag by then, so a caller that
// tries another form needs a fresh RefPart.
size_t ReadPart(std::string_view s, size_t i, bool wantCol, bool wantRow, RefPart& p) {
    size_t j = i;
    if (wantCol) {
        if (j < s.size() && s[j] == '$') p.colAbs = true, ++j;
        size_t k = j;
        while (k < s.size() && IsLetter(s[k]))
            ++k;
        p.col = ColumnNumber(s.substr(j, k - j));
        if (!p.col) return 0;
        j = k;
    }
    if (wantRow) {
        if (j < s.size() && s[j] == '$') p.rowAbs = true, ++j;
        size_t k = j;
        long r = 0;
        // Stopping after eight digits keeps r within a 32-bit long; a ninth digit is refused below
        // rather than left unread.
        while (k < s.size() && IsDigit(s[k]) && k - j < 8)
            r = r * 10 + (s[k] - '0'), ++k;
        if (k == j || r < 1 || r > kMaxRows) return 0;
        if (k < s.size() && IsDigit(s[k])) return 0;
        p.row = r;
        j = k;
    }
    return j - i;
}

bool ReadQuoted(std::string_view s, size_t& i, char quote, std::string& out) {
    ++i;
    for (;;) {
        // On failure i stands at the end of the text and out holds everything read so far.
        if (i >= s.size()) return false;
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        out += s[i++];
    }
}

std::optional<int> ReadErrorLiteral(std::string_view s, size_t& i) {
    for (int err : {2007, 2042, 2029, 2000, 2036, 2023, 2015}) {
        std::string t = ErrorText(err);
        // i moves only on a match, so a caller can try something else at the same place.
        if (StartsNoCase(s, i, t)) {
            i += t.size();
            return err;
        }
    }
    return std::nullopt;
}

} // namespace qelxl::detail
