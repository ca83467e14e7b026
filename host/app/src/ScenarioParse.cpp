// Reading scenario files: words, quotes and the commands with their counts.
#include "qelWorkbench/app/Scenario.h"

namespace qelWorkbench::app {

namespace {

struct Arity {
    size_t min, max; // arguments after the command word
};

// The commands, their argument counts and their help line.
struct CommandInfo {
    const char* name;
    Arity arity;
    const char* help;
};

constexpr size_t kMany = 64;

const CommandInfo kCommands[] = {
    {"new", {0, 0}, "File > New"},
    {"open", {1, 1}, "File > Open, the file dialog answered with PATH"},
    {"save", {0, 0}, "File > Save"},
    {"save-as", {1, 1}, "File > Save As, answered with PATH"},
    {"close", {0, 0}, "File > Close"},
    {"file", {1, 1}, "answer the next file dialog with PATH"},
    {"file-cancel", {0, 0}, "cancel the next file dialog"},
    {"answer", {1, 1}, "answer the next message box: OK, Cancel, Yes, No, Retry, Abort, Ignore"},
    {"input", {1, 1}, "answer the next input box with TEXT"},
    {"input-cancel", {0, 0}, "cancel the next input box"},
    {"menu", {2, 2}, "choose MENU > CAPTION as the menus show it"},
    {"menu-refused", {2, 2}, "choose MENU > CAPTION and expect the command refused"},
    {"long-command",
     {1, kMany},
     "run a command that yields to the event loop; the step after the word runs while it does"},
    {"during",
     {4, kMany},
     "while the commands that follow run: once the label LABEL of tool window WINDOW reads TEXT, run STEP"},
    {"tab", {1, 1}, "click the tab of sheet NAME"},
    {"rename-sheet", {1, 1}, "rename the active sheet to NAME through its tab"},
    {"select", {1, 1}, "select the cells of an address"},
    {"type", {2, 2}, "select CELL, type TEXT with the keys (Shift for capitals and symbols) and press Enter"},
    {"keys", {1, 1}, "type TEXT with the keys into whatever has the keyboard focus"},
    {"key",
     {1, 1},
     "press a key: Enter, Tab, Escape, Delete, F2, F9, Up, Down, Left, Right, Ctrl+C, Ctrl+X, Ctrl+V"},
    {"formula-bar", {2, 2}, "select CELL, write TEXT into the formula bar and press Enter"},
    {"pick", {2, 2}, "open CELL's list and choose ENTRY"},
    {"click", {1, 1}, "click SHAPE"},
    {"right-click", {2, 2}, "right-click SHAPE and choose ENTRY from its list (- for none offered)"},
    {"hover", {1, 1}, "rest the mouse on CELL"},
    {"dialog",
     {2, kMany},
     "the next dialog NAME: actions \"set CHILD VALUE\", \"click CHILD\", \"expect CHILD VALUE\", "
     "\"tick TREE KEY\" (\\n: a line break in a text box; a date as YYYY-MM-DD; a list view's item or a "
     "tab by its text)"},
    {"window",
     {2, 4},
     "in the open tool window NAME: set CHILD VALUE (\\n for a line break in a text box), click CHILD, "
     "close"},
    {"zoom", {1, 1}, "View > Zoom PERCENT"},
    {"freeze", {1, 1}, "freeze panes at CELL (or off)"},
    {"reset-calls", {0, 0}, "forget the stand-ins' calls so far"},
    {"expect-value", {2, 2}, "CELL holds VALUE (\\n for a line break)"},
    {"expect-near", {3, 3}, "CELL holds a number within TOLERANCE of VALUE"},
    {"remember", {2, 2}, "keep the value of CELL under NAME"},
    {"expect-remembered", {2, 2}, "CELL holds exactly the value kept under NAME"},
    {"expect-text", {2, 2}, "CELL shows TEXT"},
    {"expect-formula", {2, 2}, "CELL's formula is TEXT"},
    {"expect-merged", {1, 2}, "ADDRESS is one merged cell (CELL ADDRESS: CELL lies in that block)"},
    {"expect-name", {2, 2}, "the active sheet's hidden NAME refers to FORMULA (- for no such name)"},
    {"expect-name-count", {1, 1}, "the active sheet has N hidden names"},
    {"expect-fill", {2, 2}, "CELL's fill is COLOUR (red + 256 green + 65536 blue)"},
    {"expect-protected", {1, 2}, "the active sheet (or SHEET) is protected: none, full or ui-only"},
    {"expect-sheet", {1, 1}, "the active sheet is NAME"},
    {"expect-sheets", {1, kMany}, "the active workbook's sheets, in order"},
    {"expect-title", {1, 1}, "the window's title"},
    {"expect-box", {2, 2}, "a message box TITLE with PROMPT (\\n for a line break) was shown since the last one expected"},
    {"expect-no-box", {0, 0}, "no message box was shown since the last box expected (input boxes aside)"},
    {"expect-calls", {1, kMany}, "the stand-ins' calls starting with PREFIX since reset-calls, in order"},
    {"expect-enabled", {2, 2}, "catalogue entry ID is enabled: yes or no"},
    {"expect-caption", {2, 2}, "catalogue entry ID reads CAPTION"},
    {"expect-toolbar", {2, 2}, "toolbar BAR is shown or hidden"},
    {"expect-shape", {3, 3}, "SHAPE's PROPERTY (text, outline, exists, visible) is VALUE"},
    {"expect-saved", {1, 1}, "the active workbook is saved: yes or no"},
    {"expect-window", {2, 2}, "tool window NAME is open or closed"},
    {"expect-workbooks", {0, kMany}, "the open workbooks, in order (none: no workbook is open)"},
    {"screenshot", {1, 1}, "a picture of the window (and its tool windows) into FILE"},
};

} // namespace

const std::vector<std::pair<std::string, std::string>>& ScenarioCommands() {
    static const std::vector<std::pair<std::string, std::string>> list = [] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const CommandInfo& c : kCommands)
            out.emplace_back(c.name, c.help);
        return out;
    }();
    return list;
}

namespace {

std::vector<std::string> Words(const std::string& line, int number) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                word += line[i++];
            }
            if (!closed) throw ScenarioError{number, "a quote is not closed"};
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

void Check(const std::vector<std::string>& words, int number) {
    for (const CommandInfo& c : kCommands) {
        if (words[0] != c.name) continue;
        size_t args = words.size() - 1;
        if (args < c.arity.min || args > c.arity.max)
            throw ScenarioError{number,
                                "'" + words[0] + "' takes " +
                                    (c.arity.min == c.arity.max ? std::to_string(c.arity.min)
                                                                : std::to_string(c.arity.min) + " or more") +
                                    " argument(s), got " + std::to_string(args)};
        if (words[0] == "long-command") {
            // The step it runs meanwhile must be one the runner knows.
            Check(std::vector<std::string>(words.begin() + 1, words.end()), number);
        }
        if (words[0] == "during") Check(std::vector<std::string>(words.begin() + 4, words.end()), number);
        return;
    }
    throw ScenarioError{number, "unknown command '" + words[0] + "'"};
}

} // namespace

std::vector<ScenarioLine> ParseScenario(const std::string& text) {
    std::vector<ScenarioLine> lines;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        ++number;
        start = end + 1;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> words = Words(line, number);
        Check(words, number);
        lines.push_back({number, std::move(words)});
        if (end == text.size()) break;
    }
    return lines;
}

} // namespace qelWorkbench::app
