// The style table of a workbook file: cell formats (number format, font,
// fill, borders, alignment, protection) as deduplicated records. The writer
// collects one record per distinct format while the sheets stream out and
// writes styles.xml last; the reader turns styles.xml back into formats.
#pragma once

#include "colors.h"
#include "xmlwriter.h"

#include "qel/sheet/cellformat.h"

#include <pugixml.hpp>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qel::xlsx::detail {

// A cell's format as the file keeps it: the engine's format and the Locked
// flag, which the engine keeps with the cells.
struct XfRecord {
    qelxl::CellFormat format;
    bool locked = true;
    bool operator==(const XfRecord&) const = default;
};

// The text of a built-in number format id, empty for an id without one.
std::string BuiltinNumberFormat(long id);
// The built-in id of a format text, -1 when it has none.
long BuiltinNumberFormatId(const std::string& format);

// Font records are shared with the rich text of comments and shared strings.
void WriteFont(XmlWriter& w, const qelxl::FontFormat& f, const char* element, bool runProperties);
qelxl::FontFormat ReadFont(const pugi::xml_node& font, const Theme& theme, const IndexedColors& indexed,
                           const qelxl::FontFormat& base);

// What a font element (or a text run's properties) says, each property only
// when it is there, to lay over the font of the cell that shows it.
struct FontDelta {
    std::optional<bool> bold, italic, strikethrough, superscript, subscript;
    std::optional<long> underline;
    std::optional<double> size;
    std::optional<std::string> name;
    std::optional<std::optional<long>> color; // nullopt inside: the automatic colour
    qelxl::FontFormat Over(const qelxl::FontFormat& base) const;
};
FontDelta ReadFontDelta(const pugi::xml_node& font, const Theme& theme, const IndexedColors& indexed);

// The font, fill and border elements of a file as it wrote them, by the look
// they read as ("font", "fill" or "border" and the look's key). A save writes
// an element back as it was while a format still has its look, so what the
// file did not name stays unnamed (a bold font without face or size).
using KeptPieces = std::map<std::string, std::string>;

class StyleWriter {
public:
    // Record 0 is the workbook's standard format (the Normal style), locked.
    explicit StyleWriter(const qelxl::CellFormat& standard);
    // The index of a record (0 is the standard format, locked).
    long Index(const XfRecord& r);
    // styles.xml with the palette as indexed colours; `dxfs` is a kept
    // <dxfs> element (for kept conditional formats) or empty.
    void Write(XmlWriter& w, const qelxl::Palette& palette, const std::string& dxfs,
               const KeptPieces& kept = {}) const;

private:
    std::vector<XfRecord> xfs_;
    std::unordered_map<std::string, long> index_;
};

class StyleReader {
public:
    // Reads styles.xml; unknown or missing pieces fall back to the defaults.
    StyleReader(const pugi::xml_node& styleSheet, const Theme& theme);
    StyleReader(); // no styles part
    const XfRecord& Xf(long index) const;
    // The palette the file keeps as indexed colours, if it keeps one (the
    // colours it does not list are the standard ones).
    bool HasPalette() const { return hasPalette_; }
    const IndexedColors& Indexed() const { return indexed_; }
    // The <dxfs> element as written, to keep for conditional formats.
    const std::string& Dxfs() const { return dxfs_; }
    // What each of its formats shows, for drawing conditional formats.
    struct Look {
        std::optional<long> fontColor, fillColor;
        std::optional<bool> bold, italic;
        std::string xml; // the <dxf> as written, for a copy into another workbook
    };
    const std::vector<Look>& Looks() const { return looks_; }
    // Number formats the engine refused, kept as General.
    const std::vector<std::string>& RefusedFormats() const { return refused_; }
    const KeptPieces& Pieces() const { return pieces_; }

private:
    std::vector<XfRecord> xfs_;
    IndexedColors indexed_;
    bool hasPalette_ = false;
    std::string dxfs_;
    std::vector<Look> looks_;
    std::vector<std::string> refused_;
    KeptPieces pieces_;
};

} // namespace qel::xlsx::detail
