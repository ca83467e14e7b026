// The process-wide fault filter. On this platform the filter is a set of handlers
// for the synchronous fault signals SIGFPE, SIGSEGV, SIGILL and SIGBUS:
//
// - Installing saves the handlers that were there; removing puts them back.
// - An integer division by zero (or overflow) through IntegerDivide comes back
//   as error 10000, source "ExceptionHandler", the exception's name as
//   description. IntegerDivide finds these divisions before dividing and raises
//   the error itself; no processor trap is provoked or resumed.
// - Every fault signal (a memory fault above all) is never resumed: one line
//   naming it is appended to the fault log, and the process ends by the signal's
//   default action.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qelcommon::MExceptionHandler {

// How the integer division-by-zero and overflow codes are named: "Long Divide By
// Zero" / "Long Overflow" in the worksheet libraries, "Integer Divide By Zero" /
// "Integer Overflow" in the programs and the affinity and TRIZ libraries.
enum class Naming { Library, Program };

// The exception codes the names are looked up by.
inline constexpr std::uint32_t kAccessViolation = 0xC0000005u;
inline constexpr std::uint32_t kDatatypeMisalignment = 0x80000002u;
inline constexpr std::uint32_t kInPageError = 0xC0000006u;
inline constexpr std::uint32_t kIllegalInstruction = 0xC000001Du;
inline constexpr std::uint32_t kPrivilegedInstruction = 0xC0000096u;
inline constexpr std::uint32_t kArrayBoundsExceeded = 0xC000008Cu;
inline constexpr std::uint32_t kFloatDenormalOperand = 0xC000008Du;
inline constexpr std::uint32_t kFloatDivideByZero = 0xC000008Eu;
inline constexpr std::uint32_t kFloatInexactResult = 0xC000008Fu;
inline constexpr std::uint32_t kFloatInvalidOperation = 0xC0000090u;
inline constexpr std::uint32_t kFloatOverflow = 0xC0000091u;
inline constexpr std::uint32_t kFloatUnderflow = 0xC0000093u;
inline constexpr std::uint32_t kIntegerDivideByZero = 0xC0000094u;
inline constexpr std::uint32_t kIntegerOverflow = 0xC0000095u;

// An exception record: its code and the link to a nested record (none: nullptr).
struct ExceptionRecord {
    std::uint32_t ExceptionCode = 0;
    std::uint32_t ExceptionFlags = 0;
    const ExceptionRecord* NestedRecord = nullptr;
    std::uintptr_t ExceptionAddress = 0;
    std::uint32_t NumberParameters = 0;
    std::array<std::uintptr_t, 15> ExceptionInformation{};
};

// The filter is process-wide but several libraries hold it: each install adds a
// holder, each remove takes one away. The first install puts the filter in
// place (with its naming), the remove of the last holder puts the handlers
// from before it back; a remove without a holder does nothing.
void InstallExceptionFilter(Naming naming = Naming::Library);
void RemoveExceptionFilter();
bool IsInstalled();
// How many installs have not been removed yet.
int Holders();

// Where a fault that ends the process is logged (a full path), and the component
// named in that line. Without it the line goes to standard error only.
void SetFaultLog(const std::filesystem::path& file, std::string_view component);

// Names the innermost record of the chain and raises error 10000 with source
// "ExceptionHandler" and that name (an empty name when there is no record).
[[noreturn]] void ExceptionFilterProc(const ExceptionRecord* record, Naming naming = Naming::Library);

// "Access Violation", ...; "Unknown (&H" and eight upper-case hex digits and ")"
// for a code outside the table.
std::string GetExceptionName(std::uint32_t code, Naming naming = Naming::Library);
std::string GetExceptionName(const ExceptionRecord& record, Naming naming = Naming::Library);

// a \ b as the processor divides 32-bit integers. With the filter installed a
// division by zero (or the one overflowing division) raises error 10000 as the
// filter names it (or as `naming` says: a library keeps its own naming while
// another holds the filter too); without it, error 11 (6 for the overflow).
std::int32_t IntegerDivide(std::int32_t a, std::int32_t b, std::optional<Naming> naming = {});

} // namespace qelcommon::MExceptionHandler
