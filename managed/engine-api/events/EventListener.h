#pragma once
// The listener delegates of engine events, instantiated for the scene manager's notifications:
// (Scene), (Scene, LoadSceneMode) and (Scene, Scene).
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"

namespace VorelEngine::Events
{
template<class... T>
struct EventListener : System::MulticastDelegate
{
    void Invoke(T... arguments) { OrvaneDelegateInvoke<void>(this, arguments...); }
    // Value arguments are boxed for the pool thread.
    System::IAsyncResult* BeginInvoke(T... arguments, System::AsyncCallback* callback, OrvaneObject* state)
    {
        return OrvaneDelegateBeginInvoke<void>(this, callback, state, arguments...);
    }
    void EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }
};
}
