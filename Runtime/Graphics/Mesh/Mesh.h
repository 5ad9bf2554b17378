#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/AssetUser.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/CollisionMeshData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/SerializedData/UserList.h"

class MessageIdentifier;
struct BoneWeights4;
struct ColorRGBAf;
struct Matrix4x4f;
struct PackedColorRGBA;
struct Vector4f;

// A mesh asset: vertices, indices and submeshes. Its data lives in shared blocks that draws
// hold by reference; every edit copies a block someone else holds before changing it.
class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum DirtyFlags : uint8_t
    {
        kVertexDataDirty = 1 << 0,
        kIndexDataDirty = 1 << 1,
        kDynamicUsage = 1 << 2,      // buffers updatable in place
        kSecondUsageHint = 1 << 3,
    };

    explicit Mesh(MemLabelId label);
    ~Mesh() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;

    // Replaces the vertices: count vertices of the layout's stream 0.
    void SetVertexData(const VertexChannelsInfo& layout, const void* vertices, uint32_t vertexCount);
    // Replaces the index buffer (2 or 4 bytes per index by format) and the submeshes.
    void SetIndexData(MeshIndexFormat format, const void* indices, uint32_t indexCount, const SubMesh* subMeshes, int32_t subMeshCount);
    // Drops the CPU copy of the vertices, as an unreadable mesh does after upload.
    void DiscardVertexData();
    // Makes or updates the device buffers from the dirty data; strips and quads get a
    // triangulated range. Main thread only.
    void UploadMeshData(GfxDevice& device);
    // Device-friendly formats, the upload, and the CPU copies an unreadable mesh no longer needs.
    void ProcessAfterLoad(GfxDevice& device);
    // Rebuilds the vertex data in the formats the device can fetch.
    void ApplyDeviceVertexFormats();

    // One empty submesh, no indices, no blend shapes; the vertex count becomes 0 keeping the
    // channels, or the vertex data is emptied.
    void Clear(bool keepVertexLayout);
    // Editing from engine and script code. A refusal logs an error with the mesh as context
    // and changes nothing.
    // Positions; another count resizes the vertex data (new vertices zero, colours white) and
    // recomputes the bounds. Fewer vertices than the indices use are refused.
    void SetVertices(const Vector3f* positions, uint32_t count);
    // One element per vertex; a null array or a count of 0 removes the channel.
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    // Texture-coordinate set 0-7 of dimension 1-4; others do nothing.
    void SetUV(int32_t uvSet, const float* uvs, int32_t dimension, uint32_t count);
    void SetColors32(const PackedColorRGBA* colors, uint32_t count);
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    // Every vertex's channel converted to the format and dimension, vertex count elements
    // packed into out; the channel must be present.
    void ExtractChannel(int32_t channel, ChannelFormatDimension format, void* out) const;
    // One element per vertex, converted from whatever format the channel is stored in (bytes
    // become floats divided by 255); empty when the channel is missing. Read only, safe in jobs.
    void ExtractVertices(dynamic_array<Vector3f>& out) const;
    void ExtractColors32(dynamic_array<PackedColorRGBA>& out) const;
    void ExtractColors(dynamic_array<ColorRGBAf>& out) const;
    // dimension floats per vertex of texture-coordinate set 0-7; empty for other sets or dimensions.
    void ExtractUV(int32_t uvSet, int32_t dimension, dynamic_array<float>& out) const;

    // The submesh's indices from 16- or 32-bit input; false after logging a refusal.
    bool SetSubMeshIndices(const void* indices, uint32_t count, int32_t subMesh, int32_t topology, bool indices16, bool calculateBounds, uint32_t baseVertex);
    bool SetTriangles(const uint32_t* indices, uint32_t count, int32_t subMesh, int32_t topology, bool calculateBounds, uint32_t baseVertex)
    {
        return SetSubMeshIndices(indices, count, subMesh, topology, false, calculateBounds, baseVertex);
    }
    // The submesh's indices as 32-bit values; empty with an error for a submesh out of range.
    void ExtractIndices(int32_t subMesh, bool applyBaseVertex, dynamic_array<uint32_t>& out) const;
    // Every submesh as a triangle list with its base vertex applied: strips lose their degenerate
    // triangles, quads split in two; lines and points are skipped with an error.
    void GetAllTriangles(dynamic_array<uint32_t>& out) const;
    // Appends one submesh's triangles as GetAllTriangles does.
    void AppendSubMeshTriangles(int32_t subMesh, dynamic_array<uint32_t>& out) const;
    // Triangles, quads (two each), lines and points over all submeshes; strips under three
    // indices and line strips without any count nothing.
    uint32_t GetPrimitiveCount() const;
    // Reverses the bytes of every index for the other byte order.
    void SwapIndexByteOrder();
    // This mesh becomes a copy of source with positions moved by matrix, normals by its inverse
    // transpose and tangents by its upper 3x3, both renormalised. The bounds are copied as they
    // are: the caller sets the transformed box.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    // 0 leaves no submesh; added submeshes are empty and start at the end of the index buffer.
    void SetSubMeshCount(int32_t count, bool recalculateBounds);
    // The box of the positions and of every submesh, then "OnDidModifyMeshBounds" to the users.
    void RecalculateBounds();

    // Whether every bone index of the skin lies below boneCount; a negative index never passes,
    // a mesh without skin always does. The largest index is cached until the skin changes.
    bool VerifyBoneIndices(int32_t boneCount);
    // One box per bind pose of the vertices each bone moves, in that bone's bind-pose space
    // (empty boxes for unused bones); rebuilt when the bind poses changed, emptied after logging
    // when the bone indices exceed them.
    const dynamic_array<MinMaxAABB>& GetCachedBoneBounds();
    // count BoneWeights4 become the blend-weight and blend-index channels; 0 removes them.
    void SetBoneWeights(const BoneWeights4* weights, uint32_t count);
    // Vertex count and channels; data of kept channels is kept.
    void ResizeVertexData(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const ChannelFormatDimension* formats = DefaultChannelFormats);
    void ResizeVertices(uint32_t vertexCount) { ResizeVertexData(vertexCount, 0, 0); }
    // The streams a channel mask gets: skinned or blend-shaped meshes split by use.
    VertexStreamsLayout GetStreamLayoutForChannels(uint32_t channels) const;
    // Texture-coordinate density of UV set 0 or 1; 1.0 with an error for other sets.
    float GetMeshMetric(int32_t uvSet) const;

    // Copy on write: the blocks become this mesh's own before it changes them.
    void UnshareMeshData();
    void UnshareRenderingData();
    // The block with a reference the caller releases.
    SharedMeshData* AcquireSharedMeshData() const;
    SharedMeshRenderingData* AcquireSharedRenderingData() const;

    int32_t GetSubMeshCount() const { return static_cast<int32_t>(m_SharedData->subMeshes.size()); }
    const SubMesh& GetSubMesh(int32_t index) const { return m_SharedData->subMeshes[index]; }
    uint32_t GetVertexCount() const { return m_SharedData->vertexData.vertexCount; }
    uint32_t GetIndexFormat() const { return m_SharedData->indexFormat; }
    uint32_t GetTotalIndexCount() const;
    const VertexData& GetVertexData() const { return m_SharedData->vertexData; }
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_SharedData->indexBuffer; }
    SharedMeshData& GetSharedData() const { return *m_SharedData; }
    SharedMeshRenderingData& GetRenderingData() const { return *m_RenderingData; }
    // The range that draws a submesh; strips (with tessellation) or quads (without) come as
    // their triangulated range.
    DrawBuffersRange GetSubMeshDrawRange(int32_t subMesh, bool tessellation) const;
    uint8_t GetDirtyFlags() const { return m_DirtyFlags; }
    void SetUsageFlags(uint8_t usage) { m_DirtyFlags = static_cast<uint8_t>((m_DirtyFlags & ~(kDynamicUsage | kSecondUsageHint)) | (usage & (kDynamicUsage | kSecondUsageHint))); }
    const AABB& GetBounds() const { return m_LocalAABB; }
    // Sets the box and tells the users.
    void SetBounds(const AABB& bounds);

    // The objects that draw this mesh (mesh renderers link their nodes here): they hear of its
    // changes and of its deletion.
    UserList& GetUserList() { return m_Users; }
    // Intermediate renderers drawing this mesh; told when its bounds change or it goes away.
    AssetUserList& GetAssetUsers() { return m_AssetUsers; }
    // Sends the message, with this mesh as its data, to every user.
    void NotifyUsers(const MessageIdentifier& message);
    bool CanAccess() const { return m_IsReadable; }
    // Shared collision meshes of the mesh colliders that use this mesh.
    CollisionMeshData& GetCollisionMeshData() { return m_CollisionMesh; }

    bool m_ExcludeFromDynamicBatching = false;

    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MeshUsageFlags = 0;
    float m_MeshMetrics[2] = {1.0f, 1.0f};

private:
    // A whole channel from an array: added, converted or removed as the array asks.
    void SetChannelFromArray(int32_t channel, ChannelFormatDimension format, const char* name, const void* data, uint32_t count);
    // Whether every index of every submesh, plus its base vertex, is below the vertex count.
    bool IndicesFitVertexCount(uint32_t vertexCount) const;
    void RecalculateMeshBounds();
    void RecalculateSubMeshBounds(int32_t subMesh);
    // Records what changed: vertex channels and indices set their dirty bits.
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);
    // Cached skin data is stale once vertices, skin or bind poses change.
    void ResetCachedSkinData();
    // Loaded data must be self-consistent before anything reads it; false after logging why.
    bool CheckLoadedData();
    // Writes into the buffer in place when its description matches and it is updatable, else
    // replaces it.
    void UploadBuffer(GfxDevice& device, GfxBuffer*& buffer, const GfxBufferDesc& desc, const void* data);

    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderingData;
    uint8_t m_DirtyFlags = kVertexDataDirty | kIndexDataDirty;
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int32_t m_CachedMaxBoneIndex = -1;   // -1 not computed, -2 a negative bone index was found
    dynamic_array<MinMaxAABB> m_CachedBoneBounds { kMemGeometry };
    UserList m_Users;
    AssetUserList m_AssetUsers;
    CollisionMeshData m_CollisionMesh;
};

// The skin of one vertex: four weights and four bone indices (32 bytes).
struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];

    static const char* GetTypeString() { return "BoneWeights4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
};

void RegisterMeshType();
