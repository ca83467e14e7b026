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
inline constexpr long WrongNumberOfArguments = 450;
inline constexpr long NotSupported = 438;
inline constexpr long KeyAlreadyAssociated = 457;
inline constexpr long ApplicationDefined = 1004;
} // namespace vb

// An error also remembers where it was raised (the file and line of the
// raising statement) until the first line of its trail takes that place over
// (qel::Trail, qel/trail.h).
// Where a statement stands in the source. As a defaulted parameter,
// SourcePlace::Here() names the caller's statement, as the standard's source
// location does; this form also reads with the older clang of the static checks.
struct SourcePlace {
    const char* file = nullptr;
    long line = 0;
    static constexpr SourcePlace Here(const char* file = __builtin_FILE(),
                                      int line = __builtin_LINE()) noexcept {
        return {file, line};
    }
};

class Error : public std::runtime_error {
public:
    Error(long number, std::string source, std::string description, long helpContext = 0,
          SourcePlace raisedAt = SourcePlace::Here());

    long Number() const noexcept { return number_; }
    const std::string& Source() const noexcept { return source_; }
    const std::string& Description() const noexcept { return description_; }
    long HelpContext() const noexcept { return helpContext_; }

    void SetSource(std::string source) { source_ = std::move(source); }
    void SetDescription(std::string description);

    // The line of the raising statement when it stands in `file`, else 0; the
    // place is forgotten afterwards, so only the innermost trail line gets it.
    long TakeRaisedLine(const char* file) noexcept;
    // Forgets where the error was raised (an error that does not come from a
    // raising statement, or one whose place has been reported).
    void ForgetRaisedAt() noexcept { raisedFile_ = nullptr; }

private:
    long number_;
    std::string source_;
    std::string description_;
    long helpContext_;
    const char* raisedFile_;
    long raisedLine_;
};

// The standard text of a runtime error number ("Division by zero" for 11), or
// "Application-defined or object-defined error" for numbers without one.
std::string RuntimeErrorText(long number);

// Raises `number` with its standard text.
[[noreturn]] void RaiseRuntime(long number, std::string source = {}, SourcePlace at = SourcePlace::Here());

// Raises an error of the caller's own.
[[noreturn]] void Raise(long number, std::string source, std::string description,
                        SourcePlace at = SourcePlace::Here());

// Converts whatever exception is in flight (call only inside a catch block)
// into an Error: an Error passes unchanged, std::bad_alloc becomes 7, anything
// else becomes 5 with the exception's text.
Error CurrentError(std::string_view sourceIfUnknown = {});

// Whether the exception in flight (call only inside a catch block) is memory
// running out: std::bad_alloc, or the Error 7 a procedure's trail made of it.
bool OutOfMemoryInFlight() noexcept;

// The text of one line of the error trail, added to the error's source: a line
// break (CR LF), "in ", the full procedure name, a blank, "at line " and the
// line number. A few procedures put a blank before "in". Procedures add it
// through qel::Trail (qel/trail.h).
enum class TrailForm { Plain, BlankBeforeIn };
void AppendTrail(Error& e, std::string_view procedure, long line, TrailForm form = TrailForm::Plain);

// Arithmetic that raises instead of giving inf or NaN; the error counts as
// raised at the caller's statement.
// 11 on a zero denominator.
double CheckedDivide(double numerator, double denominator, SourcePlace at = SourcePlace::Here());
// 6 when not finite.
double CheckedFinite(double value, SourcePlace at = SourcePlace::Here());
// Rounds half to even; 6 outside 32 bits.
long CheckedLong(double value, SourcePlace at = SourcePlace::Here());
// Rounds half to even; 6 outside 16 bits.
int CheckedInt(double value, SourcePlace at = SourcePlace::Here());

} // namespace qel
