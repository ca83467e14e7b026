// What the structural edits made while a journal is kept changed outside the
// cells, so that an undo can give every part back as it was rather than
// rebuild it by making the opposite edit (which would move references that
// the edit shrank, or leave #REF! where it cut).
//
// How a part that follows edits records itself: before it first rewrites
// anything of its own during an edit (a reference, an area, an anchor, a
// merged area, a list of them), it calls
//     if (EditJournal* j = JournalOf(book)) j->Keep(sheet, &part, put);
// where `sheet` is the worksheet whose objects hold the part (nullptr for the
// workbook's own), `&part` names it (only its first value in a journal is
// kept) and `put(live)` writes the value it has now back onto `live`, the
// worksheet standing for `sheet` when the journal is replayed (a deleted sheet
// an undo brought back is a new one). `put` must find the part through
// `live` (or the workbook), never through a pointer taken now. The undo puts
// the lines or sheets back through the engine first, then Restore writes
// every kept value over what that left.
#pragma once

#include <functional>
#include <vector>

namespace qelxl {

class Workbook;
class Worksheet;

class EditJournal {
public:
    using Put = std::function<void(Worksheet* live)>;

    // Keeps what `put` writes back, unless `part` of `sheet` is kept already.
    void Keep(const Worksheet* sheet, const void* part, Put put);
    bool Holds(const Worksheet* sheet, const void* part) const;
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    // Writes back what was kept, the last kept first; `live` maps a recorded
    // sheet to the one standing for it now.
    void Restore(const std::function<Worksheet*(const Worksheet*)>& live) const;

private:
    struct Entry {
        const Worksheet* sheet;
        const void* part;
        Put put;
    };
    std::vector<Entry> entries_;
};

// The journal the edits of `book` keep what they change in; nullptr when
// none is kept.
EditJournal* JournalOf(Workbook& book);

// Keeps what the workbook itself holds that edits may rewrite (what a file
// brought for the whole workbook), before an edit's followers run.
void KeepWorkbookParts(Workbook& book);

// A sheet an undo brought back in place of a deleted one stands for it: what
// a file brought for the deleted sheet is written for the new one.
void BringsBack(Worksheet& now, const Worksheet& deleted);
// Whether `ws` is `sheet`, or was brought back for it.
bool StandsFor(const Worksheet& ws, const Worksheet* sheet);

// While one lives, the structural edits of `book` keep what they change in
// `journal` (the one kept before comes back when it ends).
class JournalScope {
public:
    JournalScope(Workbook& book, EditJournal& journal);
    ~JournalScope();
    JournalScope(const JournalScope&) = delete;
    JournalScope& operator=(const JournalScope&) = delete;

private:
    Workbook& book_;
    EditJournal* before_;
};

} // namespace qelxl
