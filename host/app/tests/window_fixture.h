// What the window's tests share: the program's main window over a fresh
// application with the user's workbook "Book1", offscreen, every message box
// and file dialog scripted, settings and logs in a folder of the test's own.
#pragma once

#include "support/test_home.h"

#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/msgbox.h"
#include "qel/sheet/events.h"
#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace windowtest {

// What the sheet tells a person who edits a locked cell of a protected sheet.
inline constexpr const char* kProtectedText =
    "The cell or chart you are trying to change is protected and therefore read-only.";

// The whole content of `file`; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the application's SheetActivate events.
struct ActivationCounter : qelxl::ApplicationEvents {
    int count = 0;
    void SheetActivate(qelxl::Worksheet&) override { ++count; }
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The files the window reads and writes; tests replace them before Start.
    virtual qelWorkbench::app::WorkbookFiles Files();
    // With `splash` the add-in shows its splash window as it starts.
    void Start(bool splash = false);

    qelWorkbench::app::SheetArea& Area() { return window->Area(); }
    qelxl::Worksheet& Active() { return app.ActiveSheet(); }
    // A method sheet made as the user makes one: New Worksheet… answered.
    qelxl::Worksheet& NewMethodSheet(const std::string& kind, const std::string& name, int rows, int columns);
    // An affinity diagram made by its command, with one group (G_1) that
    // Add Group… made from `idea`; the diagram is active.
    void NewDiagramWithAGroup(const std::string& idea);
    // Selects `cell`, types `text` with the keys and presses Enter.
    void TypeInto(const std::string& cell, const std::string& text);
    // Keys as a person presses them: each to the widget with the keyboard
    // focus at that moment, Shift held for capitals and symbols.
    void PressKeys(const QString& text);
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QWidget* KeyTarget() const;
    // Shows the window as the active one, so that shortcuts work.
    void Activate();
    // "title: prompt" of every box shown so far.
    std::vector<std::string> Boxes() const;
    QImage Picture();

    std::unique_ptr<hosttest::TestHome> home;
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    std::unique_ptr<qel::msgbox::Script> boxes;
    std::unique_ptr<qelcommon::FileDialogScript> dialogs;
    std::unique_ptr<qelWorkbench::app::MainWindow> window;
};

// The pixels of the paint events a widget receives.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* w) : widget(w) { w->installEventFilter(this); }
    ~PaintSpy() override { widget->removeEventFilter(this); }
    PaintSpy(const PaintSpy&) = delete;
    PaintSpy& operator=(const PaintSpy&) = delete;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++events;
        }
        return false;
    }
    QWidget* widget;
    QRegion painted;
    int events = 0;
};

// Where the tests keep pictures for a person to look at (workbench/ of the build).
std::filesystem::path ArtefactDir();

// The top-level window of that name, nullptr when none.
QWidget* TopLevel(const char* name);

// The ways a person stops the progress window: Esc, or a click on Cancel.
using StopWay = std::pair<const char*, std::function<void(QWidget&)>>;
std::vector<StopWay> ProgressStops();

// Calls `first` when a window of the name is first shown.
struct FirstShown : QObject {
    FirstShown(const char* watched, std::function<void(QWidget&)> f) : name(watched), first(std::move(f)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstShown() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == name && !seen) {
            seen = true;
            first(*qobject_cast<QWidget*>(o));
        }
        return false;
    }
    QString name;
    std::function<void(QWidget&)> first;
    bool seen = false;
};

} // namespace windowtest
