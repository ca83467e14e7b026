/*
 * Checks how faults become qel::Error 10000 from the source "ExceptionHandler", and how the signal
 * handlers behind that come and go. Names and nested records are tested on plain data first,
 * without a signal. The fixture tests then install the filter, provoke faults through
 * IntegerDivide and remove it again. An installation belongs to the whole process and is counted
 * by holders, so a holder left over from one test would change what the next one sees. Faults that
 * must not be resumed run in a child process, whose death and output the parent examines.
 */
#include "common/MExceptionHandler.h"

#include "qel/error.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace {

using namespace qelcommon::MExceptionHandler;

using qelcommon::testing::errorOf;

// Leaves the filter removed whatever a test did.
class ExceptionFilter : public ::testing::Test {
protected:
    // A removal takes away one holder only, so a test that stopped with two holders needs two
    // rounds before IsInstalled turns false.
    void TearDown() override {
        while (IsInstalled())
            RemoveExceptionFilter();
    }
};

// The two namings part only at 0xC0000094 and 0xC0000095, where Library says "Long" and Program
// says "Integer". A code outside the table becomes "Unknown" with eight hexadecimal digits, padded
// with zeros: 0x1 gives &H00000001. 0xC00000FE lies one above Stack Overflow and must not be taken
// for it.
TEST(ExceptionNames, TableOfBothNamings) {
    struct Case {
        std::uint32_t code;
        const char* library;
        const char* program;
    };
    const Case cases[] = {
        {0xC0000005u, "Access Violation", "Access Violation"},
        {0x80000002u, "Data Type Misalignment", "Data Type Misalignment"},
        {0x80000003u, "Breakpoint", "Breakpoint"},
        {0x80000004u, "Single Step", "Single Step"},
        {0xC000008Cu, "Array Bounds Exceeded", "Array Bounds Exceeded"},
        {0xC000008Du, "Float Denormal Operand", "Float Denormal Operand"},
        {0xC000008Eu, "Divide By Zero", "Divide By Zero"},
        {0xC000008Fu, "Floating Point Inexact Result", "Floating Point Inexact Result"},
        {0xC0000090u, "Invalid Operation", "Invalid Operation"},
        {0xC0000091u, "Float Overflow", "Float Overflow"},
        {0xC0000092u, "Float Stack Check", "Float Stack Check"},
        {0xC0000093u, "Float Underflow", "Float Underflow"},
        {0xC0000094u, "Long Divide By Zero", "Integer Divide By Zero"},
        {0xC0000095u, "Long Overflow", "Integer Overflow"},
        {0xC0000096u, "Privileged Instruction", "Privileged Instruction"},
        {0xC0000006u, "In Page Error", "In Page Error"},
        {0xC000001Du, "Illegal Instruction", "Illegal Instruction"},
        {0xC0000025u, "Non Continuable Exception", "Non Continuable Exception"},
        {0xC00000FDu, "Stack Overflow", "Stack Overflow"},
        {0xC0000026u, "Invalid Disposition", "Invalid Disposition"},
        {0x80000001u, "Guard Page Violation", "Guard Page Violation"},
        {0xC0000008u, "Invalid Handle", "Invalid Handle"},
        {0xC000013Au, "Control-C Exit", "Control-C Exit"},
        {0xE06D7363u, "Unknown (&HE06D7363)", "Unknown (&HE06D7363)"},
        {0x1u, "Unknown (&H00000001)", "Unknown (&H00000001)"},
        {0x0u, "Unknown (&H00000000)", "Unknown (&H00000000)"},
        {0xC00000FEu, "Unknown (&HC00000FE)", "Unknown (&HC00000FE)"},
    };
    for (const auto& c : cases) {
        // Without a naming argument the Library name comes back, and the overload that takes a
        // record must agree with the one that takes the bare code.
        EXPECT_EQ(GetExceptionName(c.code), c.library);
        EXPECT_EQ(GetExceptionName(c.code, Naming::Program), c.program);
        ExceptionRecord r;
        r.ExceptionCode = c.code;
        EXPECT_EQ(GetExceptionName(r, Naming::Program), c.program);
    }
}

// The name comes from the end of the NestedRecord chain: outer (0xE06D7363) leads to middle
// (0xC0000025) and that to inner, so the error says "Access Violation" and neither of the outer
// codes shows.
TEST(ExceptionNames, FilterNamesTheInnermostRecord) {
    ExceptionRecord inner, middle, outer;
    inner.ExceptionCode = kAccessViolation;
    middle.ExceptionCode = 0xC0000025u;
    middle.NestedRecord = &inner;
    outer.ExceptionCode = 0xE06D7363u;
    outer.NestedRecord = &middle;
    const auto e = errorOf([&] { ExceptionFilterProc(&outer); });
    EXPECT_EQ(e.Number(), 10000);
    EXPECT_EQ(e.Source(), "ExceptionHandler");
    EXPECT_EQ(e.Description(), "Access Violation");

    // A null record still raises error 10000, with an empty description in place of "Unknown".
    const auto none = errorOf([&] { ExceptionFilterProc(nullptr); });
    EXPECT_EQ(none.Number(), 10000);
    EXPECT_EQ(none.Description(), "");
}

TEST_F(ExceptionFilter, IntegerDivisionByZeroComesBackAsError10000) {
    struct Case {
        Naming naming;
        std::int32_t a, b;
        const char* name;
    };
    // The lowest int32 divided by -1 would be 2147483648, one more than the type holds, so this
    // pair must be named an overflow although its divisor is not zero.
    const Case cases[] = {
        {Naming::Library, 7, 0, "Long Divide By Zero"},
        {Naming::Program, 7, 0, "Integer Divide By Zero"},
        {Naming::Library, std::numeric_limits<std::int32_t>::min(), -1, "Long Overflow"},
        {Naming::Program, std::numeric_limits<std::int32_t>::min(), -1, "Integer Overflow"},
    };
    for (const auto& c : cases) {
        // The naming is set by the first holder, so each case installs afresh and removes at its
        // end; a leftover holder would keep the naming of the case before.
        InstallExceptionFilter(c.naming);
        const auto e = errorOf([&] { (void)IntegerDivide(c.a, c.b); });
        EXPECT_EQ(e.Number(), 10000);
        EXPECT_EQ(e.Source(), "ExceptionHandler");
        EXPECT_EQ(e.Description(), c.name);
        // the filter stays usable after a fault came back through it
        EXPECT_EQ(IntegerDivide(-7, 2), -3);
        // A second fault under the same installation must come back as well, which it could not if
        // the first one had left its signal blocked.
        EXPECT_EQ(errorOf([&] { (void)IntegerDivide(1, 0); }).Number(), 10000);
        RemoveExceptionFilter();
    }
}

TEST_F(ExceptionFilter, ALibraryKeepsItsNamingWhileAnotherInstalledTheFilter) {
    InstallExceptionFilter(Naming::Library);
    InstallExceptionFilter(Naming::Program); // the second holder does not rename
    // A call without a naming follows the installation, here Library; the next call passes Program
    // and gets that name for itself alone.
    EXPECT_EQ(errorOf([] { (void)IntegerDivide(1, 0); }).Description(), "Long Divide By Zero");
    EXPECT_EQ(errorOf([] { (void)IntegerDivide(1, 0, Naming::Program); }).Description(),
              "Integer Divide By Zero");
    RemoveExceptionFilter();
    RemoveExceptionFilter();
    // Both holders are gone, so the naming argument has no effect and the runtime's own error
    // number replaces 10000.
    EXPECT_EQ(errorOf([] { (void)IntegerDivide(1, 0, Naming::Program); }).Number(), qel::vb::DivisionByZero);
}

TEST_F(ExceptionFilter, WithoutTheFilterDivisionRaisesTheRuntimeErrors) {
    EXPECT_EQ(IntegerDivide(7, 2), 3);
    // Division truncates toward zero: -7 / 2 is -3.5 and gives -3, not -4.
    EXPECT_EQ(IntegerDivide(-7, 2), -3);
    EXPECT_EQ(errorOf([] { (void)IntegerDivide(7, 0); }).Number(), qel::vb::DivisionByZero);
    EXPECT_EQ(errorOf([] { (void)IntegerDivide(std::numeric_limits<std::int32_t>::min(), -1); }).Number(),
              qel::vb::Overflow);
}

// Does nothing; its address is what the test looks for to tell whether the earlier handlers are
// back in place.
void previousHandler(int) {}

// The number of the error a division by zero raises now.
long IntegerDivideError() {
    try {
        IntegerDivide(1, 0);
    } catch (const qel::Error& e) {
        return e.Number();
    }
    // No error gives 0, where errorOf would fail the test; the caller compares the number itself.
    return 0;
}

TEST_F(ExceptionFilter, HoldersAreCountedAndTheLastRemovalPutsThePreviousHandlersBack) {
    // The arrays original and first are filled in this order, so index i means the same signal in
    // all of them.
    const int signals[] = {SIGFPE, SIGSEGV, SIGILL, SIGBUS};
    struct sigaction mine {
    }, original[4]{};
    mine.sa_handler = previousHandler;
    sigemptyset(&mine.sa_mask);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(::sigaction(signals[i], &mine, &original[i]), 0);

    RemoveExceptionFilter(); // not installed: nothing changes
    EXPECT_FALSE(IsInstalled());
    InstallExceptionFilter();
    struct sigaction first[4]{};
    for (int i = 0; i < 4; ++i) {
        ::sigaction(signals[i], nullptr, &first[i]);
        // The sa_handler member is compared although SA_SIGINFO handlers are set through
        // sa_sigaction: on Linux the two share storage, so a change of either shows.
        EXPECT_NE(first[i].sa_handler, previousHandler);
        EXPECT_TRUE(first[i].sa_flags & SA_SIGINFO);
    }
    InstallExceptionFilter(); // a second holder: still the one installation
    EXPECT_EQ(Holders(), 2);
    RemoveExceptionFilter();
    EXPECT_TRUE(IsInstalled()) << "the other holder keeps it";
    for (int i = 0; i < 4; ++i) {
        // A null new action makes sigaction report the current handler without changing it.
        struct sigaction now {};
        ::sigaction(signals[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, first[i].sa_handler) << signals[i];
    }
    EXPECT_EQ(IntegerDivideError(), 10000) << "the remaining holder's filter still works";
    RemoveExceptionFilter();
    EXPECT_FALSE(IsInstalled());
    EXPECT_EQ(Holders(), 0);
    RemoveExceptionFilter(); // one remove too many changes nothing
    EXPECT_EQ(Holders(), 0);
    for (int i = 0; i < 4; ++i) {
        struct sigaction now {};
        ::sigaction(signals[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, previousHandler) << signals[i];
    }
    // The handlers the process had before the test go back, since the fixture's TearDown removes
    // the filter but knows nothing of previousHandler.
    for (int i = 0; i < 4; ++i)
        ::sigaction(signals[i], &original[i], nullptr);
}

TEST_F(ExceptionFilter, MemoryFaultIsLoggedAndEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see the parent's log path
    namespace fs = std::filesystem;
    // The name holds the parent's process id and is built before the fork, so parent and child use
    // the same file.
    const fs::path log = fs::temp_directory_path() / ("qel_fault_" + std::to_string(::getpid()) + ".txt");
    fs::remove(log);
    EXPECT_EXIT(
        {
            SetFaultLog(log, "Shapeview 3.0.0");
            InstallExceptionFilter(Naming::Program);
            ::raise(SIGSEGV);
            std::_Exit(0); // a resumed fault would end up here
        },
        ::testing::KilledBySignal(SIGSEGV), "Access Violation");
    // EXPECT_EXIT has waited for the child's end by now, so the line it logged can be read; the
    // regular expression above was matched against the child's error output.
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // The fields are separated by tabs: the program text given to SetFaultLog, two empty ones, the
    // number, the source and the description. Signal 11 is SIGSEGV on Linux.
    EXPECT_NE(text.find("\tShapeview 3.0.0\t\t\t10000\tExceptionHandler\tAccess Violation (signal 11"),
              std::string::npos)
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    fs::remove(log);
}

// A SIGFPE that does not come from IntegerDivide has no caller waiting for an error, so the
// process must die of the signal. Were the handler merely to return, the child would reach
// _Exit(0) and the expectation would fail.
TEST_F(ExceptionFilter, FpeOutsideTheDivisionHelperIsNotResumed) {
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see the parent's log path
    EXPECT_EXIT(
        {
            InstallExceptionFilter();
            ::raise(SIGFPE);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGFPE), "ExceptionHandler");
}

} // namespace
