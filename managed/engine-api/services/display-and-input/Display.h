#pragma once
// The displays the engine renders to. The list starts as one placeholder and is replaced by the
// engine's own at start-up and whenever the platform reports a change.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/ValueTypes.h"

namespace VorelEngine
{
struct Display : OrvaneObject
{
    struct DisplaysUpdatedListener : System::MulticastDelegate
    {
        void Invoke();
        System::IAsyncResult* BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    void* nativeDisplay;  // the engine's display handle; zero for the placeholder

    static OrvaneArrayOf<Display*>* displays;  // never empty
    static Display* _mainDisplay;
    static DisplaysUpdatedListener* onDisplaysUpdated;

    void ctor() { nativeDisplay = nullptr; }
    void ctor(void* handle) { nativeDisplay = handle; }

    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    static void GetRenderingExtImpl(void* handle, int32_t* width, int32_t* height);

    int32_t get_systemWidth();
    int32_t get_systemHeight();
    static void GetSystemExtImpl(void* handle, int32_t* width, int32_t* height);

    // (x, y) relative to the display under the point, z the display's index.
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);
    static int32_t RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY);

    // Called by the engine: one display per handle; an empty array keeps the list.
    static void RecreateDisplayList(OrvaneArrayOf<void*>* handles);
    static void FireDisplaysUpdated();
};
}
