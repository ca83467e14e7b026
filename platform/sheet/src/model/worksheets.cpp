// Worksheets: a workbook's sheets by index and by name.
#include "model/model.h"

namespace qelxl {

using namespace detail;

long Worksheets::Count() const {
    return static_cast<long>(book_->sheets_.size());
}

Worksheet& Worksheets::Item(long index) const {
    // Indexes start at 1, so both 0 and Count() + 1 raise the subscript error before the vector is
    // touched.
    if (index < 1 || index > Count()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return *book_->sheets_[static_cast<size_t>(index - 1)];
}

// Compares without case and gives null for no match, where Item raises an error instead.
Worksheet* Worksheets::Find(std::string_view name) const {
    for (auto& s : book_->sheets_)
        if (EqualsNoCase(s->GetName(), name)) return s.get();
    return nullptr;
}

Worksheet& Worksheets::Item(std::string_view name) const {
    if (Worksheet* ws = Find(name)) return *ws;
    qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
}

} // namespace qelxl
