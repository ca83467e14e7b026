#include "common/CellLook.h"

#include "qel/sheet/rangeformat.h"

namespace qelcommon::m_Interface {

// One walk over the cells for the whole look: set one property at a time, each
// walked the cells again, which an added line of a wide worksheet pays for.
void ApplyDefaultCellLook(const qelxl::Range& range) {
    qelxl::Worksheet& ws = range.Parent();
    qelxl::SheetObjects& so = ws.Objects();
    const qelxl::Palette& palette = so.Colors();
    for (const qelxl::Area& a : range.AreaList())
        so.Formats.Apply(a, [&](qelxl::CellFormat& f) {
            f.Interior.SetColorIndex(2, palette);
            f.Font.Name = "Arial";
            f.Font.Size = 9;
            f.Font.Color = 0;
            f.Font.AutomaticColor = false;
            f.Font.Underline = qelxl::xlUnderlineStyleNone;
            f.Font.SetFontStyle("Regular");
            f.Font.Strikethrough = false;
        });
}

} // namespace qelcommon::m_Interface
