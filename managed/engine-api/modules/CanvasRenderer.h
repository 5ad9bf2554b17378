#pragma once
// The native renderer of one UI element, as managed code sees it. What lives here so far: the
// conversions between a list of UI vertices and the separate per-attribute streams a UI mesh is
// built from.
#include "Platform/ManagedRuntime/ClassLibrary/List.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/text/UIVertex.h"

namespace VorelEngine
{
struct CanvasRenderer : Component
{
    template<class T>
    using List = System::Collections::Generic::List<T>;

    // Replaces every stream with the vertices' components, each as long as the vertex list.
    static void SplitUIVertexStreams(List<UIVertex>* verts, List<Vector3>* positions, List<Color32>* colors, List<Vector2>* uv0S,
        List<Vector2>* uv1S, List<Vector2>* uv2S, List<Vector2>* uv3S, List<Vector3>* normals, List<Vector4>* tangents);
    // The same, and the indices become 0 .. n - 1: every three vertices one triangle.
    static void SplitUIVertexStreams(List<UIVertex>* verts, List<Vector3>* positions, List<Color32>* colors, List<Vector2>* uv0S,
        List<Vector2>* uv1S, List<Vector2>* uv2S, List<Vector2>* uv3S, List<Vector3>* normals, List<Vector4>* tangents, List<int32_t>* indices);
    // Replaces verts with one vertex per index, each taken from the streams at that index.
    static void CreateUIVertexStream(List<UIVertex>* verts, List<Vector3>* positions, List<Color32>* colors, List<Vector2>* uv0S,
        List<Vector2>* uv1S, List<Vector2>* uv2S, List<Vector2>* uv3S, List<Vector3>* normals, List<Vector4>* tangents, List<int32_t>* indices);

    static void SplitIndicesStreamsInternal(OrvaneObject* verts, OrvaneObject* indices);
    static void SplitUIVertexStreamsInternal(OrvaneObject* verts, OrvaneObject* positions, OrvaneObject* colors, OrvaneObject* uv0S,
        OrvaneObject* uv1S, OrvaneObject* uv2S, OrvaneObject* uv3S, OrvaneObject* normals, OrvaneObject* tangents);
    static void CreateUIVertexStreamInternal(OrvaneObject* verts, OrvaneObject* positions, OrvaneObject* colors, OrvaneObject* uv0S,
        OrvaneObject* uv1S, OrvaneObject* uv2S, OrvaneObject* uv3S, OrvaneObject* normals, OrvaneObject* tangents, OrvaneObject* indices);
};
}
