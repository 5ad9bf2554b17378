#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/ParticleGeometryJobs.h"
#include "Runtime/ParticleSystem/ParticleVertexLayout.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"
#include "Runtime/SerializedData/UserList.h"

class GfxDevice;
class Mesh;
class MeshVertexFormat;
struct CameraRenderContext;
struct ParticleGeometryBatch;
class ParticleSystem;
struct RenderNode;
struct RenderNodeBatch;
class RenderNodeJobRow;
class PageBumpAllocator;
struct RendererJobData;
struct TrailJobRecord;
struct TrailParticleValues;
struct TrailStripArrays;
struct TransformAccess;

enum ParticleSystemRenderMode : uint16_t
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretch = 1,
    kParticleRenderHorizontalBillboard = 2,
    kParticleRenderVerticalBillboard = 3,
    kParticleRenderMesh = 4,
    kParticleRenderNone = 5,
};

enum ParticleSystemSortMode : uint16_t
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortByRemainingLifetimeDescending = 2,
    kParticleSortByRemainingLifetimeAscending = 3,
};

enum ParticleSystemRenderSpace : int32_t
{
    kParticleSpaceView = 0,
    kParticleSpaceWorld = 1,
    kParticleSpaceLocal = 2,
    kParticleSpaceFacing = 3,
    kParticleSpaceVelocity = 4,
};

// Draws the particles of its game object's particle system: the drawing settings, a cache of
// the meshes of mesh mode and the vertex layout those settings give. Main thread only; the
// geometry jobs read copies.
class ParticleSystemRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
public:
    explicit ParticleSystemRenderer(MemLabelId label);
    ~ParticleSystemRenderer() override;

    // Stored after the Renderer part, version 6; older versions are upgraded on reading.
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(int32_t mode) override;
    void CleanupBeforeDestroy() override;
    // Size clamps kept ordered and non-negative, normal direction within 0-1.
    void CheckConsistency() override;
    void Reset() override;
    void ResetDefaults() override;
    // The particle system's transform interest follows, so its emitter is kept current.
    void SetRenderingEnabled(bool enabled) override;
    // The renderer's own handling, then the particle system's culling or catch-up.
    void BecameVisible() override;
    void BecameInvisible() override;

    enum { kMeshSlotCount = 4 };
    // The mesh slots that resolve to a live mesh.
    int32_t GetMeshCount() const;
    // The valid meshes of the slots packed to the front, linked to this renderer, and the union
    // of their bounds; meshes without CPU data or with other than one submesh are reported and
    // left out.
    void UpdateCachedMeshes();
    // Every cache slot holding the mesh is cleared and unlinked.
    void OnMeshDeleted(Mesh& mesh);
    Mesh* GetCachedMesh(int32_t slot) const { return m_CachedMeshes[slot]; }
    // The triangles of a cached mesh whose submesh is a strip, three indices each; else empty.
    const dynamic_array<uint32_t>& GetStripTriangles(int32_t slot) const { return m_StripTriangles[slot]; }
    const MinMaxAABB& GetMeshBounds() const { return m_MeshBounds; }
    // "_MaskInteractionEnabled" in the renderer's own property sheet: 1 with a mask interaction.
    void UpdateMaskInteractionProperty();

    // Rebuilds the layout when its hash is 0 or `force` is set.
    void BuildVertexLayout(bool force);
    bool CanUseGPUInstancing() const;
    // Bytes of one instance record and of its stream part, over the effective stream list.
    void ComputeInstanceStride(uint32_t& instanceStride, uint32_t& streamBytes) const;
    // 0 until the next BuildVertexLayout.
    uint32_t GetLayoutHash() const { return m_LayoutHash; }
    void InvalidateLayout() { m_LayoutHash = 0; }
    const ParticleVertexLayout& GetVertexLayout() const { return m_Layout; }
    MeshVertexFormat* GetVertexFormat() const { return m_VertexFormat; }
    // What the particle storage must keep for this renderer: rotation axes for meshes, the noise
    // the built layout's streams read.
    ParticleRendererNeeds GetParticleNeeds() const
    {
        return ParticleRendererNeeds { m_RenderMode == kParticleRenderMesh, m_Layout.usesAccumulatedNoise, m_Layout.usesCurrentNoise };
    }

    // The user stream list from `count` kinds; past 45 the rest is dropped. Clears the layout hash.
    void SetVertexStreams(const uint8_t* streams, uint32_t count);

    // The renderer update of changed transforms: world matrix and the bounds of the system's
    // particles (a point at the transform without a system); main thread.
    static void UpdateTransformAndBounds(RendererJobData* data, uint32_t jobIndex, const TransformAccess* transforms, const uint64_t* changeMasks, uint32_t count);

    // Once per rendered camera, after culling: one geometry job per visible system that draws
    // particles, one for the shared quad indices and one per trail, all in the device's dynamic
    // chunks; each renderer's render data records where its part lies. Other renderer types and
    // null entries are passed over. Main thread.
    static void ScheduleGeometryJobs(BaseRenderer* const* renderers, uint32_t count, const ParticleCameraView& view);
    // The camera's will-render step for the visible particle renderers: the above with its view.
    static void ScheduleGeometryJobsForCamera(BaseRenderer* const* renderers, int32_t count, const CameraRenderContext& camera);
    static void FillGeometryContext(ParticleSystemRenderer& renderer, ParticleSystem& system, const ParticleCameraView& view, ParticleGeometryJob& job);
    // The meshes and totals of mesh mode within the vertex budget; false when the meshes need
    // 32-bit indices the device lacks.
    // An instanced system only takes its meshes here and goes on to PrepareInstancedMeshParticles.
    static bool PrepareMeshParticles(ParticleSystemRenderer& renderer, ParticleMeshSection& section, ParticleSystem& system, ParticleGeometryJob* instancedJob = nullptr);
    // Instances per mesh, the instance stride and the renderer's instance buffer, kept while it
    // holds the particles at that stride and made again otherwise.
    static void PrepareInstancedMeshParticles(ParticleSystemRenderer& renderer, ParticleGeometryJob& job, ParticleSystem& system);
    // A trail job's strips in `vertices` (room for `vertexCount` trail vertices of the record's
    // stride): each particle's recorded path, or ribbons joining the particles oldest first.
    // Room the strips leave is zero-filled. Returns the vertices the strips wrote.
    static uint32_t GenerateTrails(const TrailJobRecord& record, uint8_t* vertices, uint32_t vertexCount);
    // Width factor, random values and trail colour of one particle; `scale` is the cube root
    // of the system's scale volume.
    static void ComputeTrailParticleValues(TrailParticleValues& values, const ParticleArrays& particles, size_t index, const TrailJobRecord& record, float scale);
    // Camera-space points, segments, sides and mitred corners of `count` (at least 2) points
    // into `arrays`, extruded for half widths up to `maxWidth`; `totalLength` at least 1e-6.
    static void BuildTrailStrip(TrailStripArrays& arrays, float& totalLength, const Matrix4x4f& pointMatrix, const float* points, uint32_t count, float maxWidth);
    ComputeBuffer* GetInstanceBuffer() const { return m_InstanceBuffer; }
    // Ends a fill of the buffer still pending from an earlier frame first, so none writes into
    // a deleted buffer.
    void ReleaseInstanceBuffer();
    const ParticleRenderData& GetRenderData() const { return m_RenderData; }
    // Layout hash XOR trail key: nodes that may share one chunk draw.
    uint32_t GetBatchKey() const { return m_LayoutHash ^ uint32_t(m_TrailKey); }

    // The node copies the render data; quads and meshes each draw through one of three
    // callbacks by mask interaction.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context) override;
    // Node preparation of the visible particle renderers, on the main thread and on the culling
    // jobs; the jobs leave renderers whose materials are not built to the main thread.
    static void PrepareRenderNodes(RenderNodeJobRow& row);
    static void PrepareRenderNodesThreaded(RenderNodeJobRow& row);
    static void DrawQuadParticles(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
    static void DrawQuadParticlesInsideMask(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
    static void DrawQuadParticlesOutsideMask(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
    static void DrawMeshParticles(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
    static void DrawMeshParticlesInsideMask(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
    static void DrawMeshParticlesOutsideMask(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);

    static void InitializeClass();
    static void CleanupClass();

    uint16_t m_RenderMode = kParticleRenderBillboard;
    uint16_t m_SortMode = kParticleSortNone;
    float m_MinParticleSize = 0.0f;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;    // 0 spherical to 1 flat billboard normals
    int32_t m_RenderAlignment = kParticleSpaceView;
    Vector3f m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);  // in particle-size units
    bool m_UseCustomVertexStreams = false;
    bool m_EnableGPUInstancing = true;
    bool m_ApplyActiveColorSpace = true;
    uint8_t m_VertexStreams[kParticleStreamListSize] = {};  // kinds ended by kParticleStreamEnd
    PPtr<Mesh> m_Meshes[kMeshSlotCount];  // "m_Mesh", "m_Mesh1", ...; null slots are skipped
    int32_t m_MaskInteraction = 0;        // 0 none, 1 visible inside, 2 visible outside

private:
    void ResetParticleFields();
    // One renderer's part of ScheduleGeometryJobs: its render data reset and, when it draws, its
    // geometry, trail or instance job and its requests added to `batch`.
    static void GatherGeometryJob(ParticleGeometryBatch& batch, ParticleSystemRenderer& renderer, const ParticleCameraView& view, GfxDevice& device);
    // The particle words of a node: the render data copy, callbacks, batching flags and key.
    void FillParticleNode(RenderNode& node, PageBumpAllocator& allocator) const;
    static void PrepareNodes(RenderNodeJobRow& row, bool threaded);
    void ClampSettings();
    void ClearMeshCache();
    void GrowMeshBounds(const AABB& bounds);
    void CopyStripAsTriangles(const Mesh& mesh, int32_t slot);
    template<class TransferFunction>
    void TransferVertexStreams(TransferFunction& transfer);
    template<class TransferFunction>
    void UpgradeOlderVersion(TransferFunction& transfer);

    ParticleRenderData m_RenderData;
    int32_t m_TrailKey = 0;      // -1 with lit trails
    uint32_t m_LayoutHash = 0;   // 0: the layout must be rebuilt
    ParticleVertexLayout m_Layout;
    MeshVertexFormat* m_VertexFormat = nullptr;  // shared, lives as long as the format manager
    ComputeBuffer* m_InstanceBuffer = nullptr;   // the instance records of instanced meshes, kept across frames
    MinMaxAABB m_MeshBounds;
    Mesh* m_CachedMeshes[kMeshSlotCount] = {};
    dynamic_array<uint32_t> m_StripTriangles[kMeshSlotCount];
    UserListNode m_MeshLinks[kMeshSlotCount] = { UserListNode(this), UserListNode(this), UserListNode(this), UserListNode(this) };
};

void RegisterParticleSystemRendererType();
