// The steps a scenario may use, in one table that the parser checks lines
// against and the runner runs, and the state the steps work on.
#pragma once

#include "ScenarioControls.h"

#include "qelWorkbench/app/Scenario.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QAction;

namespace qelWorkbench::app {
class MainWindow;
class SheetArea;
} // namespace qelWorkbench::app

namespace qelWorkbench::app::scenario {

// What a run keeps between its steps: the window, the answers queued for
// boxes, file dialogs, dialogs and pop-up menus, and what steps wait for.
struct RunState {
    MainWindow* window;
    std::filesystem::path workDir;
    std::filesystem::path sourceDir; // the scenario file's folder, where its reference tables are
    qel::msgbox::Script boxes;
    qelcommon::FileDialogScript files;
    size_t boxCursor = 0;
    std::set<size_t> expectedBoxes; // boxes an expect-box step asked for, by their place in Shown()
    struct QueuedDialog {
        std::string name;
        std::vector<std::vector<std::string>> actions;
    };
    std::deque<QueuedDialog> dialogs;
    // A dialog taken from the queue, with its actions not done yet. The
    // actions run from a timer of their own, so that the watch goes on in an
    // event loop an action starts: one that shows its dialog again, modal
    // (the How sort's click), leaves the rest to be done there, and a dialog
    // that an action opens is answered from the queue. Innermost last.
    struct Acting {
        QPointer<QWidget> dialog;
        std::string name;
        std::deque<std::vector<std::string>> actions;
        int level = -1;         // the depth of event loops the action in hand runs at; -1: none in hand
        bool scheduled = false; // its actions are due from the timer
    };
    std::vector<std::shared_ptr<Acting>> acting;
    std::deque<std::string> popupChoices; // entries to choose from the next pop-up menus
    // Pop-up menus the keys opened, left to the keys that follow; while a
    // key is pressed, any menu it opens is its own.
    std::vector<QPointer<QWidget>> keyMenus;
    bool keying = false;
    int keyLevel = 0; // the depth of event loops a key is pressed at
    // The scenario's lines and the next to run: a menu a key opened in an
    // event loop of its own (the right-click menu of Shift+F10) takes the
    // lines that follow from within that loop, until it closes.
    const std::vector<ScenarioLine>* lines = nullptr;
    std::size_t nextLine = 0;
    bool inKeyMenu = false;
    std::string menuPicture;              // where the next pop-up menu is pictured over the window
    std::optional<Failure> asyncFailure;  // a failure met while a dialog ran
    QTimer watcher;
    std::vector<std::string> pendingLong; // the step a long command runs meanwhile
    // Steps waiting for a moment of a running command: a tool window's label
    // reading a text (or, for a text ending in "*", beginning with what comes
    // before it). Looked at on every pass of the event loop, so also at each
    // yield of a command that runs.
    struct During {
        std::string window, label, text;
        std::vector<std::string> step;
        bool done = false;
    };
    std::vector<During> during;
    QTimer duringTimer;
    bool inDuring = false;
    std::map<std::string, qel::Variant> remembered; // values kept by "remember"

    explicit RunState(MainWindow& w, std::filesystem::path dir);
    // Runs the waiting steps whose moment has come.
    void WatchDuring();
    SheetArea& Area();
    qelxl::Application& App();
    std::string Path(const std::string& p) const;
    // Dialogs and pop-up menus opened by a step are answered from the queues.
    void Watch();
    // Does the actions left of `dialog`, one after the other.
    void DoActions(const std::shared_ptr<Acting>& dialog);
    // Lets the events of a step run; a failure met meanwhile is the step's.
    void Settle();
    qelxl::Worksheet& ActiveSheet();
    // "J9" on the active sheet, or "'Sheet name'!J9".
    qelxl::Range Cell(const std::string& ref);
    // MENU > CAPTION ("Sheet > Hide" in a submenu) chosen as a person does:
    // the menu bar's title clicked, the menu shown, each entry clicked in
    // turn, the command run from the menu; `refused`: the entry disabled or
    // its command refused.
    void ChooseFromMenuBar(const std::string& menuTitle, const std::string& caption, bool refused = false);
    // A click of the left button on `w` at `at`, as the windowing system
    // hands a person's click over.
    void Click(QWidget& w, QPoint at);
    // Whether `menu` is the menu bar's or one of its submenus.
    bool OfMenuBar(const QWidget& menu) const;
    // A key event goes where a person's would: to the widget with the
    // keyboard focus at that moment.
    QWidget* KeyTarget();
    // A person's click on a control of the main window: the window takes the
    // keyboard back from a window beside it, and the control the focus.
    void Focus(QWidget& control);
    // A person's keys reach the program only while one of its windows is
    // active: the main window is made so when none is.
    void TakeKeyboard();
    void Activate();
    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {});
    void Key(int key, Qt::KeyboardModifiers mods, const QString& text = {});
    // The keys of the text, Shift pressed and let go around a capital or a
    // shifted symbol, as a person types them.
    void Keys(const std::string& text);
    void PressKey(const std::string& name);
    void Screenshot(const std::string& file);
    QWidget* ToolWindow(const std::string& name);
};

using Args = std::vector<std::string>; // the words after the step's own

struct Step {
    std::string_view name;
    std::size_t minArgs, maxArgs;
    std::string_view help;
    void (*action)(RunState&, const Args&);
    // The words from this one on (counting the step's own as 0) are a step
    // of their own, run later; 0: none.
    std::size_t innerStepAt = 0;
};

inline constexpr std::size_t kMany = 64;

std::span<const Step> Steps();
const Step* FindStep(std::string_view name);
// Runs `words` (a step's name and its arguments) as its step.
void RunStep(RunState& s, const std::vector<std::string>& words);

} // namespace qelWorkbench::app::scenario
