#pragma once

#include <cstdint>

class GfxDevice;
class Mesh;
class MeshVertexFormat;
struct Matrix4x4f;
struct MeshBuffers;
struct RenderNode;

// Plain functions that turn a request to draw a mesh or procedural geometry into calls on the
// current device.
namespace DrawUtil
{
// Binds the node's property sheet of the submesh; nothing when it has none.
void ApplySubMeshProperties(GfxDevice& device, const RenderNode& node, int32_t subMesh);
// One submesh (clamped to the last) of the mesh's prepared buffers.
void DrawMeshSubset(const MeshBuffers& buffers, const Mesh& mesh, int32_t subMesh);
// Prepares the mesh's buffers for the channels and draws the submesh.
void DrawMeshRaw(uint32_t channels, const Mesh& mesh, int32_t subMesh);
// Draws one submesh, or every one for -1, with the matrix as world matrix; the device's world
// matrix is left as it was.
void DrawMeshWithMatrix(uint32_t channels, const Mesh& mesh, int32_t subMesh, const Matrix4x4f& matrix, uint32_t transformFlags);
void DrawMesh(uint32_t channels, const Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh);
// Copies the whole mesh into one chunk of dynamic geometry and draws it, on the renderers whose
// dynamic geometry is cheaper than the mesh's own buffers; elsewhere DrawMeshRaw of submesh 0.
void DrawMeshThroughDynamicVBO(uint32_t channels, const Mesh& mesh, MeshVertexFormat& format);
// vertexCount vertices made by the programs, instanceCount times; quads without device support
// go through the shared quad index buffer.
void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount);
// The same with the counts read by the GPU from a compute buffer.
void DrawProceduralIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentOffset);
}
