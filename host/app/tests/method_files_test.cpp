// Method worksheets of every kind deleted and brought back with Undo, saved
// in one workbook and read by LibreOffice and openpyxl: every name lies on
// the sheet it belongs to (no name of a sheet that is gone), and LibreOffice
// opens the file with them.
#include "method_sheets.h"

#include "lo_check.h"

#include <filesystem>
#include <string>
#include <vector>

namespace windowtest {
namespace {

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

TEST_F(MethodSheetTest, SheetsBroughtBackByUndoSaveNamesOtherProgramsRead) {
    Start();
    for (const MethodKind& kind : MethodKinds()) {
        SCOPED_TRACE(kind.name);
        Make(kind);
        DeleteAndUndo();
    }
    const std::filesystem::path path = ArtefactDir() / "method-sheets-undone.xlsx";
    dialogs->Choose({QString::fromStdString(path.string())});
    const size_t shown = boxes->Count();
    ASSERT_TRUE(window->SaveAs());
    EXPECT_EQ(boxes->Count(), shown) << "the save left something out";

    xlsxtest::ReadJob job;
    job.file = path.string();
    const xlsxtest::Readings r = xlsxtest::ReadWithOtherPrograms({job}).at(path.string());
    ASSERT_FALSE(r.libreoffice.Empty()) << "LibreOffice did not open the file";
    EXPECT_EQ(Join(xlsxtest::CompareNames(*book, r.libreoffice)), "");
    EXPECT_EQ(Join(xlsxtest::CompareNames(*book, r.openpyxl)), "");
    // Each kind's sheet has its kind among its names as LibreOffice reads them.
    for (const MethodKind& kind : MethodKinds()) {
        const std::vector<std::string> name = {kind.sheet, kind.type ? "qelWorksheetType" : "qelOmbrelModel"};
        bool found = false;
        for (const std::vector<std::string>& rec : r.libreoffice.Records("name"))
            found = found || (rec.size() >= 2 && rec[0] == name[0] && rec[1] == name[1]);
        EXPECT_TRUE(found) << kind.sheet << "!" << name[1];
    }
}

} // namespace
} // namespace windowtest
