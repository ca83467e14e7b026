/*
 * Checks Trapped, the wrapper around a command's body: it returns the body's value, or on an
 * exception calls the hand-over function and returns the given fallback. The error travels from
 * Inner through Outer to Trapped, then through HandOver to the fixture's reporter, which shows one
 * box and writes one log line. Each test must point g_reporter at its own reporter before the
 * first Trapped call, because HandOver uses it without a check.
 */
#include "common/EntryTrap.h"
#include "common/ErrorReporting.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace qelcommon;

// A reporter with a real handler object, logging to a folder of the test's own.
class EntryTrapTest : public ::testing::Test {
protected:
    void SetUp() override { reporter.SetupErrorHandling({"Proofwell", "qelProofwell", "", 3, 0, 7}); }

    std::vector<std::string> logLines() const { return folders.LogLines("qelProofwellErrorLog.txt"); }

    qelcommon::testing::TestFolders folders{"qel_entry_trap_"};
    ErrorReporter reporter{ProgramStyle("qelProofwellErrorLog.txt")};
};

// What a deliverable's hand-over does: its prefix, then its reporter.
ErrorReporter* g_reporter = nullptr;
// Only the procedure name is passed on; the reporter picks up the exception being handled, so this
// must run inside a catch block.
void HandOver(std::string_view procedure) noexcept {
    g_reporter->HandOver("qelProofwell." + std::string(procedure));
}

// Workers two calls deep under the command: the inner one raises, the outer
// one passes the error on with its trail line.
double Inner(double x) {
    return qel::CheckedDivide(1.0, x);
}
// PassOn has to leave by throwing, since no return follows it. It adds Outer's trail line to the
// error on its way.
double Outer(double x) {
    qel::Trail trail("qelProofwell.m_Plan.Outer");
    try {
        return Inner(x) * 2;
    } catch (...) {
        trail.PassOn();
    }
}

TEST_F(EntryTrapTest, AnErrorDeepInsideIsReportedOnceUnderTheCommandsName) {
    g_reporter = &reporter;
    qel::msgbox::Script script;
    int after = 0;
    // The division raises inside Inner, so the assignment to r never completes and Trapped answers
    // with the fallback, -1.0.
    const double answer = Trapped(HandOver, "frm_DemonstationTest.but_Calculate_Click", -1.0, [&] {
        const double r = Outer(0.0);
        ++after; // never reached
        return r;
    });
    EXPECT_EQ(answer, -1.0);
    EXPECT_EQ(after, 0);
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.title, "Exception");
    EXPECT_EQ(script.Last().request.prompt, "Division by zero");
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\tqelProofwell.frm_DemonstationTest.but_Calculate_Click\t11\t"),
              std::string::npos)
        << lines[0];
    // The worker's trail line travels in the source.
    EXPECT_NE(lines[0].find("in qelProofwell.m_Plan.Outer at line"), std::string::npos) << lines[0];
}

TEST_F(EntryTrapTest, ASucceedingBodyAnswersItsValueAndReportsNothing) {
    g_reporter = &reporter;
    qel::msgbox::Script script;
    // Outer(4.0) is 1 / 4 * 2 = 0.5, which differs from the fallback and so proves the body's own
    // value came back.
    EXPECT_EQ(Trapped(HandOver, "m_Interface.Plan", -1.0, [] { return Outer(4.0); }), 0.5);
    bool ran = false;
    // A body without a result uses the form that takes no fallback.
    Trapped(HandOver, "m_Interface.Plan", [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(script.Count(), 0u);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(EntryTrapTest, AnyExceptionIsTrappedAsAnErrorOfTheSuite) {
    g_reporter = &reporter;
    qel::msgbox::Script script;
    // A standard exception is reported with its what() text and logged under error number 5.
    Trapped(HandOver, "frm_Options.but_Apply_Click", [] { throw std::runtime_error("disk gone"); });
    const std::string noValue =
        Trapped(HandOver, "m_Interface.Name", std::string("none"), []() -> std::string {
            qel::Raise(qel::kErrorKindUserInput, "qelProofwell", "Type a number.");
        });
    EXPECT_EQ(noValue, "none");
    ASSERT_EQ(script.Count(), 2u);
    EXPECT_EQ(script.Shown()[0].request.prompt, "disk gone");
    EXPECT_EQ(script.Shown()[1].request.title, "User input error");
    EXPECT_EQ(script.Shown()[1].request.prompt, "Type a number.");
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\tqelProofwell.frm_Options.but_Apply_Click\t5\t"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\tqelProofwell.m_Interface.Name\t"), std::string::npos) << lines[1];
}

} // namespace
