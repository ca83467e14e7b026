/*
 * Independent helpers for formula separators, line ends, cell comments, relative paths and
 * colours. The colour functions build on each other: a colour is a long with red in the lowest
 * byte, checked for range first and then split into its three parts. Where an operation is
 * trapped, an error leads to a neutral result such as a comma, an empty string or 0.
 */
#include "qelTavrin3/Helpers.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/cellformat.h"

#include <filesystem>

namespace qelTavrin3::m_Interface {

using detail::App;
using detail::Sheet;

std::string GetListSeparator() {
    // A formula built with no separator at all would be wrong for certain.
    return qelcommon::Trapped(HandOver, "m_Interface.GetListSeparator", ",", [&]() -> std::string {
        qelxl::Application& app = App();
        std::string version = app.Version();
        // Only the part before the first dot counts: "10.0" gives 10 and asks Excel for its
        // separator, while "16.0" or an unreadable version gives the comma.
        std::optional<double> major = qel::ParseNumber(version.substr(0, version.find('.')));
        if (major && *major < 11) return qel::CStr(app.International(qelxl::xlListSeparator));
        return ",";
    });
}

// Works in two passes, first bringing every line end to a single LF and then writing each LF as CR
// LF. So "a\rb\nc" becomes "a\r\nb\r\nc", and text that already has CR LF comes out unchanged.
std::string FixCRLF(std::string_view text) {
    std::string lf;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lf += '\n';
            // Skips the LF of a CR LF pair, which would otherwise count as a second line break.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            lf += text[i];
        }
    }
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void CopyCellComment(const qelxl::Range& source, const qelxl::Range& target) {
    const qelxl::Comment* from = nullptr;
    try {
        from = source.Comment();
    } catch (...) {
        return; // no comment to copy
    }
    if (!from) return;
    qelcommon::Trapped(HandOver, "m_Interface.CopyCellComment", [&] {
        Sheet().Unprotect(WorksheetPassword());
        qelxl::Comment& to = target.AddComment(from->Text());
        const qelxl::Shape& src = from->Shape();
        qelxl::Shape& dst = to.Shape();
        // A colour index means something only within a workbook's palette, so it is read against
        // the source's palette and set against the target's.
        const qelxl::Palette& srcColors = source.Parent().Parent().Palette();
        const qelxl::Palette& dstColors = target.Parent().Parent().Palette();
        long length = static_cast<long>(from->Text().size());
        // Characters count from 1. Copying the font one by one keeps text with mixed formatting
        // intact.
        for (long i = 1; i <= length; ++i) {
            qelxl::FontFormat was = src.TextFrame.FontAt(i);
            qelxl::FontFormat& font = dst.TextFrame.Characters(i, 1);
            font.Name = was.Name;
            font.Size = was.Size;
            font.Bold = was.Bold;
            font.Italic = was.Italic;
        }
        dst.TextFrame.SetAutoSize(src.TextFrame.AutoSize());
        dst.Height = src.Height;
        dst.Width = src.Width;
        dst.Fill.ForeColor.SetRGB(src.Fill.ForeColor.RGB);
        // The colour goes character by character too, so that the runs above stay.
        for (long i = 1; i <= length; ++i)
            dst.TextFrame.Characters(i, 1).SetColorIndex(src.TextFrame.FontAt(i).ColorIndex(srcColors), dstColors);
    });
}

// Works on the text of the paths alone, without looking at the disk. From C:/a/b, the path
// C:/a/b/c/ gives "./c", C:/a/d gives "../d" and C:/a/b itself gives ".". A path that is not
// absolute, or one on another drive, gives an empty string.
std::string GetPathRelative(std::string_view from, std::string_view to) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetPathRelative", {}, [&]() -> std::string {
        std::filesystem::path a(from), b(to);
        if (!a.is_absolute() || !b.is_absolute()) return {};
        std::filesystem::path rel = b.lexically_normal().lexically_relative(a.lexically_normal());
        if (rel.empty()) return {};
        std::string text = rel.generic_string();
        if (text != "." && text.rfind("..", 0) != 0) text = "./" + text;
        if (text.size() > 1 && text.back() == '/') text.pop_back();
        return text;
    });
}

// The upper limit is 255 + 255 * 256 + 255 * 65536, with all three parts full.
bool IsValidRGBLong(long color) {
    return color >= 0 && color <= 16777215;
}

// For example, 65535 splits into 255, 255, 0. The range is not checked here, so callers do that
// first.
std::array<long, 3> RGBComponentsFromRGBLong(long color) {
    return {color % 256, (color / 256) % 256, (color / 65536) % 256};
}

bool RGBComponentsFromRGBLongToVariables(long color, long& red, long& green, long& blue) {
    if (!IsValidRGBLong(color)) {
        red = green = blue = -1;
        return false;
    }
    std::array<long, 3> c = RGBComponentsFromRGBLong(color);
    red = c[0];
    green = c[1];
    blue = c[2];
    return true;
}

// Returns a palette index from 1 to 56 of the active workbook, or 0 for an invalid colour or an
// error. Nearness is the sum of the squared differences in red, green and blue; on a tie the lower
// index stays.
long ClosestColor(long color) {
    return qelcommon::Trapped(HandOver, "m_Interface.ClosestColor", 0, [&]() -> long {
        if (!IsValidRGBLong(color)) return 0;
        std::array<long, 3> want = RGBComponentsFromRGBLong(color);
        qelxl::Workbook& book = App().ActiveWorkbook();
        double smallest = 195075; // 3 * 255^2: no colour is farther
        long best = 0;
        for (long i = 1; i <= 56; ++i) {
            std::array<long, 3> have = RGBComponentsFromRGBLong(book.Colors(i));
            double d = 0;
            for (std::size_t k = 0; k < 3; ++k)
                d += static_cast<double>((want[k] - have[k]) * (want[k] - have[k]));
            if (d < smallest) {
                smallest = d;
                best = i;
            }
        }
        return best;
    });
}

} // namespace qelTavrin3::m_Interface
