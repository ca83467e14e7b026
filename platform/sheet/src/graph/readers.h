// The readers of single cells: for each cell key (graph.h) the formulas that
// read the cell, in the order they started to. An open-addressing table of
// keys holds the ends of each key's list; the lists live in one pool of nodes,
// so entering a formula allocates nothing per cell and a key costs 16 bytes.
// A reader leaves every list at once: its entries carry the reader's stamp
// of when they were made, and taking it out moves the stamp on, so that many
// formulas reading one cell leave it without walking its list once each. The
// stale entries are dropped all together once there are as many as live ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qel {
class Progress;
}

namespace qelxl::detail {

class CellReaders {
public:
    CellReaders() = default;
    // `heard` hears that a long growth of the table goes on.
    explicit CellReaders(qel::Progress* const& heard) : heard_(&heard) {}
    CellReaders(const CellReaders&) = delete;
    CellReaders& operator=(const CellReaders&) = delete;

    // Adds `reader` to the readers of `key` unless it is already the last one.
    void Add(uint64_t key, int reader);
    // Takes `reader` out of the readers of every key. Returns the entries it
    // went through: those of the stale ones it dropped, when it dropped them.
    size_t Remove(int reader);
    // Calls f(reader) for the readers of `key`, oldest first. Returns the
    // entries it went through.
    template <class F> size_t ForEach(uint64_t key, F&& f) const {
        const Slot* s = Find(key);
        size_t steps = 0;
        for (uint32_t n = s ? s->head : kNone; n != kNone; n = nodes_[n].next, ++steps)
            if (Live(nodes_[n])) f(nodes_[n].reader);
        return steps;
    }
    // Appends the readers of `key` to `out`, oldest first, and drops the
    // stale entries it meets, so that a cell most of whose readers left is
    // gone through once, not at every change. Returns the entries it went through.
    size_t Take(uint64_t key, std::vector<int>& out);
    // Calls f(key, reader) for every reader of the keys wanted(key) accepts;
    // the lists of the others are not gone through. Returns the entries it
    // went through.
    template <class W, class F> size_t ForEachEntry(W&& wanted, F&& f) const {
        size_t steps = 0;
        for (const Slot& s : slots_)
            if (s.key != kEmpty && s.key != kGone && wanted(s.key))
                for (uint32_t n = s.head; n != kNone; n = nodes_[n].next, ++steps)
                    if (Live(nodes_[n])) f(s.key, nodes_[n].reader);
        return steps;
    }
    // Keys with readers, and (until they are dropped) keys whose readers all left.
    size_t Keys() const { return keys_; }
    // Whether a key of the column (the key's sheet and column bits) may have
    // readers: a block written where no formula reads needs no look-up a cell.
    bool ColumnRead(uint64_t key) const {
        const auto [sheet, col] = ColumnOf(key);
        return sheet < columnKeys_.size() && col < columnKeys_[sheet].size() && columnKeys_[sheet][col] != 0;
    }
    // Entries Take went to that were not the one after the entry it went to
    // before (each likely a line of memory more), for the cost tests.
    size_t Jumps() const { return jumps_; }
    // Bytes of the entries and of their readers' stamps, room for more
    // included, for the cost tests.
    size_t EntryBytes() const {
        return nodes_.capacity() * sizeof(Node) +
               (formulaStates_.capacity() + nodeStates_.capacity()) * sizeof(ReaderState);
    }
    void Clear();

private:
    static constexpr uint64_t kEmpty = 0;           // no cell has key 0: sheet ids start at 1
    static constexpr uint64_t kGone = ~uint64_t{0}; // a removed key; probing goes on past it
    static constexpr uint32_t kNone = ~uint32_t{0};
    struct Slot {
        uint64_t key = kEmpty;
        uint32_t head = kNone, tail = kNone;
    };
    struct Node {
        int reader;
        uint32_t next;
        uint32_t stamp; // the reader's stamp when the entry was made
    };
    // Eight cells down a column (a key's row starts at bit 15) share one run
    // of slots, so that walking down a column touches few lines of memory
    // however large the table.
    static size_t Hash(uint64_t key) {
        constexpr uint64_t kRowsTogether = uint64_t{7} << 15;
        uint64_t h = (key & ~kRowsTogether) * 0x9E3779B97F4A7C15ull;
        return (static_cast<size_t>(h ^ (h >> 29)) & ~size_t{7}) | static_cast<size_t>((key >> 15) & 7);
    }
    // A reader's stamp now and how many live entries it has.
    struct ReaderState {
        uint32_t stamp = 0, entries = 0;
    };
    // Formulas (0 and up) and range nodes (below 0) each have a list of their
    // own: a workbook whose cells are read by range nodes alone keeps no room
    // for formulas.
    const ReaderState& StateOf(int reader) const {
        return reader >= 0 ? formulaStates_[static_cast<size_t>(reader)]
                           : nodeStates_[static_cast<size_t>(~reader)];
    }
    ReaderState& StateOf(int reader) { return const_cast<ReaderState&>(std::as_const(*this).StateOf(reader)); }
    bool Known(int reader) const {
        return reader >= 0 ? static_cast<size_t>(reader) < formulaStates_.size()
                           : static_cast<size_t>(~reader) < nodeStates_.size();
    }
    bool Live(const Node& n) const { return StateOf(n.reader).stamp == n.stamp; }
    const Slot* Find(uint64_t key) const;
    Slot* Find(uint64_t key) { return const_cast<Slot*>(std::as_const(*this).Find(key)); }
    void Grow();
    uint32_t NewNode(int reader, uint32_t stamp);
    // Drops the stale entries of a key's list, appending the live readers to
    // `live` when given; a key left without entries is removed.
    size_t Unlink(Slot& s, std::vector<int>* live);
    size_t DropStale();
    static std::pair<size_t, size_t> ColumnOf(uint64_t key) {
        return {static_cast<size_t>(key >> 36), static_cast<size_t>(key & 0x7fff)};
    }
    void CountKey(uint64_t key, bool added);
    std::vector<Slot> slots_; // a power of two, at most half full (removed keys counted)
    std::vector<Node> nodes_;
    uint32_t freeNodes_ = kNone;
    size_t keys_ = 0, used_ = 0; // keys with entries; live and removed slots
    std::vector<ReaderState> formulaStates_, nodeStates_;
    size_t live_ = 0, stale_ = 0; // entries
    // By sheet and physical column: keys in the table.
    std::vector<std::vector<uint32_t>> columnKeys_;
    size_t jumps_ = 0;
    uint32_t lastNode_ = kNone;
    qel::Progress* const* heard_ = nullptr;
};

} // namespace qelxl::detail
