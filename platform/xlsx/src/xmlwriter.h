// A streaming XML writer: elements, attributes and text go out as they come,
// through a buffer, to a byte sink (a part of the zip package). Texts that XML
// cannot carry (control characters, broken UTF-8) are written in the
// workbook format's escaped form _xHHHH_, so that every cell text comes back.
#pragma once

#include "zipio.h"

#include <string>
#include <string_view>
#include <vector>

namespace qel::xlsx::detail {

// The shortest decimal text that reads back as the same double.
std::string NumberText(double d);

class XmlWriter {
public:
    explicit XmlWriter(ByteSink& sink);
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // <?xml ...?> and the root's start.
    void Declaration();
    void Start(std::string_view name);
    void Attr(std::string_view name, std::string_view value);
    void Attr(std::string_view name, const char* value) { Attr(name, std::string_view(value)); }
    void Attr(std::string_view name, const std::string& value) { Attr(name, std::string_view(value)); }
    void Attr(std::string_view name, long value);
    void Attr(std::string_view name, int value) { Attr(name, static_cast<long>(value)); }
    void Attr(std::string_view name, std::size_t value) { Attr(name, static_cast<long>(value)); }
    void Attr(std::string_view name, double value);
    void Attr(std::string_view name, bool value) { Attr(name, value ? "1" : "0"); }
    // Text content (escaped).
    void Text(std::string_view text);
    // An element holding a text that keeps its leading and trailing white
    // space (xml:space="preserve" when it has any).
    void TextElement(std::string_view name, std::string_view text);
    // Already well-formed XML, written as it is.
    void Raw(std::string_view xml);
    void End();
    // Start + text + End.
    void Leaf(std::string_view name, std::string_view text);
    // Sends what is buffered.
    void Flush();
    // DrawingML has no _xHHHH_ escapes: its texts lose characters XML cannot
    // carry instead.
    void SetDrawingText(bool drawing) { drawing_ = drawing; }

private:
    void CloseStartTag();
    void Put(std::string_view s) { buffer_.append(s); if (buffer_.size() >= kFlushAt) Flush(); }
    static constexpr std::size_t kFlushAt = 1 << 18;
    ByteSink& sink_;
    std::string buffer_;
    std::vector<std::string> open_;
    bool inStartTag_ = false;
    bool drawing_ = false;
};

// Escapes a text for element content or attribute values (quotes too);
// `escapes` writes characters XML cannot carry as _xHHHH_.
void AppendEscaped(std::string& out, std::string_view text, bool attribute, bool escapes = true);

// Collects a part in memory (small parts, or parts written before they are
// known to be needed).
class StringSink : public ByteSink {
public:
    void Write(const char* data, std::size_t size) override { text.append(data, size); }
    std::string text;
};

} // namespace qel::xlsx::detail
