// Pictures of the session sheet and its template, kept in triz/sheets of the
// build tree for a person to look at.
#include "fixture.h"

#include "qelTRIZ3/Queries.h"
#include "qelTRIZ3/m_Interface.h"

#include "qel/sheet/datetime.h"
#include "qel/sheet/shapes.h"
#include "qel/sheetview/sheetview.h"
#include "qel/sheetview/testing/ink.h"

#include <QImage>

namespace {

using namespace qelTRIZ3::m_Interface;
using triztest::TRIZTest;

using qel::sheetview::testing::Ink;

// Writes the picture and reads it back from disk, so the file itself is checked. The least amount
// of ink catches an empty or nearly empty drawing, which would still load as an image. A failed
// assertion leaves this helper, not the calling test.
void Picture(qelxl::Worksheet& ws, const qelxl::Area& area, const char* file, long minimumInk) {
    const std::filesystem::path path = triztest::ArtefactDir("sheets") / file;
    qel::sheetview::WritePng(ws, area, path.string());
    const QImage image(QString::fromStdString(path.string()));
    ASSERT_FALSE(image.isNull()) << path;
    EXPECT_GT(Ink(image), minimumInk) << path;
}

// A saved row as the window makes it: the principle's name, its definition and
// its first example from the tables.
qelTRIZ3::TRIZSessionRow Chosen(const std::string& improving, const std::string& degraded,
                                std::int16_t principle, std::int16_t definition, std::string idea) {
    std::string name;
    std::int16_t rank = 0;
    // Fills name and rank; the rank is required by the call and not used here.
    InventivePrinciples(principle, name, rank);
    std::vector<std::string> definitions, examples;
    InventivePrincipleDefinitions(definitions, principle);
    InventivePrincipleExamples(examples, principle, definition);
    // Definitions are numbered from 1, so definition 1 is at index 0, and at() throws if the
    // principle has no such definition. A definition may have no example, and its field is then
    // empty.
    return {"Make the bicycle frame lighter without losing stiffness",
            improving,
            degraded,
            name,
            definitions.at(static_cast<size_t>(definition - 1)),
            examples.empty() ? std::string() : examples.front(),
            std::move(idea)};
}

TEST_F(TRIZTest, ASessionAfterFiveSavesIsKeptForALook) {
    // Fixes the date, so the picture does not change from day to day.
    qelxl::ScopedClock clock(45355);
    qelxl::Worksheet& ws = NewSession();
    ws.Shapes().TextBoxes("TB_Project").TextFrame.SetText("Touring bicycle frame");
    ws.Shapes().TextBoxes("TB_Name").TextFrame.SetText("Design team");
    const std::string w1 = "1-Weight of moving object", l3 = "3-Length of moving object";
    WriteToTRIZSessionSheet(Chosen(w1, l3, 8, 1, "Hollow tubes filled with foam"));
    WriteToTRIZSessionSheet(Chosen(w1, l3, 15, 1, "A frame that folds for transport"));
    WriteToTRIZSessionSheet(Chosen(w1, l3, 29, 1, ""));
    WriteToTRIZSessionSheet(Chosen(w1, "14-Strength", 40, 1, "Carbon fibre main triangle"));
    // Swaps the two parameters of the save before it but keeps the principle. That ends the run of
    // equal values in column D while the one in column F goes on.
    WriteToTRIZSessionSheet(
        Chosen("14-Strength", "1-Weight of moving object", 40, 1, "Carbon fibre main triangle"));
    // The five saves fill rows 12 to 16, and equal neighbours in a column are merged. The first
    // four share the improving feature (D12:D15), the first three the degraded one (E12:E14), and
    // the last two the principle (F15:F16).
    ASSERT_EQ(GetTRIZCount(), 5);
    EXPECT_EQ(ws.Range("D12").MergeArea().Address(false, false), "D12:D15");
    EXPECT_EQ(ws.Range("E12").MergeArea().Address(false, false), "E12:E14");
    EXPECT_EQ(ws.Range("F15").MergeArea().Address(false, false), "F15:F16");
    Picture(ws, {1, 1, 17, 9}, "session-five-saves.png", 20000);
}

TEST_F(TRIZTest, TheTemplateIsKeptForALook) {
    qelxl::Worksheet& templ = addin->Book().Worksheets().Item("template_TRIZ");
    EXPECT_TRUE(templ.ProtectContents());
    // The fixture adds a session's names after copying the sheet, so the template is expected to
    // carry none itself.
    EXPECT_EQ(templ.Names().Count(), 0) << "no hidden names";
    // Unlocked boxes stay editable while the sheet is protected, and the user has to fill these
    // in.
    for (const char* box : {"TB_Date", "TB_Name", "TB_Contradiction", "TB_Project"})
        EXPECT_FALSE(templ.Shapes().TextBoxes(box).Locked) << box;
    Picture(templ, {1, 1, 14, 9}, "template_TRIZ.png", 3000);
}

} // namespace
