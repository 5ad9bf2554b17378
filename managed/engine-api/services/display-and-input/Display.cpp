/*
 * Keeps the managed list of displays, answers their sizes and maps mouse points to them through
 * engine calls, and registers the class with the runtime. The engine hands its handles to
 * RecreateDisplayList, which wraps each in a Display, and FireDisplaysUpdated tells the listeners;
 * a size query later passes the stored handle back to the engine. The list, the main display and
 * the listener are static and get their first values from the static constructor, so both of those
 * methods make sure that it has run.
 */
#include "managed/engine-api/services/display-and-input/Display.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::Display;

void (*s_GetSystemExt)(void*, int32_t*, int32_t*) = nullptr;
void (*s_GetRenderingExt)(void*, int32_t*, int32_t*) = nullptr;
int32_t (*s_RelativeMouseAt)(int32_t, int32_t, int32_t*, int32_t*) = nullptr;

// Allocation and construction are separate steps, so the handle is set by an explicit ctor call.
Display* NewDisplay(void* handle)
{
    Display* display = OrvaneNew<Display>();
    display->ctor(handle);
    return display;
}

// Gives the list one display with a null handle, so that element 0 and a main display exist before
// the engine has reported its own.
void Display_cctor()
{
    Display::displays = OrvaneNewArrayOf<Display*>(1);
    Display::displays->Elements()[0] = NewDisplay(nullptr);
    // The main display is the same object as element 0, not a second wrapper; RecreateDisplayList
    // keeps to this too.
    Display::_mainDisplay = Display::displays->Elements()[0];
    Display::onDisplaysUpdated = nullptr;
}

// Must come before a write to the statics: if the static constructor ran only afterwards, it would
// replace the engine's list with the placeholder and drop the listener.
void EnsureStatics() { OrvaneEnsureClassInitialized(OrvaneClassOf<Display>()); }

// The width or height that one of the size calls reports for a display, from zeroed locals.
int32_t SizeOf(void (*sizeCall)(void*, int32_t*, int32_t*), void* handle, bool height)
{
    // A size call that writes nothing thus reads as 0.
    int32_t size[2] = { 0, 0 };
    sizeCall(handle, &size[0], &size[1]);
    // For a display of 640 by 1136, false picks 640 and true picks 1136.
    return size[height ? 1 : 0];
}
}

namespace VorelEngine
{
// These nulls last only until Display_cctor has run.
OrvaneArrayOf<Display*>* Display::displays = nullptr;
Display* Display::_mainDisplay = nullptr;
Display::DisplaysUpdatedListener* Display::onDisplaysUpdated = nullptr;

void Display::DisplaysUpdatedListener::Invoke() { OrvaneDelegateInvoke<void>(this); }
System::IAsyncResult* Display::DisplaysUpdatedListener::BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state);
}
void Display::DisplaysUpdatedListener::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

void Display::GetSystemExtImpl(void* handle, int32_t* width, int32_t* height)
{
    OrvaneInternalCall(s_GetSystemExt, "VorelEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)")(handle, width, height);
}

void Display::GetRenderingExtImpl(void* handle, int32_t* width, int32_t* height)
{
    OrvaneInternalCall(s_GetRenderingExt, "VorelEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)")(handle, width, height);
}

// Each of the four size properties makes its own engine call and drops the other dimension, so a
// width and a height read in turn may straddle a change of size.
int32_t Display::get_renderingWidth() { return SizeOf(&GetRenderingExtImpl, nativeDisplay, false); }
int32_t Display::get_renderingHeight() { return SizeOf(&GetRenderingExtImpl, nativeDisplay, true); }
int32_t Display::get_systemWidth() { return SizeOf(&GetSystemExtImpl, nativeDisplay, false); }
int32_t Display::get_systemHeight() { return SizeOf(&GetSystemExtImpl, nativeDisplay, true); }

int32_t Display::RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    return OrvaneInternalCall(s_RelativeMouseAt, "VorelEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)")(
        x, y, relativeX, relativeY);
}

Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
{
    int32_t relativeX = 0;
    int32_t relativeY = 0;
    // The casts cut off the fraction, so 120.7 is asked as 120; the point's z is not used.
    const int32_t index = RelativeMouseAtImpl(static_cast<int32_t>(inputMouseCoordinates.x), static_cast<int32_t>(inputMouseCoordinates.y),
        &relativeX, &relativeY);
    // All three results share one vector: (10, 20) on display 1 comes back as (10, 20, 1), the
    // index as a float.
    return Vector3 { static_cast<float>(relativeX), static_cast<float>(relativeY), static_cast<float>(index) };
}

void Display::RecreateDisplayList(OrvaneArrayOf<void*>* handles)
{
    // Raised before a static is touched, so a null array leaves the list as it was.
    if (handles == nullptr)
        OrvaneRaiseNullReference();
    EnsureStatics();
    const int64_t count = handles->Length();
    // Without this return an empty array would replace the list, and element 0, read below, would
    // not exist.
    if (count == 0)
        return;
    OrvaneArrayOf<Display*>* list = OrvaneNewArrayOf<Display*>(count);
    for (int64_t index = 0; index < count; ++index)
        list->Elements()[index] = NewDisplay(handles->Elements()[index]);
    // Published only once it is filled, so the list holds no null elements. The wrappers are new
    // on each call: a Display kept from an earlier list is not in this one, even for the same
    // handle.
    displays = list;
    _mainDisplay = list->Elements()[0];
}

void Display::FireDisplaysUpdated()
{
    EnsureStatics();
    // The delegate is null while nobody listens.
    if (onDisplaysUpdated != nullptr)
        onDisplaysUpdated->Invoke();
}
}

// The namespace is left empty because the type is nested; its place comes from the enclosing class
// named below.
ORVANE_CLASS(VorelEngine::Display::DisplaysUpdatedListener, "", "DisplaysUpdatedListener", kCoreModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(VorelEngine::Display);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &VorelEngine::Display::DisplaysUpdatedListener::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &VorelEngine::Display::DisplaysUpdatedListener::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &VorelEngine::Display::DisplaysUpdatedListener::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::Display, "VorelEngine", "Display", kCoreModule, System::Object)
{
    ORVANE_FIELD(nativeDisplay, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(displays, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(_mainDisplay, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(onDisplaysUpdated, kOrvaneFieldPrivate);
    // The function that EnsureStatics triggers through the runtime.
    ORVANE_STATIC_CONSTRUCTOR(&Display_cctor);
    ORVANE_METHOD("get_renderingWidth", &VorelEngine::Display::get_renderingWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_renderingHeight", &VorelEngine::Display::get_renderingHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_systemWidth", &VorelEngine::Display::get_systemWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_systemHeight", &VorelEngine::Display::get_systemHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RelativeMouseAt", &VorelEngine::Display::RelativeMouseAt, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RecreateDisplayList", &VorelEngine::Display::RecreateDisplayList, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FireDisplaysUpdated", &VorelEngine::Display::FireDisplaysUpdated, kOrvaneStatic, kOrvaneNotVirtual);
}
