// Work under a Reserve::Use goes on when memory runs out once: the room kept
// back is given up for it. Room used up is taken again by the next Use; twice
// out of memory in one Use fails as any allocation does.
#include "qel/reserve.h"

#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <new>

namespace {

using qel::testing::AllocateOne;
using qel::testing::AllocationCount;

TEST(Reserve, WorkUnderAUseGoesOnWhenMemoryRunsOutOnce) {
    {
        const qel::Reserve::Use use;
        ASSERT_TRUE(qel::Reserve::Kept());
        AllocationCount failing(1);
        EXPECT_TRUE(AllocateOne());
        EXPECT_TRUE(failing.Failed());
    }
    EXPECT_FALSE(qel::Reserve::Kept()) << "the room was not used";
    const qel::Reserve::Use next;
    EXPECT_TRUE(qel::Reserve::Kept()) << "the room was not taken again";
}

TEST(Reserve, OutsideAUseAndOnceTheRoomIsSpentMemoryRunsOutAsEver) {
    {
        AllocationCount failing(1);
        EXPECT_FALSE(AllocateOne());
    }
    const qel::Reserve::Use use;
    bool first = false, second = true;
    {
        AllocationCount failing(1);
        first = AllocateOne();
    }
    {
        AllocationCount failing(1);
        second = AllocateOne();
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
