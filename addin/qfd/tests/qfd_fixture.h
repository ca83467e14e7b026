// What the house of quality's tests share: an application with the user's
// workbook and the add-in workbook holding the real template_QFD, the service
// table filled by the QFD code, a Tavrin object, and helpers that act as a
// user does (select, type, run a command) and look at the result (layout
// invariants, a snapshot of everything a worksheet holds).
#pragma once

#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include "test_home.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qfdtest {

using qelTavrin3::m_QFD::Layout;

class QfdTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // What a fixture built on this one adds: templates to the add-in workbook,
    // entries to the service table; the prefix of its test home's folder.
    virtual void AddTemplates(qel::addinbook::TemplateRegistry&) {}
    virtual void AddServices() {}
    virtual const char* HomePrefix() const { return "qel_qfd_"; }

    // A QFD worksheet created through Tavrin as the add-in does, grown to
    // `whats` Whats and `hows` Hows; it becomes the current worksheet.
    qelxl::Worksheet& NewQFD(long whats = 1, long hows = 1, const std::string& name = "QFD");
    qelxl::Worksheet& Sheet() const { return *qelTavrin3::State().ExcelWorksheet; }
    Layout Counts() const;

    // A user's actions on the current worksheet.
    void Select(const std::string& address);
    void Select(long r1, long c1, long r2, long c2);
    qelxl::EntryResult Type(long row, long column, const std::string& text);

    // Boxes shown, as "title: prompt".
    std::vector<std::string> Boxes() const;
    // The procedure of the last error handed over, empty when none.
    std::string LastProcedure() const;

    std::unique_ptr<addintest::TestHome> home;
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    std::unique_ptr<qel::msgbox::Script> boxes;
    std::unique_ptr<qelTavrin3::Tavrin> tavrin;
    std::unique_ptr<qelxl::UserActions> user;
};

// The layout invariants that must hold between two operations; each broken
// one as a sentence.
std::vector<std::string> Invariants(qelxl::Worksheet& ws);

// Everything a worksheet holds that the QFD code may change: cells (value,
// formula, format, lock, validation, note), merged areas, line sizes and
// hidden flags, names, shapes and chart objects.
struct Snapshot {
    std::map<std::pair<long, long>, std::string> cells;
    std::vector<std::string> merged, lines, names, shapes, charts;
};
Snapshot Take(qelxl::Worksheet& ws, long rows = 80, long columns = 50);
// The differences, at most `limit` of them, each as a sentence.
std::vector<std::string> Differences(const Snapshot& before, const Snapshot& after, size_t limit = 12);

// Where the tests keep pictures for a person to look at: addin/qfd/.
inline std::filesystem::path ArtefactDir() {
    return addintest::ArtefactDir("qfd");
}

// A change made on the unprotected current worksheet as a user or a template
// would make it, with the sheet's counts at hand; the sheet is protected again.
void Edit(qelxl::Worksheet& ws, const std::function<void(qelxl::Worksheet&, const Layout&)>& change);

// A dialog's control found by its object name, as a scenario finds it; a
// missing one fails the test.
template <class W> W& Child(const QWidget& dialog, const char* name) {
    W* control = dialog.findChild<W*>(QString::fromLatin1(name));
    if (!control) throw std::runtime_error(std::string("no control ") + name);
    return *control;
}

// What a table row asks of the structure editor.
enum class Command { Insert, Delete };
// The roof's strong negative mark.
inline const std::string kStrongNegative = "\u2013 \u2013";

} // namespace qfdtest
