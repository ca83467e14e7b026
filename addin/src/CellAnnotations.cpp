#include "qelTavrin3/CellAnnotations.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/State.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"

namespace qelTavrin3::m_CellAnnotations {

namespace {

constexpr long kAlignLeft = -4131, kAlignCenter = -4108, kAlignRight = -4152;

// The protection of the cell's own worksheet, lifted for the write and put
// back on every path; a worksheet that was not protected stays so.
class KeptProtection {
public:
    explicit KeptProtection(qelxl::Worksheet& sheet) : sheet_(sheet), was_(sheet.ProtectContents()) {
        if (was_) sheet_.Unprotect(WorksheetPassword());
    }
    ~KeptProtection() {
        if (was_ && !sheet_.ProtectContents()) sheet_.Protect(WorksheetPassword(), true, true, true, true);
    }
    KeptProtection(const KeptProtection&) = delete;
    KeptProtection& operator=(const KeptProtection&) = delete;

private:
    qelxl::Worksheet& sheet_;
    bool was_;
};

std::string WithoutCR(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + '"';
}

// The first argument of the formula's HYPERLINK call: a quoted string read
// whole, quotes undoubled; anything else up to the separator.
std::string FirstArgument(std::string_view formula, std::string_view separator) {
    size_t at = formula.find("HYPERLINK(");
    at = at == std::string_view::npos ? 0 : at + 10;
    while (at < formula.size() && formula[at] == ' ')
        ++at;
    if (at < formula.size() && formula[at] == '"') {
        std::string out;
        for (size_t i = at + 1; i < formula.size(); ++i) {
            if (formula[i] == '"') {
                if (i + 1 < formula.size() && formula[i + 1] == '"') {
                    out += '"';
                    ++i;
                    continue;
                }
                return out;
            }
            out += formula[i];
        }
        return out;
    }
    std::string_view rest = formula.substr(at);
    rest = rest.substr(0, std::min(rest.find(separator), rest.find(')')));
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '"'))
        rest.remove_suffix(1);
    return std::string(rest);
}

} // namespace

const std::vector<std::string>& CommentSizes() {
    static const std::vector<std::string> sizes = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                                   "20", "22", "24", "26", "28", "36", "48", "72"};
    return sizes;
}

std::optional<CommentShown> ReadComment(const qelxl::Range& cell) {
    const qelxl::Comment* note = nullptr;
    try {
        note = cell.Comment();
    } catch (...) {
        return std::nullopt; // a note that cannot be read counts as none
    }
    if (!note) return std::nullopt;
    const qelxl::Shape& shape = note->Shape();
    const qelxl::FontFormat font = shape.TextFrame.FontAt(1);
    CommentShown shown;
    shown.text = m_Interface::FixCRLF(note->Text());
    shown.format.BackColor = shape.Fill.ForeColor.RGB;
    shown.format.FontColor = font.Color;
    shown.format.FontName = font.Name;
    shown.format.FontSize = font.Size;
    shown.format.FontStyle = font.Bold ? (font.Italic ? 4 : 2) : (font.Italic ? 3 : 1);
    switch (shape.TextFrame.HorizontalAlignment) {
    case kAlignCenter:
        shown.format.Alignment = 2;
        break;
    case kAlignRight:
        shown.format.Alignment = 3;
        break;
    default:
        shown.format.Alignment = 1;
    }
    shown.autoSize = shape.TextFrame.AutoSize();
    shown.visible = note->Visible();
    return shown;
}

std::pair<float, float> NarrowedBox(float width, float height) {
    if (!(width > 300)) return {width, height};
    const float area = width * height;
    return {200.0f, area / 200.0f * 1.2f};
}

void AddCommenttoWorksheet(const qelxl::Range& cell, std::string_view text, const CommentFormat& format,
                           bool autoSize, bool visible) {
    if (text.empty()) return;
    KeptProtection unprotected(cell.Parent());
    cell.ClearComments();
    qelxl::Comment& note = cell.AddComment(WithoutCR(text));
    qelxl::Shape& shape = note.Shape();
    shape.TextFrame.SetAutoSize(autoSize);
    note.SetVisible(visible);
    const auto [width, height] = NarrowedBox(shape.Width, shape.Height);
    shape.Width = width;
    shape.Height = height;
    switch (format.Alignment) {
    case 1:
        shape.TextFrame.HorizontalAlignment = kAlignLeft;
        break;
    case 2:
        shape.TextFrame.HorizontalAlignment = kAlignCenter;
        break;
    case 3:
        shape.TextFrame.HorizontalAlignment = kAlignRight;
        break;
    default:
        break;
    }
    shape.Fill.ForeColor.SetRGB(format.BackColor);
    qelxl::FontFormat& font = shape.TextFrame.Characters();
    font.SetColorIndex(m_Interface::ClosestColor(format.FontColor), cell.Parent().Parent().Palette());
    font.Name = format.FontName;
    font.Size = format.FontSize;
    font.Bold = format.FontStyle == 2 || format.FontStyle == 4;
    font.Italic = format.FontStyle == 3 || format.FontStyle == 4;
    // An auto-sized box follows its text's font, which is set last: fitted
    // to the default font only, a larger one would be clipped.
    if (autoSize) {
        shape.FitToText();
        const auto [fittedWidth, fittedHeight] = NarrowedBox(shape.Width, shape.Height);
        shape.Width = fittedWidth;
        shape.Height = fittedHeight;
    }
}

void DeleteComment(const qelxl::Range& cell) {
    if (!cell.Comment()) qel::Raise(91, "frm_CommentHyperlink", "The cell has no comment.");
    cell.Parent().Comments().Delete(cell.Row(), cell.Column());
}

std::optional<LinkShown> ReadHyperlink(std::string_view formula, std::string_view separator) {
    if (formula.find("HYPERLINK") == std::string_view::npos) return std::nullopt;
    const std::string argument = FirstArgument(formula, separator);
    LinkShown link;
    if (formula.find("http://") != std::string_view::npos) {
        link.kind = LinkKind::WebSite;
        const size_t slash = argument.find('/');
        link.address =
            slash == std::string::npos ? argument : argument.substr(std::min(slash + 2, argument.size()));
    } else if (formula.find("mailto:") != std::string_view::npos) {
        link.kind = LinkKind::Email;
        const size_t colon = argument.find(':');
        link.address = colon == std::string::npos ? argument : argument.substr(colon + 1);
    } else {
        link.kind = LinkKind::File;
        link.address = argument;
    }
    return link;
}

std::string HyperlinkFormula(LinkKind kind, std::string_view address, std::string_view text,
                             std::string_view separator) {
    std::string target = kind == LinkKind::WebSite ? "http://" : kind == LinkKind::Email ? "mailto:" : "";
    target += address;
    return "=Hyperlink(" + Quoted(target) + " " + std::string(separator) + Quoted(text) + ")";
}

void WriteHyperlink(const qelxl::Range& cell, LinkKind kind, std::string_view address,
                    std::string_view text) {
    cell.SetFormula(HyperlinkFormula(kind, address, text, m_Interface::GetListSeparator()));
}

void RemoveHyperlink(const qelxl::Range& cell, std::string_view text) {
    qelxl::Worksheet& sheet = cell.Parent();
    auto write = [&] {
        // The apostrophe keeps a text such as "=1+1" from becoming a formula.
        cell.SetValue(qel::Variant("'" + std::string(text)));
        qelxl::RangeFont font = cell.Font();
        font.SetColor(0);
        font.SetUnderline(qelxl::xlUnderlineStyleNone);
    };
    if (&sheet == State().ExcelWorksheet && sheet.ProtectContents()) {
        m_Interface::EditBracket bracket;
        write();
        bracket.finish();
    } else {
        KeptProtection unprotected(sheet);
        write();
    }
}

} // namespace qelTavrin3::m_CellAnnotations
