/*
 * Draws worksheets into PNG files that are kept for a person to look at. The sheets come from
 * direct creation of each listed kind, from a copy made through the next-worksheet route, and from
 * the templates as the add-in workbook holds them. All of them end in Picture, whose checks are
 * coarse, so the layout itself is left to the eye.
 */
#include "fixture.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/NextWorksheet.h"
#include "qelTavrin3/Templates.h"

#include "qel/sheet/datetime.h"
#include "qel/sheet/shapes.h"
#include "qel/sheetview/sheetview.h"
#include "qel/sheetview/testing/ink.h"

#include <QImage>

namespace {

using namespace qelTavrin3;
using addintest::AddinTest;
using addintest::Kind;

using qel::sheetview::testing::Ink;

void Picture(qelxl::Worksheet& ws, const std::filesystem::path& file) {
    qel::sheetview::WritePng(ws, qelxl::Area{1, 1, 14, 12}, file.string());
    // Reading the file back shows that it was written and decodes. A failed ASSERT leaves only
    // this function, so a caller's loop still goes on to its next sheet.
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull()) << file;
    EXPECT_GT(Ink(image), 500) << file;
}

class CreatedPicture : public AddinTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(CreatedPicture, IsKeptForALook) {
    const Kind& kind = GetParam();
    qelxl::ScopedClock clock(45355);
    ASSERT_EQ(m_Interface::CreateTavrinWorksheet(kind.type, kind.name, false, false), m_Interface::Creation::Created);
    qelxl::Worksheet& ws = *State().ExcelWorksheet;
    // A box that the kind lacks is skipped. box + 3 drops the "TB_" prefix, so "TB_Title" adds
    // "Title" to the kind's name.
    for (const char* box : {"TB_Title", "TB_Contradiction", "TB_Project", "TB_Name"})
        if (qelxl::Shape* s = ws.Shapes().Find(box)) s->TextFrame.SetText(std::string(kind.name) + " " + (box + 3));
    Picture(ws, addintest::ArtefactDir("created") / (std::string(kind.name) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CreatedPicture, ::testing::ValuesIn(addintest::AllKinds()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AddinTest, ATOPSISCopyIsKeptForALook) {
    qelxl::ScopedClock clock(45355);
    ASSERT_EQ(m_Interface::CreateTavrinWorksheet(qelTOPSIS, "Matrix", false, false), m_Interface::Creation::Created);
    State().ExcelWorksheet->Shapes().Item("TB_Title").TextFrame.SetText("Pump selection");
    // Queued before the route runs: yes to the copy question, then the new name.
    boxes->Answer(qel::vbYes).Input("Matrix round 2");
    m_Interface::ShowNextWorksheetForm();
    ASSERT_EQ(State().ExcelWorksheet->GetName(), "Matrix round 2");
    Picture(*State().ExcelWorksheet, addintest::ArtefactDir("created") / "TOPSIS copy.png");
}

// Every template the framework registers, as the add-in workbook holds it.
TEST(RegisteredTemplates, AreKeptForALook) {
    qelxl::Application app;
    qel::addinbook::TemplateRegistry registry;
    RegisterTemplates(registry);
    // With an empty registry the loop below would pass without drawing anything.
    ASSERT_FALSE(registry.Templates().empty());
    qel::addinbook::AddinWorkbook addin(app, registry, VersionText());
    for (const auto& t : registry.Templates()) {
        qelxl::Worksheet& ws = addin.Book().Worksheets().Item(t.name);
        EXPECT_NE(ws.Shapes().Find("TB_Date"), nullptr) << t.name;
        Picture(ws, addintest::ArtefactDir("templates") / (t.name + ".png"));
    }
}

} // namespace
