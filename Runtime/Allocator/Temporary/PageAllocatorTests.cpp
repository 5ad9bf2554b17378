#include <gtest/gtest.h>

#include "Runtime/Allocator/Temporary/PageAllocator.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
const char kPoolFull[] = "TestPages Page Allocator out of memory. Maximum allowed memory: 256.0 MB";

class PageAllocatorTest : public testing::Test
{
protected:
    void FillPool()
    {
        while (pages.GetPageCount() < PageAllocator::kMaxPages)
            ASSERT_NE(pages.AllocatePage(64), nullptr);
    }

    PageAllocator pages{ "TestPages", kMemTest };
};

uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}
}

TEST_F(PageAllocatorTest, BumpRequestsAreRoundedToEightBytesAndTakeANewPageWhenTheyDoNotFit)
{
    struct Step
    {
        uint32_t request;
        int32_t used;
        int32_t pageSize;
        int32_t pageCount;
        bool pageStart;
    };
    const Step steps[] = {
        { 1, 8, 32768, 1, true },
        { 32752, 32760, 32768, 1, false },
        { 8, 32768, 32768, 1, false },        // exactly fills the page
        { 1, 8, 32768, 2, true },
        { 40000, 40000, 40000, 3, true },     // larger than a default page: a page of its own size
        { 0, 40000, 40000, 3, false },
    };

    PageBumpAllocator bump(pages);
    EXPECT_EQ(pages.GetPageCount(), 1);
    uint8_t* expected = nullptr;
    for (const Step& step : steps)
    {
        uint8_t* pointer = static_cast<uint8_t*>(bump.Allocate(step.request));
        ASSERT_NE(pointer, nullptr) << step.request;
        if (step.pageStart)
        {
            EXPECT_EQ(Address(pointer) % 64, 0u) << step.request;
        }
        else
        {
            EXPECT_EQ(pointer, expected) << step.request;
        }
        EXPECT_EQ(bump.GetUsedBytes(), step.used) << step.request;
        EXPECT_EQ(bump.GetPageSize(), step.pageSize) << step.request;
        EXPECT_EQ(pages.GetPageCount(), step.pageCount) << step.request;
        expected = pointer + ((step.request + 7) & ~7u);
    }
}

TEST_F(PageAllocatorTest, PoolStopsCountingAtItsPageLimitUntilReleased)
{
    FillPool();
    ConsoleCapture console;
    EXPECT_EQ(pages.AllocatePage(64), nullptr);
    EXPECT_EQ(pages.AllocatePage(64), nullptr);
    EXPECT_EQ(pages.GetPageCount(), PageAllocator::kMaxPages);
    EXPECT_TRUE(console.Contains(kPoolFull));
    EXPECT_EQ(console.Levels(), "00");

    pages.ReleaseAllPages();
    EXPECT_EQ(pages.GetPageCount(), 0);
    EXPECT_NE(pages.AllocatePage(64), nullptr);
    EXPECT_EQ(pages.GetPageCount(), 1);
}

TEST_F(PageAllocatorTest, BumpAllocatorWithoutAPageHandsOutNothingUntilItGetsOneAgain)
{
    PageBumpAllocator bump(pages);
    FillPool();
    ASSERT_NE(bump.Allocate(32768), nullptr);

    ConsoleCapture console;
    EXPECT_EQ(bump.Allocate(8), nullptr) << "the page it needed was refused";
    for (uint32_t request : { 0u, 1u, 8u, 100000u })
        EXPECT_EQ(bump.Allocate(request), nullptr) << request;
    EXPECT_FALSE(bump.HasPage());
    EXPECT_EQ(console.Levels(), "0") << "a refused allocator does not keep asking";

    pages.ReleaseAllPages();
    bump.Clear();
    EXPECT_NE(bump.Allocate(16), nullptr);
    EXPECT_EQ(pages.GetPageCount(), 1);
    EXPECT_EQ(bump.GetUsedBytes(), 16);
}

TEST_F(PageAllocatorTest, BumpAllocatorStartingOnAFullPoolRecoversOnInitialize)
{
    FillPool();
    ConsoleCapture console;
    PageBumpAllocator bump(pages);
    EXPECT_FALSE(bump.HasPage());
    EXPECT_EQ(bump.Allocate(1), nullptr);
    EXPECT_TRUE(console.Contains(kPoolFull));

    pages.ReleaseAllPages();
    bump.Initialize(pages);
    EXPECT_TRUE(bump.HasPage());
    EXPECT_NE(bump.Allocate(1), nullptr);
}

TEST(PageBumpAllocator, RequestsTooLargeForAPageSizeAreRefused)
{
    PageAllocator pages("TestPages", kMemTest);
    PageBumpAllocator bump(pages);
    EXPECT_EQ(bump.Allocate(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(pages.GetPageCount(), 1);
    EXPECT_NE(bump.Allocate(8), nullptr);
}
