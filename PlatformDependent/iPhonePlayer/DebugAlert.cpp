#include "PlatformDependent/iPhonePlayer/DebugAlert.h"

#include "Platform/iOS/Foundation.h"

void ShowDebugAlert(const char* message, DebugAlertPump pump)
{
    NSLog("Debug: %s", message != nullptr ? message : "");
    if (pump != nullptr)
        pump();
}
