// The shape module's mesh surfaces: finding the source, the primitive table and the per-step
// reference to the mesh data.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Images/PixelAccess.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshSkinningData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshSkinning.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderData.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"
#include "Runtime/SerializedData/UserList.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A table with fewer primitives gets one entry per primitive. With 1000 primitives, each of the 50
// entries stands for a fiftieth of the summed weight, not for twenty primitives.
constexpr size_t kMaxLookupEntries = 50;

// The mesh data of the cached mesh, else of the cached sprite, with a reference for the caller.
SharedMeshData* AcquireSurfaceData(Mesh* mesh, Sprite* sprite)
{
    if (mesh != nullptr)
        return mesh->AcquireSharedMeshData();
    return sprite != nullptr ? sprite->GetRenderData().AcquireMeshData() : nullptr;
}

// PrepareForEmission handles whatever passes here and is not named in its switch as a sprite
// renderer, so a type added here needs its own case there.
bool IsSurfaceType(int32_t type)
{
    return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer || type == kShapeSprite || type == kShapeSpriteRenderer;
}

// The indices of one submesh, checked against the index buffer and the vertices.
class SubMeshIndices
{
public:
    // Validity is settled once here. Callers must see IsValid() return true before they read an
    // index, and the mesh data must outlive this object, which only refers to it.
    SubMeshIndices(const SharedMeshData& data, const SubMesh& subMesh) : m_Data(data)
    {
        const size_t size = data.indexFormat == kIndexFormat16 ? 2 : 4;
        m_Size = size;
        m_Count = subMesh.indexCount;
        m_First = subMesh.firstByte;
        const size_t bytes = data.indexBuffer.size();
        // The offset is compared first so that the subtraction cannot wrap, and dividing the
        // remaining bytes avoids a product that could overflow. With a 12-byte buffer of 16-bit
        // indices, an offset of 10 leaves room for one index, so a count of 6 is refused.
        m_Valid = (data.indexFormat == kIndexFormat16 || data.indexFormat == kIndexFormat32) && m_First <= bytes
            && (bytes - m_First) / size >= m_Count;
        // Testing m_Valid in the condition means no index is read until the byte range is proven,
        // and the scan ends at the first index past the vertices.
        for (size_t i = 0; m_Valid && i < m_Count; ++i)
            m_Valid = (*this)[i] < data.vertexData.vertexCount;
    }

    bool IsValid() const { return m_Valid; }
    size_t Count() const { return m_Count; }
    // There is no bounds check here. The copy through memcpy is needed because the submesh may
    // start at any byte offset, so the index need not be aligned.
    uint32_t operator[](size_t i) const
    {
        const uint8_t* at = m_Data.indexBuffer.data() + m_First + i * m_Size;
        if (m_Size == 2)
        {
            uint16_t value;
            std::memcpy(&value, at, 2);
            return value;
        }
        uint32_t value;
        std::memcpy(&value, at, 4);
        return value;
    }

private:
    const SharedMeshData& m_Data;
    size_t m_Size = 2;
    size_t m_Count = 0;
    size_t m_First = 0;
    bool m_Valid = false;
};

// The stride is widened before the multiplication so that the offset is computed in size_t, and
// memcpy makes no demand on the alignment of the channel.
Vector3f ReadPosition(const uint8_t* positions, uint32_t stride, uint32_t vertex)
{
    Vector3f p;
    std::memcpy(&p, positions + size_t(stride) * vertex, sizeof(p));
    return p;
}

// Calls add(a, b, c) for each triangle, or add(a, b, b) for each segment, of the submesh.
template<class Add>
void ForEachPrimitive(const SubMeshIndices& indices, int32_t topology, Add&& add)
{
    // BuildSurfaceTable runs this twice, first to count and then to fill an array of that size, so
    // what is skipped may depend on nothing but the indices and the topology.
    const size_t n = indices.Count();
    switch (topology)
    {
    case kPrimitiveTriangles:
        // Indices left over after the last full triangle are ignored. Adding to i, where n - 2
        // would wrap for an unsigned n below 2, keeps short lists out of the loop.
        for (size_t i = 0; i + 2 < n; i += 3)
            add(indices[i], indices[i + 1], indices[i + 2]);
        break;
    case kPrimitiveTriangleStrip:
        for (size_t j = 0; j + 2 < n; ++j)
        {
            const uint32_t a = indices[j], b = indices[j + 1], c = indices[j + 2];
            // A triangle with a repeated corner has no area and only joins parts of a strip. It
            // still advances j, so the winding of the triangles after it is kept.
            if (a == b || b == c || a == c)
                continue;
            // Every other triangle of a strip runs the opposite way round, so odd ones swap their
            // first two corners: 0 1 2 3 gives (0, 1, 2) and (2, 1, 3).
            if (j & 1)
                add(b, a, c);
            else
                add(a, b, c);
        }
        break;
    case kPrimitiveLines:
        for (size_t i = 0; i + 1 < n; i += 2)
            add(indices[i], indices[i + 1], indices[i + 1]);
        break;
    default:  // line strip
        for (size_t j = 0; j + 1 < n; ++j)
        {
            const uint32_t a = indices[j], b = indices[j + 1];
            if (a == b)
                continue;
            // Odd segments are stored reversed: 0 1 2 3 gives (0, 1, 1), (2, 1, 1) and (2, 3, 3).
            // The length is the same either way; only the corner order differs.
            if (j & 1)
                add(b, a, a);
            else
                add(a, b, b);
        }
        break;
    }
}
}

// The old node goes first, so the module holds one at most. With a null owner it holds none, and
// ResolveSurfaceSource then skips the registration with the mesh.
void ShapeModule::SetMeshUser(Object* owner)
{
    RemoveMeshUser();
    if (owner != nullptr)
        m_MeshUserNode = NewObjectWithLabel<UserListNode>(kMemParticles, owner);
}

void ShapeModule::RemoveMeshUser()
{
    DeleteObjectWithLabel(m_MeshUserNode, kMemParticles);
    m_MeshUserNode = nullptr;
}

// Ends the step that PrepareForEmission began. The snapshot goes together with the data because it
// holds a raw pointer to influences obtained from it, and a null m_MeshData is what lets the next
// step check the source again.
void ShapeModule::ReleaseMeshData()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    m_MeshData = nullptr;
    DeleteObjectWithLabel(m_SkinningSnapshot, kMemParticles);
    m_SkinningSnapshot = nullptr;
}

namespace
{
// The renderer's current pose: the blend shapes at its weights as offsets per vertex, and bones
// from their bind poses into the simulation space through the root's unscaled frame with the
// mesh data's influences. Null when the renderer neither blends nor has bones to skin with.
ShapeSkinningSnapshot* CreateSkinningSnapshot(SkinnedMeshRenderer& renderer, SharedMeshData& data, const Matrix4x4f& worldToSimulation)
{
    Mesh* mesh = renderer.GetMesh();
    const uint32_t vertexCount = data.vertexData.vertexCount;
    // Taking the smaller of the two counts keeps each weight index within the mesh's channels, and
    // a renderer without a mesh blends nothing.
    const int32_t shapeCount = mesh != nullptr ? std::min(renderer.GetActiveBlendShapeCount(), int32_t(mesh->m_Shapes.channels.size())) : 0;
    const int32_t boneCount = renderer.GetBindposeCount();
    const int32_t bonesPerVertex = renderer.GetBonesPerVertex(false);
    Transform* root = renderer.GetRootBoneTransform();
    const void* influences = boneCount > 0 && root != nullptr ? data.GetBoneInfluences(bonesPerVertex) : nullptr;
    if ((shapeCount <= 0 && influences == nullptr) || vertexCount == 0)
        return nullptr;
    ShapeSkinningSnapshot* snapshot = NewObjectWithLabel<ShapeSkinningSnapshot>(kMemParticles, kMemParticles);
    snapshot->vertexCount = vertexCount;
    if (shapeCount > 0)
    {
        // The offsets are the blend shapes applied to zero positions and normals.
        dynamic_array<float> zeros(kMemTempAlloc);
        // Six floats per vertex, for a position and a normal, make up the 24-byte stride given to
        // the target below.
        zeros.resize_initialized(size_t(vertexCount) * 6, 0.0f);
        snapshot->blendOffsets.resize_uninitialized(zeros.size());
        dynamic_array<float> weights(kMemTempAlloc);
        weights.resize_uninitialized(size_t(shapeCount));
        for (int32_t c = 0; c < shapeCount; ++c)
            weights[size_t(c)] = renderer.GetBlendShapeWeight(uint32_t(c));
        const BlendShapeTarget target{zeros.data(), snapshot->blendOffsets.data(), 24, vertexCount, true, false};
        ApplyBlendShapes(target, mesh->m_Shapes, weights.data(), shapeCount);
    }
    if (influences != nullptr)
    {
        snapshot->bones.resize_uninitialized(size_t(boneCount));
        JobFence fence;
        // The fence is completed at once because the loop below rewrites the matrices in place;
        // without the wait it could read them while jobs are still writing.
        if (CalculateSkinMatrices(renderer, fence, snapshot->bones.data(), boneCount, nullptr))
        {
            CompleteJobFence(fence);
            Matrix4x4f rootToSimulation;
            MultiplyMatrices4x4(worldToSimulation, root->GetLocalToWorldMatrixNoScale(), &rootToSimulation);
            // The bone is both an input and the output of the product, so a copy is passed in;
            // otherwise elements already overwritten could be read again.
            for (Matrix4x4f& bone : snapshot->bones)
                MultiplyMatrices4x4(rootToSimulation, Matrix4x4f(bone), &bone);
            snapshot->bonesPerVertex = bonesPerVertex;
            snapshot->influences = influences;
        }
        else
        {
            // The array was sized without being initialised, so after a failure its content means
            // nothing and is dropped. Any blend offsets in the snapshot are kept.
            snapshot->bones.clear();
        }
    }
    return snapshot;
}
}

// Works in two passes over the used submeshes: the first validates and counts, the second fills
// the primitives with their weights. They are then sorted and the lookup is derived from the
// sorted order. The reference to the data taken here is given back before returning and is
// separate from m_MeshData, which lasts for the whole step.
void ShapeModule::BuildSurfaceTable()
{
    auto empty = [this] {
        m_Primitives.clear();
        m_PrimitiveLookup.clear();
        m_MaterialColors.clear();
        m_SurfaceTotal = 0.0f;
    };
    SharedMeshData* data = AcquireSurfaceData(m_CachedMesh, m_CachedSprite);
    if (data == nullptr)
    {
        empty();
        return;
    }
    uint32_t positionStride = 0;
    const uint8_t* positions = data->vertexData.GetChannelPointer(kVertexChannelPosition, 0, positionStride);

    // The used submeshes, each checked before anything is built.
    bool usable = positions != nullptr;
    size_t total = 0;
    const int32_t subMeshCount = int32_t(data->subMeshes.size());
    for (int32_t s = 0; usable && s < subMeshCount; ++s)
    {
        // Skipped submeshes are not validated either, so bad indices in an unused one do not
        // reject the mesh. This filter must match the one in the second pass and in
        // BuildMaterialColors.
        if (m_UseMeshMaterialIndex && s != m_MeshMaterialIndex)
            continue;
        const SubMesh& subMesh = data->subMeshes[s];
        const SubMeshIndices indices(*data, subMesh);
        const int32_t topology = subMesh.topology;
        // The topology has to be checked here because ForEachPrimitive walks whatever it does not
        // name as a line strip.
        usable = indices.IsValid()
            && (topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStrip || topology == kPrimitiveLines || topology == kPrimitiveLineStrip);
        if (usable)
            ForEachPrimitive(indices, topology, [&](uint32_t, uint32_t, uint32_t) { ++total; });
    }
    if (!usable)
    {
        // Data the table cannot walk: the source is forgotten and tried again next step.
        data->Release();
        empty();
        m_CachedMesh = nullptr;
        m_CachedSprite = nullptr;
        return;
    }

    // The storage may stay uninitialised because the second pass writes exactly as many primitives
    // as the first one counted.
    m_Primitives.resize_uninitialized(total);
    m_SurfaceTotal = 0.0f;
    m_PrimitiveVertexCount = 0;
    size_t next = 0;
    // Slots number the used submeshes, not all of them: when only submesh 1 of three is used, its
    // primitives get slot 0. BuildMaterialColors counts in the same way to fill the matching
    // colour.
    uint32_t slot = 0;
    for (int32_t s = 0; s < subMeshCount; ++s)
    {
        if (m_UseMeshMaterialIndex && s != m_MeshMaterialIndex)
            continue;
        const SubMesh& subMesh = data->subMeshes[s];
        const SubMeshIndices indices(*data, subMesh);
        const bool lines = subMesh.topology == kPrimitiveLines || subMesh.topology == kPrimitiveLineStrip;
        ForEachPrimitive(indices, subMesh.topology, [&](uint32_t a, uint32_t b, uint32_t c) {
            const Vector3f A = ReadPosition(positions, positionStride, a);
            const Vector3f B = ReadPosition(positions, positionStride, b);
            const Vector3f C = ReadPosition(positions, positionStride, c);
            // A segment weighs its length and a triangle its area, half the length of the cross
            // product. Corners (0,0), (1,0) and (0,1) give a cross product of length 1 and so a
            // weight of 0.5.
            const float weight = lines ? Magnitude(B - A) : 0.5f * Magnitude(Cross(B - A, C - A));
            m_Primitives[next++] = ShapePrimitive{weight, {a, b, c}, slot};
            m_SurfaceTotal += weight;
        });
        m_PrimitiveVertexCount = lines ? 2 : 3;
        ++slot;
    }

    // One colour per used submesh; white until the materials fill them.
    m_MaterialColors.resize_uninitialized(slot);
    std::fill(m_MaterialColors.begin(), m_MaterialColors.end(), 0xFFFFFFFFu);

    // With the heaviest first, a walk through the summed weights tends to end early. The lookup
    // stores positions in this order, so it can only be built afterwards; the slot in each
    // primitive keeps its link to the submesh.
    std::sort(m_Primitives.begin(), m_Primitives.end(), [](const ShapePrimitive& a, const ShapePrimitive& b) { return a.weight > b.weight; });

    m_PrimitiveLookup.clear();
    // Vertex placement picks each primitive with equal chance and ignores the weights, so it needs
    // no lookup.
    if (placementMode != kMeshPlacementVertex && !m_Primitives.empty())
    {
        const size_t entries = std::min(m_Primitives.size(), kMaxLookupEntries);
        m_PrimitiveLookup.resize_uninitialized(entries);
        const float share = m_SurfaceTotal / float(entries);
        size_t j = 0;
        float cumulative = 0.0f;
        for (size_t n = 0; n < entries; ++n)
        {
            // Entry n stands for the target n * share, and cumulative is the weight of all
            // primitives before j. Weights 0.5, 0.3 and 0.2 give a share of 1/3: targets 0 and
            // 0.333 stay in primitive 0, while 0.667 passes it and yields {0.5, 1}. The bound on j
            // keeps rounding, or weights that are all zero, from running past the last primitive.
            while (j + 1 < m_Primitives.size() && !(float(n) * share < cumulative + m_Primitives[j].weight))
                cumulative += m_Primitives[j++].weight;
            m_PrimitiveLookup[n] = ShapePrimitiveLookupEntry{cumulative, uint32_t(j)};
        }
    }
    data->Release();
}

// Runs for each newly prepared step, even when the table is kept, so a changed material colour
// takes effect without a rebuild. A plain mesh has no renderer, and its slots all become white.
void ShapeModule::BuildMaterialColors()
{
    if (!m_UseMeshColors || m_MaterialColors.empty() || m_CachedMesh == nullptr)
        return;
    Renderer* renderer = nullptr;
    if (type == kShapeMeshRenderer)
        renderer = static_cast<MeshRenderer*>(m_MeshRenderer);
    else if (type == kShapeSkinnedMeshRenderer)
        renderer = static_cast<SkinnedMeshRenderer*>(m_SkinnedMeshRenderer);
    static const int32_t colorName = [] { FastPropertyName name; name.Init("_Color"); return name.index; }();
    static const int32_t tintName = [] { FastPropertyName name; name.Init("_TintColor"); return name.index; }();
    size_t slot = 0;
    const int32_t subMeshCount = m_CachedMesh->GetSubMeshCount();
    for (int32_t j = 0; j < subMeshCount && slot < m_MaterialColors.size(); ++j)
    {
        if (m_UseMeshMaterialIndex && j != m_MeshMaterialIndex)
            continue;
        uint32_t color = 0xFFFFFFFFu;
        // A submesh beyond the renderer's material count, or one whose material no longer
        // resolves, keeps the white set above, which leaves colours unchanged when multiplied.
        Material* material = renderer != nullptr && j < renderer->GetMaterialCount() ? static_cast<Material*>(PPtr<Material>(renderer->GetMaterialID(j))) : nullptr;
        if (material != nullptr)
        {
            const int32_t name = material->HasProperty(colorName) ? colorName : (material->HasProperty(tintName) ? tintName : -1);
            if (name != -1)
            {
                const PackedColorRGBA packed = ToColorRGBA32(material->GetColor(name));
                std::memcpy(&color, &packed, sizeof(color));
            }
        }
        m_MaterialColors[slot++] = color;
    }
}

// Looks the source up afresh and rebuilds the table from it. Everything cached is cleared first,
// so a missing object or a type without a surface ends in BuildSurfaceTable with no data, which
// empties the table.
void ShapeModule::ResolveSurfaceSource()
{
    m_CachedMesh = nullptr;
    m_CachedSprite = nullptr;
    m_CachedBounds = AABB(Vector3f::zero, Vector3f::zero);
    switch (type)
    {
    case kShapeMesh:
        m_CachedMesh = m_Mesh;
        if (m_CachedMesh != nullptr && m_CachedMesh->GetSubMeshCount() > 0)
            m_CachedBounds = m_CachedMesh->GetSubMesh(0).localAABB;
        break;
    case kShapeMeshRenderer:
        if (MeshRenderer* renderer = m_MeshRenderer)
        {
            m_CachedMesh = renderer->GetCachedMesh();
            renderer->GetLocalAABB(m_CachedBounds);
        }
        break;
    case kShapeSkinnedMeshRenderer:
        if (SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer)
        {
            m_CachedMesh = renderer->GetMesh();
            renderer->GetLocalAABB(m_CachedBounds);
        }
        break;
    case kShapeSprite: m_CachedSprite = m_Sprite; break;
    case kShapeSpriteRenderer:
        if (SpriteRenderer* renderer = m_SpriteRenderer)
            m_CachedSprite = renderer->GetSprite();
        break;
    default: break;
    }
    if (m_CachedMesh != nullptr)
    {
        if (IsInsidePlayerLoop() && !m_CachedMesh->m_IsReadable && !m_CachedMesh->m_KeepVertices)
        {
            LogFormatted(kLogModeScriptingWarning, m_CachedMesh->GetInstanceID(), __LINE__,
                "Mesh %s requires Read/Write Enabled to be set in the importer to work on the particle system shape module", m_CachedMesh->GetName());
            // Dropping the reference itself, not just the cached mesh, keeps the same warning from
            // returning on each step. The last branch can only be the skinned renderer, since the
            // sprite types never set m_CachedMesh.
            if (type == kShapeMesh)
                m_Mesh = PPtr<Mesh>();
            else if (type == kShapeMeshRenderer)
                m_MeshRenderer = PPtr<MeshRenderer>();
            else
                m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>();
            m_CachedMesh = nullptr;
            m_CachedBounds = AABB(Vector3f::zero, Vector3f::zero);
            // With both cached sources null, this call clears the primitives left over from an
            // earlier source.
            BuildSurfaceTable();
            return;
        }
        // Heard of when the mesh changes or goes.
        if (m_MeshUserNode != nullptr)
            m_MeshUserNode->SetTarget(m_CachedMesh->GetUserList());
        // Must come before the table is built, because it limits m_MeshMaterialIndex to the
        // submeshes of the mesh just cached.
        CheckConsistency();
    }
    BuildSurfaceTable();
}

// Brings the table up to date with its source and takes the data reference that emission reads
// from. Each call that takes one needs a later ReleaseMeshData; while m_MeshData is still held,
// another call only refreshes the texture pixels.
void ShapeModule::PrepareForEmission(const Matrix4x4f& worldToSimulation)
{
    if (IsSurfaceType(type) && m_MeshData == nullptr)
    {
        Mesh* current = nullptr;
        Sprite* currentSprite = nullptr;
        // A missing renderer yields a null mesh, which would compare equal to an empty cache. This
        // flag makes it count as out of date all the same, so the source is resolved anew on each
        // step.
        bool resolves = true;
        switch (type)
        {
        case kShapeMesh: current = m_Mesh; break;
        case kShapeMeshRenderer:
        {
            MeshRenderer* renderer = m_MeshRenderer;
            resolves = renderer != nullptr;
            current = resolves ? renderer->GetCachedMesh() : nullptr;
            break;
        }
        case kShapeSkinnedMeshRenderer:
        {
            SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer;
            resolves = renderer != nullptr;
            current = resolves ? renderer->GetMesh() : nullptr;
            break;
        }
        case kShapeSprite: currentSprite = m_Sprite; break;
        default:
        {
            SpriteRenderer* renderer = m_SpriteRenderer;
            resolves = renderer != nullptr;
            currentSprite = resolves ? renderer->GetSprite() : nullptr;
            break;
        }
        }
        // Compares only which source is used and how, not the content of the mesh; edits to the
        // mesh itself are reported through the user list node.
        const bool valid = resolves && current == m_CachedMesh && currentSprite == m_CachedSprite && m_UseMeshMaterialIndex == m_BuiltUseMaterialIndex
            && m_MeshMaterialIndex == m_BuiltMaterialIndex && m_UseMeshColors == m_BuiltUseMeshColors;
        if (!valid)
        {
            m_CachedMesh = nullptr;
            m_CachedSprite = nullptr;
            m_CachedBounds = AABB(Vector3f::zero, Vector3f::zero);
            m_BuiltUseMaterialIndex = m_UseMeshMaterialIndex;
            m_BuiltMaterialIndex = m_MeshMaterialIndex;
            m_BuiltUseMeshColors = m_UseMeshColors;
            ResolveSurfaceSource();
        }
        // Taken after resolving, because the table build may have forgotten a source it could not
        // walk; the result is then null and the step has no surface.
        m_MeshData = AcquireSurfaceData(m_CachedMesh, m_CachedSprite);
        if (m_CachedMesh != nullptr)
            BuildMaterialColors();
        if (type == kShapeSkinnedMeshRenderer && m_MeshData != nullptr)
        {
            // The pose can differ from step to step, so the snapshot is made anew each time. It
            // comes after the data reference because the influences are read from that data.
            if (SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer)
                m_SkinningSnapshot = CreateSkinningSnapshot(*renderer, *m_MeshData, worldToSimulation);
        }
        // The total is also zero when there is no source at all, so that case warns too. Vertex
        // placement is exempt because it does not use the weights.
        if (m_SurfaceTotal == 0.0f && placementMode != kMeshPlacementVertex)
            LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Particle System is trying to spawn on a mesh with zero surface area");
    }
    RefreshTexturePixels();
}
