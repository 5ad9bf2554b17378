#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/BaseRenderer.h"

class GameObject;
class Material;
class RenderNodeJobRow;
class Transform;

// Base of the components that draw geometry: the serialized component state (materials, probe
// anchors, static batching, sorting layer) over the rendering half it shares with intermediate
// renderers, and its membership in the renderer scene that culling walks. A renderer is in the
// scene exactly while it is enabled twice over (component and rendering switch) on a game object
// that is active in the hierarchy. Main thread only, except the node filling of BaseRenderer.
class Renderer : public Component, public BaseRenderer
{
    DECLARE_OBJECT_CLASS(Renderer, Component)
public:
    Renderer(MemLabelId label, RendererType type = kRendererUnknown);
    ~Renderer() override;

    // Stored after the Component part: the switches and flag fields, the lightmap data,
    // "m_Materials", "m_StaticBatchInfo", the probe and anchor references and the sorting layer.
    DECLARE_OBJECT_SERIALIZE()

    // Object and Component
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int32_t mode) override;
    bool CanBeEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    // BaseRenderer
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context) override;
    int32_t GetLayer() const override;
    int32_t GetMaterialCount() const override { return static_cast<int32_t>(m_Materials.size()); }
    int32_t GetMaterialID(int32_t index) const override { return m_Materials[index].GetInstanceID(); }

    // Visibility, sent by the renderer scene once per change.
    virtual void BecameVisible();
    virtual void BecameInvisible();
    virtual void OnEnterRendererScene() {}
    virtual void OnLeaveRendererScene() {}
    virtual void SetRenderingEnabled(bool enabled);
    // Previous world matrix = world matrix.
    virtual void StorePreviousMatrix() { m_PreviousWorldMatrix = m_WorldMatrix; }
    // The key from the sorting layer and order; a renderer in a sorting group has it re-sorted.
    virtual void UpdateSortingKey();

    bool GetRenderingEnabled() const { return m_RenderingEnabled != 0; }

    // Materials
    // Unchecked, without notification.
    void SetMaterialIDRaw(int32_t id, int32_t index) { m_Materials[index].SetInstanceID(id); }
    void SetMaterialCount(int32_t count);
    // The material at index made private to this renderer; the list grows to index + 1 when
    // shorter. Null only when no material can be made.
    Material* GetMaterialInstance(int32_t index, bool quiet);

    // Per-renderer shader properties
    // A sheet only this renderer references: a new one, the held one, or a copy of a shared one.
    ShaderPropertySheet* EnsureCustomProperties();
    // The same for the sheet of one material; the per-material list becomes as long as the
    // material list. Null for an index outside the material list.
    ShaderPropertySheet* EnsurePerMaterialCustomProperties(int32_t index);
    void ReleaseCustomPropertySheet();
    // Releases the single sheet and every per-material sheet; the per-material list keeps its length.
    void ClearCustomProperties();
    const dynamic_array<ShaderPropertySheet*>& GetPerMaterialCustomProperties() const { return m_PerMaterialProperties; }
    // One node entry per material: its own sheet where set, else the single sheet.
    void FlattenPerMaterialCustomProperties(PageBumpAllocator& allocator, RenderNode& node) const;
    // A culling row's node for this renderer (the row's current scene node): the basic data and
    // LOD mask, custom properties, instance id, probe data when the row asks for it, materials.
    // False when the materials are not ready: the node is dropped and, on a job, the renderer
    // left to the main thread.
    bool FlattenRowNode(RenderNodeJobRow& row, RenderNode& node, float lodFade, bool threaded);

    // Sorting and shadows
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingLayer(int16_t value);
    void SetSortingOrder(int16_t order);
    // The unique id of the sorting layer at the stored value; 0 when the value has none.
    int32_t GetSortingLayerID() const;
    void SetShadowCastingMode(uint32_t mode);

    // Transform and bounds
    // The game object's transform; while statically batched the batch root when it is loaded,
    // else the hidden identity transform.
    Transform* GetTransformForRendering() const;
    // Each brings the transform data up to date first.
    void GetWorldAABB(AABB& out);
    void GetLocalAABB(AABB& out);
    const Matrix4x4f& GetWorldMatrix();
    void ClearStaticBatchInfo();
    void SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount);

    // Scene membership
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    // Only the renderer scene sets this, when it moves the renderer's node.
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    // Enters or leaves the scene as the switches and the game object's activity say.
    void UpdateSceneMembership();
    // Membership, sorting key, then the node's shadow bits and occludee flag.
    void RefreshSceneNode();
    // Marks the transform changed for the renderer update systems, so the renderer's world data
    // are recomputed in the next update. Renderer types call it when their bounds change.
    void NotifyRendererUpdateManager();
    // Recomputes the world data now when the transform changed since the last update.
    void UpdateTransformInfoNow();
    // Update frame at which a transform update last wrote the world matrix; -1 never since entering.
    int32_t GetPreviousMatrixFrame() const { return m_PreviousMatrixFrame; }
    void SetPreviousMatrixFrame(int32_t frame) { m_PreviousMatrixFrame = frame; }
    // The renderer's record in the texture streaming manager; -1 when none. Only the manager sets it.
    int32_t GetTextureStreamingIndex() const { return m_TextureStreamingIndex; }
    void SetTextureStreamingIndex(int32_t index) { m_TextureStreamingIndex = index; }

    static void InitializeClass();
    static void CleanupClass();

    // The hidden transform of statically batched renderers without a loaded root.
    static Transform* GetIdentityTransform();

    PPtr<Transform> m_StaticBatchRoot;
    PPtr<Transform> m_ProbeAnchor;
    PPtr<GameObject> m_LightProbeVolumeOverride;
    int32_t m_LightProbeIndex = -1;   // tetrahedron hint between frames

protected:
    void AddToRendererScene();
    void RemoveFromRendererScene();

    dynamic_array<PPtr<Material> > m_Materials;

private:
    template<class TransferFunction>
    void TransferFlags(TransferFunction& transfer);

    int32_t m_SceneHandle = -1;
    dynamic_array<ShaderPropertySheet*> m_PerMaterialProperties;  // empty, or one per material
    int32_t m_RegisteredAnchor = 0;   // the anchor referenced with the anchor manager while in the scene
    uint8_t m_Enabled = 1;
    uint8_t m_RenderingEnabled = 1;
    int32_t m_PreviousMatrixFrame = -1;
    int32_t m_TextureStreamingIndex = -1;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;
};

void RegisterRendererType();
