#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/UI/Batching/CanvasRenderData.h"

class Mesh;
class Texture;
class Transform;

namespace UI
{
class Canvas;
class CanvasRenderer;

// Bits of a renderer's dirty word: what the next sync copies into its canvas records.
enum CanvasDirtyFlags : uint16_t
{
    kRectBoundsDirty = 0x001,
    kTransformDirty = 0x002,
    kMeshBoundsDirty = 0x004,
    kMaterialsDirty = 0x008,
    kClippingDirty = 0x010,
    kMeshDirty = 0x020,
    kColorDirty = 0x040,
    kInheritedAlphaDirty = 0x080,
    kIndexDirty = 0x100,
    kCullDirty = 0x200,
    kSyncWhileInactive = 0x400,
    kRebuildBatches = 0x800,   // the matrix, bounds and clip steps also rebuild the canvas' batches
};

// What each kind of change marks.
enum : uint16_t
{
    kColorChangeMask = 0x840,
    kCullChangeMask = 0xa00,
    kClippingChangeMask = 0x810,
    kMaterialsChangeMask = 0x808,
    kMeshChangeMask = 0x825,
    kClearChangeMask = 0xc6d,
    kTransformChangeMask = 0x813,
    kGroupChangeMask = 0x880,
    kFirstRegistrationMask = 0xc02,
    kInsertionMask = 0xbff,
};

// What a renderer needs of its canvas and of the canvas manager. The canvas code installs it;
// without it a renderer records its changes and queues nothing.
struct CanvasRendererHost
{
    CanvasRenderDataBlock* (*getRenderData)(Canvas& canvas);
    Canvas* (*getParentCanvas)(Canvas& canvas);
    // Completes the canvas' pending batch job before its records change.
    void (*completeBatchFence)(Canvas& canvas);
    // Not world space and pixel perfect.
    bool (*isPixelSnapping)(Canvas& canvas);
    void (*queueSync)(Canvas& canvas, CanvasRenderer& renderer);
    void (*dropSync)(Canvas& canvas, CanvasRenderer& renderer);
    // The canvas-group alpha product from the transform up to, excluding, stop.
    float (*groupAlpha)(Transform& transform, Transform* stop);
};
void SetCanvasRendererHost(const CanvasRendererHost* host);
const CanvasRendererHost* GetCanvasRendererHost();

// Carries the drawable state of one UI element: mesh, up to eight materials, textures, colour,
// clip rectangle and cull switches. Setters only mark the dirty word and queue the renderer; the
// canvas manager copies the changes into the canvas records once per frame (SyncToCanvas).
class CanvasRenderer : public Component
{
    DECLARE_OBJECT_CLASS(CanvasRenderer, Component)
public:
    explicit CanvasRenderer(MemLabelId label);
    ~CanvasRenderer() override;

    // Stored after the Component part: "m_CullTransparentMesh".
    DECLARE_OBJECT_SERIALIZE()

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetCull(bool cull);
    bool GetCull() const { return m_Cull; }
    void SetCullTransparentMesh(bool cull);
    bool GetCullTransparentMesh() const { return m_CullTransparentMesh; }
    // x, y, width, height in canvas space.
    void EnableRectClipping(const float rect[4]);
    void DisableRectClipping();
    bool HasRectClipping() const { return m_RectClipping; }

    // Index must be below the material count, else an error and nothing stored.
    void SetMaterial(InstanceID material, int32_t index);
    void SetPopMaterial(InstanceID material, int32_t index);
    InstanceID GetMaterial(int32_t index) const;
    InstanceID GetPopMaterial(int32_t index) const;
    void SetMaterialCount(int32_t count);
    int32_t GetMaterialCount() const { return static_cast<int32_t>(m_Materials.size()); }
    void SetPopMaterialCount(int32_t count);
    int32_t GetPopMaterialCount() const { return static_cast<int32_t>(m_PopMaterials.size()); }
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    TextureID GetTextureID() const { return m_Texture; }
    bool IsAlpha8Texture() const { return m_Alpha8; }

    // Takes a counted reference to the mesh's data; null drops it.
    void SetMesh(Mesh* mesh);
    SharedMeshData* GetMeshData() const { return m_MeshData; }
    const MinMaxAABB& GetMeshBounds() const { return m_MeshBounds; }  // empty without a mesh
    void Clear();

    void SetHasPopInstruction(bool pop);
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    // The main entry's depth over the canvas tree; -1 while not inserted.
    int32_t GetAbsoluteDepth() const { return m_MainHandle.absoluteDepth; }

    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    Canvas* GetCanvas() const { return m_Canvas; }
    int32_t GetCountedVertices() const { return m_CountedVertices; }
    int32_t GetCountedIndices() const { return m_CountedIndices; }
    CanvasRendererHandle& GetMainHandle() { return m_MainHandle; }
    CanvasRendererHandle& GetPopHandle() { return m_PopHandle; }

    // Called by a canvas rebuilding its order: appends the main (or pop) entry to the canvas.
    static void InsertIntoCanvas(CanvasRenderer& renderer, Canvas& canvas, bool pop);
    // Copies the pending changes into the canvas records; run by the canvas manager.
    void SyncToCanvas();
    // The nearest canvas among the game object and its ancestors that is enabled and active.
    Canvas* FindNearestCanvas() const;
    // Finds the canvas again after a parent change, marking the orders it affects.
    void RefindCanvas();
    // A transform move: matrix, bounds and clipping are synced again.
    void OnTransformChanged();
    // A sibling move changes the order of the canvas holding the main entry.
    void OnSiblingChanged();

    void OnCanvasGroupChanged();
    void OnCanvasHierarchyChanged();

    // Consumes the three transform change systems of every renderer, in order: parent changes
    // (canvas found again), sibling changes, then moves. Run at the start of every canvas update.
    static void FlushTransformChanges();

    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Deactivate(int32_t mode) override;
    void CleanupBeforeDestroy() override;
    void WillDestroyComponent() override;

    static void InitializeClass();
    static void CleanupClass();

private:
    void SetTransformInterest(bool interested);
    // Takes this transform's pending changes out of the three systems and acts on them now.
    void ConsumeOwnTransformChanges();
    void MarkDirty(uint16_t flags);
    void Queue();
    void LeaveCanvas();
    void ChangeCanvas(Canvas* canvas);
    void MarkCanvasOrderDirty(Canvas* canvas) const;
    // Marks the ancestors of the canvas up to and including the first holding records.
    void MarkAncestorOrdersDirty(Canvas& canvas) const;
    void DetachHandles();
    void UpdateCountedGeometry(CanvasRenderDataBlock& block);
    void SyncRecord(CanvasRenderDataBlock& block, CanvasRendererHandle& handle, bool pop, uint16_t flags);
    int32_t ClampedSubMeshCount(const dynamic_array<InstanceID>& materials) const;
    bool SetMaterialIn(dynamic_array<InstanceID>& materials, InstanceID material, int32_t index);
    bool ResizeMaterials(dynamic_array<InstanceID>& materials, int32_t count);

    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    SharedMeshData* m_MeshData = nullptr;       // counted reference
    MinMaxAABB m_MeshBounds;
    dynamic_array<InstanceID> m_Materials;
    dynamic_array<InstanceID> m_PopMaterials;
    TextureID m_Texture;
    TextureID m_AlphaTexture;
    Vector4f m_TexelSize = Vector4f(0, 0, 0, 0);
    bool m_Alpha8 = false;
    uint16_t m_DirtyFlags = 0;
    bool m_Cull = false;
    bool m_CullTransparentMesh = false;
    bool m_RectClipping = false;
    float m_ClipRect[4] = {};
    bool m_HasPopInstruction = false;
    Canvas* m_Canvas = nullptr;
    int32_t m_CountedVertices = 0;              // this renderer's share of the canvas totals
    int32_t m_CountedIndices = 0;
    bool m_Registered = false;
    CanvasRendererHandle m_MainHandle;
    CanvasRendererHandle m_PopHandle;
};
}

void RegisterCanvasRendererType();
