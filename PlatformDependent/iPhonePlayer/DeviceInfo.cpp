#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

#include <unistd.h>

int GetProcessorCount()
{
    static int s_ProcessorCount = 0;
    if (s_ProcessorCount <= 0)
        s_ProcessorCount = static_cast<int>(sysconf(_SC_NPROCESSORS_CONF));
    return s_ProcessorCount;
}

int GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

const char* EngineBranchString()
{
    return VOREL_ENGINE_BRANCH;
}

const char* EngineVersionString()
{
    return VOREL_ENGINE_VERSION;
}
