// Pictures of the house of quality's dialogs over a small example worksheet,
// taken on a real display (the test runs it under Xvfb):
//   qelTavrin3_qfd_screenshots <folder>
// writes dialog-options-general.png, dialog-options-whats.png,
// dialog-options-hows.png, dialog-check.png (check 1 selected),
// dialog-check-pairs.png (check 6 selected) and dialog-graphs.png.
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/frm_QFDCheck.h"
#include "qelTavrin3/frm_QFDGraphs.h"
#include "qelTavrin3/frm_QFDOptions.h"
#include "qelTavrin3/m_QFD.h"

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

#include <cstdio>
#include <optional>

namespace {

using namespace qelTavrin3;

constexpr auto Save = &tools::SaveWindowPicture;

} // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    const std::optional<QDir> named = qel::addinbook::testing::PictureFolder(argc, argv);
    if (!named) return 2;
    const QDir& folder = *named;
    tools::PictureSession session({{m_QFD::RegisterTemplates, m_QFD::RegisterServices}});
    qelxl::Application& app = session.pictures.app;
    Tavrin& tavrin = session.tavrin;
    tavrin.CreateWorksheet(qelQFD, "Wallet", false, false, "Card wallet", "Pocket range", "Design team", 4, 3);
    qelxl::Worksheet& ws = *State().ExcelWorksheet;
    qelxl::UserActions user(app);
    const char* whats[] = {"Easy to open", "Stays closed", "Light", "", "Holds ten cards"};
    const char* hows[] = {"Opening force", "Mass", "", "Card slots"};
    for (long i = 1; i <= 5; ++i)
        user.Type(ws.Cells(i + 8, 4), whats[i - 1]);
    for (long j = 1; j <= 4; ++j)
        user.Type(ws.Cells(8, j + 9), hows[j - 1]);
    const char* marks[][4] = {{"H", "", "", "M"}, {"M", "H", "", ""}, {"", "H", "", "L"}, {"", "", "", ""}, {"L", "", "", "H"}};
    for (long i = 1; i <= 5; ++i)
        for (long j = 1; j <= 4; ++j)
            if (*marks[i - 1][j - 1]) user.Type(ws.Cells(i + 8, j + 9), marks[i - 1][j - 1]);
    m_QFD::Layout l;
    l.W = 5;
    l.H = 4;
    user.Type(ws.Cells(l.BlockRow(2), 10), "\u2013 \u2013");
    user.Type(ws.Cells(l.BlockRow(4), 11), "\u2013");
    user.Type(ws.Cells(l.BlockRow(4), 10), "+");

    bool ok = true;
    {
        frm_QFDOptions options;
        ok = Save(options, folder.filePath("dialog-options-general.png")) && ok;
        auto* tabs = options.findChild<qel::gui::qelTabControl*>("qelTabControl1");
        tabs->Item("Whats").Selected(true);
        ok = Save(options, folder.filePath("dialog-options-whats.png")) && ok;
        tabs->Item("Hows").Selected(true);
        ok = Save(options, folder.filePath("dialog-options-hows.png")) && ok;
    }
    {
        frm_QFDCheck check;
        ok = Save(check, folder.filePath("dialog-check.png")) && ok;
        check.findChild<qel::gui::vbalGrid*>("vbalGrid1")->SelectedRow(6);
        ok = Save(check, folder.filePath("dialog-check-pairs.png")) && ok;
    }
    {
        m_Interface::SetWhatPareto(true);
        m_Interface::SetWhatTrend(true);
        m_Interface::SetWhatParetoIndex(6);
        frm_QFDGraphs graphs;
        ok = Save(graphs, folder.filePath("dialog-graphs.png")) && ok;
    }
    return ok ? 0 : 1;
}
