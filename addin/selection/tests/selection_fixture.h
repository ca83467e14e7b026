// What the selection matrices' tests share: an application with the user's
// workbook and the add-in workbook holding the real templates, the service
// table filled by the QFD and selection code, a Tavrin object, and helpers that
// act as a user does (select, type, run a command) and look at the result
// (the layout rules that hold between two operations).
#pragma once

#include "qelTavrin3/SelectionLayout.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/WorksheetType.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include "qfd_fixture.h"
#include "test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class QDialog;

namespace seltest {

using qelTavrin3::WorksheetType;
using qelTavrin3::m_Selection::Matrix;
using qelTavrin3::m_Selection::PughLayout;
using qelTavrin3::m_Selection::QELLayout;
using qelTavrin3::m_Selection::TOPSISLayout;

// The three kinds with readable names.
struct Kind {
    WorksheetType type;
    const char* name;
};
inline void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.name;
}
inline const Kind kKinds[] = {
    {qelTavrin3::qelPugh, "Pugh"}, {qelTavrin3::qelTOPSIS, "TOPSIS"}, {qelTavrin3::qelQELMatrix, "Qel"}};

// The house of quality's fixture with the selection matrices' templates and
// services added.
class SelectionTest : public qfdtest::QfdTest {
protected:
    void AddTemplates(qel::addinbook::TemplateRegistry& registry) override;
    void AddServices() override;
    const char* HomePrefix() const override { return "qel_selection_"; }

    // A matrix created through Tavrin as the add-in does, grown to n Criteria
    // and m Options; it becomes the current worksheet and the active sheet.
    qelxl::Worksheet& NewMatrix(WorksheetType kind, long n = 1, long m = 1,
                                const std::string& name = "Matrix");
    Matrix Counts() const;

    // A user's actions on the current worksheet.
    using QfdTest::Select;
    void Select(long r, long c) { Select(r, c, r, c); }
    // Fills rows of the matrix: values[i][j] typed into Criterion i + 1, Option j + 1.
    void Fill(const std::vector<std::vector<std::string>>& values);

    // Runs `command`; when a modal dialog opens, `act` gets it (by default it
    // is closed as the user's Close closes it). The dialog's object name, or
    // empty when none opened.
    std::string WithModal(const std::function<void()>& command,
                          const std::function<void(QDialog&)>& act = {});
};

// The layout rules of a selection matrix that must hold between two
// operations; each broken one as a sentence.
std::vector<std::string> Invariants(qelxl::Worksheet& ws);

// The text of a cell's value ("" for empty, numbers as the runtime writes them).
std::string Text(qelxl::Worksheet& ws, long row, long column);

// Runs a change on the protected sheet as the add-in does: unprotect, change, protect.
inline void Unprotected(qelxl::Worksheet& ws, const std::function<void()>& change) {
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    change();
    ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
}

// Where the tests keep pictures for a person to look at: addin/selection/.
inline std::filesystem::path ArtefactDir() {
    return addintest::ArtefactDir("selection");
}

} // namespace seltest
