/*
 * Checks how ErrorReporter turns an error into a message box, a report and a log line, and that
 * nothing it meets on the way escapes to the caller. Some tests use a FakeHandler, whose call list
 * shows the exact order of steps; the others use a real handler and read the log file and the
 * scripted message boxes. The last part covers the exception filter, which turns a division fault
 * into an error, and the start of a program. Filter, shared reporter and pointer reset outlive a
 * single test, so each test that changes them has to put them back.
 */
#include "common/ErrorReporting.h"
#include "common/MExceptionHandler.h"
#include "common/ProgramStart.h"

#include "qel/msgbox.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace qelcommon;

// Records every call; its answers are set by the test; with `fail` every call throws.
class FakeHandler : public qel::IErrorHandler {
public:
    bool simple = true, noLog = false, fail = false;
    long kind = qel::kErrorKindException;
    std::vector<std::string> calls;

    // The call is recorded before the throw, so a failing step still shows up in the list.
    void note(std::string call) {
        calls.push_back(std::move(call));
        if (fail) throw std::runtime_error("broken handler");
    }
    void UserName(std::string n) override { note("UserName " + n); }
    void CompanyName(std::string n) override { note("CompanyName " + n); }
    void ErrorObject(const qel::Error& e) override { note("ErrorObject " + std::to_string(e.Number())); }
    void AppIdentity(const qel::AppIdentity& a) override { note("AppIdentity " + a.Title); }
    std::string ReportProcedure(std::string_view p) override {
        note("ReportProcedure " + std::string(p));
        // The reporter must make no use of this answer; the distinct text would show up in a box
        // if it did.
        return "ignored";
    }
    void Prepare() override { note("Prepare"); }
    bool SimpleDisplay() override {
        note("SimpleDisplay");
        return simple;
    }
    long ErrorKind() override {
        note("ErrorKind");
        return kind;
    }
    std::string ErrorText() override {
        note("ErrorText");
        return "the text";
    }
    void LogError(std::string_view f, bool& ok) override {
        note("LogError " + std::string(f));
        ok = true;
    }
    bool NoLog() override {
        note("NoLog");
        return noLog;
    }
    void ShowError(qel::WindowHandle owner) override { note("ShowError " + std::to_string(owner)); }
    std::string Version() override { return "x"; }
};

class ErrorReportingTest : public ::testing::Test {
protected:
    // The filter counts its holders, so one remove may not be enough. The loop leaves none for the
    // next test, even when a check stopped this one early.
    void TearDown() override {
        while (MExceptionHandler::IsInstalled())
            MExceptionHandler::RemoveExceptionFilter();
    }
    std::vector<std::string> logLines(const char* file) const { return folders.LogLines(file); }
    // The returned pointer shares the handler with the reporter, so a test can set its answers and
    // read its calls.
    std::shared_ptr<FakeHandler> fakeOn(ErrorReporter& r) {
        auto fake = std::make_shared<FakeHandler>();
        r.SetupErrorHandling(fake, {"Tavrin", "qelTavrin3", "", 3, 10, 395});
        // Setup itself calls the handler with the identity, user and company. Those entries are
        // dropped so that a test's list starts with its own calls.
        fake->calls.clear();
        return fake;
    }

    qelcommon::testing::TestFolders folders{"qel_reporting_"};
};

TEST_F(ErrorReportingTest, HandleErrorsBranchesAsTheHandlerAnswers) {
    struct Case {
        const char* what;
        ReportingStyle style;
        bool simple, noLog;
        long kind;
        const char* boxTitle; // nullptr: no box
        std::vector<std::string> tail;
    };
    const long other = 11;
    // When SimpleDisplay answers true, the reporter asks for the kind and shows a box of its own
    // only for user input and exceptions. When it answers false, NoLog decides whether logging
    // follows. The styles differ after a box: the affinity style skips ShowError, the TRIZ style
    // keeps it, and both log to Errors.txt. Without a box, the affinity style logs to
    // qelTavrinErrorLog.txt.
    const Case cases[] = {
        {"user input",
         TavrinStyle(),
         true,
         false,
         qel::kErrorKindUserInput,
         "User input error",
         {"ErrorText", "ShowError 77", "LogError qelTavrinErrorLog.txt"}},
        {"exception",
         TavrinStyle(),
         true,
         false,
         qel::kErrorKindException,
         "Exception",
         {"ErrorText", "ShowError 77", "LogError qelTavrinErrorLog.txt"}},
        {"other kind: no box",
         TavrinStyle(),
         true,
         false,
         other,
         nullptr,
         {"ShowError 77", "LogError qelTavrinErrorLog.txt"}},
        {"report only", TavrinStyle(), false, true, other, nullptr, {"NoLog", "ShowError 77"}},
        {"report and log",
         TavrinStyle(),
         false,
         false,
         other,
         nullptr,
         {"NoLog", "ShowError 77", "LogError qelTavrinErrorLog.txt"}},
        {"program log",
         ProgramStyle("qelProofwellErrorLog.txt"),
         false,
         false,
         other,
         nullptr,
         {"NoLog", "ShowError 77", "LogError qelProofwellErrorLog.txt"}},
        {"affinity announced",
         AffinityStyle(),
         true,
         false,
         qel::kErrorKindUserInput,
         "User input error",
         {"ErrorText", "LogError Errors.txt"}},
        {"TRIZ announced",
         TRIZStyle(),
         true,
         false,
         qel::kErrorKindException,
         "Exception",
         {"ErrorText", "ShowError 77", "LogError Errors.txt"}},
        {"affinity plain",
         AffinityStyle(),
         false,
         false,
         other,
         nullptr,
         {"NoLog", "ShowError 77", "LogError qelTavrinErrorLog.txt"}},
    };
    for (const auto& c : cases) {
        ErrorReporter r(c.style);
        // A number other than zero shows that the owner window really reaches ShowError.
        r.OwnerWindow(77);
        auto fake = fakeOn(r);
        fake->simple = c.simple;
        fake->noLog = c.noLog;
        fake->kind = c.kind;
        qel::msgbox::Script script;
        r.HandleErrors();

        // Every run opens with the same two calls, and ErrorKind follows only in the simple case,
        // so the table lists just the part that varies.
        std::vector<std::string> expected{"Prepare", "SimpleDisplay"};
        if (c.simple) expected.push_back("ErrorKind");
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        // Comparing the whole list also catches extra calls and a changed order, for example
        // logging before showing.
        EXPECT_EQ(fake->calls, expected) << c.what;
        if (c.boxTitle) {
            ASSERT_EQ(script.Count(), 1u) << c.what;
            EXPECT_EQ(script.Last().request.title, c.boxTitle);
            EXPECT_EQ(script.Last().request.prompt, "the text");
            EXPECT_EQ(script.Last().request.buttons, qel::vbOKOnly);
        } else {
            EXPECT_EQ(script.Count(), 0u) << c.what;
        }
    }
}

TEST_F(ErrorReportingTest, TailHandsTheErrorOverInOrder) {
    ErrorReporter r;
    auto fake = fakeOn(r);
    fake->simple = false;
    try {
        qel::RaiseRuntime(qel::vb::TypeMismatch, "qelTavrin3");
    } catch (...) {
        r.HandOver("qelTavrin3.m_Interface.CopyTemplate");
    }
    // Prepare appears twice: once while the error is handed over, before the procedure is named,
    // and once at the start of HandleErrors. Type mismatch is error 13, and ShowError gets 0
    // because no owner window was set.
    const std::vector<std::string> expected{"ErrorObject 13",
                                            "Prepare",
                                            "ReportProcedure qelTavrin3.m_Interface.CopyTemplate",
                                            "Prepare",
                                            "SimpleDisplay",
                                            "NoLog",
                                            "ShowError 0",
                                            "LogError qelTavrinErrorLog.txt"};
    EXPECT_EQ(fake->calls, expected);
}

TEST_F(ErrorReportingTest, ABrokenHandlerNeverThrowsAndEveryStepIsTried) {
    ErrorReporter r;
    auto fake = fakeOn(r);
    fake->fail = true;
    qel::msgbox::Script script;
    // An exception leaving the reporter here would replace the error being reported.
    EXPECT_NO_THROW(r.HandOver("qelTavrin3.X.Y", qel::Error(5, "s", "d")));
    // SimpleDisplay failed, so the plain branch ran: each of its steps was still tried
    const std::vector<std::string> expected{"ErrorObject 5", "Prepare",     "SimpleDisplay",
                                            "NoLog",         "ShowError 0", "LogError qelTavrinErrorLog.txt"};
    // ReportProcedure is absent and Prepare appears once, unlike in the run above: after
    // ErrorObject throws, the rest of the hand-over is skipped and HandleErrors takes its turn. A
    // failing NoLog counts as no objection, so the log is still attempted.
    EXPECT_EQ(fake->calls, expected);
}

TEST_F(ErrorReportingTest, WithoutAHandlerNothingEscapes) {
    ErrorReporter r;
    EXPECT_NO_THROW(r.HandOver("qelTavrin3.X.Y", qel::Error(5, "s", "d")));
    // No exception is being handled here, so the form that takes only a procedure name finds no
    // error to pick up and must still return quietly.
    EXPECT_NO_THROW(r.HandOver("outside a catch block"));
    EXPECT_NO_THROW(r.HandleErrors());
}

TEST_F(ErrorReportingTest, HandedOverErrorIsAnnouncedAndLoggedOnce) {
    ErrorReporter r(ProgramStyle("qelShapeviewErrorLog.txt"));
    r.SetupErrorHandling({"Shapeview", "qelShapeview", "/opt/qel", 3, 0, 12});
    qel::msgbox::Script script;

    try {
        qel::Raise(qel::kErrorKindUserInput, "Shapeview", "The mean must be a number.");
    } catch (...) {
        r.HandOver("Shapeview.frm_Shapeview.but_Plot_Click");
    }
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.title, "User input error");
    EXPECT_EQ(script.Last().request.prompt, "The mean must be a number.");
    auto lines = logLines("qelShapeviewErrorLog.txt");
    ASSERT_EQ(lines.size(), 1u);
    // The title and the three version numbers of the identity form one field: 3, 0 and 12 give
    // "Shapeview 3.0.12".
    EXPECT_NE(lines[0].find("\tShapeview 3.0.12\t"), std::string::npos) << lines[0];
    // The tabs are part of the check: procedure, number, source and description must be
    // neighbouring fields in this order.
    EXPECT_NE(lines[0].find("\tShapeview.frm_Shapeview.but_Plot_Click\t" +
                            std::to_string(qel::kErrorKindUserInput) +
                            "\tShapeview\tThe mean must be a number."),
              std::string::npos)
        << lines[0];

    try {
        qel::RaiseRuntime(qel::vb::DivisionByZero, "Shapeview");
    } catch (...) {
        r.HandOver("Shapeview.m_Interface.CalcPercent");
    }
    // The script keeps counting across both errors, so 2 means one more box and not two for the
    // second error.
    ASSERT_EQ(script.Count(), 2u);
    EXPECT_EQ(script.Last().request.title, "Exception");
    EXPECT_EQ(script.Last().request.prompt, "Division by zero");
    lines = logLines("qelShapeviewErrorLog.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("\tShapeview.m_Interface.CalcPercent\t11\tShapeview\tDivision by zero"),
              std::string::npos);
}

TEST_F(ErrorReportingTest, DivisionFaultInsideTheFilterReachesTheLog) {
    ErrorReporter r;
    r.SetupErrorHandling({"Tavrin", "qelTavrin3", "", 3, 10, 395});
    MExceptionHandler::InstallExceptionFilter();
    qel::msgbox::Script script;
    // The value -1 is no result of the division. Finding it unchanged below proves that the fault
    // left the call before the assignment.
    std::int32_t result = -1;
    try {
        result = MExceptionHandler::IntegerDivide(10, 0);
    } catch (...) {
        r.HandOver("qelTavrin3.m_Importance.CR");
    }
    EXPECT_EQ(result, -1);
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.title, "Exception");
    // Installed without a naming argument, the filter calls the fault "Long Divide By Zero"; the
    // program start test below expects "Integer Divide By Zero" for the same division.
    EXPECT_EQ(script.Last().request.prompt, "Long Divide By Zero");
    const auto lines = logLines("qelTavrinErrorLog.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\tqelTavrin3.m_Importance.CR\t10000\tExceptionHandler\tLong Divide By Zero"),
              std::string::npos)
        << lines[0];
}

TEST_F(ErrorReportingTest, ProgramStartLogsUnderItsOwnNameWithTheProgramsFaultNames) {
    ErrorReporter& r = m_Interface::Reporter();
    // Reporter() hands out an object shared by the whole process, so its style is saved here and
    // set back at the end for the tests that follow.
    const ReportingStyle before = r.Style();
    m_Interface::StartProgramErrorHandling("qelShapeviewErrorLog.txt",
                                           {"Shapeview", "qelShapeview", "", 3, 0, 0});
    EXPECT_EQ(r.Style().logFile, "qelShapeviewErrorLog.txt");
    ASSERT_NE(r.ErrHandler(), nullptr);
    EXPECT_TRUE(MExceptionHandler::IsInstalled());
    qel::msgbox::Script script;
    try {
        (void)MExceptionHandler::IntegerDivide(10, 0);
    } catch (...) {
        m_Interface::HandOver("qelShapeview.frm_Shapeview.Plot");
    }
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.prompt, "Integer Divide By Zero");
    const auto lines = logLines("qelShapeviewErrorLog.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(
        lines[0].find("\tqelShapeview.frm_Shapeview.Plot\t10000\tExceptionHandler\tInteger Divide By Zero"),
        std::string::npos)
        << lines[0];
    // A second start replaces the handler object but the program still holds the
    // filter once: its one remove when it ends takes the filter away.
    const auto first = r.ErrHandler();
    m_Interface::StartProgramErrorHandling("qelProofwellErrorLog.txt",
                                           {"Proofwell", "qelProofwell", "", 3, 0, 0});
    // Setting up again builds a new handler, so a pointer taken from ErrHandler before a second
    // start no longer refers to the one in use.
    EXPECT_NE(r.ErrHandler(), first);
    EXPECT_EQ(r.Style().logFile, "qelProofwellErrorLog.txt");
    // StartProgramErrorHandling remembers in a static that it took the filter, so two starts leave
    // one holder. That memory outlasts the remove below: a later start in the same process does
    // not install the filter again.
    EXPECT_EQ(MExceptionHandler::Holders(), 1);
    MExceptionHandler::RemoveExceptionFilter();
    EXPECT_FALSE(MExceptionHandler::IsInstalled());
    r.Style(before);
}

// Lives outside the test because the lambda given to SetPointerReset captures nothing.
int g_resets = 0;

TEST_F(ErrorReportingTest, WaitCursorIsEndedAndIdentityHandedOn) {
    ErrorReporter::SetPointerReset([] { ++g_resets; });
    ErrorReporter r;
    auto fake = std::make_shared<FakeHandler>();
    r.SetupErrorHandling(fake, {"Tavrin", "qelTavrin3", "", 3, 10, 395});
    // The order counts: identity first, then user, then company.
    EXPECT_EQ(fake->calls.at(0), "AppIdentity Tavrin");
    EXPECT_EQ(fake->calls.at(1), "UserName " + UserName());
    EXPECT_EQ(fake->calls.at(2), "CompanyName " + CompanyName());
    qel::msgbox::Script script;
    r.HandleErrors();
    EXPECT_EQ(g_resets, 1);
    // The reset function belongs to the class and not to one reporter, so it would stay set for
    // later tests. With none set, HandleErrors must still work, and the count stays at 1.
    ErrorReporter::SetPointerReset(nullptr);
    r.HandleErrors();
    EXPECT_EQ(g_resets, 1);
}

} // namespace
