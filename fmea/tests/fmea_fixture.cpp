/*
 * Builds and tears down the surroundings of each FMEA test and supplies the helpers that act on
 * its worksheet and read it back. SetUp redirects the settings folders and empties the library's
 * global state, then makes the workbooks and the FMEA object, and only after that hands the object
 * an application and a sheet. The helpers of FmeaTest work on the worksheet held in the shared
 * state, so they follow the current sheet and need one to be set. FMEA rows start at row 12
 * throughout. TearDown releases the objects before wiping the state they share.
 */
#include "fmea_fixture.h"

#include "qelFMEA/Dialogs.h"
#include "qelFMEA/Template.h"

#include "internal.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <unistd.h>
#include "qel_test_paths.h"

namespace fmeatest {

namespace {

// A variable that did not exist is removed again, because an empty value is not the same as none
// to code that tests for its presence.
void Restore(const char* name, bool had, const std::string& saved) {
    if (had)
        ::setenv(name, saved.c_str(), 1);
    else
        ::unsetenv(name);
}

} // namespace

// Process id and test name keep test processes running side by side out of each other's folders.
// The name comes from the running test, so an object of this class can only be made while one
// runs.
TestHome::TestHome()
    : path_(std::filesystem::temp_directory_path() /
            ("qel_fmea_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(path_);
    // The comma ties both assignments to the condition. The value is copied into a string because
    // setenv below may invalidate the pointer from getenv.
    if (const char* c = std::getenv("XDG_CONFIG_HOME")) hadConfig_ = true, savedConfig_ = c;
    if (const char* s = std::getenv("XDG_STATE_HOME")) hadState_ = true, savedState_ = s;
    ::setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (path_ / "state").c_str(), 1);
}

TestHome::~TestHome() {
    Restore("XDG_CONFIG_HOME", hadConfig_, savedConfig_);
    Restore("XDG_STATE_HOME", hadState_, savedState_);
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::filesystem::remove_all(path_, ignored);
}

void FmeaTest::SetUp() {
    home = std::make_unique<TestHome>();
    qelFMEA::State() = {};
    qelFMEA::Dialogs() = {};
    app.SetSheetsInNewWorkbook(1);
    book = &app.GetWorkbooks().Add();
    book->Worksheets().Item(1L).SetName("Start");
    // The registry has to be complete before the add-in workbook is made from it, so AddTemplates,
    // where a derived fixture adds its sheets, is called in between.
    qel::addinbook::TemplateRegistry registry;
    qelFMEA::RegisterTemplates(registry);
    AddTemplates(registry);
    addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, registry, "3.10.395");
    boxes = std::make_unique<qel::msgbox::Script>();
    fmea = std::make_unique<qelFMEA::FMEA>();
    handler = std::make_shared<RecordingHandler>();
    qelFMEA::Reporter().SetupErrorHandling(handler, qelFMEA::Identity());
    fmea->SetExcelInstance(&app, 0);
    fmea->SetExcelWorksheet(&book->Worksheets().Item(1L));
    user = std::make_unique<qelxl::UserActions>(app);
}

// The fault hook goes first so that no step of the clean-up can trip it. The FMEA object is
// released while the add-in workbook and the shared state still exist, and the environment is
// restored last.
void FmeaTest::TearDown() {
    qelFMEA::detail::SetFaultHook({});
    user.reset();
    fmea.reset();
    boxes.reset();
    addin.reset();
    qelFMEA::Dialogs() = {};
    qelFMEA::State() = {};
    qelFMEA::Reporter().SetupErrorHandling(nullptr, {});
    home.reset();
}

qelxl::Worksheet& FmeaTest::NewFMEA(long rows) {
    fmea->NewWorksheet();
    qelxl::Worksheet& ws = Sheet();
    EXPECT_EQ(qelFMEA::m_Interface::GetWorksheetType(&ws), 20);
    user->ActivateSheet(ws);
    if (rows > 1) {
        // A new sheet has one FMEA row, row 12, so rows - 1 more are needed. For rows = 3 the
        // selection is 13 to 14, and inserting these two below the block gives rows 12 to 14.
        SelectRows(13, 13 + rows - 2);
        fmea->InsertRow();
    }
    EXPECT_EQ(Rows(), rows);
    return ws;
}

void FmeaTest::Select(long r1, long c1, long r2, long c2) {
    user->Select(Sheet().Range(Sheet().Cells(r1, c1), Sheet().Cells(r2, c2)));
}

qelxl::EntryResult FmeaTest::Type(long row, long column, const std::string& text) {
    return user->Type(Sheet().Cells(row, column), text);
}

void FmeaTest::TypeItems(long first, const std::vector<std::string>& items, long column) {
    // An empty text leaves its cell alone but still uses up a row: {"A", "", "B"} from row 12
    // fills C12 and C14.
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].empty()) Type(first + static_cast<long>(i), column, items[i]);
}

std::vector<std::string> FmeaTest::Boxes() const {
    std::vector<std::string> out;
    for (const qel::msgbox::Record& r : boxes->Shown())
        out.push_back(r.request.title + ": " + r.request.prompt);
    return out;
}

std::vector<std::string> FormulasNotOnTheirRow(qelxl::Worksheet& ws, long n) {
    std::vector<std::string> wrong;
    for (long r = 12; r < 12 + n; ++r) {
        const std::string row = std::to_string(r);
        // RPN multiplies severity, occurrence and detectability, RRL only the first two; row 12
        // must hold =G12*K12*M12 in N and =G12*K12 in O. Columns W and X repeat this with the
        // second set of ratings, T to V.
        const std::pair<long, std::string> expected[] = {
            {col::RPN1, "=G" + row + "*K" + row + "*M" + row},
            {col::RRL1, "=G" + row + "*K" + row},
            {col::RPN2, "=T" + row + "*U" + row + "*V" + row},
            {col::RRL2, "=T" + row + "*U" + row},
        };
        for (const auto& [column, formula] : expected) {
            std::string have = ws.Cells(r, column).Formula();
            if (have != formula)
                wrong.push_back(qelxl::ColumnLetters(column) + row + " holds " + have + ", not " + formula);
        }
    }
    return wrong;
}

long FillOf(qelxl::Worksheet& ws, long row, long column) {
    // -1 stands for a cell that reports no colour; real colours start at 0, so the two cannot be
    // confused.
    return ws.Cells(row, column).Interior().Color().value_or(-1);
}

std::vector<std::string> Column(qelxl::Worksheet& ws, long first, long last, long column) {
    std::vector<std::string> out;
    for (long r = first; r <= last; ++r)
        out.push_back(ws.Cells(r, column).Text());
    return out;
}

std::vector<std::string> Merged(qelxl::Worksheet& ws) {
    std::vector<std::string> out;
    // Merged cells above row 12 belong to the sheet's heading and are skipped.
    for (const qelxl::Area& a : ws.Objects().Formats.MergedAreas())
        if (a.row1 >= 12) out.push_back(qelxl::Range(ws, a).Address(false, false));
    std::sort(out.begin(), out.end());
    return out;
}

std::filesystem::path ArtefactDir() {
    std::filesystem::path dir = std::filesystem::path(QEL_BUILD_DIR) / "fmea" / "engine";
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace fmeatest
