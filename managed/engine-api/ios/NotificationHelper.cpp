/*
 * Forwards the destroy calls of the managed wrappers to native functions identified by name. Each
 * method hands OrvaneInternalCall its own static pointer and a full signature string, then invokes
 * the result with the record. A zero record is not filtered out on this side.
 */
#include "managed/engine-api/ios/NotificationHelper.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
void (*s_DestroyLocal)(void*) = nullptr;
void (*s_DestroyRemote)(void*) = nullptr;
}

namespace VorelEngine::iOS
{
void NotificationHelper::DestroyLocal(void* target)
{
    // The string has to match the name the native binding is registered under, parameter type
    // included.
    OrvaneInternalCall(s_DestroyLocal, "VorelEngine.iOS.NotificationHelper::DestroyLocal(System.IntPtr)")(target);
}

void NotificationHelper::DestroyRemote(void* target)
{
    OrvaneInternalCall(s_DestroyRemote, "VorelEngine.iOS.NotificationHelper::DestroyRemote(System.IntPtr)")(target);
}
}

ORVANE_CLASS(VorelEngine::iOS::NotificationHelper, "VorelEngine.iOS", "NotificationHelper", kCoreModule, System::Object)
{
    using VorelEngine::iOS::NotificationHelper;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("DestroyLocal", &NotificationHelper::DestroyLocal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DestroyRemote", &NotificationHelper::DestroyRemote, kOrvaneStatic, kOrvaneNotVirtual);
}
