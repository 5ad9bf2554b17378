/*
 * Turns a render mesh into collision geometry for the physics kit, either as a finished kit mesh
 * or as cooked bytes to be loaded later. Both cooking paths gather positions and triangle indices,
 * describe those arrays to the kit through descriptors that only point at them, and then cook; the
 * direct path also bakes rotation and scale into the positions in between. The cooking options sit
 * in parameters on a shared cooking object, so a scope restores them on return. Failure gives a
 * null mesh or an empty buffer.
 */
#include "Runtime/Dynamics/Colliders/CollisionMeshCooking.h"

#include <cstring>

#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/Dynamics/Colliders/MemoryStream.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/WeldVertices.h"

namespace
{
// Applies the options for one cooking call and puts the shared parameters back afterwards.
class ScopedCookingParams
{
public:
    explicit ScopedCookingParams(PhysicsKit::Cooking& cooking) : m_Cooking(cooking), m_Saved(cooking.getParams()) {}
    // Runs on every way out of the cooking functions, including their early returns, so one call's
    // options never reach the next.
    ~ScopedCookingParams() { m_Cooking.setParams(m_Saved); }
    // A copy would restore the parameters a second time, possibly over those of a later call.
    ScopedCookingParams(const ScopedCookingParams&) = delete;
    ScopedCookingParams& operator=(const ScopedCookingParams&) = delete;

    const PhysicsKit::CookingParams& Saved() const { return m_Saved; }

private:
    PhysicsKit::Cooking& m_Cooking;
    PhysicsKit::CookingParams m_Saved;
};

// Reads one 16-bit or 32-bit index and widens it to 32 bits. The position counts indices, not
// bytes; the result is false, with the output untouched, when the index would reach past the end
// of the buffer.
bool ReadIndex(const dynamic_array<uint8_t>& buffer, uint32_t indexSize, uint64_t position, uint32_t& index)
{
    // The sum is done in 64 bits, so a large position cannot wrap round and pass the check. With
    // 2-byte indices, position 5 needs 12 bytes.
    if ((position + 1) * indexSize > buffer.size())
        return false;
    if (indexSize == 2)
    {
        uint16_t value;
        std::memcpy(&value, buffer.data() + position * 2, 2);
        index = value;
    }
    else
        std::memcpy(&index, buffer.data() + position * 4, 4);
    return true;
}

// Applies only the upper 3x3 part, rotation and scale; the translation is left out. Flags of 0
// mean that there is nothing to bake, and the positions stay as they are.
void BakeMatrix(dynamic_array<Vector3f>& positions, const Matrix4x4f& matrix, uint32_t transformFlags)
{
    if (transformFlags == 0)
        return;
    for (Vector3f& p : positions)
    {
        p = Vector3f(matrix.Get(0, 0) * p.x + matrix.Get(0, 1) * p.y + matrix.Get(0, 2) * p.z, matrix.Get(1, 0) * p.x + matrix.Get(1, 1) * p.y + matrix.Get(1, 2) * p.z,
            matrix.Get(2, 0) * p.x + matrix.Get(2, 1) * p.y + matrix.Get(2, 2) * p.z);
    }
}

// The result points into the array, so the array must neither be resized nor destroyed before
// cooking is done.
PhysicsKit::BoundedData Points(const dynamic_array<Vector3f>& positions)
{
    return { uint32_t(positions.size()), uint32_t(sizeof(Vector3f)), positions.data() };
}

PhysicsKit::ConvexMeshDesc ConvexDesc(const dynamic_array<Vector3f>& positions, bool inflate)
{
    PhysicsKit::ConvexMeshDesc desc;
    desc.points = Points(positions);
    // Only points are given; the kit computes the hull's faces from them, so the indices play no
    // part in convex cooking.
    desc.flags = PhysicsKit::kConvexComputeHull | (inflate ? PhysicsKit::kConvexInflateHull : 0);
    desc.vertexLimit = 256;
    return desc;
}

PhysicsKit::TriangleMeshDesc TriangleDesc(const dynamic_array<Vector3f>& positions, const dynamic_array<uint32_t>& indices, bool flipNormals)
{
    PhysicsKit::TriangleMeshDesc desc;
    desc.points = Points(positions);
    // Each triangle is three 32-bit indices, hence the stride of 12 bytes. The descriptor points
    // into the index array, which has to outlive the cooking call.
    desc.triangles = { uint32_t(indices.size() / 3), 12, indices.data() };
    desc.flags = flipNormals ? PhysicsKit::kMeshFlipNormals : 0;
    desc.convexEdgeThreshold = 0.001f;
    return desc;
}

void LogConvexFailure(const Mesh& mesh)
{
    LogFormatted(kLogModeError, mesh.GetInstanceID(), __LINE__,
        "Failed to create Convex Mesh from source mesh \"%s\". Source mesh is likely have too many smooth surface regions. Please reduce the "
        "surface smoothness of the source mesh. Alternatively turn on Inflate Mesh and increase the Skin Width sufficiently for this mesh.",
        mesh.GetName());
}
}

// Copies the mesh's positions and the indices of its triangle submeshes into the caller's arrays,
// replacing what they held. Returns false for a mesh without vertices, silently, and for position
// data that cannot be read, with an error.
bool GatherCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap, bool weld)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    const VertexData& vertexData = mesh.GetVertexData();
    const ChannelInfo& channel = vertexData.channels.channels[kVertexChannelPosition];
    uint32_t stride = 0;
    const uint8_t* source = vertexData.GetChannelPointer(kVertexChannelPosition, 0, stride);
    // Positions must be at least three 32-bit floats, and the last vertex must end inside the
    // data. With stride 32, offset 0 and 10 vertices that takes 32 x 9 + 12 = 300 bytes. The early
    // return for an empty mesh keeps vertexCount - 1 from wrapping.
    if (source == nullptr || channel.format != kChannelFormatFloat32 || channel.dimension < 3
        || uint64_t(stride) * (vertexCount - 1) + channel.offset + 12 > vertexData.bytes.size())
    {
        const core::string context = MeshContextText(nullptr, mesh.GetName());
        LogFormatted(kLogModeError, mesh.GetInstanceID(), __LINE__, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. %s",
            context.c_str());
        return false;
    }
    positions.resize_uninitialized(vertexCount);
    // Copies vertex by vertex, because other channels may lie between the positions.
    for (uint32_t i = 0; i < vertexCount; ++i)
        std::memcpy(&positions[i], source + size_t(i) * stride, sizeof(Vector3f));

    indices.resize_uninitialized(0);
    const dynamic_array<uint8_t>& buffer = mesh.GetIndexBuffer();
    const uint32_t indexSize = mesh.GetIndexFormat() == kIndexFormat32 ? 4 : 2;
    for (int32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        if (subMesh.topology != kPrimitiveTriangles)
            continue;
        // The submesh gives its start in bytes; byte 12 is index 6 in a 16-bit buffer and index 3
        // in a 32-bit one.
        const uint64_t first = subMesh.firstByte / indexSize;
        // Leaves out an incomplete last triangle: 8 indices count as 6.
        const uint32_t count = subMesh.indexCount - subMesh.indexCount % 3;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t index;
            if (!ReadIndex(buffer, indexSize, first + i, index))
                break;
            // Stored indices are relative to the submesh's base vertex. Adding it makes them valid
            // for the one position array that all submeshes share.
            indices.push_back(index + subMesh.baseVertex);
        }
    }
    indices.resize_uninitialized(indices.size() - indices.size() % 3);
    if (!weld)
        WeldVertices(positions, indices, remap);
    return true;
}

// Cooks the mesh for immediate use with the given options and returns the kit mesh, or null when
// the kit is not available, the mesh data cannot be read or convex cooking fails.
PhysicsKit::BaseMesh* CookCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& matrix, uint32_t transformFlags, float skinWidth)
{
    PhysicsKit::Cooking* cooking = GetKitCooking();
    PhysicsKit::Physics* physics = GetKitPhysics();
    if (cooking == nullptr || physics == nullptr)
        return nullptr;
    ScopedCookingParams scoped(*cooking);
    PhysicsKit::CookingParams params = scoped.Saved();
    params.skinWidth = skinWidth;
    params.meshCookingHint = (cookingOptions & kCookingForFasterSimulation) ? PhysicsKit::kCookingSimulationPerformance : PhysicsKit::kCookingCookingPerformance;
    // The kit's flag switches cleaning off, so asking for cleaning means clearing the bit. Both
    // branches write it, which keeps the shared setting from deciding the outcome.
    if (cookingOptions & kCookingEnableMeshCleaning)
        params.meshPreprocessParams &= ~uint32_t(PhysicsKit::kMeshDisableCleanMesh);
    else
        params.meshPreprocessParams |= PhysicsKit::kMeshDisableCleanMesh;
    cooking->setParams(params);

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    dynamic_array<int32_t> remap(kMemTempAlloc);
    if (convex)
    {
        if (!GatherCollisionMeshData(mesh, positions, indices, remap, false))
            return nullptr;
        // The matrix is baked in before cooking, so the hull is computed from the rotated and
        // scaled points.
        BakeMatrix(positions, matrix, transformFlags);
        MemoryStream stream(kMemTempAlloc);
        if (!PhysicsKit::CookConvexMesh(*cooking, ConvexDesc(positions, (cookingOptions & kCookingInflateConvex) != 0), stream))
        {
            LogConvexFailure(mesh);
            return nullptr;
        }
        return PhysicsKit::CreateConvexMesh(*physics, stream);
    }
    if (!GatherCollisionMeshData(mesh, positions, indices, remap, (cookingOptions & kCookingWeldColocatedVertices) != 0))
        return nullptr;
    BakeMatrix(positions, matrix, transformFlags);
    // Mirroring on an odd number of axes, such as scale (-1, 1, 1), reverses the winding of each
    // triangle; flipping the normals makes the faces point outwards again.
    return PhysicsKit::CreateTriangleMesh(*cooking, TriangleDesc(positions, indices, (transformFlags & kCookingOddNegativeScale) != 0), *physics);
}

// Cooks to bytes instead of a kit mesh, and despite its name handles triangle meshes as well when
// convex is false. No transform is baked in.
void CookConvexMeshToBuffer(Mesh& mesh, bool convex, bool inflate, bool platformFlag, dynamic_array<uint8_t>& bytes)
{
    // Emptied before anything can fail, so an empty buffer tells the caller that nothing was
    // cooked.
    bytes.resize_uninitialized(0);
    PhysicsKit::Cooking* cooking = GetKitCooking();
    if (cooking == nullptr)
        return;
    ScopedCookingParams scoped(*cooking);
    PhysicsKit::CookingParams params = scoped.Saved();
    params.targetPlatform = platformFlag ? 2 : 0;
    cooking->setParams(params);

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    dynamic_array<int32_t> remap(kMemTempAlloc);
    if (!GatherCollisionMeshData(mesh, positions, indices, remap, false))
        return;
    MemoryStream stream(kMemTempAlloc);
    const bool cooked = convex ? PhysicsKit::CookConvexMesh(*cooking, ConvexDesc(positions, inflate), stream)
                               : PhysicsKit::CookTriangleMesh(*cooking, TriangleDesc(positions, indices, false), stream);
    if (!cooked)
    {
        // Only convex failures are logged here; a failed triangle mesh shows only as the empty
        // buffer.
        if (convex)
            LogConvexFailure(mesh);
        return;
    }
    bytes.resize_uninitialized(stream.GetLength());
    // The check avoids a copy from or to a pointer that may be null when the stream is empty.
    if (stream.GetLength() != 0)
        std::memcpy(bytes.data(), stream.GetData(), stream.GetLength());
}

// Builds a kit mesh from bytes cooked earlier. The convex argument must match the kind that was
// cooked, because it alone decides how the stream is read.
PhysicsKit::BaseMesh* CreateMeshFromCookedBytes(bool convex, const uint8_t* bytes, uint32_t length)
{
    PhysicsKit::Physics* physics = GetKitPhysics();
    if (physics == nullptr)
        return nullptr;
    auto create = [&](MemoryStream& stream) -> PhysicsKit::BaseMesh* {
        if (convex)
            return PhysicsKit::CreateConvexMesh(*physics, stream);
        return PhysicsKit::CreateTriangleMesh(*physics, stream);
    };
    if (bytes != nullptr)
    {
        MemoryStream borrowed(bytes, length, kMemPhysics);
        return create(borrowed);
    }
    MemoryStream owned(length, kMemPhysics);
    if (length != 0)
        std::memset(owned.GetData(), 0, length);
    return create(owned);
}
