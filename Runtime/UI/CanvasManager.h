#pragma once

#include <map>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/UI/IUISystem.h"

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

// The UI system singleton: the ordered list of top-level canvases (roots and nested canvases
// that override sorting), the renderers waiting to be synced per canvas, and the entry points
// through which the player loop, the cameras and the frame presentation reach the canvases.
// Created by the canvas class initialiser, destroyed by its clean-up. Main thread only.
class CanvasManager : public IUISystem
{
public:
    typedef dynamic_array<Canvas*> CanvasList;

    CanvasManager();
    ~CanvasManager() override;

    // Nothing when present. An effective overlay canvas goes before the first canvas whose
    // sorting order is larger than its own; every other canvas is appended.
    void AddCanvas(Canvas* canvas);
    // Also drops the canvas' sync set.
    void RemoveCanvas(Canvas* canvas);
    bool ContainsCanvas(const Canvas* canvas) const;
    // By effective render mode; camera canvases by plane distance descending; overlay canvases
    // by sorting order; then by instance id.
    void SortCanvases();
    // The place in the list, or the list's length when absent.
    int32_t GetRenderOrder(const Canvas* canvas) const;
    const CanvasList& GetCanvases() const { return m_Canvases; }

    void QueueRendererSync(Canvas* canvas, CanvasRenderer* renderer);
    void DropRendererSync(Canvas* canvas, CanvasRenderer* renderer);
    void DropCanvasSyncs(Canvas* canvas);
    // The renderers queued for the canvas, in address order; the set is emptied.
    void TakeQueuedRenderers(Canvas* canvas, dynamic_array<CanvasRenderer*>& output);
    bool HasQueuedRenderers(const Canvas* canvas) const;

    bool& OverlayInVRWarningShown() { return m_OverlayInVRWarningShown; }

private:
    typedef std::set<CanvasRenderer*, std::less<CanvasRenderer*>, stl_allocator<CanvasRenderer*, kMemManager>> RendererSet;
    typedef std::map<Canvas*, RendererSet, std::less<Canvas*>, stl_allocator<std::pair<Canvas* const, RendererSet>, kMemManager>> SyncSets;

    CanvasList m_Canvases;
    SyncSets m_SyncSets;
    bool m_OverlayInVRWarningShown = false;
};

// Null before the canvas class initialised and after its clean-up.
CanvasManager* GetCanvasManagerPtr();
void CreateCanvasManager();
void DestroyCanvasManager();
}
