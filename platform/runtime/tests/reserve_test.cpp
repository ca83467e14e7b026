// Work under a Reserve::Use goes on when memory runs out once: the room kept
// back is given up for it. Room used up is taken again by the next Use; twice
// out of memory in one Use fails as any allocation does.
#include "qel/reserve.h"

#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

using qel::testing::AllocationCount;

// Whether one allocation, the count's first, is made.
bool Made() {
    try {
        return std::make_unique<int>(1) != nullptr;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

TEST(Reserve, WorkUnderAUseGoesOnWhenMemoryRunsOutOnce) {
    {
        const qel::Reserve::Use use;
        ASSERT_TRUE(qel::Reserve::Kept());
        AllocationCount failing(1);
        EXPECT_TRUE(Made());
        EXPECT_TRUE(failing.Failed());
    }
    EXPECT_FALSE(qel::Reserve::Kept()) << "the room was not used";
    const qel::Reserve::Use next;
    EXPECT_TRUE(qel::Reserve::Kept()) << "the room was not taken again";
}

TEST(Reserve, OutsideAUseAndOnceTheRoomIsSpentMemoryRunsOutAsEver) {
    {
        AllocationCount failing(1);
        EXPECT_FALSE(Made());
    }
    const qel::Reserve::Use use;
    bool first = false, second = true;
    {
        AllocationCount failing(1);
        first = Made();
    }
    {
        AllocationCount failing(1);
        second = Made();
    }
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST(Reserve, TheHandlerBeforeComesBackWhenTheLastUseEnds) {
    const std::new_handler before = std::set_new_handler(nullptr);
    {
        const qel::Reserve::Use outer;
        {
            const qel::Reserve::Use inner;
        }
        EXPECT_NE(std::get_new_handler(), nullptr) << "an inner Use ended the outer's";
    }
    EXPECT_EQ(std::get_new_handler(), nullptr);
    std::set_new_handler(before);
}

} // namespace
