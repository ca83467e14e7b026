/*
 * Passes undo steps to the open detail::Record and lets a caller undo them or walk the cells they
 * cover. Recorded hands a record, or null, to the scope object it owns for its lifetime. KeepPart
 * and KeepUndo look up the open record on each call and do nothing when there is none, so editing
 * code can call them unconditionally.
 */
#include "qel/sheet/editrecord.h"

#include "engine.h"
#include "store/record.h"

#include <utility>

namespace qelxl {

using detail::Record;

EditRecord::EditRecord() : record_(std::make_unique<Record>()) {}
EditRecord::~EditRecord() = default;

bool EditRecord::Empty() const {
    return record_->Empty();
}

long EditRecord::Cells() const {
    return record_->Cells();
}

void EditRecord::SetLimit(long cells) {
    record_->SetLimit(cells);
}

bool EditRecord::Over() const {
    return record_->Over();
}

void EditRecord::Undo() {
    record_->Undo();
}

void EditRecord::ForEachCell(const std::function<void(Worksheet&, long, long)>& f) const {
    // Cells come store by store: each store's sheet is asked for once a run.
    const void* last = nullptr;
    Worksheet* standing = nullptr;
    record_->ForEachCell([&](const void* store, long row, long col) {
        if (store != last) {
            last = store;
            standing = static_cast<const detail::SheetStore*>(store)->sheet;
            // A deleted sheet becomes null here, so the rest of its run is skipped without asking
            // again.
            if (standing && standing->Deleted()) standing = nullptr;
        }
        if (standing) f(*standing, row, col);
    });
}

void EditRecord::ForEachCell(const std::function<void(Worksheet&, long, long)>& f,
                             const std::function<bool(Worksheet&, const Area&)>& covered) const {
    const void* last = nullptr;
    Worksheet* standing = nullptr;
    // Both callbacks share this lookup, so going from a store's cells to its areas does not ask
    // for the sheet twice.
    auto sheetOf = [&](const void* store) {
        if (store != last) {
            last = store;
            standing = static_cast<const detail::SheetStore*>(store)->sheet;
            if (standing && standing->Deleted()) standing = nullptr;
        }
        return standing;
    };
    record_->ForEachCellOutside(
        [&](const void* store, long row, long col) {
            if (Worksheet* ws = sheetOf(store)) f(*ws, row, col);
        },
        [&](const void* store, long row1, long col1, long row2, long col2) {
            // A deleted sheet's cells are passed over all the same.
            Worksheet* ws = sheetOf(store);
            return !ws || covered(*ws, Area{row1, col1, row2, col2});
        });
}

Recorded::Recorded(EditRecord* record)
    : scope_(std::make_unique<detail::Recording>(record ? record->record_.get() : nullptr)) {}

Recorded::~Recorded() = default;

bool EditRecorded() {
    return Record::Open() != nullptr;
}

void KeepPart(const void* part, const std::function<std::function<void()>()>& take) {
    if (Record* record = Record::Open()) record->Keep(part, take);
}

void KeepUndo(std::function<void()> undo, long cells) {
    if (Record* record = Record::Open()) record->Add(std::move(undo), cells);
}

void KeepWorkbookParts(Workbook& book) {
    KeepPart(&book.Foreign(), [&book] {
        return [&book, was = book.Foreign()] {
            // Runs during undo. The current parts are kept before they are overwritten, so that an
            // open record can reverse the step; after the assignment only the old value would be
            // left to keep.
            KeepWorkbookParts(book);
            book.Foreign() = was;
        };
    });
}

} // namespace qelxl
