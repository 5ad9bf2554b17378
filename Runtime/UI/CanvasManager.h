#pragma once

#include <map>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/UI/IUISystem.h"

class Camera;
class Material;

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
// Creation also installs the manager's player-loop steps, frame hooks and camera callback;
// destruction removes them.
void CreateCanvasManager();
void DestroyCanvasManager();

// The built-in float that UI shaders read for their depth test: 8 while overlay canvases
// draw, 4 while camera and world canvases are emitted.
void SetGUIZTestMode(float mode);

// Camera and world canvases: one batch renderer per batch, queued for the cameras that see them.
// The player-loop emission skips cameras that are not active and enabled; forced emission does not.
void EmitCanvasGeometry(const dynamic_array<int32_t>& cameraIDs);
void EmitCanvasesForCamera(Camera* camera);
void EmitCanvas(Canvas& canvas, Camera& camera, int32_t& counter, bool force);
// The 64-bit sorting value of a batch renderer: the top 20 bits set (no sorting group), bits
// 16-31 the sorting layer value + 0x8000, bits 0-15 the sorting order + 0x8000.
uint64_t ComputeCanvasSortingValue(int32_t sortingLayerValue, int32_t sortingOrder);

// Overlay canvases of the display, drawn directly on the device after the cameras.
void RenderOverlayCanvases(int32_t display);
void DrawOverlayCanvas(Canvas& canvas);

// "Default UI Material" on "UI/Default" and "ETC1 Supported UI Material" on "UI/DefaultETC1",
// each made once and kept; the error shader stands in for a missing one.
Material* GetDefaultCanvasMaterial();
Material* GetETC1SupportedCanvasMaterial();
}
