// "template_FMEA" and the rating scales of "Settings", authored as code: the
// add-in workbook builds them when it opens.
#include "qelFMEA/Template.h"

#include "qelFMEA/m_Interface.h"

#include "internal.h"

#include "qel/sheet/rangeformat.h"

namespace qelFMEA {

using detail::Cells;

namespace {

constexpr long kCaptionRow = 10;
constexpr long kCaptionFill = 37; // light blue over the column groups
constexpr long kHeaderFill = 15;  // grey headers

struct Column {
    long column;
    const char* header; // line feeds where the header wraps
    double width;
    // Names given to this column's header cell. Class has none; a column at the edge of the block
    // has two: C is both FirstCol and ItemCol, X both RRLCol2 and LastCol.
    std::vector<const char*> names;
};

// C to X. Sub-item stands right of Item and Cause three columns right of
// Effect, as the import expects; the RPN of set 1 is the block's twelfth
// column, the first key the sort dialog offers.
const std::vector<Column>& Columns() {
    namespace n = m_Interface::names;
    // Built on the first call and kept. BuildFMEATemplate repeats these positions as plain numbers
    // and letters: the caption spans, the rating columns 7, 11, 13 and 20 to 22, the formulas in
    // N, O, W and X, and the date format of column 18. A column moved here has to be moved there
    // as well.
    static const std::vector<Column> columns = {
        {3, "Item", 16, {n::FirstCol, n::ItemCol}},
        {4, "Sub-item", 14, {n::SubItemCol}},
        {5, "Failure\nMode", 18, {n::FailureModeCol}},
        {6, "Effect of\nFailure", 20, {n::EffectOfFailureCol}},
        {7, "Severity", 8.5, {n::SeverityCol1}},
        {8, "Class", 6, {}},
        {9, "Cause of\nFailure", 20, {n::CauseOfFailureCol}},
        {10, "Current\nPrevention\nControls", 18, {}},
        {11, "Occurrence", 10.5, {n::OccurenceCol1}},
        {12, "Current\nDetection\nControls", 18, {}},
        {13, "Detectability", 11.5, {n::DetectabilityCol1}},
        {14, "RPN", 7, {n::RPNCol1}},
        {15, "RRL", 7, {n::RRLCol1}},
        {16, "Recommended\nActions", 22, {}},
        {17, "Responsibility", 14, {}},
        {18, "Target\nDate", 10, {n::TargetDateCol}},
        {19, "Actions\nTaken", 20, {}},
        {20, "Severity", 8.5, {n::SeverityCol2}},
        {21, "Occurrence", 10.5, {n::OccurenceCol2}},
        {22, "Detectability", 11.5, {n::DetectabilityCol2}},
        {23, "RPN", 7, {n::RPNCol2}},
        {24, "RRL", 7, {n::RRLCol2, n::LastCol}},
    };
    return columns;
}

struct Caption {
    long first, last;
    const char* text;
};
// Both ends are inclusive. The four spans adjoin without overlapping and together cover columns 3
// to 24, so each can be merged into a cell of its own.
constexpr Caption kCaptions[] = {
    {3, 6, "Failure Mode and Effect"},
    {7, 15, "Current Risk"},
    {16, 19, "Actions"},
    {20, 24, "Risk after the Actions"},
};

// Puts a sheet name in the form a reference needs: in apostrophes, with each apostrophe inside it
// doubled. Bob's FMEA becomes 'Bob''s FMEA'; without the doubling the name would end after Bob.
std::string Quoted(const std::string& sheet) {
    std::string out = "'";
    for (char c : sheet) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// Starts the cell at 1, the lowest rating, and limits entries to whole numbers from 1 to 10. With
// such ratings an RPN, the product of three, lies between 1 and 1000, and an RRL, the product of
// two, between 1 and 100.
void Rating(const qelxl::Range& cell) {
    cell.SetValue(1.0);
    cell.Validation().Add(qelxl::xlValidateWholeNumber, qelxl::xlValidAlertStop, qelxl::xlBetween, "1", "10");
    // Taken by reference, so the texts below go into the rule that Add has just set on this cell.
    qelxl::Validation& rule = cell.Validation().Rule();
    rule.ErrorTitle = "FMEA Rating Error";
    rule.ErrorMessage = "A rating is a whole number from 1 to 10.";
    rule.ShowError = true;
}

} // namespace

// Works from the top down: title block, captions, headers with their layout names, then one FMEA
// row. That row matters beyond the template: InsertNewRows copies it for every new row, so the
// wrapping, borders and validation set here spread from it, while BuildNewRows sets the values,
// fonts and formulas afresh.
void BuildFMEATemplate(qelxl::Worksheet& ws) {
    qel::addinbook::AddTitleBlock(ws, qel::addinbook::TitleKind::FMEA);
    const long header = m_Interface::kHeaderRow, row = m_Interface::kFirstFMEARow;
    ws.Columns(1).SetColumnWidth(2);

    for (const Caption& c : kCaptions) {
        qelxl::Range cells = Cells(ws, kCaptionRow, c.first, kCaptionRow, c.last);
        // The text stands in the first cell before the merge, because a merge keeps the top left
        // cell's value.
        cells.Cells(1, 1).SetValue(c.text);
        cells.Merge();
        cells.Interior().SetColorIndex(kCaptionFill);
        cells.Font().SetBold(true);
        cells.Font().SetSize(9);
        cells.SetHorizontalAlignment(qelxl::xlCenter);
        cells.BorderAround(qelxl::xlContinuous, qelxl::xlThin, 0);
    }

    // Every name below refers to the sheet through this text, so it has to be the sheet's name at
    // the time of building.
    const std::string sheet = Quoted(ws.GetName());
    for (const Column& c : Columns()) {
        ws.Columns(c.column).SetColumnWidth(c.width);
        ws.Cells(header, c.column).SetValue(c.header);
        // ReadLayout finds the columns through these names and not by number. The references are
        // absolute: Severity of set 1, column 7, becomes $G$ followed by the header row.
        for (const char* name : c.names)
            ws.Names().Add(name, "=" + sheet + "!$" + qelxl::ColumnLetters(c.column) + "$" +
                                     std::to_string(header));
    }
    // This name covers the whole row and no single cell; LayoutRow needs only its row number.
    ws.Names().Add(m_Interface::names::HeaderRow,
                   "=" + sheet + "!$" + std::to_string(header) + ":$" + std::to_string(header));
    qelxl::Range headers = Cells(ws, header, 3, header, 24);
    headers.Interior().SetColorIndex(kHeaderFill);
    headers.Font().SetBold(true);
    headers.Font().SetSize(9);
    headers.SetWrapText(true);
    headers.SetHorizontalAlignment(qelxl::xlCenter);
    headers.SetVerticalAlignment(qelxl::xlCenter);
    headers.Borders().SetLineStyle(qelxl::xlContinuous);
    ws.Rows(header).SetRowHeight(36);

    // The one FMEA row: ratings 1, the RPN and RRL of both sets, their base fills.
    qelxl::Range block = Cells(ws, row, 3, row, 24);
    // The default look goes on first, so that the wrapping, alignment, borders and fills set after
    // it have the last word.
    m_Interface::SetDefaultFonts(block);
    block.SetWrapText(true);
    block.SetVerticalAlignment(qelxl::xlTop);
    block.Borders().SetLineStyle(qelxl::xlContinuous);
    // Severity, occurrence and detectability, first of set 1, then of set 2.
    for (long c : {7, 11, 13, 20, 21, 22}) {
        Rating(ws.Cells(row, c));
        ws.Cells(row, c).SetHorizontalAlignment(qelxl::xlCenter);
    }
    // An RPN multiplies all three ratings of its set, an RRL leaves out detectability: ratings 8,
    // 5 and 3 give 120 and 40. Row 12 is written out in the texts, so they hold only while
    // kFirstFMEARow is 12.
    const char* formulas[][2] = {
        {"N", "=G12*K12*M12"}, {"O", "=G12*K12"}, {"W", "=T12*U12*V12"}, {"X", "=T12*U12"}};
    for (const auto& [column, formula] : formulas) {
        qelxl::Range cell = ws.Range(std::string(column) + "12");
        cell.SetFormula(formula);
        // Tells the sets apart by the first letter alone: N and O come before T and take the fill
        // of set 1, W and X that of set 2. A two-letter column such as AA would count as set 1.
        cell.Interior().SetColorIndex(column[0] < 'T' ? detail::BaseFill(1) : detail::BaseFill(2));
        cell.SetHorizontalAlignment(qelxl::xlCenter);
    }
    ws.Cells(row, 18).SetNumberFormat("m/d/yyyy");
}

// Writes three tables side by side on the settings sheet, each three columns wide: B to D for
// severity, H to J for occurrence, N to P for detection. Each has its headings in row 7 and its
// ranks in rows 8 to 17.
void BuildRatingScales(qelxl::Worksheet& settings) {
    struct Level {
        const char* label;
        const char* description;
    };
    // All ten levels have to be given: the compiler accepts a shorter list and leaves null texts
    // in the rest, which the loop below would still write.
    struct Scale {
        long column;
        const char* headings[3];
        Level levels[10]; // rank 10 first
    };
    // Plain wording of our own for each level.
    static const Scale scales[] = {
        {2,
         {"Effect", "Severity of Effect", "Rank"},
         {{"Hazardous, no warning", "Endangers people or breaks the law, and fails without any warning."},
          {"Hazardous, with warning", "Endangers people or breaks the law, with a warning before it fails."},
          {"Very high", "The product stops working; its main function is lost."},
          {"High", "The product works, but its main function is much reduced; users are very unhappy."},
          {"Moderate", "The product works, but a secondary function is lost; users are unhappy."},
          {"Low", "The product works, but a secondary function is reduced; users notice and complain."},
          {"Very low", "A flaw of fit, finish or noise that most users notice."},
          {"Minor", "A flaw of fit, finish or noise that about half of the users notice."},
          {"Very minor", "A flaw of fit, finish or noise that only attentive users notice."},
          {"None", "No effect that anyone would notice."}}},
        {8,
         {"Probability of Failure", "Failure Rates", "Rank"},
         {{"Almost certain", "1 in 2 or more"},
          {"Very high", "1 in 3"},
          {"High, repeated failures", "1 in 8"},
          {"High", "1 in 20"},
          {"Moderate, occasional failures", "1 in 80"},
          {"Moderate", "1 in 400"},
          {"Moderately low", "1 in 2,000"},
          {"Low, few failures", "1 in 15,000"},
          {"Very low", "1 in 150,000"},
          {"Remote, failure unlikely", "1 in 1,500,000 or fewer"}}},
        {14,
         {"Detection", "Likelihood of Detection", "Rank"},
         {{"Impossible", "No control is in place, or none could find the cause or the failure mode."},
          {"Very remote", "The controls would most likely miss the cause and the failure mode."},
          {"Remote", "The controls have a poor chance of finding the cause or the failure mode."},
          {"Very low", "The controls have a very low chance of finding them."},
          {"Low", "The controls have a low chance of finding them."},
          {"Moderate", "The controls may find them."},
          {"Moderately high", "The controls have a good chance of finding them."},
          {"High", "The controls have a high chance of finding them."},
          {"Very high", "The controls will almost certainly find them."},
          {"Almost certain", "The controls will find them; the design prevents the failure mode."}}},
    };
    for (const Scale& s : scales) {
        for (long j = 0; j < 3; ++j) {
            qelxl::Range heading = settings.Cells(7, s.column + j);
            heading.SetValue(s.headings[j]);
            heading.Font().SetBold(true);
        }
        // The place in the list decides the rank: k = 0 goes to row 8 with rank 10, k = 9 to row
        // 17 with rank 1. Swapping two levels therefore swaps their ranks.
        for (long k = 0; k < 10; ++k) {
            const long r = 8 + k;
            settings.Cells(r, s.column).SetValue(s.levels[k].label);
            settings.Cells(r, s.column + 1).SetValue(s.levels[k].description);
            settings.Cells(r, s.column + 2).SetValue(static_cast<double>(10 - k));
        }
        // Wide enough for the longest text on one line.
        settings.Columns(s.column).SetColumnWidth(26);
        settings.Columns(s.column + 1).SetColumnWidth(72);
        settings.Columns(s.column + 2).SetColumnWidth(6);
        Cells(settings, 7, s.column, 17, s.column + 2).Borders().SetLineStyle(qelxl::xlContinuous);
    }
}

// Only hands over the two builders; nothing is built here. The template goes in under
// kTemplateName, the same name by which CreateTavrinWorksheet asks for its copies.
void RegisterTemplates(qel::addinbook::TemplateRegistry& registry) {
    registry.Add(m_Interface::kTemplateName, BuildFMEATemplate);
    registry.AddSettings(BuildRatingScales);
}

} // namespace qelFMEA
