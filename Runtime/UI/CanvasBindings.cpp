/*
 * Exposes canvases, canvas groups and rectangle helpers to scripts as internal calls. Each wrapper
 * function turns the script object it receives into a native pointer, forwards to one native
 * method or helper, and turns an object result back into a script wrapper. Instance calls resolve
 * their object through a lookup that throws, while the rectangle helpers use one that lets null
 * through. A table pairs each function with its script-side name, and the registration function at
 * the end hands the pairs to the scripting runtime. The code keeps no mutable state of its own.
 */
#include "Runtime/UI/CanvasBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransformUtil.h"

namespace
{
using UI::Canvas;
using UI::CanvasGroup;

// Value types travel by reference with the native records' layout; a null or destroyed `this`
// raises NullReferenceException before anything is read or written.
Canvas& Self(ScriptingObjectPtr self) { return *GetNativeSelfOrThrow<Canvas>(self); }
CanvasGroup& Group(ScriptingObjectPtr self) { return *GetNativeSelfOrThrow<CanvasGroup>(self); }

// Null stays null, so a script sees a missing object as a null reference. Otherwise the object's
// wrapper is fetched, or created on first need.
ScriptingObjectPtr WrapperOf(Object* object) { return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr; }

// For object arguments that may be absent, as opposed to the instance a call is made on: a null
// result is passed on to the callee instead of raising an exception. The cast is unchecked, so T
// must match the type that the script-side signature declares for the argument.
template<class T>
T* NativeOrNull(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(GetCachedPtrFromScriptingWrapper(wrapper));
}

// Reports the effective mode, not the stored one: a nested canvas answers with its root's mode,
// and a root stored as 1 (screen space camera) whose camera is gone answers 0 (overlay).
int32_t Canvas_GetRenderMode(ScriptingObjectPtr self) { return Self(self).GetEffectiveRenderMode(); }
bool Canvas_GetIsRootCanvas(ScriptingObjectPtr self) { return Self(self).IsRootCanvas(); }
// Read from the root, so a nested canvas returns its root's factor whatever its own field holds.
float Canvas_GetScaleFactor(ScriptingObjectPtr self) { return Self(self).GetScaleFactor(); }
void Canvas_SetScaleFactor(ScriptingObjectPtr self, float value) { Self(self).SetScaleFactor(value); }
float Canvas_GetReferencePixelsPerUnit(ScriptingObjectPtr self) { return Self(self).GetReferencePixelsPerUnit(); }
void Canvas_SetReferencePixelsPerUnit(ScriptingObjectPtr self, float value) { Self(self).SetReferencePixelsPerUnit(value); }
// The resolved value, which can differ from this canvas' own flag when an ancestor decides it.
bool Canvas_GetPixelPerfect(ScriptingObjectPtr self) { return Self(self).GetPixelPerfect(); }
// This is the canvas' own flag, unlike the sorting order and layer getters below, which answer for
// the sorting root.
bool Canvas_GetOverrideSorting(ScriptingObjectPtr self) { return Self(self).GetOverrideSorting(); }
// The script's bool arrives as a 32-bit integer and is converted to a C++ bool before use.
void Canvas_SetOverrideSorting(ScriptingObjectPtr self, int32_t value) { Self(self).SetOverrideSorting(ScriptingBool(value)); }
int32_t Canvas_GetSortingOrder(ScriptingObjectPtr self) { return Self(self).GetSortingOrder(); }
// A set need not be visible in the getter. On a nested canvas without override sorting under a
// root with order 2, setting 5 is ignored and the getter still returns 2. The order is kept in 16
// bits, so only -32768 to 32767 can be held.
void Canvas_SetSortingOrder(ScriptingObjectPtr self, int32_t value) { Self(self).SetSortingOrder(value); }
int32_t Canvas_GetSortingLayerID(ScriptingObjectPtr self) { return Self(self).GetSortingLayerID(); }
void Canvas_SetSortingLayerID(ScriptingObjectPtr self, int32_t value) { Self(self).SetSortingLayerID(value); }
int32_t Canvas_GetTargetDisplay(ScriptingObjectPtr self) { return Self(self).GetTargetDisplay(); }
// A root canvas returns its own wrapper, so the result comes from a reference and the null branch
// of the helper is not taken.
ScriptingObjectPtr Canvas_GetRootCanvas(ScriptingObjectPtr self) { return WrapperOf(&Self(self).GetRootCanvas()); }
// The root's camera, null when there is none.
ScriptingObjectPtr Canvas_GetWorldCamera(ScriptingObjectPtr self) { return WrapperOf(Self(self).GetWorldCamera()); }

int32_t Canvas_GetRenderOrder(ScriptingObjectPtr self)
{
    // Resolved before the manager is looked up, so a null or destroyed canvas throws even when no
    // manager exists.
    Canvas& canvas = Self(self);
    const UI::CanvasManager* manager = UI::GetCanvasManagerPtr();
    // Without a manager there is no order to ask for, and 0 is returned.
    return manager != nullptr ? manager->GetRenderOrder(&canvas) : 0;
}

// This and the next function take no instance because the materials are shared and do not belong
// to a canvas.
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial() { return WrapperOf(UI::GetDefaultCanvasMaterial()); }
ScriptingObjectPtr Canvas_GetETC1SupportedCanvasMaterial() { return WrapperOf(UI::GetETC1SupportedCanvasMaterial()); }

float CanvasGroup_GetAlpha(ScriptingObjectPtr self) { return Group(self).GetAlpha(); }
void CanvasGroup_SetAlpha(ScriptingObjectPtr self, float value) { Group(self).SetAlpha(value); }
bool CanvasGroup_GetInteractable(ScriptingObjectPtr self) { return Group(self).GetInteractable(); }
bool CanvasGroup_GetBlocksRaycasts(ScriptingObjectPtr self) { return Group(self).GetBlocksRaycasts(); }
bool CanvasGroup_GetIgnoreParentGroups(ScriptingObjectPtr self) { return Group(self).GetIgnoreParentGroups(); }

// The point is dereferenced unconditionally and must be valid, while the rectangle and the camera
// may each reach the helper as null.
bool RectTransformUtility_PointInRectangle(const Vector2f* screenPoint, ScriptingObjectPtr rect, ScriptingObjectPtr camera)
{
    return UI::PointInRectangle(*screenPoint, NativeOrNull<UI::RectTransform>(rect), NativeOrNull<Camera>(camera));
}

// The adjusted point goes back through the last parameter, not as a return value, so the caller
// must supply storage for it.
void RectTransformUtility_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr element, ScriptingObjectPtr canvas, Vector2f* result)
{
    *result = UI::PixelAdjustPoint(*point, NativeOrNull<Transform>(element), NativeOrNull<Canvas>(canvas));
}

void RectTransformUtility_PixelAdjustRect(ScriptingObjectPtr rect, ScriptingObjectPtr canvas, Rectf* result)
{
    *result = UI::PixelAdjustRect(NativeOrNull<UI::RectTransform>(rect), NativeOrNull<Canvas>(canvas));
}

// The UI profiler is not part of this player: its calls are accepted and do nothing; a marker's
// text is converted and discarded.
void UISystemProfilerApi_BeginSample(int32_t) {}
void UISystemProfilerApi_EndSample(int32_t) {}
void UISystemProfilerApi_AddMarker(ScriptingStringPtr name, ScriptingObjectPtr)
{
    ScriptingStringMarshaller text(name);
    (void)text.CString();
}

// Class and Member must be string literals, since the name is built by literal concatenation:
// "Canvas" and "get_renderMode" give "VorelEngine.Canvas::get_renderMode". The cast erases the
// function's type, so the compiler cannot notice a signature that disagrees with the script
// declaration; parameters and return type have to be matched by hand.
#define CANVAS_BINDING(Class, Member, Function) { "VorelEngine." Class "::" Member, reinterpret_cast<const void*>(&Function) }

struct Binding
{
    // Points to a literal with static storage, so it stays valid after registration.
    const char* name;
    const void* function;
};

// A function above can be called from scripts only once it has an entry here. The names ending in
// "_Injected" belong to the calls that pass points or rectangles by pointer.
const Binding kBindings[] = {
    CANVAS_BINDING("Canvas", "get_renderMode", Canvas_GetRenderMode),
    CANVAS_BINDING("Canvas", "get_isRootCanvas", Canvas_GetIsRootCanvas),
    CANVAS_BINDING("Canvas", "get_scaleFactor", Canvas_GetScaleFactor),
    CANVAS_BINDING("Canvas", "set_scaleFactor", Canvas_SetScaleFactor),
    CANVAS_BINDING("Canvas", "get_referencePixelsPerUnit", Canvas_GetReferencePixelsPerUnit),
    CANVAS_BINDING("Canvas", "set_referencePixelsPerUnit", Canvas_SetReferencePixelsPerUnit),
    CANVAS_BINDING("Canvas", "get_pixelPerfect", Canvas_GetPixelPerfect),
    CANVAS_BINDING("Canvas", "get_renderOrder", Canvas_GetRenderOrder),
    CANVAS_BINDING("Canvas", "get_overrideSorting", Canvas_GetOverrideSorting),
    CANVAS_BINDING("Canvas", "set_overrideSorting", Canvas_SetOverrideSorting),
    CANVAS_BINDING("Canvas", "get_sortingOrder", Canvas_GetSortingOrder),
    CANVAS_BINDING("Canvas", "set_sortingOrder", Canvas_SetSortingOrder),
    CANVAS_BINDING("Canvas", "get_sortingLayerID", Canvas_GetSortingLayerID),
    CANVAS_BINDING("Canvas", "set_sortingLayerID", Canvas_SetSortingLayerID),
    CANVAS_BINDING("Canvas", "get_targetDisplay", Canvas_GetTargetDisplay),
    CANVAS_BINDING("Canvas", "get_rootCanvas", Canvas_GetRootCanvas),
    CANVAS_BINDING("Canvas", "get_worldCamera", Canvas_GetWorldCamera),
    CANVAS_BINDING("Canvas", "GetDefaultCanvasMaterial", Canvas_GetDefaultCanvasMaterial),
    CANVAS_BINDING("Canvas", "GetETC1SupportedCanvasMaterial", Canvas_GetETC1SupportedCanvasMaterial),
    CANVAS_BINDING("CanvasGroup", "get_alpha", CanvasGroup_GetAlpha),
    CANVAS_BINDING("CanvasGroup", "set_alpha", CanvasGroup_SetAlpha),
    CANVAS_BINDING("CanvasGroup", "get_interactable", CanvasGroup_GetInteractable),
    CANVAS_BINDING("CanvasGroup", "get_blocksRaycasts", CanvasGroup_GetBlocksRaycasts),
    CANVAS_BINDING("CanvasGroup", "get_ignoreParentGroups", CanvasGroup_GetIgnoreParentGroups),
    CANVAS_BINDING("RectTransformUtility", "PointInRectangle_Injected", RectTransformUtility_PointInRectangle),
    CANVAS_BINDING("RectTransformUtility", "PixelAdjustPoint_Injected", RectTransformUtility_PixelAdjustPoint),
    CANVAS_BINDING("RectTransformUtility", "PixelAdjustRect_Injected", RectTransformUtility_PixelAdjustRect),
    CANVAS_BINDING("UISystemProfilerApi", "BeginSample", UISystemProfilerApi_BeginSample),
    CANVAS_BINDING("UISystemProfilerApi", "EndSample", UISystemProfilerApi_EndSample),
    CANVAS_BINDING("UISystemProfilerApi", "AddMarker", UISystemProfilerApi_AddMarker),
};
}

// Walks the whole table, so a new entry needs no count or other change here.
void RegisterCanvasBindings()
{
    for (const Binding& binding : kBindings)
        RegisterInternalCall(binding.name, binding.function);
}
