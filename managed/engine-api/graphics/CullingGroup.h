#pragma once
// A group of bounding spheres whose visibility changes the engine reports to one callback. The
// managed object owns its engine group and must be disposed on the main thread.
#include <cstdint>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"

namespace VorelEngine
{
// One visibility change, as the engine writes it.
struct CullingGroupEvent
{
    int32_t m_Index;      // the bounding sphere
    uint8_t m_PrevState;
    uint8_t m_ThisState;
    uint8_t m_Padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the engine's event record");

struct CullingGroup : OrvaneObject
{
    struct StateChanged : System::MulticastDelegate
    {
        void Invoke(CullingGroupEvent sphere) { OrvaneDelegateInvoke<void>(this, sphere); }
        System::IAsyncResult* BeginInvoke(CullingGroupEvent sphere, System::AsyncCallback* callback, OrvaneObject* state)
        {
            return OrvaneDelegateBeginInvoke<void>(this, callback, state, sphere);
        }
        void EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }
    };

    void* m_Ptr;                     // the engine's group; zero once disposed. Read by the engine.
    StateChanged* m_OnStateChanged;  // may be null

    // Frees the engine's group; a second call raises ArgumentNullException "_vorel_self".
    void Dispose();
    // An undisposed group is reported and handed to the main thread to be freed.
    void Finalize();
    void DisposeInternal();
    void FinalizerFailure();
    // Called by the engine with its event records: each goes to the callback, in order.
    static void SendEvents(CullingGroup* culling, void* eventsPtr, int32_t count);
};
}
