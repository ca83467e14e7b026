/*
 * Moves text with mixed fonts between text frames, lists of runs and the string items of a
 * workbook file. RunsOf splits a frame and ApplyRuns builds one back. ItemCollector takes a string
 * item as Start, Text and End events: raw text waits in pending_ until its element closes, then
 * joins text_ decoded, while run properties are replayed into an XML fragment for ReadFontDelta.
 * Take hands the item over and resets the collector, and RunsOver later lays its runs over a
 * cell's font.
 */
#include "textruns.h"

#include "package.h"

#include <pugixml.hpp>

#include <optional>

namespace qel::xlsx::detail {

namespace {

// Reads the length off the lead byte: 0xE2 >> 4 is 14, so three bytes. A stray continuation byte
// counts as 1, so a loop over the text still moves on.
size_t CharLength(unsigned char c) {
    return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code unit of an _xHHHH_ escape at s[i].
std::optional<unsigned> EscapeAt(std::string_view s, size_t i) {
    // An escape is seven bytes long, so "_x000D_" gives 13. An i at or past the end fails here
    // too, which DecodeEscapes relies on when it looks for a low half.
    if (i + 6 >= s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return std::nullopt;
    unsigned unit = 0;
    for (size_t k = 2; k < 6; ++k) {
        int h = HexValue(s[i + k]);
        if (h < 0) return std::nullopt;
        unit = unit << 4 | static_cast<unsigned>(h);
    }
    return unit;
}

} // namespace

std::vector<TextRun> RunsOf(const qelxl::TextFrame& frame) {
    std::vector<TextRun> runs;
    const std::string& t = frame.Text;
    for (size_t i = 0; i < t.size();) {
        // The minimum keeps a character cut off at the end of the text inside it.
        size_t n = std::min(CharLength(static_cast<unsigned char>(t[i])), t.size() - i);
        qelxl::FontFormat f = frame.FontAt(static_cast<long>(i + 1));
        if (runs.empty() || !(runs.back().font == f))
            runs.push_back(TextRun{t.substr(i, n), f});
        else
            runs.back().text.append(t, i, n);
        i += n;
    }
    // An empty text still gives one run, which carries the frame's font.
    if (runs.empty()) runs.push_back(TextRun{"", frame.Font()});
    return runs;
}

void ApplyRuns(qelxl::TextFrame& frame, const std::vector<TextRun>& runs) {
    std::string text;
    for (const TextRun& r : runs)
        text += r.text;
    frame.Text = text;
    if (runs.empty()) return;
    frame.Characters() = runs.front().font;
    long pos = 1;
    for (const TextRun& r : runs) {
        long len = static_cast<long>(r.text.size());
        // Runs in the first run's font are already covered by the line above the loop; empty runs
        // have no characters to set.
        if (len > 0 && !(r.font == runs.front().font)) frame.Characters(pos, len) = r.font;
        pos += len;
    }
}

std::string DecodeEscapes(std::string_view s) {
    if (s.find("_x") == std::string_view::npos) return std::string(s);
    std::string out;
    for (size_t i = 0; i < s.size();) {
        std::optional<unsigned> unit = EscapeAt(s, i);
        if (!unit) {
            out += s[i++];
            continue;
        }
        i += 7;
        // A character beyond the first 65,536 comes as a high and a low
        // half; a half without its partner is no character.
        unsigned cp = *unit;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::optional<unsigned> low = EscapeAt(s, i);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                // "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                i += 7;
            } else {
                // Here i stays put, so whatever follows the lone half is decoded on its own.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::vector<qelxl::TextRun> ItemText::RunsOver(const qelxl::FontFormat& cellFont) const {
    std::vector<qelxl::TextRun> out;
    if (!runs) return out;
    // A run's properties say all its styles: what they leave out is off.
    // Its size, name and colour, when left out, are the cell's.
    qelxl::FontFormat plain = cellFont;
    plain.Bold = plain.Italic = plain.Strikethrough = plain.Superscript = plain.Subscript = false;
    plain.Underline = qelxl::xlUnderlineStyleNone;
    for (const RunProperties& r : *runs)
        out.push_back(qelxl::TextRun{r.start, r.delta ? r.delta->Over(plain) : cellFont});
    return out;
}

void ItemCollector::Start(const XmlName& name, const std::vector<XmlAttr>& attrs, int depth) {
    if (inProps_) {
        props_.Start(name, attrs);
        return;
    }
    std::string_view l = name.local;
    if (depth == 1 && (l == "rPh" || l == "phoneticPr")) phonetic_ = true;
    if (phonetic_) return;
    if (depth == 1 && l == "t") {
        inText_ = true;
    } else if (depth == 1 && l == "r") {
        inRun_ = true;
        // Closed text elements are already decoded into text_, so its size is the decoded start of
        // this run.
        runs_.push_back(RunProperties{text_.size(), std::nullopt});
    } else if (depth == 2 && inRun_ && l == "rPr") {
        inProps_ = true;
        props_.Start(name, attrs);
    } else if (depth == 2 && inRun_ && l == "t") {
        inText_ = true;
    }
}

void ItemCollector::End(const XmlName& name, int depth) {
    if (inProps_) {
        props_.End(name);
        if (!props_.Done()) return;
        inProps_ = false;
        pugi::xml_document doc;
        std::string xml = props_.Take();
        // Properties that don't parse leave the run without a delta, and so in the cell's font.
        if (doc.load_buffer(xml.data(), xml.size()) && !runs_.empty())
            runs_.back().delta = ReadFontDelta(doc.document_element(), theme_, indexed_);
        return;
    }
    std::string_view l = name.local;
    if (depth == 1 && (l == "rPh" || l == "phoneticPr")) {
        phonetic_ = false;
        return;
    }
    if (phonetic_) return;
    if (l == "t" && inText_) {
        // Decoding waits for the whole text because events may deliver it in pieces, and an escape
        // could be split between two of them.
        text_ += DecodeEscapes(pending_);
        pending_.clear();
        inText_ = false;
    } else if (depth == 1 && l == "r") {
        inRun_ = false;
    }
}

void ItemCollector::Text(std::string_view text) {
    if (inText_ && !phonetic_) pending_ += text;
}

ItemText ItemCollector::Take() {
    ItemText out;
    out.text = std::move(text_);
    // Runs that hold nothing go; a text of runs keeps them.
    std::vector<RunProperties> kept;
    for (size_t i = 0; i < runs_.size(); ++i) {
        // A run ends where the next starts: starts 0, 4, 4 in a text of 9 bytes give lengths 4, 0
        // and 5, and the middle run goes.
        size_t end = i + 1 < runs_.size() ? runs_[i + 1].start : out.text.size();
        if (end > runs_[i].start) kept.push_back(std::move(runs_[i]));
    }
    if (!kept.empty()) out.runs = std::make_shared<const std::vector<RunProperties>>(std::move(kept));
    // A moved-from string has no guaranteed content, so it is cleared for the next item.
    text_.clear();
    runs_.clear();
    pending_.clear();
    inText_ = inRun_ = inProps_ = phonetic_ = false;
    return out;
}

} // namespace qel::xlsx::detail
