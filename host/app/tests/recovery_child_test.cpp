// The child process that writes recovery copies: what it holds of this
// process, and what becomes of it when it hangs or this process dies.
#include "Recovery.h"

#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace recovery = qelWorkbench::app::recovery;

// Gives an empty string when the link cannot be read, for example for a descriptor closed in the
// meantime. An empty link matches neither of the forbidden patterns below.
std::string LinkOf(const fs::path& fd) {
    std::error_code ec;
    fs::path target = fs::read_symlink(fd, ec);
    return ec ? std::string() : target.string();
}

// A process that has ended: gone, or a zombie nobody reaps.
bool Ended(pid_t pid) {
    // The state letter in /proc/<pid>/stat follows the command name, which stands in parentheses
    // and may itself hold blanks or parentheses, hence the search for the last one. In "42 (a b) Z
    // 1" the parenthesis is at 7 and the state at 9. A file that cannot be read counts as ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close == std::string::npos || line.compare(close + 2, 1, "Z") == 0 ||
           line.compare(close + 2, 1, "X") == 0;
}

// Looks up to 500 times with 10 ms between, so about five seconds, and then once more. It returns
// as soon as the condition holds.
bool Eventually(const std::function<bool()>& what) {
    for (int i = 0; i < 500; ++i) {
        if (what()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return what();
}

// Gives 0 while the file is missing or still empty, so callers can poll until the value is above
// 0.
pid_t PidIn(const fs::path& file) {
    pid_t pid = 0;
    std::ifstream(file) >> pid;
    return pid;
}

// Each test gets its own temporary folder. The sessions live in its "recovery" subfolder, while
// child.pid lies beside that, out of reach of the session's own clean-up and of the checks on its
// files.
class RecoveryChildTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in the buffer it is given, so the string must be writable and
        // is read again only after the call.
        std::string made = (fs::temp_directory_path() / "recovery-child-XXXXXX").string();
        ASSERT_NE(::mkdtemp(made.data()), nullptr);
        dir = made;
        root = dir / "recovery";
        book = &app.Workbooks().Add();
    }
    void TearDown() override {
        // A child a broken keeper left behind must not outlive the test.
        if (pid_t stray = PidIn(dir / "child.pid"); stray > 0) ::kill(stray, SIGKILL);
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Change(const std::string& value) { book->Worksheets().Item(1).Range("A1").SetValue(value); }

    // A writer that records its process, leaves a half-written temporary and never ends.
    recovery::CopyWriter Hangs() const {
        // The folder is captured by value, so the writer can be copied into a session. The
        // half-written file is closed before the pid is written: whoever reads a pid knows that
        // the temporary is already there.
        return [d = dir](qelxl::Workbook&, const std::string& path) {
            const fs::path copy(path);
            std::ofstream(copy.parent_path() / (".~" + copy.filename().string() + ".part")) << "half";
            std::ofstream(d / "child.pid") << ::getpid() << "\n";
            // pause returns after a signal that was handled, so it is called again and again; only
            // a signal that kills ends this process.
            for (;;)
                ::pause();
        };
    }

    fs::path dir, root;
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
};

// ---------------------------------------------------------------- what the child holds

struct Inherited {
    const char* name;
    // Whether a descriptor the child holds (by its link) is one it must not.
    bool (*forbidden)(const std::string& link);
};

// googletest prints a parameter through this function; without it a failure would show the bytes
// of the struct.
void PrintTo(const Inherited& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryInheritedTest : public RecoveryChildTest, public ::testing::WithParamInterface<Inherited> {};

TEST_P(RecoveryInheritedTest, TheChildHoldsNoneOfIt) {
    // Stands for the window's X connection.
    int pair[2];
    // The pair is opened before any child is forked, so a child inherits both ends unless they are
    // closed on its side. Under /proc/self/fd a socket's link starts with "socket:".
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto forbidden = GetParam().forbidden;
    // /proc/self/fd is that of the process running the writer. A finding is thrown, not asserted,
    // because a test failure noted in a forked child would stay in the child's memory.
    recovery::Session session(root, [forbidden](qelxl::Workbook& b, const std::string& path) {
        for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd"))
            if (const std::string link = LinkOf(fd.path()); forbidden(link))
                throw std::runtime_error("the child holds " + link);
        qel::xlsx::saveWorkbookCopy(b, path);
    });
    Change("one");
    EXPECT_EQ(session.StartKeep({book}), "");
    // This process rightly holds both the lock and the sockets, so the check says something only
    // if a child does the writing.
    ASSERT_TRUE(session.Writing()) << "written by a child";
    EXPECT_EQ(session.Finish({book}), "");
    EXPECT_EQ(session.Entries().size(), 1u);
    ::close(pair[0]);
    ::close(pair[1]);
}

const Inherited kInherited[] = {
    {"TheSessionLock",
     [](const std::string& link) { return link.size() >= 12 && link.ends_with("session.lock"); }},
    {"TheWindowsConnection", [](const std::string& link) { return link.starts_with("socket:"); }},
};

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryInheritedTest, ::testing::ValuesIn(kInherited),
                         [](const ::testing::TestParamInfo<Inherited>& p) {
                             // The name becomes part of the test's name, which may hold only
                             // letters, digits and underscores.
                             return std::string(p.param.name);
                         });

// ---------------------------------------------------------------- a child that hangs

TEST_F(RecoveryChildTest, AHangingChildIsStoppedAndItsCopyCountsAsNotWritten) {
    bool hang = false;
    // The flag is captured by reference, yet a child keeps the value it had at the fork, because
    // its memory is a copy. Setting the flag between two copies thus chooses which child hangs.
    recovery::Session session(root, [&hang, writer = Hangs()](qelxl::Workbook& b, const std::string& path) {
        if (hang) writer(b, path);
        qel::xlsx::saveWorkbookCopy(b, path);
    });
    Change("kept");
    ASSERT_EQ(session.StartKeep({book}), "");
    ASSERT_EQ(session.Finish({book}), "");
    // The state after one good copy, to be compared with the state after the failed one.
    const std::vector<recovery::Entry> before = session.Entries();
    ASSERT_EQ(before.size(), 1u);
    const fs::path copy = session.Folder() / before[0].copy;

    Change("never copied");
    hang = true; // the child forked next sees it
    ASSERT_EQ(session.StartKeep({book}), "");
    // Once the pid is there, the half-written temporary exists too. Stopping the child earlier
    // could leave nothing to clean up, and the last check would prove nothing.
    ASSERT_TRUE(Eventually([&] { return PidIn(dir / "child.pid") > 0; }));
    const pid_t child = PidIn(dir / "child.pid");
    // The child has run for far less than an hour but longer than 0 ms, so the two limits give
    // opposite answers.
    EXPECT_FALSE(session.Overdue(std::chrono::hours(1)));
    EXPECT_TRUE(session.Overdue(std::chrono::milliseconds(0)));

    // Stop does not wait for the child and does not write the copy here, unlike Finish in the next
    // test. Its text tells the caller that the copy was not made.
    const std::string failure = session.Stop({book});
    EXPECT_NE(failure.find("stopped"), std::string::npos) << failure;
    EXPECT_FALSE(session.Writing());
    // A killed child that nobody waited for would still have its /proc entry as a zombie, so a
    // missing entry shows both steps.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(child))) << "killed and reaped";
    EXPECT_EQ(session.Entries(), before) << "the earlier copy stays the one recorded";
    qelxl::Application other;
    // The recorded file still opens and holds the earlier value, so the broken attempt did not
    // touch it.
    EXPECT_EQ(qel::xlsx::openWorkbook(other, copy.string()).Worksheets().Item(1).Range("A1").Value(),
              qel::Variant("kept"));
    for (const fs::directory_entry& f : fs::directory_iterator(session.Folder()))
        EXPECT_FALSE(f.path().filename().string().starts_with(".~")) << f.path();
}

TEST_F(RecoveryChildTest, AChildThatNeverReportsWhileWaitedForIsStoppedAndTheCopyWrittenHere) {
    bool hang = false;
    recovery::Session session(root, [&hang, writer = Hangs()](qelxl::Workbook& b, const std::string& path) {
        if (hang) writer(b, path);
        qel::xlsx::saveWorkbookCopy(b, path);
    });
    Change("stuck");
    hang = true; // the child forked next hangs; this process, after the fork, does not
    ASSERT_EQ(session.StartKeep({book}), "");
    ASSERT_TRUE(Eventually([&] { return PidIn(dir / "child.pid") > 0; }));
    const pid_t child = PidIn(dir / "child.pid");
    // The child has its own copy of the flag and goes on hanging. Here the flag must be false, or
    // the writer run by Finish in this process would hang as well.
    hang = false;
    // After 200 ms without a report the child is killed and the copy is written in this process,
    // so the result is a success with no message.
    EXPECT_EQ(session.Finish({book}, std::chrono::milliseconds(200)), "");
    EXPECT_FALSE(session.Writing());
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(child))) << "killed and reaped";
    const std::vector<recovery::Entry> entries = session.Entries();
    ASSERT_EQ(entries.size(), 1u);
    qelxl::Application other;
    EXPECT_EQ(qel::xlsx::openWorkbook(other, (session.Folder() / entries[0].copy).string())
                  .Worksheets()
                  .Item(1)
                  .Range("A1")
                  .Value(),
              qel::Variant("stuck"));
}

// ---------------------------------------------------------------- this process dies while a child writes

TEST_F(RecoveryChildTest, ACrashWhileAChildWritesLeavesTheCopiesToTheNextStart) {
    // Three processes take part: the test, the program forked from it, and the child which that
    // program forks to write its copy. The change is made before the fork, so the program's
    // workbook already holds it.
    Change("one");
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The program: a copy written, then another started, and it dies as a crash ends it.
        bool hang = false;
        // The session is made inside the forked program, so the test process does not hold its
        // lock and cannot keep it alive.
        recovery::Session session(root,
                                  [&hang, writer = Hangs()](qelxl::Workbook& b, const std::string& path) {
                                      if (hang) writer(b, path);
                                      qel::xlsx::saveWorkbookCopy(b, path);
                                  });
        // _exit leaves without running the test framework's exit code a second time in the fork.
        // Status 2 is a normal exit, which the WIFSIGNALED check below turns into a failure.
        if (!session.StartKeep({book}).empty() || !session.Finish({book}).empty()) ::_exit(2);
        Change("two");
        hang = true;
        if (!session.StartKeep({book}).empty() || !session.Writing()) ::_exit(2);
        // The program dies only after its child has begun a copy. SIGKILL runs no destructors, so
        // the session folder stays as a crash would leave it.
        while (PidIn(dir / "child.pid") <= 0)
            ::usleep(10000);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the program did not get as far as its copy";
    const pid_t child = PidIn(dir / "child.pid");
    ASSERT_GT(child, 0);
    // The writer is a grandchild of the test and cannot be waited for here, so its end is read
    // from /proc, where a zombie counts as ended.
    EXPECT_TRUE(Eventually([&] { return Ended(child); })) << "the child dies with its program";
    EXPECT_TRUE(Eventually([&] { return !recovery::Leftover::Find(root).empty(); }))
        << "the session's lock is free once its program is dead";
}

} // namespace
