// The test program's operator new and delete (every form the standard
// library and the sanitizers' runtime define, so that no block is allocated
// by one and freed by another), over malloc, with the count of
// failing_allocations.h.
#include "failing_allocations.h"

#include <execinfo.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace qel::testing {

namespace {

struct Count {
    long counted = 0;
    long failAt = 0;
    bool failed = false;
    Callers callers = Callers::Own;
    bool trace = false; // QEL_OOM_TRACE set: the failing allocation's stack goes to stderr
};

// The count of this thread, while one lives.
thread_local Count* tCount = nullptr;

// The code of Qt's libraries and of its plugins (the platform's, loaded as the
// application starts, and those loaded later), as address ranges, read again
// as each count starts.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>>& QtCode() {
    static std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
    return ranges;
}

void ReadQtCode() {
    QtCode().clear();
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (!info->dlpi_name || (!std::strstr(info->dlpi_name, "libQt6") && !std::strstr(info->dlpi_name, "/qt6/plugins/")))
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
                const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
                QtCode().emplace_back(start, start + ph.p_memsz);
            }
            return 0;
        },
        nullptr);
}

bool InQt(const void* caller) {
    const auto at = reinterpret_cast<std::uintptr_t>(caller);
    for (const auto& [start, end] : QtCode())
        if (at >= start && at < end) return true;
    return false;
}

// Whether this allocation is the one to fail.
bool Fails(const void* caller) {
    Count* c = tCount;
    if (!c || (c->callers == Callers::Own && InQt(caller))) return false;
    if (++c->counted != c->failAt) return false;
    c->failed = true;
    if (c->trace) {
        // backtrace() allocates nothing once loaded; the count is ended meanwhile.
        tCount = nullptr;
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
        tCount = c;
    }
    return true;
}

// What the allocator does without memory: asks the new-handler to make some
// (false: there is none), or throws.
bool AskHandler(bool nothrow) {
    if (std::new_handler handler = std::get_new_handler()) {
        handler();
        return true;
    }
    if (nothrow) return false;
    throw std::bad_alloc();
}

void* Allocate(std::size_t size, std::size_t align, const void* caller, bool nothrow) {
    if (size == 0) size = 1;
    if (Fails(caller) && !AskHandler(nothrow)) return nullptr;
    for (;;) {
        void* p = nullptr;
        if (align <= alignof(std::max_align_t))
            p = std::malloc(size);
        else if (posix_memalign(&p, align, size) != 0)
            p = nullptr;
        if (p) return p;
        if (!AskHandler(nothrow)) return nullptr;
    }
}

} // namespace

AllocationCount::AllocationCount(long failAt, Callers callers) {
    if (callers == Callers::Own) ReadQtCode();
    static thread_local Count count;
    count = Count{0, failAt, false, callers, std::getenv("QEL_OOM_TRACE") != nullptr};
    tCount = &count;
}

AllocationCount::~AllocationCount() {
    tCount = nullptr;
}

long AllocationCount::Counted() const {
    return tCount ? tCount->counted : 0;
}

bool AllocationCount::Failed() const {
    return tCount && tCount->failed;
}

bool AllocateOne() {
    try {
        ::operator delete(::operator new(sizeof(int)));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

ProcessEnd InItsOwnProcess(int (*child)(void*), void* context, unsigned seconds) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {true, 0};
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(child(context));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WEXITSTATUS(status)};
}

namespace {
thread_local Count* tPaused = nullptr;
thread_local int tPauses = 0;
} // namespace

AllocationCount::Pause::Pause() {
    if (tPauses++ == 0) tPaused = std::exchange(tCount, nullptr);
}

AllocationCount::Pause::~Pause() {
    if (--tPauses == 0) tCount = std::exchange(tPaused, nullptr);
}

} // namespace qel::testing

using qel::testing::Allocate;

// The return address names the code that asked for the block.
#define QEL_CALLER __builtin_return_address(0)

void* operator new(std::size_t size) {
    return Allocate(size, 0, QEL_CALLER, false);
}
void* operator new[](std::size_t size) {
    return Allocate(size, 0, QEL_CALLER, false);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0, QEL_CALLER, true);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0, QEL_CALLER, true);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return Allocate(size, static_cast<std::size_t>(align), QEL_CALLER, false);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return Allocate(size, static_cast<std::size_t>(align), QEL_CALLER, false);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, static_cast<std::size_t>(align), QEL_CALLER, true);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, static_cast<std::size_t>(align), QEL_CALLER, true);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
