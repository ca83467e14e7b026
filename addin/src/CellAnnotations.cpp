#include "qelTavrin3/CellAnnotations.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/State.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/variant.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

bool StartsNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != start[i]) return false;
    return true;
}

// "https://", "ftp://": an address typed with its scheme needs no "http://".
bool HasWebScheme(std::string_view address) {
    const size_t colon = address.find("://");
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0])))
        return false;
    return std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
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

// The link a target makes, its address as the link box shows it: without
// the kind's prefix. The kind is the target's alone, whatever the text shown;
// an address with a scheme other than a file's ("https://", "ftp://") is a
// web address, shown with its scheme as it was typed.
LinkShown Shown(const std::string& target) {
    if (target.starts_with("http://")) return {LinkKind::WebSite, target.substr(7)};
    if (StartsNoCase(target, "mailto:")) return {LinkKind::Email, target.substr(7)};
    if (HasWebScheme(target) && !StartsNoCase(target, "file://")) return {LinkKind::WebSite, target};
    return {LinkKind::File, target};
}

// The arguments of a formula that is one whole call of `name` ("=NAME(a,b)"),
// split at the separators outside texts, quoted sheet names, parentheses and
// array constants; nothing for any other formula.
std::optional<std::vector<std::string_view>> CallArguments(std::string_view formula, std::string_view name) {
    if (!formula.starts_with('=')) return std::nullopt;
    formula.remove_prefix(1);
    if (!StartsNoCase(formula, name) || formula.size() < name.size() + 2 || formula[name.size()] != '(' ||
        formula.back() != ')')
        return std::nullopt;
    std::vector<std::string_view> arguments;
    size_t start = name.size() + 1;
    int depth = 0;
    char quote = 0;
    for (size_t i = start; i < formula.size(); ++i) {
        const char c = formula[i];
        if (quote) {
            if (c == quote) quote = 0; // a doubled quote closes and opens again
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '{') {
            ++depth;
        } else if ((c == ')' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ')') {
            if (i + 1 != formula.size()) return std::nullopt; // the call ends before the formula
            arguments.push_back(formula.substr(start, i - start));
        } else if (c == ',' && depth == 0) {
            arguments.push_back(formula.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quote || depth != 0 || arguments.empty()) return std::nullopt;
    return arguments;
}

// Whether the text to display is what the cell shows now, so that the link
// goes on what the cell holds rather than on a new entry (a formula that
// fails shows its error's text).
bool ShowsItsOwn(const qelxl::Range& cell, std::string_view text) {
    const qel::Variant value = cell.Value();
    if (value.IsError())
        return cell.HasFormula() == qel::Variant(true) && qel::CellErrorText(value.AsError()) == text;
    return !value.IsEmpty() && qel::CStr(value) == text;
}

// What the cell holds as the argument a link shows: a formula's own
// expression (of a link's formula, the expression it shows), a constant as
// a formula writes it, a text quoted.
std::string HeldArgument(const qelxl::Range& cell) {
    if (cell.HasFormula() == qel::Variant(true)) {
        const std::string formula = cell.Formula();
        if (const auto arguments = CallArguments(formula, "hyperlink"); arguments && arguments->size() == 2)
            return std::string(arguments->back());
        return formula.substr(1);
    }
    const qel::Variant value = cell.Value();
    if (value.IsDouble()) return qel::NumberToString(value.AsDouble());
    if (value.IsBool()) return value.AsBool() ? "TRUE" : "FALSE";
    return Quoted(qel::CStr(value));
}

std::string LinkFormula(const std::string& target, std::string_view argument, std::string_view separator) {
    return "=Hyperlink(" + Quoted(target) + " " + std::string(separator) + std::string(argument) + ")";
}

std::string Target(LinkKind kind, std::string_view address) {
    std::string target = kind == LinkKind::WebSite && !HasWebScheme(address)            ? "http://"
                         : kind == LinkKind::Email && !StartsNoCase(address, "mailto:") ? "mailto:"
                                                                                        : "";
    return target += address;
}

// A cell formatted as text keeps a formula written into it as its text, so
// its link is one of the sheet's links and the cell keeps its own value.
bool TextCell(const qelxl::Range& cell) {
    return cell.NumberFormat() == std::optional<std::string>("@");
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
    return Shown(FirstArgument(formula, separator));
}

std::optional<LinkShown> ReadLink(const qelxl::Range& cell) {
    if (const qelxl::Hyperlink* link = cell.Parent().Hyperlinks().Find(cell.Row(), cell.Column()))
        return Shown(link->Address);
    std::string formula;
    try {
        formula = cell.Formula();
    } catch (...) {
        return std::nullopt; // an unreadable formula counts as empty
    }
    return ReadHyperlink(formula, m_Interface::GetListSeparator());
}

qel::Variant ShownValue(std::string_view text) {
    if (const std::optional<double> number = qel::ParseNumber(text)) return *number;
    return std::string(text);
}

std::string HyperlinkFormula(LinkKind kind, std::string_view address, std::string_view text,
                             std::string_view separator) {
    const qel::Variant shown = ShownValue(text);
    const std::string argument = shown.IsDouble() ? qel::NumberToString(shown.AsDouble()) : Quoted(text);
    return LinkFormula(Target(kind, address), argument, separator);
}

void WriteHyperlink(const qelxl::Range& cell, LinkKind kind, std::string_view address,
                    std::string_view text) {
    qelxl::Worksheet& sheet = cell.Parent();
    const bool kept = ShowsItsOwn(cell, text);
    if (TextCell(cell)) {
        sheet.AddHyperlink(cell, Target(kind, address), {}, {}, kept ? std::string_view() : text);
        return;
    }
    // One link to a cell: the formula replaces a link the sheet held for it.
    sheet.Hyperlinks().Delete(cell.AreaList().front());
    const std::string separator = m_Interface::GetListSeparator();
    cell.SetFormula(kept ? LinkFormula(Target(kind, address), HeldArgument(cell), separator)
                         : HyperlinkFormula(kind, address, text, separator));
}

void RemoveHyperlink(const qelxl::Range& cell, std::string_view text) {
    qelxl::Worksheet& sheet = cell.Parent();
    auto write = [&] {
        sheet.Hyperlinks().Delete(cell.AreaList().front());
        // A text cell keeps the text as it is; elsewhere the apostrophe keeps a
        // text such as "=1+1" from becoming a formula.
        const qel::Variant shown = ShownValue(text);
        cell.SetValue(TextCell(cell)   ? qel::Variant(std::string(text))
                      : shown.IsDouble() ? shown
                                         : qel::Variant("'" + std::string(text)));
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
