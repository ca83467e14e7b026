// "template_AHP", "template_WhatImportance" and "template_CriterionImportance",
// authored as code: the add-in workbook builds them when it opens. One item
// (row 9, matrix column 10). Every range over the items is an OFFSET from a
// fixed anchor sized by qelNumberofRows or qelNumberofColumns, so items
// appended after the last one are counted; the heading pair of column 10
// names its item by the column it stands in, so the formatting pass's fill
// right heads every matrix column.
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Importance.h"

#include "importance_internal.h"
#include "qfd_internal.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/rangeformat.h"

namespace qelTavrin3::m_Importance {

using detail::Cells;
using m_QFD::detail::Computed;
using m_QFD::detail::kHeadingFill;

namespace {

// Headings in the house of quality's look, one point larger.
void Heading(const qelxl::Range& cell, const char* text, bool upward) {
    m_QFD::detail::Heading(cell, text, upward, 8);
}

void Band(const qelxl::Range& cell, const char* text, bool upward) {
    cell.SetValue(text);
    cell.Interior().SetColorIndex(kHeadingFill);
    cell.Font().SetBold(true);
    cell.SetHorizontalAlignment(qelxl::xlCenter);
    cell.SetVerticalAlignment(qelxl::xlCenter);
    if (upward) cell.SetOrientation(qelxl::xlUpward);
    cell.BorderAround(qelxl::xlContinuous, qelxl::xlThin, 0);
}

// The item's own numbers and text across the top: `anchor` is the cell above
// the first item in the column of numbers or texts.
std::string ItemOfColumn(const char* anchor) {
    const std::string item = "OFFSET(" + std::string(anchor) + ",COLUMN()-9,0)";
    return "=IF(" + item + "=\"\",\"\"," + item + ")";
}

const char* ItemWord(WorksheetType kind) {
    switch (kind) {
    case qelWhatImportance:
        return "What";
    case qelCriterionImportance:
        return "Criterion";
    default:
        return "Item";
    }
}

} // namespace

void BuildImportanceTemplate(qelxl::Worksheet& ws, WorksheetType kind) {
    Layout l; // one item
    const long item = Layout::kFirstItemRow, first = Layout::kFirstMatrixColumn;
    m_Interface::AddTavrinNames(ws, kind);
    using qelcommon::m_Interface::AddSetting;
    AddSetting(ws, "qelImportanceScale", qelcommon::m_Interface::TextSetting("10;5;1"));
    AddSetting(ws, "qelForcedConsistency", qelcommon::m_Interface::BooleanSetting(false));

    struct Width {
        long column;
        double characters;
    };
    const Width widths[] = {{1, 1.5},
                            {2, 4.5},
                            {3, 4.5},
                            {4, 30},
                            {5, 1},
                            {6, 1},
                            {7, 1},
                            {8, 1},
                            {9, 1},
                            {first, 6},
                            {l.RowTotalColumn(), 8},
                            {l.RelativeImportanceColumn(), 10},
                            {l.ScaledImportanceColumn(), 9},
                            {l.QFDImportanceColumn(), 8}};
    for (const Width& w : widths)
        ws.Columns(w.column).SetColumnWidth(w.characters);
    ws.Rows(Layout::kTextHeadingRow).SetRowHeight(96);
    m_QFD::detail::TitleBlock(ws, Layout::kTextColumn, 42, Layout::kFirstMatrixColumn + 4);

    // Captions: over the matrix and beside the items.
    Band(ws.Cells(Layout::kCaptionRow, first), detail::MatrixCaption(kind).c_str(), false);
    Band(ws.Cells(item, Layout::kCaptionColumn), "Items", true);
    Heading(ws.Cells(Layout::kTextHeadingRow, Layout::kNumberColumn), "No.", true);
    Heading(ws.Cells(Layout::kTextHeadingRow, Layout::kTextColumn), ItemWord(kind), false);

    // The heading pair of matrix column 10: the item's number and text.
    qelxl::Range number = ws.Cells(Layout::kNumberHeadingRow, first);
    number.SetFormula(ItemOfColumn("$C$8"));
    number.SetHorizontalAlignment(qelxl::xlCenter);
    number.Font().SetSize(8);
    number.Interior().SetColorIndex(kHeadingFill);
    number.BorderAround(qelxl::xlContinuous, qelxl::xlThin, 0);
    qelxl::Range text = ws.Cells(Layout::kTextHeadingRow, first);
    text.SetFormula(ItemOfColumn("$D$8"));
    text.SetOrientation(qelxl::xlUpward);
    text.SetWrapText(true);
    text.SetVerticalAlignment(qelxl::xlBottom);
    text.SetHorizontalAlignment(qelxl::xlCenter);
    text.Font().SetSize(8);
    text.Interior().SetColorIndex(kHeadingFill);
    text.BorderAround(qelxl::xlContinuous, qelxl::xlThin, 0);

    // The item: number, text, judgement.
    qelxl::Range entry = Cells(ws, item, Layout::kNumberColumn, item, Layout::kTextColumn);
    entry.SetLocked(false);
    m_Interface::SetDefaultFonts(entry);
    entry.Borders().SetLineStyle(qelxl::xlContinuous);
    ws.Cells(item, Layout::kNumberColumn).SetValue(1.0);
    ws.Cells(item, Layout::kNumberColumn).SetHorizontalAlignment(qelxl::xlCenter);
    qelxl::Range judgement = ws.Cells(item, first);
    judgement.SetHorizontalAlignment(qelxl::xlCenter);
    judgement.Font().SetSize(9);
    if (kind == qelAHP) {
        // As the formatting pass leaves the diagonal; the older kinds get their 1 at creation.
        judgement.Interior().SetColor(0);
        judgement.Font().SetColorIndex(2);
        judgement.SetValue(1.0);
        judgement.SetNumberFormat("# ?/??");
        judgement.Borders().SetLineStyle(qelxl::xlContinuous);
    }

    // Results: row total, its share, and the share mapped linearly onto the
    // range from the lower end (row 7) to the upper end (row 6), the upper
    // end when all shares are equal.
    const std::string totals = "OFFSET(K$8,1,0,qelNumberofRows,1)";
    const std::string shares = "OFFSET(L$8,1,0,qelNumberofRows,1)";
    Heading(ws.Cells(Layout::kTextHeadingRow, l.RowTotalColumn()), "Row Total", true);
    Heading(ws.Cells(Layout::kTextHeadingRow, l.RelativeImportanceColumn()), "Relative Importance", true);
    Heading(ws.Cells(Layout::kTextHeadingRow, l.ScaledImportanceColumn()), "Scaled Importance", true);
    Computed(ws.Cells(item, l.RowTotalColumn()), "=SUM(OFFSET($I9,0,1,1,qelNumberofColumns))", "0.00");
    Computed(ws.Cells(item, l.RelativeImportanceColumn()),
             "=IF(SUM(" + totals + ")=0,0,K9/SUM(" + totals + "))", "0.00%");
    Computed(ws.Cells(item, l.ScaledImportanceColumn()),
             "=IF(MAX(" + shares + ")=MIN(" + shares + "),M$6,M$7+(L9-MIN(" + shares + "))*(M$6-M$7)/(MAX(" +
                 shares + ")-MIN(" + shares + ")))",
             "0.00");
    for (long r : {Layout::kUpperRow, Layout::kLowerRow}) {
        qelxl::Range end = ws.Cells(r, l.ScaledImportanceColumn());
        end.SetValue(r == Layout::kUpperRow ? 5.0 : 1.0);
        end.SetLocked(false);
        m_Interface::SetDefaultFonts(end);
        end.SetHorizontalAlignment(qelxl::xlCenter);
        end.Borders().SetLineStyle(qelxl::xlContinuous);
        qelxl::Range label = ws.Cells(r, l.RelativeImportanceColumn());
        label.SetValue(r == Layout::kUpperRow ? "Upper end:" : "Lower end:");
        label.Font().SetSize(8);
        label.SetHorizontalAlignment(qelxl::xlRight);
    }
    if (kind == qelWhatImportance) {
        Heading(ws.Cells(Layout::kTextHeadingRow, l.QFDImportanceColumn()), "QFD Importance", true);
        Computed(ws.Cells(item, l.QFDImportanceColumn()), "=ROUND(M9,0)", "0");
    }
}

void RegisterTemplates(qel::addinbook::TemplateRegistry& registry) {
    registry.Add("template_AHP", [](qelxl::Worksheet& ws) { BuildImportanceTemplate(ws, qelAHP); });
    registry.Add("template_WhatImportance",
                 [](qelxl::Worksheet& ws) { BuildImportanceTemplate(ws, qelWhatImportance); });
    registry.Add("template_CriterionImportance",
                 [](qelxl::Worksheet& ws) { BuildImportanceTemplate(ws, qelCriterionImportance); });
}

} // namespace qelTavrin3::m_Importance
