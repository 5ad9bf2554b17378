#pragma once
// The native renderer of one UI element: it takes a copy of a mesh's geometry, its materials and
// textures, a colour multiplied into every vertex, a clip rectangle and a cull flag, and hands
// them to the canvas batching; and the conversions between a list of UI vertices and the
// separate per-attribute streams a UI mesh is built from.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Rect.h"
#include "managed/engine-api/text/UIVertex.h"

namespace VorelEngine
{
struct Material;
struct Mesh;
struct Texture;

struct CanvasRenderer : Component
{
    void SetColor(Color color);
    Color GetColor();
    bool get_cull();
    void set_cull(bool value);
    // True when its transform changed since the canvases were last updated.
    bool get_hasMoved();
    // Drawing depth within its canvas; -1 when it is not drawn.
    int32_t get_absoluteDepth();
    // The rectangle is in the local space of its canvas.
    void EnableRectClipping(Rect rect);
    void DisableRectClipping();

    int32_t get_materialCount();
    void set_materialCount(int32_t value);
    void SetMaterial(Material* material, int32_t index);
    // At least one slot; the material goes into slot 0 and the texture is set.
    void SetMaterial(Material* material, Texture* texture);
    void set_popMaterialCount(int32_t value);
    void SetPopMaterial(Material* material, int32_t index);
    // Pop materials are drawn after all of the renderer's children.
    void set_hasPopInstruction(bool value);
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    // Copies the mesh's geometry: the caller may refill the mesh at once.
    void SetMesh(Mesh* mesh);
    void Clear();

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
