// The readers of single cells (readers.h).
#include "graph/readers.h"

#include <algorithm>
#include <new>

namespace qelxl::detail {

const CellReaders::Slot* CellReaders::Find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.key == key) return &s;
        if (s.key == kEmpty) return nullptr;
    }
}

void CellReaders::Grow() {
    // Room for the live keys at half the table, removed keys dropped. The new
    // table is made before the old one goes: without memory, the old one stays.
    size_t size = 64;
    while (size < 2 * (keys_ + 1))
        size *= 2;
    std::vector<Slot> grown(size, Slot{});
    const size_t mask = size - 1;
    for (const Slot& s : slots_) {
        if (s.key == kEmpty || s.key == kGone) continue;
        size_t i = Hash(s.key) & mask;
        while (grown[i].key != kEmpty)
            i = (i + 1) & mask;
        grown[i] = s;
    }
    slots_.swap(grown);
    used_ = keys_;
}

uint32_t CellReaders::NewNode(int reader, uint32_t stamp) {
    if (freeNodes_ != kNone) {
        uint32_t n = freeNodes_;
        freeNodes_ = nodes_[n].next;
        nodes_[n] = Node{reader, kNone, stamp};
        return n;
    }
    nodes_.push_back(Node{reader, kNone, stamp});
    return static_cast<uint32_t>(nodes_.size() - 1);
}

void CellReaders::Add(uint64_t key, int reader) {
    const size_t at = Index(reader);
    if (at >= stamps_.size()) {
        // Both lists are read at one index: room for both first, so that
        // neither grows alone.
        for (auto* list : {&stamps_, &entries_})
            if (list->capacity() <= at) list->reserve(std::max(at + 1, 2 * list->capacity()));
        stamps_.resize(at + 1, 0);
        entries_.resize(at + 1, 0);
    }
    const uint32_t stamp = stamps_[at];
    if (2 * (used_ + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    Slot* gone = nullptr;
    size_t i = Hash(key) & mask;
    for (;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.key == key) {
            if (nodes_[s.tail].reader == reader && nodes_[s.tail].stamp == stamp) return;
            uint32_t n = NewNode(reader, stamp);
            nodes_[s.tail].next = n;
            s.tail = n;
            ++entries_[at];
            ++live_;
            return;
        }
        if (s.key == kGone && !gone) gone = &s;
        if (s.key == kEmpty) break;
    }
    Slot& s = gone ? *gone : slots_[i];
    uint32_t n = NewNode(reader, stamp);
    try {
        CountKey(key, true);
    } catch (...) {
        nodes_[n].next = freeNodes_;
        freeNodes_ = n;
        throw;
    }
    if (!gone) ++used_;
    ++keys_;
    s = Slot{key, n, n};
    ++entries_[at];
    ++live_;
}

size_t CellReaders::Remove(int reader) {
    const size_t at = Index(reader);
    if (at >= stamps_.size() || entries_[at] == 0) return 0;
    size_t steps = 0;
    // A stamp that comes round again must find none of the reader's old entries.
    if (stamps_[at] == ~uint32_t{0}) steps += DropStale();
    ++stamps_[at];
    live_ -= entries_[at];
    stale_ += entries_[at];
    entries_[at] = 0;
    if (stale_ > live_) steps += DropStale();
    return steps;
}

size_t CellReaders::Unlink(Slot& s, std::vector<int>* live) {
    size_t steps = 0;
    uint32_t* link = &s.head;
    // The tail is set once the walk is through: a list of readers that
    // finds no memory halfway leaves the key's list whole, its tail too.
    uint32_t tail = kNone;
    while (*link != kNone) {
        const uint32_t n = *link;
        ++steps;
        if (n != lastNode_ + 1) ++jumps_;
        lastNode_ = n;
        if (Live(nodes_[n])) {
            if (live) live->push_back(nodes_[n].reader);
            tail = n;
            link = &nodes_[n].next;
        } else {
            *link = nodes_[n].next;
            nodes_[n].next = freeNodes_;
            freeNodes_ = n;
            --stale_;
        }
    }
    s.tail = tail;
    if (s.head == kNone) {
        CountKey(s.key, false);
        s.key = kGone;
        --keys_;
    }
    return steps;
}

size_t CellReaders::Take(uint64_t key, std::vector<int>& out) {
    Slot* s = Find(key);
    return s ? Unlink(*s, &out) : 0;
}

size_t CellReaders::DropStale() {
    // The live entries are laid out again in the order of their keys' slots
    // and the freed ones let go: the readers of cells side by side lie side
    // by side, and the entries made next follow one another instead of
    // filling places freed all over the pool.
    std::vector<Node> kept;
    try {
        kept.reserve(live_);
    } catch (const std::bad_alloc&) {
        return 0; // the stale entries stay until a drop finds memory
    }
    size_t steps = 0;
    for (Slot& s : slots_) {
        if (s.key == kEmpty || s.key == kGone) continue;
        uint32_t head = kNone, tail = kNone;
        for (uint32_t n = s.head; n != kNone; n = nodes_[n].next, ++steps) {
            if (!Live(nodes_[n])) continue;
            const auto at = static_cast<uint32_t>(kept.size());
            kept.push_back(Node{nodes_[n].reader, kNone, nodes_[n].stamp});
            (tail == kNone ? head : kept[tail].next) = at;
            tail = at;
        }
        s.head = head;
        s.tail = tail;
        if (head == kNone) {
            CountKey(s.key, false);
            s.key = kGone;
            --keys_;
        }
    }
    nodes_.swap(kept);
    freeNodes_ = kNone;
    stale_ = 0;
    // A table left mostly empty is made again for the keys left, so that the
    // next drop walks no more slots than there are entries.
    if (slots_.size() > 8 * (keys_ + 8)) {
        try {
            Grow();
        } catch (const std::bad_alloc&) { // NOLINT(bugprone-empty-catch): the larger table serves as well
        }
    }
    return steps;
}

void CellReaders::CountKey(uint64_t key, bool added) {
    const auto [sheet, col] = ColumnOf(key);
    if (!added) {
        --columnKeys_[sheet][col];
        return;
    }
    if (sheet >= columnKeys_.size()) columnKeys_.resize(sheet + 1);
    std::vector<uint32_t>& cols = columnKeys_[sheet];
    if (col >= cols.size()) cols.resize(col + 1, 0);
    ++cols[col];
}

void CellReaders::Clear() {
    columnKeys_.clear();
    slots_.clear();
    nodes_.clear();
    freeNodes_ = kNone;
    keys_ = used_ = 0;
    stamps_.clear();
    entries_.clear();
    live_ = stale_ = 0;
}

} // namespace qelxl::detail
