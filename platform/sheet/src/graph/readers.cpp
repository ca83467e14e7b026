// The readers of single cells (readers.h).
#include "graph/readers.h"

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
    // Room for the live keys at half the table, removed keys dropped.
    std::vector<Slot> old;
    old.swap(slots_);
    size_t size = 64;
    while (size < 2 * (keys_ + 1))
        size *= 2;
    slots_.assign(size, Slot{});
    const size_t mask = size - 1;
    for (const Slot& s : old) {
        if (s.key == kEmpty || s.key == kGone) continue;
        size_t i = Hash(s.key) & mask;
        while (slots_[i].key != kEmpty)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
    used_ = keys_;
}

uint32_t CellReaders::NewNode(int fid) {
    if (freeNodes_ != kNone) {
        uint32_t n = freeNodes_;
        freeNodes_ = nodes_[n].next;
        nodes_[n] = Node{fid, kNone};
        return n;
    }
    nodes_.push_back(Node{fid, kNone});
    return static_cast<uint32_t>(nodes_.size() - 1);
}

void CellReaders::Add(uint64_t key, int fid) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    Slot* gone = nullptr;
    size_t i = Hash(key) & mask;
    for (;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.key == key) {
            if (nodes_[s.tail].fid == fid) return;
            uint32_t n = NewNode(fid);
            nodes_[s.tail].next = n;
            s.tail = n;
            return;
        }
        if (s.key == kGone && !gone) gone = &s;
        if (s.key == kEmpty) break;
    }
    Slot& s = gone ? *gone : slots_[i];
    if (!gone) ++used_;
    ++keys_;
    uint32_t n = NewNode(fid);
    s = Slot{key, n, n};
}

void CellReaders::Remove(uint64_t key, int fid) {
    Slot* s = const_cast<Slot*>(Find(key));
    if (!s) return;
    uint32_t* link = &s->head;
    s->tail = kNone;
    while (*link != kNone) {
        uint32_t n = *link;
        if (nodes_[n].fid == fid) {
            *link = nodes_[n].next;
            nodes_[n].next = freeNodes_;
            freeNodes_ = n;
        } else {
            s->tail = n;
            link = &nodes_[n].next;
        }
    }
    if (s->head == kNone) {
        s->key = kGone;
        --keys_;
    }
}

void CellReaders::Clear() {
    slots_.clear();
    nodes_.clear();
    freeNodes_ = kNone;
    keys_ = used_ = 0;
}

} // namespace qelxl::detail
