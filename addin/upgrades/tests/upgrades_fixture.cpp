/*
 * Extends the base fixture's templates and services with those for importance sheets and the
 * version check, and gives tests a way to select an old sheet and check message icons.
 */
#include "upgrades_fixture.h"

#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_Update.h"

namespace upgradetest {

void UpgradeTest::AddTemplates(qel::addinbook::TemplateRegistry& registry) {
    SelectionTest::AddTemplates(registry);
    qelTavrin3::m_Importance::RegisterTemplates(registry);
}

void UpgradeTest::AddServices() {
    SelectionTest::AddServices();
    qelTavrin3::m_Importance::RegisterServices(qelTavrin3::Services());
    qelTavrin3::m_Update::RegisterServices(qelTavrin3::Services());
}

qelxl::Worksheet& UpgradeTest::Current(qelxl::Worksheet& ws) {
    // The user's active sheet and the add-in's worksheet are set separately; both must name the
    // same sheet.
    user->ActivateSheet(ws);
    tavrin->SetExcelWorksheet(&ws);
    return ws;
}

bool UpgradeTest::AllExclamation() const {
    // Stops at the first other icon; with no boxes shown the result is true, so it doesn't prove
    // that one appeared.
    for (const qel::msgbox::Record& r : boxes->Shown())
        if (qel::msgbox::Icon(r.request.buttons) != qel::vbExclamation) return false;
    return true;
}

} // namespace upgradetest
