#include "addin_fixture.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/WorksheetDialogs.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_QFDTemplate.h"
#include "qelTavrin3/m_Selection.h"
#include "qelTavrin3/m_Update.h"

#include "qelTRIZ3/TemplateSheet.h"

#include "common/ErrorReporting.h"
#include "common/WorksheetSettings.h"

#include "qel/errorhandler.h"


namespace hosttest {

AddinFixture::AddinFixture(TavrinKind tavrin, bool splash) {
    qelTavrin3::m_QFDTemplate::RegisterServices(qelTavrin3::Services());
    qelTavrin3::m_Selection::RegisterServices(qelTavrin3::Services());
    qelTavrin3::RegisterWorksheetDialogs(qelTavrin3::Services());
    qelWorkbench::RegisterTavrinWindows({qelWorkbench::fakes::MakeRecordingFMEA,
                                         qelWorkbench::fakes::MakeRecordingAffinity,
                                         qelWorkbench::fakes::MakeRecordingTRIZ});
    qelTavrin3::m_Importance::RegisterServices(qelTavrin3::Services());
    qelTavrin3::m_Update::RegisterServices(qelTavrin3::Services());
    qelWorkbench::fakes::Calls().Clear();
    qelcommon::m_Interface::SetupErrorHandling(qelTavrin3::Identity());
    boxes = std::make_unique<qel::msgbox::Script>();

    app.SetSheetsInNewWorkbook(1);
    book = &app.GetWorkbooks().Add();
    book->Worksheets().Item(1).SetName("Start");

    qel::addinbook::TemplateRegistry templates;
    qelTavrin3::RegisterTemplates(templates);
    qelTavrin3::m_Selection::RegisterTemplates(templates);
    qelTRIZ3::RegisterTemplates(templates);
    qelTavrin3::m_Importance::RegisterTemplates(templates);
    qelWorkbench::AddinObjects objects;
    objects.tavrin =
        tavrin == TavrinKind::Landed ? qelWorkbench::MakeTavrin() : qelWorkbench::fakes::MakeRecordingTavrin();
    objects.fmea = qelWorkbench::fakes::MakeRecordingFMEA();
    objects.affinity = qelWorkbench::fakes::MakeRecordingAffinity();
    objects.triz = qelWorkbench::fakes::MakeRecordingTRIZ();
    addin = std::make_unique<qelWorkbench::Addin>(app, 0, std::move(objects), std::move(templates),
                                                  qelWorkbench::Catalogue::Standard(),
                                                  qelWorkbench::AddinOptions{splash});
}

AddinFixture::~AddinFixture() {
    addin.reset();
    boxes.reset();
}

qelxl::Worksheet& AddinFixture::Sheet(long kind, const std::string& name) {
    qelxl::Worksheet& ws = book->Worksheets().Add(nullptr, &book->Worksheets().Item(book->Worksheets().Count()));
    ws.SetName(name);
    using namespace qelcommon::m_Interface;
    if (kind != qelWorkbench::kNoKind) AddSetting(ws, "qelWorksheetType", NumberSetting(kind));
    AddSetting(ws, "qelNumberofRows", NumberSetting(1));
    AddSetting(ws, "qelNumberofColumns", NumberSetting(1));
    return ws;
}

void AddinFixture::Activate(qelxl::Worksheet& sheet) {
    ASSERT_TRUE(user.ActivateSheet(sheet));
}

std::vector<std::string> AddinFixture::Log(const std::string& prefix) const {
    return qelWorkbench::fakes::Calls().Of(prefix);
}

std::string AddinFixture::LastProcedure() const {
    auto handler = std::dynamic_pointer_cast<qel::ErrorHandler>(qelcommon::m_Interface::Reporter().ErrHandler());
    return handler && handler->Held() ? handler->Procedure() : std::string();
}

const qelWorkbench::CommandEntry& Entry(const qelWorkbench::Addin& addin, const std::string& id) {
    const qelWorkbench::CommandEntry* e = addin.GetCatalogue().Find(id);
    if (!e) throw std::runtime_error("no catalogue entry " + id);
    return *e;
}

} // namespace hosttest
