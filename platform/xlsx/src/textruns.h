// Texts with runs of fonts: a shape's or a note's text frame split where the
// font changes, and built back from runs. Positions count bytes of the
// UTF-8 text, as the engine's Characters do; a run never splits a character.
#pragma once

#include "styles.h"
#include "xmlstream.h"

#include "qel/sheet/shapes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::xlsx::detail {

struct TextRun {
    std::string text;
    qelxl::FontFormat font;
};

std::vector<TextRun> RunsOf(const qelxl::TextFrame& frame);
// Sets the frame's text and fonts: the first run's font for the whole text
// (so that a frame of one run has no runs), then each differing run.
void ApplyRuns(qelxl::TextFrame& frame, const std::vector<TextRun>& runs);

// Decodes the spreadsheet format's _xHHHH_ escapes.
std::string DecodeEscapes(std::string_view text);

// A cell's text as a string item holds it (<si> of the string table, <is> of
// an inline string): plain, or runs whose properties are laid over the font
// of the cell that shows it.
struct RunProperties {
    size_t start = 0;               // byte of the decoded text
    std::optional<FontDelta> delta; // none: the cell's own font
};
struct ItemText {
    std::string text;
    std::shared_ptr<const std::vector<RunProperties>> runs; // null for a plain text
    // The runs over a cell's font: a run without properties is in the
    // cell's font, one with properties in those (styles left out are off).
    std::vector<qelxl::TextRun> RunsOver(const qelxl::FontFormat& cellFont) const;
};

// Collects a string item from its stream of events, called for the events
// inside the item (depth counted from the item's children as 1).
class ItemCollector {
public:
    ItemCollector(const Theme& theme, const IndexedColors& indexed) : theme_(theme), indexed_(indexed) {}
    void Start(const XmlName& name, const std::vector<XmlAttr>& attrs, int depth);
    void End(const XmlName& name, int depth);
    void Text(std::string_view text);
    void Declare(std::string_view prefix, std::string_view uri) { props_.Declare(prefix, uri); }
    // The item, after its end; the collector is ready for the next one.
    ItemText Take();

private:
    const Theme& theme_;
    const IndexedColors& indexed_;
    std::string text_;
    std::vector<RunProperties> runs_;
    bool inText_ = false, inRun_ = false, inProps_ = false, phonetic_ = false;
    std::string pending_;
    FragmentWriter props_{true};
};

} // namespace qel::xlsx::detail
