// Memory kept back for work that must not stop halfway. Some work cannot be
// undone once it has begun to change what it works on (the steps of a
// structural edit after its checks): it is done under a Reserve::Use, and an
// allocation in it that finds no memory first frees the room kept back, as
// the allocator lets its new-handler do, and is made from that. The room is
// taken again before the next such work, when memory allows; work begun
// without it, or that needs more, fails as any allocation does.
#pragma once

#include <cstddef>
#include <new>

namespace qel {

class Reserve {
public:
    // Room enough for the allocations that follow a structural edit of a
    // large sheet (a few thousand formulas entered again, their areas).
    static constexpr std::size_t kRoom = std::size_t{8} << 20;

    class Use {
    public:
        Use() noexcept;
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        std::new_handler before_;
    };

    // Whether room is kept back now (it is, unless work used it up since and
    // memory did not allow taking it again).
    static bool Kept() noexcept;

    // Lets the room go for good: the program is ending for want of memory and
    // has last work to do (its recovery copies) before it ends.
    static void LetGo() noexcept;
};

} // namespace qel
