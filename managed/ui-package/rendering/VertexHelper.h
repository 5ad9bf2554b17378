#pragma once
// The scratch mesh builder every UI graphic fills: eight parallel per-vertex streams and an index
// stream, borrowed from the shared list pools and given back on release. Graphics append vertices,
// triangles and quads; mesh effects read the geometry back as a flat triangle list and write it
// again; the graphic copies the streams into a mesh for its canvas renderer. Graphics keep one
// builder and reset it before each fill, which keeps the lists' capacity.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/text/UIVertex.h"

namespace VorelEngine
{
struct Mesh;
}

namespace VorelEngine::UI
{
struct VertexHelper : OrvaneObject
{
    template<class T>
    using List = System::Collections::Generic::List<T>;

    // Each null after ReleaseStreams; then every operation raises NullReferenceException.
    List<Vector3>* m_PosStream;
    List<Color32>* m_ColorStream;
    List<Vector2>* m_TexStream0;
    List<Vector2>* m_TexStream1;
    List<Vector2>* m_TexStream2;
    List<Vector2>* m_TexStream3;
    List<Vector3>* m_NormalStream;
    List<Vector4>* m_TangentStream;
    List<int32_t>* m_IndexStream;   // three entries per triangle, positions in the vertex streams

    static Vector4 s_FallbackTangent;   // (1, 0, 0, -1)
    static Vector3 s_FallbackNormal;    // (0, 0, -1)
    static constexpr int32_t kMaxVertexCount = 64999;

    static void cctor();
    void ctor();
    // Starts with the mesh's vertex channels and the indices of its first sub-mesh.
    void ctor(Mesh* mesh);

    void Dispose() { ReleaseStreams(); }
    // Gives every list back to its pool; the builder must not be used afterwards.
    void ReleaseStreams();
    // Empties every stream, keeping capacity.
    void ResetStreams();

    int32_t get_VertexCount() { return m_PosStream->get_Count(); }
    int32_t get_IndexCount() { return m_IndexStream->get_Count(); }

    // An index outside the streams raises the list's ArgumentOutOfRangeException.
    void ReadVertex(UIVertex& vertex, int32_t i);
    void WriteVertex(UIVertex vertex, int32_t i);

    // Clears the mesh first; more than kMaxVertexCount vertices raise ArgumentException and leave
    // the mesh cleared and the streams as they were.
    void CopyToMesh(Mesh* mesh);

    // Texture channels 2 and 3 always receive (0, 0).
    void AppendVertex(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
    void AppendVertex(Vector3 position, Color32 color, Vector2 uv0);
    void AppendVertex(UIVertex vertex);
    void AppendTriangle(int32_t i0, int32_t i1, int32_t i2);
    // Four vertices and the triangles (0, 1, 2) and (2, 3, 0) over them.
    void AppendQuad(UIVertex q0, UIVertex q1, UIVertex q2, UIVertex q3);

    // Null lists are ignored. Given vertices replace the vertex streams; given indices are
    // appended to the index stream.
    void LoadStreams(List<UIVertex>* vertices, List<int32_t>* indices);
    // Every three vertices one triangle; replaces both the vertex and the index streams.
    void LoadTriangleList(List<UIVertex>* vertices);
    // Replaces the output with one vertex per index, shared vertices duplicated.
    void ExpandToTriangleList(List<UIVertex>* output);
};
}
