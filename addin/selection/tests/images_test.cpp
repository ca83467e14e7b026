// Pictures of the three matrices grown as a user grows them, filled,
// calculated and charted, and of a next Pugh round, for a person to look at;
// kept in addin/selection/ of the build directory.
#include "selection_fixture.h"

#include "qelTavrin3/frm_NextPugh.h"

#include "qel/sheet/datetime.h"
#include "qel/sheet/shapes.h"
#include "qel/sheetview/sheetview.h"

#include <QImage>

namespace seltest {
namespace {

// Twelve Criteria and six Options, indexed by the fixed loop limits in Grow; shortening either
// list means changing those limits too.
const char* kCriteria[] = {
    "Mass",        "Cost",           "Battery life", "Brightness",      "Beam width", "Water resistance",
    "Charge time", "Mount strength", "Ease of use",  "Side visibility", "Durability", "Theft risk"};
const char* kOptions[] = {"Clip-on", "Bar mount", "Helmet", "Dynamo", "Integrated", "Rechargeable"};

class ImagesTest : public SelectionTest {
protected:
    // Grown through Tavrin: under the last Criterion, right of the last Option.
    qelxl::Worksheet& Grow(WorksheetType kind, const std::string& name) {
        qelxl::Worksheet& ws = NewMatrix(kind, 1, 1, name);
        ws.Shapes().Item("TB_Title").TextFrame.SetText("Bicycle light");
        // Eleven insertions on top of the first Criterion make twelve. The cell selected is the
        // one just under the last Criterion: row 10 while row 9 is the last, and row 20 for the
        // final one.
        for (long i = 1; i < 12; ++i) {
            Select(i + 9, 4);
            tavrin->InsertRow();
        }
        for (long j = 1; j < 6; ++j) {
            // The same across: column 11 is right of the single first Option, and five insertions
            // end with the sixth Option in column 15.
            Select(7, j + 10);
            tavrin->InsertColumn();
        }
        // Checked before anything is typed, because the names and values that follow assume rows 9
        // to 20 and columns 10 to 15 belong to the matrix.
        EXPECT_EQ(Counts().n, 12);
        EXPECT_EQ(Counts().m, 6);
        for (long i = 1; i <= 12; ++i)
            Type(i + 8, 4, kCriteria[i - 1]);
        for (long j = 1; j <= 6; ++j)
            Type(8, j + 9, kOptions[j - 1]);
        return ws;
    }
    void Picture(qelxl::Worksheet& ws, long lastRow, long lastColumn, const char* file) {
        // The structure and the absence of message boxes are checked by the program; the look of
        // the picture is not compared with anything.
        EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
        const std::filesystem::path path = ArtefactDir() / file;
        qel::sheetview::WritePng(ws, qelxl::Area{1, 1, lastRow, lastColumn}, path.string());
        // Reading the file back shows that it was written and decodes as an image, since QImage is
        // null otherwise.
        EXPECT_FALSE(QImage(QString::fromStdString(path.string())).isNull());
    }
};

TEST_F(ImagesTest, PughMatrixAndItsNextRound) {
    // A fixed day keeps the date on the sheet, and so the picture, the same from run to run.
    qelxl::ScopedClock clock(45355);
    qelxl::Worksheet& ws = Grow(qelTavrin3::qelPugh, "Pugh");
    // One string for each Criterion and one letter in it for each Option.
    const char* marks[] = {"BSWBSB", "SSWBBW", "BWSSBS", "WSBBSS", "BSSWBW", "SBWSBS",
                           "BWWBSB", "SSBWSW", "BSWSBB", "WBSBSS", "SSBWBW", "BWSBSB"};
    for (long i = 1; i <= 12; ++i) {
        // Spreads the importances over 1 to 5: the first Criterion gets 1 + 7 % 5 = 3.
        Type(i + 8, 8, std::to_string(1 + (i * 7) % 5));
        for (long j = 1; j <= 6; ++j)
            Type(i + 8, j + 9, std::string(1, marks[i - 1][j - 1]));
    }
    Type(8, 9, "Halogen lamp");
    tavrin->AddGraphs();
    Picture(ws, 25, 16, "pugh.png");

    qelTavrin3::frm_NextPugh next;
    // Keeps the Option the dialog itself proposed and sets just the name, without overwriting.
    next.setModel({next.model().column, "Pugh (1)", false});
    next.but_OK_Click();
    // After OK the current worksheet is the new round, so the picture is taken of Sheet() and not
    // of ws.
    Picture(Sheet(), 25, 16, "next-pugh.png");
}

TEST_F(ImagesTest, TOPSISMatrix) {
    qelxl::ScopedClock clock(45355);
    qelxl::Worksheet& ws = Grow(qelTavrin3::qelTOPSIS, "TOPSIS");
    const char* units[] = {"g", "$", "h",   "lm",  "deg", "IPX",
                           "h", "N", "1-5", "1-5", "1-5", "1-5"}; // kept as text
    const bool minimize[] = {true, true, false, false, false, false, true, false, false, false, false, true};
    for (long i = 1; i <= 12; ++i) {
        Type(i + 8, 8, units[i - 1]);
        Type(i + 8, 9, std::to_string(1 + (i * 3) % 5));
        // Column 16 is the first one right of the six Options, where the goal stands.
        Type(i + 8, 16, minimize[i - 1] ? "minimize" : "maximize");
        // Values run from 10 to 49; the first is 10 + (13 + 7 + 3) % 40 = 33.
        for (long j = 1; j <= 6; ++j)
            Type(i + 8, j + 9, std::to_string(10 + (i * 13 + j * 7 + i * j * 3) % 40));
    }
    tavrin->AddGraphs();
    tavrin->Calculate();
    Picture(ws, 26, 18, "topsis.png");
}

TEST_F(ImagesTest, QelMatrix) {
    qelxl::ScopedClock clock(45355);
    qelxl::Worksheet& ws = Grow(qelTavrin3::qelQELMatrix, "Qel");
    const char* methods[] = {"minimize",    "minimize",    "maximize",      "linear inspec",
                             "quad inspec", "in/out spec", "linear inspec", "1-PNC",
                             "maximize",    "in/out spec", "1-PNC",         "minimize"};
    for (long i = 1; i <= 12; ++i) {
        const std::string method = methods[i - 1];
        Type(i + 8, 16, method);
        Type(i + 8, 9, std::to_string(1 + (i * 3) % 5));
        // The two plain directions need no limits; the other methods get 10, 25 and 40 in columns
        // 5 to 7.
        if (method != "maximize" && method != "minimize") {
            Type(i + 8, 5, "10");
            Type(i + 8, 6, "25");
            Type(i + 8, 7, "40");
        }
        for (long j = 1; j <= 6; ++j) {
            const long v = 5 + (i * 13 + j * 7 + i * j * 3) % 40;
            // A 1-PNC value is a pair split by a semicolon. For Criterion 8 and Option 1, v is 5 +
            // 135 % 40 = 20 and the second part 2 + 1 % 4 = 3, typed as 20;3.
            Type(i + 8, j + 9,
                 method == "1-PNC" ? std::to_string(v) + ";" + std::to_string(2 + j % 4) : std::to_string(v));
        }
    }
    tavrin->AddGraphs();
    tavrin->Calculate();
    Picture(ws, 37, 18, "qel.png");
}

} // namespace
} // namespace seltest
