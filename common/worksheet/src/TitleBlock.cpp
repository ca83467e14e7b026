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

} // namespace qelcommon::m_Interface
