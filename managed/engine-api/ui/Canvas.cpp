/*
 * Forwards the managed canvas's settings to the engine and runs the event raised before canvases
 * are updated. An accessor hands a file-local function pointer and the full name of an engine call
 * to OrvaneInternalCall, then invokes the result with this, so no setting is stored on the managed
 * side. The event runs the other way: add and remove swap a static delegate, and
 * SendWillRenderCanvases invokes whatever it holds, whether the engine or ForceUpdateCanvases
 * asked. The registration blocks at the end describe the class and its nested delegate to the
 * managed runtime by name.
 */
#include "managed/engine-api/ui/Canvas.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/Material.h"

namespace
{
using VorelEngine::Canvas;

// Each pointer starts null and serves one engine call. Its type must match the native function's
// signature exactly, because the compiler cannot check a function that is found by name.
int32_t (*s_GetRenderMode)(Canvas*) = nullptr;
bool (*s_GetIsRootCanvas)(Canvas*) = nullptr;
float (*s_GetScaleFactor)(Canvas*) = nullptr;
void (*s_SetScaleFactor)(Canvas*, float) = nullptr;
float (*s_GetReferencePixelsPerUnit)(Canvas*) = nullptr;
void (*s_SetReferencePixelsPerUnit)(Canvas*, float) = nullptr;
bool (*s_GetPixelPerfect)(Canvas*) = nullptr;
int32_t (*s_GetRenderOrder)(Canvas*) = nullptr;
bool (*s_GetOverrideSorting)(Canvas*) = nullptr;
// The flag travels as a 32-bit integer here, although the getter returns bool; set_overrideSorting
// does the conversion.
void (*s_SetOverrideSorting)(Canvas*, int32_t) = nullptr;
int32_t (*s_GetSortingOrder)(Canvas*) = nullptr;
void (*s_SetSortingOrder)(Canvas*, int32_t) = nullptr;
int32_t (*s_GetSortingLayerID)(Canvas*) = nullptr;
void (*s_SetSortingLayerID)(Canvas*, int32_t) = nullptr;
int32_t (*s_GetTargetDisplay)(Canvas*) = nullptr;
OrvaneObject* (*s_GetRootCanvas)(Canvas*) = nullptr;
OrvaneObject* (*s_GetWorldCamera)(Canvas*) = nullptr;
OrvaneObject* (*s_GetDefaultCanvasMaterial)() = nullptr;
OrvaneObject* (*s_GetETC1SupportedCanvasMaterial)() = nullptr;
}

namespace VorelEngine
{
// An event without subscribers is a null field, not an empty delegate, so code that raises it has
// to test for null first.
Canvas::WillRenderCanvases* Canvas::willRenderCanvases = nullptr;

void Canvas::WillRenderCanvases::Invoke() { OrvaneDelegateInvoke<void>(this); }

System::IAsyncResult* Canvas::WillRenderCanvases::BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state);
}

// Works from the result alone and does not consult this, so the caller must pass the object that
// BeginInvoke returned.
void Canvas::WillRenderCanvases::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

void Canvas::add_willRenderCanvases(WillRenderCanvases* value)
{
    // Combine is passed as a function, not applied beforehand, so the exchange can work out the
    // new list from the field's current value. Combining first and then storing could overwrite a
    // subscription made by another thread in between.
    OrvaneEventExchange(willRenderCanvases, value, &OrvaneDelegateCombine);
}

void Canvas::remove_willRenderCanvases(WillRenderCanvases* value)
{
    // Same exchange as in add, with the removal as the step; taking out the last subscriber leaves
    // the field null.
    OrvaneEventExchange(willRenderCanvases, value, &OrvaneDelegateRemove);
}

void Canvas::SendWillRenderCanvases()
{
    // The field is read once into a local, so the null test and the call see the same delegate
    // even if another thread removes the last subscriber in between.
    if (WillRenderCanvases* listeners = willRenderCanvases)
        listeners->Invoke();
}

RenderMode Canvas::get_renderMode()
{
    // The engine's integer is cast without a range check: 2 becomes RenderMode_WorldSpace, and a
    // number outside the enum would pass through unnamed. The enum values must therefore stay
    // equal to the engine's.
    return static_cast<RenderMode>(OrvaneInternalCall(s_GetRenderMode, "VorelEngine.Canvas::get_renderMode()")(this));
}

bool Canvas::get_isRootCanvas() { return OrvaneInternalCall(s_GetIsRootCanvas, "VorelEngine.Canvas::get_isRootCanvas()")(this); }
float Canvas::get_scaleFactor() { return OrvaneInternalCall(s_GetScaleFactor, "VorelEngine.Canvas::get_scaleFactor()")(this); }
void Canvas::set_scaleFactor(float value) { OrvaneInternalCall(s_SetScaleFactor, "VorelEngine.Canvas::set_scaleFactor(System.Single)")(this, value); }

float Canvas::get_referencePixelsPerUnit()
{
    return OrvaneInternalCall(s_GetReferencePixelsPerUnit, "VorelEngine.Canvas::get_referencePixelsPerUnit()")(this);
}

void Canvas::set_referencePixelsPerUnit(float value)
{
    // The value goes to the engine as given; no range is enforced on this side.
    OrvaneInternalCall(s_SetReferencePixelsPerUnit, "VorelEngine.Canvas::set_referencePixelsPerUnit(System.Single)")(this, value);
}

bool Canvas::get_pixelPerfect() { return OrvaneInternalCall(s_GetPixelPerfect, "VorelEngine.Canvas::get_pixelPerfect()")(this); }
int32_t Canvas::get_renderOrder() { return OrvaneInternalCall(s_GetRenderOrder, "VorelEngine.Canvas::get_renderOrder()")(this); }
bool Canvas::get_overrideSorting() { return OrvaneInternalCall(s_GetOverrideSorting, "VorelEngine.Canvas::get_overrideSorting()")(this); }

void Canvas::set_overrideSorting(bool value)
{
    // Widens the flag to exactly 1 or 0 to fit the integer parameter of s_SetOverrideSorting.
    OrvaneInternalCall(s_SetOverrideSorting, "VorelEngine.Canvas::set_overrideSorting(System.Boolean)")(this, value ? 1 : 0);
}

int32_t Canvas::get_sortingOrder() { return OrvaneInternalCall(s_GetSortingOrder, "VorelEngine.Canvas::get_sortingOrder()")(this); }
void Canvas::set_sortingOrder(int32_t value) { OrvaneInternalCall(s_SetSortingOrder, "VorelEngine.Canvas::set_sortingOrder(System.Int32)")(this, value); }
int32_t Canvas::get_sortingLayerID() { return OrvaneInternalCall(s_GetSortingLayerID, "VorelEngine.Canvas::get_sortingLayerID()")(this); }

void Canvas::set_sortingLayerID(int32_t value)
{
    OrvaneInternalCall(s_SetSortingLayerID, "VorelEngine.Canvas::set_sortingLayerID(System.Int32)")(this, value);
}

int32_t Canvas::get_targetDisplay() { return OrvaneInternalCall(s_GetTargetDisplay, "VorelEngine.Canvas::get_targetDisplay()")(this); }

Canvas* Canvas::get_rootCanvas()
{
    // The engine call is typed as returning a plain object, and CastResult turns that into the
    // declared class; the camera and material getters do the same.
    return CastResult<Canvas>(OrvaneInternalCall(s_GetRootCanvas, "VorelEngine.Canvas::get_rootCanvas()")(this));
}

Camera* Canvas::get_worldCamera()
{
    return CastResult<Camera>(OrvaneInternalCall(s_GetWorldCamera, "VorelEngine.Canvas::get_worldCamera()")(this));
}

Material* Canvas::GetDefaultCanvasMaterial()
{
    // A static call: the pointer takes no canvas, so the last pair of parentheses invokes it with
    // no arguments.
    return CastResult<Material>(OrvaneInternalCall(s_GetDefaultCanvasMaterial, "VorelEngine.Canvas::GetDefaultCanvasMaterial()")());
}

Material* Canvas::GetETC1SupportedCanvasMaterial()
{
    return CastResult<Material>(OrvaneInternalCall(s_GetETC1SupportedCanvasMaterial, "VorelEngine.Canvas::GetETC1SupportedCanvasMaterial()")());
}
}

ORVANE_CLASS(Canvas::WillRenderCanvases, "", "WillRenderCanvases", kUIModuleImage, System::MulticastDelegate)
{
    // The delegate has an empty namespace above because, as a nested type, it is identified
    // through its enclosing class.
    ORVANE_NESTED_IN(Canvas);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &Canvas::WillRenderCanvases::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &Canvas::WillRenderCanvases::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &Canvas::WillRenderCanvases::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::Canvas, "VorelEngine", "Canvas", kUIModuleImage, VorelEngine::Behaviour)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // Private in the metadata although the C++ member is public, so managed code is meant to
    // subscribe through the add and remove methods below.
    ORVANE_STATIC_FIELD(willRenderCanvases, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Canvas::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("add_willRenderCanvases", &Canvas::add_willRenderCanvases, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_willRenderCanvases", &Canvas::remove_willRenderCanvases, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases, kOrvaneStatic, kOrvaneNotVirtual);
    // Defined inline in the header as a plain forward to SendWillRenderCanvases, so both entries
    // run the same subscribers.
    ORVANE_METHOD("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases, kOrvaneStatic, kOrvaneNotVirtual);
}
