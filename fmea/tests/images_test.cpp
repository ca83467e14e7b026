// Pictures of FMEA worksheets for a person to look at, in fmea/engine/ of
// the build directory: a new sheet, a grouped sheet, sheets coloured in modes
// 1 and 3, and the rating scales of "Settings".
#include "fmea_fixture.h"

#include "qel/sheetview/sheetview.h"

#include <cstdio>

namespace fmeatest {
namespace {

using namespace qelFMEA::m_Interface;

// Ratings are texts because they go in through the same typing path as the words, as a user would
// enter them.
struct Row {
    const char* item;
    const char* subItem;
    const char* mode;
    const char* effect;
    const char* s;
    const char* cause;
    const char* o;
    const char* d;
};

// Neighbouring rows repeat on purpose, so that grouping has runs of different lengths to merge.
// The order matters: "No flow" in the third row is cut off from the later two by "Complaints".
// Changing a row can change the number of merged areas expected below.
const Row kRows[] = {
    {"Pump", "Seal", "Leaks", "Fluid lost", "7", "Worn lip", "4", "3"},
    {"Pump", "Seal", "Leaks", "Fluid lost", "7", "Shaft scored", "2", "6"},
    {"Pump", "Bearing", "Seizes", "No flow", "9", "No grease", "3", "5"},
    {"Pump", "Bearing", "Noisy", "Complaints", "4", "Misaligned", "5", "2"},
    {"Motor", "Winding", "Burns out", "No flow", "9", "Overload", "6", "4"},
    {"Motor", "Winding", "Burns out", "No flow", "9", "Blocked fan", "3", "7"},
    {"Motor", "Switch", "Sticks", "Runs on", "6", "Dirt", "8", "8"},
    {"Controller", "Sensor", "Drifts", "Wrong level", "5", "Ageing", "10", "9"},
};

class Pictures : public FmeaTest {
protected:
    // Makes a new worksheet on each call and fills rows 12 to 19, so that every picture starts
    // from the same data without the grouping or colours of the one before.
    qelxl::Worksheet& Filled() {
        const long n = static_cast<long>(std::size(kRows));
        qelxl::Worksheet& ws = NewFMEA(n);
        for (long i = 0; i < n; ++i) {
            const Row& r = kRows[i];
            const std::pair<long, const char*> cells[] = {{col::Item, r.item},
                                                          {col::SubItem, r.subItem},
                                                          {col::FailureMode, r.mode},
                                                          {col::Effect, r.effect},
                                                          {col::S1, r.s},
                                                          {col::Cause, r.cause},
                                                          {col::O1, r.o},
                                                          {col::D1, r.d}};
            for (const auto& [column, text] : cells)
                Type(12 + i, column, text);
        }
        return ws;
    }
    // The picture covers rows 1 to 22 and columns A to X, up to the second RRL column, which
    // leaves three rows below the eight filled ones. Warnings from the drawing are printed without
    // failing the test; only a missing file fails it.
    void Shot(qelxl::Worksheet& ws, const char* file) {
        const std::string path = (ArtefactDir() / file).string();
        for (const std::string& warning : qel::sheetview::WritePng(ws, qelxl::Area{1, 1, 22, 24}, path))
            std::printf("%s: %s\n", file, warning.c_str());
        EXPECT_TRUE(std::filesystem::exists(path)) << file;
    }
};

TEST_F(Pictures, NewGroupedAndColouredSheets) {
    Shot(NewFMEA(), "new-sheet.png");
    qelxl::Worksheet& grouped = Filled();
    fmea->GroupFMEA();
    // Nine areas: two in the item column (rows 12 to 15 and 16 to 18), three for the sub-items,
    // two for the failure modes and two for the effects.
    ASSERT_EQ(Merged(grouped).size(), 9u);
    Shot(grouped, "grouped.png");
    qelxl::Worksheet& mode1 = Filled();
    fmea->AddRPNColor();
    Shot(mode1, "colour-mode-1.png");
    qelxl::Worksheet& mode3 = Filled();
    // The mode and its colour table are stored on the sheet before the colouring command runs,
    // since that command reads them.
    SetRPNColorMode(mode3, 3);
    // Fills all 100 pairs of severity and occurrence: red from a product of 40, yellow from 15 to
    // 39, green below. In the data above, 6 and 8 give 48 and red, 7 and 4 give 28 and yellow, 7
    // and 2 give 14 and green.
    for (long s = 1; s <= 10; ++s)
        for (long o = 1; o <= 10; ++o)
            SetRPNColor(mode3, s, o, s * o >= 40 ? 255 : s * o >= 15 ? 65535 : 65280);
    fmea->AddRPNColor();
    Shot(mode3, "colour-mode-3.png");
    EXPECT_TRUE(Reports().empty());
}

// Needs no FMEA worksheet, as the fixture has already made the add-in workbook. Rows 6 to 18 and
// columns A to Q take in the headings in row 7 and the ten levels of all three scales, with a
// margin around them.
TEST_F(Pictures, RatingScales) {
    qelxl::Worksheet& settings = addin->Book().Worksheets().Item("Settings");
    const std::string path = (ArtefactDir() / "settings.png").string();
    qel::sheetview::WritePng(settings, qelxl::Area{6, 1, 18, 17}, path);
    EXPECT_TRUE(std::filesystem::exists(path));
}

} // namespace
} // namespace fmeatest
