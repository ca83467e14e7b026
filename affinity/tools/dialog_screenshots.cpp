// Pictures of the library's dialogs over an example diagram, taken on a real
// display (the test runs it under Xvfb):
//   qelAffinity3_screenshots <folder>
// writes dialog-item-add-idea.png, dialog-item-modify-group.png,
// dialog-item-delete-group.png, dialog-options-ideas.png,
// dialog-options-segments.png and dialog-move.png: each dialog over a window
// that shows the worksheet it works on.
#include "sample.h"

#include "qelAffinity3/Affinity.h"
#include "qelAffinity3/Dialogs.h"
#include "qelAffinity3/State.h"
#include "qelAffinity3/Templates.h"
#include "qelAffinity3/frm_AffinityItem.h"
#include "qelAffinity3/frm_MoveIdeasToGroup.h"
#include "qelAffinity3/frm_Options.h"
#include "qelAffinity3/m_Interface.h"

#include "qel/addinbook.h"
#include "qel/addinbook/testing/picture_tool.h"
#include "qel/gui/grid.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/sheet/shapes.h"
#include "qel/sheetview/sheetview.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

using namespace qelAffinity3;

// The worksheet as a window, as the host shows it behind the dialogs.
class SheetWindow {
public:
    explicit SheetWindow(const QString& scratch) : scratch_(scratch) {
        label_.setWindowTitle("Qel Workbench");
        label_.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label_.setStyleSheet("background: white");
        label_.setGeometry(0, 0, 840, 640);
        label_.show();
        State().ExcelHwnd = static_cast<qel::WindowHandle>(label_.winId());
    }
    // Renders a fixed range of cells to a scratch picture and shows that. The window holds a
    // picture, not a live view: after a change to the sheet, Show must be called again before the
    // next shot.
    void Show(qelxl::Worksheet& ws) {
        const QString file = scratch_ + "/sheet.png";
        qel::sheetview::WritePng(ws, qelxl::Area{1, 1, 38, 13}, file.toStdString());
        label_.setPixmap(QPixmap(file));
    }
    // The window and the dialog over it, as the screen shows them.
    bool Shoot(QDialog& dialog, const QString& file) {
        // Puts the dialog well inside the window, so that the sheet stays visible around it.
        // show() returns at once, unlike exec(), which would wait for a person to close the
        // dialog.
        dialog.move(label_.x() + 180, label_.y() + 150);
        dialog.show();
        dialog.raise();
        // Showing and painting happen through queued events, and handling one can queue more;
        // several rounds let the dialog appear before the screen is read.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        // Grabs the screen, not the dialog, to get both windows in one picture. The area starts at
        // the screen's origin and has the window's size, which fits because the window was placed
        // at 0, 0.
        const QPixmap screen =
            QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, label_.width(), label_.height());
        const bool ok = screen.save(file);
        if (!ok) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return ok;
    }

private:
    QString scratch_;
    QLabel label_;
};

} // namespace

// Returns 2 without a usable folder, 1 if a picture could not be written or a message box came up,
// and 0 otherwise.
int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    const std::optional<QDir> named = qel::addinbook::testing::PictureFolder(argc, argv);
    if (!named) return 2;
    const QDir& folder = *named;
    QTemporaryDir scratch;
    qel::addinbook::testing::PictureBook pictures;
    qelxl::Application& app = pictures.app;
    // The templates are registered before the add-in workbook is made from the registry; the
    // copies taken below come from that workbook.
    RegisterTemplates(pictures.registry);
    qel::addinbook::AddinWorkbook addin(app, pictures.registry, "3.10.395");
    Affinity affinity;
    SheetWindow window(scratch.path());
    affinity.SetExcelInstance(&app, State().ExcelHwnd);

    // Makes a sheet from the template for its kind, adds the names that go with the kind, hands it
    // to the library, and only then draws, since the drawing goes through affinity. The window is
    // refreshed last, to show the finished sheet.
    auto diagram = [&](const char* name, long kind,
                       const std::function<void(Affinity&)>& draw) -> qelxl::Worksheet& {
        qelxl::Worksheet* ws = m_Interface::CopyTemplate(
            name, kind == qelMorph ? "template_Morphological" : "template_Affinity", false, false);
        m_Interface::AddTavrinNamestoWorksheet(*ws, kind);
        affinity.SetWorksheet(ws);
        draw(affinity);
        window.Show(*ws);
        return *ws;
    };
    // Collected with &=, which evaluates its right side even when ok is already false, so one
    // failed picture doesn't stop the others.
    bool ok = true;
    auto path = [&](const char* file) { return folder.filePath(file); };

    qelxl::Worksheet& ws = diagram("Affinity Diagram", qelAffin, afftest::SampleDiagram);
    {
        // Each dialog gets its own block: load, fill, shoot, unload. UnloadDialogs ends the block,
        // so that the next one begins with a fresh Load.
        frm_AffinityItem& f = frm_AffinityItem::Load();
        f.OpenForAdd(AFIdea, "Add Idea");
        ok &= window.Shoot(f, path("dialog-item-add-idea.png"));
        f.Unload();
        UnloadDialogs();
    }
    {
        frm_AffinityItem& f = frm_AffinityItem::Load();
        frm_AffinityItem::Modify extra;
        // The dialog is opened on group G_1 with that group's current look, and the frame colour
        // is read from F_1, the frame with the same number.
        extra.itemID = "G_1";
        extra.fontDefault = 0;
        extra.backDefault = kWhite;
        extra.frameColor = ws.Shapes().Item("F_1").Fill.ForeColor.RGB;
        f.OpenForModify(AFGroup, "Modify Group", ReadItemLook(ws.Shapes().Item("G_1")), extra);
        ok &= window.Shoot(f, path("dialog-item-modify-group.png"));
        // Clicks Delete on the dialog that is still open; the second picture shows the same dialog
        // after the click.
        f.but_Delete_Click();
        ok &= window.Shoot(f, path("dialog-item-delete-group.png"));
        f.Unload();
        UnloadDialogs();
    }
    {
        frm_Options& f = frm_Options::Load();
        f.Form_Initialize();
        ok &= window.Shoot(f, path("dialog-options-ideas.png"));
        f.Unload();
        UnloadDialogs();
    }
    {
        frm_MoveIdeasToGroup& f = frm_MoveIdeasToGroup::Load();
        // findChild looks the grid up by its object name and returns null if there is none, so
        // this string must match the name given in the dialog. The same goes for the tab control
        // below.
        f.findChild<qel::gui::vbalGrid*>("sgrid_Groups")->SelectedRow(2);
        window.Show(ws); // the chosen group is marked on the sheet
        ok &= window.Shoot(f, path("dialog-move.png"));
        f.Unload();
        UnloadDialogs();
    }
    // From here the library works on the chart, so the options dialog opens for a chart and its
    // Segments tab can be chosen.
    diagram("Morphological Chart", qelMorph, afftest::SampleChart);
    {
        frm_Options& f = frm_Options::Load();
        f.Form_Initialize();
        f.findChild<qel::gui::qelTabControl*>("qelTabControl1")->Item("Segments").Selected(true);
        ok &= window.Shoot(f, path("dialog-options-segments.png"));
        f.Unload();
        UnloadDialogs();
    }
    // A message box during the run means that a command had something to report, so the run fails
    // even if all the pictures were written.
    if (!pictures.boxes.Shown().empty()) {
        std::fprintf(stderr, "a box was shown: %s\n", pictures.boxes.Last().request.prompt.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
