// Pictures of the importance dialogs over a small example worksheet, taken
// on a real display (the test runs it under Xvfb):
//   qelTavrin3_importance_screenshots <folder>
// writes dialog-check-more.png (after More..., with its list),
// dialog-options-general.png, dialog-options-scoring.png and
// dialog-flowdown.png (a user template chosen as the destination).
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/frm_CriterionImportanceOptions.h"
#include "qelTavrin3/frm_ImportanceCheckQuick.h"
#include "qelTavrin3/frm_NextImportance.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_QFD.h"

#include "window_picture.h"

#include "qelTavrinObjects3/Catalogue.h"

#include "qel/addinbook.h"
#include "qel/addinbook/testing/picture_tool.h"
#include "qel/gui/tab_control.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include <QApplication>
#include <QDir>

#include <optional>

namespace {

using namespace qelTavrin3;

// One name for the shared picture writer; its result is what main gathers into the exit code.
constexpr auto Save = &tools::SaveWindowPicture;

} // namespace

// Exit code 2 means no folder came from the arguments, 1 that at least one picture failed, 0 that
// all four were saved. The QApplication comes first because Qt needs it before any widget is
// built.
int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    const std::optional<QDir> named = qel::addinbook::testing::PictureFolder(argc, argv);
    if (!named) return 2;
    const QDir& folder = *named;
    tools::PictureSession session({{m_QFD::RegisterTemplates, m_QFD::RegisterServices},
                                   {m_Importance::RegisterTemplates, m_Importance::RegisterServices}});
    qelxl::Application& app = session.pictures.app;
    Tavrin& tavrin = session.tavrin;
    // One user template in the catalogue.
    qelTavrinObjects3::cTavrinTemplates catalogue;
    auto entry = catalogue.Add(std::make_shared<qelTavrinObjects3::cTavrinTemplate>());
    entry->Name("Wallet house of quality");
    entry->TemplateType(qelQFD);
    entry->Available(true);
    // The entry hands out the address of a local of main, so it may be called only while main
    // runs.
    Services().LoadUserTemplateCatalogue = [&]() -> const qelTavrinObjects3::cTavrinTemplates* {
        return &catalogue;
    };

    tavrin.CreateWorksheet(qelAHP, "Needs", false, false, "Card wallet", "Pocket range", "Design team", 4, 0);
    // Read after the creation, because State() holds whichever worksheet is current.
    qelxl::Worksheet& ws = *State().ExcelWorksheet;
    {
        // The nine-point scale, as the options would set it.
        m_Interface::EditBracket bracket;
        // The name refers to a text constant, so the inner quotes belong to the formula.
        ws.Names().Item("qelImportanceScale").SetRefersTo("=\"9;8;7;6;5;4;3;2;1\"");
        m_Importance::FormatWhatImportanceMatrix();
        // Closes the bracket before the typing below, so that entries meet a protected sheet with
        // events and automatic calculation on.
        bracket.finish();
    }
    qelxl::UserActions user(app);
    const char* needs[] = {"Easy to open", "Stays closed", "Light to carry", "Holds ten cards", "Low price"};
    for (long i = 1; i <= 5; ++i)
        user.Type(ws.Cells(i + 8, 4), needs[i - 1]);
    // The cells below the diagonal, row by row: "8" goes to J10, "1" and "3" to J11 and K11, and
    // "5" ends in M13. The 1 + 2 + 3 + 4 passes use up the ten texts exactly. The leading 0 makes
    // "0 1/7" a fraction, where a spreadsheet would take a bare 1/7 for a date.
    const char* below[] = {"8", "1", "3", "4", "1", "6", "0 1/7", "0 1/8", "9", "5"};
    long k = 0;
    for (long i = 2; i <= 5; ++i)
        for (long j = 1; j < i; ++j)
            user.Type(ws.Cells(i + 8, j + 9), below[k++]);
    // The second and third needs, as need i stands in row i + 8.
    user.Select(ws.Range("D10:D11"));

    bool ok = true;
    {
        // Built directly, since ShowForm would wait until someone closed the dialog.
        frm_ImportanceCheckQuick check;
        check.but_More_Click();
        // Save stands left of && so that a picture is still attempted after an earlier one failed.
        ok = Save(check, folder.filePath("dialog-check-more.png")) && ok;
    }
    {
        frm_CriterionImportanceOptions options;
        // Taken before the tab changes, as the same dialog serves both pictures.
        ok = Save(options, folder.filePath("dialog-options-general.png")) && ok;
        if (auto* tabs = options.findChild<qel::gui::qelTabControl*>("qelTabControl1"))
            tabs->Item("Scoring").Selected(true);
        ok = Save(options, folder.filePath("dialog-options-scoring.png")) && ok;
    }
    {
        frm_NextImportance flow;
        // Changing a copy of the dialog's own model keeps its other fields as loaded.
        frm_NextImportance::Model m = flow.model();
        // Must match the name given to the catalogue entry above.
        m.destination = "Wallet house of quality";
        m.selectedRows = true;
        m.copyComments = true;
        flow.setModel(m);
        ok = Save(flow, folder.filePath("dialog-flowdown.png")) && ok;
    }
    return ok ? 0 : 1;
}
