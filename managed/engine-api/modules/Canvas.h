#pragma once
// The managed face of a UI canvas. The engine keeps every canvas's state; what lives here is the
// will-render notification that the canvas manager sends once per frame, before it updates the
// canvases, so that the UI package can rebuild what changed.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
constexpr const char* kUIModule = "VorelEngine.UIModule.dll";

struct Canvas : Behaviour
{
    struct WillRenderCanvases : System::MulticastDelegate
    {
        void Invoke();
        System::IAsyncResult* BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    static WillRenderCanvases* willRenderCanvases;  // null while nobody listens

    void ctor() {}
    static void add_willRenderCanvases(WillRenderCanvases* listener);
    static void remove_willRenderCanvases(WillRenderCanvases* listener);
    // Called by the engine; listeners' exceptions pass to the caller.
    static void SendWillRenderCanvases();
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }
};
}
