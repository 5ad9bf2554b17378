#pragma once
// An animator controller that replaces clips of another; scripts hear when its overrides change.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct AnimatorOverrideController : Object
{
    struct InvalidatedCallback : System::MulticastDelegate
    {
        void Invoke();
        System::IAsyncResult* BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    InvalidatedCallback* OnOverrideControllerDirty;  // may be null

    // Called by the engine when the overrides changed; a null controller raises
    // NullReferenceException, a controller without a callback does nothing.
    static void OnInvalidateOverrideController(AnimatorOverrideController* controller);
};
}
