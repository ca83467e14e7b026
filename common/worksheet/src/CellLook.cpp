#include "common/CellLook.h"

#include "qel/sheet/rangeformat.h"

namespace qelcommon::m_Interface {

void ApplyDefaultCellLook(const qelxl::Range& range) {
    range.Interior().SetColorIndex(2);
    qelxl::RangeFont font = range.Font();
    font.SetName("Arial");
    font.SetSize(9);
    font.SetColor(0);
    font.SetUnderline(qelxl::xlUnderlineStyleNone);
    font.SetFontStyle("Regular");
    font.SetStrikethrough(false);
}

} // namespace qelcommon::m_Interface
