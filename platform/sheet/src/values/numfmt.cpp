// Number formats as a whole: whether the worksheet takes one, which of its
// sections shows a value, and the text, colour and calendar parts it gives.
// Sections themselves are datefmt's and numsection's.
#include "qel/sheet/numfmt.h"

#include "values/datefmt.h"
#include "values/numsection.h"
#include "values/palette.h"
#include "values/recent_sections.h"
#include "values/values.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelxl {
namespace {

using qel::Variant;

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool IsGeneral(std::string_view format) {
    return format.empty() || detail::EqualsNoCase(format, "General");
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

// Quotes closed, brackets closed and never nested.
bool Balanced(std::string_view format) {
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
    return !quoted && bracket == 0;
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

// A format read once: its sections, the ones numbers choose among (the first,
// up to three), the one texts take, and whether the worksheet takes it at all.
struct Format {
    std::vector<std::string> sections;
    bool valid = false;
    size_t numberSections = 0;
    std::optional<size_t> textSection;
    std::optional<Condition> c0, c1;
};

// Texts take the fourth section, or a last one holding "@"; such a section
// holds nothing for numbers, and no other holds "@". A section writes dates
// or digits, not both.
Format ReadFormat(std::string_view format) {
    Format f;
    f.sections = SplitSections(format);
    const size_t n = f.sections.size();
    f.valid = !format.empty() && Balanced(format) && n <= 4;
    for (size_t k = 0; k < n; ++k) {
        const detail::SectionUse use = detail::UseOfSection(f.sections[k]);
        if (use.dates && use.digits) f.valid = false;
        if (use.text && (k + 1 != n || use.digits || use.dates)) f.valid = false;
        if (!detail::ExponentHasDigits(f.sections[k])) f.valid = false;
    }
    if (n >= 4) {
        f.textSection = 3;
        f.numberSections = 3;
    } else if (detail::UseOfSection(f.sections.back()).text) {
        f.textSection = n - 1;
        f.numberSections = n - 1;
    } else {
        f.numberSections = n;
    }
    f.c0 = SectionCondition(f.sections[0]);
    if (n > 1) f.c1 = SectionCondition(f.sections[1]);
    return f;
}

const Format& FormatOf(std::string_view format) {
    thread_local detail::RecentSections<Format> recent;
    return recent.Get(format, [](std::string_view text) { return ReadFormat(text); });
}

// The section a number shows through, the number it shows there and whether
// with its sign; no section: General.
struct Choice {
    const std::string* section = nullptr;
    double x = 0;
    bool withSign = true;
};

Choice ChooseSection(const Format& f, double x) {
    const std::vector<std::string>& s = f.sections;
    const size_t n = f.numberSections;
    if (n == 0) return {nullptr, x, true};
    // Sections with conditions ("[<=9999999]###-####;(###) ###-####") go by them.
    if (f.c0 || f.c1) {
        if (f.c0 ? f.c0->Holds(x) : !f.c1->Holds(x)) return {&s[0], x, true};
        if (n > 1 && (!f.c1 || f.c1->Holds(x))) return {&s[1], x, true};
        if (n > 2) return {&s[2], x, true};
        return {nullptr, x, true};
    }
    if (n >= 3 && x == 0) return {&s[2], 0, false};
    if (n >= 2 && x < 0) return {&s[1], -x, false};
    return {&s[0], x, true};
}

struct Shown {
    std::string text;
    bool unshowable = false; // a date off the calendar, a percentage off the double range
};

// `value` under `format`, General in `generalWidth` characters (kNoWidth:
// as a formula writes a number).
Shown Render(const Variant& value, std::string_view format, bool date1904, int generalWidth) {
    if (value.IsEmpty()) return {};
    if (value.IsBool()) return {value.AsBool() ? "TRUE" : "FALSE"};
    if (value.IsError()) return {qel::CellErrorText(value.AsError())};
    if (value.IsDouble() && !std::isfinite(value.AsDouble())) return {"#NUM!"};
    if (IsGeneral(format))
        return {value.IsString() ? value.AsString() : GeneralText(value.AsDouble(), generalWidth)};
    const Format& f = FormatOf(format);
    if (value.IsString()) {
        if (!f.textSection) return {value.AsString()};
        return {detail::FormatTextSection(value.AsString(), f.sections[*f.textSection])};
    }
    const double x = value.AsDouble();
    const Choice choice = ChooseSection(f, x);
    if (!choice.section) return {GeneralText(x, generalWidth)};
    if (auto d = detail::FormatDateSection(choice.x, *choice.section, date1904))
        return {*d, *d == std::string(8, '#')};
    Shown shown;
    shown.text = detail::FormatNumberSection(choice.x, *choice.section, choice.withSign, generalWidth,
                                             shown.unshowable);
    return shown;
}

} // namespace

std::string FormatText(const Variant& value, std::string_view format, bool date1904) {
    return Render(value, format, date1904, kGeneralCellWidth).text;
}

std::optional<std::string> FormatTextValue(const Variant& value, std::string_view format, bool date1904) {
    // An empty format is one empty section: a number shows only its sign.
    if (format.empty() && value.IsDouble()) return std::string(value.AsDouble() < 0 ? "-" : "");
    if (!format.empty() && !FormatOf(format).valid) return std::nullopt;
    Shown shown = Render(value, format, date1904, kNoWidth);
    if (shown.unshowable) return std::nullopt;
    return std::move(shown.text);
}

std::optional<long> FormatColor(const Variant& value, std::string_view format) {
    if (value.IsEmpty() || value.IsBool() || value.IsError() || format.empty()) return std::nullopt;
    const Format& f = FormatOf(format);
    // The section that shows the value, as FormatText picks it.
    const std::string* section = nullptr;
    if (value.IsString()) {
        if (f.textSection)
            section = &f.sections[*f.textSection];
        else if (f.sections.size() == 1)
            section = &f.sections[0];
    } else {
        section = ChooseSection(f, value.AsDouble()).section;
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
    return FormatOf(format).valid;
}

DateParts DatePartsOf(std::string_view format) {
    DateParts parts;
    if (IsGeneral(format)) return parts;
    detail::DatePartsOfSection(SplitSections(format).front(), parts.date, parts.time);
    return parts;
}

} // namespace qelxl
