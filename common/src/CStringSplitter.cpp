/*
 * Splits a text at a separator into non-empty fields, on demand. Setting a text or separator only
 * marks the fields as stale; the next count or field access splits once and keeps the list for
 * later calls.
 */
#include "common/CStringSplitter.h"

#include "qel/error.h"

namespace qelcommon {

void CStringSplitter::Init(std::string Text, std::string Separator) {
    text_ = std::move(Text);
    separator_ = std::move(Separator);
    split_ = false;
}

void CStringSplitter::Separator(std::string separator) {
    separator_ = std::move(separator);
    split_ = false;
}

void CStringSplitter::Text(std::string text) {
    text_ = std::move(text);
    split_ = false;
}

void CStringSplitter::split() const {
    if (split_) return;
    fields_.clear();
    // Without a text or a separator the whole text is the one field, so even an empty text counts
    // 1.
    if (text_.empty() || separator_.empty()) {
        fields_.push_back(text_);
    } else {
        // The text with one separator behind it, so the last field ends like the others.
        const std::string t = text_ + separator_;
        std::size_t start = 0;
        for (std::size_t at = t.find(separator_); at != std::string::npos; at = t.find(separator_, start)) {
            // Empty fields are dropped: "a,,b" split at "," gives a and b, and "," alone gives
            // none.
            if (at > start) fields_.push_back(t.substr(start, at - start));
            start = at + separator_.size();
        }
    }
    split_ = true;
}

long CStringSplitter::Count() const {
    split();
    return static_cast<long>(fields_.size());
}

std::string CStringSplitter::Fields(long Index) const {
    split();
    if (Index < 1 || Index > static_cast<long>(fields_.size()))
        qel::Raise(kErrStringSplitterFailure, owner_ + ".CStringSplitter",
                   "CStringSplitter component failure");
    return fields_[static_cast<std::size_t>(Index - 1)];
}

} // namespace qelcommon
