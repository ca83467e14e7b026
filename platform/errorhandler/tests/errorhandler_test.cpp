#include "qel/errorhandler.h"

#include "qel/msgbox.h"
#include "qel/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace qel;
namespace fs = std::filesystem;

// Points the settings store and the state folder at a scratch folder for the test.
class ErrorHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("qel_eh_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        keep("XDG_CONFIG_HOME");
        keep("XDG_STATE_HOME");
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        fs::remove_all(root);
    }
    void keep(const char* name) {
        const char* v = std::getenv(name);
        saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path root;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(ErrorHandlerTest, ClassifiesUserInputAndEverythingElse) {
    struct Case {
        long number;
        long kind;
    };
    const Case cases[] = {{kErrorKindUserInput, kErrorKindUserInput},
                          {kErrorKindException, kErrorKindException},
                          {11, kErrorKindException},
                          {10000, kErrorKindException},
                          {static_cast<long>(0x80044281u), kErrorKindException}};
    for (const auto& c : cases) {
        ErrorHandler h;
        h.ErrorObject(Error(c.number, "src", "what went wrong"));
        h.Prepare();
        h.ReportProcedure("qelTavrin3.m_Interface.CopyTemplate");
        EXPECT_TRUE(h.SimpleDisplay());
        EXPECT_EQ(h.ErrorKind(), c.kind) << c.number;
        EXPECT_EQ(h.ErrorText(), "what went wrong");
        EXPECT_FALSE(h.NoLog());
        EXPECT_EQ(h.Procedure(), "qelTavrin3.m_Interface.CopyTemplate");
    }
    ErrorHandler empty;
    empty.Prepare();
    EXPECT_FALSE(empty.SimpleDisplay());
    EXPECT_EQ(empty.ErrorKind(), 0);
}

TEST_F(ErrorHandlerTest, LogGoesToTheStateFolderByDefault) {
    EXPECT_EQ(ErrorHandler::LogFolder(), root / "state" / "qeltools" / "logs");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(ErrorHandler::LogFolder(), fs::path(std::getenv("HOME")) / ".local/state/qeltools/logs");
}

TEST_F(ErrorHandlerTest, LogFolderSettingWinsAndPathsInTheNameAreIgnored) {
    settings::Store store;
    ASSERT_TRUE(store.SetValue(settings::HKEY_CURRENT_USER,
                               "Software\\Corvane, LLC\\QEL Tools 3\\ErrorHandler", "LogFolder",
                               settings::Value::Text((root / "mylogs").string())));
    EXPECT_EQ(ErrorHandler::LogPath("qelTavrinErrorLog.txt"), root / "mylogs" / "qelTavrinErrorLog.txt");
    EXPECT_EQ(ErrorHandler::LogPath("../../etc/x.txt"), root / "mylogs" / "x.txt");
    EXPECT_EQ(ErrorHandler::LogPath(""), fs::path());
    EXPECT_EQ(ErrorHandler::LogPath(".."), fs::path());
    ASSERT_TRUE(store.SetValue(settings::HKEY_CURRENT_USER,
                               "Software\\Corvane, LLC\\QEL Tools 3\\ErrorHandler", "LogFolder",
                               settings::Value::Text("relative/logs")));
    EXPECT_EQ(ErrorHandler::LogFolder(), root / "state" / "qeltools" / "logs");
}

TEST_F(ErrorHandlerTest, EachLogCallAppendsOneLine) {
    ErrorHandler h;
    h.AppIdentity({"Shapeview", "qelShapeview", "/opt/qel", 3, 10, 395});
    h.UserName("Ann");
    bool ok = false;
    h.LogError("qelShapeviewErrorLog.txt", ok); // nothing held: nothing written
    EXPECT_FALSE(ok);

    h.ErrorObject(Error(13, "Shapeview\n in Shapeview.m_Interface.X at line 3", "Type mismatch"));
    h.ReportProcedure("Shapeview.frm_Shapeview.DrawPDF");
    h.Prepare();
    h.LogError("qelShapeviewErrorLog.txt", ok);
    EXPECT_TRUE(ok);
    h.ErrorObject(Error(10000, "ExceptionHandler", "Integer Divide By Zero"));
    h.ReportProcedure("Shapeview.frm_Options.but_Apply_Click");
    h.LogError("qelShapeviewErrorLog.txt", ok);
    EXPECT_TRUE(ok);

    const std::string log = read(root / "state/qeltools/logs/qelShapeviewErrorLog.txt");
    std::istringstream lines(log);
    std::string first, second, extra;
    ASSERT_TRUE(std::getline(lines, first));
    ASSERT_TRUE(std::getline(lines, second));
    EXPECT_FALSE(std::getline(lines, extra));
    // time, component, user, procedure, number, source, description
    EXPECT_NE(first.find("\tShapeview 3.10.395\tAnn\tShapeview.frm_Shapeview.DrawPDF\t13\t"
                         "Shapeview\\n in Shapeview.m_Interface.X at line 3\tType mismatch"),
              std::string::npos)
        << first;
    EXPECT_EQ(first.size() > 20 && first[4] == '-' && first[19] == 'Z', true) << first;
    EXPECT_NE(second.find("\t10000\tExceptionHandler\tInteger Divide By Zero"), std::string::npos);
}

TEST_F(ErrorHandlerTest, ReportBoxOnlyForAnErrorNotAnnounced) {
    msgbox::Script script;
    ErrorHandler h;
    h.AppIdentity({"Proofwell", "qelProofwell", "", 3, 0, 0});
    h.ErrorObject(Error(11, "Proofwell", "Division by zero"));
    h.ReportProcedure("qelProofwell.frm_DemonstationTest.Form_Load");
    h.Prepare();
    h.ShowError(0); // announced already: nothing more
    EXPECT_EQ(script.Count(), 0u);

    ErrorHandler unprepared; // holds an error but was never asked to classify it
    unprepared.AppIdentity({"Proofwell", "qelProofwell", "", 3, 0, 0});
    unprepared.ErrorObject(Error(11, "Proofwell", "Division by zero"));
    unprepared.ReportProcedure("qelProofwell.m_X.Y");
    unprepared.ShowError(0);
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.title, "Proofwell");
    EXPECT_EQ(script.Last().request.buttons, vbOKOnly | vbCritical);
    EXPECT_NE(script.Last().request.prompt.find("Procedure: qelProofwell.m_X.Y"), std::string::npos);
}

TEST(ErrorHandlerLogLine, EscapesSeparators) {
    EXPECT_EQ(FormatLogLine("T", "C 1.0.0", "u\tv", "p", -5, "a\\b", "x\r\ny"),
              "T\tC 1.0.0\tu\\tv\tp\t-5\ta\\\\b\tx\\r\\ny\n");
}

} // namespace
