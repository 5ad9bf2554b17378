#pragma once
// The remote-settings notices of the engine's analytics service for scripts: a fetch is about to
// start, a fetch completed, the settings were updated.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct RemoteSettings : OrvaneObject
{
    struct UpdatedEventHandler : System::MulticastDelegate
    {
        void Invoke();
        System::IAsyncResult* BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };
    using CompletedAction = System::Action3<bool, bool, int32_t>;

    // Subscribers, earliest first; each may be null.
    static UpdatedEventHandler* Updated;
    static System::Action* BeforeFetchFromServer;
    static CompletedAction* Completed;

    static void add_Updated(UpdatedEventHandler* listener);
    static void remove_Updated(UpdatedEventHandler* listener);
    static void add_BeforeFetchFromServer(System::Action* listener);
    static void remove_BeforeFetchFromServer(System::Action* listener);
    static void add_Completed(CompletedAction* listener);
    static void remove_Completed(CompletedAction* listener);

    // Called by the engine. The updated notice's flag is not passed on.
    static void RemoteSettingsUpdated(bool wasLastUpdatedFromServer);
    static void RemoteSettingsBeforeFetchFromServer();
    static void RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse);
};
}
