/*
 * Handles faults along two paths. A fault signal leads to a handler that writes one line and ends
 * the process, while a faulting integer division is found beforehand and raised as an ordinary
 * error. Both take their wording from one name table. Installs and removals count holders under a
 * mutex, and the first install fixes the default naming. The log path and component must be set
 * before a fault for the line to reach the file.
 */
#include "common/MExceptionHandler.h"

#include "qel/error.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <unistd.h>

namespace qelcommon::MExceptionHandler {
namespace {

// A signal's place here is also the place of its saved handler, so installing and removing must
// walk the same list.
constexpr int kSignals[] = {SIGFPE, SIGSEGV, SIGILL, SIGBUS};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Holds what the last removal needs to undo the first install; its mutex guards the fields.
struct Installed {
    std::mutex mutex;
    int holders = 0; // one per install not yet removed
    struct sigaction previous[kSignalCount] {};
    bool ownAltStack = false;
    stack_t previousAltStack{};
};

// Built on first use, so an install made while other globals are still being constructed finds a
// ready mutex.
Installed& installed() {
    static Installed s;
    return s;
}

// Atomic because the signal handler reads it without taking a lock.
std::atomic<int> g_naming{static_cast<int>(Naming::Library)};

// Fault log, prepared ahead because the handler may not allocate.
char g_faultLog[4096] = {};
char g_component[256] = {};
// Taken by SetFaultLog alone: a handler waiting for it could hang if the fault struck while it was
// held.
std::mutex g_faultLogMutex;

// The alternate stack, so that a stack overflow can still be logged.
alignas(16) char g_altStack[64 * 1024];

// Returns a literal, or null for a code outside the table. It allocates nothing, so the signal
// handler can call it too.
const char* knownName(std::uint32_t code, Naming naming) {
    const bool program = naming == Naming::Program;
    switch (code) {
    case 0xC0000005u:
        return "Access Violation";
    case 0x80000002u:
        return "Data Type Misalignment";
    case 0x80000003u:
        return "Breakpoint";
    case 0x80000004u:
        return "Single Step";
    case 0xC000008Cu:
        return "Array Bounds Exceeded";
    case 0xC000008Du:
        return "Float Denormal Operand";
    case 0xC000008Eu:
        return "Divide By Zero";
    case 0xC000008Fu:
        return "Floating Point Inexact Result";
    case 0xC0000090u:
        return "Invalid Operation";
    case 0xC0000091u:
        return "Float Overflow";
    case 0xC0000092u:
        return "Float Stack Check";
    case 0xC0000093u:
        return "Float Underflow";
    case 0xC0000094u:
        return program ? "Integer Divide By Zero" : "Long Divide By Zero";
    case 0xC0000095u:
        return program ? "Integer Overflow" : "Long Overflow";
    case 0xC0000096u:
        return "Privileged Instruction";
    case 0xC0000006u:
        return "In Page Error";
    case 0xC000001Du:
        return "Illegal Instruction";
    case 0xC0000025u:
        return "Non Continuable Exception";
    case 0xC00000FDu:
        return "Stack Overflow";
    case 0xC0000026u:
        return "Invalid Disposition";
    case 0x80000001u:
        return "Guard Page Violation";
    case 0xC0000008u:
        return "Invalid Handle";
    case 0xC000013Au:
        return "Control-C Exit";
    default:
        return nullptr;
    }
}

// The exception code that stands for a signal.
std::uint32_t codeFor(int sig, const siginfo_t* info) {
    // Tells the causes of one signal apart; without a record it is 0 and the signal gets its
    // general code.
    const int c = info ? info->si_code : 0;
    switch (sig) {
    case SIGFPE:
        switch (c) {
        case FPE_INTDIV:
            return kIntegerDivideByZero;
        case FPE_INTOVF:
            return kIntegerOverflow;
        case FPE_FLTDIV:
            return kFloatDivideByZero;
        case FPE_FLTOVF:
            return kFloatOverflow;
        case FPE_FLTUND:
            return kFloatUnderflow;
        case FPE_FLTRES:
            return kFloatInexactResult;
        case FPE_FLTSUB:
            return kArrayBoundsExceeded;
        // Also takes a SIGFPE sent by raise or kill, which carries no arithmetic cause.
        default:
            return kFloatInvalidOperation;
        }
    case SIGBUS:
        return c == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL:
        return (c == ILL_PRVOPC || c == ILL_PRVREG) ? kPrivilegedInstruction : kIllegalInstruction;
    default:
        return kAccessViolation;
    }
}

// Async-signal-safe helpers for the fault line.
struct LineBuffer {
    // Not NUL-terminated: size says how much to write, and text beyond 1023 characters is dropped.
    char text[1024];
    std::size_t size = 0;
    void add(const char* s) {
        while (*s && size < sizeof text - 1)
            text[size++] = *s++;
    }
    // Collects the digits lowest first, pads with zeros and writes them reversed: 7 with width 2
    // is held as 7, 0 and comes out as 07. The loop body runs at least once, so 0 still gives a
    // digit.
    void addNumber(unsigned long long n, int width = 0) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 && count < 24);
        while (count < width && count < 24)
            digits[count++] = '0';
        while (count > 0 && size < sizeof text - 1)
            text[size++] = digits[--count];
    }
};

// Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
void addUtcTime(LineBuffer& line, std::time_t t) {
    long long secs = static_cast<long long>(t);
    long long days = secs / 86400, rem = secs % 86400;
    // Division truncates towards zero, so -1 second gives day 0 and rest -1, corrected to day -1
    // and 86399 seconds.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    // Moves the origin to 1 March of year 0. With years starting in March the leap day comes last,
    // so one formula serves the month lengths.
    days += 719468;
    // An era is 400 years or 146097 days. Day 0 of 1970 is 719468 here: era 4, day 135080 of it,
    // year 369, day 306 of that year.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so day 306 gives 10, which is January.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next civil year: 369 + 1600 + 1 = 1970.
    const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
    line.addNumber(static_cast<unsigned long long>(y), 4);
    line.add("-");
    line.addNumber(m, 2);
    line.add("-");
    line.addNumber(d, 2);
    line.add("T");
    line.addNumber(static_cast<unsigned long long>(rem / 3600), 2);
    line.add(":");
    line.addNumber(static_cast<unsigned long long>(rem / 60 % 60), 2);
    line.add(":");
    line.addNumber(static_cast<unsigned long long>(rem % 60), 2);
    line.add("Z");
}

// Writes the fault's log line and ends the process by the signal's default action.
[[noreturn]] void endProcess(int sig, std::uint32_t code) {
    const char* name = knownName(code, static_cast<Naming>(g_naming.load()));
    LineBuffer line;
    addUtcTime(line, std::time(nullptr));
    line.add("\t");
    line.add(g_component);
    // The tabs leave two fields empty between the component and the error number.
    line.add("\t\t\t10000\tExceptionHandler\t");
    line.add(name ? name : "Unknown");
    line.add(" (signal ");
    line.addNumber(static_cast<unsigned long long>(sig));
    line.add("; the process ends)\n");

    if (g_faultLog[0]) {
        // Uses open and write rather than stdio, which is not async-signal-safe. A new log file is
        // readable and writable by its owner only.
        const int fd = ::open(g_faultLog, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)!::write(fd, line.text, line.size);
            ::close(fd);
        }
    }
    (void)!::write(STDERR_FILENO, line.text, line.size);

    // The default action must be back before the signal is raised again, or this handler would be
    // entered once more.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    // A signal is blocked while its handler runs; without unblocking, raise would only leave it
    // pending.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
    ::_exit(128 + sig); // only if the default action did not end it
}

// Never returns, so the faulting instruction is not tried again.
void onFault(int sig, siginfo_t* info, void*) {
    endProcess(sig, codeFor(sig, info));
}

} // namespace

void InstallExceptionFilter(Naming naming) {
    auto& s = installed();
    std::lock_guard lock(s.mutex);
    // Several libraries (and objects) hold the one filter; the first installs it.
    if (s.holders++ > 0) return;
    // Later installs have returned above, so the first holder's naming stays in force.
    g_naming = static_cast<int>(naming);

    stack_t current{};
    // An alternate stack that is already set is kept. The setting belongs to the calling thread,
    // not to the whole process.
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t alt{};
        alt.ss_sp = g_altStack;
        alt.ss_size = sizeof g_altStack;
        if (::sigaltstack(&alt, &s.previousAltStack) == 0) s.ownAltStack = true;
    }

    struct sigaction action {};
    action.sa_sigaction = onFault;
    // SA_ONSTACK gives the handler room when the normal stack is exhausted; SA_SIGINFO supplies
    // the record from which the cause is read.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, &s.previous[i]);
}

void RemoveExceptionFilter() {
    auto& s = installed();
    std::lock_guard lock(s.mutex);
    // Only the last holder's removal takes the filter away.
    if (s.holders == 0 || --s.holders > 0) return;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &s.previous[i], nullptr);
    // Switches the alternate stack off only if the install supplied it.
    if (s.ownAltStack) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        s.ownAltStack = false;
    }
}

bool IsInstalled() {
    auto& s = installed();
    std::lock_guard lock(s.mutex);
    return s.holders > 0;
}

int Holders() {
    auto& s = installed();
    std::lock_guard lock(s.mutex);
    return s.holders;
}

void SetFaultLog(const std::filesystem::path& file, std::string_view component) {
    std::lock_guard lock(g_faultLogMutex);
    const std::string path = file.string();
    // A path too long for the buffer is dropped rather than cut to another file's name.
    if (path.size() < sizeof g_faultLog) {
        std::memcpy(g_faultLog, path.c_str(), path.size() + 1);
    } else {
        // An empty path makes the handler skip the file and write to standard error alone.
        g_faultLog[0] = '\0';
    }
    // Cut to 255 bytes to leave room for the closing NUL.
    const std::size_t n = std::min(component.size(), sizeof g_component - 1);
    std::memcpy(g_component, component.data(), n);
    g_component[n] = '\0';
}

void ExceptionFilterProc(const ExceptionRecord* record, Naming naming) {
    std::string name;
    if (record) {
        // The chain must end in a null link; a loop would never finish.
        while (record->NestedRecord)
            record = record->NestedRecord;
        name = GetExceptionName(*record, naming);
    }
    qel::Raise(10000, "ExceptionHandler", name);
}

std::string GetExceptionName(std::uint32_t code, Naming naming) {
    if (const char* name = knownName(code, naming)) return name;
    char text[24];
    std::snprintf(text, sizeof text, "Unknown (&H%08X)", static_cast<unsigned>(code));
    return text;
}

std::string GetExceptionName(const ExceptionRecord& record, Naming naming) {
    return GetExceptionName(record.ExceptionCode, naming);
}

std::int32_t IntegerDivide(std::int32_t a, std::int32_t b, std::optional<Naming> naming) {
    // The two divisions that would fault are told apart before dividing: the
    // error is raised as the filter raises the processor's exception.
    const bool byZero = b == 0;
    // The quotient would be 2147483648, one more than 32 signed bits can hold.
    const bool overflows = b == -1 && a == std::numeric_limits<std::int32_t>::min();
    if (!byZero && !overflows) return a / b;
    if (!IsInstalled()) qel::RaiseRuntime(byZero ? qel::vb::DivisionByZero : qel::vb::Overflow);
    ExceptionRecord record;
    record.ExceptionCode = byZero ? kIntegerDivideByZero : kIntegerOverflow;
    // The caller's naming comes first, then the one fixed at install. The call does not return, so
    // no result follows it.
    ExceptionFilterProc(&record, naming.value_or(static_cast<Naming>(g_naming.load())));
}

} // namespace qelcommon::MExceptionHandler
