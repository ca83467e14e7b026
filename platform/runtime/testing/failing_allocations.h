// Allocations made to fail as an allocator out of memory fails them: the
// tests' way onto the paths a command takes when memory runs out. A test
// program that links qel_failing_allocations has every `operator new` pass
// through here; while an AllocationCount lives, the allocations of the thread
// that made it are counted, and the one it names fails: the new-handler is
// called first, as the standard allocator calls it, then std::bad_alloc is
// thrown. Outside a count an allocation costs one thread-local test more.
// With QEL_OOM_TRACE set, the stack of the allocation that fails goes to
// standard error.
#pragma once

namespace qel::testing {

// Whose allocations a count takes.
enum class Callers {
    // The program's own code and the standard library working for it. Qt's
    // widget libraries are built without unwinding support: an allocation
    // failing inside one of their functions leaves the object it was making
    // half made (registered with its parent) whatever the caller does, so
    // those are left to succeed.
    Own,
    // Every allocation, Qt's own included.
    All,
};

class AllocationCount {
public:
    // Counts from now on; with `failAt` n > 0, the nth allocation counted
    // fails, once. One count at a time.
    explicit AllocationCount(long failAt = 0, Callers callers = Callers::Own);
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // The allocations counted so far.
    long Counted() const;
    // Whether the allocation to fail was reached and failed.
    bool Failed() const;

    // The test's own work inside a count (answering a dialog the command
    // opened) is not counted while a Pause lives.
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
    };
};

// One allocation of a test's own, made through operator new and given back:
// true when it was made, false when it failed (std::bad_alloc). An object
// that a new-expression makes and nothing reads may be left out by the
// optimiser, its operator new with it, so a count would meet none; a call of
// operator new itself may not be left out.
bool AllocateOne();

// How a process of a test's own ended: by a signal (SIGALRM where it waited
// past its time) or with an exit status.
struct ProcessEnd {
    bool signalled = false;
    int code = 0; // the signal, or the exit status
};

// Runs `child` in a process forked for it, which ends with what `child`
// returns unless it ends the process first; a process still running after
// `seconds` is ended by SIGALRM. A point where Qt itself cannot go on ends
// its process, so each such point runs in one of its own.
ProcessEnd InItsOwnProcess(int (*child)(void*), void* context, unsigned seconds = 10);
template <class F> ProcessEnd InItsOwnProcess(F&& child, unsigned seconds = 10) {
    return InItsOwnProcess([](void* f) { return (*static_cast<F*>(f))(); }, &child, seconds);
}

} // namespace qel::testing
