/*
 * Checks the handle functions against a started test runtime. Strong, pinned and both weak kinds
 * must give back their target until freed, a weak target must read as null after a collection, and
 * values that name no live slot must be ignored.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
class OrvaneGCHandleTests : public testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
};

TEST_F(OrvaneGCHandleTests, Handles_AnswerTheirTargetUntilFreed)
{
    OrvaneObject* object = Game::Tracked::New(-2);
    const uint32_t handles[] = {
        orvane_gchandle_new(object, true),
        orvane_gchandle_new(object, false),
        orvane_gchandle_new_weakref(object, false),
        orvane_gchandle_new_weakref(object, true),
    };
    for (uint32_t handle : handles)
    {
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(orvane_gchandle_get_target(handle), object);
        orvane_gchandle_free(handle);
        EXPECT_EQ(orvane_gchandle_get_target(handle), nullptr);
    }
    const uint32_t empty = orvane_gchandle_new(nullptr, true);
    EXPECT_NE(empty, 0u);
    EXPECT_EQ(orvane_gchandle_get_target(empty), nullptr);
    orvane_gchandle_free(empty);
}

TEST_F(OrvaneGCHandleTests, WeakTarget_TurnsNullOnceCollected)
{
    uint32_t weak = 0;
    // The object is made on a thread that ends before the collection, so no leftover pointer to it
    // stays on a stack the collector scans.
    std::thread maker([&] {
        orvane_thread_attach(orvane_domain_get());
        weak = orvane_gchandle_new_weakref(Game::Tracked::New(-3), false);
    });
    maker.join();
    orvane_gc_collect();
    EXPECT_EQ(orvane_gchandle_get_target(weak), nullptr);
    orvane_gchandle_free(weak);
}

TEST_F(OrvaneGCHandleTests, UnknownAndFreedHandles_AreIgnored)
{
    const uint32_t handle = orvane_gchandle_new(Game::Tracked::New(-4), false);
    orvane_gchandle_free(handle);
    // Of these, just the freed handle carries a valid type; the low three bits of the others are 0
    // or 7, which Locate turns away.
    for (uint32_t foreign : { 0u, handle, 0xFFFFFFFFu, 0x7u, 0x12345678u })
    {
        EXPECT_EQ(orvane_gchandle_get_target(foreign), nullptr) << foreign;
        orvane_gchandle_free(foreign);
    }
}
}
