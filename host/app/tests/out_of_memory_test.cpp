// Memory running out inside a command, at one of the allocations of what the
// person does (the Nth, for N sampled up to the count the command makes): the
// menu opening, each keystroke, the command, the repaint and the events after
// it, and Qt's own allocations where a dialog of the program's is built. No
// command ends the program but with recovery copies of the changed workbooks
// (where Qt itself cannot go on), and afterwards the workbook saved is the one
// saved before, part by part, or the one the command leaves, or the message
// said that part of the command went in and Undo takes it back. A file save
// leaves the old file as it was, an open leaves no workbook half open, a
// calculation is made whole by the next one.
//
// In CI each kind fails the first allocation of each of its steps (the menu
// opening, a keystroke, the command, the repaint), and a few kinds a point of
// Qt's own allocations (QtPointsInCi); QEL_OOM_POINTS=n samples n
// points of each (a third of them the first allocations, the rest evenly up to
// the count), as bench/workbench/out-of-memory does; QEL_OOM_AT=n runs the nth
// allocation alone, to follow up one a sweep found. QEL_OOM_CALLERS=all fails
// Qt's own allocations too (failing_allocations.h); QEL_OOM_KINDS=a,b runs
// those kinds alone.
#include "oom_commands.h"
#include "oom_points.h"

#include "LastResort.h"
#include "Recovery.h"

#include "qel/xlsx/xlsx.h"

#include <QApplication>
#include <QThreadPool>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace windowtest::oom {
namespace {

Callers CallersFailed() {
    const char* callers = std::getenv("QEL_OOM_CALLERS");
    return callers && std::string(callers) == "all" ? Callers::All : Callers::Own;
}

// The allocations to fail of a command that makes `count`, whose steps began
// at `starts`: in CI the first of each step's; in a sweep a third of the
// points the first allocations, the rest evenly up to the count.
std::vector<long> Points(long count, const std::vector<long>& starts) {
    if (const char* at = std::getenv("QEL_OOM_AT")) return {std::max(1L, std::atol(at))};
    std::set<long> points;
    if (const long wanted = PointsPerKind(); wanted > 0) {
        const long dense = std::min(count, std::max(1L, wanted / 3));
        for (long n = 1; n <= dense; ++n)
            points.insert(n);
        for (long n : Sample(count, std::max(1L, wanted - dense)))
            points.insert(n);
    } else {
        for (long start : starts)
            if (start < count) points.insert(start + 1);
        points.insert(count);
    }
    return {points.begin(), points.end()};
}

bool KindWanted(const char* name) {
    const char* kinds = std::getenv("QEL_OOM_KINDS");
    if (!kinds) return true;
    std::stringstream list(kinds);
    for (std::string k; std::getline(list, k, ',');)
        if (k == name) return true;
    return false;
}

// The recovery copies a program that ended left in the session's folder.
size_t CopiesLeft() {
    size_t copies = 0;
    for (const auto& left :
         qelWorkbench::app::recovery::Leftover::Find(qelWorkbench::app::recovery::DefaultRoot()))
        copies += left.Entries().size();
    return copies;
}

// How the points of a kind ended.
struct Tally {
    long notCarriedOut = 0, undoTakesIt = 0, redoTakesIt = 0, calculateFinishes = 0, otherMessage = 0,
         done = 0, notReached = 0, copiesWritten = 0, inTheTest = 0;
};

// Qt's own allocations, failed in CI as well, where a sweep met the program's
// end inside a menu's or a dialog's loop, or a control of Qt's half made.
std::vector<long> QtPointsInCi(const std::string& kind) {
    if (PointsPerKind() > 0 || std::getenv("QEL_OOM_AT") || CallersFailed() == Callers::All) return {};
    static const std::vector<std::pair<std::string, std::vector<long>>> points = {
        {"CellMenu", {737, 760}}, // the menu laid out within its loop; a repaint there
        {"InsertCells", {2750}}, // within the question's loop
        {"DeleteCells", {4680}}, // the progress window's controls being made
        {"FormatCells", {1060, 5272}}, // the form's controls being made; a picture read by the repaint within its loop
        {"UnhideSheet", {850, 4309, 4312}}, // within the dialog's loop; the dialog's end
        {"Typing", {42, 12010}}, // the cell's editor shown as the first key starts the entry; a key it handles
        {"MoveDown", {73, 75}},  // the formula bar following the cell moved to
        // the menu's end after its command, and the mark taken as the mouse's
        // release follows it (Qt's count moves by a few from run to run)
        {"RowHeadingMenu", {5817, 5818, 5820, 5821, 5822, 5823}},
    };
    for (const auto& [name, at] : points)
        if (name == kind) return at;
    return {};
}

// A point where Qt's own allocations fail runs in a process of its own, where
// the program ends as it does outside the tests: at once, without unwinding
// Qt's frames (a menu's or a dialog's loop left that way leaves Qt's objects
// pointing into it). The process sends back how the point ended.
struct PointReport {
    Tally tally;         // the kind's, this point counted
    bool failed = false; // a check failed (told on the process's output)
    bool ended = false;  // the program ended, leaving `copies` recovery copies
    size_t copies = 0;
};

int g_reportTo = -1;
const Tally* g_pointTally = nullptr;

[[noreturn]] void ReportAndExit(bool ended) {
    const PointReport report{*g_pointTally, ::testing::Test::HasFailure(), ended, ended ? CopiesLeft() : 0};
    std::cout.flush();
    std::fflush(nullptr);
    const bool sent = ::write(g_reportTo, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    ::_exit(sent ? 0 : 1);
}

[[noreturn]] void EndInItsProcess() {
    ReportAndExit(true);
}

class PointProcess {
public:
    // Forks; in the child the program's end is the process's.
    explicit PointProcess(const Tally& tally) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        // The painting's helper threads would not be in the child, where a
        // pool that thinks them idle would wait for them for ever.
        for (QThreadPool* pool : qApp->findChildren<QThreadPool*>())
            pool->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        std::cout.flush();
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            g_reportTo = fds[1];
            g_pointTally = &tally;
            qelWorkbench::app::SetProgramEnd(&EndInItsProcess);
            return;
        }
        ::close(fds[1]);
        read_ = fds[0];
    }
    PointProcess(const PointProcess&) = delete;
    PointProcess& operator=(const PointProcess&) = delete;
    // The child ends with its report as the point's run ends, however it ends.
    ~PointProcess() {
        if (pid_ == 0) ReportAndExit(false);
        if (read_ >= 0) ::close(read_);
    }

    bool InChild() const { return pid_ == 0; }
    // In the parent: the child's report, none where it did not send one.
    // A child still running after `seconds` is ended and told as waiting
    // (`waited`), a failure only where `lastTry`.
    std::optional<PointReport> Wait(int seconds, bool lastTry, bool& waited) {
        waited = false;
        if (pid_ < 0) {
            ADD_FAILURE() << "no process for the point";
            return std::nullopt;
        }
        pollfd ready{read_, POLLIN, 0};
        int polled = 0;
        do
            polled = ::poll(&ready, 1, seconds * 1000);
        while (polled < 0 && errno == EINTR);
        int status = 0;
        if (polled == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            waited = true;
            if (lastTry) ADD_FAILURE() << "the point's process waited for ever, twice";
            return std::nullopt;
        }
        PointReport report;
        const bool read = ::read(read_, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
        ::waitpid(pid_, &status, 0);
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "the point's process crashed: "
                          << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                  : "exit status " + std::to_string(WEXITSTATUS(status)));
            return std::nullopt;
        }
        return report;
    }

private:
    pid_t pid_ = -1;
    int read_ = -1;
};

class OutOfMemory : public ::testing::TestWithParam<CommandKind> {};

TEST_P(OutOfMemory, EndsTheCommandAndLeavesTheWorkbookWhole) {
    const CommandKind& kind = GetParam();
    if (!KindWanted(kind.name)) GTEST_SKIP() << "not among QEL_OOM_KINDS";
    const Callers callers = CallersFailed();
    qelWorkbench::app::SetProgramEnd(&EndWithinTheTest);
    // A run without failure: the allocations the command makes, the workbook
    // it leaves, its messages, and the workbook an Undo of it leaves (which
    // an edit given back matches).
    Ran counted;
    std::optional<SavedParts> done, undone;
    std::vector<std::string> doneTold;
    {
        Session s;
        kind.prepare(s);
        const size_t told = s.boxes->Count();
        counted = RunCommandOf(kind, s, 0, callers);
        ASSERT_FALSE(counted.ended);
        doneTold = NewBoxes(s, told);
        if (kind.measure == Measure::Calculated) Choose(s, "Tools.CalculateNow");
        done = s.Saved("done", kind.measure);
        if (kind.measure == Measure::Book && s.window->CommandAction("Edit.Undo")->isEnabled()) {
            Choose(s, "Edit.Undo");
            undone = s.Saved("undone", kind.measure);
        }
    }
    const long count = counted.count;
    ASSERT_GT(count, 0) << "the command did not run";
    Tally tally;
    std::vector<std::pair<long, Callers>> points;
    for (long n : Points(count, counted.stepStarts))
        points.emplace_back(n, callers);
    for (long n : QtPointsInCi(kind.name))
        points.emplace_back(n, Callers::All);
    // The program ended where Qt could not go on.
    auto ended = [&](long n, Callers failing, size_t copies) {
        ++tally.copiesWritten;
        std::cout << "[ ended    ] " << kind.name << ", allocation " << n << ": recovery copies written\n";
        EXPECT_GT(copies, 0U) << "the program ended without its copies";
        // Only where Qt itself could not go on.
        EXPECT_EQ(failing, Callers::All) << "the program's own failure ended the program";
    };
    for (const auto& [n, failing] : points) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count) +
                     (failing == Callers::All ? " (Qt's counted)" : ""));
        // In a sweep, the point a crash would end the process at.
        if (PointsPerKind() > 0)
            std::cout << "[ at       ] " << kind.name << ", allocation " << n << std::endl;
        std::optional<PointProcess> process;
        if (failing == Callers::All) {
            // A process forked while another thread held a lock (the
            // sanitizer's allocator's) can wait on it for ever: a point whose
            // process waits runs once more, and fails if it waits again.
            constexpr int kTries = 2, kSeconds = 60;
            for (int attempt = 1; attempt <= kTries; ++attempt) {
                process.emplace(tally);
                if (process->InChild()) break;
                bool waited = false;
                if (const std::optional<PointReport> report = process->Wait(kSeconds, attempt == kTries, waited)) {
                    tally = report->tally;
                    if (report->failed && !HasFailure()) ADD_FAILURE() << "a check failed in the point's process";
                    if (report->ended) ended(n, failing, report->copies);
                }
                if (!waited) break;
                if (attempt < kTries) std::cout << "[ waited   ] " << kind.name << ", allocation " << n << ": run again\n";
            }
            if (!process->InChild()) continue;
        }
        auto session = std::make_unique<Session>();
        Session& s = *session;
        kind.prepare(s);
        const SavedParts before = s.Saved("before", kind.measure);
        const std::string fileBefore = FileBytes(s.File("book.xlsx"));
        const long books = s.app.Workbooks().Count();
        const size_t toldBefore = s.boxes->Count();
        const Ran ran = RunCommandOf(kind, s, n, failing);
        if (ran.ended) {
            ended(n, failing, CopiesLeft());
            continue;
        }
        if (!ran.failed || ran.inTheTest) {
            ++(ran.inTheTest ? tally.inTheTest : tally.notReached);
            continue;
        }
        const std::vector<std::string> boxes = NewBoxes(s, toldBefore);
        auto now = [&] { return s.Saved("after", kind.measure); };
        // As it was: as saved before, or as Undo gives back the whole command.
        auto asBefore = [&](const SavedParts& after) {
            std::vector<std::string> differences = PartDifferences(before, after);
            if (!differences.empty() && undone && PartDifferences(*undone, after).empty()) differences.clear();
            return differences;
        };
        // The message about memory, after any the command asks as it runs.
        const auto told = std::find_if(boxes.begin(), boxes.end(),
                                       [](const std::string& box) { return box.starts_with(kOutOfMemory); });
        const std::string message = told == boxes.end() ? std::string() : *told;
        if (told == boxes.end() && boxes == doneTold) {
            // The failure was met and got round, or was in work nobody asked
            // for (a repaint): the command did all it does.
            ++tally.done;
            if (kind.measure == Measure::Calculated) Choose(s, "Tools.CalculateNow");
            EXPECT_EQ(PartDifferences(*done, now()), std::vector<std::string>{});
        } else if (message == kNotCarriedOut) {
            ++tally.notCarriedOut;
            if (kind.measure == Measure::File) {
                EXPECT_EQ(FileBytes(s.File("book.xlsx")), fileBefore) << "the saved file changed";
            } else if (kind.measure == Measure::Calculated) {
                EXPECT_EQ(asBefore(now()), std::vector<std::string>{}) << "results of the calculation stand";
            } else {
                EXPECT_EQ(s.app.Workbooks().Count(), books) << "a workbook was left half open";
                EXPECT_EQ(asBefore(now()), std::vector<std::string>{});
            }
        } else if (message == kUndoTakesIt) {
            ++tally.undoTakesIt;
            ASSERT_TRUE(s.window->CommandAction("Edit.Undo")->isEnabled()) << "the message promised Undo";
            Choose(s, "Edit.Undo");
            EXPECT_EQ(asBefore(now()), std::vector<std::string>{}) << "Undo did not take it back";
        } else if (message == kCalculationStopped) {
            ++tally.calculateFinishes;
            Choose(s, "Tools.CalculateNow");
            EXPECT_EQ(PartDifferences(*done, now()), std::vector<std::string>{})
                << "Calculate Now did not finish it";
        } else if (message == kRedoTakesIt) {
            // An undo that went in whole before the window ran short.
            ++tally.redoTakesIt;
            EXPECT_TRUE(s.window->CommandAction("Edit.Redo")->isEnabled()) << "the message promised Redo";
            EXPECT_EQ(PartDifferences(*done, now()), std::vector<std::string>{});
        } else {
            // A message of the command's own (a file that could not be written
            // or read) ends it with the workbook as before; one of the add-in's
            // handler of the change, which tells its own failure, lets the
            // change stand whole.
            ++tally.otherMessage;
            const std::string first =
                message.empty() ? (boxes.empty() ? "(nothing)" : boxes.back()) : message;
            std::cout << "[ told     ] " << kind.name << ", allocation " << n << ": " << first << "\n";
            if (kind.measure == Measure::File) {
                EXPECT_EQ(FileBytes(s.File("book.xlsx")), fileBefore) << "the saved file changed";
            } else if (kind.measure != Measure::Calculated) {
                const SavedParts after = now();
                if (!asBefore(after).empty()) {
                    EXPECT_EQ(PartDifferences(*done, after), std::vector<std::string>{}) << first;
                }
            }
        }
        EXPECT_LE(std::count_if(boxes.begin(), boxes.end(),
                                [](const std::string& box) { return box.starts_with(kOutOfMemory); }),
                  1)
            << "told more than once: " << ::testing::PrintToString(boxes);
        // The window goes on working.
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        if (QDialog* find = s.FindDialog()) find->close();
        if (s.Area().Editing()) s.Press(Qt::Key_Escape);
        s.window->activateWindow();
        s.Area().setFocus();
        if (kind.typedAfter) {
            s.TypeInto(kind.typedAfter, "42");
            EXPECT_EQ(s.Active().Range(kind.typedAfter).Value(), qel::Variant(42.0));
        }
    }
    qelWorkbench::app::SetProgramEnd(nullptr);
    std::cout << "[ points   ] " << kind.name << ": " << count << " allocations; " << tally.notCarriedOut
              << " not carried out, " << tally.undoTakesIt << " Undo takes back, " << tally.redoTakesIt
              << " Redo makes again, " << tally.calculateFinishes << " Calculate Now finishes, "
              << tally.otherMessage << " the command's own message, " << tally.done << " done, "
              << tally.copiesWritten << " ended with recovery copies, " << tally.notReached
              << " not reached, " << tally.inTheTest << " failed in the test's own call into Qt\n";
}

// The kinds in four suites, so that each is a test of its own to CTest,
// run beside the others and timed on its own: on a loaded machine a third of
// the table came near a test's time.
constexpr size_t kKindParts = 4;

std::vector<CommandKind> KindsPart(size_t part) {
    const std::vector<CommandKind>& all = Kinds();
    const size_t from = all.size() * part / kKindParts, to = all.size() * (part + 1) / kKindParts;
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::string KindName(const ::testing::TestParamInfo<CommandKind>& i) {
    return i.param.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, OutOfMemory, ::testing::ValuesIn(KindsPart(0)), KindName);
INSTANTIATE_TEST_SUITE_P(MoreCommands, OutOfMemory, ::testing::ValuesIn(KindsPart(1)), KindName);
INSTANTIATE_TEST_SUITE_P(FurtherCommands, OutOfMemory, ::testing::ValuesIn(KindsPart(2)), KindName);
INSTANTIATE_TEST_SUITE_P(LastCommands, OutOfMemory, ::testing::ValuesIn(KindsPart(3)), KindName);

} // namespace
} // namespace windowtest::oom
