// The prefixes files give functions newer than the classic set: written on
// save, so that the spreadsheet reads them as its own, and taken off on reading.
#include "formula/prefixes.h"

#include "formula/lexer.h"
#include "values/values.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace qelxl {

namespace {

struct Newer {
    const char* name;
    const char* prefix;
};

// Every newer function the engine knows, with its file prefix. Kept sorted by name.
constexpr Newer kNewer[] = {
    {"BETA.DIST", "_xlfn."},
    {"BETA.INV", "_xlfn."},
    {"BINOM.DIST", "_xlfn."},
    {"BINOM.INV", "_xlfn."},
    {"CHISQ.DIST", "_xlfn."},
    {"CHISQ.DIST.RT", "_xlfn."},
    {"CHISQ.INV", "_xlfn."},
    {"CHISQ.INV.RT", "_xlfn."},
    {"CONCAT", "_xlfn."},
    {"CONFIDENCE.NORM", "_xlfn."},
    {"CONFIDENCE.T", "_xlfn."},
    {"COVARIANCE.P", "_xlfn."},
    {"COVARIANCE.S", "_xlfn."},
    {"DAYS", "_xlfn."},
    {"EXPON.DIST", "_xlfn."},
    {"FILTER", "_xlfn._xlws."},
    {"FORECAST.LINEAR", "_xlfn."},
    {"GAMMA.DIST", "_xlfn."},
    {"GAMMA.INV", "_xlfn."},
    {"GAMMALN.PRECISE", "_xlfn."},
    {"IFNA", "_xlfn."},
    {"IFS", "_xlfn."},
    {"ISFORMULA", "_xlfn."},
    {"LOGNORM.DIST", "_xlfn."},
    {"LOGNORM.INV", "_xlfn."},
    {"MAXIFS", "_xlfn."},
    {"MINIFS", "_xlfn."},
    {"MODE.SNGL", "_xlfn."},
    {"NORM.DIST", "_xlfn."},
    {"NORM.INV", "_xlfn."},
    {"NORM.S.DIST", "_xlfn."},
    {"NORM.S.INV", "_xlfn."},
    {"PERCENTILE.EXC", "_xlfn."},
    {"PERCENTILE.INC", "_xlfn."},
    {"POISSON.DIST", "_xlfn."},
    {"QUARTILE.EXC", "_xlfn."},
    {"QUARTILE.INC", "_xlfn."},
    {"RANK.AVG", "_xlfn."},
    {"RANK.EQ", "_xlfn."},
    {"SKEW.P", "_xlfn."},
    {"SORT", "_xlfn._xlws."},
    {"STDEV.P", "_xlfn."},
    {"STDEV.S", "_xlfn."},
    {"SWITCH", "_xlfn."},
    {"T.DIST", "_xlfn."},
    {"T.DIST.2T", "_xlfn."},
    {"T.DIST.RT", "_xlfn."},
    {"T.INV", "_xlfn."},
    {"T.INV.2T", "_xlfn."},
    {"TEXTJOIN", "_xlfn."},
    {"UNICHAR", "_xlfn."},
    {"UNICODE", "_xlfn."},
    {"VAR.P", "_xlfn."},
    {"VAR.S", "_xlfn."},
    {"WEIBULL.DIST", "_xlfn."},
    {"XOR", "_xlfn."},
};

} // namespace

std::string_view FilePrefix(std::string_view name) {
    std::string up = detail::Upper(name);
    auto it = std::lower_bound(std::begin(kNewer), std::end(kNewer), up,
                               [](const Newer& n, const std::string& key) { return n.name < key; });
    return it != std::end(kNewer) && it->name == up ? it->prefix : "";
}

std::string_view WithoutFilePrefix(std::string_view name) {
    for (std::string_view prefix : {"_xlfn._xlws.", "_xlfn."}) {
        if (name.size() > prefix.size() && detail::EqualsNoCase(name.substr(0, prefix.size()), prefix) &&
            detail::EqualsNoCase(FilePrefix(name.substr(prefix.size())), prefix))
            return name.substr(prefix.size());
    }
    return name;
}

namespace {
// The formula with each function's name (a word before "(", outside texts and
// quoted sheet names) as `rename` gives it.
template <class F> std::string RenameFunctions(std::string_view formula, F rename) {
    std::string out;
    out.reserve(formula.size() + 16);
    size_t i = 0;
    while (i < formula.size()) {
        char ch = formula[i];
        if (ch == '"' || ch == '\'') { // a text or a quoted sheet name, quotes doubled inside
            size_t j = i + 1;
            while (j < formula.size() &&
                   !(formula[j] == ch && (j + 1 >= formula.size() || formula[j + 1] != ch)))
                j += formula[j] == ch ? 2u : 1u;
            j = std::min(j + 1, formula.size());
            out.append(formula.substr(i, j - i));
            i = j;
            continue;
        }
        if (detail::IsIdentStart(ch) && (i == 0 || !detail::IsIdentChar(formula[i - 1]))) {
            size_t j = i;
            while (j < formula.size() && detail::IsIdentChar(formula[j]))
                ++j;
            std::string_view word = formula.substr(i, j - i);
            if (j < formula.size() && formula[j] == '(')
                rename(out, word);
            else
                out.append(word);
            i = j;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}
} // namespace

std::string FormulaForFile(std::string_view formula) {
    return RenameFunctions(formula, [](std::string& out, std::string_view name) {
        out.append(FilePrefix(name));
        out.append(name);
    });
}

std::string FormulaFromFile(std::string_view formula) {
    return RenameFunctions(
        formula, [](std::string& out, std::string_view name) { out.append(WithoutFilePrefix(name)); });
}

} // namespace qelxl
