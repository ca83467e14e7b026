// The tests' allocations that fail as when memory runs out: the count takes
// this thread's allocations only, the one named fails once, and the
// new-handler gets its chance first, as with the standard allocator.
#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

namespace {

using qel::testing::AllocationCount;

// Three allocations, each noted in `made` (its room taken before the count):
// true for one made.
void ThreeAllocations(std::vector<bool>& made) {
    for (int i = 0; i < 3; ++i)
        made.push_back(qel::testing::AllocateOne());
}

TEST(FailingAllocations, TheNamedAllocationFailsOnceAndTheOthersAreMade) {
    struct Case {
        long failAt;
        std::vector<bool> made;
        bool failed;
    };
    const Case cases[] = {
        {0, {true, true, true}, false},
        {1, {false, true, true}, true},
        {2, {true, false, true}, true},
        {3, {true, true, false}, true},
        {4, {true, true, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        std::vector<bool> made;
        made.reserve(3);
        long counted = 0;
        bool failed = false;
        {
            AllocationCount count(c.failAt);
            ThreeAllocations(made);
            counted = count.Counted();
            failed = count.Failed();
        }
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(counted, 3);
        EXPECT_EQ(failed, c.failed);
    }
}

TEST(FailingAllocations, TheNewHandlerIsAskedFirstAndMayMakeRoom) {
    static int asked = 0;
    asked = 0;
    const std::new_handler before = std::set_new_handler([] { ++asked; });
    std::vector<bool> made;
    made.reserve(3);
    {
        AllocationCount count(2);
        ThreeAllocations(made);
    }
    std::set_new_handler(before);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(made, (std::vector<bool>{true, true, true})) << "the handler's room was not used";
}

TEST(FailingAllocations, NothrowAllocationsReturnNothingInstead) {
    int* p = nullptr;
    {
        AllocationCount count(1);
        // Called, not a new-expression, so that the optimiser keeps it.
        p = static_cast<int*>(::operator new(sizeof(int), std::nothrow));
    }
    EXPECT_EQ(p, nullptr);
    ::operator delete(p);
}

TEST(FailingAllocations, OtherThreadsAreNeitherCountedNorFailed) {
    std::atomic<int> stage{0};
    bool made = false;
    std::thread other([&] {
        while (stage.load() != 1)
            std::this_thread::yield();
        made = qel::testing::AllocateOne();
        stage = 2;
    });
    long counted = 0;
    {
        AllocationCount count(1);
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        counted = count.Counted();
    }
    other.join();
    EXPECT_TRUE(made);
    EXPECT_EQ(counted, 0);
}

} // namespace
