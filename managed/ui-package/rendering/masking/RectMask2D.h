#pragma once
// Clips the graphics below it to the intersection of its rectangle with those of the rect masks
// around it, without the stencil: each registered clippable gets the clip rectangle and is culled
// when it lies outside. One pass per frame, from the clipper registry. Main thread only.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/events/ListedSet.h"
#include "managed/engine-api/math/Rect.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine
{
struct Camera;
struct Canvas;
struct RectTransform;
}

namespace VorelEngine::UI
{
struct IUiClippable;

// Turns a rectangle transform's rectangle into a canvas's local space; arrays made once.
struct UiRectClipperCorners : OrvaneObject
{
    OrvaneArrayOf<Vector3>* m_WorldPoints;
    OrvaneArrayOf<Vector3>* m_CanvasPoints;

    void ctor();
    // The zero rectangle without a canvas.
    Rect RectInCanvasSpace(RectTransform* rect, Canvas* canvas);
};

struct RectMask2D : UiBehaviourBase
{
    UiRectClipperCorners* m_CornerClipper;
    RectTransform* m_OwnRect;                                   // cached on first use
    Events::ListedSet<OrvaneObject*>* m_Clippables;            // IUiClippable, each once
    bool m_RecalcClippers;                                      // m_EnclosingMasks must be rebuilt
    System::Collections::Generic::List<RectMask2D*>* m_EnclosingMasks;  // outermost first, ending with this one
    Rect m_LastClipRect;                                        // applied in the last pass
    bool m_ForceClipPass;                                       // push the rectangle to every clippable next pass
    Canvas* m_OwnCanvas;                                        // outermost active canvas above; may be null
    OrvaneArrayOf<Vector3>* m_CornerScratch;                    // four corners, made once

    void ctor();

    RectTransform* OwnRect();
    Canvas* OwnCanvas();
    // The own rectangle in the local space of the own canvas.
    Rect get_RectInCanvas();
    // The own rectangle in the local space of the root canvas.
    Rect RectInRootCanvas();
    void RegisterClippable(IUiClippable* clippable);
    // Turns the clippable's clipping off as it leaves.
    void UnregisterClippable(IUiClippable* clippable);

    // ICanvasHitFilter: inside its rectangle, or anywhere while inactive.
    bool AcceptsHit(Vector2 screenPoint, Camera* eventCamera);
    // IUiClipper: this frame's clip rectangle to every clippable, and their culling.
    void ApplyClipping();

    void OnEnable();
    void OnDisable();
    void OnTransformParentChanged();
    void OnCanvasHierarchyChanged();
};
}
