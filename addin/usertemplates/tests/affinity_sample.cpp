/*
 * Draws a small diagram on a new sheet, shape by shape, for tests to read back. The shape names
 * carry the structure: G_1 is a group, F_1 its frame, G_1#2 an idea in it and I_1_1 an idea
 * outside the groups. DrawDiagram makes the title boxes first and sends the other shapes through
 * Item, which places each by the number of shapes already there, so moving a call shifts the later
 * ones.
 */
#include "affinity_sample.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/shapes.h"

#include <string>
#include <utility>

namespace templatestest {

namespace {

// An item's shape in a column of its own, stacked down the sheet.
qelxl::Shape& Item(qelxl::Worksheet& ws, const std::string& name, const std::string& text, long outline = 0) {
    // Six shapes go in a row: slot 8 is column 2 of row 1, so its left is 20 + 130 * 2 = 280 and
    // its top 60 + 40 = 100.
    const float slot = static_cast<float>(ws.Shapes().Count());
    qelxl::Shape& s = ws.Shapes().AddShape(
        qelxl::msoShapeRectangle, 20 + 130 * static_cast<float>(static_cast<long>(slot) % 6),
        60 + 40 * static_cast<float>(static_cast<long>(slot) / 6), 120, 30);
    s.SetName(name);
    s.TextFrame.SetText(text);
    s.Line.ForeColor.SetRGB(outline);
    s.Line.Weight = outline == kActiveOutline ? 5 : 1;
    return s;
}

} // namespace

qelxl::Worksheet& DrawDiagram(qelxl::Workbook& book, bool heading, bool frameTwo) {
    qelxl::Worksheet& ws = book.Worksheets().Add(nullptr, &book.Worksheets().Item(book.Worksheets().Count()));
    ws.SetName("Diagram");
    qelcommon::m_Interface::AddSetting(ws, "qelWorksheetType", qelcommon::m_Interface::NumberSetting(8));
    for (auto [box, text] : {std::pair{"TB_Date", "3/4/2024"}, std::pair{"TB_Project", "Churn"},
                             std::pair{"TB_Name", "Ann Lee"}, std::pair{"TB_Title", "Why customers leave"}}) {
        qelxl::Shape& s = ws.Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, 0, 0, 100, 15);
        s.SetName(box);
        s.TextFrame.SetText(text);
    }
    if (heading) {
        qelxl::Shape& h = Item(ws, "Heading", "Why do customers cancel?");
        qelxl::FontFormat& font = h.TextFrame.Characters();
        font.Name = "Georgia";
        font.Size = 14;
        font.SetFontStyle("Bold Italic");
        font.Color = 0x800000;
        h.TextFrame.HorizontalAlignment = qelxl::xlCenter;
        h.Fill.ForeColor.SetRGB(0xFFC0C0);
    }
    for (long n = 1; n <= 11; ++n) {
        const std::string g = std::to_string(n);
        Item(ws, "G_" + g,
             n == 1   ? "Price"
             : n == 2 ? "Service"
                      : "Group " + g)
            .Fill.ForeColor.SetRGB(0xCCFFFF);
        // Group 2 then lacks F_2 but keeps G_2 and G_2#1, so a reader finds the group but not its
        // frame.
        if (n == 2 && !frameTwo) continue;
        qelxl::Shape& frame = Item(ws, "F_" + g, n == 2 ? "Collapse" : "Expand");
        // Adding n gives each frame a colour of its own, 0x00FF01 for group 1.
        frame.Fill.ForeColor.SetRGB(0x00FF00 + n);
        if (n == 1) Item(ws, "I_1_1", "Moved abroad", kActiveOutline);
    }
    Item(ws, "G_1#1", "Too expensive");
    Item(ws, "G_1#2", "Hidden fees").TextFrame.HorizontalAlignment = qelxl::xlRight;
    Item(ws, "G_2#1", "Slow replies", kActiveOutline);
    Item(ws, "G_10#1", "Ten one");
    Item(ws, "G_10#2", "Ten two");
    Item(ws, "I_2_1", "Seasonal use", qelxl::RGB(200, 0, 0));
    return ws;
}

} // namespace templatestest
