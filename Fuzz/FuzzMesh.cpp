// A mesh's stored data as a serialized file hands it to the mesh (ReadStoredObjectForFuzzing; bit 1
// of the first byte inflates the hull). The loaded mesh is then read the ways its users read it:
// its bounds, each channel as scripts fetch it, and collision cooking as a hull and as triangles.
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Dynamics/Colliders/CollisionMeshCooking.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Mesh* mesh = static_cast<Mesh*>(ReadStoredObjectForFuzzing("Mesh", data, size));
    if (mesh == nullptr)
        return 0;
    mesh->RecalculateBounds();
    // Each channel as four floats per vertex, as the largest script element.
    const uint32_t vertexCount = mesh->GetVertexCount();
    std::vector<float> channel(size_t(vertexCount) * 4);
    for (int32_t index = 0; index < kShaderChannelCount && vertexCount != 0; ++index)
        mesh->ExtractChannel(index, ChannelFormatDimension { kChannelFormatFloat32, 4 }, channel.data());
    dynamic_array<uint8_t> cooked(kMemTempAlloc);
    CookConvexMeshToBuffer(*mesh, true, size > 0 && (data[0] & 2) != 0, false, cooked);
    CookConvexMeshToBuffer(*mesh, false, false, false, cooked);
    Object::DestroySingleObject(mesh);
    return 0;
}
