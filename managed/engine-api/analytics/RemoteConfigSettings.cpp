/*
 * Wraps one native remote-configuration object, held in m_Ptr, and passes its update notice to
 * script listeners. Listeners join and leave through the Updated delegate, which
 * RemoteConfigSettingsUpdated invokes with the flag it was given. Dispose and Finalize both
 * release through ReleaseNative, where a null m_Ptr means there is nothing left to free.
 */
#include "managed/engine-api/analytics/RemoteConfigSettings.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"

namespace
{
void (*s_Destroy)(void*) = nullptr;
}

namespace VorelEngine
{
void RemoteConfigSettings::Internal_Destroy(void* pointer)
{
    OrvaneInternalCall(s_Destroy, "VorelEngine.RemoteConfigSettings::Internal_Destroy(System.IntPtr)")(pointer);
}

// Adding and removing both work on this object's own Updated field, so listeners of one
// configuration do not hear another's updates.
void RemoteConfigSettings::add_Updated(System::Action1<bool>* listener) { OrvaneEventAdd(Updated, listener); }
void RemoteConfigSettings::remove_Updated(System::Action1<bool>* listener) { OrvaneEventRemove(Updated, listener); }

void RemoteConfigSettings::ReleaseNative()
{
    if (m_Ptr == nullptr)
        return;
    Internal_Destroy(m_Ptr);
    // Clearing the pointer is what makes a second Dispose, or a Finalize after it, return early
    // instead of destroying the same object twice.
    m_Ptr = nullptr;
}

void RemoteConfigSettings::Dispose()
{
    ReleaseNative();
    // Comes after the release, so if that raised, the finalizer would still be due to run.
    System::GC::SuppressFinalize(this);
}

void RemoteConfigSettings::RemoteConfigSettingsUpdated(RemoteConfigSettings* settings, bool wasLastUpdatedFromServer)
{
    if (settings == nullptr)
        OrvaneRaiseNullReference();
    // No listeners is a normal state, not an error: the delegate is null until one is added.
    if (System::Action1<bool>* listeners = settings->Updated)
        listeners->Invoke(wasLastUpdatedFromServer);
}
}

using VorelEngine::RemoteConfigSettings;

ORVANE_CLASS(RemoteConfigSettings, "VorelEngine", "RemoteConfigSettings", kVorelAnalyticsModule, System::Object)
{
    ORVANE_INTERFACE(System::IDisposable);
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_FIELD(Updated, kOrvaneFieldPrivate);
    ORVANE_METHOD("add_Updated", &RemoteConfigSettings::add_Updated, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_Updated", &RemoteConfigSettings::remove_Updated, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReleaseNative", &RemoteConfigSettings::ReleaseNative, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &RemoteConfigSettings::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    // Placed in the Finalize slot of OrvaneObject so that the collector reaches ReleaseNative for
    // an object that was never disposed.
    ORVANE_METHOD("Finalize", &RemoteConfigSettings::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("RemoteConfigSettingsUpdated", &RemoteConfigSettings::RemoteConfigSettingsUpdated, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Destroy", &RemoteConfigSettings::Internal_Destroy, kOrvaneStatic, kOrvaneNotVirtual);
}
