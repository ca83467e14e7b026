/*
 * Sets up the application, the user's workbook and the add-in with its templates, hands the
 * application to the library, and takes it all down again. The order matters both ways: the add-in
 * is built on the application, so it goes first at the end, and the library's windows and state go
 * before either. The helpers that make sheets rely on SetUp having run.
 */
#include "fixture.h"

#include "qelTRIZ3/State.h"
#include "qelTRIZ3/TRIZ.h"
#include "qelTRIZ3/TemplateSheet.h"
#include "qelTRIZ3/frm_TRIZ.h"
#include "qelTRIZ3/frm_TRIZOptions.h"
#include "qelTRIZ3/m_Interface.h"

#include <QApplication>
#include "qel_test_paths.h"

namespace triztest {

void TRIZTest::SetUp() {
    ReportsTest::SetUp();
    // Set before the workbook is added, since it decides how many sheets the new one gets.
    app->SetSheetsInNewWorkbook(1);
    book = &app->GetWorkbooks().Add();
    qel::addinbook::TemplateRegistry templates;
    qelTRIZ3::RegisterTemplates(templates);
    addin = std::make_unique<qel::addinbook::AddinWorkbook>(*app, templates, "3.10.395");
    qelTRIZ3::TRIZ().SetExcelInstance(app.get(), 0);
}

void TRIZTest::TearDown() {
    // Deleting a null pointer does nothing, so a test that closed its window or opened none needs
    // no special case.
    delete qelTRIZ3::TRIZ::Window();
    delete qelTRIZ3::TRIZ::OptionsDialog();
    // Carries out pending deleteLater calls now, while the application still exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qelTRIZ3::RemoveExceptionFilter();
    // The state outlives a test, so without this reset the next one would start with this one's
    // worksheet and handler.
    qelTRIZ3::State() = qelTRIZ3::LibraryState{};
    addin.reset();
    app.reset();
    ReportsTest::TearDown();
}

qelxl::Worksheet& TRIZTest::NewSession() {
    using namespace qelTRIZ3::m_Interface;
    qelxl::Worksheet* ws =
        CopyTemplate(GetUniqueWorksheetName("TRIZ Session"), "template_TRIZ", false, false);
    // The function returns a reference, so a failed copy has to end here.
    if (!ws) throw std::runtime_error("no session sheet");
    AddTavrinNamestoWorksheet(qelTRIZ3::session::kTRIZSession);
    return *ws;
}

qelxl::Worksheet& TRIZTest::PlainSheet(const std::string& name) {
    // No sheet to stand before, and the last one to stand after.
    qelxl::Worksheet& ws =
        book->Worksheets().Add(nullptr, &book->Worksheets().Item(book->Worksheets().Count()));
    ws.SetName(name);
    return ws;
}

std::vector<std::string> TRIZTest::Boxes() const {
    std::vector<std::string> out;
    for (const qel::msgbox::Record& r : boxes->Shown())
        out.push_back(r.request.title + ": " + r.request.prompt);
    return out;
}

qelTRIZ3::TRIZSessionRow TRIZTest::Row(std::string improving, std::string degraded, std::string principle,
                                       std::string explanation, std::string example, std::string idea) {
    return {"Make the frame lighter without making it weaker",
            std::move(improving),
            std::move(degraded),
            std::move(principle),
            std::move(explanation),
            std::move(example),
            std::move(idea)};
}

std::filesystem::path ArtefactDir(const std::string& sub) {
    std::filesystem::path dir = std::filesystem::path(QEL_BUILD_DIR) / "triz" / sub;
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace triztest
