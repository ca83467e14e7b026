// A value as the original automation code passed it around: empty, a number,
// a text, a Boolean or a worksheet error value. Conversions raise the runtime
// errors the original raised (13 for a text that is not a number).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qel {

struct Empty {
    friend bool operator==(Empty, Empty) { return true; }
};

// A worksheet error value; code is the spreadsheet's error number
// (2007 #DIV/0!, 2015 #VALUE!, 2023 #REF!, 2029 #NAME?, 2036 #NUM!, 2042 #N/A, 2000 #NULL!).
struct CellError {
    int code = 2042;
    friend bool operator==(CellError a, CellError b) { return a.code == b.code; }
};

class Variant {
public:
    Variant() = default;
    Variant(Empty) {}
    Variant(double d) : v_(d) {}
    Variant(int i) : v_(static_cast<double>(i)) {}
    Variant(long i) : v_(static_cast<double>(i)) {}
    Variant(bool b) : v_(b) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(CellError e) : v_(e) {}
    // GCC 12 builds a copy of this std::variant whose unwinding crashes when
    // the text's copy runs out of memory: the text is copied first, then moved in.
    Variant(const Variant& other) {
        if (const auto* text = std::get_if<std::string>(&other.v_)) {
            std::string copy(*text);
            v_.emplace<std::string>(std::move(copy));
        } else {
            v_ = other.v_;
        }
    }
    Variant(Variant&&) noexcept = default;
    Variant& operator=(const Variant&) = default;
    Variant& operator=(Variant&&) noexcept = default;
    ~Variant() = default;

    bool IsEmpty() const { return std::holds_alternative<Empty>(v_); }
    bool IsDouble() const { return std::holds_alternative<double>(v_); }
    bool IsString() const { return std::holds_alternative<std::string>(v_); }
    bool IsBool() const { return std::holds_alternative<bool>(v_); }
    bool IsError() const { return std::holds_alternative<CellError>(v_); }

    // Raw access; only valid for the held kind.
    double AsDouble() const { return std::get<double>(v_); }
    const std::string& AsString() const { return std::get<std::string>(v_); }
    bool AsBool() const { return std::get<bool>(v_); }
    CellError AsError() const { return std::get<CellError>(v_); }

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<Empty, double, std::string, bool, CellError> v_;
};

// Parses a number as the original's conversions accept it: blanks around it,
// a sign, decimal digits with an optional point and exponent. Nothing else.
std::optional<double> ParseNumber(std::string_view text);

// True for empty, numbers, Booleans and texts that ParseNumber accepts.
bool IsNumeric(const Variant& v);

// To a number: empty is 0, True is -1, a numeric text its value; raises 13 otherwise.
double CDbl(const Variant& v);

// To a text: numbers with up to 15 significant digits ("0.1", "1E+20", "-2.5E-07"),
// True/False as "True"/"False", empty as "". Raises 13 for an error value.
std::string CStr(const Variant& v);

// Formats a number as CStr does.
std::string NumberToString(double d);

// The spreadsheet's display text of an error value ("#DIV/0!").
std::string CellErrorText(CellError e);

// The error value a text names: the classic seven, the newer ones that
// workbooks of later programs hold ("#SPILL!", "#CALC!", "#GETTING_DATA",
// ...), and any other text of the error form (a "#" and no blank), which
// gets a code of its own for the life of the process so that it shows and
// is written back as it was read. Nullopt for a text that is no error.
std::optional<CellError> CellErrorFromText(std::string_view text);

// The value as a reader of a failed check wants it: (empty), 2.5, "text",
// TRUE, #N/A.
std::ostream& operator<<(std::ostream& os, const Variant& v);

} // namespace qel
