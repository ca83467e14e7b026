// Random sequences of the window's commands, each given as a person gives it
// (keys, menus, dialogs answered), then undone and redone: after every
// command, Undo and Redo the workbook is saved and compared part by part with
// the save it should equal. A sequence is some commands, Undo of a few, more
// commands, Undo of all and Redo of all. What it finds is told as a short
// sequence that still shows it, which can be given again (QEL_UNDO_REPLAY).
#pragma once

#include "undo_fixture.h"
#include "saved_parts.h"

#include "qel/msgbox.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace windowtest::sweep {

// One command as a person gives it, enough to give it again: its kind, the
// sheet whose tab is clicked, the cells selected, a second place (where a
// paste goes, as 'Sheet'!B4) and what is typed, chosen or answered.
struct Step {
    std::string kind, sheet, select, target, text;
};

// A command, or Edit > Undo, or Edit > Redo.
struct Action {
    enum class What { Command, Undo, Redo };
    What what = What::Command;
    Step step{};
};

// One line: "undo", "redo" or the step's fields joined by " | ", with tabs,
// line ends and backslashes written \t, \n and \\.
std::string Show(const Action& action);
std::optional<Action> ParseAction(const std::string& line);

// A workbook the sequences start from: a file of the tests' data (a name in
// platform/xlsx/tests/data, or a path from the repository's root), with a
// house of quality and an FMEA worksheet made in it first when `methods`.
struct Fixture {
    const char* file;
    bool methods = false;
};
std::string Name(const Fixture& fixture);
const std::vector<Fixture>& Fixtures();

enum class Fault {
    UndoDiffers,  // the undone workbook is not the one saved before the command
    RedoDiffers,  // the redone workbook is not the one saved after it
    UndoRefused,  // Undo showed a message
    RedoRefused,  // Redo showed a message
    UndoMissing,  // Undo is not offered where a step is left to undo
    RedoMissing,  // Redo is not offered where a step is left to redo
    ListCleared,  // the command changed the workbook and cleared the undo list
    NoStep,       // the command changed the workbook and left no step for Undo
    RefusalKept,  // the command was refused with a message, changed nothing and left a step for Undo
    Escaped,      // an error came out of the window's code (the program would end)
};
const char* Text(Fault fault);

struct Divergence {
    Fault fault{};
    std::string kind;               // the command whose step it is
    std::string part;               // the first part that differs, if any
    std::vector<std::string> lines; // the differing lines
    std::string message;            // what a message box said
    size_t action = 0;              // where in the sequence
    // The same fault: the same kind, and the same part but for its number
    // (the sheets' parts are numbered as they stand).
    bool SameAs(const Divergence& other) const;
};

// What each kind did in a sequence: given, changed the workbook, undone,
// redone, and the faults met.
struct KindCount {
    long given = 0, changed = 0, undone = 0, redone = 0;
    std::map<Fault, long> faults;
};

struct Outcome {
    std::vector<Action> actions;         // as given
    std::vector<Divergence> divergences; // the last one ends the sequence unless the list was only cleared
    std::map<std::string, KindCount> kinds;
    long unaccounted = 0; // steps left after Undo of all that the sequence did not count
    std::vector<std::string> dismissed; // dialogs no kind answers, cancelled
};

class SweepTest;

// A kind of command: when it can be given (on the active sheet), how a random
// one is made and how it is given.
struct Kind {
    const char* name;
    std::function<bool(SweepTest&)> offered;
    std::function<Step(SweepTest&, std::mt19937&)> make;
    std::function<void(SweepTest&, const Step&)> give;
    int weight = 1; // how often it is picked against the others
};
const std::vector<Kind>& Kinds();
// A sheet's name as a formula writes it: 'Q''s data'.
std::string QuotedSheet(const std::string& sheet);
const Kind* KindNamed(const std::string& name);

class SweepTest : public UndoTest {
public:
    // Opens the fixture, closing a workbook opened before.
    void OpenFixture(const Fixture& fixture);
    // A random sequence of `seed` on the fixture just opened.
    Outcome RunRandom(unsigned seed);
    // The actions given again on the fixture, opened afresh.
    Outcome Replay(const Fixture& fixture, const std::vector<Action>& actions);
    // The fewest actions of `outcome` found that still show `divergence`,
    // within `trials` replays.
    std::vector<Action> Minimise(const Fixture& fixture, const Outcome& outcome, const Divergence& divergence,
                                 int trials);

    // For the kinds.
    qelxl::Workbook& Book() { return app.ActiveWorkbook(); }
    using UndoTest::Area;
    using UndoTest::PressKeys;
    using UndoTest::Press;
    // Clicks the tab of `sheet`; false when it has none (hidden or gone).
    bool ShowSheet(const std::string& sheet);
    // The command of the window or the add-in, run as its menu entry runs it.
    void Run(const std::string& id);
    // The answers to the boxes of the command being given: a kind queues
    // those its command asks for here, so that a box no kind answers (a
    // refusal's) is told apart, answered by default.
    qel::msgbox::Script& Answers() { return *answers_; }
    // The shown sheets' names, in tab order.
    std::vector<std::string> ShownSheets();
    // The method worksheet kind of the active sheet (a qelWorksheetType), or 0.
    long MethodKind();
    // A block on the active sheet near its cells: up to `rows` by `columns`.
    std::string Block(std::mt19937& random, long rows, long columns);
    std::string Cell(std::mt19937& random) { return Block(random, 1, 1); }

private:
    struct Model;
    // Gives one action and checks the save after it; a divergence is added
    // to `out`. False once the sequence cannot go on.
    bool Give(const Action& action, Model& model, Outcome& out);
    using Diverge = std::function<void(Fault, const std::string& kind, std::vector<std::string> lines,
                                       std::string message)>;
    bool GiveCommand(const Action& action, size_t index, Model& model, Outcome& out, const Diverge& diverge);
    bool GiveUndo(bool undoing, const std::string& kind, size_t index, Model& model, Outcome& out,
                  const Diverge& diverge);
    std::vector<std::string> Compare(const SavedParts& expected, const SavedParts& now);
    SavedParts SaveNow();
    std::string UndoLabel();

    Fixture fixture_{};
    int saves_ = 0;
    qel::msgbox::Script* answers_ = nullptr;
};

} // namespace windowtest::sweep
