#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

#include <unistd.h>

int GetProcessorCount()
{
    static int s_ProcessorCount = 0;
    if (s_ProcessorCount <= 0)
        s_ProcessorCount = static_cast<int>(sysconf(_SC_NPROCESSORS_CONF));
    return s_ProcessorCount;
}

const char* EngineBranchString()
{
    return VOREL_ENGINE_BRANCH;
}

const char* EngineVersionString()
{
    return VOREL_ENGINE_VERSION;
}
