/*
 * Gathers undo entries while an edit runs and writes them back in reverse. Recording sets which
 * record is open, and writes find it through Record::Open and add entries. Keep and the Places set
 * turn away what is already held. Once the counted cells pass the limit, LetGo empties the record
 * for good.
 */
#include "store/record.h"

#include <algorithm>
#include <utility>

namespace qelxl::detail {

namespace {
// Edits are made on one thread, one at a time.
Record* open = nullptr;
} // namespace

Record::~Record() {
    // The last first, as they were made: an entry may hold what an earlier
    // one points at.
    while (!entries_.empty())
        entries_.pop_back();
}

Record* Record::Open() {
    return open;
}

namespace {
class Closure final : public RecordEntry {
public:
    explicit Closure(std::function<void()> undo) : undo_(std::move(undo)) {}
    void Undo() override { undo_(); }

private:
    std::function<void()> undo_;
};
} // namespace

void Record::Add(std::unique_ptr<RecordEntry> entry) {
    if (over_) return;
    entries_.push_back(std::move(entry));
    joinable_ = true;
}

void Record::Add(std::function<void()> undo, long cells) {
    if (over_) return;
    entries_.push_back(std::make_unique<Closure>(std::move(undo)));
    joinable_ = true;
    // Counted after the entry is in, so that LetGo drops it too when it passes the limit.
    Count(cells);
}

void Record::Count(long cells) {
    cells_ += cells;
    if (cells_ > limit_) LetGo();
}

void Record::LetGo() {
    over_ = true;
    while (!entries_.empty())
        entries_.pop_back();
    parts_.clear();
    written_.Clear();
}

void Record::Closed() {
    // Kept again should the record open again: the later copy is undone
    // first, the first one last.
    written_.Clear();
    joinable_ = false;
    for (auto& e : entries_)
        e->Closed();
}

void Record::Keep(const void* part, const std::function<std::function<void()>()>& take) {
    // The insert fails for a part already held, so take() runs once per part; Closed leaves parts_
    // alone, so this holds if the record opens again.
    if (over_ || !parts_.insert(part).second) return;
    Add(take());
}

void Record::Expect(long cells) {
    if (over_ || cells <= 0) return;
    written_.Reserve(static_cast<size_t>(std::min(cells, limit_)));
}

namespace {
size_t Slot(uint64_t key, size_t mask) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}
} // namespace

bool Record::Places::InsertByTable(const void* store, long row, long col) {
    // A place beyond the packed range is kept each time: a second copy undone
    // first does no harm.
    if (row < 0 || col < 0 || row >= (1L << kRowBits) || col >= (1L << kColBits)) return true;
    if (store != lastStore_) {
        auto it = std::find(stores_.begin(), stores_.end(), store);
        if (it == stores_.end()) it = stores_.insert(stores_.end(), store);
        lastStore_ = store;
        // Numbered from 1, so that no key is 0, the mark of a free slot.
        lastTag_ = static_cast<uint64_t>(it - stores_.begin() + 1) << (kColBits + kRowBits - kStripBits);
    }
    // Row 130, column 5 of the first store is in strip 130 >> 6 = 2: the key is (1 << 30) | (2 <<
    // 15) | 5, the bit 130 & 63 = 2.
    const uint64_t key =
        lastTag_ | (static_cast<uint64_t>(row >> kStripBits) << kColBits) | static_cast<uint64_t>(col);
    const uint64_t bit = uint64_t{1} << (row & ((1 << kStripBits) - 1));
    size_t& recent = recent_[static_cast<size_t>(col) & 7];
    Strip* strip = recent ? &slots_[recent - 1] : nullptr;
    if (!strip || strip->key != key) {
        // At most half the slots fill, so the probe below is sure to end at a free one. Growing
        // comes first because it moves the strips.
        if ((used_ + 1) * 2 > slots_.size()) Grow(std::max<size_t>(64, slots_.size() * 2));
        ++lines_;
        const size_t mask = slots_.size() - 1;
        size_t i = Slot(key, mask);
        while (slots_[i].key != key && slots_[i].key != 0)
            i = (i + 1) & mask;
        strip = &slots_[i];
        if (strip->key == 0) {
            strip->key = key;
            ++used_;
        }
        recent = i + 1;
    }
    if (strip->rows & bit) return false;
    strip->rows |= bit;
    return true;
}

void Record::Places::Reserve(size_t places) {
    // Kept places mostly come in blocks: a strip holds several of them.
    size_t size = std::max<size_t>(64, slots_.size());
    // For 8,000 places in an empty set, 1,000 strips are expected, and 64 doubles up to 2,048.
    while (size < (used_ + places / 8) * 2)
        size *= 2;
    if (size > slots_.size()) Grow(size);
}

void Record::Places::Grow(size_t size) {
    const std::vector<Strip> old = std::exchange(slots_, std::vector<Strip>(size));
    // The remembered slots were positions in the old table.
    recent_ = {};
    const size_t mask = slots_.size() - 1;
    for (const Strip& s : old) {
        if (!s.key) continue;
        size_t i = Slot(s.key, mask);
        while (slots_[i].key)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void Record::Places::Clear() {
    slots_ = {};
    used_ = 0;
    recent_ = {};
    stores_.clear();
    lastStore_ = nullptr;
}

void Record::Undo() {
    // The entries stay held. This record must not be the open one, since an entry added meanwhile
    // could invalidate the iterators.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        (*it)->Undo();
}

Recording::Recording(Record* record) : record_(record), before_(std::exchange(open, record)) {}

Recording::~Recording() {
    // A nested Recording of the same record leaves Closed to the outer one.
    if (record_ && record_ != before_) record_->Closed();
    open = before_;
}

} // namespace qelxl::detail
