// What an open and a save tell of their progress: each sheet read or written
// by its rows, then the open's calculation; a stop asked during an open,
// wherever it falls, leaves no workbook behind and the one that was active
// active.
#include "books.h"

#include "qel/error.h"
#include "qel/progress.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
namespace xl = qel::xlsx;

// Records the stages and the last step of each; stops at the first step of
// the stage whose text begins with `stopAt` (never for an empty one).
struct Recorded : qel::Progress {
    struct Told {
        std::string what;
        long steps = 0, last = -1;
    };
    std::vector<Told> stages;
    std::string stopAt;
    void Stage(const std::string& what, long steps) override { stages.push_back({what, steps}); }
    bool Step(long done) override {
        if (stages.empty()) return true;
        stages.back().last = done;
        return stopAt.empty() || stages.back().what.rfind(stopAt, 0) != 0;
    }
};

// A workbook of 3,000 rows of a number and a formula reading it on the sheet
// "Data", saved while `told` listens.
std::string SavedRows(Recorded& told) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    ws.SetName("Data");
    Grid numbers(3000, std::vector<qel::Variant>(1));
    for (size_t r = 0; r < numbers.size(); ++r)
        numbers[r][0] = static_cast<double>(r + 1);
    ws.Range("A1:A3000").SetValues(numbers);
    ws.Range("B1:B3000").SetFormula("=A1*2");
    const std::string path = xlsxtest::ArtefactDir() + "/progress-rows.xlsx";
    xl::saveWorkbook(book, path, nullptr, &told);
    return path;
}

TEST(FileProgress, ASaveTellsEachSheetByItsRows) {
    Recorded told;
    SavedRows(told);
    ASSERT_FALSE(told.stages.empty());
    EXPECT_EQ(told.stages[0].what, "Writing the sheet \u201cData\u201d\u2026");
    EXPECT_EQ(told.stages[0].steps, 3000);
    EXPECT_GT(told.stages[0].last, 2000);
    EXPECT_LE(told.stages[0].last, 3000);
}

TEST(FileProgress, AnOpenTellsItsSheetsThenItsCalculation) {
    Recorded saving, told;
    const std::string path = SavedRows(saving);
    Application app;
    Workbook& book = xl::openWorkbook(app, path, nullptr, {}, &told);
    EXPECT_EQ(book.Worksheets().Item(1L).Range("B3000").Value(), qel::Variant(6000.0));
    // The texts, each sheet (first not counted, then by the rows the file
    // declares; "Data" first, then the new workbook's other two), the
    // calculation.
    ASSERT_EQ(told.stages.size(), 8u);
    EXPECT_EQ(told.stages[0].what, "Reading the texts\u2026");
    EXPECT_EQ(told.stages[1].what, "Reading the sheet \u201cData\u201d\u2026");
    EXPECT_EQ(told.stages[2].what, told.stages[1].what);
    EXPECT_EQ(told.stages[2].steps, 3000);
    EXPECT_GT(told.stages[2].last, 2000);
    EXPECT_EQ(told.stages[3].what, "Reading the sheet \u201cSheet2\u201d\u2026");
    EXPECT_EQ(told.stages[7].what.rfind("Calculating", 0), 0u) << told.stages[7].what;
    EXPECT_GE(told.stages[7].steps, 3000) << "every formula";
}

class OpenStopped : public ::testing::TestWithParam<const char*> {};

TEST_P(OpenStopped, LeavesNoWorkbookAndTheActiveOneActive) {
    Recorded saving, told;
    const std::string path = SavedRows(saving);
    Application app;
    Workbook& before = app.Workbooks().Add();
    told.stopAt = GetParam();
    try {
        xl::openWorkbook(app, path, nullptr, {}, &told);
        FAIL() << "the open went on";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::UserInterrupt);
        EXPECT_NE(e.Description().find("progress-rows.xlsx cannot be opened: the open was cancelled"),
                  std::string::npos)
            << e.Description();
    }
    EXPECT_EQ(app.Workbooks().Count(), 1);
    EXPECT_EQ(&app.ActiveWorkbook(), &before);
}

INSTANTIATE_TEST_SUITE_P(Stages, OpenStopped, ::testing::Values("Reading", "Calculating"),
                         [](const auto& row) { return std::string(row.param); });

} // namespace
