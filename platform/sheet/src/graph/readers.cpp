// The readers of single cells (readers.h).
#include "graph/readers.h"

#include "qel/progress.h"

#include <algorithm>
#include <new>

namespace qelxl::detail {

namespace {

// Room in `list` for index `at`. The lists grow by a quarter, not twice over:
// a workbook of many formulas keeps far less unused room, for a few more
// copies while it is entered.
template <class T> void RoomFor(std::vector<T>& list, size_t at) {
    if (at < list.capacity()) return;
    list.reserve(std::max(at + 1, list.capacity() + list.capacity() / 4 + 64));
}

} // namespace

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
    // A million keys take a while: the edit under way is heard from.
    qel::Progress* heard = heard_ ? *heard_ : nullptr;
    constexpr size_t kBeat = 65536;
    size_t moved = 0;
    for (const Slot& s : slots_) {
        if (heard && ++moved % kBeat == 0) heard->StillGoing();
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
    RoomFor(nodes_, nodes_.size());
    nodes_.push_back(Node{reader, kNone, stamp});
    return static_cast<uint32_t>(nodes_.size() - 1);
}

void CellReaders::Add(uint64_t key, int reader) {
    if (!Known(reader)) {
        std::vector<ReaderState>& states = reader >= 0 ? formulaStates_ : nodeStates_;
        const size_t at = reader >= 0 ? static_cast<size_t>(reader) : static_cast<size_t>(~reader);
        RoomFor(states, at);
        states.resize(at + 1);
    }
    const uint32_t stamp = StateOf(reader).stamp;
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
            ++StateOf(reader).entries;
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
    ++StateOf(reader).entries;
    ++live_;
}

size_t CellReaders::Remove(int reader) {
    if (!Known(reader) || StateOf(reader).entries == 0) return 0;
    size_t steps = 0;
    // A stamp that comes round again must find none of the reader's old entries.
    if (StateOf(reader).stamp == ~uint32_t{0}) steps += DropStale();
    ReaderState& state = StateOf(reader);
    ++state.stamp;
    live_ -= state.entries;
    stale_ += state.entries;
    state.entries = 0;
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
    if (!s) return 0;
    if (stale_) return Unlink(*s, &out);
    // No reader has left since the last drop: every entry is live, and the
    // list is read as it stands.
    const size_t before = out.size();
    uint32_t last = lastNode_;
    size_t jumps = 0;
    for (uint32_t n = s->head; n != kNone; n = nodes_[n].next) {
        jumps += n != last + 1 ? 1 : 0;
        last = n;
        out.push_back(nodes_[n].reader);
    }
    jumps_ += jumps;
    lastNode_ = last;
    return out.size() - before;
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
    formulaStates_.clear();
    nodeStates_.clear();
    live_ = stale_ = 0;
}

} // namespace qelxl::detail
