/*
 * Relays three remote-settings notices to script listeners: before a fetch, on its completion, and
 * on an update. Each notice has a static delegate field, an add and remove pair that changes it,
 * and an entry method that invokes it if it is not null. No state beyond these three fields is
 * kept, and the entries do not check or enforce an order among themselves.
 */
#include "managed/engine-api/analytics/RemoteSettings.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/DelegateRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"

namespace VorelEngine
{
// Static, so subscriptions belong to the whole program and stay until they are removed or the
// field is cleared.
RemoteSettings::UpdatedEventHandler* RemoteSettings::Updated = nullptr;
System::Action* RemoteSettings::BeforeFetchFromServer = nullptr;
RemoteSettings::CompletedAction* RemoteSettings::Completed = nullptr;

// The delegate type takes no arguments and returns nothing, hence the void helpers in this and the
// two methods below.
void RemoteSettings::UpdatedEventHandler::Invoke() { OrvaneDelegateInvoke<void>(this); }

// The callback and state go to the shared helper unchanged; the returned result is what EndInvoke
// takes to finish the call.
System::IAsyncResult* RemoteSettings::UpdatedEventHandler::BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state);
}

void RemoteSettings::UpdatedEventHandler::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

// The helpers update the static field they are given, so each pair must name the same field, or a
// listener could be added and never removed.
void RemoteSettings::add_Updated(UpdatedEventHandler* listener) { OrvaneEventAdd(Updated, listener); }
void RemoteSettings::remove_Updated(UpdatedEventHandler* listener) { OrvaneEventRemove(Updated, listener); }
void RemoteSettings::add_BeforeFetchFromServer(System::Action* listener) { OrvaneEventAdd(BeforeFetchFromServer, listener); }
void RemoteSettings::remove_BeforeFetchFromServer(System::Action* listener) { OrvaneEventRemove(BeforeFetchFromServer, listener); }
void RemoteSettings::add_Completed(CompletedAction* listener) { OrvaneEventAdd(Completed, listener); }
void RemoteSettings::remove_Completed(CompletedAction* listener) { OrvaneEventRemove(Completed, listener); }

// The parameter is unnamed because UpdatedEventHandler has no argument to carry it; listeners hear
// the same notice for true and false.
void RemoteSettings::RemoteSettingsUpdated(bool)
{
    // The field is read once into a local, so the null test and the call use the same delegate
    // even if a listener changes the subscriptions while it runs.
    if (UpdatedEventHandler* listeners = Updated)
        listeners->Invoke();
}

void RemoteSettings::RemoteSettingsBeforeFetchFromServer()
{
    if (System::Action* listeners = BeforeFetchFromServer)
        listeners->Invoke();
}

void RemoteSettings::RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse)
{
    // Keep the argument order: the two flags share a type, so swapping them would still compile. A
    // call with true, false, 304 reaches listeners as from the server, unchanged, response 304.
    if (CompletedAction* listeners = Completed)
        listeners->Invoke(wasUpdatedFromServer, settingsChanged, serverResponse);
}
}

using VorelEngine::RemoteSettings;

// The namespace is empty because a nested type is found through its enclosing class, which
// ORVANE_NESTED_IN names.
ORVANE_CLASS(RemoteSettings::UpdatedEventHandler, "", "UpdatedEventHandler", kVorelAnalyticsModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(RemoteSettings);
    DescribeDelegateInvokes(builder);
}

// Marked sealed and abstract, the metadata form of a static class, which fits a type whose members
// are all static.
ORVANE_CLASS(RemoteSettings, "VorelEngine", "RemoteSettings", kVorelAnalyticsModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassAbstract);
    ORVANE_STATIC_FIELD(Updated, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(BeforeFetchFromServer, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(Completed, kOrvaneFieldPrivate);
    ORVANE_METHOD("add_Updated", &RemoteSettings::add_Updated, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_Updated", &RemoteSettings::remove_Updated, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("add_BeforeFetchFromServer", &RemoteSettings::add_BeforeFetchFromServer, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_BeforeFetchFromServer", &RemoteSettings::remove_BeforeFetchFromServer, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("add_Completed", &RemoteSettings::add_Completed, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_Completed", &RemoteSettings::remove_Completed, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoteSettingsUpdated", &RemoteSettings::RemoteSettingsUpdated, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoteSettingsBeforeFetchFromServer", &RemoteSettings::RemoteSettingsBeforeFetchFromServer, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoteSettingsUpdateCompleted", &RemoteSettings::RemoteSettingsUpdateCompleted, kOrvaneStatic, kOrvaneNotVirtual);
}
