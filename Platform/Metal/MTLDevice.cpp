#include "Platform/Metal/MTLDevice.h"

#include "Platform/iOS/HostConfiguration.h"

extern "C" MTLDevice* MTLCreateSystemDefaultDevice()
{
    static MTLDevice s_SystemDevice;
    return GetHostConfiguration().metalAvailable ? &s_SystemDevice : nullptr;
}
