// The one error type of the suite: number, source and description, as the
// original automation errors carried them, plus the helpers that raise the
// runtime errors C++ would not raise by itself.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qel {

// Runtime error numbers the code relies on.
namespace vb {
inline constexpr long InvalidProcedureCall = 5;
inline constexpr long Overflow = 6;
inline constexpr long OutOfMemory = 7;
inline constexpr long SubscriptOutOfRange = 9;
inline constexpr long DivisionByZero = 11;
inline constexpr long TypeMismatch = 13;
inline constexpr long UserInterrupt = 18;
inline constexpr long FileNotFound = 53;
inline constexpr long FileAlreadyOpen = 55;
inline constexpr long PermissionDenied = 70;
inline constexpr long PathFileAccessError = 75;
inline constexpr long PathNotFound = 76;
inline constexpr long ObjectNotSet = 91;
inline constexpr long InvalidUseOfNull = 94;
inline constexpr long NotSupported = 438;
inline constexpr long KeyAlreadyAssociated = 457;
inline constexpr long ApplicationDefined = 1004;
} // namespace vb

class Error : public std::runtime_error {
public:
    Error(long number, std::string source, std::string description, long helpContext = 0);

    long Number() const noexcept { return number_; }
    const std::string& Source() const noexcept { return source_; }
    const std::string& Description() const noexcept { return description_; }
    long HelpContext() const noexcept { return helpContext_; }

    void SetSource(std::string source) { source_ = std::move(source); }
    void SetDescription(std::string description);

private:
    long number_;
    std::string source_;
    std::string description_;
    long helpContext_;
};

// The standard text of a runtime error number ("Division by zero" for 11), or
// "Application-defined or object-defined error" for numbers without one.
std::string RuntimeErrorText(long number);

// Raises `number` with its standard text.
[[noreturn]] void RaiseRuntime(long number, std::string source = {});

// Raises an error of the caller's own.
[[noreturn]] void Raise(long number, std::string source, std::string description);

// Converts whatever exception is in flight (call only inside a catch block)
// into an Error: an Error passes unchanged, std::bad_alloc becomes 7, anything
// else becomes 5 with the exception's text.
Error CurrentError(std::string_view sourceIfUnknown = {});

// Adds one step of the error trail to the error's source: a line break
// (CR LF), "in ", the full procedure name, a blank, "at line " and the line
// number. A few procedures put a blank before "in".
void AppendTrail(Error& e, std::string_view procedure, long line, bool blankBeforeIn = false);

// For use in a catch block: converts the error in flight, adds the trail and
// throws it again.
[[noreturn]] void RethrowWithTrail(std::string_view procedure, long line, bool blankBeforeIn = false);

// Arithmetic that raises instead of giving inf or NaN.
double CheckedDivide(double numerator, double denominator); // 11 on a zero denominator
double CheckedFinite(double value);                         // 6 when not finite
long CheckedLong(double value);                             // rounds half to even; 6 outside 32 bits
int CheckedInt(double value);                               // rounds half to even; 6 outside 16 bits

} // namespace qel
