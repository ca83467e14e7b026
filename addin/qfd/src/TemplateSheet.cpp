// "template_QFD", authored as code: the add-in workbook builds it when it opens.
// Every What-row formula counts its Hows, and every How-row formula its Whats,
// through an OFFSET from a fixed anchor sized by qelNumberofColumns or
// qelNumberofRows, so Whats and Hows appended after the last one are counted.
#include "qelTavrin3/QFDTemplateSheet.h"

#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "qfd_internal.h"

#include "common/WorksheetSettings.h"

#include "qel/index.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>
#include <vector>

namespace qelTavrin3::m_QFD {

using detail::Cells;
using detail::Computed;
using detail::Framed;
using detail::Heading;
using detail::kComputedFill;
using detail::kHeadingFill;
using detail::ListRule;

namespace detail {

void Framed(const qelxl::Range& cells) {
    cells.Borders().SetLineStyle(qelxl::xlContinuous);
}

// Gives a formula cell its shared look. The lock is not touched, so a computed cell is not opened
// for typing as Entry does with its cells.
void Computed(const qelxl::Range& cell, const std::string& formula, const char* format) {
    cell.SetFormula(formula);
    cell.SetNumberFormat(format);
    cell.Interior().SetColorIndex(kComputedFill);
    cell.Font().SetSize(9);
    cell.SetHorizontalAlignment(qelxl::xlCenter);
    Framed(cell);
}

// Restricts cells to the comma-separated words in the list. A blank cell is accepted, which lets a
// relationship stay empty; other text is refused with the given title and message.
void ListRule(const qelxl::Range& cells, const char* list, const char* title, const char* message) {
    cells.Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween, list);
    qelxl::Validation& rule = cells.Validation().Rule();
    rule.IgnoreBlank = true;
    rule.InCellDropdown = true;
    rule.ErrorTitle = title;
    rule.ErrorMessage = message;
    rule.ShowError = true;
}

// The buffer writes straight into the byte array, so the PNG is made in memory and no temporary
// file is needed.
std::vector<std::uint8_t> PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// Writes four labels into rows 1 to 4 and lays a named text box over each row. A box starts inset
// points right of its label's left edge and ends 4 points before rightColumn: with a label at 60,
// an inset of 48 and the right column at 300, it runs from 108 to 296. Column widths must be final
// before this call, since the boxes are placed from them.
void TitleBlock(qelxl::Worksheet& ws, long labelColumn, double inset, long rightColumn) {
    const char* lines[][2] = {{"Title:", "TB_Title"}, {"Project:", "TB_Project"}, {"Owner:", "TB_Name"}, {"Date:", "TB_Date"}};
    long row = 1;
    for (const auto& line : lines) {
        qelxl::Range label = ws.Cells(row, labelColumn);
        label.SetValue(line[0]);
        label.Font().SetBold(true);
        label.Font().SetSize(8);
        const double left = label.Left() + inset;
        const double right = ws.Columns(rightColumn).Left() - 4;
        qelxl::Shape& box = ws.Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, static_cast<float>(left),
                                                   static_cast<float>(label.Top()), static_cast<float>(right - left),
                                                   static_cast<float>(label.Height()));
        box.SetName(line[1]);
        box.TextFrame.Characters().Size = 8;
        // The person fills the boxes in on the protected sheet.
        box.Locked = false;
        // The shape and its text have separate locks; both must be off for the text to be edited
        // under sheet protection.
        box.LockText = false;
        ++row;
    }
}

// The text goes into the top left cell before the merge, because a merge keeps that cell's value.
// An upward heading is turned and set at the bottom of its cell; the others are centred both ways.
void Heading(const qelxl::Range& cells, const char* text, bool upward, double fontSize) {
    cells.Cells(1, 1).SetValue(text);
    if (cells.Count() > 1) detail::MergeQuietly(cells);
    cells.Interior().SetColorIndex(kHeadingFill);
    qelxl::RangeFont font = cells.Font();
    font.SetBold(true);
    font.SetSize(fontSize);
    cells.SetWrapText(true);
    cells.SetHorizontalAlignment(qelxl::xlCenter);
    cells.SetVerticalAlignment(upward ? qelxl::xlBottom : qelxl::xlCenter);
    if (upward) cells.SetOrientation(qelxl::xlUpward);
    cells.BorderAround(qelxl::xlContinuous, qelxl::xlThin, 0);
}

} // namespace detail

namespace {

constexpr long kLabelFill = 15; // grey: the How rows' captions

// A marker's picture, drawn in the colours the charts give its series.
enum class Marker { Square, Circle, Triangle, Diamond, Dash, GreyDash };

// Draws on a transparent 24 by 24 pixel image, which MarkerShape then scales down to 9 points. The
// square is filled, while circle, triangle and diamond are outlines in the given colour.
std::vector<std::uint8_t> MarkerPng(Marker m, QColor colour) {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3));
    p.setBrush(Qt::NoBrush);
    switch (m) {
    case Marker::Square:
        p.setBrush(colour);
        p.drawRect(QRectF(5, 5, 14, 14));
        break;
    case Marker::Circle: p.drawEllipse(QRectF(4, 4, 16, 16)); break;
    case Marker::Triangle: {
        QPainterPath path;
        path.moveTo(12, 3);
        path.lineTo(21, 20);
        path.lineTo(3, 20);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Marker::Diamond: {
        QPainterPath path;
        path.moveTo(12, 3);
        path.lineTo(21, 12);
        path.lineTo(12, 21);
        path.lineTo(3, 12);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Marker::Dash:
    case Marker::GreyDash:
        // Both dashes are a white bar with a black edge, and the plain one ignores the colour
        // passed in. The grey one fills an area one pixel smaller on each side, 18 by 4 inside 20
        // by 6, so the edge stays visible.
        p.setPen(QPen(QColor(0, 0, 0), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 9, 20, 6));
        if (m == Marker::GreyDash) p.fillRect(QRectF(3, 10, 18, 4), colour);
        break;
    }
    // Painting must end before the image is encoded, or strokes might still be missing from the
    // bytes.
    p.end();
    return detail::PngBytes(image);
}

QColor PaletteColour(const qelxl::Palette& palette, long index) {
    // The palette keeps red in the lowest byte and blue in the third: 255 is pure red and 16711680
    // (hex FF0000) is pure blue. Reading it as the usual web order would swap the two.
    long c = palette.Colors(index);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A named marker picture centred in a cell.
void MarkerShape(qelxl::Worksheet& ws, const char* name, long row, long column, Marker m, QColor colour) {
    qelxl::Range cell = ws.Cells(row, column);
    const double size = 9;
    // Half of the space left over goes on each side: in a cell 40 wide the picture starts (40 - 9)
    // / 2 = 15.5 from the left edge. The position is worked out once, so rows and columns must
    // have their sizes by now.
    qelxl::Shape& shape = ws.Shapes().AddPicture(
        MarkerPng(m, colour), static_cast<float>(cell.Left() + (cell.Width() - size) / 2),
        static_cast<float>(cell.Top() + (cell.Height() - size) / 2), static_cast<float>(size), static_cast<float>(size));
    shape.SetName(name);
}

// Entry cells: unlocked, the look of a freshly entered cell, framed.
void Entry(const qelxl::Range& cells, bool framed = true) {
    // Applies the default fonts, so callers set alignment, orientation or another font after this
    // call.
    cells.SetLocked(false);
    m_Interface::SetDefaultFonts(cells);
    if (framed) Framed(cells);
}

// The weighted sum of the marks "H", "M" and "L" (weights B4, B5, B6) in the
// cells `range` names. A mark counts as a whole value in either case, as the
// cells' list accepts it ("l" is a low relationship too).
std::string MarkWeights(const std::string& range) {
    // Each comparison gives one true or false per cell, and the multiplication turns it into the
    // weight or 0. The result is an array, to be summed by SUMPRODUCT in the calling formula:
    // marks H, blank and L with weights 9, 3 and 1 become 9, 0 and 1. The weight addresses are
    // absolute, so they hold when the formula is copied.
    auto mark = [&](const char* m, const char* weight) {
        return "(" + range + "=\"" + std::string(m) + "\")*" + weight;
    };
    return "(" + mark("H", "$B$4") + "+" + mark("M", "$B$5") + "+" + mark("L", "$B$6") + ")";
}

void Names(qelxl::Worksheet& ws, const Layout& l) {
    // The settings a new QFD worksheet receives, so that the formulas evaluate here too.
    m_Interface::AddTavrinNames(ws, qelQFD);
    using qelcommon::m_Interface::AddSetting;
    AddSetting(ws, "qelQFDPareto", qelcommon::m_Interface::BooleanSetting(false));
    // The extremes of the Relative Technical Weights, which Technical
    // Importance maps onto 1 to 5.
    const std::string weights = "OFFSET($I$" + std::to_string(l.RelativeTechnicalWeightRow()) + ",0,1,1,qelNumberofColumns)";
    AddSetting(ws, "qelRelativeMin", "=MIN(" + weights + ")");
    AddSetting(ws, "qelRelativeMax", "=MAX(" + weights + ")");
}

// The chart lanes get their sizes here although the builder hides them at the end, so a lane has
// room for its chart once it is shown. Widths are in characters, row heights in points.
void Sizes(qelxl::Worksheet& ws, const Layout& l) {
    struct Width {
        long column;
        double characters;
    };
    const Width widths[] = {
        {1, 1.5}, {2, 4.5}, {3, 4.5}, {4, 30}, {5, 1}, {6, 1}, {7, 1}, {8, 1},
        {Layout::kImportanceColumn, 6.5}, {Layout::kFirstHowColumn, 5.5}, {l.CompletenessColumn(), 7},
        {l.CurrentImportanceColumn(), 7}, {l.PlannedImportanceColumn(), 7}, {l.ImprovementRatioColumn(), 7},
        {l.AbsoluteAdjustedColumn(), 7}, {l.RelativeAdjustedColumn(), 7}, {l.CompletenessParetoColumn(), 14},
        {l.CompetitorImportanceColumn(1), 5}, {l.CompetitorImportanceColumn(2), 5}, {l.CompetitorImportanceColumn(3), 5},
        {l.ImportanceTrendColumn(), 16}, {l.WhatNumberColumn(), 3},
    };
    for (const Width& w : widths)
        ws.Columns(w.column).SetColumnWidth(w.characters);
    for (long n = 1; n <= 5; ++n)
        ws.Columns(l.UserColumn(n)).SetColumnWidth(7);
    for (long r = Layout::kRoofTopRow; r < Layout::kHowHeadingRow; ++r)
        ws.Rows(r).SetRowHeight(15);
    ws.Rows(Layout::kHowTextRow).SetRowHeight(110);
    ws.Rows(Layout::kFirstWhatRow).SetRowHeight(15);
    ws.Rows(l.ImportanceParetoRow()).SetRowHeight(48);
    ws.Rows(l.TargetTrendRow()).SetRowHeight(48);
    ws.Rows(l.FlowRow() + 1).SetRowHeight(6);
    ws.Rows(l.HowLabelRow()).SetRowHeight(84);
    ws.Rows(l.SecondLabelRow()).SetRowHeight(16);
    ws.Rows(l.FirstBlockRow()).SetRowHeight(16);
}

} // namespace

// Builds the sheet for one What and one How, and the order carries weight: names before the
// formulas that use them, sizes before text boxes and pictures that are placed by cell position.
// Several formulas spell out addresses such as L9 or J$10, which fit this smallest layout alone,
// so a change to the Layout columns or rows must be followed in those texts too.
void BuildQFDTemplate(qelxl::Worksheet& ws) {
    const Layout l; // one What, one How
    const qelxl::Palette& palette = ws.Parent().Palette();
    Names(ws, l);
    Sizes(ws, l);
    detail::TitleBlock(ws, Layout::kWhatTextColumn, 48, Layout::kImportanceColumn + 1);

    // Relationship weights beside their marks.
    const char* marks[] = {"H", "M", "L"};
    // These cells are the B4, B5 and B6 that MarkWeights reads, in the order H, M, L. Weights are
    // entry cells and can be changed on the protected sheet; the marks beside them are not
    // unlocked.
    const double weights[] = {9, 3, 1};
    ws.Cells(3, Layout::kWeightColumn).SetValue("Weight");
    ws.Cells(3, Layout::kWeightColumn).Font().SetSize(7);
    for (long k = 0; k < 3; ++k) {
        qelxl::Range weight = ws.Cells(Layout::kWeightRow + k, Layout::kWeightColumn);
        weight.SetValue(qel::At(weights, k));
        Entry(weight);
        weight.SetHorizontalAlignment(qelxl::xlCenter);
        qelxl::Range mark = ws.Cells(Layout::kWeightRow + k, Layout::kMarkColumn);
        mark.SetValue(qel::At(marks, k));
        mark.Font().SetBold(true);
        mark.SetHorizontalAlignment(qelxl::xlCenter);
        Framed(mark);
    }

    // Headings.
    const long how = Layout::kFirstHowColumn, what = Layout::kFirstWhatRow;
    // These two cells receive the MAX and MIN formulas of AddTargetTrendChart, which gives them
    // the same font colour.
    for (long r : {Layout::kScaleMaxRow, Layout::kScaleMinRow})
        ws.Cells(r, Layout::kScaleColumn).Font().SetColorIndex(2);
    Heading(ws.Cells(Layout::kHowHeadingRow, how), "How", false);
    Heading(ws.Cells(Layout::kHowTextRow, Layout::kWhatNumberColumn), "No.", true);
    Heading(ws.Cells(Layout::kHowTextRow, Layout::kWhatTextColumn), "What", false);
    Heading(ws.Cells(Layout::kHowTextRow, Layout::kImportanceColumn), "Importance", true);
    const char* ratings[] = {"Completeness", "Current Internal Importance", "Planned Internal Importance",
                             "Improvement Ratio", "Absolute Adjusted Completeness", "Relative Adjusted Completeness"};
    // RatingColumn(k) and the texts must keep the same order; k starts at 1 and the array at 0.
    // The heading is merged from the rating heading row down to the How text row.
    for (long k = 1; k <= 6; ++k)
        Heading(Cells(ws, Layout::kRatingHeadingRow, l.RatingColumn(k), Layout::kHowTextRow, l.RatingColumn(k)),
                qel::At(ratings, k - 1), true);
    for (long n = 1; n <= 3; ++n)
        Heading(ws.Cells(Layout::kWhatHeadingRow, l.CompetitorImportanceColumn(n)),
                ("Importance to Competitor " + std::to_string(n)).c_str(), true);

    // The How: number, text, relationship.
    qelxl::Range number = ws.Cells(Layout::kHowNumberRow, how);
    Entry(number);
    number.SetValue(1.0);
    number.SetHorizontalAlignment(qelxl::xlCenter);
    qelxl::Range text = ws.Cells(Layout::kHowTextRow, how);
    Entry(text);
    text.SetOrientation(qelxl::xlUpward);
    text.SetWrapText(true);
    text.SetVerticalAlignment(qelxl::xlBottom);

    // The What row.
    qelxl::Range whats = ws.Cells(what, Layout::kWhatsColumn);
    whats.SetValue("Whats");
    whats.Interior().SetColorIndex(kHeadingFill);
    whats.Font().SetBold(true);
    whats.SetOrientation(qelxl::xlUpward);
    whats.SetHorizontalAlignment(qelxl::xlCenter);
    whats.SetVerticalAlignment(qelxl::xlCenter);
    detail::RemergeWhats(ws, l);
    // New Whats are made as copies of this row, so the locks, frames, list rule and formulas set
    // here pass on to them. A change to the row changes every What added later.
    Entry(Cells(ws, what, Layout::kWhatNumberColumn, what, Layout::kWhatTextColumn));
    Entry(Cells(ws, what, Layout::kWhatTextColumn + 1, what, Layout::kImportanceColumn - 1), false);
    Entry(ws.Cells(what, Layout::kImportanceColumn));
    ws.Cells(what, Layout::kWhatNumberColumn).SetValue(1.0);
    ws.Cells(what, Layout::kWhatNumberColumn).SetHorizontalAlignment(qelxl::xlCenter);
    ws.Cells(what, Layout::kImportanceColumn).SetValue(1.0);
    ws.Cells(what, Layout::kImportanceColumn).SetHorizontalAlignment(qelxl::xlCenter);
    qelxl::Range relationship = ws.Cells(what, how);
    Entry(relationship);
    relationship.SetHorizontalAlignment(qelxl::xlCenter);
    // The three words must match the marks that MarkWeights compares with; a mark missing there
    // would be accepted but count as 0.
    ListRule(relationship, "H,M,L", "Relationship Error",
             "Relationship must be H, M, or L.  Select from in-cell drop-down list.");

    // The column is fixed and the row is relative, so a copied What row reads its own marks while
    // the range still starts right after column I.
    const std::string hows = "OFFSET($I9,0,1,1,qelNumberofColumns)";
    Computed(ws.Cells(what, l.CompletenessColumn()), "=SUMPRODUCT(" + MarkWeights(hows) + ")", "General");
    // Both ratings start at 1, which makes the improvement ratio 1 and leaves the adjusted
    // completeness unchanged until someone enters values.
    for (long c : {l.CurrentImportanceColumn(), l.PlannedImportanceColumn()}) {
        Entry(ws.Cells(what, c));
        ws.Cells(what, c).SetValue(1.0);
        ws.Cells(what, c).SetHorizontalAlignment(qelxl::xlCenter);
    }
    // Planned divided by current: 4 over 2 gives 2.00. An empty, text or zero current rating gives
    // an empty text instead of a division error.
    Computed(ws.Cells(what, l.ImprovementRatioColumn()), "=IF(ISNUMBER(L9),IF(L9=0,\"\",M9/L9),\"\")", "0.00");
    // Completeness times importance times ratio, for example 10 * 3 * 2 = 60. The empty ratio is
    // tested first, because multiplying by an empty text would give an error.
    Computed(ws.Cells(what, l.AbsoluteAdjustedColumn()), "=IF(N9=\"\",\"\",K9*I9*N9)", "0.00");
    // The What's share of the column total: 60 beside a single other value of 20 gives 60 / 80 =
    // 0.75. The sum is anchored in row 8, above the first What, so rows inserted from row 9 on do
    // not move its start. A total of 0 gives an empty text.
    Computed(ws.Cells(what, l.RelativeAdjustedColumn()),
             "=IF(OR(O9=\"\",SUM(OFFSET(O$8,1,0,qelNumberofRows,1))=0),\"\",O9/SUM(OFFSET(O$8,1,0,qelNumberofRows,1)))",
             "0.00");
    Entry(ws.Cells(what, l.CompletenessParetoColumn()), false);
    Entry(Cells(ws, what, l.CompetitorImportanceColumn(1), what, l.CompetitorImportanceColumn(3)));
    Cells(ws, what, l.CompetitorImportanceColumn(1), what, l.CompetitorImportanceColumn(3))
        .SetHorizontalAlignment(qelxl::xlCenter);
    Entry(Cells(ws, what, l.UserColumn(1), what, l.UserColumn(5)));
    ws.Cells(what, l.WhatNumberColumn()).Font().SetColorIndex(2);
    detail::FormatRatings(ws, l, 0, 2, ",");

    // The How's rows under the matrix.
    struct Caption {
        long row;
        const char* text;
    };
    const Caption captions[] = {
        {l.AbsoluteTechnicalWeightRow(), "Absolute Technical Weight"},
        {l.RelativeTechnicalWeightRow(), "Relative Technical Weight"},
        {l.TechnicalImportanceRow(), "Technical Importance"},
        {l.USLRow(), "USL"},
        {l.TargetRow(), "Target"},
        {l.LSLRow(), "LSL"},
        {l.UnitsRow(), "Units"},
        {l.DirectionRow(), "Direction"},
        {l.CompetitorBenchmarkRow(1), "Competitor Benchmark 1"},
        {l.CompetitorBenchmarkRow(2), "Competitor Benchmark 2"},
        {l.CompetitorBenchmarkRow(3), "Competitor Benchmark 3"},
        {l.FlowRow(), "Flow Down"},
    };
    for (const Caption& c : captions) {
        // The band reaches from the What text to the Importance column without a merge, so the
        // marker pictures can later sit in its last cell.
        qelxl::Range band = Cells(ws, c.row, Layout::kWhatTextColumn, c.row, Layout::kImportanceColumn);
        band.Interior().SetColorIndex(kLabelFill);
        band.Borders(qelxl::xlEdgeTop).SetLineStyle(qelxl::xlContinuous);
        band.Borders(qelxl::xlEdgeBottom).SetLineStyle(qelxl::xlContinuous);
        qelxl::Range caption = ws.Cells(c.row, Layout::kWhatTextColumn);
        caption.SetValue(c.text);
        caption.Font().SetBold(true);
        caption.Font().SetSize(8);
    }
    // Here the row is fixed and the column relative, the reverse of the What formula, so a copied
    // How column reads its own marks.
    const std::string marksOfWhats = "OFFSET(J$8,1,0,qelNumberofRows,1)";
    // Multiplies the importance of each What by the weight of its mark and adds up: importances 5
    // and 2 with marks H and M give 5 * 9 + 2 * 3 = 51. Both ranges have qelNumberofRows rows, as
    // SUMPRODUCT needs equal sizes.
    Computed(ws.Cells(l.AbsoluteTechnicalWeightRow(), how),
             "=SUMPRODUCT(OFFSET($I$8,1,0,qelNumberofRows,1)," + MarkWeights(marksOfWhats) + ")", "0");
    // The How's share of all absolute weights, for example 51 / 204 = 0.25. Without any marks the
    // total is 0 and the result is 0, not an error.
    Computed(ws.Cells(l.RelativeTechnicalWeightRow(), how),
             "=IF(SUM(OFFSET($I10,0,1,1,qelNumberofColumns))=0,0,J10/SUM(OFFSET($I10,0,1,1,qelNumberofColumns)))",
             "0.00");
    // Maps the share linearly onto 1 to 5. With extremes 0.1 and 0.5, a share of 0.3 gives 0.2 /
    // 0.4 * 4 + 1 = 3. A How without weight shows 0. When all Hows have the same share, as a
    // single one does, the division by zero is caught and the cell stays empty.
    Computed(ws.Cells(l.TechnicalImportanceRow(), how),
             "=IF(J$10=0,0,IF(ISERROR((J$11-qelRelativeMin)/(qelRelativeMax-qelRelativeMin)*(5-1)+1)=FALSE,"
             "(J$11-qelRelativeMin)/(qelRelativeMax-qelRelativeMin)*(5-1)+1,\"\"))",
             "0");
    qelxl::Range entries = Cells(ws, l.ImportanceParetoRow(), how, l.FlowRow(), how);
    m_Interface::SetDefaultFonts(entries);
    Framed(entries);
    Cells(ws, l.USLRow(), how, l.FlowRow(), how).SetLocked(false);
    // Must follow the unlocking above: this lane holds a chart, not typed entries.
    ws.Cells(l.TargetTrendRow(), how).SetLocked(true);
    entries.SetHorizontalAlignment(qelxl::xlCenter);
    // The direction symbols, with the one column after the last How, as new Hows set them.
    qelxl::RangeFont direction = Cells(ws, l.DirectionRow(), how, l.DirectionRow(), how + 1).Font();
    // Set after the default fonts were given to these rows, so that the symbol font stays.
    direction.SetName("Wingdings");
    direction.SetSize(12);
    ListRule(ws.Cells(l.DirectionRow(), how), "increase,target,decrease", "Direction Error",
             "Direction must be increase, target, or decrease.  Select from in-cell drop-down list.");
    ws.Cells(l.FlowRow(), how).SetValue("flow");
    ListRule(ws.Cells(l.FlowRow(), how), "flow,stop", "Flow Error",
             "Flow must be flow or stop.  Select from in-cell drop-down list.");

    // The How-versus-How block: the How's labels, then the block itself.
    qelxl::Range label = ws.Cells(l.HowLabelRow(), how);
    // A plain reference to a blank cell would show 0, so an empty How text is passed on as an
    // empty text. The direction symbol below does the same.
    label.SetFormula("=IF(J$8=\"\",\"\",J$8)");
    label.SetOrientation(qelxl::xlUpward);
    label.SetVerticalAlignment(qelxl::xlBottom);
    label.SetHorizontalAlignment(qelxl::xlCenter);
    label.SetShrinkToFit(true);
    label.Font().SetSize(8);
    qelxl::Range symbol = ws.Cells(l.SecondLabelRow(), how);
    symbol.SetFormula("=IF(J$" + std::to_string(l.DirectionRow()) + "=\"\",\"\",J$" +
                      std::to_string(l.DirectionRow()) + ")");
    symbol.Font().SetName("Wingdings");
    symbol.Font().SetSize(12);
    symbol.SetHorizontalAlignment(qelxl::xlCenter);
    for (const qelxl::Range& cell : {label, symbol}) {
        cell.Interior().SetColorIndex(kHeadingFill);
        Framed(cell);
    }
    detail::LayOutBlock(ws, l, ",", {});

    // Chart lanes, hidden while their charts are off.
    ws.Columns(l.CompletenessParetoColumn()).SetHidden(true);
    ws.Columns(l.ImportanceTrendColumn()).SetHidden(true);
    ws.Rows(l.ImportanceParetoRow()).SetHidden(true);
    ws.Rows(l.TargetTrendRow()).SetHidden(true);

    // The series markers beside their columns and rows, then the roof on top.
    const QColor black(0, 0, 0), red(255, 0, 0), blue(0, 0, 255), index50 = PaletteColour(palette, 50);
    MarkerShape(ws, "sh_Importance", Layout::kHowNumberRow, Layout::kImportanceColumn, Marker::Square, black);
    const Marker competitor[] = {Marker::Circle, Marker::Triangle, Marker::Diamond};
    const QColor colours[] = {red, blue, index50};
    for (long n = 1; n <= 3; ++n) {
        MarkerShape(ws, ("sh_WhatCompetitor" + std::to_string(n)).c_str(), Layout::kHowNumberRow,
                    l.CompetitorImportanceColumn(n), qel::At(competitor, n - 1), qel::At(colours, n - 1));
        MarkerShape(ws, ("sh_HowCompetitor" + std::to_string(n)).c_str(), l.CompetitorBenchmarkRow(n),
                    Layout::kImportanceColumn, qel::At(competitor, n - 1), qel::At(colours, n - 1));
    }
    // AddTargetTrendChart finds these three pictures by name and switches them with their rows, so
    // the names must stay equal in both places.
    MarkerShape(ws, "sh_USL", l.USLRow(), Layout::kImportanceColumn, Marker::Dash, black);
    MarkerShape(ws, "sh_Target", l.TargetRow(), Layout::kImportanceColumn, Marker::Square, black);
    MarkerShape(ws, "sh_LSL", l.LSLRow(), Layout::kImportanceColumn, Marker::GreyDash, PaletteColour(palette, 15));
    detail::DrawRoof(ws, l);
}

void RegisterTemplates(qel::addinbook::TemplateRegistry& registry) {
    // The builder is passed as a function and not called here, so it has to manage with the sheet
    // it is given.
    registry.Add(kTemplateSheet, BuildQFDTemplate);
}

} // namespace qelTavrin3::m_QFD
