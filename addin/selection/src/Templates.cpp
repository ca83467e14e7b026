// "template_Pugh", "template_TOPSIS" and "template_QEL", authored as code: the
// add-in workbook builds them when it opens. One Criterion on row 9, one
// Option in column 10; whatever that row and column carry, every Criterion and
// Option appended or inserted later carries too.
#include "qelTavrin3/SelectionTemplates.h"

#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Selection.h"

#include "selection_internal.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <vector>

namespace qelTavrin3::m_Selection {

using namespace detail;

namespace {

// A small calculator: the mark of a matrix whose results are not up to date.
std::vector<std::uint8_t> CalculatorPng() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(230, 230, 220));
    p.drawRoundedRect(QRectF(6, 2, 20, 28), 3, 3);
    p.setBrush(QColor(180, 220, 180));
    p.drawRect(QRectF(9, 5, 14, 7));
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            p.setBrush(row == 2 && col == 2 ? QColor(220, 60, 40) : QColor(70, 70, 90));
            p.drawRect(QRectF(9 + col * 5, 15 + row * 5, 3.5, 3.5));
        }
    p.end();
    return PngBytes(image);
}

// A caption of the heading rows or the result rows; `framed` false for one
// whose lower edge would be copied with the row under it.
void Caption(const qelxl::Range& cell, const char* text, bool centred = true, bool framed = true) {
    cell.SetValue(text);
    cell.Interior().SetColorIndex(kHeadingFill);
    qelxl::RangeFont font = cell.Font();
    font.SetBold(true);
    font.SetSize(8);
    cell.SetWrapText(true);
    cell.SetHorizontalAlignment(centred ? qelxl::xlCenter : qelxl::xlLeft);
    cell.SetVerticalAlignment(qelxl::xlCenter);
    if (framed) Framed(cell);
}

// Cells the user fills: unlocked, the look of a freshly entered cell, framed.
void Entry(const qelxl::Range& cells, bool centred = true) {
    cells.SetLocked(false);
    m_Interface::SetDefaultFonts(cells);
    Framed(cells);
    if (centred) cells.SetHorizontalAlignment(qelxl::xlCenter);
}

struct Width {
    long column;
    double characters;
};

// What the three templates share: the settings, the title block, the Options
// heading with the one Option, the Criteria label with the one Criterion.
// Columns 5 to 7 hold the Qel matrix's limits; the other kinds leave them
// hidden (`noLimits`).
void Frame(qelxl::Worksheet& ws, WorksheetType kind, std::initializer_list<Width> widths,
           bool noLimits = false) {
    // The settings a new worksheet of the kind receives, so that the formulas
    // evaluate here too.
    m_Interface::AddTavrinNames(ws, kind);
    qelcommon::m_Interface::AddSetting(ws, "qelQFDPareto", qelcommon::m_Interface::BooleanSetting(false));

    qel::addinbook::AddTitleBlock(ws, qel::addinbook::TitleKind::Title);
    // The labels' column also holds the upright "Criteria": narrower, with the
    // boxes moved up to it.
    ws.Columns(1).SetColumnWidth(1.5);
    ws.Columns(Matrix::kCriteriaColumn).SetColumnWidth(7);
    for (const Width& w : widths)
        ws.Columns(w.column).SetColumnWidth(w.characters);
    if (noLimits)
        Cells(ws, 1, QELLayout::kLSLColumn, 1, QELLayout::kUSLColumn).EntireColumn().SetHidden(true);
    long row = 1;
    for (const char* name : {"TB_Title", "TB_Project", "TB_Name", "TB_Date"}) {
        qelxl::Range place = Cells(ws, row, 3, row, 8);
        qelxl::Shape& box = ws.Shapes().Item(name);
        box.Left = static_cast<float>(place.Left());
        box.Width = static_cast<float>(place.Width());
        ++row;
    }
    ws.Rows(Matrix::kOptionNameRow).SetRowHeight(36);

    qelxl::Range options = ws.Cells(Matrix::kOptionsHeadingRow, Matrix::kFirstOptionColumn);
    Caption(options, "Options");
    MergeOptionsHeading(ws, 1);
    qelxl::Range number = ws.Cells(Matrix::kOptionNumberRow, Matrix::kFirstOptionColumn);
    Entry(number);
    number.SetValue(1.0);
    qelxl::Range name = ws.Cells(Matrix::kOptionNameRow, Matrix::kFirstOptionColumn);
    Entry(name);
    name.SetWrapText(true);
    name.SetVerticalAlignment(qelxl::xlBottom);

    Caption(ws.Cells(Matrix::kOptionNameRow, Matrix::kCriterionNumberColumn), "No.");
    Caption(ws.Cells(Matrix::kOptionNameRow, Matrix::kCriterionTextColumn), "Criterion", false);
    qelxl::Range criteria = ws.Cells(Matrix::kFirstCriterionRow, Matrix::kCriteriaColumn);
    Caption(criteria, "Criteria");
    criteria.SetOrientation(qelxl::xlUpward);
    MergeCriteriaLabel(ws, 1);
    qelxl::Range criterion = ws.Cells(Matrix::kFirstCriterionRow, Matrix::kCriterionNumberColumn);
    Entry(criterion);
    criterion.SetValue(1.0);
    Entry(ws.Cells(Matrix::kFirstCriterionRow, Matrix::kCriterionTextColumn), false);
    Entry(ws.Cells(Matrix::kFirstCriterionRow, Matrix::kFirstOptionColumn));
}

// A Criterion's units, kept as typed ("1-5" is no date).
void Units(const qelxl::Range& cell) {
    Entry(cell);
    cell.SetNumberFormat("@");
}

// An Importance of 1 in `column` of the Criterion.
void Importance(qelxl::Worksheet& ws, long column) {
    Caption(ws.Cells(Matrix::kOptionNameRow, column), "Importance");
    qelxl::Range cell = ws.Cells(Matrix::kFirstCriterionRow, column);
    Entry(cell);
    cell.SetValue(1.0);
}

// A caption in the Criterion column of a result row and the row's frame.
void ResultCaption(qelxl::Worksheet& ws, long row, const char* text) {
    Caption(Cells(ws, row, Matrix::kCriterionNumberColumn, row, Matrix::kCriterionTextColumn), "", false);
    ws.Cells(row, Matrix::kCriterionTextColumn).SetValue(text);
}

// The Option's total: 0 until calculated, two decimals.
void Total(const qelxl::Range& total) {
    total.SetValue("0.0");
    total.SetNumberFormat(m_Interface::FormatDec(2));
    total.Font().SetSize(9);
    total.Interior().SetColorIndex(kComputedFill);
    total.SetHorizontalAlignment(qelxl::xlCenter);
    Framed(total);
}

void Calculator(qelxl::Worksheet& ws, long totalRow) {
    qelxl::Shape& picture = ws.Shapes().AddPicture(CalculatorPng(), 0, 0, 1, 1);
    picture.SetName(kCalculator);
    PlaceCalculator(ws, totalRow);
}

// The Option's values of the Criterion on row 9, `column` its first cell.
std::string OptionsOfCriterion() {
    return "OFFSET($I9,0,1,1,qelNumberofColumns)";
}

} // namespace

std::string QELEntryRule(long row, long column, long methodColumn, std::string_view sep) {
    const std::string a = qelxl::ColumnLetters(column) + std::to_string(row);
    const std::string s = "$" + qelxl::ColumnLetters(methodColumn) + std::to_string(row);
    return "=if(and(isnumber(value(" + a + "))=false" + std::string(sep) + " " + s + " <>\"1-PNC\")" +
           std::string(sep) + "false" + std::string(sep) + "true)";
}

std::string QELRangeFormula(bool maximum, long row, long methodColumn, std::string_view sep,
                            std::string_view anchor) {
    const std::string l(sep);
    const std::string s = "$" + qelxl::ColumnLetters(methodColumn) + std::to_string(row);
    // The anchor follows its own row, so a copy of the Criterion row reads its own Options.
    const std::string from = anchor.empty() ? "$I" + std::to_string(row) : std::string(anchor);
    const std::string b = from + l + "0" + l + "1" + l + "1" + l + "qelNumberofColumns";
    const std::string f = maximum ? "MAX" : "MIN";
    const std::string values = f + "(IF(ISBLANK(OFFSET(" + b + "))=FALSE" + l + "VALUE(OFFSET(" + b + "))))";
    return "=IF(OR(" + s + "=\"1-PNC\"" + l + "ISERROR(" + values + ")=TRUE)" + l + "\"\"" + l + values + ")";
}

void BuildPughTemplate(qelxl::Worksheet& ws) {
    const PughLayout l;
    Frame(ws, qelPugh, {{3, 4.5}, {4, 30}, {8, 9}, {9, 12}, {10, 10}}, true);
    Importance(ws, PughLayout::kImportanceColumn);
    // The datum: its name (a text or a hyperlink), its column grey.
    qelxl::Range datum = ws.Cells(Matrix::kOptionNameRow, PughLayout::kDatumColumn);
    Entry(datum);
    datum.SetValue("Datum");
    datum.SetWrapText(true);
    datum.SetVerticalAlignment(qelxl::xlBottom);
    datum.Font().SetBold(true);
    qelxl::Range grey = ws.Cells(Matrix::kFirstCriterionRow, PughLayout::kDatumColumn);
    grey.Interior().SetColorIndex(kDatumFill);
    Framed(grey);
    ListRule(ws.Cells(Matrix::kFirstCriterionRow, Matrix::kFirstOptionColumn), "B,S,W", "Relationship Error",
             "Relationship must be B, S, or W.  Select from in-cell drop-down list.");

    struct Sum {
        long row;
        const char* caption;
        const char* mark;
    };
    const std::string marks = "OFFSET(J$8,1,0,qelNumberofRows,1)";
    for (const Sum& s : {Sum{l.BetterRow(), "Sum of Better", "B"}, Sum{l.SameRow(), "Sum of Same", "S"},
                         Sum{l.WorseRow(), "Sum of Worse", "W"}}) {
        ResultCaption(ws, s.row, s.caption);
        // A mark counts as its list takes it: "b" is a Better, as "=" compares
        // texts without regard to case.
        Computed(ws.Cells(s.row, Matrix::kFirstOptionColumn),
                 "=SUMPRODUCT(--(" + marks + "=\"" + s.mark + "\"))", "General");
    }
    ws.Rows(l.ChartRow()).SetRowHeight(66);
    ws.Rows(l.ChartRow()).SetHidden(true);
}

void BuildTOPSISTemplate(qelxl::Worksheet& ws) {
    const TOPSISLayout l;
    Frame(
        ws, qelTOPSIS,
        {{3, 4.5}, {4, 30}, {5, 1}, {6, 1}, {7, 1}, {8, 8}, {9, 9}, {10, 10}, {11, 10}, {12, 10}, {13, 10}});
    Caption(ws.Cells(Matrix::kOptionNameRow, TOPSISLayout::kUnitsColumn), "Units");
    Units(ws.Cells(Matrix::kFirstCriterionRow, TOPSISLayout::kUnitsColumn));
    Importance(ws, TOPSISLayout::kImportanceColumn);

    Caption(ws.Cells(Matrix::kOptionNameRow, l.GoalColumn()), "Goal");
    qelxl::Range goal = ws.Cells(Matrix::kFirstCriterionRow, l.GoalColumn());
    Entry(goal);
    goal.SetValue(kDefaultGoal);
    ListRule(goal, "maximize,minimize", "Goal Error",
             "Goal must be maximize or minimize.  Select from in-cell drop-down list.");
    // The ideals over the Criterion's numeric values, unweighted: equal exactly
    // when every value is the same. A Goal that is neither word has none; a
    // word counts in any case, as its list takes it ("=" ignores case).
    const std::string values = OptionsOfCriterion();
    const std::string g = qelxl::ColumnLetters(l.GoalColumn()) + "9";
    auto ideal = [&](const char* ifMaximize, const char* ifMinimize) {
        return "=IF(" + g + "=\"maximize\"," + ifMaximize + "(" + values + "),IF(" + g + "=\"minimize\"," +
               ifMinimize + "(" + values + "),0))";
    };
    Caption(ws.Cells(Matrix::kOptionNameRow, l.NegativeIdealColumn()), "Negative Ideal");
    Computed(ws.Cells(Matrix::kFirstCriterionRow, l.NegativeIdealColumn()), ideal("MIN", "MAX"), "General");
    Caption(ws.Cells(Matrix::kOptionNameRow, l.PositiveIdealColumn()), "Positive Ideal");
    Computed(ws.Cells(Matrix::kFirstCriterionRow, l.PositiveIdealColumn()), ideal("MAX", "MIN"), "General");

    ResultCaption(ws, l.TotalRow(), "Score");
    Total(ws.Cells(l.TotalRow(), Matrix::kFirstOptionColumn));
    ws.Rows(l.ChartRow()).SetRowHeight(66);
    ws.Rows(l.ChartRow()).SetHidden(true);
    // The chart's data: the total, a blank one as a sliver. White on white.
    qelxl::Range data = ws.Cells(l.ChartDataRow(), Matrix::kFirstOptionColumn);
    data.SetFormula("=IF(ISBLANK(J10)=TRUE,0.0001,J10)");
    data.Font().SetColor(kWhiteFont);
    data.SetNumberFormat(m_Interface::FormatDec(2));
    Calculator(ws, l.TotalRow());
}

void BuildQELTemplate(qelxl::Worksheet& ws) {
    const QELLayout l;
    Frame(ws, qelQELMatrix,
          {{3, 4.5}, {4, 28}, {5, 7}, {6, 7}, {7, 7}, {8, 7}, {9, 9}, {10, 10}, {11, 13}, {12, 9}, {13, 9}});
    struct Column {
        long column;
        const char* caption;
    };
    for (const Column& c : {Column{QELLayout::kLSLColumn, "LSL"}, Column{QELLayout::kTargetColumn, "Target"},
                            Column{QELLayout::kUSLColumn, "USL"}}) {
        Caption(ws.Cells(Matrix::kOptionNameRow, c.column), c.caption);
        Entry(ws.Cells(Matrix::kFirstCriterionRow, c.column));
    }
    Caption(ws.Cells(Matrix::kOptionNameRow, QELLayout::kUnitsColumn), "Units");
    Units(ws.Cells(Matrix::kFirstCriterionRow, QELLayout::kUnitsColumn));
    Importance(ws, QELLayout::kImportanceColumn);

    // The Option's value: kept as typed, a number unless the method is "1-PNC".
    qelxl::Range value = ws.Cells(Matrix::kFirstCriterionRow, Matrix::kFirstOptionColumn);
    value.SetNumberFormat("@");
    value.Validation().Add(
        qelxl::xlValidateCustom, qelxl::xlValidAlertStop, qelxl::xlBetween,
        QELEntryRule(Matrix::kFirstCriterionRow, Matrix::kFirstOptionColumn, l.ScoreMethodColumn(), ","));
    qelxl::Validation& rule = value.Validation().Rule();
    rule.ErrorTitle = kQELEntryTitle;
    rule.ErrorMessage = kQELEntryMessage;

    Caption(ws.Cells(Matrix::kOptionNameRow, l.ScoreMethodColumn()), "Score Method");
    qelxl::Range method = ws.Cells(Matrix::kFirstCriterionRow, l.ScoreMethodColumn());
    Entry(method);
    method.SetValue(kDefaultScoreMethod);
    ListRule(method, "linear inspec,quad inspec,in/out spec,maximize,minimize,1-PNC", "Score Method Error",
             "Score method must be one of the list.  Select from in-cell drop-down list.");
    Caption(ws.Cells(Matrix::kOptionNameRow, l.MinimumColumn()), "Minimum");
    Caption(ws.Cells(Matrix::kOptionNameRow, l.MaximumColumn()), "Maximum");
    for (bool maximum : {false, true}) {
        qelxl::Range cell =
            ws.Cells(Matrix::kFirstCriterionRow, maximum ? l.MaximumColumn() : l.MinimumColumn());
        Computed(cell, "=0", "General");
        cell.SetFormulaArray(
            QELRangeFormula(maximum, Matrix::kFirstCriterionRow, l.ScoreMethodColumn(), ","));
    }

    ResultCaption(ws, l.TotalRow(), "Total Score");
    Total(ws.Cells(l.TotalRow(), Matrix::kFirstOptionColumn));
    // The detail block: one row of scores per Criterion, under its caption.
    Caption(Cells(ws, l.DetailCaptionRow(), Matrix::kCriterionNumberColumn, l.DetailCaptionRow(),
                  Matrix::kCriterionTextColumn),
            "", false, false);
    ws.Cells(l.DetailCaptionRow(), Matrix::kCriterionTextColumn).SetValue("Score Details");
    qelxl::Range detail = Cells(ws, l.FirstDetailRow(), QELLayout::kDetailFirstColumn, l.FirstDetailRow(),
                                Matrix::kFirstOptionColumn);
    detail.SetValue("0.0");
    detail.SetNumberFormat(m_Interface::FormatDec(2));
    detail.SetHorizontalAlignment(qelxl::xlCenter);
    detail.Font().SetSize(8);
    Framed(detail);
    Calculator(ws, l.TotalRow());
}

void RegisterTemplates(qel::addinbook::TemplateRegistry& registry) {
    registry.Add(kPughTemplate, BuildPughTemplate);
    registry.Add(kTOPSISTemplate, BuildTOPSISTemplate);
    registry.Add(kQELTemplate, BuildQELTemplate);
}

} // namespace qelTavrin3::m_Selection
