// What the cell-annotations dialog reads and writes, without a window: the
// formatted note of a cell and a link written as a HYPERLINK formula. Each
// works on the cell it is given (the dialog passes the active cell) and on
// that cell's own worksheet, whose protection it leaves as it found it.
#pragma once

#include "qel/sheet/sheet.h"
#include "qel/variant.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelTavrin3::m_CellAnnotations {

// The size list of the comment panel, in its order.
const std::vector<std::string>& CommentSizes();

inline constexpr long kDefaultBackColor = 0xC0FFFF; // red 255, green 255, blue 192

// Styles 1 Regular, 2 Bold, 3 Italic, 4 BoldItalic; alignment 1 Left,
// 2 Center, 3 Right, 0 none.
struct CommentFormat {
    std::string FontName = "Arial";
    double FontSize = 9;
    long FontStyle = 1;
    long FontColor = 0;
    long BackColor = kDefaultBackColor;
    long Alignment = 1;
    friend bool operator==(const CommentFormat&, const CommentFormat&) = default;
};

// A cell's note as the dialog shows it: line breaks as CR LF; an alignment
// the panel has no button for reads as Left.
struct CommentShown {
    std::string text{};
    CommentFormat format{};
    bool autoSize = false, visible = false;
    friend bool operator==(const CommentShown&, const CommentShown&) = default;
};
// Nothing for a cell without a note, or one whose note cannot be read.
std::optional<CommentShown> ReadComment(const qelxl::Range& cell);

// The note box after writing: wider than 300 points it becomes 200 wide with
// its area kept and a fifth more height.
std::pair<float, float> NarrowedBox(float width, float height);

// Replaces the cell's note by `text` (CR LF stored as LF) in `format`: the
// fill exactly, the text colour as the nearest colour of the workbook's
// palette. An empty text writes nothing.
void AddCommenttoWorksheet(const qelxl::Range& cell, std::string_view text, const CommentFormat& format,
                           bool autoSize, bool visible);
void DeleteComment(const qelxl::Range& cell);

enum class LinkKind { WebSite, Email, File };

struct LinkShown {
    LinkKind kind = LinkKind::File;
    std::string address{}; // without the kind's prefix
    friend bool operator==(const LinkShown&, const LinkShown&) = default;
};
// The link of a HYPERLINK formula as the engine reads it back (function name
// in upper case); nothing for any other formula.
std::optional<LinkShown> ReadHyperlink(std::string_view formula, std::string_view separator);
// The cell's link: one the sheet holds for the cell, else its HYPERLINK
// formula; nothing for a cell without either.
std::optional<LinkShown> ReadLink(const qelxl::Range& cell);
// What a link shows for the text to display: a number where the text reads
// as one, so that a value under a link still counts as a value; else the text.
qel::Variant ShownValue(std::string_view text);
// The formula for a link, its quotes doubled so that any address and text
// survive; the kind's prefix ("http://", "mailto:") goes before an address
// that does not carry a scheme of its own.
std::string HyperlinkFormula(LinkKind kind, std::string_view address, std::string_view text,
                             std::string_view separator);
// Writes the link into the cell as a formula with the list separator of
// built formulas. Where `text` is what the cell shows, the link shows what
// the cell holds (a text, a number, a formula, which goes
// on following its cells); another `text` is a new entry. A cell formatted
// as text, which would keep the formula as its text, gets a link of the
// sheet's own and holds what it held or `text` as typed.
void WriteHyperlink(const qelxl::Range& cell, LinkKind kind, std::string_view address, std::string_view text);
// The cell loses its link and holds `text` as a plain constant (a number
// where ShownValue reads one, but in a cell formatted as text), in black and
// not underlined.
void RemoveHyperlink(const qelxl::Range& cell, std::string_view text);

} // namespace qelTavrin3::m_CellAnnotations
