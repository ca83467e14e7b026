/*
 * Sets up and takes down the surroundings of each test, and turns the state of a sheet into plain
 * values that can be compared. SetUp builds the application, workbooks, scripted boxes and
 * Affinity object; Diagram must then be called before any helper that goes through Sheet().
 * Drawing helpers pass through the Affinity object or the interface, and the sheet module's macros
 * log their runs in moduleRuns, which TakeChangeEvents counts and empties. The library's State()
 * is global, so it is cleared at both ends of a test.
 */
#include "fixture.h"

#include "qelAffinity3/Dialogs.h"
#include "qelAffinity3/Templates.h"
#include "qelAffinity3/m_Interface.h"
#include "qel_test_paths.h"

namespace afftest {

// An existing folder is accepted as it is; a folder that cannot be created throws.
std::filesystem::path ArtefactDir(const std::string& sub) {
    std::filesystem::path dir = std::filesystem::path(QEL_BUILD_DIR) / "affinity" / sub;
    std::filesystem::create_directories(dir);
    return dir;
}

// The macros keep references to moduleRuns and app, so both must outlive the registry and the
// add-in built from it. The fixture ensures this by dropping the add-in in TearDown, before its
// members are destroyed.
qel::addinbook::TemplateRegistry Templates(std::vector<std::string>& moduleRuns, qelxl::Application& app) {
    qel::addinbook::TemplateRegistry registry;
    qelAffinity3::RegisterTemplates(registry);
    const std::string module(qelAffinity3::kSheetModule);
    registry.AddSheetMacro(module, "FireChangeEvent",
                           [&moduleRuns](qelxl::Worksheet& self, const std::vector<qel::Variant>&) {
                               moduleRuns.push_back("FireChangeEvent(" + self.GetName() + ")");
                               return qel::Variant();
                           });
    registry.AddSheetMacro(module, "RedirectButton",
                           [&moduleRuns, &app](qelxl::Worksheet&, const std::vector<qel::Variant>&) {
                               // Caller() is read when the macro runs, so the entry names the
                               // shape behind that click, such as RedirectButton(F_1).
                               moduleRuns.push_back("RedirectButton(" + app.Caller().AsString() + ")");
                               return qel::Variant();
                           });
    return registry;
}

void AffinityTest::SetUp() {
    // The settings folder comes first and is removed last, so everything created in between runs
    // with it in place.
    home = std::make_unique<addintest::TestHome>("qel_affinity_");
    qelAffinity3::State() = {};
    // Set before the workbook is added, so that sheet 1, renamed below, is its only sheet.
    app.SetSheetsInNewWorkbook(1);
    book = &app.GetWorkbooks().Add();
    book->Worksheets().Item(1).SetName("Start");
    addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, Templates(moduleRuns, app), "3.10.395");
    boxes = std::make_unique<qel::msgbox::Script>();
    affinity = std::make_unique<qelAffinity3::Affinity>();
    affinity->SetExcelInstance(&app, 0);
    handler = std::make_shared<RecordingHandler>();
    // The reporter and the fixture share this handler, which is how Errors() can read what the
    // library reported.
    qelAffinity3::State().Reporter.SetupErrorHandling(handler, qelAffinity3::Identity());
}

void AffinityTest::TearDown() {
    // A hook set by a test lives outside the fixture and would otherwise carry over into the next
    // test.
    qelAffinity3::SetShowHook({});
    affinity.reset();
    qelAffinity3::UnloadDialogs();
    boxes.reset();
    addin.reset();
    qelAffinity3::State() = {};
    home.reset();
}

qelxl::Worksheet& AffinityTest::Diagram(long kind, const std::string& name) {
    using namespace qelAffinity3;
    qelxl::Worksheet* ws = m_Interface::CopyTemplate(
        name, kind == qelMorph ? "template_Morphological" : "template_Affinity", false, false);
    // Throws because the function returns a reference, and a fatal GoogleTest assertion can only
    // be used in a function returning void.
    if (!ws) throw std::runtime_error("the template was not copied");
    // Kind 0 stands for a sheet without a type: the name that holds it is removed from the copy.
    if (kind == 0) {
        ws->Names().Item("qelWorksheetType").Delete();
    } else if (kind != qelAffin) {
        m_Interface::AddTavrinNamestoWorksheet(*ws, kind);
    }
    affinity->SetWorksheet(ws);
    return *ws;
}

std::vector<std::string> AffinityTest::Names() const {
    std::vector<std::string> out;
    for (qelxl::Shape* s : Sheet().Shapes().InZOrder())
        out.push_back(s->Name());
    return out;
}

// Filtering keeps the drawing order, so the last entry is the item drawn on top.
std::vector<std::string> AffinityTest::Items() const {
    std::vector<std::string> out;
    for (const std::string& n : Names())
        if (!n.starts_with("TB_")) out.push_back(n);
    return out;
}

std::vector<std::string> AffinityTest::Boxes() const {
    std::vector<std::string> out;
    for (const qel::msgbox::Record& r : boxes->Shown())
        out.push_back(r.request.title + ": " + r.request.prompt);
    return out;
}

int AffinityTest::TakeChangeEvents() {
    int n = 0;
    for (const std::string& run : moduleRuns)
        if (run.starts_with("FireChangeEvent")) ++n;
    // Everything is cleared, RedirectButton runs included, so a test interested in those must read
    // moduleRuns before calling this.
    moduleRuns.clear();
    return n;
}

void AffinityTest::Heading(const std::string& text) {
    affinity->ProblemStatement(text);
}

void AffinityTest::Group(const std::string& text) {
    affinity->AddGroup(text);
}

void AffinityTest::Idea(const std::string& text) {
    affinity->AddIdea(text);
}

void AffinityTest::Activate(const std::string& name) {
    qelAffinity3::m_Interface::ActiveIdea(Sheet(), name);
}

void ExpectItemsLockedTitleBlockOpen(qelxl::Worksheet& ws) {
    for (qelxl::Shape* s : ws.Shapes().InZOrder()) {
        const bool titleBlock = s->Name().starts_with("TB_");
        // Two flags that must differ: an item has titleBlock false and so must be locked, while a
        // TB_ shape must not be.
        EXPECT_NE(s->Locked, titleBlock) << s->Name();
        if (titleBlock) {
            EXPECT_FALSE(s->LockText) << s->Name();
        }
    }
}

// Entries follow the drawing order and positions are compared exactly, so a restacked shape or the
// slightest shift counts as a change.
std::vector<ShapeState> Shapes(qelxl::Worksheet& ws) {
    std::vector<ShapeState> out;
    for (qelxl::Shape* s : ws.Shapes().InZOrder())
        out.push_back({s->Name(), s->TextFrame.Text, s->OnAction, s->Left, s->Top, s->Width, s->Height,
                       s->Line.Weight, s->Line.ForeColor.RGB, s->Fill.ForeColor.RGB, s->Locked,
                       s->Shadow.Visible});
    return out;
}

std::vector<std::string> SheetNames(qelxl::Worksheet& ws) {
    std::vector<std::string> out;
    // Names are counted from 1. Each becomes a single string of name and formula, with " hidden"
    // added if it is not visible, so a change in any of the three shows.
    for (long i = 1; i <= ws.Names().Count(); ++i) {
        qelxl::Name& n = ws.Names().Item(i);
        out.push_back(n.GetName() + n.RefersTo() + (n.Visible() ? "" : " hidden"));
    }
    return out;
}

} // namespace afftest
