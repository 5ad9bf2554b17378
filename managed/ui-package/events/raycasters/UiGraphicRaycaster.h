#pragma once
// The raycaster of a canvas's UI graphics: tests the pointer against each graphic registered for
// its canvas (rectangle, hit filters, culling, far plane), lets 2D or 3D physics objects in front
// of a non-overlay canvas block the hits, skips graphics facing away, and appends the hits deepest
// first. It answers only events of its canvas's display.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/math/Ray.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/events/ListedSet.h"
#include "managed/ui-package/events/raycasters/UiRaycasterBase.h"

namespace VorelEngine
{
struct Canvas;
}

namespace VorelEngine::UI
{
struct UiGraphic;

// Which physics objects can hide graphics behind them.
enum UiBlockerKind : int32_t
{
    BlockNone = 0,
    Block2D = 1,
    Block3D = 2,
    BlockAll = 3,
};

struct UiGraphicRaycaster : UiRaycasterBase
{
    using GraphicList = System::Collections::Generic::List<OrvaneObject*>;  // of UiGraphic
    using GraphicSet = Events::ListedSet<OrvaneObject*>;                     // of UiGraphic

    bool m_SkipBackFacing;       // stored; ignore graphics that face away from the camera
    UiBlockerKind m_Blockers;    // stored; which physics objects block the hits
    int32_t m_BlockerLayers;     // stored; layers of the blocking physics objects
    Canvas* m_OwnerCanvas;       // the own object's canvas; null or destroyed means look again
    GraphicList* m_HitScratch;   // reused by every raycast

    static GraphicList* s_DepthSorted;                                  // shared scratch of CollectHits
    static System::Comparison<OrvaneObject*>* s_ByDepthDescending;      // made once

    void ctor();
    static void cctor();

    bool GetSkipBackFacing() { return m_SkipBackFacing; }
    void SetSkipBackFacing(bool value) { m_SkipBackFacing = value; }
    UiBlockerKind GetBlockers() { return m_Blockers; }
    void SetBlockers(UiBlockerKind value) { m_Blockers = value; }

    Canvas* GetCanvas();
    // Overlay canvases rank by their sorting order and their root's render order; others lowest.
    int32_t SortOrderPriority();
    int32_t RenderOrderPriority();
    // Null in overlay mode and for a screen-space camera canvas without a camera; else the
    // canvas's camera, or the main camera.
    Camera* GetEventCamera();
    void CastRay(UiPointerEventData* pointer, ResultList* results);
    // Appends the graphics hit at the position, deepest first. The canvas is not used.
    static void CollectHits(Canvas* canvas, Camera* eventCamera, Vector2 position, GraphicSet* graphics, GraphicList* output);

private:
    // How far the first blocking physics object lies along the ray; the largest float for none.
    float BlockingDistance(Camera* eventCamera, const Ray& ray);
};
}
