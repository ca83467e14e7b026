/*
 * Lays out the empty session worksheet: title block, contradiction box, caption row and column
 * formats. RegisterTemplates files the builder under the name that the TRIZ window passes to
 * CopyTemplate. General formats go on first so that the title and the captions can override them,
 * and protection comes last because the steps before it change the sheet.
 */
#include "qelTRIZ3/TemplateSheet.h"

#include "qelTRIZ3/Session.h"
#include "qelTRIZ3/m_Interface.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

namespace qelTRIZ3 {

namespace {

// The row columns D to I: caption and width in characters.
struct Column {
    const char* caption;
    double width;
};
// The entries follow the session columns in order, since the builder indexes them by column minus
// kFirstColumn; a column added to that range needs an entry here.
constexpr Column kColumns[] = {
    {"Improving Feature", 20}, {"Degraded Feature", 20}, {"Inventive Principle", 20},
    {"Explanation", 40},       {"Example", 34},          {"Idea", 34},
};

} // namespace

void BuildSessionTemplate(qelxl::Worksheet& sheet) {
    qel::addinbook::AddTitleBlock(sheet, qel::addinbook::TitleKind::Contradiction);
    for (const char* box : {"TB_Contradiction", "TB_Project", "TB_Name", "TB_Date"}) {
        qelxl::Shape& shape = sheet.Shapes().TextBoxes(box);
        // Unlocked, so the user can still type in the boxes once the sheet is protected.
        shape.Locked = false;
        shape.LockText = false;
    }
    // The contradiction is a sentence or two: its box is two lines high.
    qelxl::Shape& contradiction = sheet.Shapes().TextBoxes("TB_Contradiction");
    sheet.Rows(1).SetRowHeight(27);
    sheet.Cells(1, 2).SetVerticalAlignment(qelxl::xlTop);
    // The height is read back from the row so that box and row agree, and the other boxes stack
    // below it. With a row of 27, TB_Project starts at 27; if that box is 13 high, TB_Name starts
    // at 40.
    contradiction.Height = static_cast<float>(sheet.Rows(1).RowHeight());
    float top = contradiction.Height;
    for (const char* box : {"TB_Project", "TB_Name", "TB_Date"}) {
        sheet.Shapes().TextBoxes(box).Top = top;
        top += sheet.Shapes().TextBoxes(box).Height;
    }

    sheet.Columns(1).SetColumnWidth(2);
    sheet.Columns(3).SetColumnWidth(2);
    // The session rows: small text that wraps, at the top of each block (the
    // columns' own format, which the rows below the captions take).
    qelxl::Range columns =
        sheet.Range(sheet.Columns(session::kFirstColumn), sheet.Columns(session::kLastColumn));
    columns.SetWrapText(true);
    columns.SetVerticalAlignment(qelxl::xlTop);
    columns.Font().SetSize(8);

    qelxl::Range title = sheet.Cells(8, session::kFirstColumn);
    title.SetValue("TRIZ Session");
    // Without wrapping, the title can run on into the empty cells to its right instead of breaking
    // within one column.
    title.SetWrapText(false);
    title.SetVerticalAlignment(qelxl::xlBottom);
    title.Font().SetBold(true);
    title.Font().SetSize(12);
    sheet.Rows(8).SetRowHeight(18);

    const qelxl::Range captions = sheet.Range(sheet.Cells(session::kCaptionRow, session::kFirstColumn),
                                              sheet.Cells(session::kCaptionRow, session::kLastColumn));
    for (long c = session::kFirstColumn; c <= session::kLastColumn; ++c) {
        const Column& column = kColumns[c - session::kFirstColumn];
        sheet.Cells(session::kCaptionRow, c).SetValue(column.caption);
        sheet.Columns(c).SetColumnWidth(column.width);
    }
    captions.Font().SetBold(true);
    captions.Font().SetSize(9);
    captions.SetHorizontalAlignment(qelxl::xlCenter);
    captions.SetVerticalAlignment(qelxl::xlCenter);
    captions.Interior().SetColor(qelxl::RGB(255, 224, 192));
    captions.Borders().SetLineStyle(qelxl::xlContinuous);
    sheet.Rows(session::kCaptionRow).SetRowHeight(18);

    sheet.Protect(m_Interface::WorksheetPassword());
}

void RegisterTemplates(qel::addinbook::TemplateRegistry& registry) {
    registry.Add("template_TRIZ", BuildSessionTemplate);
}

} // namespace qelTRIZ3
