/*
 * Bridges the managed analytics handler to the engine. A method that needs the engine passes a
 * function-pointer slot and the managed signature to OrvaneInternalCall, then calls what comes
 * back with its own arguments. The constructor fills m_Ptr, and ReleaseNative is the one place
 * that gives it back, whether reached directly, through Dispose or through Finalize. The
 * registration at the end exposes the same methods to managed code by name.
 */
#include "managed/engine-api/analytics/VorelAnalyticsHandler.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/analytics/CustomEventData.h"

namespace
{
// Each slot's type is the native calling contract: instance calls take the managed object first,
// the static settings take no object at all. The signature strings list only declared parameters,
// so the object shows up in a slot's type but not in the string of an instance method. Slot,
// string and call arguments have to change together.
void* (*s_Create)(OrvaneObject*) = nullptr;
void (*s_Destroy)(void*) = nullptr;
bool (*s_GetEnabled)(OrvaneObject*) = nullptr;
void (*s_SetEnabled)(OrvaneObject*, bool) = nullptr;
bool (*s_GetLimitUserTracking)() = nullptr;
void (*s_SetLimitUserTracking)(bool) = nullptr;
bool (*s_GetDeviceStatsEnabled)() = nullptr;
void (*s_SetDeviceStatsEnabled)(bool) = nullptr;
int32_t (*s_SendCustomEventName)(OrvaneObject*, OrvaneString*) = nullptr;
int32_t (*s_SendCustomEvent)(OrvaneObject*, OrvaneObject*) = nullptr;
}

namespace VorelEngine::Analytics
{
// Static on the managed side, so self is an ordinary declared parameter and appears in the
// signature string, unlike in the instance calls below.
void* VorelAnalyticsHandler::Internal_Create(VorelAnalyticsHandler* self)
{
    return OrvaneInternalCall(s_Create, "VorelEngine.Analytics.VorelAnalyticsHandler::Internal_Create(VorelEngine.Analytics.VorelAnalyticsHandler)")(self);
}

void VorelAnalyticsHandler::Internal_Destroy(void* pointer)
{
    OrvaneInternalCall(s_Destroy, "VorelEngine.Analytics.VorelAnalyticsHandler::Internal_Destroy(System.IntPtr)")(pointer);
}

void VorelAnalyticsHandler::ctor() { m_Ptr = Internal_Create(this); }

void VorelAnalyticsHandler::ReleaseNative()
{
    // Covers both a handler that never got a service and one already released, so Internal_Destroy
    // is not called with null from here.
    if (m_Ptr == nullptr)
        return;
    Internal_Destroy(m_Ptr);
    // Clearing the pointer is what makes a second release harmless: a Dispose after ReleaseNative,
    // or the other way round, stops at the check above instead of dropping the reference twice.
    m_Ptr = nullptr;
}

void VorelAnalyticsHandler::Dispose()
{
    ReleaseNative();
    // Comes after the release, so if the release raises, the finalizer is still armed to try
    // again. Once it has succeeded, finalizing would find m_Ptr null and have nothing to do.
    System::GC::SuppressFinalize(this);
}

bool VorelAnalyticsHandler::get_enabled()
{
    // Passes the managed object rather than m_Ptr; the same holds for the setter and the two send
    // calls.
    return OrvaneInternalCall(s_GetEnabled, "VorelEngine.Analytics.VorelAnalyticsHandler::get_enabled()")(this);
}

void VorelAnalyticsHandler::set_enabled(bool enabled)
{
    OrvaneInternalCall(s_SetEnabled, "VorelEngine.Analytics.VorelAnalyticsHandler::set_enabled(System.Boolean)")(this, enabled);
}

bool VorelAnalyticsHandler::get_limitUserTracking()
{
    return OrvaneInternalCall(s_GetLimitUserTracking, "VorelEngine.Analytics.VorelAnalyticsHandler::get_limitUserTracking()")();
}

void VorelAnalyticsHandler::set_limitUserTracking(bool limit)
{
    OrvaneInternalCall(s_SetLimitUserTracking, "VorelEngine.Analytics.VorelAnalyticsHandler::set_limitUserTracking(System.Boolean)")(limit);
}

bool VorelAnalyticsHandler::get_deviceStatsEnabled()
{
    return OrvaneInternalCall(s_GetDeviceStatsEnabled, "VorelEngine.Analytics.VorelAnalyticsHandler::get_deviceStatsEnabled()")();
}

void VorelAnalyticsHandler::set_deviceStatsEnabled(bool enabled)
{
    OrvaneInternalCall(s_SetDeviceStatsEnabled, "VorelEngine.Analytics.VorelAnalyticsHandler::set_deviceStatsEnabled(System.Boolean)")(enabled);
}

int32_t VorelAnalyticsHandler::SendCustomEventName(OrvaneString* name)
{
    return OrvaneInternalCall(s_SendCustomEventName, "VorelEngine.Analytics.VorelAnalyticsHandler::SendCustomEventName(System.String)")(this, name);
}

int32_t VorelAnalyticsHandler::SendCustomEvent(CustomEventData* eventData)
{
    // The result code is returned untouched, so judging success is left to the caller.
    return OrvaneInternalCall(s_SendCustomEvent,
        "VorelEngine.Analytics.VorelAnalyticsHandler::SendCustomEvent(VorelEngine.Analytics.CustomEventData)")(this, eventData);
}
}

using VorelEngine::Analytics::VorelAnalyticsHandler;

ORVANE_CLASS(VorelAnalyticsHandler, "VorelEngine.Analytics", "VorelAnalyticsHandler", kVorelAnalyticsModule, System::Object)
{
    // The names below are what managed code looks up, and the static or instance mark must agree
    // with the C++ declaration: the four settings and the Internal_ pair have no object to run on.
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_INTERFACE(System::IDisposable);
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelAnalyticsHandler::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HasNativeHandle", &VorelAnalyticsHandler::HasNativeHandle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReleaseNative", &VorelAnalyticsHandler::ReleaseNative, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &VorelAnalyticsHandler::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes the object's finalize slot, where the other methods are not virtual; this is how an
    // undisposed handler still reaches ReleaseNative.
    ORVANE_METHOD("Finalize", &VorelAnalyticsHandler::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("get_enabled", &VorelAnalyticsHandler::get_enabled, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_enabled", &VorelAnalyticsHandler::set_enabled, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_limitUserTracking", &VorelAnalyticsHandler::get_limitUserTracking, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_limitUserTracking", &VorelAnalyticsHandler::set_limitUserTracking, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_deviceStatsEnabled", &VorelAnalyticsHandler::get_deviceStatsEnabled, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_deviceStatsEnabled", &VorelAnalyticsHandler::set_deviceStatsEnabled, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SendCustomEventName", &VorelAnalyticsHandler::SendCustomEventName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SendCustomEvent", &VorelAnalyticsHandler::SendCustomEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Create", &VorelAnalyticsHandler::Internal_Create, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Destroy", &VorelAnalyticsHandler::Internal_Destroy, kOrvaneStatic, kOrvaneNotVirtual);
}
