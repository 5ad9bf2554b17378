#pragma once
// A script's view of one engine remote-configuration object: its update notice. Nothing in the
// engine makes one yet; a script that has the native handle may wrap it.
#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct RemoteConfigSettings : OrvaneObject
{
    void* m_Ptr;                        // the engine remote configuration; 0 for none or after release
    System::Action1<bool>* Updated;     // subscribers, earliest first; may be null

    void add_Updated(System::Action1<bool>* listener);
    void remove_Updated(System::Action1<bool>* listener);
    // Frees the engine object once; later calls do nothing.
    void ReleaseNative();
    void Dispose();
    void Finalize() { ReleaseNative(); }

    // Engine entry; a null object raises NullReferenceException.
    static void RemoteConfigSettingsUpdated(RemoteConfigSettings* settings, bool wasLastUpdatedFromServer);
    static void Internal_Destroy(void* pointer);
};
}
