// Scripts of user actions run against the main window without a person:
// cells typed, menus chosen, message boxes, input boxes and file dialogs
// answered, dialogs and tool windows driven by their controls' names, shapes
// clicked, expectations on cells, names, protection, shapes and the
// stand-ins' calls, screenshots taken. Every action goes through the
// catalogue and the user's entry path, as a person's would.
//
// One step per line: a command word and its arguments, separated by blanks;
// an argument with blanks is written between double quotes (\" inside one).
// Lines starting with # are comments. The whole file is read before anything
// runs: a line the runner does not understand stops it with the line's number.
#pragma once

#include <QChar>
#include <Qt>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qelWorkbench::app {

class MainWindow;
namespace scenario {
struct RunState;
}

// The key a person presses for a character on a US keyboard: capitals and
// the shifted symbols ( ) * + : " and the like with Shift held, a character
// the keyboard has no key for as an unknown key with its text.
struct TypedKey {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};
TypedKey KeyForCharacter(QChar c);

struct ScenarioLine {
    int number = 0;
    std::vector<std::string> words; // the command word first
};

// A line the runner does not understand, or a failed step: "file:line: what".
struct ScenarioError {
    int line = 0;
    std::string message;
};

// Reads a scenario; raises ScenarioError for the first line it does not
// understand (an unknown command, a wrong number of arguments, an unclosed
// quote).
std::vector<ScenarioLine> ParseScenario(const std::string& text);

// The commands a scenario may use, one line of help each.
const std::vector<std::pair<std::string, std::string>>& ScenarioCommands();

class ScenarioRunner {
public:
    // Paths in the script are taken relative to `workDir`, where screenshots go
    // too; reference tables relative to `sourceDir`, the script's own folder.
    ScenarioRunner(MainWindow& window, std::filesystem::path workDir, std::filesystem::path sourceDir = {});
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Runs the lines in order and stops at the first that fails. Afterwards
    // the run also fails when an error was reported ("Exception" or "User
    // input error" boxes) or an answer queued for a box, a file dialog or a
    // dialog was not used.
    void Run(const std::vector<ScenarioLine>& lines);

private:
    std::unique_ptr<scenario::RunState> state_;
};

// Runs the scenario file: 0 when it passed, 1 when a step failed, 2 when a
// line was not understood (nothing ran). Messages go to standard error.
int RunScenarioFile(MainWindow& window, const std::filesystem::path& file, const std::filesystem::path& workDir);

} // namespace qelWorkbench::app
