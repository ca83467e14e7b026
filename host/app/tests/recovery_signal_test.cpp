// Recovery copies of the real program ended by a signal.
#include "recovery_fixture.h"

#include "qel/xlsx/xlsx.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

// ---------------------------------------------------------------- the program ended by a signal

// The real program, started beside the test's window over the same user folders.
class RealProgramTest : public RecoveryTest {
protected:
    // The real program started offscreen.
    static void Launch(QProcess& program, const QStringList& arguments, QProcess::ProcessChannelMode channels) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(channels);
        program.start(QEL_WORKBENCH_PATH, arguments);
        ASSERT_TRUE(program.waitForStarted(60000));
    }
    // The real program runs `steps` (the scenario `name`), then waits for a signal.
    void StartWaiting(QProcess& program, const std::string& name, const std::string& steps) {
        const fs::path scenario = home->Path() / (name + ".txt");
        std::ofstream(scenario) << steps << "wait 300\n";
        ASSERT_NO_FATAL_FAILURE(Launch(program,
                                       {"--no-splash", "--scenario", QString::fromStdString(scenario.string()),
                                        "--work", QString::fromStdString(home->Path().string())},
                                       QProcess::ForwardedErrorChannel));
        QByteArray said;
        QElapsedTimer clock;
        clock.start();
        while (!said.contains("waiting") && program.state() == QProcess::Running && clock.elapsed() < 180000) {
            program.waitForReadyRead(1000);
            said += program.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("waiting")) << said.toStdString();
    }
    static fs::path LockOf(const fs::path& file) {
        return file.parent_path() / (".~lock." + file.filename().string() + "#");
    }
};

// The real program, told to end as a logout or a closed terminal ends it:
// each changed workbook gets its copy first, and the next start offers it.
class RecoveryBySignal : public RealProgramTest, public ::testing::WithParamInterface<int> {
protected:
    // The test's signal sent to the running program, which it ends.
    void EndBySignal(QProcess& program) {
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), GetParam()), 0);
        ASSERT_TRUE(program.waitForFinished(120000));
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << "it ends as the signal ends it";
        EXPECT_EQ(program.exitCode(), GetParam());
    }
    // The real program runs `steps`, then waits until the test's signal ends it.
    void RunUntilSignalled(const std::string& steps) {
        QProcess program;
        ASSERT_NO_FATAL_FAILURE(StartWaiting(program, "signalled", steps));
        ASSERT_TRUE(FilesUnder(Root(), ".xlsx").empty()) << "no copy before the signal";
        EndBySignal(program);
    }
};

TEST_P(RecoveryBySignal, EachChangedWorkbookIsCopiedBeforeTheProgramEnds) {
    ASSERT_NO_FATAL_FAILURE(RunUntilSignalled("type A1 \"content of Book1\"\n"
                                              "new\n"
                                              "type A1 \"content of Book2\"\n"));
    EXPECT_EQ(FilesUnder(Root(), ".xlsx").size(), 2u);

    Start();
    const Offer offer = OfferAndPress("but_Open");
    EXPECT_EQ(offer.rows, (std::vector<std::string>{"Book1", "Book2"}));
    for (const char* name : {"Book1", "Book2"}) {
        qelxl::Workbook* recovered = app.Workbooks().Find(name);
        ASSERT_NE(recovered, nullptr) << name;
        EXPECT_FALSE(recovered->Saved());
        EXPECT_EQ(recovered->Worksheets().Item(1).Range("A1").Value(),
                  qel::Variant(std::string("content of ") + name));
    }
}

// A workbook with nothing to recover is closed as at any end: its lock goes,
// so the next opening of its file, here or in LibreOffice, meets no lock.
// A changed one keeps its lock for the recovered workbook to take over.
TEST_P(RecoveryBySignal, OnlyTheChangedWorkbooksKeepTheirLocks) {
    const fs::path kept = home->Path() / "kept.xlsx", changed = home->Path() / "changed.xlsx";
    WriteBook(kept, "kept");
    WriteBook(changed, "changed");
    ASSERT_NO_FATAL_FAILURE(RunUntilSignalled("open kept.xlsx\n"
                                              "open changed.xlsx\n"
                                              "type A1 \"changed here\"\n"));
    EXPECT_FALSE(fs::exists(LockOf(kept))) << "the lock of a workbook with nothing to recover stays";
    EXPECT_TRUE(fs::exists(LockOf(changed)));

    Start();
    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->OpenPath(kept.string()));
    EXPECT_EQ(boxes->Count(), 0u) << "asked about the lock the ended program left";
    OfferAndPress("but_Open");
    qelxl::Workbook* recovered = app.Workbooks().Find("changed.xlsx");
    ASSERT_NE(recovered, nullptr);
    EXPECT_EQ(recovered->Worksheets().Item(1).Range("A1").Value(), qel::Variant(std::string("changed here")));
}

// Told to end while the start asks about a file on its command line that
// another program holds: the file opened before it leaves no lock either.
TEST_P(RecoveryBySignal, TheStartsQuestionEndsAsAnyOtherWait) {
    const fs::path mine = home->Path() / "mine.xlsx", held = home->Path() / "held.xlsx";
    WriteBook(mine, "mine");
    WriteBook(held, "held");
    const std::string theirs = ",Jane Doe,workstation7,16.12.2026 01:00,file:///home/jane;";
    std::ofstream(LockOf(held), std::ios::binary) << theirs;
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(Launch(
        program, {"--no-splash", QString::fromStdString(mine.string()), QString::fromStdString(held.string())},
        QProcess::ForwardedChannels));
    QElapsedTimer clock;
    clock.start();
    while (!fs::exists(LockOf(mine)) && program.state() == QProcess::Running && clock.elapsed() < 180000)
        program.waitForFinished(100);
    ASSERT_TRUE(fs::exists(LockOf(mine))) << "the first file was not opened";
    // The question is up, or comes at once: the signal waits for it.
    program.waitForFinished(1000);
    ASSERT_EQ(program.state(), QProcess::Running);
    ASSERT_NO_FATAL_FAILURE(EndBySignal(program));
    EXPECT_FALSE(fs::exists(LockOf(mine))) << "the lock of an unchanged workbook stays";
    EXPECT_EQ(FileBytes(LockOf(held)), theirs);
}

// Killed, the program leaves the locks of its workbooks. The next start
// removes those of the workbooks it had nothing to recover of, and a later
// Open of such a file asks nothing; the lock of a workbook whose copy waits
// (Later) stays until Open takes it over; the lock of another qelWorkbench
// that still has its file open stays, and Open asks about it.
TEST_F(RealProgramTest, AKilledProgramsLocksGoButNotThoseOfARunningOne) {
    const fs::path plan = home->Path() / "plan.xlsx", held = home->Path() / "held.xlsx",
                   changed = home->Path() / "changed.xlsx";
    for (const fs::path& file : {plan, held, changed})
        WriteBook(file, file.filename().string());
    QProcess running, killed;
    ASSERT_NO_FATAL_FAILURE(StartWaiting(running, "running", "open held.xlsx\n"));
    const std::string theirs = FileBytes(LockOf(held));
    ASSERT_FALSE(theirs.empty());
    ASSERT_NO_FATAL_FAILURE(StartWaiting(killed, "killed",
                                         "open plan.xlsx\n"
                                         "answer Yes\n"
                                         "open held.xlsx\n"
                                         "expect-box-containing \"Qel Workbench\" \"is locked for editing by you\"\n"
                                         "open changed.xlsx\n"
                                         "type A1 \"changed here\"\n"
                                         "recovery-copy\n"));
    ASSERT_EQ(::kill(static_cast<pid_t>(killed.processId()), SIGKILL), 0);
    ASSERT_TRUE(killed.waitForFinished(120000));
    ASSERT_TRUE(fs::exists(LockOf(plan)) && fs::exists(LockOf(changed))) << "the killed program left no lock";

    Start();
    const Offer offer = OfferAndPress("but_Later");
    EXPECT_EQ(offer.rows, (std::vector<std::string>{"changed.xlsx"}));
    EXPECT_FALSE(fs::exists(LockOf(plan))) << "the lock of a workbook with nothing to recover stays";
    EXPECT_TRUE(fs::exists(LockOf(changed))) << "the lock of a workbook whose copy waits went";
    EXPECT_EQ(FileBytes(LockOf(held)), theirs) << "the running program's lock was touched";

    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->OpenPath(plan.string()));
    ASSERT_TRUE(window->OpenPath(changed.string()));
    EXPECT_EQ(boxes->Count(), 0u) << "asked about a lock the killed program left: " << boxes->Last().request.prompt;
    EXPECT_FALSE(window->OpenPath(held.string()));
    ASSERT_EQ(boxes->Count(), 1u) << "opened a file another program has open without asking";
    EXPECT_NE(boxes->Last().request.prompt.find("\"held.xlsx\" is locked for editing by you"), std::string::npos)
        << boxes->Last().request.prompt;
    // An orderly end removes the locks taken over, and nothing else.
    window.reset();
    EXPECT_FALSE(fs::exists(LockOf(plan)) || fs::exists(LockOf(changed))) << "a lock taken over stays";
    EXPECT_EQ(FileBytes(LockOf(held)), theirs);

    ASSERT_EQ(::kill(static_cast<pid_t>(running.processId()), SIGTERM), 0);
    ASSERT_TRUE(running.waitForFinished(120000));
    EXPECT_FALSE(fs::exists(LockOf(held))) << "the running program's own end left its lock";
}

// The real program under the file-size limit a shell's `ulimit -f` sets: a
// save that would pass it fails as on a full disk, saying why; the file and
// its folder stay as they were, and the workbook still asks on closing.
TEST_F(RealProgramTest, ASaveBeyondTheFileSizeLimitFailsAsOnAFullDisk) {
    static constexpr rlim_t kLimit = 32 * 1024;
    const fs::path folder = home->Path() / "limited", plan = folder / "plan.xlsx";
    fs::create_directories(folder);
    {
        qelxl::Application other;
        qelxl::Workbook& b = other.Workbooks().Add();
        qelxl::Worksheet& ws = b.Worksheets().Item(1);
        for (long r = 1; r <= 6000; ++r)
            ws.Cells(r, 1).SetValue("entry " + std::to_string(r * 7919 % 104729) + "-" + std::to_string(r * r % 9973));
        qel::xlsx::saveWorkbookCopy(b, plan.string());
    }
    ASSERT_GT(fs::file_size(plan), 2 * kLimit) << "the file would fit under the limit";
    const std::string before = FileBytes(plan);
    const fs::path scenario = home->Path() / "limit.txt";
    std::ofstream(scenario) << "open limited/plan.xlsx\n"
                               "type B1 \"one more\"\n"
                               "menu File Save\n"
                               "expect-box-containing \"Qel Workbench\" \"File too large\"\n"
                               "expect-saved no\n"
                               "answer No\n"
                               "close\n"
                               "expect-box \"Qel Workbench\" \"Do you want to save the changes you made to "
                               "'plan.xlsx'?\"\n";
    QProcess program;
    // As a shell with the limit starts it.
    program.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
    });
    ASSERT_NO_FATAL_FAILURE(Launch(program,
                                   {"--no-splash", "--scenario", QString::fromStdString(scenario.string()), "--work",
                                    QString::fromStdString(home->Path().string())},
                                   QProcess::ForwardedChannels));
    ASSERT_TRUE(program.waitForFinished(180000));
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by signal " << program.exitCode();
    EXPECT_EQ(program.exitCode(), 0) << "a step of the scenario failed";
    EXPECT_EQ(FileBytes(plan), before) << "the file changed";
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"plan.xlsx"}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Signals, RecoveryBySignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(p.param == SIGTERM ? "Terminate" : "HangUp");
                         });

} // namespace
} // namespace windowtest
