// What the library's tests share: a user's workbook and the add-in workbook
// with this library's templates and a recording "AffinitySheet" module, an
// Affinity object handed the application, every box scripted, every reported
// error noted, settings and logs in a folder of the test's own.
#pragma once

#include "qelAffinity3/Affinity.h"
#include "qelAffinity3/State.h"

#include "qel/addinbook.h"
#include "qel/errorhandler.h"
#include "qel/msgbox.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheet.h"

#include "test_home.h" // the framework tests' settings folder

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace afftest {

// The real handler, noting the procedure of every error reported to it.
class RecordingHandler : public qel::ErrorHandler {
public:
    std::string ReportProcedure(std::string_view procedure) override {
        procedures.emplace_back(procedure);
        return ErrorHandler::ReportProcedure(procedure);
    }
    std::vector<std::string> procedures;
};

// A folder of the build tree for pictures a person looks at: affinity/<sub>.
std::filesystem::path ArtefactDir(const std::string& sub);

class AffinityTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A sheet of the user's workbook copied from the library's template of the
    // kind (8 or 9; other kinds get their stamp and type on the affinity
    // template, 0 none), handed to the object.
    qelxl::Worksheet& Diagram(long kind = 8, const std::string& name = "Diagram");
    qelxl::Worksheet& Sheet() const { return *qelAffinity3::State().ExcelWorksheet; }
    // The shapes of the current sheet in drawing order.
    std::vector<std::string> Names() const;
    // The item shapes only (title block left out).
    std::vector<std::string> Items() const;
    qelxl::Shape& S(const std::string& name) const { return Sheet().Shapes().Item(name); }
    // Boxes shown, as "title: prompt".
    std::vector<std::string> Boxes() const;
    const std::vector<std::string>& Errors() const { return handler->procedures; }
    // FireChangeEvent runs of the sheet module since the last call.
    int TakeChangeEvents();

    // Draws through the engine with the default looks of the class.
    void Heading(const std::string& text);
    void Group(const std::string& text);
    void Idea(const std::string& text);
    void Activate(const std::string& name);

    std::unique_ptr<addintest::TestHome> home;
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    std::unique_ptr<qel::msgbox::Script> boxes;
    std::unique_ptr<qelAffinity3::Affinity> affinity;
    std::shared_ptr<RecordingHandler> handler;
    std::vector<std::string> moduleRuns; // "FireChangeEvent(Diagram)", "RedirectButton(F_1)"
};

// The templates of the library and the recording sheet module.
qel::addinbook::TemplateRegistry Templates(std::vector<std::string>& moduleRuns, qelxl::Application& app);

// A snapshot of a sheet's shapes (name, text, place, size, outline, fill,
// lock, click macro) for "nothing changed" checks.
struct ShapeState {
    std::string name, text, onAction;
    float left, top, width, height, weight;
    long outline, fill;
    bool locked, shadow;
    friend bool operator==(const ShapeState&, const ShapeState&) = default;
};
std::vector<ShapeState> Shapes(qelxl::Worksheet& ws);
// Names of the sheet (name, formula, visible) for "nothing changed" checks.
std::vector<std::string> SheetNames(qelxl::Worksheet& ws);
// Every item of the sheet locked; the title block's boxes open, text
// included, for the person to fill in on the protected sheet.
void ExpectItemsLockedTitleBlockOpen(qelxl::Worksheet& ws);

} // namespace afftest
