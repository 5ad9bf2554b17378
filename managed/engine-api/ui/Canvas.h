#pragma once
// The managed face of the engine's canvas: its settings as the UI package reads them, and the
// notification the engine sends once per frame before it updates the canvases, in which the UI
// package rebuilds its layouts and graphics.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "managed/engine-api/EngineObjects.h"

constexpr const char* kUIModuleImage = "VorelEngine.UIModule.dll";

namespace VorelEngine
{
struct Camera;
struct Material;

enum RenderMode : int32_t
{
    RenderMode_ScreenSpaceOverlay = 0,
    RenderMode_ScreenSpaceCamera = 1,
    RenderMode_WorldSpace = 2,
};

struct Canvas : Behaviour
{
    struct WillRenderCanvases : System::MulticastDelegate
    {
        void Invoke();
        System::IAsyncResult* BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    void ctor() {}

    static WillRenderCanvases* willRenderCanvases;  // subscribers, earliest first; may be null
    // Lock-free: concurrent subscriptions never lose each other.
    static void add_willRenderCanvases(WillRenderCanvases* value);
    static void remove_willRenderCanvases(WillRenderCanvases* value);
    // Called by the engine once per frame before it updates the canvases; a throwing subscriber
    // ends the call, and the engine logs it.
    static void SendWillRenderCanvases();
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }

    RenderMode get_renderMode();
    bool get_isRootCanvas();
    float get_scaleFactor();
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    int32_t get_renderOrder();
    bool get_overrideSorting();
    void set_overrideSorting(bool value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    int32_t get_targetDisplay();
    // The outermost canvas above, or this one at the root.
    Canvas* get_rootCanvas();
    Camera* get_worldCamera();
    static Material* GetDefaultCanvasMaterial();
    static Material* GetETC1SupportedCanvasMaterial();
};
}
