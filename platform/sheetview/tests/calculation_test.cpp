// Painting calculates nothing: a sheet with formulas not yet calculated paints
// their last results, cell values and conditional formats alike, and the
// engine's counters show no calculation; a PNG file is a command of its own
// and shows the workbook calculated.
#include "shot.h"

#include "qel/sheet/calculation.h"

#include <gtest/gtest.h>

#include <memory>

namespace paintcalc {

using namespace qelxl;
using namespace sheetviewtest;

// B2 doubles A2; C2 turns pink when B2 passes 5.
void Model(Worksheet& ws, const Variant& a2, const Variant& b2) {
    ws.Range("A2").SetValue(a2);
    if (b2.IsEmpty())
        ws.Range("B2").SetFormula("=A2*2");
    else
        ws.Range("B2").SetValue(b2);
    ws.Range("C2").SetValue(1.0);
    auto rule = std::make_shared<FormatCondition>();
    rule->Type = FormatCondition::Expression;
    rule->Formula1 = "=$B$2>5";
    rule->OriginRow = 2;
    rule->OriginCol = 3;
    rule->FillColor = RGB(255, 199, 206);
    ws.Objects().Formats.AddFormatCondition(Area{2, 3, 2, 3}, rule);
}

// The same sheet with constants where the formula is.
QImage ShotOfConstants(double a2, double b2) {
    Book b;
    Model(b.ws, a2, b2);
    return Shot(b.ws, QSize(260, 60));
}

TEST(PaintingCalculates, NothingAndShowsTheLastResults) {
    ASSERT_NE(ShotOfConstants(4.0, 2.0), ShotOfConstants(4.0, 8.0)) << "the pictures tell the values apart";
    Book b;
    Model(b.ws, 1.0, Variant());
    b.app.CalculateStep();
    b.ws.Range("A2").SetValue(4.0); // B2 and the rule are now due
    b.book.ResetRecalculations();

    const QImage painted = Shot(b.ws, QSize(260, 60));

    EXPECT_EQ(b.book.Recalculations().passes, 0u);
    EXPECT_EQ(b.book.Recalculations().evaluations, 0u);
    EXPECT_EQ(painted, ShotOfConstants(4.0, 2.0)) << "B2 shows 2 and C2 no fill until the next step";
    // Code that reads a value still finds it calculated.
    EXPECT_EQ(b.ws.Range("B2").Value(), Variant(8.0));
    EXPECT_EQ(Shot(b.ws, QSize(260, 60)), ShotOfConstants(4.0, 8.0));
}

TEST(PaintingCalculates, ManualModeShowsTheStoredValues) {
    Book b;
    Model(b.ws, 1.0, Variant());
    b.app.SetCalculation(xlCalculationManual);
    b.ws.Range("A2").SetValue(4.0);
    b.app.CalculateStep();
    b.book.ResetRecalculations();
    EXPECT_EQ(Shot(b.ws, QSize(260, 60)), ShotOfConstants(4.0, 2.0));
    EXPECT_EQ(b.book.Recalculations().evaluations, 0u);
}

TEST(PaintingCalculates, PngFileShowsTheWorkbookCalculated) {
    Book b;
    Model(b.ws, 1.0, Variant());
    b.app.CalculateStep();
    b.ws.Range("A2").SetValue(4.0);
    const std::filesystem::path path = ArtefactDir() / "scratch" / "calculated.png";
    std::filesystem::create_directories(path.parent_path());
    qel::sheetview::WritePng(b.ws, Area{1, 1, 3, 3}, path.string());
    QImage written(QString::fromStdString(path.string()));
    ASSERT_FALSE(written.isNull());
    Book constants;
    Model(constants.ws, 4.0, 8.0);
    const std::filesystem::path expected = ArtefactDir() / "scratch" / "constants.png";
    qel::sheetview::WritePng(constants.ws, Area{1, 1, 3, 3}, expected.string());
    EXPECT_EQ(written, QImage(QString::fromStdString(expected.string())));
}

} // namespace paintcalc
