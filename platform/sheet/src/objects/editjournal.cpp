/*
 * Holds functions that put parts of a workbook back, each keyed by sheet and part address, and
 * runs them newest first to restore an earlier state. The engine's edits point at the current
 * journal, which a JournalScope installs for its lifetime before putting the former one back.
 * Beside it they map a sheet that came back to the deleted one it replaces.
 */
#include "qel/sheet/editjournal.h"

#include "engine.h"

#include <algorithm>
#include <utility>

namespace qelxl {

void EditJournal::Keep(const Worksheet* sheet, const void* part, Put put) {
    // The first function kept for a part wins, so a later Keep cannot replace the earliest state.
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
    return book.GetEngine().edits.journal;
}

void BringsBack(Worksheet& now, const Worksheet& deleted) {
    detail::Edits& edits = now.Parent().GetEngine().edits;
    edits.broughtBack[&now] = &deleted;
    // The edits counted for the deleted sheet are the new one's.
    if (auto it = edits.sheetEdits.find(deleted.Id()); it != edits.sheetEdits.end())
        edits.sheetEdits[now.Id()] = it->second;
}

bool StandsFor(const Worksheet& ws, const Worksheet* sheet) {
    const auto& back = ws.Parent().GetEngine().edits.broughtBack;
    // Follows the chain: if C brought back B and B brought back A, C stands for all three.
    for (const Worksheet* at = &ws; at;) {
        if (at == sheet) return true;
        auto it = back.find(at);
        at = it == back.end() ? nullptr : it->second;
    }
    return false;
}

void KeepWorkbookParts(Workbook& book) {
    EditJournal* journal = JournalOf(book);
    if (!journal || book.Foreign().empty()) return;
    journal->Keep(nullptr, &book.Foreign(), [&book, old = book.Foreign()](Worksheet*) { book.Foreign() = old; });
}

JournalScope::JournalScope(Workbook& book, EditJournal& journal)
    : book_(book), before_(std::exchange(book.GetEngine().edits.journal, &journal)) {}

JournalScope::~JournalScope() {
    book_.GetEngine().edits.journal = before_;
}

} // namespace qelxl
