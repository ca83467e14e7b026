#include "qel/reserve.h"

#include <atomic>
#include <cstdlib>

namespace qel {

namespace {

// The room, and how many Uses are running (they nest: an edit within an
// edit). The room is given up from any thread: Qt paints on helper threads
// while the main thread's painting runs on it.
std::atomic<void*> g_room = nullptr;
int g_uses = 0;

// The new-handler while work runs on the room: gives it up once; with none
// left the allocation fails as it would have.
void GiveUpRoom() {
    void* room = g_room.exchange(nullptr);
    if (!room) throw std::bad_alloc();
    std::free(room);
}

} // namespace

Reserve::Use::Use() noexcept {
    // malloc, not new: taking the room must not itself fail in the
    // allocator's way, nor ask a handler.
    if (!g_room.load()) g_room.store(std::malloc(kRoom));
    before_ = ++g_uses == 1 ? std::set_new_handler(&GiveUpRoom) : std::get_new_handler();
}

Reserve::Use::~Use() {
    if (--g_uses == 0) std::set_new_handler(before_);
}

bool Reserve::Kept() noexcept {
    return g_room.load() != nullptr;
}

void Reserve::LetGo() noexcept {
    std::free(g_room.exchange(nullptr));
}

} // namespace qel
