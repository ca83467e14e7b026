#include "store/record.h"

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
}

void Record::Add(std::function<void()> undo, long cells) {
    if (over_) return;
    entries_.push_back(std::make_unique<Closure>(std::move(undo)));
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
    written_.clear();
}

void Record::Keep(const void* part, const std::function<std::function<void()>()>& take) {
    if (over_ || !parts_.insert(part).second) return;
    Add(take());
}

bool Record::FirstWrite(const void* store, long row, long col) {
    return !over_ && written_.insert(Place{store, row, col}).second;
}

void Record::Undo() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        (*it)->Undo();
}

Recording::Recording(Record* record) : before_(std::exchange(open, record)) {}

Recording::~Recording() {
    open = before_;
}

} // namespace qelxl::detail
