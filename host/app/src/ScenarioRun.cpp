// Running scenario steps against the main window.
#include "qelWorkbench/app/Scenario.h"

#include "qelWorkbench/Fakes.h"
#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/gui/list_view.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/tree_view.h"
#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include "QtStrings.h"
#include "ScenarioControls.h"
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace qelWorkbench::app {

using scenario::Act;
using scenario::AnswerCode;
using scenario::Fail;
using scenario::Failure;
using scenario::Plain;
using scenario::SplitAction;
using scenario::Unescaped;
using scenario::YesNo;

TypedKey KeyForCharacter(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z') return {Qt::Key_A + (u - 'a'), Qt::NoModifier};
    if (u >= 'A' && u <= 'Z') return {Qt::Key_A + (u - 'A'), Qt::ShiftModifier};
    // Digits and the unshifted symbols are their own keys; Qt names each
    // printable ASCII character's key by its code.
    static const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    if (u >= 0x20 && u < 0x7F) return {u, shifted.contains(c) ? Qt::ShiftModifier : Qt::NoModifier};
    return {Qt::Key_unknown, Qt::NoModifier};
}

struct ScenarioRunner::State {
    MainWindow* window;
    std::filesystem::path workDir;
    qel::msgbox::Script boxes;
    qelcommon::FileDialogScript files;
    size_t boxCursor = 0;
    struct QueuedDialog {
        std::string name;
        std::vector<std::vector<std::string>> actions;
    };
    std::deque<QueuedDialog> dialogs;
    std::deque<std::string> popupChoices; // entries to choose from the next pop-up menus
    std::optional<Failure> asyncFailure;  // a failure met while a dialog ran
    QTimer watcher;
    std::map<std::string, std::function<void(const std::vector<std::string>&)>> steps;
    std::vector<std::string> pendingLong; // the step a long command runs meanwhile
    // Steps waiting for a moment of a running command: a tool window's label
    // reading a text. Looked at on every pass of the event loop, so also at
    // each yield of a command that runs.
    struct During {
        std::string window, label, text;
        std::vector<std::string> step;
        bool done = false;
    };
    std::vector<During> during;
    QTimer duringTimer;
    bool inDuring = false;
    std::map<std::string, qel::Variant> remembered;

    explicit State(MainWindow& w, std::filesystem::path dir) : window(&w), workDir(std::move(dir)) {
        watcher.setInterval(15);
        QObject::connect(&watcher, &QTimer::timeout, [this] { Watch(); });
        watcher.start();
        duringTimer.setInterval(0);
        QObject::connect(&duringTimer, &QTimer::timeout, [this] { WatchDuring(); });
    }

    void WatchDuring() {
        if (inDuring) return;
        bool waiting = false;
        for (During& d : during) {
            if (d.done) continue;
            QWidget* tool = ToolWindow(d.window);
            auto* label = tool && tool->isVisible() ? tool->findChild<QLabel*>(Q(d.label)) : nullptr;
            if (!label || label->text().toStdString() != d.text) {
                waiting = true;
                continue;
            }
            d.done = true;
            inDuring = true;
            try {
                steps.at(d.step[0])(std::vector<std::string>(d.step.begin() + 1, d.step.end()));
            } catch (const Failure& f) {
                asyncFailure = Failure{"during '" + d.text + "': " + f.message};
            }
            inDuring = false;
        }
        if (!waiting) duringTimer.stop();
    }

    SheetArea& Area() { return window->Area(); }
    qelxl::Application& App() { return window->App(); }

    std::string Path(const std::string& p) const {
        std::filesystem::path path(p);
        return (path.is_absolute() ? path : workDir / path).string();
    }

    // Dialogs and pop-up menus opened by a step are answered from the queues.
    void Watch() {
        QMenu* menu = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible() && m->parentWidget()) menu = m;
        if (menu) {
            if (popupChoices.empty()) {
                asyncFailure = Failure{"a menu opened that the scenario did not expect"};
                menu->close();
                return;
            }
            std::string choice = popupChoices.front();
            popupChoices.pop_front();
            for (QAction* a : menu->actions())
                if (Plain(a->text()).toStdString() == choice) {
                    menu->setActiveAction(a);
                    a->trigger();
                    menu->close();
                    return;
                }
            std::string offered;
            for (QAction* a : menu->actions())
                offered += " '" + Plain(a->text()).toStdString() + "'";
            asyncFailure = Failure{"the menu offers no '" + choice + "' (it offers" + offered + ")"};
            menu->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (dialogs.empty() || dialogs.front().name != modal->objectName().toStdString()) {
            asyncFailure = Failure{"dialog '" + modal->objectName().toStdString() + "' opened unexpected"};
            modal->close();
            return;
        }
        QueuedDialog d = dialogs.front();
        dialogs.pop_front();
        try {
            for (const auto& action : d.actions)
                Act(*modal, action);
        } catch (const Failure& f) {
            asyncFailure = Failure{"in dialog " + d.name + ": " + f.message};
            modal->close();
        }
    }

    void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (asyncFailure) {
            Failure f = *asyncFailure;
            asyncFailure.reset();
            throw f;
        }
    }

    qelxl::Worksheet& ActiveSheet() {
        try {
            return App().ActiveSheet();
        } catch (const qel::Error&) {
            Fail("no sheet is active");
        }
    }

    // "J9" on the active sheet, or "'Sheet name'!J9".
    qelxl::Range Cell(const std::string& ref) {
        size_t bang = ref.rfind('!');
        qelxl::Worksheet* ws = &ActiveSheet();
        std::string address = ref;
        if (bang != std::string::npos) {
            std::string name = ref.substr(0, bang);
            if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
                name = name.substr(1, name.size() - 2);
            ws = ws->Parent().Worksheets().Find(name);
            if (!ws) Fail("no sheet '" + name + "'");
            address = ref.substr(bang + 1);
        }
        try {
            return ws->Range(address);
        } catch (const qel::Error&) {
            Fail("no cell '" + ref + "'");
        }
    }

    QAction* MenuAction(const std::string& menuTitle, const std::string& caption) {
        QMenu* menu = window->Menu(Q(menuTitle));
        if (!menu) Fail("no menu '" + menuTitle + "'");
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (Plain(a->text()).toStdString() == caption) return a;
        Fail("menu '" + menuTitle + "' has no entry '" + caption + "'");
    }

    // A key event goes where a person's would: to the widget with the
    // keyboard focus at that moment.
    QWidget* KeyTarget() {
        if (QWidget* focus = QApplication::focusWidget()) return focus;
        if (QWidget* focus = window->focusWidget()) return focus;
        return &Area();
    }

    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
        QKeyEvent event(type, key, mods, text);
        QApplication::sendEvent(KeyTarget(), &event);
    }

    void Key(int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
        Send(QEvent::KeyPress, key, mods, text);
        Send(QEvent::KeyRelease, key, mods, text);
    }

    // The keys of the text, Shift pressed and let go around a capital or a
    // shifted symbol, as a person types them.
    void Keys(const std::string& text) {
        for (QChar c : Q(text)) {
            const TypedKey k = KeyForCharacter(c);
            const bool shift = k.modifiers & Qt::ShiftModifier;
            if (shift) Send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            Key(k.key, k.modifiers, QString(c));
            if (shift) Send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        }
    }

    void PressKey(const std::string& name) {
        const std::map<std::string, std::pair<int, Qt::KeyboardModifiers>> keys = {
            {"Enter", {Qt::Key_Return, Qt::NoModifier}},  {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
            {"Escape", {Qt::Key_Escape, Qt::NoModifier}}, {"Delete", {Qt::Key_Delete, Qt::NoModifier}},
            {"F2", {Qt::Key_F2, Qt::NoModifier}},         {"F9", {Qt::Key_F9, Qt::NoModifier}},
            {"Up", {Qt::Key_Up, Qt::NoModifier}},         {"Down", {Qt::Key_Down, Qt::NoModifier}},
            {"Left", {Qt::Key_Left, Qt::NoModifier}},     {"Right", {Qt::Key_Right, Qt::NoModifier}},
            {"Ctrl+C", {Qt::Key_C, Qt::ControlModifier}}, {"Ctrl+X", {Qt::Key_X, Qt::ControlModifier}},
            {"Ctrl+V", {Qt::Key_V, Qt::ControlModifier}},
        };
        auto it = keys.find(name);
        if (it == keys.end()) Fail("no such key '" + name + "'");
        // The edit shortcuts belong to the window's Edit menu.
        if (name == "Ctrl+C") return window->Copy();
        if (name == "Ctrl+X") return window->Cut();
        if (name == "Ctrl+V") return window->Paste();
        if (name == "F9" && !Area().Editing()) {
            // The F9 shortcut of an enabled Calculate entry, else the sheet area.
            if (QAction* calc = window->CommandAction("Tavrin.Calculate"); calc && calc->isEnabled())
                return calc->trigger();
        }
        Key(it->second.first, it->second.second);
    }

    void Screenshot(const std::string& file) {
        // Windows that repaint at most so often (a running optimisation's
        // status line) have caught up after a few hundredths of a second.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 60)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents(); // the timers due by now
        QPixmap shot = window->grab();
        QPainter p(&shot);
        // Tool windows and dialogs of the window, where they stand over it.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == window || !w->isVisible() || w->parentWidget() != window) continue;
            QPoint at = w->geometry().topLeft() - window->geometry().topLeft();
            QPixmap part = w->grab();
            p.fillRect(QRect(at - QPoint(1, 21), part.size() + QSize(2, 22)), QColor(70, 90, 130));
            p.setPen(Qt::white);
            p.drawText(QRect(at - QPoint(-6, 20), QSize(part.width() - 6, 18)), Qt::AlignVCenter,
                       w->windowTitle());
            p.drawPixmap(at, part);
        }
        p.end();
        std::filesystem::create_directories(std::filesystem::path(Path(file)).parent_path());
        if (!shot.save(Q(Path(file)))) Fail("cannot write " + Path(file));
    }

    QWidget* ToolWindow(const std::string& name) {
        if (QWidget* w = window->findChild<QWidget*>(Q(name)); w && w->isWindow()) return w;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().toStdString() == name) return w;
        return nullptr;
    }
};

ScenarioRunner::ScenarioRunner(MainWindow& window, std::filesystem::path workDir)
    : state_(std::make_unique<State>(window, std::move(workDir))) {
    State& s = *state_;
    auto& steps = s.steps;
    MainWindow& w = window;

    steps["new"] = [&](const auto&) { w.NewWorkbook(); };
    steps["open"] = [&](const auto& a) {
        s.files.Choose({Q(s.Path(a[0]))});
        if (!w.Open()) Fail("nothing was opened from " + a[0]);
    };
    steps["save"] = [&](const auto&) {
        if (!w.Save()) Fail("the workbook was not saved");
    };
    steps["save-as"] = [&](const auto& a) {
        s.files.Choose({Q(s.Path(a[0]))});
        if (!w.SaveAs()) Fail("the workbook was not saved as " + a[0]);
    };
    steps["close"] = [&](const auto&) { w.CloseWorkbook(); };
    steps["file"] = [&](const auto& a) { s.files.Choose({Q(s.Path(a[0]))}); };
    steps["file-cancel"] = [&](const auto&) { s.files.Cancel(); };
    steps["answer"] = [&](const auto& a) { s.boxes.Answer(AnswerCode(a[0])); };
    steps["input"] = [&](const auto& a) { s.boxes.Input(a[0]); };
    steps["input-cancel"] = [&](const auto&) { s.boxes.CancelInput(); };
    steps["menu"] = [&](const auto& a) {
        QAction* action = s.MenuAction(a[0], a[1]);
        if (!action->isEnabled()) Fail("'" + a[0] + " > " + a[1] + "' is disabled");
        const std::string id = action->objectName().toStdString();
        if (w.CommandAction(id) == action) {
            if (!w.RunCommand(id)) Fail("'" + a[1] + "' was refused");
        } else {
            action->trigger();
        }
    };
    steps["menu-refused"] = [&](const auto& a) {
        QAction* action = s.MenuAction(a[0], a[1]);
        const std::string id = action->objectName().toStdString();
        if (w.CommandAction(id) != action) Fail("'" + a[1] + "' is no command of the add-in");
        if (w.RunCommand(id)) Fail("'" + a[1] + "' ran while another command ran");
    };
    steps["long-command"] = [&](const auto& a) {
        const CommandEntry* existing = w.GetAddin().GetCatalogue().Find("Scenario.LongCommand");
        if (!existing) {
            CommandEntry e;
            e.id = e.member = "Scenario.LongCommand";
            e.caption = "Long Command";
            e.call = [&s](CommandContext&) {
                // Yields as the optimiser does; meanwhile the scenario's step runs.
                std::vector<std::string> step = std::exchange(s.pendingLong, {});
                bool done = false;
                QTimer::singleShot(0, [&] {
                    try {
                        s.steps.at(step[0])(std::vector<std::string>(step.begin() + 1, step.end()));
                    } catch (const Failure& f) {
                        s.asyncFailure = f;
                    }
                    done = true;
                });
                while (!done)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            };
            w.GetAddin().GetCatalogue().Add(std::move(e));
        }
        s.pendingLong = a;
        if (!w.RunCommand("Scenario.LongCommand")) Fail("the long command did not run");
    };
    steps["during"] = [&](const auto& a) {
        s.during.push_back({a[0], a[1], a[2], std::vector<std::string>(a.begin() + 3, a.end())});
        s.duringTimer.start();
    };
    steps["tab"] = [&](const auto& a) {
        for (int i = 0; i < w.Tabs()->count(); ++i)
            if (w.Tabs()->tabText(i).toStdString() == a[0]) {
                w.ActivateTab(i);
                return;
            }
        Fail("no tab '" + a[0] + "'");
    };
    steps["rename-sheet"] = [&](const auto& a) {
        s.boxes.Input(a[0]);
        w.RenameSheet();
    };
    steps["select"] = [&](const auto& a) {
        s.Cell(a[0]);
        s.Area().SelectAddress(a[0].substr(a[0].rfind('!') == std::string::npos ? 0 : a[0].rfind('!') + 1));
    };
    steps["type"] = [&](const auto& a) {
        s.Area().setFocus();
        s.Area().SelectAddress(a[0]);
        s.Keys(a[1]);
        s.PressKey("Enter");
    };
    steps["keys"] = [&](const auto& a) { s.Keys(a[0]); };
    steps["key"] = [&](const auto& a) { s.PressKey(a[0]); };
    steps["formula-bar"] = [&](const auto& a) {
        s.Area().SelectAddress(a[0]);
        w.FormulaBar()->setText(Q(a[1]));
        emit w.FormulaBar()->returnPressed();
    };
    steps["pick"] = [&](const auto& a) {
        s.Area().SelectAddress(a[0]);
        QRect button = s.Area().DropDownButton();
        if (button.isEmpty()) Fail(a[0] + " has no list");
        s.popupChoices.push_back(a[1]);
        QMouseEvent press(QEvent::MouseButtonPress, button.center(),
                          s.Area().viewport()->mapToGlobal(button.center()), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(s.Area().viewport(), &press);
    };
    auto mouse = [&](QPoint at, Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, at, s.Area().viewport()->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(s.Area().viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, s.Area().viewport()->mapToGlobal(at), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(s.Area().viewport(), &release);
    };
    steps["click"] = [&, mouse](const auto& a) {
        std::optional<QPoint> at = s.Area().ShapeCenter(a[0]);
        if (!at) Fail("shape '" + a[0] + "' cannot be clicked (missing, hidden or covered)");
        mouse(*at, Qt::LeftButton);
    };
    steps["right-click"] = [&, mouse](const auto& a) {
        std::optional<QPoint> at = s.Area().ShapeCenter(a[0]);
        if (!at) Fail("shape '" + a[0] + "' cannot be clicked (missing, hidden or covered)");
        if (a[1] != "-") s.popupChoices.push_back(a[1]);
        mouse(*at, Qt::RightButton);
        s.Settle();
        if (!s.popupChoices.empty()) {
            s.popupChoices.clear();
            Fail("right-clicking '" + a[0] + "' offered no list");
        }
    };
    steps["hover"] = [&](const auto& a) {
        qelxl::Range cell = s.Cell(a[0]);
        s.Area().HoverAt(s.Area().CellCenter(cell.Row(), cell.Column()));
        if (!s.Area().HoveredCell()) Fail(a[0] + " shows no comment");
    };
    steps["dialog"] = [&](const auto& a) {
        State::QueuedDialog d{a[0], {}};
        for (size_t i = 1; i < a.size(); ++i)
            d.actions.push_back(SplitAction(a[i]));
        s.dialogs.push_back(std::move(d));
    };
    steps["window"] = [&](const auto& a) {
        QWidget* tool = s.ToolWindow(a[0]);
        if (!tool || !tool->isVisible()) Fail("window '" + a[0] + "' is not open");
        Act(*tool, std::vector<std::string>(a.begin() + 1, a.end()));
        // The user comes back to the main window.
        QCoreApplication::processEvents();
        w.Sync();
    };
    steps["zoom"] = [&](const auto& a) {
        w.App().ActiveWindow().SetZoom(std::stod(a[0]));
        s.Area().Refresh();
    };
    steps["freeze"] = [&](const auto& a) {
        qelxl::Window& win = w.App().ActiveWindow();
        if (a[0] == "off") {
            win.SetFreezePanes(false);
            win.SetSplitRow(0);
            win.SetSplitColumn(0);
        } else {
            qelxl::Range cell = s.Cell(a[0]);
            win.SetSplitRow(cell.Row() - 1);
            win.SetSplitColumn(cell.Column() - 1);
            win.SetFreezePanes(true);
        }
        s.Area().Refresh();
    };
    steps["reset-calls"] = [&](const auto&) { fakes::Calls().Clear(); };
    steps["expect-value"] = [&](const auto& a) {
        qel::Variant v = s.Cell(a[0]).Value();
        std::optional<double> want = qel::ParseNumber(a[1]);
        if (v.IsDouble() && want) {
            if (std::fabs(v.AsDouble() - *want) > 1e-9 * std::max(1.0, std::fabs(*want)))
                Fail(a[0] + " holds " + qel::CStr(v) + ", expected " + a[1]);
            return;
        }
        std::string have = v.IsError() ? qel::CellErrorText(v.AsError()) : qel::CStr(v);
        if (have != Unescaped(a[1])) Fail(a[0] + " holds '" + have + "', expected '" + a[1] + "'");
    };
    steps["expect-merged"] = [&](const auto& a) {
        qelxl::Range cells = s.Cell(a[0]);
        std::string have = cells.MergeArea().Address(false, false);
        if (a.size() == 2) {
            if (have != a[1]) Fail(a[0] + " lies in the block " + have + ", expected " + a[1]);
        } else if (have != cells.Address(false, false)) {
            Fail(a[0] + " is not one merged cell (the first cell's is " + have + ")");
        }
    };
    steps["expect-near"] = [&](const auto& a) {
        qel::Variant v = s.Cell(a[0]).Value();
        std::optional<double> want = qel::ParseNumber(a[1]), tolerance = qel::ParseNumber(a[2]);
        if (!want || !tolerance) Fail("expect-near takes a number and a tolerance");
        if (!v.IsDouble() || std::fabs(v.AsDouble() - *want) > *tolerance)
            Fail(a[0] + " holds " + qel::CStr(v) + ", expected " + a[1] + " within " + a[2]);
    };
    steps["remember"] = [&](const auto& a) { s.remembered[a[0]] = s.Cell(a[1]).Value(); };
    steps["expect-remembered"] = [&](const auto& a) {
        auto it = s.remembered.find(a[0]);
        if (it == s.remembered.end()) Fail("nothing remembered as " + a[0]);
        qel::Variant v = s.Cell(a[1]).Value();
        if (!(v == it->second)) Fail(a[1] + " holds " + qel::CStr(v) + ", not " + qel::CStr(it->second));
    };
    steps["expect-text"] = [&](const auto& a) {
        std::string have = s.Cell(a[0]).Text();
        if (have != a[1]) Fail(a[0] + " shows '" + have + "', expected '" + a[1] + "'");
    };
    steps["expect-formula"] = [&](const auto& a) {
        std::string have = s.Cell(a[0]).Formula();
        if (have != a[1]) Fail(a[0] + " has the formula '" + have + "', expected '" + a[1] + "'");
    };
    steps["expect-name"] = [&](const auto& a) {
        const qelxl::Name* name = s.ActiveSheet().Names().Find(a[0]);
        if (a[1] == "-") {
            if (name) Fail("the sheet has the name " + a[0]);
            return;
        }
        if (!name) Fail("the sheet has no name " + a[0]);
        if (name->Visible()) Fail("the name " + a[0] + " is not hidden");
        if (name->RefersTo() != a[1])
            Fail(a[0] + " refers to '" + name->RefersTo() + "', expected '" + a[1] + "'");
    };
    steps["expect-name-count"] = [&](const auto& a) {
        qelxl::Names& names = s.ActiveSheet().Names();
        long have = 0;
        for (long i = 1; i <= names.Count(); ++i)
            have += names.Item(i).Visible() ? 0 : 1;
        if (std::to_string(have) != a[0])
            Fail("the sheet has " + std::to_string(have) + " hidden names, expected " + a[0]);
    };
    steps["expect-fill"] = [&](const auto& a) {
        std::optional<long> have = s.Cell(a[0]).Interior().Color();
        std::string text = have ? std::to_string(*have) : "mixed";
        if (text != a[1]) Fail(a[0] + "'s fill is " + text + ", expected " + a[1]);
    };
    steps["expect-protected"] = [&](const auto& a) {
        qelxl::Worksheet* ws = &s.ActiveSheet();
        if (a.size() == 2) {
            ws = ws->Parent().Worksheets().Find(a[1]);
            if (!ws) Fail("no sheet '" + a[1] + "'");
        }
        std::string have = !ws->ProtectContents() ? "none" : ws->ProtectionMode() ? "ui-only" : "full";
        if (have != a[0]) Fail(ws->GetName() + " is protected '" + have + "', expected '" + a[0] + "'");
    };
    steps["expect-sheet"] = [&](const auto& a) {
        if (s.ActiveSheet().GetName() != a[0])
            Fail("the active sheet is '" + s.ActiveSheet().GetName() + "'");
    };
    steps["expect-sheets"] = [&](const auto& a) {
        qelxl::Workbook& book = s.ActiveSheet().Parent();
        std::vector<std::string> have;
        for (long i = 1; i <= book.Worksheets().Count(); ++i)
            have.push_back(book.Worksheets().Item(i).GetName());
        if (have != a) {
            std::string list;
            for (const std::string& n : have)
                list += " '" + n + "'";
            Fail("the sheets are" + list);
        }
    };
    steps["expect-workbooks"] = [&](const auto& a) {
        std::vector<std::string> have;
        for (long i = 1; i <= w.App().Workbooks().Count(); ++i)
            have.push_back(w.App().Workbooks().Item(i).GetName());
        if (have != a) Fail("other workbooks are open");
    };
    steps["expect-title"] = [&](const auto& a) {
        if (w.windowTitle().toStdString() != a[0])
            Fail("the title is '" + w.windowTitle().toStdString() + "'");
    };
    steps["expect-box"] = [&](const auto& a) {
        const auto& shown = s.boxes.Shown();
        for (size_t i = s.boxCursor; i < shown.size(); ++i)
            if (shown[i].request.title == a[0] && shown[i].request.prompt == Unescaped(a[1])) {
                s.boxCursor = i + 1;
                return;
            }
        std::string seen;
        for (size_t i = s.boxCursor; i < shown.size(); ++i)
            seen += " [" + shown[i].request.title + ": " + shown[i].request.prompt + "]";
        Fail("no box '" + a[0] + ": " + a[1] + "' (shown:" + (seen.empty() ? " none" : seen) + ")");
    };
    steps["expect-no-box"] = [&](const auto&) {
        const auto& shown = s.boxes.Shown();
        for (size_t i = s.boxCursor; i < shown.size(); ++i)
            if (shown[i].request.kind == qel::msgbox::Kind::Message)
                Fail("a box was shown: " + shown[i].request.title + ": " + shown[i].request.prompt);
        s.boxCursor = shown.size();
    };
    steps["expect-calls"] = [&](const auto& a) {
        std::vector<std::string> have = fakes::Calls().Of(a[0]);
        std::vector<std::string> want(a.begin() + 1, a.end());
        if (have != want) {
            std::string list;
            for (const std::string& c : have)
                list += " " + c;
            Fail("the calls of " + a[0] + " were:" + (list.empty() ? " none" : list));
        }
    };
    auto entry = [&](const std::string& id) -> QAction* {
        QAction* action = w.CommandAction(id);
        if (!action) Fail("no catalogue entry " + id);
        return action;
    };
    steps["expect-enabled"] = [&, entry](const auto& a) {
        if (entry(a[0])->isEnabled() != YesNo(a[1]))
            Fail(a[0] + (YesNo(a[1]) ? " is disabled" : " is enabled"));
    };
    steps["expect-caption"] = [&, entry](const auto& a) {
        std::string have = Plain(entry(a[0])->text()).toStdString();
        if (have != a[1]) Fail(a[0] + " reads '" + have + "'");
    };
    steps["expect-toolbar"] = [&](const auto& a) {
        QToolBar* bar = w.Toolbar(a[0]);
        if (!bar) Fail("no toolbar " + a[0]);
        bool want = a[1] == "shown";
        if (!want && a[1] != "hidden") Fail("expected shown or hidden");
        if (bar->isVisible() != want) Fail("toolbar " + a[0] + (want ? " is hidden" : " is shown"));
    };
    steps["expect-shape"] = [&](const auto& a) {
        const qelxl::Shape* shape = s.ActiveSheet().Shapes().Find(a[0]);
        if (a[1] == "exists") {
            if ((shape != nullptr) != YesNo(a[2]))
                Fail("shape " + a[0] + (shape ? " exists" : " is missing"));
            return;
        }
        if (!shape) Fail("no shape " + a[0]);
        std::string have;
        if (a[1] == "text")
            have = shape->TextFrame.Text;
        else if (a[1] == "outline")
            have = shape->Line.ForeColor.RGB == 255 && shape->Line.Weight == 5.0f ? "red"
                   : shape->Line.ForeColor.RGB == 0                               ? "black"
                                                                                  : "other";
        else if (a[1] == "visible")
            have = shape->Visible ? "yes" : "no";
        else
            Fail("no shape property " + a[1]);
        if (have != a[2]) Fail(a[0] + "'s " + a[1] + " is '" + have + "', expected '" + a[2] + "'");
    };
    steps["expect-saved"] = [&](const auto& a) {
        if (s.ActiveSheet().Parent().Saved() != YesNo(a[0])) Fail(YesNo(a[0]) ? "unsaved" : "saved");
    };
    steps["expect-window"] = [&](const auto& a) {
        QWidget* tool = s.ToolWindow(a[0]);
        bool open = tool && tool->isVisible();
        if (open != (a[1] == "open")) Fail("window '" + a[0] + "' is " + (open ? "open" : "closed"));
    };
    steps["screenshot"] = [&](const auto& a) { s.Screenshot(a[0]); };
}

ScenarioRunner::~ScenarioRunner() = default;

void ScenarioRunner::Run(const std::vector<ScenarioLine>& lines) {
    State& s = *state_;
    for (const ScenarioLine& line : lines) {
        try {
            s.steps.at(line.words[0])(std::vector<std::string>(line.words.begin() + 1, line.words.end()));
            s.Settle();
        } catch (const Failure& f) {
            throw ScenarioError{line.number, f.message};
        } catch (const qel::Error& e) {
            throw ScenarioError{line.number, "error " + std::to_string(e.Number()) + ": " + e.Description()};
        }
    }
    const int last = lines.empty() ? 0 : lines.back().number;
    for (const qel::msgbox::Record& r : s.boxes.Shown())
        if (r.request.title == "Exception" || r.request.title == "User input error")
            throw ScenarioError{last, "an error was reported: " + r.request.prompt};
    if (s.boxes.Pending() > 0) throw ScenarioError{last, "queued box answers were not used"};
    for (const State::During& d : s.during)
        if (!d.done) throw ScenarioError{last, "window " + d.window + " never read '" + d.text + "'"};
    if (!s.dialogs.empty()) throw ScenarioError{last, "dialog '" + s.dialogs.front().name + "' never opened"};
}

int RunScenarioFile(MainWindow& window, const std::filesystem::path& file,
                    const std::filesystem::path& workDir) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << file.string() << ": cannot be read\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScenarioLine> lines;
    try {
        lines = ParseScenario(text.str());
    } catch (const ScenarioError& e) {
        std::cerr << file.string() << ":" << e.line << ": " << e.message << "\n";
        return 2;
    }
    try {
        ScenarioRunner runner(window, workDir);
        runner.Run(lines);
    } catch (const ScenarioError& e) {
        std::cerr << file.string() << ":" << e.line << ": " << e.message << "\n";
        return 1;
    }
    std::cout << file.string() << ": passed (" << lines.size() << " steps)\n";
    return 0;
}

} // namespace qelWorkbench::app
