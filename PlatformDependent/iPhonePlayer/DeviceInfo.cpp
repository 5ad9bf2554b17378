/*
 * Answers questions about the device and the build from the host, sysconf and build-time macros.
 */
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

#include <unistd.h>

#include "Platform/iOS/ApplicationHost.h"
#include "Platform/iOS/HostConfiguration.h"

int GetProcessorCount()
{
    // The host is asked on the first call only.
    static const int s_ProcessorCount = GetHostProcessorCount();
    return s_ProcessorCount;
}

int GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for a value it cannot tell.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, as the byte count can exceed a 32-bit long: 1048576 pages of
    // 4096 bytes give 4096 MB.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

core::string systeminfo::GetDeviceUniqueIdentifier()
{
    const std::string& identifier = GetHostConfiguration().vendorIdentifier;
    return core::string(identifier.data(), identifier.size(), kMemString);
}

void OpenURL(const core::string& url)
{
    UIApplicationOpenURL(url.c_str());
}

const char* EngineBranchString()
{
    return VOREL_ENGINE_BRANCH;
}

const char* EngineVersionString()
{
    return VOREL_ENGINE_VERSION;
}
