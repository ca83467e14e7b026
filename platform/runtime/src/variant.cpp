#include "qel/variant.h"

#include "qel/error.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <vector>

namespace qel {

std::optional<double> ParseNumber(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    if (b == e) return std::nullopt;
    // Validate the shape first: strtod would also take "inf", "nan" and hex.
    size_t i = b;
    if (text[i] == '+' || text[i] == '-') ++i;
    size_t digits = 0;
    while (i < e && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < e && text[i] == '.') {
        ++i;
        while (i < e && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < e && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != e) return std::nullopt;
    std::string s(text.substr(b, e - b));
    double d = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

bool IsNumeric(const Variant& v) {
    if (v.IsEmpty() || v.IsDouble() || v.IsBool()) return true;
    if (v.IsString()) return ParseNumber(v.AsString()).has_value();
    return false;
}

double CDbl(const Variant& v) {
    if (v.IsEmpty()) return 0.0;
    if (v.IsDouble()) return v.AsDouble();
    if (v.IsBool()) return v.AsBool() ? -1.0 : 0.0;
    if (v.IsString()) {
        if (auto d = ParseNumber(v.AsString())) return *d;
    }
    RaiseRuntime(vb::TypeMismatch);
}

std::string NumberToString(double d) {
    if (d == 0.0) return "0";
    if (!std::isfinite(d)) return std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    std::string s = buf;
    auto epos = s.find('e');
    if (epos == std::string::npos) return s;
    // %g's exponent form "1e+20" becomes "1E+20"; keep at least two exponent digits.
    std::string mant = s.substr(0, epos);
    char sign = s[epos + 1];
    int exp = std::atoi(s.c_str() + epos + 2);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%02d", sign, exp);
    return mant + ebuf;
}

std::string CStr(const Variant& v) {
    if (v.IsEmpty()) return {};
    if (v.IsDouble()) return NumberToString(v.AsDouble());
    if (v.IsBool()) return v.AsBool() ? "True" : "False";
    if (v.IsString()) return v.AsString();
    RaiseRuntime(vb::TypeMismatch);
}

namespace {

struct ErrorName {
    int code;
    const char* text;
};
// The codes are the spreadsheet's own (xlErrDiv0, xlErrSpill, ...).
constexpr ErrorName kErrorNames[] = {
    {2000, "#NULL!"},    {2007, "#DIV/0!"},   {2015, "#VALUE!"},       {2023, "#REF!"},   {2029, "#NAME?"},
    {2036, "#NUM!"},     {2042, "#N/A"},      {2043, "#GETTING_DATA"}, {2045, "#SPILL!"}, {2046, "#CONNECT!"},
    {2047, "#BLOCKED!"}, {2048, "#UNKNOWN!"}, {2049, "#FIELD!"},       {2050, "#CALC!"},  {2051, "#BUSY!"},
};

// Error texts of no known program, numbered from here as they are met.
constexpr int kFirstForeignError = 3000;

struct ForeignErrors {
    std::mutex lock;
    std::vector<std::string> texts;
};
ForeignErrors& Foreign() {
    static ForeignErrors f;
    return f;
}

} // namespace

std::string CellErrorText(CellError e) {
    for (const ErrorName& n : kErrorNames)
        if (n.code == e.code) return n.text;
    if (e.code >= kFirstForeignError) {
        ForeignErrors& f = Foreign();
        std::lock_guard<std::mutex> guard(f.lock);
        size_t i = static_cast<size_t>(e.code - kFirstForeignError);
        if (i < f.texts.size()) return f.texts[i];
    }
    return "#N/A";
}

std::optional<CellError> CellErrorFromText(std::string_view text) {
    for (const ErrorName& n : kErrorNames)
        if (text == n.text) return CellError{n.code};
    if (text.size() < 2 || text.size() > 32 || text[0] != '#') return std::nullopt;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ') return std::nullopt;
    ForeignErrors& f = Foreign();
    std::lock_guard<std::mutex> guard(f.lock);
    for (size_t i = 0; i < f.texts.size(); ++i)
        if (f.texts[i] == text) return CellError{kFirstForeignError + static_cast<int>(i)};
    // A hostile file could name a million errors: past this many they read as #N/A.
    if (f.texts.size() >= 4096) return CellError{2042};
    f.texts.emplace_back(text);
    return CellError{kFirstForeignError + static_cast<int>(f.texts.size() - 1)};
}

std::ostream& operator<<(std::ostream& os, const Variant& v) {
    if (v.IsEmpty()) return os << "(empty)";
    if (v.IsBool()) return os << (v.AsBool() ? "TRUE" : "FALSE");
    if (v.IsError()) return os << CellErrorText(v.AsError());
    if (v.IsString()) return os << '"' << v.AsString() << '"';
    const std::streamsize old = os.precision(17);
    os << v.AsDouble();
    os.precision(old);
    return os;
}

} // namespace qel
