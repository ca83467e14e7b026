#include "window_fixture.h"

#include "qelWorkbench/Fakes.h"
#include "qelWorkbench/app/Composition.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>


namespace windowtest {

void WindowTest::SetUp() {
    home = std::make_unique<hosttest::TestHome>();
    qelWorkbench::fakes::Calls().Clear();
    boxes = std::make_unique<qel::msgbox::Script>();
    dialogs = std::make_unique<qelcommon::FileDialogScript>();
    book = &app.Workbooks().Add();
}

qelWorkbench::app::WorkbookFiles WindowTest::Files() {
    return qelWorkbench::app::StandardFiles();
}

void WindowTest::Start() {
    window = std::make_unique<qelWorkbench::app::MainWindow>(
        app,
        [](qelxl::Application& a, qel::WindowHandle hwnd) {
            return qelWorkbench::app::StartWorkbenchAddin(a, hwnd, false);
        },
        Files());
    window->GetAddin().SheetShown();
    window->Sync();
    window->resize(1000, 700);
    window->show();
    QCoreApplication::processEvents();
}

void WindowTest::TearDown() {
    window.reset();
    dialogs.reset();
    boxes.reset();
    home.reset();
}

qelxl::Worksheet& WindowTest::NewMethodSheet(const std::string& kind, const std::string& name, int rows, int columns) {
    boxes->Input(kind).Input(name).Input(std::to_string(rows)).Input(std::to_string(columns));
    EXPECT_TRUE(window->RunCommand("Tavrin.NewWorksheet"));
    EXPECT_EQ(Active().GetName(), name);
    return Active();
}

void WindowTest::TypeInto(const std::string& cell, const std::string& text) {
    Area().SelectAddress(cell);
    QTest::keyClicks(&Area(), QString::fromStdString(text));
    QWidget* target = Area().Editing() ? static_cast<QWidget*>(Area().Editor()) : &Area();
    QTest::keyClick(target, Qt::Key_Return);
}

std::vector<std::string> WindowTest::Boxes() const {
    std::vector<std::string> out;
    for (const qel::msgbox::Record& r : boxes->Shown())
        out.push_back(r.request.title + ": " + r.request.prompt);
    return out;
}

QImage WindowTest::Picture() {
    QCoreApplication::processEvents();
    return Area().viewport()->grab().toImage();
}

std::filesystem::path ArtefactDir() {
    std::filesystem::path dir = std::filesystem::path(QEL_BUILD_DIR) / "workbench";
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace windowtest
