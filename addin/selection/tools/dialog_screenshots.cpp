// Pictures of the selection matrices' dialogs over small example worksheets,
// taken on a real display (the test runs it under Xvfb):
//   qelTavrin3_selection_screenshots <folder>
// writes dialog-qel-check.png (problems in both checks, the data check
// selected), dialog-next-pugh.png, dialog-expand.png and
// dialog-<kind>-options-<page>.png for each page of the three options dialogs.
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/frm_Expand.h"
#include "qelTavrin3/frm_NextPugh.h"
#include "qelTavrin3/frm_PughOptions.h"
#include "qelTavrin3/frm_QELCheck.h"
#include "qelTavrin3/frm_QELOptions.h"
#include "qelTavrin3/frm_TOPSISOptions.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_Selection.h"

#include "window_picture.h"

#include "qel/addinbook.h"
#include "qel/addinbook/testing/picture_tool.h"
#include "qel/gui/grid.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include <QApplication>
#include <QDir>

#include <optional>

namespace {

using namespace qelTavrin3;

constexpr auto Save = &tools::SaveWindowPicture;

// Each page of an options dialog.
bool Pages(QDialog& dialog, const QDir& folder, const char* kind) {
    bool ok = true;
    auto* tabs = dialog.findChild<qel::gui::qelTabControl*>("qelTabControl1");
    for (const char* page : {"General", "Criteria", "Scoring"}) {
        tabs->Item(page).Selected(true);
        ok = Save(dialog,
                  folder.filePath(QString("dialog-%1-options-%2.png").arg(kind, QString(page).toLower()))) &&
             ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    const std::optional<QDir> named = qel::addinbook::testing::PictureFolder(argc, argv);
    if (!named) return 2;
    const QDir& folder = *named;
    tools::PictureSession session({{m_QFD::RegisterTemplates, m_QFD::RegisterServices},
                                   {m_Selection::RegisterTemplates, m_Selection::RegisterServices}});
    qelxl::Application& app = session.pictures.app;
    Tavrin& tavrin = session.tavrin;
    qelxl::UserActions user(app);
    bool ok = true;

    // A Qel matrix with a limit out of order and two values that are no numbers.
    tavrin.CreateWorksheet(qelQELMatrix, "Qel", false, false, "Bicycle light", "", "", 3, 2);
    qelxl::Worksheet& qel = *State().ExcelWorksheet;
    const char* criteria[] = {"Mass", "Battery life", "Brightness", "Beam width"};
    for (long i = 0; i < 4; ++i)
        qel.Cells(9 + i, 4).SetValue(criteria[i]);
    qel.Cells(8, 10).SetValue("Clip-on");
    qel.Cells(8, 11).SetValue("Bar mount");
    qel.Cells(10, 5).SetValue(40.0);
    qel.Cells(10, 6).SetValue(25.0);
    qel.Cells(10, 7).SetValue(60.0);
    qel.Cells(12, 13).SetValue("1-PNC");
    qel.Cells(9, 11).SetValue("light");
    qel.Cells(12, 10).SetValue("5;0");
    {
        frm_QELCheck check;
        ok = Save(check, folder.filePath("dialog-qel-check-limits.png")) && ok;
        check.findChild<qel::gui::vbalGrid*>("vbalGrid1")->SelectedRow(2);
        check.findChild<qel::gui::vbalGrid*>("vbalGrid2")->SelectedRow(1);
        ok = Save(check, folder.filePath("dialog-qel-check.png")) && ok;
    }
    {
        frm_QELOptions options;
        ok = Pages(options, folder, "qel") && ok;
    }

    tavrin.CreateWorksheet(qelTOPSIS, "TOPSIS", false, false, "Bicycle light", "", "", 3, 2);
    {
        frm_TOPSISOptions options;
        ok = Pages(options, folder, "topsis") && ok;
    }

    tavrin.CreateWorksheet(qelPugh, "Pugh", false, false, "Bicycle light", "", "", 3, 3);
    qelxl::Worksheet& pugh = *State().ExcelWorksheet;
    const char* names[] = {"Clip-on", "Bar mount", "Helmet", "Dynamo"};
    for (long j = 0; j < 4; ++j)
        pugh.Cells(8, 10 + j).SetValue(names[j]);
    const char* marks = "BSWBBSWSBWBBSSWB";
    for (long i = 0; i < 4; ++i) {
        pugh.Cells(9 + i, 4).SetValue(criteria[i]);
        for (long j = 0; j < 4; ++j)
            pugh.Cells(9 + i, 10 + j).SetValue(std::string(1, marks[i * 4 + j]));
    }
    {
        frm_PughOptions options;
        ok = Pages(options, folder, "pugh") && ok;
    }
    {
        frm_NextPugh next;
        ok = Save(next, folder.filePath("dialog-next-pugh.png")) && ok;
    }
    {
        frm_Expand expand;
        expand.setModel({2, 1});
        ok = Save(expand, folder.filePath("dialog-expand.png")) && ok;
    }
    return ok ? 0 : 1;
}
