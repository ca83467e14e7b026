/*
 * Drives a real main window from a test, with scripts answering message boxes and file dialogs and
 * key presses sent to the widget that would take them. SetUp prepares the home, the scripts and a
 * first workbook, and Start has to be called before anything that uses the window. A modal dialog
 * holds up the command that opens it, so the helpers queue a timer first, which fills in and
 * closes the dialog from within its own event loop.
 */
#include "window_fixture.h"

#include "qelWorkbench/Fakes.h"
#include "qelWorkbench/app/Composition.h"
#include "qelWorkbench/app/Scenario.h"

#include "qelTavrin3/frm_New.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "qel_test_paths.h"

namespace windowtest {

// The fakes' record of calls is shared between tests and is emptied here. The book is a plain
// pointer to a workbook that the application owns.
void WindowTest::SetUp() {
    home = std::make_unique<hosttest::TestHome>();
    qelWorkbench::fakes::Calls().Clear();
    boxes = std::make_unique<qel::msgbox::Script>();
    dialogs = std::make_unique<qelcommon::FileDialogScript>();
    book = &app.Workbooks().Add();
    // The clipboard outlives a test's window: each test starts without one's copy.
    QGuiApplication::clipboard()->clear();
}

qelWorkbench::app::WorkbookFiles WindowTest::Files() {
    return qelWorkbench::app::StandardFiles();
}

// The splash flag is copied into the function handed to the window, so that function does not
// depend on this call's argument. Pending events are handled at the end, so a test begins with the
// window laid out.
void WindowTest::Start(bool splash) {
    window = std::make_unique<qelWorkbench::app::MainWindow>(
        app,
        [splash](qelxl::Application& a, qel::WindowHandle hwnd) {
            return qelWorkbench::app::StartWorkbenchAddin(a, hwnd, splash);
        },
        Files());
    window->GetAddin().SheetShown();
    window->Sync();
    window->resize(1000, 700);
    window->show();
    QCoreApplication::processEvents();
}

// The window goes first, while the scripts and the home it works with still exist; the rest
// follows in the reverse order of SetUp.
void WindowTest::TearDown() {
    window.reset();
    dialogs.reset();
    boxes.reset();
    home.reset();
}

qelxl::Worksheet& WindowTest::NewMethodSheet(const std::string& kind, const std::string& name, int rows,
                                             int columns) {
    bool shown = false;
    // Runs once the command below has its dialog open. If another dialog or none is active it
    // leaves shown false, and the check after the command reports that.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<qelTavrin3::frm_New*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = true;
        const std::string tab = kind == "QFD" ? "QFD" : kind == "TRIZ Session" ? "Innovation" : "Design";
        dialog->setModel({tab, kind, name, std::to_string(rows), std::to_string(columns), false, false});
        dialog->findChild<QPushButton*>("but_OK")->click();
    });
    EXPECT_TRUE(window->RunCommand("Tavrin.NewWorksheet"));
    EXPECT_TRUE(shown) << "no new-worksheet dialog";
    EXPECT_EQ(Active().GetName(), name);
    return Active();
}

void WindowTest::NewDiagramWithAGroup(const std::string& idea) {
    ASSERT_TRUE(window->RunCommand("Affinity.NewAffinityDiagram"));
    // Queued after the diagram exists and before the command that opens the form. Add enters the
    // idea, and Cancel then ends the form so that the command can return.
    QTimer::singleShot(0, [idea] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form || form->objectName() != "frm_AffinityItem") return;
        form->findChild<QTextEdit*>("tb_Text")->setPlainText(QString::fromStdString(idea));
        form->findChild<QAbstractButton*>("but_Add")->click();
        form->findChild<QAbstractButton*>("but_Cancel")->click();
    });
    ASSERT_TRUE(window->RunCommand("Affinity.AddGroup"));
}

// Gives the grid the focus first, so the keys do not go to whatever widget had it before. Return
// ends the entry.
void WindowTest::TypeInto(const std::string& cell, const std::string& text) {
    Area().SelectAddress(cell);
    Area().setFocus();
    PressKeys(QString::fromStdString(text));
    Press(Qt::Key_Return);
}

// Tries the application's focus widget, then the one the window remembers, and falls back on the
// grid when neither exists.
QWidget* WindowTest::KeyTarget() const {
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    // An inactive window still knows which of its widgets takes the keys.
    if (QWidget* focus = window->focusWidget()) return focus;
    return &window->Area();
}

void WindowTest::PressKeys(const QString& text) {
    for (QChar c : text) {
        const qelWorkbench::app::TypedKey k = qelWorkbench::app::KeyForCharacter(c);
        // The press may open the cell's editor, which then takes the release.
        QTest::sendKeyEvent(QTest::Press, KeyTarget(), static_cast<Qt::Key>(k.key), QString(c), k.modifiers);
        QTest::sendKeyEvent(QTest::Release, KeyTarget(), static_cast<Qt::Key>(k.key), QString(c),
                            k.modifiers);
    }
}

// The target is looked up again for the release, because the press can move the focus, as when
// Return closes a cell's editor.
void WindowTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyPress(KeyTarget(), key, modifiers);
    QTest::keyRelease(KeyTarget(), key, modifiers);
}

// A failed assertion leaves this helper but not the test that called it.
void WindowTest::Activate() {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

// One "title: prompt" line for each box, in the order of the script's record; an empty list means
// that none was shown.
std::vector<std::string> WindowTest::Boxes() const {
    std::vector<std::string> out;
    for (const qel::msgbox::Record& r : boxes->Shown())
        out.push_back(r.request.title + ": " + r.request.prompt);
    return out;
}

// Handles pending events first, so that repaints still waiting are in the picture. The viewport
// leaves out the frame and the scroll bars.
QImage WindowTest::Picture() {
    QCoreApplication::processEvents();
    return Area().viewport()->grab().toImage();
}

std::filesystem::path ArtefactDir() {
    std::filesystem::path dir = std::filesystem::path(QEL_BUILD_DIR) / "workbench";
    std::filesystem::create_directories(dir);
    return dir;
}

// Two ways to stop a running progress window, by key and by button, so that a test can go through
// both with the same steps.
std::vector<StopWay> ProgressStops() {
    return {
        {"Esc", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"Cancel", [](QWidget& w) { w.findChild<QPushButton*>("but_Cancel")->click(); }},
    };
}

// Returns the first match by object name, or null if there is none. Qt lists hidden top-level
// widgets too, so a result need not be visible.
QWidget* TopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}

} // namespace windowtest
