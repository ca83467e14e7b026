// Pictures of the worksheet dialogs, taken on a real display (the test runs
// it under Xvfb):
//   qelTavrin3_dialog_screenshots <folder>
// writes new_qfd.png (the first tab with a user template behind the built-in
// kinds), new_innovation.png, new_design.png (Pugh chosen) and
// new_design_list.png (the list view); sort_qfd.png and sort_ahp.png (the sort
// dialog on a QFD and on an AHP worksheet); annotations_comment.png and
// annotations_hyperlink.png (a cell with a formatted note and a link);
// formatting_cells.png and formatting_rows.png.
#include "qelTavrin3/CellAnnotations.h"
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/frm_CommentHyperlink.h"
#include "qelTavrin3/frm_Formatting.h"
#include "qelTavrin3/frm_MultiSort.h"
#include "qelTavrin3/frm_New.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "window_picture.h"

#include "qelTavrinObjects3/Catalogue.h"

#include "qel/addinbook.h"
#include "qel/addinbook/testing/picture_tool.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/toolbar.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheet.h"

#include <QApplication>
#include <QDir>

#include <optional>

// Sets up one spreadsheet with the add-in attached, then works through a row of blocks that each
// prepare a worksheet or a model, build a dialog over it and save one or two pictures. The dialogs
// are handed no worksheet; the blocks share the spreadsheet and State(), so their order matters:
// the formatting pictures reuse the sheet that the annotations block made current. The exit code
// is 0 when every picture was written, 1 when at least one failed and 2 when no folder was
// obtained.
int main(int argc, char** argv) {
    using namespace qelTavrin3;
    using tools::SaveWindowPicture;
    // Comes before the first widget, which Qt requires. Qt also takes the options it knows out of
    // argc and argv, so PictureFolder sees only what is left.
    QApplication qt(argc, argv);
    const std::optional<QDir> named = qel::addinbook::testing::PictureFolder(argc, argv);
    if (!named) return 2;
    const QDir& folder = *named;
    qel::addinbook::testing::PictureBook pictures;
    qelxl::Application& app = pictures.app;
    // The add-in workbook receives the registry in its constructor, so all three sets of templates
    // go in first.
    RegisterTemplates(pictures.registry);
    m_QFD::RegisterTemplates(pictures.registry);
    m_Importance::RegisterTemplates(pictures.registry);
    qel::addinbook::AddinWorkbook addin(app, pictures.registry, VersionText());
    Tavrin tavrin;
    tavrin.SetExcelInstance(&app, 0);
    m_QFDTemplate::RegisterServices(Services());
    m_QFD::RegisterServices(Services());
    m_Importance::RegisterServices(Services());

    qelTavrinObjects3::cTavrinTemplates catalogue;
    auto brakes = std::make_shared<qelTavrinObjects3::cTavrinTemplate>();
    brakes->Name("Brake System");
    brakes->Description("Whats of the brake system with the supplier's columns.");
    brakes->FileName("brakes.xml");
    brakes->Available(true);
    brakes->TemplateType(qelQFD);
    catalogue.Add(brakes);
    // Stored before the first frm_New is built, so that the user template is already in the
    // catalogue when new_qfd.png is taken.
    m_QFDTemplate::SaveCatalogue(catalogue);

    // In the lines below the save stands to the left of "&& ok", so it runs even after an earlier
    // failure. If the second picture fails, the third is still written, and ok stays false to the
    // end.
    bool ok = true;
    {
        frm_New f;
        ok = SaveWindowPicture(f, folder.filePath("new_qfd.png")) && ok;
    }
    {
        frm_New f;
        f.setModel({"Innovation", "TRIZ Session", "TRIZ Session", "1", "1", false, false});
        ok = SaveWindowPicture(f, folder.filePath("new_innovation.png")) && ok;
    }
    {
        frm_New f;
        f.setModel({"Design", "Pugh", "Pugh", "5", "3", false, false});
        ok = SaveWindowPicture(f, folder.filePath("new_design.png")) && ok;
        // The same dialog is photographed again after the click, so this picture differs from
        // new_design.png only by what the button changes. findChild matches on both type and
        // object name.
        f.findChild<qel::gui::qelToolbar*>("Toolbar1")->Click(2);
        ok = SaveWindowPicture(f, folder.filePath("new_design_list.png")) && ok;
    }
    {
        tavrin.CreateWorksheet(qelQFD, "Sorted QFD", false, false, "", "", "", 3, 4);
        frm_MultiSort f;
        // Two lists of three keys each; a slot without a key is filled with "(none)", so the
        // second list has one real key and two fillers.
        f.setModel({{m_Sort::KeyChoice{"Description", false}, {"Number", true}, {"(none)", false}},
                    {m_Sort::KeyChoice{"USL", true}, {"(none)", false}, {"(none)", false}}});
        ok = SaveWindowPicture(f, folder.filePath("sort_qfd.png")) && ok;
    }
    {
        tavrin.CreateWorksheet(qelAHP, "Sorted AHP", false, false, "", "", "", 4, 0);
        frm_MultiSort f;
        ok = SaveWindowPicture(f, folder.filePath("sort_ahp.png")) && ok;
    }
    {
        // An ordinary sheet: the sort pictures above left protected method sheets in front of it.
        qelxl::Worksheet& ws = pictures.book->Worksheets().Add();
        // The sheet was added straight to the workbook and not through CreateWorksheet, so the
        // current worksheet is set by hand. The formatting block below picks it up from here.
        State().ExcelWorksheet = &ws;
        const qelxl::Range cell = ws.Range("D9");
        cell.SetLocked(false);
        m_CellAnnotations::CommentFormat look;
        look.FontName = "Tahoma";
        look.FontSize = 10;
        look.FontStyle = 2;
        look.FontColor = qelxl::RGB(128, 0, 0);
        look.Alignment = 2;
        m_CellAnnotations::AddCommenttoWorksheet(cell, "Measured at one metre\nfrom the housing", look, false,
                                                 true);
        // Goes on the same cell as the note, so that one selection gives both tabs something to
        // show.
        m_CellAnnotations::WriteHyperlink(cell, m_CellAnnotations::LinkKind::WebSite, "example.com/noise",
                                          "Noise test");
        // The sheet is made active before its cell is selected, and both happen before the dialog
        // is built.
        ws.Activate();
        cell.Select();
        frm_CommentHyperlink f;
        ok = SaveWindowPicture(f, folder.filePath("annotations_comment.png")) && ok;
        f.findChild<qel::gui::qelTabControl*>("qelTabControl1")->Item("Hyperlink").Selected(true);
        ok = SaveWindowPicture(f, folder.filePath("annotations_hyperlink.png")) && ok;
    }
    {
        qelxl::Worksheet& ws = *State().ExcelWorksheet;
        // Gives the plain sheet the names and counts of a Pugh matrix with 3 rows and 2 columns,
        // without building one from a template.
        m_Interface::AddTavrinNamestoWorksheet(qelPugh);
        m_Interface::SetNumberofRows(3);
        m_Interface::SetNumberofColumns(2);
        const qelxl::Range cell = ws.Range("D10");
        cell.Font().SetName("Tahoma");
        cell.Font().SetSize(12);
        cell.Font().SetFontStyle("Bold");
        cell.Font().SetColor(qelxl::RGB(0, 0, 128));
        cell.Interior().SetColor(qelxl::RGB(255, 255, 153));
        cell.SetWrapText(true);
        // Selected only once it has its font, fill and wrapping, and before the dialog is built
        // over it.
        cell.Select();
        frm_Formatting f;
        ok = SaveWindowPicture(f, folder.filePath("formatting_cells.png")) && ok;
        f.findChild<qel::gui::qelTabControl*>("qelTabControl1")->Item("Rows and Columns").Selected(true);
        ok = SaveWindowPicture(f, folder.filePath("formatting_rows.png")) && ok;
    }
    return ok ? 0 : 1;
}
