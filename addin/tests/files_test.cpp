// Method worksheets in files: every kind, made through Tavrin.CreateWorksheet
// on the registered templates, saves, opens back equal, opens in LibreOffice
// and openpyxl with the same values, names, scopes and shapes, and after
// reopening takes the next command (its hidden settings and its protection
// hash intact).
#include "fixture.h"

#include "books.h"
#include "lo_check.h"

#include "qel/xlsx/xlsx.h"

namespace {

using addintest::AddinTest;
using namespace qelTavrin3;

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

class MethodWorksheetFiles : public AddinTest {};

TEST_F(MethodWorksheetFiles, EveryKindSavesOpensElsewhereAndTakesTheNextCommand) {
    // (The TRIZ and FMEA templates have no TB_Title: their creation reports
    // that, as the entry class does.)
    for (const addintest::Kind& k : addintest::AllKinds())
        tavrin->CreateWorksheet(k.type, k.name, false, false, "Quieter fan", "Fan 2", "Design team", 3, 2);
    ASSERT_EQ(book->Worksheets().Count(), static_cast<long>(addintest::AllKinds().size()) + 1);
    std::string path = xlsxtest::ArtefactDir() + "/method-worksheets.xlsx";
    qel::xlsx::saveWorkbook(*book, path);

    // Back into the engine, equal.
    {
        qelxl::Application other;
        qelxl::Workbook& back = qel::xlsx::openWorkbook(other, path);
        EXPECT_EQ(Join(xlsxtest::Differences(*book, back)), "");
    }

    // As other programs read it.
    xlsxtest::ReadJob job;
    job.file = path;
    const xlsxtest::Readings r = xlsxtest::ReadWithOtherPrograms({job}).at(path);
    EXPECT_EQ(Join(xlsxtest::CompareCells(*book, r.libreoffice)), "");
    EXPECT_EQ(Join(xlsxtest::CompareNames(*book, r.libreoffice)), "");
    EXPECT_EQ(Join(xlsxtest::CompareMergesValidationNotes(*book, r.libreoffice)), "");
    EXPECT_EQ(Join(xlsxtest::CompareShapes(*book, r.libreoffice, -1)), "");
    EXPECT_EQ(Join(xlsxtest::CompareNames(*book, r.openpyxl)), "");
    EXPECT_EQ(Join(xlsxtest::CompareMergesValidationNotes(*book, r.openpyxl)), "");

    // Reopened, a QFD sheet takes the next command: the framework reads its
    // kind from the hidden names and unprotects it with the password.
    book->Close(false);
    qelxl::Workbook& reopened = qel::xlsx::openWorkbook(app, path);
    qelxl::Worksheet& qfd = reopened.Worksheets().Item("QFD");
    ASSERT_TRUE(qfd.ProtectContents());
    qfd.Activate();
    qfd.Range("C9").Select();
    rec.calls.clear();
    size_t shown = Boxes().size();
    tavrin->SetExcelWorksheet(&qfd);
    tavrin->InsertRow();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"CheckForOlderVerion", "InsertWhat"}));
    EXPECT_EQ(Boxes().size(), shown);
    EXPECT_TRUE(qfd.ProtectContents());
}

} // namespace
