// What the upgrade tests share: the selection matrices' fixture (real QFD,
// Pugh, TOPSIS and Qel templates and services) with the importance templates
// and services and the version check added, and helpers to look at what an
// upgrade left: the workbooks, the boxes, the old sheet's snapshot.
#pragma once

#include "selection_fixture.h"

#include "OldSheets.h"

#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/m_Update.h"

#include "qel/sheet/shapes.h"

#include <string>
#include <vector>

namespace upgradetest {

using qelTavrin3::m_QFD::Layout;

// The boxes of the version check, as "title: prompt".
inline const std::string kQ1 =
    "Tavrin Warning: This worksheet was created in a previous version of Tavrin\nand needs to "
    "be updated (a new worksheet will be created).\n\nPress Yes to continue.";
inline const std::string kM1 =
    "Tavrin Warning: You will not be able to work with this worksheet in this version of Tavrin.";
inline const std::string kQ2 =
    "Tavrin Warning: This Criterion Importance worksheet has been replaced with a new "
    "worksheet called AHP/Importance.\nPress Yes to copy the information to a new "
    "AHP/Importance worksheet.";
inline const std::string kQ3 =
    "Tavrin Warning: This What Importance worksheet has been replaced with a new worksheet "
    "called AHP/Importance.\nPress Yes to copy the information to a new AHP/Importance "
    "worksheet.";
inline std::string M2(const std::string& from) {
    return "Tavrin Warning: Updating worksheet from Tavrin version " + from + " to 3.10.";
}

class UpgradeTest : public seltest::SelectionTest {
protected:
    void AddTemplates(qel::addinbook::TemplateRegistry& registry) override;
    void AddServices() override;
    const char* HomePrefix() const override { return "qel_upgrades_"; }

    // An old sheet of the user's workbook made the current and active one.
    qelxl::Worksheet& Current(qelxl::Worksheet& ws);
    long Workbooks() { return app.GetWorkbooks().Count(); }
    // Every box shown had the exclamation icon.
    bool AllExclamation() const;
};

// The text of a cell's value ("" for empty).
using seltest::Text;

// Where the tests keep pictures for a person to look at: addin/upgrades/.
inline std::filesystem::path ArtefactDir() {
    return addintest::ArtefactDir("upgrades");
}

} // namespace upgradetest
