#pragma once
// The managed face of meshes: vertex channels from lists and back as arrays, submesh indices,
// clearing and bounds; the mesh filter's mesh; the no-copy view of a list's backing array.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/graphics/Renderer.h"

namespace VorelEngine
{
enum MeshTopology : int32_t
{
    MeshTopology_Triangles = 0,
};

struct Mesh : Object
{
    enum InternalShaderChannel : int32_t
    {
        InternalShaderChannel_Vertex = 0,
        InternalShaderChannel_Normal = 1,
        InternalShaderChannel_Tangent = 2,
        InternalShaderChannel_Color = 3,
        InternalShaderChannel_TexCoord0 = 4,
        InternalShaderChannel_TexCoord7 = 11,
    };
    enum InternalVertexChannelType : int32_t
    {
        InternalVertexChannelType_Float = 0,
        InternalVertexChannelType_Color = 2,
    };

    // A new empty mesh in the engine.
    void ctor();
    static void Internal_Create(Mesh* mesh);

    bool get_canAccess();
    int32_t get_subMeshCount();
    bool HasChannel(InternalShaderChannel channel);
    void PrintErrorCantAccessChannel(InternalShaderChannel channel);
    void SetArrayForChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension, OrvaneArray* values, int32_t count);
    OrvaneArray* GetAllocArrayFromChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension);
    OrvaneArrayOf<int32_t>* GetIndicesImpl(int32_t subMesh, bool applyBaseVertex);
    void SetIndicesImpl(int32_t subMesh, MeshTopology topology, OrvaneArray* indices, int32_t count, bool calculateBounds, int32_t baseVertex);
    void ClearImpl(bool keepVertexLayout);
    void RecalculateBoundsImpl();

    // Fresh arrays on every call; empty for a missing channel, and for an unreadable mesh after
    // the engine's access error.
    OrvaneArrayOf<Vector3>* get_vertices();
    OrvaneArrayOf<Vector3>* get_normals();
    OrvaneArrayOf<Vector4>* get_tangents();
    OrvaneArrayOf<Vector2>* get_uv();
    OrvaneArrayOf<Vector2>* get_uv2();
    OrvaneArrayOf<Vector2>* get_uv3();
    OrvaneArrayOf<Vector2>* get_uv4();
    OrvaneArrayOf<Color32>* get_colors32();

    // The lists' own backing arrays and counts go to the engine: no copy. A null list clears the
    // channel.
    void SetVertices(System::Collections::Generic::List<Vector3>* inVertices);
    void SetNormals(System::Collections::Generic::List<Vector3>* inNormals);
    void SetTangents(System::Collections::Generic::List<Vector4>* inTangents);
    void SetColors(System::Collections::Generic::List<Color32>* inColors);
    // Sets 0-7; others log an error and change nothing.
    void SetUVs(int32_t channel, System::Collections::Generic::List<Vector2>* uvs);

    void SetTriangles(System::Collections::Generic::List<int32_t>* triangles, int32_t submesh) { SetTriangles(triangles, submesh, true, 0); }
    void SetTriangles(System::Collections::Generic::List<int32_t>* triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex);
    void SetTrianglesImpl(int32_t submesh, OrvaneArray* triangles, int32_t arraySize, bool calculateBounds, int32_t baseVertex);
    OrvaneArrayOf<int32_t>* GetIndices(int32_t submesh) { return GetIndices(submesh, true); }
    OrvaneArrayOf<int32_t>* GetIndices(int32_t submesh, bool applyBaseVertex);

    // Keeps the vertex layout.
    void Clear() { ClearImpl(true); }
    // Logs instead when the mesh is not readable.
    void RecalculateBounds();

    static InternalShaderChannel GetUVChannel(int32_t uvIndex);
    static int32_t DefaultDimensionForChannel(InternalShaderChannel channel);

private:
    void SetSizedArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension, OrvaneArray* values, int32_t count);
    template<class T>
    void SetListForChannel(InternalShaderChannel channel, System::Collections::Generic::List<T>* values);
    template<class T>
    void SetListForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension, System::Collections::Generic::List<T>* values);
    template<class T>
    void SetUvsImpl(int32_t uvIndex, int32_t dimension, System::Collections::Generic::List<T>* uvs);
    template<class T>
    OrvaneArrayOf<T>* GetAllocArrayFromChannel(InternalShaderChannel channel);
    template<class T>
    OrvaneArrayOf<T>* GetAllocArrayFromChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension);
    bool CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles);
    bool CheckCanAccessSubmeshTriangles(int32_t submesh) { return CheckCanAccessSubmesh(submesh, true); }
    bool CheckCanAccessSubmeshIndices(int32_t submesh) { return CheckCanAccessSubmesh(submesh, false); }
    void PrintErrorCantAccessIndices();
};

struct MeshFilter : Component
{
    void set_mesh(Mesh* value);
    // Looked up by name so the class is kept; never called.
    void DontStripMeshFilter() {}
};

struct MeshRenderer : Renderer
{
    void DontStripMeshRenderer() {}
};

struct NoAllocHelpers : OrvaneObject
{
    // The list's backing array, longer than its count when it has spare capacity; null for null.
    static OrvaneArray* ExtractArrayFromList(OrvaneObject* list);
    template<class T>
    static int32_t SafeLength(System::Collections::Generic::List<T>* values)
    {
        return values != nullptr ? values->get_Count() : 0;
    }
};
}
