#include "qel/sheet/editjournal.h"

#include "engine.h"

#include <algorithm>
#include <utility>

namespace qelxl {

void EditJournal::Keep(const Worksheet* sheet, const void* part, Put put) {
    if (Holds(sheet, part)) return;
    entries_.push_back({sheet, part, std::move(put)});
}

bool EditJournal::Holds(const Worksheet* sheet, const void* part) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.sheet == sheet && e.part == part; });
}

void EditJournal::Restore(const std::function<Worksheet*(const Worksheet*)>& live) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        it->put(it->sheet ? live(it->sheet) : nullptr);
}

EditJournal* JournalOf(Workbook& book) {
    return book.GetEngine().journal;
}

JournalScope::JournalScope(Workbook& book, EditJournal& journal)
    : book_(book), before_(std::exchange(book.GetEngine().journal, &journal)) {}

JournalScope::~JournalScope() {
    book_.GetEngine().journal = before_;
}

} // namespace qelxl
