// The window's commands as a person gives them, with memory running out at
// one allocation of all they make: a session over the undo tests' workbook,
// the commands' steps (menus opened, keys, clicks, dialogs answered), and a
// run of one command that counts its allocations and fails the one asked for.
#pragma once

#include "saved_parts.h"
#include "undo_fixture.h"

#include "failing_allocations.h"

#include <QDialog>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest::oom {

using qel::testing::AllocationCount;
using qel::testing::Callers;

inline const std::string kOutOfMemory = "There is not enough memory to finish this command.";
inline const std::string kNotCarriedOut = kOutOfMemory + " It was not carried out: the workbook is as it was before it.";
inline const std::string kUndoTakesIt = kOutOfMemory + " Part of it was carried out: Undo takes it back.";
inline const std::string kRedoTakesIt = kOutOfMemory + " Part of it was carried out: Redo makes it again.";
inline const std::string kCalculationStopped =
    kOutOfMemory + " The calculation stopped partway: Calculate Now finishes it when there is memory enough.";

// What stands for the workbook when a run is compared with another.
enum class Measure {
    Book,       // Book1 saved as a copy
    File,       // the file Save writes, as it lies on the disk
    Opened,     // the workbooks open: Book1, and the one Open opens when it opens
    Calculated, // Book1, once calculated again
};

// The program ended where Qt could not go on (LastResort.h), in a test that
// goes on: thrown out of the application's delivery of the event.
// A library's command trap catches whatever is thrown, this too: the end is
// also noted, so that it is not taken for a message the trap showed.
struct ProgramEnded {};
[[noreturn]] void EndWithinTheTest();

// One run of a command in a window of its own, over the undo tests' workbook.
class Session : public UndoTest {
public:
    Session() {
        SetUp();
        StartWithBook();
    }
    ~Session() override { TearDown(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    void TestBody() override {}

    using UndoTest::Select;
    using WindowTest::Area;
    using WindowTest::Boxes;
    using WindowTest::dialogs;
    using WindowTest::home;
    using WindowTest::NewMethodSheet;
    using WindowTest::PressKeys;
    using WindowTest::Press;

    std::filesystem::path File(const std::string& name) const { return home->Path() / name; }
    QDialog* FindDialog() const { return window->findChild<QDialog*>("frm_Find"); }
    // What stands for the workbooks now, saved under `name`.
    SavedParts Saved(const std::string& name, Measure measure) {
        if (measure == Measure::File) return {std::make_unique<xlsxtest::PackageView>(File("book.xlsx").string()), {}};
        if (measure == Measure::Opened && app.Workbooks().Count() > 1)
            return SaveParts(app.Workbooks().Item(2), File(name + "-opened.xlsx").string());
        return SaveParts(*book, File(name + ".xlsx").string());
    }
};

// One thing the person does: a menu entry chosen, a key, a click.
struct Step {
    std::function<void(Session&)> run;
};

struct CommandKind {
    const char* name;
    std::function<void(Session&)> prepare;
    std::vector<Step> steps;
    Measure measure = Measure::Book;
    // Where the window's going on is tried afterwards: a cell typed into on
    // the sheet shown (a house of quality keeps its cells for its commands).
    const char* typedAfter = "H20";
};

void PrintTo(const CommandKind& k, std::ostream* out);

// The command `id` run as its menu entry runs it.
void Choose(Session& s, const char* id);

// The commands tried, each with what it prepares.
const std::vector<CommandKind>& Kinds();

// Runs the steps of `kind`, prepared, with memory running out at the
// allocation `failAt` (none: 0), counted from the first step through the
// events after the last; the person stops at the first message a step shows.
// The allocations each step began at, all it made, whether the one named
// failed, and whether the program ended (with its copies).
struct Ran {
    std::vector<long> stepStarts;
    long count = 0;
    bool failed = false;
    bool ended = false;
    // The allocation failed inside Qt called by the test itself (one Qt makes
    // through a tail call is taken for its caller's): the test's own step
    // failed, not the program.
    bool inTheTest = false;
};
Ran RunCommandOf(const CommandKind& kind, Session& s, long failAt, Callers callers);

// The allocations counted so far in the command running (none: nullptr).
const AllocationCount* CommandCounting();

// The messages shown since the `from`th, without their captions.
std::vector<std::string> NewBoxes(Session& s, size_t from);

// Edit > Replace chosen, its texts filled in.
void ReplaceWith(Session& s, const char* what, const char* with);

} // namespace windowtest::oom
