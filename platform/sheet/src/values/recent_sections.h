// The last few format sections read, and what each read as.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace qelxl::detail {

// Each cell of a column shows through the same few sections: what they read
// as is kept for the cells after it rather than read again for each. A value
// handed out stays good until N other sections have been read.
template <class T, std::size_t N = 4>
class RecentSections {
public:
    template <class Read>
    const T& Get(std::string_view section, Read&& read) {
        for (Kept& k : kept_)
            if (k.valid && k.section == section) return k.value;
        Kept& k = kept_[next_];
        next_ = (next_ + 1) % N;
        // Left unfound should reading it run out of memory.
        k.valid = false;
        k.value = std::forward<Read>(read)(section);
        k.section = section;
        k.valid = true;
        return k.value;
    }

private:
    struct Kept {
        bool valid = false;
        std::string section;
        T value{};
    };
    std::array<Kept, N> kept_{};
    std::size_t next_ = 0;
};

} // namespace qelxl::detail
