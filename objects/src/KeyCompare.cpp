#include "KeyCompare.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <string>

namespace qelTavrinObjects3::detail {

namespace {

// Decodes UTF-8 into UTF-16 code units. A byte that does not start a valid
// sequence stands for itself (U+0080..U+00FF), so every text has one order.
std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        size_t len = 1;
        if (c >= 0xC2 && c <= 0xF4) {
            size_t need = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            if (i + need < s.size()) {
                char32_t v = c & (0x3F >> need);
                bool ok = true;
                for (size_t k = 1; ok && k <= need; ++k) {
                    unsigned char d = static_cast<unsigned char>(s[i + k]);
                    ok = (d & 0xC0) == 0x80;
                    v = (v << 6) | (d & 0x3F);
                }
                bool minimal = (need == 1) || (need == 2 && v >= 0x800) || (need == 3 && v >= 0x10000);
                if (ok && minimal && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need + 1;
                }
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

locale_t utf8Locale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

char16_t fold(char16_t u) {
    if (u < 0x80) return (u >= 'A' && u <= 'Z') ? static_cast<char16_t>(u + 32) : u;
    if (u >= 0xD800 && u <= 0xDFFF) return u;
    wint_t l = towlower_l(static_cast<wint_t>(u), utf8Locale());
    return l <= 0xFFFF ? static_cast<char16_t>(l) : u;
}

} // namespace

int CompareKeys(std::string_view a, std::string_view b, bool ignoreCase) {
    std::u16string ua = toUtf16(a), ub = toUtf16(b);
    size_t n = std::min(ua.size(), ub.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = ua[i], y = ub[i];
        if (ignoreCase) {
            x = fold(x);
            y = fold(y);
        }
        if (x != y) return x < y ? -1 : 1;
    }
    if (ua.size() == ub.size()) return 0;
    return ua.size() < ub.size() ? -1 : 1;
}

} // namespace qelTavrinObjects3::detail
