// Every write that counts toward a workbook's revision keeps what it
// overwrote in the open edit record: whatever an edit wrote, its record
// undone gives back the workbook saved before it, part by part, and the
// record of that undo, undone in turn, the workbook saved after it.
#include "book_writes.h"
#include "saved_parts.h"

#include "qel/sheet/editrecord.h"
#include "qel/sheet/sorting.h"

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace windowtest {
namespace {

class RecordedWrite : public WrittenBook, public ::testing::WithParamInterface<Change> {
protected:
    // Named after this process: the test programs of other builds run
    // beside this one and save into the same temporary folder.
    SavedParts Saved() {
        const std::filesystem::path path =
            std::filesystem::path(::testing::TempDir()) /
            ("recorded-" + std::to_string(::getpid()) + "-" + std::to_string(++saves_) + ".xlsx");
        SavedParts saved = SaveParts(*book, path.string());
        std::filesystem::remove(path);
        return saved;
    }
    int saves_ = 0;
};

TEST_P(RecordedWrite, UndoneGivesBackTheSaveBeforeAndRedoneTheSaveAfter) {
    app.SetDisplayAlerts(false);
    const SavedParts before = Saved();
    qelxl::EditRecord record;
    {
        const qelxl::Recorded recording(&record);
        GetParam().make(Sheet());
    }
    const SavedParts after = Saved();
    ASSERT_NE(PartDifferences(before, after, true), std::vector<std::string>{}) << "the write changed nothing saved";
    qelxl::EditRecord redo;
    {
        const qelxl::Recorded recording(&redo);
        record.Undo();
    }
    EXPECT_EQ(PartDifferences(before, Saved(), true), std::vector<std::string>{});
    redo.Undo();
    EXPECT_EQ(PartDifferences(after, Saved(), true), std::vector<std::string>{});
}

// The writes of every kind but a sheet's protection, which is the sheet's
// own and which no edit takes back, and a chart's frame, which no file keeps.
std::vector<Change> Recorded(const std::vector<Change>& writes) {
    std::vector<Change> out;
    for (const Change& c : writes)
        if (std::string(c.name) != "TheSheetProtected" && std::string(c.name) != "AChartsFrameDrawn") out.push_back(c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordedWrite,
                         ::testing::ValuesIn(Recorded({std::begin(kChanges), std::end(kChanges)})),
                         [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(FileWrites, RecordedWrite,
                         ::testing::ValuesIn(Recorded({std::begin(kFileWrites), std::end(kFileWrites)})),
                         [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// Edits that move, copy or drop what cells carry, and those of whole sheets.
const Change kMoves[] = {
    {"RowsInserted", [](qelxl::Worksheet& s) { s.Range("2:3").Insert(); }},
    {"RowsDeleted", [](qelxl::Worksheet& s) { s.Range("2:3").Delete(); }},
    {"ColumnsInserted", [](qelxl::Worksheet& s) { s.Range("B:C").Insert(); }},
    {"ColumnsDeleted", [](qelxl::Worksheet& s) { s.Range("E:F").Delete(); }},
    {"CellsShiftedDown", [](qelxl::Worksheet& s) { s.Range("A1:B2").Insert(qelxl::xlShiftDown); }},
    {"CellsShiftedLeft", [](qelxl::Worksheet& s) { s.Range("A1:A3").Delete(qelxl::xlShiftToLeft); }},
    {"CellsCut", [](qelxl::Worksheet& s) { s.Range("A1:G9").Cut(s.Range("J10")); }},
    {"CellsCopied", [](qelxl::Worksheet& s) { s.Range("A1:H12").Copy(s.Range("B2")); }},
    {"CellsCleared", [](qelxl::Worksheet& s) { s.Range("A1:H12").Clear(); }},
    {"FilledDown", [](qelxl::Worksheet& s) { s.Range("G1:G5").FillDown(); }},
    {"Sorted", [](qelxl::Worksheet& s) { s.Range("H1:H3").Sort(s.Range("H1"), 2); }},
    {"RowsHidden", [](qelxl::Worksheet& s) { s.Range("2:8").SetHidden(true); }},
    {"ColumnsWidened", [](qelxl::Worksheet& s) { s.Range("A:H").SetColumnWidth(30); }},
    {"RowsGrouped", [](qelxl::Worksheet& s) { qelxl::SetLineOutline(s, true, 4, 6, 1, false); }},
    {"AConditionalFormatAdded",
     [](qelxl::Worksheet& s) {
         auto rule = std::make_shared<qelxl::FormatCondition>();
         rule->Type = qelxl::FormatCondition::Expression;
         rule->Formula1 = "=A1>1";
         rule->FillColor = qelxl::RGB(255, 0, 0);
         s.Objects().Formats.AddFormatCondition({1, 1, 5, 1}, rule);
     }},
    {"ASheetsOwnName", [](qelxl::Worksheet& s) { s.Names().Add("Local", "=Sheet1!$A$1:$A$2"); }},
    {"TheSheetDeleted", [](qelxl::Worksheet& s) { s.Delete(); }},
    {"ASheetAdded", [](qelxl::Worksheet& s) { s.Parent().Worksheets().Add(nullptr, &s); }},
    {"TheSheetCopied", [](qelxl::Worksheet& s) { s.Copy(nullptr, &Locked(s)); }},
    {"TheSheetRenamedTwice",
     [](qelxl::Worksheet& s) {
         s.SetName("Pump");
         s.SetName("Fan");
     }},
    {"TheSheetHidden", [](qelxl::Worksheet& s) { s.SetVisible(qelxl::xlSheetHidden); }},
};

INSTANTIATE_TEST_SUITE_P(Moves, RecordedWrite, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

} // namespace
} // namespace windowtest
