// Pictures of the QFD toolbox and the template manager over a small catalogue
// (three templates, the second inactive, a fourth whose file is missing),
// taken on a real display (the test runs it under Xvfb, with XDG_DATA_HOME
// pointing into the build tree):
//   qelTavrin3_template_screenshots <folder>
// writes toolbox.png, template-manager.png (the first row selected) and
// next-qfd-dialog.png (the flow-down dialog over a small house of quality, in
// range mode), template-editor.png (the Default panel) and
// template-editor-formula.png (a formula column with a heading formula).
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/frm_NextQFD.h"
#include "qelTavrin3/frm_QFDTemplate.h"
#include "qelTavrin3/frm_TemplateManager.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "qel/addinbook.h"
#include "qel/addinbook/testing/picture_tool.h"
#include "qel/gui/grid.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/sheet/useractions.h"
#include "qel/xml.h"

#include "window_picture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <filesystem>

namespace {

using namespace qelTavrin3;
namespace fs = std::filesystem;

// Starts from a fresh default template on each call, so no name or description carries over from
// the entry before. The template stays the library's current one afterwards, and the result is
// what Save reported.
bool WriteTemplate(const fs::path& file, const std::string& name, const std::string& description) {
    m_QFDTemplate::InitializeQFDTemplate();
    auto& t = *m_QFDTemplate::CurrentQFDTemplate();
    t.Name(name);
    t.Description(description);
    qelXML3::XMLDocument doc;
    doc.WriteObject(t, m_QFDTemplate::kTemplateSection);
    bool ok = false;
    doc.Save(file.string(), ok);
    return ok;
}

} // namespace

// Exit code 2 means that no picture folder was obtained, 1 that at least one template, the
// catalogue or a picture could not be saved, and 0 that all were. The QApplication comes first
// because Qt needs it before any widget is made.
int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    const std::optional<QDir> named = qel::addinbook::testing::PictureFolder(argc, argv);
    if (!named) return 2;
    const QDir& folder = *named;
    qel::msgbox::Script boxes; // nothing may wait for a person

    const fs::path templates = fs::path(m_QFDTemplate::CatalogueFolder()) / "templates";
    fs::create_directories(templates);
    const struct {
        const char* file;
        const char* name;
        const char* description;
        bool available;
    } entries[] = {
        {"wallet.xml", "Card wallet", "Whats rated by weight and cost; a cost column sums the budget.", true},
        {"pump.xml", "Garden pump", "Competitor columns hidden; flow and noise as formula columns.", false},
        {"kettle.xml", "Kettle", "Importance on a decimal scale with two places.", true},
        {"lost.xml", "Lost template", "", true},
    };
    // Each later step stands to the left of `&& ok`, so it still runs after an earlier failure and
    // one bad picture does not stop the others; `ok && step` would skip it.
    bool ok = true;
    qelTavrinObjects3::cTavrinTemplates catalogue;
    for (const auto& e : entries) {
        // The lost entry gets its catalogue row below but no file. The std::string makes this a
        // comparison of text; two plain char pointers would compare addresses.
        if (std::string(e.file) != "lost.xml")
            ok = WriteTemplate(templates / e.file, e.name, e.description) && ok;
        auto entry = std::make_shared<qelTavrinObjects3::cTavrinTemplate>();
        entry->Available(e.available);
        entry->TemplateType(qelTavrinObjects3::qelQFD);
        entry->Name(e.name);
        entry->FileName(e.file);
        entry->FileLocation(templates.string() + "/");
        entry->Description(e.description);
        catalogue.Add(entry, "");
    }
    // Saved before any window is built, so that the template manager has its four entries to list.
    ok = m_QFDTemplate::SaveCatalogue(catalogue) && ok;

    {
        frm_QFDToolbox toolbox;
        // The form lives on the stack and its block destroys it. With this attribute on, Qt would
        // also delete it after a close, which is wrong for an object not made with new; the same
        // holds for the forms below.
        toolbox.setAttribute(Qt::WA_DeleteOnClose, false);
        ok = tools::SaveWindowPicture(toolbox, folder.filePath("toolbox.png")) && ok;
    }
    {
        frm_TemplateManager manager;
        manager.setAttribute(Qt::WA_DeleteOnClose, false);
        // Rows count from 1. If no grid of that name is found, the picture is still taken, without
        // this selection.
        if (auto* grid = manager.findChild<qel::gui::vbalGrid*>("sgrid_TemplateList")) grid->SelectedRow(1);
        ok = tools::SaveWindowPicture(manager, folder.filePath("template-manager.png")) && ok;
    }
    {
        // WriteTemplate last left "Kettle" as the current template, so the editor's example starts
        // again from the defaults.
        m_QFDTemplate::InitializeQFDTemplate();
        auto& t = *m_QFDTemplate::CurrentQFDTemplate();
        t.Name("Card wallet");
        t.Description("Whats rated by weight and cost; a cost column sums the budget.");
        auto cost = t.UserColumns()->Item("Column 1");
        cost->Label("Cost");
        auto doubled = t.UserColumns()->Item("Column 2");
        doubled->Label("Weighted cost");
        doubled->ColumnType(qelTavrinObjects3::qelColumnFormula);
        doubled->Locked(true);
        // The names in brackets match labels: [Cost] is the label given to Column 1 above, and
        // [Weighted cost] in the heading is this column's own. Change a label and its formula
        // together. With importance 3 and cost 20 the product is 60, and the heading adds up such
        // products.
        doubled->Formula("[Importance]*[Cost]");
        doubled->Heading()->Label("Budget");
        doubled->Heading()->Formula("COLUMN_SUM([Weighted cost])");
        frm_QFDTemplate editor;
        editor.setAttribute(Qt::WA_DeleteOnClose, false);
        auto& tabs = *editor.findChild<qel::gui::qelTabControl*>("qelTabControl1");
        tabs.Item("Default").Selected(true);
        ok = tools::SaveWindowPicture(editor, folder.filePath("template-editor.png")) && ok;
        // The same editor serves both pictures, so the tab has to change between the two saves.
        tabs.Item("Column 2").Selected(true);
        ok = tools::SaveWindowPicture(editor, folder.filePath("template-editor-formula.png")) && ok;
    }
    {
        // A house of four Hows whose Technical Importance the marks decide.
        qel::addinbook::testing::PictureBook pictures;
        // Both sets of templates are registered before the add-in workbook is constructed with
        // this registry.
        RegisterTemplates(pictures.registry);
        m_QFD::RegisterTemplates(pictures.registry);
        qel::addinbook::AddinWorkbook addin(pictures.app, pictures.registry, VersionText());
        m_QFD::RegisterServices(Services());
        Tavrin tavrin;
        // The application and a worksheet are handed over before CreateWorksheet, which is given
        // neither as an argument.
        tavrin.SetExcelInstance(&pictures.app, 0);
        tavrin.SetExcelWorksheet(&pictures.book->Worksheets().Item(1L));
        tavrin.CreateWorksheet(qelQFD, "Wallet", false, false, "Card wallet", "Pocket range", "Design team",
                               2, 3);
        // The typing below goes to the sheet the library's state names after the creation, not to
        // the one passed in above.
        qelxl::Worksheet& ws = *State().ExcelWorksheet;
        qelxl::UserActions user(pictures.app);
        const char* hows[] = {"Opening force", "Mass", "Card slots", "Thickness"};
        // The Hows go into row 8 from column 10 on: j = 1 puts "Opening force" in column 10, j = 4
        // "Thickness" in column 13.
        for (long j = 1; j <= 4; ++j)
            user.Type(ws.Cells(8, j + 9), hows[j - 1]);
        const char* marks[][4] = {{"H", "", "M", ""}, {"M", "H", "", "L"}, {"", "L", "H", "M"}};
        // Mark row i goes to sheet row i + 8 and How j to column j + 9, the column of its heading:
        // i = 2, j = 4 types "L" into row 10, column 13. Empty strings are passed over, so eight
        // of the twelve cells are typed.
        for (long i = 1; i <= 3; ++i)
            for (long j = 1; j <= 4; ++j)
                if (*marks[i - 1][j - 1]) user.Type(ws.Cells(i + 8, j + 9), marks[i - 1][j - 1]);
        frm_NextQFD next;
        // click() acts as a press of the button and emits clicked(), which setChecked() would not,
        // so handlers of either signal run before the picture.
        if (auto* range = next.findChild<QRadioButton*>("ob_TechImportance")) range->click();
        if (auto* minimum = next.findChild<QLineEdit*>("tb_MinScore")) minimum->setText("2");
        ok = tools::SaveWindowPicture(next, folder.filePath("next-qfd-dialog.png")) && ok;
    }
    // By now the blocks above have destroyed every form, so no window is left that could still use
    // the template objects.
    m_QFDTemplate::ReleaseTemplateObjects();
    return ok ? 0 : 1;
}
