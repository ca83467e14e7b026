// Splits a text into fields at a separator string, lazily, dropping empty fields.
#pragma once

#include <string>
#include <vector>

namespace qelcommon {

inline constexpr long kErrStringSplitterFailure = 0x8004472D; // "CStringSplitter component failure"

class CStringSplitter {
public:
    // owner: the name the errors' source starts with.
    explicit CStringSplitter(std::string owner = "qelTavrin3") : owner_(std::move(owner)) {}

    void Init(std::string Text, std::string Separator);
    // The number of fields: 1 for an empty text or an empty separator, 0 for a
    // text made only of separators.
    long Count() const;
    // Field Index, 1 .. Count; any other index raises "CStringSplitter component failure".
    std::string Fields(long Index) const;

    void Separator(std::string separator);
    const std::string& Separator() const { return separator_; }
    void Text(std::string text);
    const std::string& Text() const { return text_; }

private:
    void split() const;
    std::string owner_;
    std::string text_;
    std::string separator_ = " ";
    mutable std::vector<std::string> fields_;
    mutable bool split_ = false;
};

} // namespace qelcommon
