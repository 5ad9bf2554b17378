#include <gtest/gtest.h>

#include <dlfcn.h>

#include "Platform/Metal/MTLDevice.h"
#include "Platform/iOS/HostConfiguration.h"

namespace
{
TEST(MTLDevice, SystemDefaultDeviceExistsOnlyWhileTheHostSwitchIsOn)
{
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), nullptr);
    GetHostConfiguration().metalAvailable = true;
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), device);
    ResetHostConfiguration();
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), nullptr);
}

TEST(MTLDevice, RunningProgramExportsTheDeviceFunctionByName)
{
    void* program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(dlsym(program, "MTLCreateSystemDefaultDevice"), reinterpret_cast<void*>(&MTLCreateSystemDefaultDevice));
    dlclose(program);
}
}
