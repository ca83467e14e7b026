// The suite's dialogs from the keyboard alone: each is opened by its
// command, every control it shows is reached by Tab (an option button through
// the one of its group that Tab reaches) or by its caption's access key, and
// Esc or Enter closes it. A picture of each, taken after the first Tab with
// the focus framed, is left in workbench/dialogs/ of the build for a person
// to look at. The planner's and the viewer's dialogs are opened from their
// windows' menus with Alt and the menu's key. Message and input boxes are
// walked as the program's presenter draws them, the test's script put aside,
// and so are the file dialogs; the optimiser's progress windows and Replace
// All's while they work.
#include "method_sheets.h"

#include "RecoveryDialog.h"

#include "qel/gui/msgbox_presenter.h"
#include "qel/sheet/sheet.h"
#include "qel/variant.h"

#include "qelProofwell/app/frm_DemonstationTest.h"
#include "qelProofwell/app/m_Interface.h"
#include "qelShapeview/app/frm_Shapeview.h"
#include "qelShapeview/app/m_Interface.h"
#include "qelSwatchbox3/ColorPicker.h"
#include "qelSwatchbox3/mdlFunctions.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace windowtest {
namespace {

struct Walked {
    std::string dialog;                 // its window title
    std::vector<std::string> unreached; // controls neither Tab nor an access key reached
    std::vector<std::string> tabbed;    // where Tab went, in order
    bool closed = false;
    std::string unframed;               // the control the picture shows with the focus but no frame
    std::vector<std::string> typedInto; // boxes an access key typed its letter into
    std::vector<std::string> keyMissed; // captions whose access key left the focus off their control
    std::vector<std::string> typedFree; // boxes Alt with a letter no caption uses typed into
    std::vector<std::string> escWorked; // buttons other than Close or Cancel that Esc pressed
    bool withoutKeyboard = false;       // opened, it left the keyboard to the window behind
};

std::string NameOf(const QWidget* w) {
    std::string name = w->objectName().toStdString();
    if (name.empty()) name = w->metaObject()->className();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        name += " \"" + b->text().toStdString() + "\"";
    return name;
}

// The controls a person can put the focus on: shown, enabled, taking Tab.
std::vector<QWidget*> Controls(QWidget& window) {
    std::vector<QWidget*> out;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->window() == &window && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            out.push_back(w);
    return out;
}

QWidgetList ShownWindows() {
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown.push_back(w);
    return shown;
}

// Text boxes show their focus themselves; the rest carry the suite's frame.
bool ShowsItsFocus(const QWidget& w) {
    if (qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w) ||
        qobject_cast<const QTextEdit*>(&w) || qobject_cast<const QPlainTextEdit*>(&w))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(&w); combo && combo->isEditable()) return true;
    const QWidget* mark = w.findChild<QWidget*>("qelFocusMark", Qt::FindDirectChildrenOnly);
    return mark && mark->isVisible();
}

// What a person has typed into a control.
QString TextIn(const QWidget& w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(&w)) return line->text();
    if (const auto* text = qobject_cast<const QTextEdit*>(&w)) return text->toPlainText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&w)) return plain->toPlainText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&w)) return spin->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(&w)) return combo->currentText();
    return {};
}

// Item `item` of the model sheet's table `caption`, in the column of `header`.
qelxl::Range ModelCell(qelxl::Worksheet& model, const std::string& caption, long item,
                       const std::string& header) {
    for (long r = 1; r <= 200; ++r)
        if (qel::CStr(model.Cells(r, 1).Value()) == caption)
            for (long c = 1; c <= 30; ++c)
                if (qel::CStr(model.Cells(r + 1, c).Value()) == header) return model.Cells(r + 1 + item, c);
    throw std::logic_error("no column " + header + " in " + caption);
}

// The letters a caption, button, tab or menu of the window (or of the main
// window whose menus stay live over it) has as its access key.
std::set<QChar> AccessLetters(const QWidget& window) {
    std::set<QChar> used;
    const auto collect = [&used](const QString& text) {
        for (qsizetype i = text.indexOf('&'); i >= 0 && i + 1 < text.size(); i = text.indexOf('&', i + 2))
            used.insert(text[i + 1].toLower());
    };
    for (const QLabel* l : window.findChildren<QLabel*>())
        collect(l->text());
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
        collect(b->text());
    for (const QGroupBox* g : window.findChildren<QGroupBox*>())
        collect(g->title());
    for (const QTabBar* t : window.findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i)
            collect(t->tabText(i));
    const QWidget* menus = window.parentWidget() ? window.parentWidget()->window() : &window;
    for (const QWidget* owner : {&window, menus})
        for (const QMenuBar* bar : owner->findChildren<QMenuBar*>())
            for (const QAction* a : bar->actions())
                collect(a->text());
    return used;
}

QWidget* Focused(QWidget& window) {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == &window ? f : nullptr;
}

// The buttons of `window` that `key`, pressed where the focus is, clicked.
std::vector<std::string> Pressed(QWidget& window, Qt::Key key) {
    std::vector<std::string> pressed;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        QObject::connect(b, &QAbstractButton::clicked, b,
                         [&pressed, b] { pressed.push_back(b->text().remove('&').toStdString()); });
    const QPointer<QWidget> alive(&window); // a window may delete itself as it closes
    QTest::keyClick(Focused(window) ? Focused(window) : &window, key);
    QApplication::processEvents();
    if (alive)
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
            QObject::disconnect(b, &QAbstractButton::clicked, b, nullptr);
    return pressed;
}

// Esc closes or cancels and does no work: of what it pressed in the window of
// that name, the buttons other than Close and Cancel. The optimiser's error
// form only tells, and its OK only closes it.
std::vector<std::string> EscWorked(const QString& window, const std::vector<std::string>& pressed) {
    const bool tellsOnly = window == "alg_f_Error";
    std::vector<std::string> worked;
    for (const std::string& text : pressed)
        if (text != "Close" && text != "Cancel" && !(tellsOnly && text == "OK")) worked.push_back(text);
    return worked;
}

// The walk itself; the picture goes to `shot`. `finish` is the key that ends
// it, or no key for a program's main window, which stays open and which the
// test itself shows. A window opened by a command or a key must have the
// keyboard: under X it becomes active a little after it maps.
Walked Walk(QWidget& window, const std::filesystem::path& shot, std::optional<Qt::Key> finish) {
    Walked result;
    result.dialog = window.windowTitle().toStdString();
    if (finish)
        result.withoutKeyboard = !QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000);
    QApplication::setActiveWindow(&window);
    const std::vector<QWidget*> controls = Controls(window);
    std::set<QWidget*> reached;
    if (!Focused(window) && !controls.empty()) controls.front()->setFocus(Qt::TabFocusReason);
    if (QWidget* f = Focused(window)) reached.insert(f);
    bool pictured = false;
    for (std::size_t i = 0; i < 2 * controls.size() + 2; ++i) {
        QWidget* at = Focused(window);
        if (!at) break;
        QTest::keyClick(at, Qt::Key_Tab);
        if (QWidget* now = Focused(window)) {
            reached.insert(now);
            result.tabbed.push_back(NameOf(now));
        }
        if (i == 0) {
            if (QWidget* now = Focused(window); now && !ShowsItsFocus(*now)) result.unframed = NameOf(now);
            QApplication::processEvents();
            pictured = window.grab().save(QString::fromStdString(shot.string()));
        }
    }
    if (controls.empty() && !pictured) window.grab().save(QString::fromStdString(shot.string()));
    // Option buttons: the arrows move within the group Tab reached.
    for (QWidget* w : controls)
        if (auto* option = qobject_cast<QRadioButton*>(w))
            for (QWidget* other : reached)
                if (qobject_cast<QRadioButton*>(other) && other->parentWidget() == option->parentWidget())
                    reached.insert(option);
    // Captions' access keys move the focus to their controls; a button's key
    // would press it, so a key of its own is enough there.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        const qsizetype amp = label->text().indexOf('&');
        if (!label->isVisible() || !label->buddy() || amp < 0 || amp + 1 >= label->text().size()) continue;
        QWidget* at = Focused(window);
        if (!at) break;
        const QString typed = TextIn(*label->buddy());
        QTest::keyClick(at, static_cast<Qt::Key>(label->text()[amp + 1].toUpper().unicode()),
                        Qt::AltModifier);
        // A key another window's menus also answer (a tool window keeps its
        // main window's menu keys live) may open a menu instead.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (Focused(window) == label->buddy())
            reached.insert(label->buddy());
        else if (label->buddy()->isVisible() && label->buddy()->isEnabled())
            result.keyMissed.push_back(label->text().toStdString());
        if (TextIn(*label->buddy()) != typed) result.typedInto.push_back(NameOf(label->buddy()));
    }
    // Alt with a letter no access key uses types nothing into a box.
    const std::set<QChar> used = AccessLetters(window);
    QChar free;
    for (char c = 'a'; c <= 'z' && free.isNull(); ++c)
        if (!used.count(QChar(c))) free = QChar(c);
    for (QWidget* w : controls) {
        const bool box = qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                         qobject_cast<QComboBox*>(w);
        if (free.isNull() || !box) continue;
        w->setFocus(Qt::TabFocusReason);
        if (Focused(window) != w) continue;
        const QString before = TextIn(*w);
        QTest::keyClick(w, static_cast<Qt::Key>(free.toUpper().unicode()), Qt::AltModifier);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (TextIn(*w) != before) result.typedFree.push_back(NameOf(w) + " (Alt+" + free.toUpper().toLatin1() + ")");
    }
    for (QWidget* w : controls) {
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        if (button && button->text().contains('&')) reached.insert(w);
        if (!reached.count(w)) result.unreached.push_back(NameOf(w));
    }
    const QString name = window.objectName();
    // A message box's Esc presses the answer Qt gives it (No, Cancel, or its only OK).
    const bool messageBox = qobject_cast<QMessageBox*>(&window) != nullptr;
    if (finish) {
        const QPointer<QWidget> alive(&window);
        // A window without controls (the colour drop-down) takes the keys itself.
        if (Focused(window) || controls.empty()) {
            const std::vector<std::string> pressed = Pressed(window, *finish);
            if (*finish == Qt::Key_Escape && !messageBox) result.escWorked = EscWorked(name, pressed);
        }
        result.closed = !alive || !alive->isVisible();
    } else {
        // A program's main window stays open and does nothing on Esc.
        result.escWorked = EscWorked(name, Pressed(window, Qt::Key_Escape));
        result.closed = !window.isVisible();
    }
    return result;
}

// While it lives, boxes are the program's own, answered by a person (the
// test's keys); the test's script comes back after, also when a check fails.
class PersonAnswers {
public:
    explicit PersonAnswers(std::unique_ptr<qel::msgbox::Script>& script) : script_(script) {
        script_.reset();
        before_ = qel::msgbox::SetPresenter(&presenter_);
    }
    ~PersonAnswers() {
        qel::msgbox::SetPresenter(before_);
        script_ = std::make_unique<qel::msgbox::Script>();
    }
    PersonAnswers(const PersonAnswers&) = delete;
    PersonAnswers& operator=(const PersonAnswers&) = delete;

private:
    std::unique_ptr<qel::msgbox::Script>& script_;
    qel::gui::QtMsgBoxPresenter presenter_;
    qel::msgbox::Presenter* before_ = nullptr;
};

struct Step {
    const char* picture; // the picture's name
    const char* sheet;   // the method kind to make first, or nullptr
    const char* command; // the catalogue entry that opens the dialog
    Qt::Key finish;
};

// A program's dialog opened from the keyboard: Alt and the menu's key, then
// the entry's key in the menu that opened.
struct MenuPath {
    const char* picture;
    Qt::Key menu;                 // with Alt
    std::optional<Qt::Key> entry; // in the menu it opened
    Qt::Key finish;
};

class DialogWalk : public MethodSheetTest {
protected:
    // Runs `command` and walks the window it opens: a modal one while it is
    // shown, another one once the command has returned.
    void Open(const Step& step) {
        SCOPED_TRACE(step.command);
        OpenBy(step.picture, step.finish, [&] { EXPECT_TRUE(window->RunCommand(step.command)); });
    }
    // The same for a window that `run` opens; `settle` is how long the window
    // ignores keys as it comes up. A `tool` window of that name is walked
    // while `run` works, and closes by the time it returns.
    void OpenBy(const char* picture, Qt::Key finish, const std::function<void()>& run, int settle = 0,
                const char* tool = nullptr) {
        const Step step{picture, nullptr, nullptr, finish};
        const QWidgetList before = ShownWindows();
        std::optional<Walked> walked;
        bool walking = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QPointer<QWidget> modal = QApplication::activeModalWidget();
            if (walking) return;
            if (walked) { // another window after the walked one would wait for a person
                if (!modal) return;
                ADD_FAILURE() << picture << " is followed by " << modal->windowTitle().toStdString();
                modal->close();
                return;
            }
            if (tool) {
                QWidget* shown = TopLevel(tool);
                modal = shown && shown->isVisible() ? shown : nullptr;
            }
            if (!modal) return;
            walking = true;
            if (settle > 0) {
                QTest::qWait(settle);
                if (!modal) return;
            }
            walked = Walk(*modal, Picture(step.picture), step.finish);
            walking = false;
            if (tool) return;                                // it goes as the work stops
            if (modal && modal->isVisible()) modal->close(); // not closed by its key: the test says so
        });
        poll.start();
        run();
        QApplication::processEvents();
        poll.stop();
        if (tool && walked) {
            const QWidget* shown = TopLevel(tool);
            walked->closed = !shown || !shown->isVisible();
        }
        if (!walked && !tool)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !before.contains(w) && w != window.get()) {
                    const QPointer<QWidget> shown = w;
                    walked = Walk(*w, Picture(step.picture), step.finish);
                    if (shown && shown->isVisible()) shown->close();
                    break;
                }
        ASSERT_TRUE(walked.has_value()) << "no window opened";
        Check(*walked, step.picture);
    }
    void Check(const Walked& w, const std::string& picture, bool closes = true) {
        EXPECT_FALSE(w.withoutKeyboard) << picture << " opened without the keyboard";
        EXPECT_TRUE(w.unreached.empty()) << picture << ": " << ::testing::PrintToString(w.unreached)
                                         << "\nTab went " << ::testing::PrintToString(w.tabbed);
        EXPECT_EQ(w.unframed, "") << picture << ": the focus is not framed";
        EXPECT_TRUE(w.typedInto.empty())
            << picture << ": an access key typed into " << ::testing::PrintToString(w.typedInto);
        EXPECT_TRUE(w.typedFree.empty())
            << picture << ": Alt with a free letter typed into " << ::testing::PrintToString(w.typedFree);
        EXPECT_TRUE(w.keyMissed.empty())
            << picture << ": an access key missed its control: " << ::testing::PrintToString(w.keyMissed);
        if (closes) {
            EXPECT_TRUE(w.closed) << picture << " stays open after its key";
        } else {
            EXPECT_FALSE(w.closed) << picture << " closed on Esc";
        }
        EXPECT_TRUE(w.escWorked.empty()) << picture << ": Esc pressed " << ::testing::PrintToString(w.escWorked);
        EXPECT_TRUE(std::filesystem::exists(Picture(picture.c_str()))) << w.dialog;
        titles.push_back(w.dialog);
    }
    std::filesystem::path Picture(const char* name) {
        const std::filesystem::path dir = ArtefactDir() / "dialogs";
        std::filesystem::create_directories(dir);
        return dir / (std::string(name) + ".png");
    }
    // A program's main window as the desktop starts it: shown and active.
    static void ShowAsStarted(QWidget& main) {
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main)) << main.objectName().toStdString();
    }
    // The two programs: each main window walked, then its Options and About
    // opened from the keyboard and walked in turn.
    void WalkPrograms() {
        const auto walkProgram = [this](QWidget& main, const std::string& name,
                                        std::initializer_list<MenuPath> paths) {
            Check(Walk(main, Picture((name + "-window").c_str()), std::nullopt), name + "-window", false);
            for (const MenuPath& path : paths) {
                const std::string shot = name + "-" + path.picture;
                SCOPED_TRACE(shot);
                const QWidgetList before = ShownWindows();
                std::optional<Walked> walked;
                const auto walkNew = [&] {
                    QWidget* dialog = QApplication::activeModalWidget();
                    if (!dialog)
                        for (QWidget* w : QApplication::topLevelWidgets())
                            if (w->isVisible() && !before.contains(w) && !qobject_cast<QMenu*>(w)) dialog = w;
                    if (!dialog || walked) return;
                    const QPointer<QWidget> shown = dialog;
                    walked = Walk(*dialog, Picture(shot.c_str()), path.finish);
                    if (shown && shown->isVisible()) shown->close();
                };
                QTimer poll;
                poll.setInterval(10);
                QObject::connect(&poll, &QTimer::timeout, walkNew);
                poll.start();
                QApplication::setActiveWindow(&main);
                QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
                QTest::keyClick(at, path.menu, Qt::AltModifier);
                if (path.entry) {
                    QWidget* menu = QApplication::activePopupWidget();
                    ASSERT_NE(menu, nullptr) << "no menu opened";
                    QTest::keyClick(menu, *path.entry);
                }
                const bool opened = QTest::qWaitFor([&] { return walked.has_value(); }, 2000);
                poll.stop();
                ASSERT_TRUE(opened) << "no window opened";
                Check(*walked, shot);
            }
        };
        qelProofwell::m_Interface::InitSettings(home->Path() / "proofwell.txt");
        {
            qelProofwell::frm_DemonstationTest planner;
            ShowAsStarted(planner);
            // Every field filled: Calculate stands ready, and Esc must leave it.
            const std::pair<QLineEdit*, const char*> filled[] = {
                {planner.tb_Reliability, "90"}, {planner.tb_DemoTimeMTBF, "1000"}, {planner.tb_DistAssump, "2"},
                {planner.tb_Confidence, "90"},  {planner.tb_Calculate1, "22"},      {planner.tb_Calculate2, "0"}};
            for (const auto& [box, text] : filled)
                box->setText(text);
            walkProgram(planner, "proofwell",
                        {{"options", Qt::Key_O, std::nullopt, Qt::Key_Escape},
                         {"about", Qt::Key_A, std::nullopt, Qt::Key_Return}});
        }
        qelProofwell::m_Interface::AppSettings.reset();
        {
            qelShapeview::frm_Shapeview viewer(
                qelShapeview::m_Interface::MakeSettingsStore(home->Path() / "viewer.ini"));
            ShowAsStarted(viewer);
            walkProgram(viewer, "shapeview",
                        {{"options", Qt::Key_V, Qt::Key_O, Qt::Key_Escape},
                         {"about", Qt::Key_A, std::nullopt, Qt::Key_Return}});
        }
    }
    std::vector<std::string> titles;
};

// The main window has the keyboard as it opens, so that its shortcuts work
// at once; under X a window nobody activates gets typing but no shortcut.
TEST_F(DialogWalk, TheMainWindowHasTheKeyboardAsItOpens) {
    Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 2000));
}

TEST_F(DialogWalk, EveryDialogFromTheKeyboardAlone) {
    Start();
    Activate();
    const Step steps[] = {
        {"new-worksheet", nullptr, "Tavrin.NewWorksheet", Qt::Key_Escape},
        {"about-tavrin", nullptr, "Tavrin.About", Qt::Key_Return},
        {"toolbars", nullptr, "Tavrin.Toolbar", Qt::Key_Escape},
        {"triz-options", nullptr, "TRIZ.Options", Qt::Key_Escape},
        {"fmea-calendar", nullptr, "FMEA.Calendar", Qt::Key_Escape},
        {"qfd-options", "QFD", "Tavrin.Options", Qt::Key_Escape},
        {"qfd-check", "QFD", "Tavrin.Check", Qt::Key_Escape},
        {"qfd-graphs", "QFD", "Tavrin.AddGraphs", Qt::Key_Escape},
        {"sort", "QFD", "Tavrin.Sort", Qt::Key_Escape},
        {"formatting", "QFD", "Tavrin.FormatCell", Qt::Key_Escape},
        {"comment", "QFD", "Tavrin.CellComment", Qt::Key_Escape},
        // With its relationships missing, the house shows its check instead of Next QFD.
        {"qfd-flow-down-check", "QFD", "Tavrin.NextWorksheet", Qt::Key_Escape},
        {"qfd-toolbox", "QFD", "Tavrin.Toolbox", Qt::Key_Escape},
        {"pugh-options", "Pugh", "Tavrin.Options", Qt::Key_Escape},
        {"pugh-flow-down", "Pugh", "Tavrin.NextWorksheet", Qt::Key_Escape},
        {"expand", "Pugh", "Tavrin.Expand", Qt::Key_Escape},
        {"topsis-options", "TOPSIS", "Tavrin.Options", Qt::Key_Escape},
        {"qel-options", "QelMatrix", "Tavrin.Options", Qt::Key_Escape},
        {"qel-check", "QelMatrix", "Tavrin.Check", Qt::Key_Escape},
        {"importance-options", "Importance", "Tavrin.Options", Qt::Key_Escape},
        {"importance-check", "Importance", "Tavrin.Check", Qt::Key_Escape},
        {"importance-flow-down", "Importance", "Tavrin.NextWorksheet", Qt::Key_Escape},
        {"fmea-import", "FMEA", "FMEA.Import", Qt::Key_Escape},
        {"fmea-options", "FMEA", "FMEA.Options", Qt::Key_Escape},
        {"fmea-definitions", "FMEA", "FMEA.Definitions", Qt::Key_Escape},
        {"fmea-sort", "FMEA", "FMEA.Sort", Qt::Key_Escape},
        {"affinity-item", "Affinity", "Affinity.AddIdea", Qt::Key_Escape},
        {"affinity-problem", "Affinity", "Affinity.ProblemStatement", Qt::Key_Escape},
        {"affinity-options", "Affinity", "Affinity.Options", Qt::Key_Escape},
        {"affinity-flow-down", "Affinity", "Tavrin.NextWorksheet", Qt::Key_Escape},
        {"triz-window", "TRIZSession", "TRIZ.ShowTRIZ", Qt::Key_Escape},
        {"ombrel-about", nullptr, "Ombrel.AboutOmbrel", Qt::Key_Return},
    };
    std::string made;
    for (const Step& step : steps) {
        if (step.sheet && made != step.sheet) {
            Make(MethodKindNamed(step.sheet));
            made = step.sheet;
        }
        Open(step);
    }
    // The template windows, each opened by Space on a button of the window
    // before it: the toolbox's Template Manager, then the manager's New.
    const auto press = [](const char* windowName, const char* buttonName) {
        return [windowName, buttonName] {
            QWidget* owner = TopLevel(windowName);
            auto* button = owner ? owner->findChild<QAbstractButton*>(buttonName) : nullptr;
            ASSERT_NE(button, nullptr) << windowName << " shows no " << buttonName;
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        };
    };
    book->Worksheets().Item(MethodKindNamed("QFD").sheet).Activate();
    EXPECT_TRUE(window->RunCommand("Tavrin.Toolbox"));
    OpenBy("template-manager", Qt::Key_Escape, press("frm_QFDToolbox", "but_TemplateManager"));
    press("frm_QFDToolbox", "but_TemplateManager")();
    OpenBy("template-editor", Qt::Key_Escape, press("frm_TemplateManager", "but_New"));
    for (const char* name : {"frm_TemplateManager", "frm_QFDToolbox"})
        if (QWidget* open = TopLevel(name)) open->close();
    // A house whose Whats each have a strong How goes on to Next QFD; a word
    // the dictionary lacks asks the spelling dialog.
    Activate();
    TypeInto("J9", "H");
    TypeInto("K10", "H");
    Open({"qfd-flow-down", nullptr, "Tavrin.NextWorksheet", Qt::Key_Escape});
    TypeInto("D9", "Qiuet motor");
    Open({"spelling", nullptr, "Tavrin.CheckSpelling", Qt::Key_Escape});
    // The TRIZ window's definition pop-ups, each opened by Space on its picture.
    EXPECT_TRUE(window->RunCommand("TRIZ.ShowTRIZ"));
    // A feature of each side chosen with the arrow keys.
    if (QWidget* triz = TopLevel("frm_TRIZ"))
        for (const char* list : {"dd_ImproveCategory", "dd_ImprovingFeature"})
            if (auto* combo = triz->findChild<QWidget*>(list)) {
                combo->setFocus(Qt::TabFocusReason);
                QTest::keyClick(combo, Qt::Key_Down);
            }
    OpenBy("triz-improve-definition", Qt::Key_Escape, press("frm_TRIZ", "im_Improve"));
    OpenBy("triz-degrade-definition", Qt::Key_Escape, press("frm_TRIZ", "im_Degrade"));
    if (QWidget* triz = TopLevel("frm_TRIZ")) triz->close();
    // The workbench's dialogs over plain cells, and Unhide once a sheet is hidden.
    Activate();
    book->Worksheets().Item("Sheet1").Activate();
    window->Sync();
    Area().SelectAddress("B2");
    Open({"insert-cells", nullptr, "Insert.Cells", Qt::Key_Escape});
    Open({"delete-cells", nullptr, "Edit.Delete", Qt::Key_Escape});
    EXPECT_TRUE(window->RunCommand("Format.HideSheet"));
    EXPECT_EQ(book->Worksheets().Item("Sheet1").Visible(), qelxl::xlSheetHidden);
    Open({"unhide-sheet", nullptr, "Format.UnhideSheet", Qt::Key_Escape});
    // Replace All's progress, walked while it works (long enough for the
    // walk to find it shown): Esc cancels it.
    for (long r = 1; r <= 30000; ++r)
        Active().Cells(r, 1).SetValue(std::string("pump"));
    window->SetProgressDelay(std::chrono::milliseconds(0));
    OpenBy(
        "replace-progress", Qt::Key_Escape, [this] { window->ReplaceAll({.what = "pump"}, "fan"); }, 0,
        "frm_WorkProgress");
    // Qt's own dialogs as the suite shows them: the file dialogs, the test's
    // script put aside, and the colour picker's More colors…, which no picker
    // of the workbench offers, so it is opened here itself.
    dialogs.reset();
    Open({"file-open", nullptr, "File.Open", Qt::Key_Escape});
    Open({"file-save-as", nullptr, "File.SaveAs", Qt::Key_Escape});
    dialogs = std::make_unique<qelcommon::FileDialogScript>();
    OpenBy("more-colors", Qt::Key_Escape,
           [this] { qelSwatchbox3::mdlFunctions::ChooseColorDialog(window.get()); });
    // The colours a picker drops down.
    OpenBy("color-drop-down", Qt::Key_Escape, [this] {
        qelSwatchbox3::ColorPicker picker(window.get());
        picker.DropDown();
    });
    // Moving ideas asks for a group to move them to.
    NewDiagramWithAGroup("Lighter cases");
    Open({"affinity-move", nullptr, "Affinity.MoveIdeasToGroup", Qt::Key_Escape});
    // The workbench's own: Find and Replace are the two tabs of one window.
    Open({"find", nullptr, "Edit.Find", Qt::Key_Escape});
    Open({"replace", nullptr, "Edit.Replace", Qt::Key_Escape});
    {
        const qelWorkbench::app::frm_Recovery::Row saved{
            "plan.xlsx", "/home/ann/plans", "16/12/2026 09:12", false, {}};
        const qelWorkbench::app::frm_Recovery::Row damaged{
            "Book2", {}, "16/12/2026 09:14", true, "Book2.xlsx"};
        qelWorkbench::app::frm_Recovery recovery({saved, damaged}, window.get());
        OpenBy(
            "recovery", Qt::Key_Escape, [&] { recovery.exec(); }, 600);
    }
    // Boxes as a person meets them, drawn by the program's presenter: the
    // input boxes of Go To and Rename Sheet, and what the checks tell.
    const auto realBoxes = [this](const Step& step) {
        const PersonAnswers person(boxes);
        Open(step);
    };
    realBoxes({"go-to", nullptr, "Edit.GoTo", Qt::Key_Escape});
    realBoxes({"rename-sheet", nullptr, "Edit.RenameSheet", Qt::Key_Escape});
    book->Worksheets().Item(MethodKindNamed("Pugh").sheet).Activate();
    realBoxes({"pugh-check", nullptr, "Tavrin.Check", Qt::Key_Return});
    Make(MethodKindNamed("OmbrelModel"));
    realBoxes({"ombrel-check", nullptr, "Ombrel.CheckModel", Qt::Key_Return});
    // The optimiser's windows, walked while a run works; Esc cancels it. x
    // searched from 0 to 20 for y = (x - 7)^2 <= 0, a noise n beside it.
    qelxl::Worksheet& model = Active();
    model.Range("W1").SetValue(15.0);
    model.Range("W2").SetFormula("=(W1-7)^2+W3");
    model.Range("W3").SetValue(0.0);
    const auto put = [&](const char* table, long item, const char* header, const qel::Variant& v) {
        ModelCell(model, table, item, header).SetValue(v);
    };
    put("Parameters", 1, "id", "x");
    put("Parameters", 1, "xType", "Integer");
    put("Parameters", 1, "mean", "W1");
    put("Parameters", 1, "stdev", 0.0);
    put("Parameters", 1, "SearchMin", 0.0);
    put("Parameters", 1, "SearchMax", 20.0);
    put("Parameters", 2, "id", "n");
    put("Parameters", 2, "xType", "Noise");
    put("Parameters", 2, "mean", "W3");
    put("Parameters", 2, "DistType", "Normal");
    put("Parameters", 2, "DistParam1", 0.0);
    put("Parameters", 2, "DistParam2", 0.1);
    put("Responses", 1, "id", "y");
    put("Responses", 1, "Formula", "W2");
    put("Goals", 1, "id", "g");
    put("Goals", 1, "y", "W2");
    put("Goals", 1, "Aspect", "Mean");
    put("Goals", 1, "Oper", "<=");
    put("Goals", 1, "Target", 0.0);
    put("Goals", 1, "Priority", 1.0);
    app.Calculate();
    const auto run = [this](const char* command) {
        return [this, command] { EXPECT_TRUE(window->RunCommand(command)); };
    };
    OpenBy("ombrel-status", Qt::Key_Escape, run("Ombrel.Optimise"), 0, "alg_f_Status");
    OpenBy("ombrel-monte-carlo", Qt::Key_Escape, run("Ombrel.MonteCarlo"), 0, "alg_f_MonteCarloStatus");
    // A response that fails once x moves: the run ends on the error form.
    model.Activate(); // from the trials' results
    model.Range("W2").SetFormula("=IF(W1=15,0,1/0)+W3");
    app.Calculate();
    OpenBy("ombrel-error", Qt::Key_Escape, run("Ombrel.Optimise"));
    EXPECT_EQ(titles.size(), std::size(steps) + 25);
    WalkPrograms();
}

// Run with a window manager, which gives the keyboard of a window that
// closes to the window that window stands for, the main one.
using UnderAWindowManager = MethodSheetTest;

// A question a tool window asks gives the keyboard back to that window, not
// to the main window: after No to the TRIZ window's question on closing,
// typing goes on in its box. Also where the window manager focused the
// question again after the program last heard the server's time (it may still
// be answering the question's own requests to be activated when the person
// answers), which another program's focus request stands in for here.
TEST_F(UnderAWindowManager, AQuestionGivesTheKeyboardBackToTheWindowThatAsked) {
    Start();
    Activate();
    const PersonAnswers person(boxes);
    ASSERT_TRUE(window->RunCommand("TRIZ.ShowTRIZ"));
    QWidget* triz = TopLevel("frm_TRIZ");
    ASSERT_NE(triz, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == triz; }, 2000));
    auto* contradiction = triz->findChild<QLineEdit*>("tb_Contradiction");
    contradiction->setFocus();
    QTest::keyClicks(contradiction, "Stiff");
    std::string typed = "Stiff";
    for (const bool focusedAgain : {false, true}) {
        SCOPED_TRACE(focusedAgain ? "the question focused again from outside" : "the question as it opened");
        // The question, answered with Enter once it has the keyboard: its
        // default, No, keeps the window.
        std::string asked;
        bool focused = !focusedAgain;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !asked.empty() || QApplication::activeWindow() != box) return;
            asked = box->text().toStdString();
            if (focusedAgain)
                focused = QProcess::execute("xdotool", {"windowfocus", "--sync", QString::number(box->winId())}) == 0;
            QTest::keyClick(box, Qt::Key_Return);
        });
        answer.start();
        QTest::keyClick(contradiction, Qt::Key_Escape);
        answer.stop();
        EXPECT_NE(asked.find("Discard the text?"), std::string::npos) << asked;
        EXPECT_TRUE(focused) << "xdotool did not run";
        ASSERT_TRUE(triz->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == triz; }, 2000))
            << "the keyboard went to "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                             : "no window");
        const std::string more = focusedAgain ? " and cheap" : " but light";
        if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, QString::fromStdString(more));
        typed += more;
        EXPECT_EQ(contradiction->text().toStdString(), typed);
    }
    triz->close();
}

} // namespace
} // namespace windowtest
