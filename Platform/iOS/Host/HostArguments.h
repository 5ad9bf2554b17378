#pragma once

// The player's command-line flags, which the host reads (the engine reads its own switches
// apart). Every flag is named here once, so that the documentation can be checked against them.
// The first argument, the program, is never a flag.
enum HostFlag
{
    kHostFlagFrames,           // -frames N
    kHostFlagScript,           // -script PATH
    kHostFlagScreenshot,       // -screenshot PATH
    kHostFlagScreenshotEvery,  // -screenshot-every N PREFIX
    kHostFlagWindowed,         // -windowed
    kHostFlagHeadless,         // -headless
    kHostFlagWindowScale,      // -window-scale S
    kHostFlagDeviceLog,        // -device-log
    kHostFlagMetal,            // -metal: the system has a Metal device (the host's Metal switch)
    kHostFlagCount,
};

// The flag as it is written, "-frames"; null outside the table.
const char* GetHostFlagName(HostFlag flag);

bool HasHostFlag(int argc, const char* argv[], HostFlag flag);
// The argument after the flag's first appearance; null when the flag is absent or last.
const char* FindHostFlagValue(int argc, const char* argv[], HostFlag flag);
