/*
 * Formats, reads and writes the title text boxes of a worksheet by shape name. Reading and writing
 * both look a box up through TitleBox, so a missing box gives empty text and ignores a write.
 */
#include "common/TitleBlock.h"

#include "qel/error.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

namespace qelcommon::m_Interface {

void FormatTitleBox(qelxl::Worksheet& ws, std::string_view name, float left, long horizontal,
                    long vertical) noexcept {
    qel::ResumeNext([&] {
        qelxl::TextFrame& frame = ws.Shapes().TextBoxes(name).TextFrame;
        frame.MarginLeft = left;
        frame.MarginRight = frame.MarginTop = frame.MarginBottom = 0;
        frame.HorizontalAlignment = horizontal;
        frame.VerticalAlignment = vertical;
        qelxl::FontFormat& font = frame.Characters();
        font.Name = "Arial";
        font.Size = 8;
    });
}

namespace {

// A shape of that name that is not a text box counts as missing, so its text frame is not touched.
qelxl::Shape* TitleBox(qelxl::Worksheet& ws, std::string_view name) {
    qelxl::Shape* box = ws.Shapes().Find(name);
    return box && box->Type() == qelxl::msoTextBox ? box : nullptr;
}

} // namespace

std::string TitleText(qelxl::Worksheet& ws, std::string_view name) {
    qelxl::Shape* box = TitleBox(ws, name);
    return box ? box->TextFrame.Text : std::string();
}

void SetTitleText(qelxl::Worksheet& ws, std::string_view name, const std::string& text) {
    if (qelxl::Shape* box = TitleBox(ws, name)) box->TextFrame.SetText(text);
}

// A box missing from the source reads as empty and so clears the target's; one missing from the
// target is skipped.
void CopyTitleBlock(qelxl::Worksheet& source, qelxl::Worksheet& target) {
    for (const char* box : {"TB_Project", "TB_Name", "TB_Title"})
        SetTitleText(target, box, TitleText(source, box));
}

} // namespace qelcommon::m_Interface
