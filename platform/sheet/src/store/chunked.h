// A list that grows a chunk at a time. Past its first chunk, growing moves
// nothing already in it: a list of a million entries grows without the pause,
// and the second copy in memory, of a doubling, and holds at most its last
// chunk's room unused. The first chunk starts small and doubles, so that a
// short list costs little.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace qelxl::detail {

template <class T, int kChunkBits = 12> class Chunked {
public:
    static constexpr size_t kChunk = size_t{1} << kChunkBits;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    const T& operator[](size_t i) const { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    T& back() { return chunks_.back().back(); }

    // Room for one more: the next emplace_back allocates nothing, so that
    // what is moved into it cannot be lost to a failed allocation.
    void RoomForOne() {
        if (!chunks_.empty() && chunks_.back().size() < chunks_.back().capacity()) return;
        if (chunks_.empty() || chunks_.back().size() == kChunk) {
            std::vector<T> next;
            next.reserve(chunks_.empty() ? std::min<size_t>(16, kChunk) : kChunk);
            chunks_.push_back(std::move(next));
        } else {
            chunks_.back().reserve(std::min(kChunk, 2 * chunks_.back().capacity()));
        }
    }
    template <class... Args> T& emplace_back(Args&&... args) {
        RoomForOne();
        T& added = chunks_.back().emplace_back(std::forward<Args>(args)...);
        ++size_;
        return added;
    }
    // The last chunk's unused room let go: at most a chunk moved.
    void ShrinkToFit() {
        if (!chunks_.empty()) chunks_.back().shrink_to_fit();
        chunks_.shrink_to_fit();
    }
private:
    std::vector<std::vector<T>> chunks_; // all full but the last
    size_t size_ = 0;
};

} // namespace qelxl::detail
