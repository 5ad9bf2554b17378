#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/UI/Batching/CanvasRenderData.h"

class Camera;
class Transform;

namespace UI
{
class CanvasBatchIntermediateRenderer;
class RectTransform;

// Render modes of a canvas.
enum CanvasRenderMode : int32_t
{
    kRenderModeScreenSpaceOverlay = 0,
    kRenderModeScreenSpaceCamera = 1,
    kRenderModeWorldSpace = 2,
};

// Bits of the additional shader channels word.
enum CanvasShaderChannel : int32_t
{
    kCanvasChannelTexCoord1 = 1,
    kCanvasChannelTexCoord2 = 2,
    kCanvasChannelTexCoord3 = 4,
    kCanvasChannelNormal = 8,
    kCanvasChannelTangent = 16,
};

// The component that owns a tree of UI geometry: the canvas renderers whose nearest canvas it is,
// in hierarchy order, with a placeholder for every nested canvas drawn inside its order. A nested
// canvas that overrides sorting is drawn as a top-level canvas of its own. Only the root canvas'
// render mode, camera, target display, scale factor and reference pixels per unit count for the
// whole tree. Main thread only.
class Canvas : public Behaviour
{
    DECLARE_OBJECT_CLASS(Canvas, Behaviour)
public:
    explicit Canvas(MemLabelId label) : Behaviour(label) {}

    // Version 3, after the behaviour's fields: "m_RenderMode", "m_Camera", "m_PlaneDistance",
    // "m_PixelPerfect", "m_ReceivesEvents", "m_OverrideSorting", "m_OverridePixelPerfect",
    // "m_SortingBucketNormalizedSize", "m_AdditionalShaderChannelsFlag", an align,
    // "m_SortingLayerID", "m_SortingOrder", "m_TargetDisplay". Data of version 2 or lower gets
    // channel flags 25 (uv1, normal and tangent).
    DECLARE_OBJECT_SERIALIZE()

    // Hierarchy
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    // From here upward, the first canvas without a parent or with override sorting.
    const Canvas& GetSortingRoot() const;
    Canvas& GetSortingRoot();
    const dynamic_array<Canvas*>& GetChildCanvases() const { return m_ChildCanvases; }
    // The nearest live canvas above the transform's parent; null for a root. Moves the canvas
    // between its parent's child list and the manager's list when the result changed.
    void FindParentCanvas();
    bool IsBeingDestroyed() const { return m_BeingDestroyed; }

    // Render mode and camera
    int32_t GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int32_t mode);
    // The root's mode, except that a screen-space-camera root whose camera is gone counts as overlay.
    int32_t GetEffectiveRenderMode() const;
    Camera* GetCamera() const;
    void SetCamera(Camera* camera);
    // The root's camera.
    Camera* GetWorldCamera() const;
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance);

    // Root values
    int32_t GetTargetDisplay() const { return GetRootCanvas().m_TargetDisplay; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = static_cast<int8_t>(display); }
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    // On the root: at least 0.0001, NaN and an unchanged value ignored; re-lays out the tree and
    // tells the root's hierarchy "OnRectTransformDimensionsChange".
    void SetScaleFactor(float factor);
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float pixelsPerUnit);

    // Pixel snapping: from here upward, the first canvas without a parent or overriding it.
    bool GetPixelPerfect() const;
    void SetPixelPerfect(bool pixelPerfect) { m_PixelPerfect = pixelPerfect; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }

    // Sorting
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    // Acts on a nested canvas only, and only on a change.
    void SetOverrideSorting(bool overrideSorting);
    int32_t GetSortingOrder() const { return GetSortingRoot().m_SortingOrder; }
    // Ignored on a nested canvas without override sorting; an overlay canvas re-sorts the manager.
    void SetSortingOrder(int32_t order);
    int32_t GetSortingLayerID() const { return GetSortingRoot().m_SortingLayerID; }
    // Ignored for overlay canvases and on a nested canvas without override sorting; an id the
    // tag manager does not know becomes 0.
    void SetSortingLayerID(int32_t uniqueID);
    // The cached layer value of the sorting root.
    int32_t GetSortingLayerValue() const { return GetSortingRoot().m_SortingLayerValue; }
    float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
    int32_t GetAdditionalShaderChannels() const { return m_AdditionalShaderChannelsFlag; }
    void SetAdditionalShaderChannels(int32_t flags) { m_AdditionalShaderChannelsFlag = flags; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }

    // Render data
    uint16_t GetRenderFlags() const { return m_RenderData.flags; }
    void MarkOrderDirty() { m_RenderData.flags |= kCanvasOrderDirty; }
    void MarkBatchesDirty() { m_RenderData.flags |= kCanvasBatchesDirty; }
    CanvasRenderDataBlock& GetRenderData() { return m_RenderData; }
    CanvasBatchSet& GetBatchSet() { return m_BatchSet; }
    // The root transform's world-to-local matrix, as last refreshed.
    const Matrix4x4f& GetWorldToCanvasMatrix() const { return m_RenderData.worldToCanvas; }
    void RefreshWorldToCanvasMatrix();
    float GetInjectionOrder() const { return m_InjectionOrder; }
    void SetInjectionOrder(float order) { m_InjectionOrder = order; }
    // Product of the enabled canvas-group alphas up to the parent canvas, times its alpha.
    float GetCanvasAlpha() const;
    // Bounds of the batches and of every nested canvas, recomputed when dirty.
    MinMaxAABB GetBounds();
    void MarkBoundsDirty() { m_BoundsDirty = true; }
    // Marks the bounds dirty here and on every ancestor.
    void MarkBoundsDirtyUpward();

    // The frame update of this canvas and then of its child canvases: matrices, alpha, renderer
    // changes, order rebuild, queued renderer syncs and, when dirty, the batches.
    void UpdateCanvas();
    // Rebuilds the entry list in hierarchy order when the order is dirty.
    void RebuildRenderOrder();
    // Waits for the batch job of the last build.
    void CompleteBatchFence();
    // Waits for the batch job and for the device job writing the buffers: before drawing.
    void CompleteBatchJobs();
    // The batch renderers made from this canvas this frame; told when the canvas goes.
    void AddBatchRenderer(CanvasBatchIntermediateRenderer* renderer) { m_BatchRenderers.push_back(renderer); }
    void RemoveBatchRenderer(CanvasBatchIntermediateRenderer* renderer);
    size_t GetBatchRendererCount() const { return m_BatchRenderers.size(); }
    // Empties the renderers still queued for the camera and forgets them: a new emission for the
    // camera takes their place, so that the camera draws each batch once.
    void SupersedeBatchRenderers(InstanceID cameraID);

    // The layout's projection of an overlay canvas.
    Matrix4x4f& GetOverlayProjectionStorage() { return m_OverlayProjection; }

    // Overlay canvases rebuild the manager's order through this comparison.
    static bool ChildOrderLess(const Canvas* a, const Canvas* b);

    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void WillDestroyComponent() override;
    void CleanupBeforeDestroy() override;
    // Drops the batch set and marks batches and order dirty, so that the next update rebuilds.
    virtual void ReleaseBatchResources();

    static void InitializeClass();
    static void CleanupClass();
    // Lets canvas renderers reach their canvases and the manager; done by the class initialiser.
    static void InstallRendererHost();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void LeavePlace();
    void JoinPlace();
    void ApplyOverrideSorting(bool overrideSorting);
    void RefreshSortingLayerValue();
    void SortChildCanvases();
    void SetHierarchyInterest(bool interested);
    void SendToHierarchy(const class MessageIdentifier& message);
    void LayoutTree();
    void MarkOrderAndBatchesDirty() { m_RenderData.flags |= kCanvasBatchesDirty | kCanvasOrderDirty; }
    // Completes the batch job, then empties the render data.
    void ClearRenderData(bool freeStorage);
    void ReleaseBatchSet();
    void RefreshCanvasMatrices();
    void CollectEntries(Transform& transform, int32_t& injectionCounter);
    void AppendNestedCanvasRecord(Canvas& child, int32_t& injectionCounter);
    int32_t NumberAbsoluteDepths(int32_t counter);
    int32_t ComputeRectCellSize(float bucketSize) const;

    // Stored
    int32_t m_RenderMode = kRenderModeWorldSpace;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance = 100.0f;
    bool m_PixelPerfect = false;
    bool m_ReceivesEvents = true;
    bool m_OverrideSorting = false;
    bool m_OverridePixelPerfect = false;
    float m_SortingBucketNormalizedSize = 0.0f;  // 0 means 0.1
    int32_t m_AdditionalShaderChannelsFlag = 0;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int8_t m_TargetDisplay = 0;

    // Run time
    Canvas* m_ParentCanvas = nullptr;           // null for a root
    dynamic_array<Canvas*> m_ChildCanvases;     // nested canvases that do not override sorting
    float m_InjectionOrder = -1.0f;             // -1 while unassigned
    float m_ScaleFactor = 1.0f;                 // meaningful on roots only
    float m_ReferencePixelsPerUnit = 100.0f;    // meaningful on roots only
    Matrix4x4f m_OverlayProjection = Matrix4x4f::identity;
    float m_CachedPlaneDistance = 100.0f;
    bool m_CachedPixelPerfect = false;
    bool m_CachedOverrideSorting = false;
    float m_CachedBucketSize = 0.0f;
    int16_t m_SortingLayerValue = 0;            // from m_SortingLayerID through the tag manager
    MinMaxAABB m_Bounds;
    bool m_BoundsDirty = true;
    bool m_BeingDestroyed = false;
    CanvasRenderDataBlock m_RenderData;
    CanvasBatchSet m_BatchSet;
    dynamic_array<CanvasBatchIntermediateRenderer*> m_BatchRenderers;
};
}

void RegisterCanvasType();
