/*
 * Keeps one static multicast delegate and calls it when the engine announces that canvases are
 * about to render. Listeners join and leave through the add and remove functions, and Send and
 * ForceUpdateCanvases both end in the same Invoke. The registrations at the end expose the class
 * and its nested delegate type to the managed runtime.
 */
#include "managed/engine-api/modules/Canvas.h"

#include "Platform/ManagedRuntime/OrvaneDelegate.h"

namespace VorelEngine
{
Canvas::WillRenderCanvases* Canvas::willRenderCanvases = nullptr;

// The delegate type has no logic of its own: its three methods pass themselves or their arguments
// to the runtime's delegate helpers.
void Canvas::WillRenderCanvases::Invoke() { OrvaneDelegateInvoke<void>(this); }
System::IAsyncResult* Canvas::WillRenderCanvases::BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state);
}
void Canvas::WillRenderCanvases::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

// Adding and removing differ only in the function that computes the new delegate from the current
// one and the listener.
void Canvas::add_willRenderCanvases(WillRenderCanvases* listener) { OrvaneEventExchange(willRenderCanvases, listener, &OrvaneDelegateCombine); }
void Canvas::remove_willRenderCanvases(WillRenderCanvases* listener) { OrvaneEventExchange(willRenderCanvases, listener, &OrvaneDelegateRemove); }

void Canvas::SendWillRenderCanvases()
{
    // The field is null while there are no listeners, and there is then no delegate object to
    // invoke.
    if (willRenderCanvases != nullptr)
        willRenderCanvases->Invoke();
}
}

using VorelEngine::Canvas;

// The namespace is left empty because the type is placed by its enclosing class, Canvas.
ORVANE_CLASS(Canvas::WillRenderCanvases, "", "WillRenderCanvases", VorelEngine::kUIModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(Canvas);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &Canvas::WillRenderCanvases::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &Canvas::WillRenderCanvases::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &Canvas::WillRenderCanvases::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(Canvas, "VorelEngine", "Canvas", VorelEngine::kUIModule, VorelEngine::Behaviour)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(willRenderCanvases, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Canvas::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("add_willRenderCanvases", &Canvas::add_willRenderCanvases, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_willRenderCanvases", &Canvas::remove_willRenderCanvases, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases, kOrvaneStatic, kOrvaneNotVirtual);
}
