/*
 * Writes the four labels of a template's title block and lays a named text box beside each one.
 * The kind changes only the first line; project, owner and date are the same for all templates.
 * Code that fills in or reads a box finds it by the name given here.
 */
#include "qel/addinbook.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

namespace qel::addinbook {

void AddTitleBlock(qelxl::Worksheet& sheet, TitleKind kind) {
    struct Line {
        const char* label;
        const char* box;
    };
    const Line first = kind == TitleKind::Title           ? Line{"Title:", "TB_Title"}
                       : kind == TitleKind::Contradiction ? Line{"Contradiction:", "TB_Contradiction"}
                                                          // The FMEA shares the session's box name.
                                                          : Line{"FMEA:", "TB_Contradiction"};
    const Line lines[] = {
        first,
        {"Project:", "TB_Project"},
        {"Owner:", "TB_Name"},
        {"Date:", "TB_Date"},
    };
    // Must come before the boxes are placed: their left edge is read from column C, which shifts
    // with the width of column B.
    sheet.Columns(2).SetColumnWidth(12);
    long row = 1;
    for (const Line& line : lines) {
        qelxl::Range label = sheet.Cells(row, 2);
        label.SetValue(line.label);
        label.Font().SetBold(true);
        label.Font().SetSize(8);
        label.SetHorizontalAlignment(qelxl::xlRight);
        // Cells C to H of the row serve only as a measure; the box takes their position and size,
        // and nothing is written into them.
        qelxl::Range place = sheet.Range(sheet.Cells(row, 3), sheet.Cells(row, 8));
        qelxl::Shape& box =
            sheet.Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, static_cast<float>(place.Left()),
                                      static_cast<float>(place.Top()), static_cast<float>(place.Width()),
                                      static_cast<float>(place.Height()));
        box.SetName(line.box);
        box.TextFrame.Characters().Size = 8;
        // The person fills the boxes in on the protected sheet.
        box.Locked = false;
        box.LockText = false;
        ++row;
    }
}

} // namespace qel::addinbook
