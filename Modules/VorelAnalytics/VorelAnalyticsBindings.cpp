/*
 * Exposes the analytics, session info, remote config and performance reporting calls to managed
 * code by registering plain functions under their managed names. Members called on an instance
 * take the native pointer from self, raising an exception when there is none, then convert strings
 * and forward to the client or the event. Static members look up the current client, service or
 * manager and fall back to false, zero or an empty text when it is absent. Handlers share the one
 * client by reference count, while an event object belongs to its managed wrapper.
 */
#include "Modules/VorelAnalytics/VorelAnalyticsBindings.h"

#include "Modules/CloudWebServices/RemoteConfig.h"
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"
#include "Modules/VorelAnalytics/UserCustomEvent.h"
#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

using VorelEngine::Analytics::UserCustomEvent;
using VorelEngine::Analytics::VorelAnalytics;

namespace
{
// Raises for a null self or a null native pointer, so callers use the result without a check.
VorelAnalytics* Handler(ScriptingObjectPtr self)
{
    return GetPointerHolderSelfOrThrow<VorelAnalytics>(self);
}

// The holder gets a reference of its own to the module's client, paired with the Release in
// Internal_Destroy, so the object can outlive DestroyVorelAnalytics. With no client the result is
// null, and later instance calls on that holder raise.
void* VorelAnalyticsHandler_Internal_Create(ScriptingObjectPtr self)
{
    (void)self;
    VorelAnalytics* analytics = VorelEngine::Analytics::GetVorelAnalytics();
    if (analytics != nullptr)
        analytics->Retain();
    return analytics;
}

void VorelAnalyticsHandler_Internal_Destroy(void* pointer)
{
    if (pointer != nullptr)
        static_cast<VorelAnalytics*>(pointer)->Release();
}

bool VorelAnalyticsHandler_get_enabled(ScriptingObjectPtr self)
{
    return Handler(self)->GetEnabled();
}

// Managed booleans arrive as int32_t and are turned into bool by ScriptingBool, here and in the
// other setters.
void VorelAnalyticsHandler_set_enabled(ScriptingObjectPtr self, int32_t enabled)
{
    Handler(self)->SetEnabled(ScriptingBool(enabled));
}

// The four static settings act on the module's analytics client; while there is none they read
// false and writes are dropped.
bool VorelAnalyticsHandler_get_deviceStatsEnabled()
{
    VorelAnalytics* analytics = VorelEngine::Analytics::GetVorelAnalytics();
    return analytics != nullptr && analytics->GetDeviceStatsEnabled();
}

void VorelAnalyticsHandler_set_deviceStatsEnabled(int32_t enabled)
{
    if (VorelAnalytics* analytics = VorelEngine::Analytics::GetVorelAnalytics())
        analytics->SetDeviceStatsEnabled(ScriptingBool(enabled));
}

bool VorelAnalyticsHandler_get_limitUserTracking()
{
    VorelAnalytics* analytics = VorelEngine::Analytics::GetVorelAnalytics();
    return analytics != nullptr && analytics->GetLimitUserTracking();
}

void VorelAnalyticsHandler_set_limitUserTracking(int32_t limit)
{
    if (VorelAnalytics* analytics = VorelEngine::Analytics::GetVorelAnalytics())
        analytics->SetLimitUserTracking(ScriptingBool(limit));
}

int32_t VorelAnalyticsHandler_SendCustomEventName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    VorelAnalytics* analytics = Handler(self);
    ScriptingStringMarshaller text(name);
    return analytics->SendCustomEventName(text.EngineString());
}

int32_t VorelAnalyticsHandler_SendCustomEvent(ScriptingObjectPtr self, ScriptingObjectPtr data)
{
    VorelAnalytics* analytics = Handler(self);
    // A null data object raises nothing here: it goes on as a null event, and the client answers
    // kCustomEventInvalidData.
    UserCustomEvent* event = data != nullptr ? static_cast<UserCustomEvent*>(GetCachedPtrFromScriptingWrapper(data)) : nullptr;
    return analytics->SendCustomEvent(event);
}

// The new event belongs to the managed object, which frees it through Internal_Destroy under the
// same memory label. It has no reference count here, so the pointer must not be used after that.
void* CustomEventData_Internal_Create(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    (void)self;
    ScriptingStringMarshaller text(name);
    return NewObjectWithLabel<UserCustomEvent>(kMemCloudService, text.EngineString());
}

void CustomEventData_Internal_Destroy(void* pointer)
{
    if (pointer != nullptr)
        DeleteObjectWithLabel(static_cast<UserCustomEvent*>(pointer), kMemCloudService);
}

UserCustomEvent* EventData(ScriptingObjectPtr self)
{
    return GetPointerHolderSelfOrThrow<UserCustomEvent>(self);
}

// The event for a parameter add, or null when the key is null: the event compares and measures
// key texts, so a null key is refused before anything reads it.
UserCustomEvent* EventForKey(ScriptingObjectPtr self, ScriptingStringPtr key)
{
    // The holder is resolved before the key is looked at, so a null holder raises even when the
    // key is null too.
    UserCustomEvent* event = EventData(self);
    return key != nullptr ? event : nullptr;
}

bool CustomEventData_AddString(ScriptingObjectPtr self, ScriptingStringPtr key, ScriptingStringPtr value)
{
    UserCustomEvent* event = EventForKey(self, key);
    if (event == nullptr)
        return false;
    ScriptingStringMarshaller name(key);
    ScriptingStringMarshaller text(value);
    const core::string& bytes = text.EngineString();
    // The size is passed beside the pointer, so bytes after an inner NUL still count toward the
    // event's size.
    return event->AddString(name.EngineString(), bytes.c_str(), bytes.size());
}

// Shared path of the scalar adds: the typed adder is a template argument, so the key handling
// stays in one place. Value must be exactly the adder's parameter type. False means a null key or
// a name the event already holds.
template<class Value, bool (UserCustomEvent::*Add)(const core::string&, Value)>
bool AddScalarParameter(ScriptingObjectPtr self, ScriptingStringPtr key, Value value)
{
    UserCustomEvent* event = EventForKey(self, key);
    if (event == nullptr)
        return false;
    ScriptingStringMarshaller name(key);
    return (event->*Add)(name.EngineString(), value);
}

bool CustomEventData_AddInt32(ScriptingObjectPtr self, ScriptingStringPtr key, int32_t value)
{
    return AddScalarParameter<int32_t, &UserCustomEvent::AddInt32>(self, key, value);
}

bool CustomEventData_AddUInt32(ScriptingObjectPtr self, ScriptingStringPtr key, uint32_t value)
{
    return AddScalarParameter<uint32_t, &UserCustomEvent::AddUInt32>(self, key, value);
}

bool CustomEventData_AddInt64(ScriptingObjectPtr self, ScriptingStringPtr key, int64_t value)
{
    return AddScalarParameter<int64_t, &UserCustomEvent::AddInt64>(self, key, value);
}

bool CustomEventData_AddUInt64(ScriptingObjectPtr self, ScriptingStringPtr key, uint64_t value)
{
    return AddScalarParameter<uint64_t, &UserCustomEvent::AddUInt64>(self, key, value);
}

bool CustomEventData_AddBool(ScriptingObjectPtr self, ScriptingStringPtr key, int32_t value)
{
    // Converted first because this template instance expects a bool; the event then counts 1 byte
    // for the value, not 4.
    return AddScalarParameter<bool, &UserCustomEvent::AddBool>(self, key, ScriptingBool(value));
}

bool CustomEventData_AddDouble(ScriptingObjectPtr self, ScriptingStringPtr key, double value)
{
    return AddScalarParameter<double, &UserCustomEvent::AddDouble>(self, key, value);
}

int64_t AnalyticsSessionInfo_get_sessionId()
{
    VorelConnectService* service = GetVorelConnectServicePtr();
    // Gives 0 without a service; otherwise the id is cast to the signed type this call returns.
    return service != nullptr ? static_cast<int64_t>(service->GetSessionId()) : 0;
}

ScriptingStringPtr AnalyticsSessionInfo_get_userId()
{
    VorelConnectService* service = GetVorelConnectServicePtr();
    // Without a service managed code receives an empty string rather than null.
    return CreateScriptingString(service != nullptr ? service->GetCloudUserId().c_str() : "");
}

// Leaves the teardown to the object's own Destroy() instead of deleting it here; null is ignored.
void RemoteConfigSettings_Internal_Destroy(void* pointer)
{
    if (pointer != nullptr)
        static_cast<VorelEngine::CloudWebService::RemoteConfigSettings*>(pointer)->Destroy();
}

// Reads false while there is no manager, and the setter then drops the write, like the static
// analytics settings.
bool PerformanceReporting_get_enabled()
{
    PerformanceReportingManager* manager = GetPerformanceReportingManagerPtr();
    return manager != nullptr && manager->GetReporting().GetEnabled();
}

void PerformanceReporting_set_enabled(int32_t enabled)
{
    if (PerformanceReportingManager* manager = GetPerformanceReportingManagerPtr())
        manager->GetReporting().SetEnabled(ScriptingBool(enabled));
}

// One row of the registration table. The function is kept as an untyped pointer, so the compiler
// cannot check it against the managed declaration; a changed signature needs the same change on
// the managed side.
struct Binding
{
    const char* name;
    const void* function;
};

// ANALYTICS_BINDING(CustomEventData, AddInt32) gives the name
// "VorelEngine.Analytics.CustomEventData::AddInt32" and the address of CustomEventData_AddInt32,
// so the functions must keep the class_member form of their names.
#define ANALYTICS_BINDING(managedClass, member) { "VorelEngine.Analytics." #managedClass "::" #member, reinterpret_cast<const void*>(&managedClass##_##member) }

// RemoteConfigSettings sits outside the Analytics namespace, so its row is written out instead of
// using the macro.
const Binding kBindings[] = {
    ANALYTICS_BINDING(VorelAnalyticsHandler, Internal_Create),
    ANALYTICS_BINDING(VorelAnalyticsHandler, Internal_Destroy),
    ANALYTICS_BINDING(VorelAnalyticsHandler, get_enabled),
    ANALYTICS_BINDING(VorelAnalyticsHandler, set_enabled),
    ANALYTICS_BINDING(VorelAnalyticsHandler, get_deviceStatsEnabled),
    ANALYTICS_BINDING(VorelAnalyticsHandler, set_deviceStatsEnabled),
    ANALYTICS_BINDING(VorelAnalyticsHandler, get_limitUserTracking),
    ANALYTICS_BINDING(VorelAnalyticsHandler, set_limitUserTracking),
    ANALYTICS_BINDING(VorelAnalyticsHandler, SendCustomEventName),
    ANALYTICS_BINDING(VorelAnalyticsHandler, SendCustomEvent),
    ANALYTICS_BINDING(CustomEventData, Internal_Create),
    ANALYTICS_BINDING(CustomEventData, Internal_Destroy),
    ANALYTICS_BINDING(CustomEventData, AddString),
    ANALYTICS_BINDING(CustomEventData, AddInt32),
    ANALYTICS_BINDING(CustomEventData, AddUInt32),
    ANALYTICS_BINDING(CustomEventData, AddInt64),
    ANALYTICS_BINDING(CustomEventData, AddUInt64),
    ANALYTICS_BINDING(CustomEventData, AddBool),
    ANALYTICS_BINDING(CustomEventData, AddDouble),
    ANALYTICS_BINDING(AnalyticsSessionInfo, get_sessionId),
    ANALYTICS_BINDING(AnalyticsSessionInfo, get_userId),
    ANALYTICS_BINDING(PerformanceReporting, get_enabled),
    ANALYTICS_BINDING(PerformanceReporting, set_enabled),
    { "VorelEngine.RemoteConfigSettings::Internal_Destroy", reinterpret_cast<const void*>(&RemoteConfigSettings_Internal_Destroy) },
};
}

void RegisterVorelAnalyticsBindings()
{
    for (const Binding& binding : kBindings)
        RegisterInternalCall(binding.name, binding.function);
}
