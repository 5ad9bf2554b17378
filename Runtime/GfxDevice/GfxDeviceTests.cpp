#include "Runtime/GfxDevice/GfxDevice.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Misc/GlobalCallbacks.h"

TEST(GfxDevice, InitializingADeviceMakesItCurrentAndRunsTheCreatedList)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    static int s_Created = 0;
    s_Created = 0;
    auto created = +[]() { ++s_Created; };
    GetGlobalCallbacks().afterGfxDeviceCreated.Register(created);

    GfxDeviceNull* device = NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice);
    InitializeGfxDevice(device);
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(s_Created, 1);
    EXPECT_STREQ(CheckGPUSupport(), "");

    DestroyGfxDevice();
    GetGlobalCallbacks().afterGfxDeviceCreated.Unregister(created);
    EXPECT_FALSE(IsGfxDevice());
}

TEST(GfxDevice, NullDeviceRecordsCallsAndAnswersAsSet)
{
    GfxDeviceNull device;
    EXPECT_EQ(device.GetPresentMode(), kPresentAfterDraw);
    device.SetPresentMode(kPresentBeforeUpdate);
    device.SetValidState(false);
    device.SetRecoverySucceeds(false);
    EXPECT_EQ(device.GetPresentMode(), kPresentBeforeUpdate);
    EXPECT_FALSE(device.IsValidState());
    EXPECT_FALSE(device.HandleInvalidState());
    device.SetRecoverySucceeds(true);
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_TRUE(device.IsValidState());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(device.GetCalls().size(), 8u);
    EXPECT_EQ(device.CountCalls("HandleInvalidState"), 2);
}
