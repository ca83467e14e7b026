// The gallery: every control stand-in, the colour controls and the progress
// window in one place.
//   qel_gallery                      shows the window
//   qel_gallery --screenshot <file>  shows it, saves a picture of the screen to <file>
//                                    and one with the colour picker's drop-down open
//                                    to <file> with "-dropdown" before its suffix, and quits
#include "common/gui/ProgressScope.h"
#include "common/gui/cProgressBar.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/status_bar.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/tree_view.h"
#include "qel/gui/up_down.h"
#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"
#include "qelSwatchbox3/frmPicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

using namespace qel::gui;

namespace {

// Draws a 16 by 16 icon on a transparent ground: shape 0 is a square, 1 a circle and any other
// number a triangle. The outline is a darker shade of the fill.
QPixmap picture(const QColor& fill, int shape) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(fill.darker(160));
    g.setBrush(fill);
    if (shape == 0)
        g.drawRect(2, 2, 11, 11);
    else if (shape == 1)
        g.drawEllipse(2, 2, 11, 11);
    else
        g.drawPolygon(QPolygon({QPoint(8, 1), QPoint(15, 14), QPoint(1, 14)}));
    return p;
}

// The order of the calls matters, because the demos pick icons by position, counting from 0: 3 is
// "problem" and 4 is "shown". A new picture belongs at the end, or the numbers in the demos must
// change with it. The owner passed in deletes the list.
qelImgList* makeImages(QObject* owner) {
    auto* images = new qelImgList(owner);
    images->Add(picture(QColor(70, 130, 220), 0), "group");
    images->Add(picture(QColor(250, 200, 60), 1), "idea");
    images->Add(picture(QColor(150, 150, 150), 1), "loose");
    images->Add(picture(QColor(200, 60, 60), 2), "problem");
    images->Add(picture(QColor(60, 170, 90), 0), "shown");
    images->Add(picture(QColor(220, 220, 220), 0), "hidden");
    return images;
}

QWidget* framesDemo() {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    auto* marked = new qelFrameControl(" Focused Frame ");
    auto* plain = new qelFrameControl(" Plain Frame ");
    // Both frames get the same contents below, so the focus marking is the difference to look at.
    marked->Focus(true);
    for (qelFrameControl* f : {marked, plain}) {
        auto* l = new QVBoxLayout(f);
        l->addWidget(new QCheckBox("cb_Option"));
        l->addWidget(new QLineEdit("tb_Value"));
        layout->addWidget(f);
    }
    return box;
}

QWidget* tabsDemo() {
    auto* tabs = new qelTabControl;
    // Pages sit at fixed places inside the control, as on the dialogs.
    tabs->setFixedSize(400, 110);
    // The handlers share this map by pointer, so it has to outlive this function. It is deleted
    // with the tab control; the pages are the control's own children and are deleted by Qt, not
    // through the map.
    auto* pages = new std::map<QString, QWidget*>;
    QObject::connect(tabs, &QObject::destroyed, [pages] { delete pages; });
    for (const char* name : {"General", "Scoring", "Chart"}) {
        tabs->Add(name);
        auto* page = new PictureBox(tabs);
        auto* l = new QVBoxLayout(page);
        l->addWidget(new QLabel(QString("Page \"%1\" (drag the tabs to reorder)").arg(name)));
        (*pages)[name] = page;
    }
    // Fits every page into the client area less 4 pixels on each side, so an area of 100 by 50
    // leaves a page of 92 by 42.
    auto place = [tabs, pages] {
        for (auto& [k, p] : *pages)
            p->setGeometry(tabs->ClientRect().adjusted(4, 4, -4, -4));
    };
    // Pages are matched to tabs by key, which is the name both were created with. They are placed
    // again on each selection, and all but the chosen one are hidden.
    QObject::connect(tabs, &qelTabControl::TabSelected, [pages, place](qelTab* t) {
        place();
        for (auto& [k, p] : *pages)
            p->setVisible(k == t->Key());
    });
    // Comes after the connection, so that a TabSelected raised here finds the handler that places
    // the pages and shows just one.
    tabs->Item("General").Selected(true);
    return tabs;
}

vbalGrid* gridDemo(qelImgList* images) {
    // Columns are addressed both by key and by number, counted from 1 in the order they are added:
    // Check 1, Option 2, Score 3, Rank 4, Id 5. The sort below uses the numbers, so adding a
    // column in front of these means changing it too.
    auto* grid = new vbalGrid;
    grid->ImageList(images);
    grid->AddColumn("Check", "", ecgHdrAlignLeft, -1, 24, true, true);
    grid->AddColumn("Option", "Option", ecgHdrAlignLeft, -1, 130);
    grid->AddColumn("Score", "Score", ecgHdrAlignCentre, -1, 60, true, false, {}, ecgSrtNumeric);
    grid->AddColumn("Rank", "Rank", ecgHdrAlignCentre, -1, 50, true, false, {}, ecgSrtNumeric);
    grid->AddColumn("Id", "Id", ecgHdrAlignLeft, -1, 40, false);
    const struct {
        const char* option;
        const char* score;
        int icon;
        long back;
    } rows[] = {{"Concept A: a long name ends with an ellipsis", "8.5", 4, -1},
                {"Concept B", "8.5", 5, -1},
                {"Concept C", "6.0", 4, 0xCCFFCC},
                {"Datum", "5.0", 5, 0xCCE5FF}};
    for (const auto& r : rows) {
        const int n = grid->AddRow();
        grid->CellDetails(n, "Check", QString(), DT_CENTER, r.icon);
        grid->CellDetails(n, "Option", QString(r.option), DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER, {},
                          r.back);
        grid->CellDetails(n, "Score", QString(r.score), DT_CENTER | DT_VCENTER, {}, r.back);
        // Rank is the row's number at the time it is added, not something worked out from the
        // score. It fits because the rows are listed best first.
        grid->CellDetails(n, "Rank", QString::number(n), DT_CENTER | DT_VCENTER);
        grid->CellText(n, "Id", QString::number(n));
    }
    QFont bold = grid->font();
    bold.setBold(true);
    // These row numbers refer to the order of adding: 4 is "Datum" and 3 is "Concept C". They are
    // set before the sort, which finds the rows already in order.
    grid->CellFont(4, "Option", bold);
    grid->CellForeColor(3, "Score", 0x0000C0);
    // Score is the first key and Option breaks ties: the two rows with 8.5 stay in the order
    // Concept A, Concept B, followed by 6.0 and 5.0.
    grid->SortObject().Add(3, ecgSortDescending, ecgSrtNumeric);
    grid->SortObject().Add(2, ecgSortAscending, ecgSrtText);
    grid->Sort();
    // Set apart from the sort itself, for the Score column alone, although Option is a sort key
    // too.
    grid->ColumnSortOrder("Score", ecgSortDescending);
    grid->SelectedRow(1);
    grid->setMinimumHeight(130);
    return grid;
}

vbalGrid* groupedGridDemo(qelImgList* images) {
    auto* grid = new vbalGrid;
    grid->ImageList(images);
    grid->AddColumn("Block", "Block", ecgHdrAlignLeft, -1, 90);
    grid->AddColumn("Check", "", ecgHdrAlignLeft, -1, 24);
    grid->AddColumn("Column", "Column", ecgHdrAlignLeft, -1, 170);
    const char* cols[][2] = {{"Item", "Function"},
                             {"Item", "Requirements"},
                             {"Failure", "Failure Mode"},
                             {"Failure", "Effects"},
                             {"Failure", "Severity"}};
    int i = 0;
    for (const auto& c : cols) {
        const int n = grid->AddRow();
        grid->CellText(n, "Block", c[0]);
        // The counter gives rows 1 and 4 icon 5 and the other three icon 4, so both pictures
        // appear within the groups.
        grid->CellDetails(n, "Check", QString(), DT_CENTER, (i++ % 3) ? 4 : 5);
        grid->CellText(n, "Column", c[1]);
    }
    // Rows are grouped by their Block text, giving "Item" with two rows and "Failure" with three.
    // The column itself is then hidden.
    grid->ColumnIsGrouped("Block", true);
    grid->ColumnVisible("Block", false);
    grid->setMinimumHeight(150);
    return grid;
}

QWidget* treeDemo(qelImgList* images) {
    auto* tree = new qelTreeView;
    tree->ImageList(images);
    // Each Add takes the node to hang the new one under, with null for the top level, then its
    // key, text and icon number. The returned references are used again after further nodes are
    // added, so they must stay valid while the tree grows.
    qelNode& root = tree->Add(nullptr, tvwChild, "AF", "Problem statement", 3);
    qelNode& g1 = tree->Add(&root, tvwChild, "G1", "Ease of use", 0);
    tree->Add(&g1, tvwChild, "I1", "One-button start", 1).Checked(true);
    tree->Add(&g1, tvwChild, "I2", "Clear labels", 1);
    qelNode& un = tree->Add(&root, tvwChild, "Ungrouped", "Ungrouped Ideas", 2);
    tree->Add(&un, tvwChild, "I3", "Solar charging", 2);
    root.Checked(true);
    // Opens all branches, so that the nested ideas can be seen in a still picture.
    tree->expandAll();
    tree->setMinimumSize(200, 150);
    return tree;
}

QWidget* smallControlsDemo(qelImgList* images) {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    auto* combo = new ImageCombo;
    combo->ImageList(images);
    combo->Add({}, "qfd", "QFD", 1);
    combo->Add({}, "pugh", "Pugh", 5);
    combo->Add({}, "topsis", "TOPSIS", 4, 0, 1);
    combo->SelectedItem(1);
    grid->addWidget(new QLabel("Type:"), 0, 0);
    grid->addWidget(combo, 0, 1, 1, 2);

    auto* text = new QLineEdit("500");
    // The field is read-only, so the up-down is the user's only way to change the number.
    text->setReadOnly(true);
    text->setMaximumWidth(70);
    auto* ud = new UpDown;
    ud->Min(0);
    ud->Max(10000);
    ud->Increment(100);
    ud->Value(500);
    ud->BuddyControl(text);
    // Copies each new value into the field. The starting 500 was written into both by hand, since
    // this connection is made after the value is set.
    QObject::connect(ud, &UpDown::Change, [ud, text] { text->setText(QString::number(ud->Value())); });
    grid->addWidget(new QLabel("Iterations"), 1, 0);
    grid->addWidget(text, 1, 1);
    grid->addWidget(ud, 1, 2, Qt::AlignLeft);

    // A bar of the progress window's kind, segmented, drawn into a picture box.
    auto* pb = new PictureBox;
    pb->setFixedSize(200, 20);
    auto* bar = new qelcommon::cProgressBar;
    // The bar is not handed to a Qt parent, so its deletion is tied to the picture box it draws
    // into.
    QObject::connect(pb, &QObject::destroyed, [bar] { delete bar; });
    bar->DrawObject(pb);
    bar->BackColor(static_cast<long>(0x8000000FL));
    bar->BarColor(0x00A000);
    bar->Segments(true);
    // The bar does not move in the gallery; a part-filled value lets both the filled and the empty
    // stretch be seen.
    bar->Value(57);
    grid->addWidget(new QLabel("Segmented"), 2, 0);
    grid->addWidget(pb, 2, 1, 1, 2);
    return box;
}

// The colour controls as the dialogs host them: a palette filled with the
// spreadsheet colours, whose first 40 fill rows 0 to 4 of the picker. The
// dialogs keep that palette hidden; here it shows.
qelSwatchbox3::ColorPicker* coloursDemo(QWidget* box) {
    using namespace qelSwatchbox3;
    // The children are placed by hand, without a layout, so the box needs a minimum size that
    // holds them: the palette ends at 250 + 126 = 376 across and 81 down.
    box->setMinimumSize(400, 90);
    auto* palette = new ColorPalette(box);
    palette->FillWith(ccExcel);
    palette->move(250, 0);
    palette->resize(126, 81);
    auto* label = new QLabel("Background:", box);
    label->move(0, 8);
    auto* picker = new ColorPicker(box);
    picker->move(90, 2);
    // Copies palette entries 0 to 39 into the picker, eight to a row: row 2, column 3 takes entry
    // 2 * 8 + 3 = 19. The palette must be filled before this loop reads it.
    for (std::uint8_t row = 0; row <= 4; ++row)
        for (std::uint8_t col = 0; col <= 7; ++col)
            picker->Colors(col, row, palette->Colors(static_cast<std::uint8_t>(row * 8 + col)));
    picker->MoreEnabled(false);
    picker->CustomEnabled(false);
    picker->setToolTip("Select Background Color");
    picker->DefaultColor(0xFFFFFF);
    picker->Color(0x99CCFF);
    auto* paletteLabel = new QLabel("Palette:", box);
    paletteLabel->move(190, 8);
    return picker;
}

// A picture of the whole screen; false when it could not be saved or shows nothing.
bool saveScreen(const QString& file) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen ? screen->grabWindow(0).toImage() : QImage();
    bool varied = false;
    // Samples every seventh pixel both ways and stops at the first that differs from the top left
    // corner, so a screen of one flat colour counts as showing nothing. A null image has no rows,
    // so the loop is skipped and no pixel is read.
    for (int y = 0; y < shot.height() && !varied; y += 7)
        for (int x = 0; x < shot.width() && !varied; x += 7)
            varied = shot.pixel(x, y) != shot.pixel(0, 0);
    // The file is written only once the picture has passed both tests, because the conditions are
    // tried from left to right.
    if (shot.isNull() || !varied || !shot.save(file)) {
        std::fprintf(stderr, "gallery: no screenshot taken for %s\n", qPrintable(file));
        return false;
    }
    std::printf("gallery screenshot: %s\n", qPrintable(file));
    return true;
}

} // namespace

// Builds the window and the progress window, then either runs until the user closes it or takes
// the two pictures by timer and quits. In picture mode the exit code is 0 only when both were
// saved, so a script can rely on it.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Qel Tools gallery");
    QString screenshot;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--screenshot");
    // With "--screenshot" as the last argument there is no file name, the string stays empty and
    // the window opens as usual.
    if (at >= 0 && at + 1 < args.size()) screenshot = args[at + 1];

    QWidget window;
    window.setWindowTitle("Qel Tools control gallery");
    // The window owns the image list, so the list lasts as long as the demos that draw from it.
    qelImgList* images = makeImages(&window);
    auto* layout = new QGridLayout(&window);
    // Puts a bold heading over a demo. The demo gets the stretch, so spare height goes to it and
    // not to the heading.
    auto titled = [](const QString& title, QWidget* w) {
        auto* box = new QWidget;
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel("<b>" + title + "</b>");
        l->addWidget(label);
        l->addWidget(w, 1);
        return box;
    };
    layout->addWidget(titled("Frames (Focus on the left)", framesDemo()), 0, 0);
    layout->addWidget(titled("Tab control", tabsDemo()), 0, 1);
    layout->addWidget(titled("Grid: icons, colours, ellipsis, sorted by Score then Option", gridDemo(images)),
                      1, 0);
    layout->addWidget(titled("Grid grouped by a hidden column", groupedGridDemo(images)), 1, 1);
    layout->addWidget(titled("Tree with check boxes and pictures", treeDemo(images)), 2, 0);
    layout->addWidget(titled("Image combo, up-down, progress bar", smallControlsDemo(images)), 2, 1);
    auto* colours = new QWidget;
    qelSwatchbox3::ColorPicker* picker = coloursDemo(colours);
    layout->addWidget(titled("Colour picker filled from the spreadsheet palette", colours), 3, 0, 1, 2);
    auto* status = new StatusBar;
    status->AddPanel("Formula Status: OK");
    status->AddPanel("Position: 12", 120);
    layout->addWidget(status, 4, 0, 1, 2);
    window.resize(900, 760);
    window.move(10, 10);
    window.show();

    // Declared after the window, so it is destroyed before it when main returns.
    qelcommon::ProgressScope progress("Deleting Options...", &window);
    progress.Step(4, 7);
    // The progress window is found by its object name and moved to the right of the main window,
    // where it does not cover the demos in the picture.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frm_Progress") w->move(window.x() + window.frameGeometry().width() + 20, 40);

    if (screenshot.isEmpty()) return app.exec();

    const QFileInfo first(screenshot);
    // "out/a.b.png" becomes "out/a.b-dropdown.png", as completeBaseName cuts only the last suffix.
    // A name without a suffix gets "png".
    const QString dropdownShot = first.dir().filePath(first.completeBaseName() + "-dropdown." +
                                                      (first.suffix().isEmpty() ? "png" : first.suffix()));
    // Both start as false, so a step that is never reached counts as a failure in the exit code.
    // The timer handlers write to them by reference, which works because main stays in app.exec
    // meanwhile.
    bool windowShot = false, dropdownShotTaken = false;
    // The delay lets the event loop show and paint the windows before the first picture.
    QTimer::singleShot(1500, [&] {
        windowShot = saveScreen(screenshot);
        // The second picture comes from inside the drop-down's modal loop, with a
        // cell highlighted; then a click outside closes it.
        QTimer::singleShot(400, [&] {
            qelSwatchbox3::frmPicker* dropped = qelSwatchbox3::frmPicker::Current();
            // With no drop-down open there is nothing to photograph; the flag stays false and the
            // program ends with 1.
            if (!dropped) return;
            dropped->Form_MouseMove(0, 74, 62);
            // The pause gives the highlight time to be painted. The pointer is captured by value
            // because the handler that declares it has returned by the time this runs.
            QTimer::singleShot(200, [&, dropped] {
                dropdownShotTaken = saveScreen(dropdownShot);
                dropped->Form_MouseUp(1, -10, -10);
            });
        });
        // Should it not open or not close, close it anyway and fail.
        QTimer::singleShot(10000, [&] {
            if (qelSwatchbox3::frmPicker* dropped = qelSwatchbox3::frmPicker::Current()) {
                dropped->hide();
                dropdownShotTaken = false;
            }
        });
        // Does not return until the drop-down closes, so the timers above have to be started
        // first; they fire inside its loop. The progress window is closed and the program quits
        // only after that.
        picker->DropDown();
        qelcommon::ProgressClose();
        app.quit();
    });
    app.exec();
    return windowShot && dropdownShotTaken ? 0 : 1;
}
