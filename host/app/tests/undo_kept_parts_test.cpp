// Undo of rows and columns inserted or deleted through what another
// program's file placed on the cells (a conditional format, a filter, a
// table) gives each back as it stood, and Redo as the edit left it: the
// saved parts read as they did.
#include "undo_fixture.h"

#include "parts.h"

#include "qel/xlsx/xlsx.h"

#include "qel_test_paths.h"

#include <filesystem>
#include <string>

namespace windowtest {
namespace {

using Kind = qelWorkbench::app::EditScope::Kind;

struct KeptEdit {
    const char* name;
    const char* sheet;
    Kind kind;
    const char* address;
    bool insert;
};

void PrintTo(const KeptEdit& e, std::ostream* out) {
    *out << e.name;
}

// colleague_table.xlsx (make_table_book.py): Data holds a filter on A1:E6
// and a conditional format on C2:C6 (beside an array formula on F2:F6, which
// whole rows would cut), Sums the table Parts on D1:E4.
const KeptEdit kKeptEdits[] = {
    {"CellsInsertedInsideTheFormatAndFilter", "Data", Kind::InsertCellsDown, "A4:E4", true},
    {"CellsDeletedInsideTheFormatAndFilter", "Data", Kind::DeleteCellsUp, "A3:E3", false},
    {"FormattedColumnDeleted", "Data", Kind::DeleteColumns, "C:C", false},
    {"ColumnOfTheTableDeleted", "Sums", Kind::DeleteColumns, "E:E", false},
    {"ColumnInsertedInsideTheTable", "Sums", Kind::InsertColumns, "E:E", true},
    {"RowInsertedInsideTheTable", "Sums", Kind::InsertRows, "3:3", true},
};

class UndoKeptParts : public UndoTest, public ::testing::WithParamInterface<KeptEdit> {
protected:
    // What the saved workbook says of the filter, the conditional formats
    // and the table.
    std::string Parts(qelxl::Workbook& wb) {
        const std::string path = (home->Path() / ("saved-" + std::to_string(++saves_) + ".xlsx")).string();
        qel::xlsx::saveWorkbookCopy(wb, path);
        const std::string sheet = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
        std::string out;
        for (const char* element : {"<autoFilter", "<conditionalFormatting"})
            for (size_t at = sheet.find(element); at != std::string::npos; at = sheet.find(element, at + 1))
                out += sheet.substr(at, sheet.find('>', at) + 1 - at) + "\n";
        for (const std::string& p : xlsxtest::PackageParts(path))
            if (p.rfind("xl/tables/", 0) == 0) out += xlsxtest::PackagePart(path, p) + "\n";
        return out;
    }
    int saves_ = 0;
};

TEST_P(UndoKeptParts, GivesThemBackAsTheyStoodAndRedoAsTheEditLeftThem) {
    const KeptEdit& e = GetParam();
    const std::filesystem::path file = home->Path() / "colleague_table.xlsx";
    std::filesystem::copy_file(std::string(QEL_TEST_DATA_DIR) + "/host/app/tests/data/colleague_table.xlsx", file);
    Start();
    Activate();
    app.SetDisplayAlerts(false);
    dialogs->Choose({QString::fromStdString(file.string())});
    ASSERT_TRUE(window->Open());
    qelxl::Workbook& wb = app.ActiveWorkbook();
    wb.Worksheets().Item(e.sheet).Activate();
    window->Sync();
    const std::string before = Parts(wb);
    Structural(e.kind, e.address, e.insert ? qelxl::xlShiftDown : qelxl::xlShiftUp, e.insert, "Lines");
    UndoAndRedoGiveBack([&] { return Parts(wb); }, before);
}

INSTANTIATE_TEST_SUITE_P(Edits, UndoKeptParts, ::testing::ValuesIn(kKeptEdits),
                         [](const ::testing::TestParamInfo<KeptEdit>& i) { return std::string(i.param.name); });

} // namespace
} // namespace windowtest
