#include "Platform/iOS/Host/HostArguments.h"

#include <cstring>

namespace
{
const char* const kHostFlagNames[kHostFlagCount] = {
    "-frames",
    "-script",
    "-screenshot",
    "-screenshot-every",
    "-windowed",
    "-headless",
    "-window-scale",
    "-device-log",
    "-metal",
};
}

const char* GetHostFlagName(HostFlag flag)
{
    return flag >= 0 && flag < kHostFlagCount ? kHostFlagNames[flag] : nullptr;
}

bool HasHostFlag(int argc, const char* argv[], HostFlag flag)
{
    const char* name = GetHostFlagName(flag);
    for (int index = 1; index < argc && name != nullptr; ++index)
    {
        if (std::strcmp(argv[index], name) == 0)
            return true;
    }
    return false;
}

const char* FindHostFlagValue(int argc, const char* argv[], HostFlag flag)
{
    const char* name = GetHostFlagName(flag);
    for (int index = 1; index + 1 < argc && name != nullptr; ++index)
    {
        if (std::strcmp(argv[index], name) == 0)
            return argv[index + 1];
    }
    return nullptr;
}
