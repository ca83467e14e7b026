/*
 * Builds XML text in one growing buffer and hands it to a byte sink in large pieces. Start leaves
 * its tag open so that Attr can still add to it; the next Start, Text, Raw or End finishes it.
 * Text and attribute values pass through AppendEscaped, while names and Raw input go out
 * unchanged. The stack of open names gives End its closing tag, so each Start needs one End, and a
 * last Flush must follow.
 */
#include "xmlwriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qel::xlsx::detail {

// to_chars without a precision gives the shortest digits that read back as the same double,
// whatever the locale. Infinities and NaN have no number text, so they become "0".
std::string NumberText(double d) {
    if (!std::isfinite(d)) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, r.ptr);
    // Exponents as readers everywhere expect them: 1E+20 rather than 1e+20.
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

namespace {

// The length of the UTF-8 sequence starting at s[i], 0 when it is broken.
size_t Utf8Length(std::string_view s, size_t i, char32_t& cp) {
    // The lead byte gives the length and the first bits; each following byte adds six. E2 82 AC
    // starts as 2, becomes 0x82, then 0x20AC.
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t >> 6) != 2) return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    // The smallest code point each length may carry: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong. Surrogates and values above 0x10FFFF are refused too.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void AppendHex(std::string& out, unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "_x%04X_", v);
    out += buf;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

void AppendEscaped(std::string& out, std::string_view s, bool attribute, bool escapes) {
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            char32_t cp = 0;
            size_t n = Utf8Length(s, i, cp);
            // Only one byte is skipped, so a three-byte sequence cut after two bytes yields two
            // replacement characters.
            if (n == 0) {
                out += "\xEF\xBF\xBD"; // a broken byte becomes the replacement character
                ++i;
            } else if (cp == 0xFFFE || cp == 0xFFFF) {
                if (escapes) AppendHex(out, static_cast<unsigned>(cp));
                i += n;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute)
                out += "&quot;";
            else
                out += c;
            break;
        // A parser turns a raw tab or newline in an attribute into a space, so there they go out
        // as character references.
        case '\t':
        case '\n':
        case '\r':
            if (attribute || c == '\r') // a bare carriage return would be read as a line end
                out += c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
            else
                out += c;
            break;
        // "_x0041_" goes out as "_x005F_x0041_", which a reader decodes back to the seven
        // characters instead of "A".
        case '_':
            // A text that looks like an escape keeps its underscore escaped.
            if (escapes && i + 6 < s.size() && s[i + 1] == 'x' && IsHex(s[i + 2]) && IsHex(s[i + 3]) && IsHex(s[i + 4]) &&
                IsHex(s[i + 5]) && s[i + 6] == '_')
                out += "_x005F_";
            else
                out += c;
            break;
        default:
            if (u < 0x20) {
                if (escapes) AppendHex(out, u);
            } else
                out += c;
        }
        ++i;
    }
}

XmlWriter::XmlWriter(ByteSink& sink) : sink_(sink) {
    // The size is tested after appending, so the buffer may pass kFlushAt; the extra 4096 bytes
    // absorb small overshoots without a reallocation.
    buffer_.reserve(kFlushAt + 4096);
}

XmlWriter::~XmlWriter() = default;

void XmlWriter::Declaration() {
    Put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

void XmlWriter::CloseStartTag() {
    if (inStartTag_) {
        buffer_ += '>';
        inStartTag_ = false;
    }
}

void XmlWriter::Start(std::string_view name) {
    CloseStartTag();
    buffer_ += '<';
    buffer_.append(name);
    open_.emplace_back(name);
    inStartTag_ = true;
}

// Call only between Start and the first content: nothing checks that the tag is still open.
void XmlWriter::Attr(std::string_view name, std::string_view value) {
    buffer_ += ' ';
    buffer_.append(name);
    buffer_ += "=\"";
    AppendEscaped(buffer_, value, true, !drawing_);
    buffer_ += '"';
}

void XmlWriter::Attr(std::string_view name, long value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    Attr(name, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void XmlWriter::Attr(std::string_view name, double value) {
    Attr(name, std::string_view(NumberText(value)));
}

void XmlWriter::Text(std::string_view text) {
    CloseStartTag();
    AppendEscaped(buffer_, text, false, !drawing_);
    if (buffer_.size() >= kFlushAt) Flush();
}

void XmlWriter::Raw(std::string_view xml) {
    CloseStartTag();
    Put(xml);
}

// An element without content closes as "/>". Text closes the start tag even for an empty string,
// so Leaf with no text gives a start and an end tag.
void XmlWriter::End() {
    if (inStartTag_) {
        buffer_ += "/>";
        inStartTag_ = false;
    } else {
        buffer_ += "</";
        buffer_ += open_.back();
        buffer_ += '>';
    }
    open_.pop_back();
    if (buffer_.size() >= kFlushAt) Flush();
}

void XmlWriter::Leaf(std::string_view name, std::string_view text) {
    Start(name);
    Text(text);
    End();
}

void XmlWriter::TextElement(std::string_view name, std::string_view text) {
    Start(name);
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // The attribute has to be added before Text, which ends the start tag.
    if (!text.empty() && (space(text.front()) || space(text.back()))) Attr("xml:space", "preserve");
    Text(text);
    End();
}

void XmlWriter::Flush() {
    if (!buffer_.empty()) sink_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
}

} // namespace qel::xlsx::detail
