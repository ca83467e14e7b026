// Running a scenario against the main window: the state its steps share,
// dialogs and pop-up menus answered as they open, and the run of the lines.
#include "qelWorkbench/app/Scenario.h"

#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "QtStrings.h"
#include "ScenarioSteps.h"
#include "WorkProgress.h"
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

// The windowing system's way in for a key, which Qt's own test library takes
// too: the window's shortcuts, then its focus widget.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace qelWorkbench::app {

using scenario::Failure;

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

namespace scenario {

RunState::RunState(MainWindow& w, std::filesystem::path dir) : window(&w), workDir(std::move(dir)) {
    watcher.setInterval(15);
    QObject::connect(&watcher, &QTimer::timeout, [this] { Watch(); });
    watcher.start();
    duringTimer.setInterval(0);
    QObject::connect(&duringTimer, &QTimer::timeout, [this] { WatchDuring(); });
}

void RunState::WatchDuring() {
    if (inDuring) return;
    bool waiting = false;
    for (During& d : during) {
        if (d.done) continue;
        QWidget* tool = ToolWindow(d.window);
        auto* label = tool && tool->isVisible() ? tool->findChild<QLabel*>(Q(d.label)) : nullptr;
        const std::string shown = label ? label->text().toStdString() : std::string();
        const bool prefix = d.text.ends_with('*');
        const bool reads =
            label && (prefix ? shown.starts_with(d.text.substr(0, d.text.size() - 1)) : shown == d.text);
        if (!reads) {
            waiting = true;
            continue;
        }
        d.done = true;
        inDuring = true;
        try {
            RunStep(*this, d.step);
        } catch (const Failure& f) {
            asyncFailure = Failure{"during '" + d.text + "': " + f.message};
        }
        inDuring = false;
    }
    if (!waiting) duringTimer.stop();
}

std::string RunState::Path(const std::string& p) const {
    std::filesystem::path path(p);
    return (path.is_absolute() ? path : workDir / path).string();
}

bool RunState::OfMenuBar(const QWidget& menu) const {
    std::vector<QMenu*> menus;
    for (QAction* a : window->menuBar()->actions())
        if (a->menu()) menus.push_back(a->menu());
    for (size_t i = 0; i < menus.size(); ++i) {
        if (menus[i] == &menu) return true;
        for (QAction* a : menus[i]->actions())
            if (a->menu()) menus.push_back(a->menu());
    }
    return false;
}

void RunState::Watch() {
    QMenu* menu = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible() && m->parentWidget()) menu = m;
    // A menu a key opened in a loop of its own, waiting for the keys that
    // follow: they are given from here, until it closes.
    if (menu && keying && !inKeyMenu && lines && QThread::currentThread()->loopLevel() > keyLevel) {
        inKeyMenu = true;
        keying = false;
        const QPointer<QMenu> open = menu;
        int number = 0;
        try {
            while (open && open->isVisible() && nextLine < lines->size()) {
                const ScenarioLine& line = (*lines)[nextLine++];
                number = line.number;
                RunStep(*this, line.words);
                Settle();
            }
        } catch (const Failure& f) {
            asyncFailure = Failure{"line " + std::to_string(number) + ", in the menu the key opened: " + f.message};
            if (open) open->close();
        } catch (const qel::Error& e) {
            asyncFailure = Failure{"line " + std::to_string(number) + ", in the menu the key opened: error " +
                                   std::to_string(e.Number()) + ": " + e.Description()};
            if (open) open->close();
        }
        inKeyMenu = false;
        return;
    }
    // A menu the person opened (the menu bar's, or one the keys opened) is
    // the steps' own; a key pressed now may be opening one.
    if (menu && (keying || OfMenuBar(*menu) || std::find(keyMenus.begin(), keyMenus.end(), menu) != keyMenus.end()))
        return;
    if (menu) {
        if (popupChoices.empty()) {
            asyncFailure = Failure{"a menu opened that the scenario did not expect"};
            menu->close();
            return;
        }
        std::string choice = popupChoices.front();
        popupChoices.pop_front();
        if (!menuPicture.empty()) {
            // Drawn here, not by Screenshot: events must not run while the menu waits.
            const std::string file = Path(std::exchange(menuPicture, {}));
            QPixmap shot = window->grab();
            QPainter p(&shot);
            p.drawPixmap(menu->geometry().topLeft() - window->geometry().topLeft(), menu->grab());
            p.end();
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            if (!shot.save(Q(file))) asyncFailure = Failure{"cannot write " + file};
        }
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
    const auto schedule = [this](const std::shared_ptr<Acting>& a) {
        a->scheduled = true;
        QTimer::singleShot(0, &watcher, [this, a] { DoActions(a); });
    };
    if (!acting.empty() && acting.back()->dialog == modal) {
        const std::shared_ptr<Acting> a = acting.back();
        // Its actions are due, or the action in hand runs (it may let events
        // in) without having shown the dialog again in a loop of its own.
        if (a->scheduled || QThread::currentThread()->loopLevel() <= a->level) return;
        if (a->actions.empty()) {
            asyncFailure = Failure{"dialog " + a->name + " shown again, with no actions left for it"};
            modal->close();
            return;
        }
        schedule(a);
        return;
    }
    // A command's progress window asks nothing: it is left to the command
    // unless the scenario means to act on it (Cancel).
    const bool queued = !dialogs.empty() && dialogs.front().name == modal->objectName().toStdString();
    if (qobject_cast<WorkProgress*>(modal) && !queued) return;
    if (dialogs.empty() || dialogs.front().name != modal->objectName().toStdString()) {
        asyncFailure = Failure{"dialog '" + modal->objectName().toStdString() + "' opened unexpected"};
        modal->close();
        return;
    }
    QueuedDialog d = std::move(dialogs.front());
    dialogs.pop_front();
    auto a = std::make_shared<Acting>();
    a->dialog = modal;
    a->name = std::move(d.name);
    a->actions.assign(std::make_move_iterator(d.actions.begin()), std::make_move_iterator(d.actions.end()));
    acting.push_back(a);
    schedule(a);
}

void RunState::DoActions(const std::shared_ptr<Acting>& a) {
    a->scheduled = false;
    while (!a->actions.empty() && a->dialog) {
        const std::vector<std::string> action = std::move(a->actions.front());
        a->actions.pop_front();
        const int outer = std::exchange(a->level, QThread::currentThread()->loopLevel());
        try {
            Act(*a->dialog, action);
        } catch (const Failure& f) {
            asyncFailure = Failure{"in dialog " + a->name + ": " + f.message};
            a->actions.clear();
            if (a->dialog) a->dialog->close();
        }
        a->level = outer;
    }
    // Done here, or by the actions' run in the loop the last one started.
    if (a->actions.empty() && a->level < 0) std::erase(acting, a);
}

void RunState::Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    if (asyncFailure) {
        Failure f = *asyncFailure;
        asyncFailure.reset();
        throw f;
    }
}

qelxl::Worksheet& RunState::ActiveSheet() {
    try {
        return App().ActiveSheet();
    } catch (const qel::Error&) {
        Fail("no sheet is active");
    }
}

qelxl::Range RunState::Cell(const std::string& ref) {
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

void RunState::Click(QWidget& w, QPoint at) {
    // Far enough apart that no two clicks make a double click.
    static int time = 0;
    QWindow* handle = w.window()->windowHandle();
    const QPointF local = w.mapTo(w.window(), at), global = w.mapToGlobal(at);
    time += 1000;
    qt_handleMouseEvent(handle, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, time);
    time += 1000;
    qt_handleMouseEvent(handle, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, time);
}

void RunState::ChooseFromMenuBar(const std::string& menuTitle, const std::string& caption, bool refused) {
    QMenu* menu = window->Menu(Q(menuTitle));
    if (!menu) Fail("no menu '" + menuTitle + "'");
    TakeKeyboard();
    QMenuBar* bar = window->menuBar();
    Click(*bar, bar->actionGeometry(menu->menuAction()).center());
    if (!menu->isVisible()) Fail("menu '" + menuTitle + "' did not open");
    const auto close = [bar] {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        bar->setActiveAction(nullptr);
    };
    std::string rest = caption;
    for (;;) {
        const size_t cut = rest.find(" > ");
        const std::string entry = rest.substr(0, cut);
        QAction* found = nullptr;
        for (QAction* a : menu->actions())
            if (a->isVisible() && Plain(a->text()).toStdString() == entry) found = a;
        if (!found) {
            close();
            Fail("menu '" + menuTitle + "' has no entry '" + caption + "'");
        }
        if (!found->isEnabled()) {
            close();
            // A disabled entry is the refusal a person meets.
            if (refused && cut == std::string::npos) return;
            Fail("'" + menuTitle + " > " + caption + "' is disabled");
        }
        const QPoint at = menu->actionGeometry(found).center();
        if (!menu->rect().contains(at)) {
            close();
            Fail("'" + entry + "' lies outside its menu's window");
        }
        if (cut == std::string::npos) {
            // The entry's command runs from the click, its dialogs answered
            // as they open.
            const std::string id = found->objectName().toStdString();
            const bool command = window->CommandAction(id) == found;
            if (refused && !command) {
                close();
                Fail("'" + caption + "' is no command of the add-in");
            }
            Click(*menu, at);
            if (refused ? !window->Refused(id) : command && !window->Ran(id))
                Fail("'" + caption + (refused ? "' was not refused" : "' was refused"));
            return;
        }
        QMenu* sub = found->menu();
        if (!sub) {
            close();
            Fail("'" + entry + "' of menu '" + menuTitle + "' has no entries of its own");
        }
        // A submenu opens a moment after its entry is clicked.
        Click(*menu, at);
        QElapsedTimer waited;
        waited.start();
        while (!sub->isVisible() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!sub->isVisible()) {
            close();
            Fail("'" + entry + "' did not open its entries");
        }
        menu = sub;
        rest = rest.substr(cut + 3);
    }
}

QWidget* RunState::KeyTarget() {
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    if (QWidget* focus = window->focusWidget()) return focus;
    return &Area();
}

void RunState::Focus(QWidget& control) {
    Activate();
    control.setFocus(Qt::MouseFocusReason);
    // What the click started runs before the first key.
    QCoreApplication::processEvents();
}

void RunState::TakeKeyboard() {
    if (!QApplication::activeWindow()) Activate();
}

void RunState::Activate() {
    window->activateWindow();
    // Under X the window becomes active a little later.
    QElapsedTimer waited;
    waited.start();
    while (QApplication::activeWindow() != window && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void RunState::Send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text) {
    // As the windowing system hands a key over: to the window with the
    // keyboard, whose shortcuts see a press first, then to its focus widget.
    // A key meets no shortcut while no window of the program is active.
    TakeKeyboard();
    QWidget* target = KeyTarget();
    if (target->window()->focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
    qt_handleKeyEvent(target->window()->windowHandle(), type, key, mods, text);
}

void RunState::Key(int key, Qt::KeyboardModifiers mods, const QString& text) {
    keying = true;
    keyLevel = QThread::currentThread()->loopLevel();
    // The modifiers go down before the key and up after it, as on a keyboard.
    static constexpr std::pair<Qt::KeyboardModifier, Qt::Key> kModifierKeys[] = {
        {Qt::ShiftModifier, Qt::Key_Shift},
        {Qt::ControlModifier, Qt::Key_Control},
        {Qt::AltModifier, Qt::Key_Alt},
        {Qt::MetaModifier, Qt::Key_Meta}};
    Qt::KeyboardModifiers down;
    for (const auto& [modifier, modifierKey] : kModifierKeys)
        if (mods & modifier) {
            Send(QEvent::KeyPress, modifierKey, down);
            down |= modifier;
        }
    Send(QEvent::KeyPress, key, mods, text);
    Send(QEvent::KeyRelease, key, mods, text);
    for (const auto& [modifier, modifierKey] : kModifierKeys)
        if (mods & modifier) {
            down &= ~Qt::KeyboardModifiers(modifier);
            Send(QEvent::KeyRelease, modifierKey, down);
        }
    // What the key started (a timer, a queued repaint) runs before the next key.
    QCoreApplication::processEvents();
    keying = false;
    // A menu the key opened takes the keys that follow.
    std::erase_if(keyMenus, [](const QPointer<QWidget>& m) { return !m || !m->isVisible(); });
    if (QWidget* popup = QApplication::activePopupWidget(); popup && qobject_cast<QMenu*>(popup))
        keyMenus.push_back(popup);
}

void RunState::Keys(const std::string& text) {
    for (QChar c : Q(text)) {
        const TypedKey k = KeyForCharacter(c);
        Key(k.key, k.modifiers, QString(c));
    }
}

void RunState::PressKey(const std::string& name) {
    // Named as QKeySequence writes them, or by their whole names; Enter is
    // the main keyboard's Return.
    QString written = Q(name);
    const qsizetype plus = written.lastIndexOf('+', written.size() - 2);
    const QString last = written.mid(plus + 1);
    for (const auto& [whole, shortName] : {std::pair{"Enter", "Return"}, {"Escape", "Esc"}, {"Delete", "Del"}})
        if (last == QLatin1String(whole)) written = written.left(plus + 1) + QLatin1String(shortName);
    const QKeySequence sequence = QKeySequence::fromString(written, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) Fail("no such key '" + name + "'");
    int key = sequence[0].key();
    const Qt::KeyboardModifiers mods = sequence[0].keyboardModifiers();
    // Shift+Tab arrives as Backtab.
    if (key == Qt::Key_Tab && mods & Qt::ShiftModifier) key = Qt::Key_Backtab;
    // A printable key types its character, as the keyboard sends it.
    QString text;
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(mods & (Qt::ControlModifier | Qt::MetaModifier))) {
        text = QString(QChar(key));
        if (!(mods & Qt::ShiftModifier)) text = text.toLower();
    }
    Key(key, mods, text);
}

void RunState::Screenshot(const std::string& file) {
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

QWidget* RunState::ToolWindow(const std::string& name) {
    // A window unloaded but not yet deleted may share the name of the one now
    // up: the one shown comes first.
    QWidget* hidden = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>(Q(name))) {
        if (!w->isWindow()) continue;
        if (w->isVisible()) return w;
        if (!hidden) hidden = w;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName().toStdString() != name) continue;
        if (w->isVisible()) return w;
        if (!hidden) hidden = w;
    }
    return hidden;
}

SheetArea& RunState::Area() {
    return window->Area();
}

qelxl::Application& RunState::App() {
    return window->App();
}

} // namespace scenario

ScenarioRunner::ScenarioRunner(MainWindow& window, std::filesystem::path workDir,
                               std::filesystem::path sourceDir)
    : state_(std::make_unique<scenario::RunState>(window, std::move(workDir))) {
    state_->sourceDir = std::move(sourceDir);
}

ScenarioRunner::~ScenarioRunner() = default;

void ScenarioRunner::Run(const std::vector<ScenarioLine>& lines) {
    scenario::RunState& s = *state_;
    s.lines = &lines;
    s.nextLine = 0;
    while (s.nextLine < lines.size()) {
        const ScenarioLine& line = lines[s.nextLine++];
        try {
            scenario::RunStep(s, line.words);
            s.Settle();
        } catch (const Failure& f) {
            throw ScenarioError{line.number, f.message};
        } catch (const qel::Error& e) {
            throw ScenarioError{line.number, "error " + std::to_string(e.Number()) + ": " + e.Description()};
        }
    }
    const int last = lines.empty() ? 0 : lines.back().number;
    // An error report fails the run unless a step expected it.
    const auto& shown = s.boxes.Shown();
    for (size_t i = 0; i < shown.size(); ++i)
        if ((shown[i].request.title == "Exception" || shown[i].request.title == "User input error") &&
            !s.expectedBoxes.contains(i))
            throw ScenarioError{last, "an error was reported: " + shown[i].request.prompt};
    if (s.boxes.Pending() > 0) throw ScenarioError{last, "queued box answers were not used"};
    if (QApplication::activePopupWidget()) throw ScenarioError{last, "a menu is still open"};
    for (const scenario::RunState::During& d : s.during)
        if (!d.done) throw ScenarioError{last, "window " + d.window + " never read '" + d.text + "'"};
    if (!s.dialogs.empty()) throw ScenarioError{last, "dialog '" + s.dialogs.front().name + "' never opened"};
    for (const auto& a : s.acting)
        if (!a->actions.empty()) throw ScenarioError{last, "dialog '" + a->name + "' closed with actions left"};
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
        ScenarioRunner runner(window, workDir, file.parent_path());
        runner.Run(lines);
    } catch (const ScenarioError& e) {
        std::cerr << file.string() << ":" << e.line << ": " << e.message << "\n";
        return 1;
    }
    std::cout << file.string() << ": passed (" << lines.size() << " steps)\n";
    return 0;
}

} // namespace qelWorkbench::app
