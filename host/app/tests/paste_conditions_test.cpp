// Conditional formats a file brought go with the cells copied and cut with
// the keys: a copy pastes them (on the sheet, on another, in another
// workbook), a paste takes them off the cells it lands on, a cut moves them;
// the saved workbook holds each where it stands, and Undo gives the parts
// back as they were, Redo as the paste left them.
#include "undo_fixture.h"

#include "parts.h"

#include "qel/xlsx/xlsx.h"

#include "qel_test_paths.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

// conditions_book.xlsx (make_conditions_book.py): on Data a formula rule
// "C2>Lists!$B$1" over C2:C6, a data bar over D2:D6 and a comparison over
// B2:B6; Lists!B1 holds the threshold.
struct ConditionPaste {
    const char* name;
    const char* from; // on Data
    const char* to;   // "Sheet!Cell"
    bool cut;
    std::vector<const char*> data, lists; // what each sheet's part holds after the paste
};

void PrintTo(const ConditionPaste& p, std::ostream* out) {
    *out << p.name;
}

const ConditionPaste kPastes[] = {
    {"CopiedBesideOnItsSheet",
     "C3",
     "Data!F3",
     false,
     {"sqref=\"C2:C6 F3\"><cfRule type=\"expression\" priority=\"1\" dxfId=\"0\"><formula>C2&gt;Lists!$B$1</formula>"},
     {}},
    {"DataBarCopiedDown",
     "D5:D6",
     "Data!D7",
     false,
     {"sqref=\"D2:D8\"><cfRule type=\"dataBar\""},
     {}},
    {"PastedOverPartOfIt",
     "A3:A4",
     "Data!C3",
     false,
     {"sqref=\"C2 C5:C6\"><cfRule type=\"expression\" priority=\"1\" dxfId=\"0\"><formula>C2&gt;Lists!$B$1</formula>"},
     {}},
    {"CutAway",
     "C2:C6",
     "Data!F4",
     true,
     {"sqref=\"F4:F8\"><cfRule type=\"expression\" priority=\"1\" dxfId=\"0\"><formula>F4&gt;Lists!$B$1</formula>"},
     {}},
    {"CopiedOntoAnotherSheet",
     "C3:D4",
     "Lists!E2",
     false,
     {"sqref=\"C2:C6\"", "sqref=\"D2:D6\""},
     {"sqref=\"E2:E3\"><cfRule type=\"expression\" priority=\"1\" dxfId=\"2\"><formula>E2&gt;Lists!$B$1</formula>",
      "sqref=\"F2:F3\"><cfRule type=\"dataBar\" priority=\"2\">"}},
};

class PasteConditions : public UndoTest, public ::testing::WithParamInterface<ConditionPaste> {
protected:
    void OpenBook() {
        const std::filesystem::path file = home->Path() / "conditions_book.xlsx";
        std::filesystem::copy_file(std::string(QEL_TEST_DATA_DIR) + "/platform/xlsx/tests/data/conditions_book.xlsx",
                                   file);
        Start();
        Activate();
        app.SetDisplayAlerts(false);
        dialogs->Choose({QString::fromStdString(file.string())});
        ASSERT_TRUE(window->Open());
        Area().setFocus();
    }
    // The saved workbook's conditional formats, sheet by sheet, and its
    // differential formats.
    std::vector<std::string> Parts(qelxl::Workbook& wb) {
        const std::string path = (home->Path() / ("saved-" + std::to_string(++saves_) + ".xlsx")).string();
        qel::xlsx::saveWorkbookCopy(wb, path);
        std::vector<std::string> out;
        for (long i = 1; i <= wb.Worksheets().Count(); ++i) {
            const std::string sheet =
                xlsxtest::PackagePart(path, "xl/worksheets/sheet" + std::to_string(i) + ".xml");
            std::string kept;
            for (size_t at = sheet.find("<conditionalFormatting"); at != std::string::npos;
                 at = sheet.find("<conditionalFormatting", at + 1))
                kept += sheet.substr(at, sheet.find("</conditionalFormatting>", at) - at) + "\n";
            out.push_back(kept);
        }
        const std::string styles = xlsxtest::PackagePart(path, "xl/styles.xml");
        const size_t dxfs = styles.find("<dxfs");
        out.push_back(dxfs == std::string::npos ? std::string() : styles.substr(dxfs, styles.find("</dxfs>") - dxfs));
        return out;
    }
    void Go(const std::string& at) {
        const size_t bang = at.find('!');
        qelxl::Workbook& wb = app.ActiveWorkbook();
        ASSERT_TRUE(window->ActivateWorkbook(wb.GetName()));
        wb.Worksheets().Item(at.substr(0, bang)).Activate();
        window->Sync();
        Select(at.substr(bang + 1));
    }
    int saves_ = 0;
};

TEST_P(PasteConditions, SaveWhereTheyStandAndComeBackWithUndo) {
    const ConditionPaste& p = GetParam();
    OpenBook();
    qelxl::Workbook& wb = app.ActiveWorkbook();
    const std::vector<std::string> before = Parts(wb);
    Go(std::string("Data!") + p.from);
    Keys(p.cut ? Qt::Key_X : Qt::Key_C);
    Go(p.to);
    Keys(Qt::Key_V);
    EXPECT_TRUE(Boxes().empty());
    const std::vector<std::string> pasted = Parts(wb);
    for (const char* text : p.data)
        EXPECT_NE(pasted[0].find(text), std::string::npos) << text << "\n" << pasted[0];
    for (const char* text : p.lists)
        EXPECT_NE(pasted[1].find(text), std::string::npos) << text << "\n" << pasted[1];
    if (p.lists.empty()) {
        EXPECT_EQ(pasted[1], before[1]);
    }
    ASSERT_TRUE(window->RunCommand("Edit.Undo"));
    EXPECT_EQ(Parts(wb), before);
    ASSERT_TRUE(window->RunCommand("Edit.Redo"));
    EXPECT_EQ(Parts(wb), pasted);
}

INSTANTIATE_TEST_SUITE_P(Pastes, PasteConditions, ::testing::ValuesIn(kPastes),
                         [](const ::testing::TestParamInfo<ConditionPaste>& i) { return std::string(i.param.name); });

// Into another workbook: the rules come with their formats, which that
// workbook's list of formats takes, and a formula that reads a sheet it
// does not have stays as written.
TEST_F(PasteConditions, GoIntoAnotherWorkbookWithTheirFormats) {
    OpenBook();
    Go("Data!C2");
    Press(Qt::Key_Right, Qt::ShiftModifier);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    Keys(Qt::Key_C);
    window->NewWorkbook();
    qelxl::Workbook& other = app.ActiveWorkbook();
    Area().setFocus();
    Select("B3");
    Keys(Qt::Key_V);
    EXPECT_TRUE(Boxes().empty());
    const std::vector<std::string> parts = Parts(other);
    EXPECT_NE(parts[0].find("sqref=\"B3:B4\"><cfRule type=\"expression\" priority=\"1\" dxfId=\"0\">"
                            "<formula>B3&gt;Lists!$B$1</formula>"),
              std::string::npos)
        << parts[0];
    EXPECT_NE(parts[0].find("sqref=\"C3:C4\"><cfRule type=\"dataBar\" priority=\"2\">"), std::string::npos)
        << parts[0];
    EXPECT_NE(parts.back().find("<dxfs count=\"1\">"), std::string::npos) << parts.back();
    EXPECT_NE(parts.back().find("FFC7CE"), std::string::npos) << parts.back();
}

} // namespace
} // namespace windowtest
