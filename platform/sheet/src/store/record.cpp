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
    if (over_ || !parts_.insert(part).second) return;
    Add(take());
}

void Record::Expect(long cells) {
    if (over_ || cells <= 0) return;
    expected_ = cells;
    written_.Reserve(static_cast<size_t>(std::min(cells, limit_)));
}

bool Record::FirstWrite(const void* store, long row, long col) {
    return !over_ && written_.Insert(store, row, col);
}

namespace {
constexpr int kColBits = 15, kRowBits = 21; // up to 16,384 columns and 1,048,576 rows

// Eight rows of a column share one run of eight slots (a line of memory), so
// that keeping a column's cells one after another touches a line per eight
// cells, not one each, however large the set.
size_t Slot(uint64_t key, size_t mask) {
    constexpr uint64_t kRowsTogether = uint64_t{7} << kColBits;
    const size_t run = static_cast<size_t>(((key & ~kRowsTogether) * 0x9E3779B97F4A7C15ull) >> 20) & ~size_t{7};
    return (run | static_cast<size_t>((key >> kColBits) & 7)) & mask;
}
} // namespace

bool Record::Places::Insert(const void* store, long row, long col) {
    // A place beyond the packed range is kept each time: a second copy undone
    // first does no harm.
    if (row < 0 || col < 0 || row >= (1L << kRowBits) || col >= (1L << kColBits)) return true;
    if (store != lastStore_) {
        auto it = std::find(stores_.begin(), stores_.end(), store);
        if (it == stores_.end()) it = stores_.insert(stores_.end(), store);
        lastStore_ = store;
        lastTag_ = static_cast<uint64_t>(it - stores_.begin() + 1) << (kColBits + kRowBits);
    }
    const uint64_t key = lastTag_ | (static_cast<uint64_t>(row) << kColBits) | static_cast<uint64_t>(col);
    if ((used_ + 1) * 2 > slots_.size()) Grow(std::max<size_t>(64, slots_.size() * 2));
    const size_t mask = slots_.size() - 1;
    const size_t first = Slot(key, mask);
    if (first / 8 != lastLine_) ++lines_;
    lastLine_ = first / 8;
    for (size_t i = first;; i = (i + 1) & mask) {
        if (slots_[i] == key) return false;
        if (slots_[i] == 0) {
            slots_[i] = key;
            ++used_;
            return true;
        }
    }
}

void Record::Places::Reserve(size_t places) {
    size_t size = std::max<size_t>(64, slots_.size());
    while (size < (used_ + places) * 2)
        size *= 2;
    if (size > slots_.size()) Grow(size);
}

void Record::Places::Grow(size_t size) {
    const std::vector<uint64_t> old = std::exchange(slots_, std::vector<uint64_t>(size));
    lastLine_ = ~size_t{0};
    const size_t mask = slots_.size() - 1;
    for (uint64_t key : old) {
        if (!key) continue;
        size_t i = Slot(key, mask);
        while (slots_[i])
            i = (i + 1) & mask;
        slots_[i] = key;
    }
}

void Record::Places::Clear() {
    slots_ = {};
    used_ = 0;
    lastLine_ = ~size_t{0};
    stores_.clear();
    lastStore_ = nullptr;
}

void Record::Undo() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        (*it)->Undo();
}

Recording::Recording(Record* record) : record_(record), before_(std::exchange(open, record)) {}

Recording::~Recording() {
    if (record_ && record_ != before_) record_->Closed();
    open = before_;
}

} // namespace qelxl::detail
