// Pictures of the TRIZ window and its options dialog on a real display (the
// test runs it under Xvfb):
//   qelTRIZ3_screenshots <folder>
// writes triz-window.png (the window after a full pass, with the improving
// feature's definition open beside it) and triz-options.png.
#include "qelTRIZ3/State.h"
#include "qelTRIZ3/TRIZ.h"
#include "qelTRIZ3/TemplateSheet.h"
#include "qelTRIZ3/frm_TRIZ.h"
#include "qelTRIZ3/frm_TRIZOptions.h"

#include "qel/addinbook.h"
#include "qel/addinbook/testing/picture_tool.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <cstdio>
#include <optional>

namespace {

// Plays one complete pass through the TRIZ window, then composes the open windows into two PNG
// files. Choose drives the lists as a user would, and Grab lets pending events settle before it
// paints the given windows into one image at their screen positions. The order in main matters:
// templates are registered before the add-in is built, the session sheet exists before Save, and
// the pop-up is open before the first picture. A step that fails ends the run with a non-zero exit
// code.
void Settle() {
    // Handling one event can post others, such as layout and then repaint, so a single round might
    // not be enough.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// The user picks an entry of a list of the window.
bool Choose(QWidget& window, const char* list, const char* text) {
    auto* combo = window.findChild<qel::gui::ImageCombo*>(list);
    // A missing list and a missing entry both end as -1 and share the message below.
    const int index = combo ? combo->findText(text) : -1;
    if (index < 0) {
        std::fprintf(stderr, "%s offers no %s\n", list, text);
        return false;
    }
    combo->setCurrentIndex(index);
    // Emitted by hand because setCurrentIndex does not emit it, and the window refills its other
    // lists in response.
    emit combo->activated(index);
    return true;
}

// The windows as they stand on the screen, on a plain background.
bool Grab(const std::vector<QWidget*>& windows, const QString& file) {
    Settle();
    QRect area;
    for (QWidget* w : windows)
        area |= w->frameGeometry();
    // Leaves a margin of 8 pixels: a frame starting at (20, 20) puts the picture's corner at (12,
    // 12).
    area.adjust(-8, -8, 8, 8);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(QColor(90, 110, 130));
    QPainter p(&image);
    // grab() renders a widget without its window frame, so each is drawn at geometry(), not at
    // frameGeometry().
    for (QWidget* w : windows)
        p.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    // Painting must be finished before the image is saved.
    p.end();
    const bool ok = image.save(file);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return ok;
}

} // namespace

// Returns 2 when no folder is obtained, 1 when a step or picture fails and 0 when both pictures
// are written.
int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    const std::optional<QDir> named = qel::addinbook::testing::PictureFolder(argc, argv);
    if (!named) return 2;
    const QDir& folder = *named;
    qel::addinbook::testing::PictureBook pictures;
    qelxl::Application& app = pictures.app;
    qelTRIZ3::RegisterTemplates(pictures.registry);
    qel::addinbook::AddinWorkbook addin(app, pictures.registry, "3.10.395");

    QWidget host;
    host.setWindowTitle("Qel Workbench");
    host.setGeometry(0, 0, 1260, 880);
    host.show();
    qelTRIZ3::TRIZ triz;
    triz.SetExcelInstance(&app, static_cast<qel::WindowHandle>(host.winId()));
    triz.SetExcelWorksheet(&pictures.book->Worksheets().Item(1L));
    triz.ShowTRIZ();
    QWidget* window = qelTRIZ3::TRIZ::Window();
    if (!window) return 1;
    window->move(20, 20);

    window->findChild<QLineEdit*>("tb_Contradiction")
        ->setText("Make the bicycle frame lighter without losing stiffness");
    window->findChild<QPushButton*>("but_CreateTRIZSession")->click();
    // A category refills its feature list, so it comes before the feature; && stops at the first
    // entry not offered.
    bool ok = Choose(*window, "dd_ImproveCategory", "Physical") &&
              Choose(*window, "dd_ImprovingFeature", "1-Weight of moving object") &&
              Choose(*window, "dd_DegradeCategory", "Performance") &&
              Choose(*window, "dd_DegradedFeature", "14-Strength");
    if (!ok) return 1;
    auto* grid = window->findChild<qel::gui::vbalGrid*>("lv_Principles");
    grid->SelectedRow(4);
    window->findChild<qel::gui::qelTabControl*>("ts_Examples")->Item(2).Selected(true);
    window->findChild<QPlainTextEdit*>("tb_Idea")->setPlainText(
        "Main triangle of carbon fibre laid up in a resin, steel lugs where the load enters.");
    window->findChild<QPushButton*>("but_Save")->click();
    window->findChild<QToolButton*>("im_Improve")->click();
    QWidget* popup = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "frm_IDefinition" && w->isVisible()) popup = w;
    if (!popup) {
        std::fprintf(stderr, "the improving feature's definition did not open\n");
        return 1;
    }
    // Placed 12 pixels to the right of the window so that neither covers the other in the picture.
    popup->move(window->geometry().right() + 12, window->geometry().top() + 90);
    ok = Grab({window, popup}, folder.filePath("triz-window.png"));

    popup->close();
    triz.Options();
    QWidget* options = qelTRIZ3::TRIZ::OptionsDialog();
    if (!options) return 1;
    options->move(40, 40);
    options->findChild<QCheckBox*>("cb_Example")->setCheckState(Qt::Unchecked);
    // Grab stands on the left of && so that the second picture is still written when the first one
    // failed.
    ok = Grab({options}, folder.filePath("triz-options.png")) && ok;
    return ok ? 0 : 1;
}
