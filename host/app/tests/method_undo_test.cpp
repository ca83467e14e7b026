// Deleting a method worksheet and taking the delete back: the sheet returns
// with its hidden names (its kind and settings) and its protection, so that
// its own commands work on it again, and a save writes names a reader takes.
#include "method_sheets.h"

#include "qelWorkbench/Addin.h"

#include "qel/xlsx/xlsx.h"

#include <QAction>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace windowtest {
namespace {

// One command of the kind run on the sheet brought back, and what shows that
// it took the sheet for its kind.
struct KindCommand {
    const char* kind;
    const char* select; // the cells selected first, or nullptr
    const char* command;
    const char* rows;   // qelNumberofRows afterwards, or nullptr for none to check
};

const KindCommand kCommands[] = {
    {"QFD", "D9", "Tavrin.InsertRow", "=3"},
    {"Pugh", "D9", "Tavrin.InsertRow", "=3"},
    {"TOPSIS", "D9", "Tavrin.InsertRow", "=3"},
    {"QelMatrix", "D9", "Tavrin.InsertRow", "=3"},
    {"Importance", "D9", "Tavrin.InsertRow", "=3"},
    {"FMEA", "C12", "FMEA.InsertRow", "=2"},
    {"Affinity", nullptr, "Affinity.CollapseAllGroups", nullptr},
    {"TRIZSession", nullptr, "Tavrin.CheckSpelling", nullptr},
    {"OmbrelModel", nullptr, "Ombrel.CheckModel", nullptr},
};

const KindCommand& CommandOf(const MethodKind& kind) {
    for (const KindCommand& c : kCommands)
        if (std::string(c.kind) == kind.name) return c;
    throw std::logic_error(std::string("no command for ") + kind.name);
}

class DeletedMethodSheet : public MethodSheetTest, public ::testing::WithParamInterface<MethodKind> {};

TEST_P(DeletedMethodSheet, ComesBackWithItsNamesAndProtectionAndItsCommandsWork) {
    const MethodKind& kind = GetParam();
    Start();
    Activate();
    qelxl::Worksheet& made = Make(kind);
    const std::vector<std::string> names = OwnNames(made);
    ASSERT_FALSE(names.empty());
    const bool protectedContents = made.ProtectContents(), uiOnly = made.ProtectionMode(),
               drawings = made.ProtectDrawingObjects();
    const long menuKind = window->GetAddin().MenuKind();

    qelxl::Worksheet& back = DeleteAndUndo();
    EXPECT_EQ(&back, &Active());
    EXPECT_EQ(OwnNames(back), names);
    EXPECT_EQ(back.ProtectContents(), protectedContents);
    EXPECT_EQ(back.ProtectionMode(), uiOnly);
    EXPECT_EQ(back.ProtectDrawingObjects(), drawings);
    EXPECT_EQ(window->GetAddin().MenuKind(), menuKind) << "the menus follow the kind again";
    // Made again and taken back again, the same.
    ASSERT_TRUE(window->RunCommand("Edit.Redo"));
    ASSERT_EQ(book->Worksheets().Find(kind.sheet), nullptr);
    ASSERT_TRUE(window->RunCommand("Edit.Undo"));
    qelxl::Worksheet& again = *book->Worksheets().Find(kind.sheet);
    EXPECT_EQ(OwnNames(again), names);

    const KindCommand& c = CommandOf(kind);
    if (c.select) Area().SelectAddress(c.select);
    const size_t shown = boxes->Count();
    EXPECT_TRUE(window->RunCommand(c.command));
    for (size_t i = shown; i < boxes->Count(); ++i)
        EXPECT_EQ(boxes->Shown()[i].request.prompt.find("no Ombrel model sheet"), std::string::npos)
            << boxes->Shown()[i].request.prompt;
    if (c.rows) {
        EXPECT_EQ(again.Names().Item("qelNumberofRows").RefersTo(), c.rows) << "the command refused the sheet";
    }

    // The file names each of the sheet's names on the sheet, and opens with them.
    const std::filesystem::path path = home->Path() / (std::string(kind.name) + ".xlsx");
    dialogs->Choose({QString::fromStdString(path.string())});
    const size_t beforeSave = boxes->Count();
    ASSERT_TRUE(window->SaveAs());
    EXPECT_EQ(boxes->Count(), beforeSave) << "the save said it left something out";
    qelxl::Application other;
    qelxl::Worksheet* read = qel::xlsx::openWorkbook(other, path.string()).Worksheets().Find(kind.sheet);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(OwnNames(*read), OwnNames(again));
}

INSTANTIATE_TEST_SUITE_P(Window, DeletedMethodSheet, ::testing::ValuesIn(MethodKinds()),
                         [](const ::testing::TestParamInfo<MethodKind>& row) { return std::string(row.param.name); });

} // namespace
} // namespace windowtest
