#include "Classes/ProcessEntry.h"
#include "Platform/iOS/Host/HostArguments.h"
#include "Platform/iOS/System/DeviceLog.h"

int main(int argc, const char* argv[])
{
    // The device's system log stays in its file unless asked for, as a device's does unless a
    // console is attached to it.
    SetDeviceLogEcho(HasHostFlag(argc, argv, kHostFlagDeviceLog));
    return VorelMain(argc, argv);
}
