#pragma once

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/SerializedData/UserList.h"

class Mesh;
class RendererScene;
class RenderNodeJobRow;
class RenderNodeQueue;
struct DrawBuffersRange;
struct MeshBuffers;
struct RenderNodeBatch;
struct MeshRenderingData;
struct RendererJobData;
struct TransformAccess;

// Draws the mesh its game object's mesh filter names. Keeps the mesh resolved, its local bounds
// in step with the mesh, and forgets the mesh when it is destroyed.
class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
public:
    explicit MeshRenderer(MemLabelId label) : Renderer(label, kRendererMesh) {}
    ~MeshRenderer() override;

    // Stored after the Renderer part: "m_AdditionalVertexStreams".
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(int32_t mode) override;
    void CleanupBeforeDestroy() override;
    void OnEnterRendererScene() override;
    void OnLeaveRendererScene() override;
    // -1 without a mesh; uploads a mesh (and stream mesh) whose changes have not reached the device.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context) override;
    // The mesh's id while statically batched, else 0.
    int32_t GetStaticBatchMeshID() const override;
    int32_t HasAdditionalVertexChannels() const override { return m_AdditionalVertexStreams.GetInstanceID() != 0 ? 1 : 0; }

    // Set by the game object's mesh filter.
    void SetMeshID(InstanceID id);
    InstanceID GetMeshID() const { return m_MeshID; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetCachedStreamMesh() const { return m_CachedStreamMesh; }
    void SetAdditionalVertexStreams(Mesh* mesh);

    // Resolves the mesh ids; a new mesh clears the static-batch range. Then the bounds.
    void UpdateCachedMesh();
    // The mesh's bounds, the box of the statically batched submesh range, or the zero box.
    void UpdateLocalBounds();

    // The render-node draw callback: one submesh of the node's mesh with its property sheet.
    // False when the node has nothing to draw.
    static bool DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh);
    // The batched draw callback: a run of entries of one material pass with the fewest device
    // calls: all instanced when the pass has instancing, else neighbouring static-batch ranges of
    // one combined mesh together, small meshes in dynamic batches, and the rest one by one.
    static void DrawNodesInstanced(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
    // Drops the references the node's mesh data holds.
    static void ReleaseNodeData(const RenderNodeQueue& queue, uint32_t nodeIndex);
    // The same for a run of nodes; neighbours drawing one mesh drop theirs together.
    static void ReleaseNodeDataRun(const RenderNodeQueue& queue, uint32_t firstNode, uint32_t nodeCount);
    // One submesh's buffers and range on the current device, for instanced draws.
    static bool PrepareInstancedSubMesh(const MeshRenderingData& data, int32_t channels, int32_t subMesh, MeshBuffers& buffers, DrawBuffersRange& range);

    // Node preparation of the visible mesh renderers: the main-thread form uploads meshes, the
    // job form leaves renderers whose mesh needs an upload to the main thread.
    static void PrepareRenderNodes(RenderNodeJobRow& row);
    static void PrepareRenderNodesThreaded(RenderNodeJobRow& row);

    // The transform update of mesh renderers.
    static RendererJobData* BeginTransformUpdate(RendererScene& scene, MemLabelId label);
    static RendererJobData* BeginSingleTransformUpdate(RendererScene& scene, Renderer& renderer, MemLabelId label);
    static void UpdateTransformJob(RendererJobData* data, uint32_t jobIndex, const TransformAccess* transforms, const uint64_t* changeMasks, uint32_t count);
    static void FinishTransformUpdate(RendererJobData* data, MemLabelId label);

    static void InitializeClass();
    static void CleanupClass();

    PPtr<Mesh> m_AdditionalVertexStreams;

private:
    // Main thread: uploads a mesh that needs it. Job: false, so the entry is deferred.
    static void PrepareNodes(RenderNodeJobRow& row, bool threaded);
    // Caches the mesh and moves the link into its user list (or out of any, for null).
    static void LinkMesh(Mesh*& cached, UserListNode& link, Mesh* mesh);
    void ForgetMeshes();

    Mesh* m_CachedMesh = nullptr;
    Mesh* m_CachedStreamMesh = nullptr;
    uint8_t m_NodeFlag = 0;
    UserListNode m_MeshLink { this };         // in the cached mesh's user list
    UserListNode m_StreamMeshLink { this };   // in the cached stream mesh's user list
    InstanceID m_MeshID = 0;
    InstanceID m_ReportedMissingMeshID = 0;  // the mesh id last reported as not loadable; reported once
};

void RegisterMeshRendererType();
