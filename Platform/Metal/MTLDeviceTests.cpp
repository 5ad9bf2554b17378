#include <gtest/gtest.h>

#include "Platform/Metal/MTLDevice.h"

namespace
{
TEST(MTLDevice, SystemDefaultDeviceExistsOnlyWhileTheHostSwitchIsOn)
{
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), nullptr);
    SetHostMetalAvailable(true);
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), device);
    SetHostMetalAvailable(false);
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), nullptr);
}
}
