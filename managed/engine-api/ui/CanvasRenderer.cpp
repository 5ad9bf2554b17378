/*
 * Passes one UI element's drawing state to the native renderer and converts between vertex lists
 * and per-attribute streams. The instance methods are thin: each hands its function pointer and
 * the engine call's full name to OrvaneInternalCall and invokes the result, and only the
 * SetMaterial overload with a texture combines several of them. The static stream methods take
 * typed lists, then drop to Internal versions that pass plain objects to the engine. The
 * registration at the end exposes those stream methods to the managed runtime, which needs the two
 * split overloads told apart by type.
 */
#include "managed/engine-api/ui/CanvasRenderer.h"

#include <algorithm>

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/ui/Canvas.h"

namespace
{
using VorelEngine::CanvasRenderer;
using VorelEngine::Material;
using VorelEngine::Mesh;
using VorelEngine::Texture;

// Colours and rectangles cross to native code by address, in both directions; the matching call
// names end in _Injected and take a reference.
void (*s_SetColor)(CanvasRenderer*, VorelEngine::Color*) = nullptr;
void (*s_GetColor)(CanvasRenderer*, VorelEngine::Color*) = nullptr;
bool (*s_GetCull)(CanvasRenderer*) = nullptr;
// Setters that take a flag declare it as a 32-bit integer, while the getters return bool.
void (*s_SetCull)(CanvasRenderer*, int32_t) = nullptr;
bool (*s_GetHasMoved)(CanvasRenderer*) = nullptr;
int32_t (*s_GetAbsoluteDepth)(CanvasRenderer*) = nullptr;
void (*s_EnableRectClipping)(CanvasRenderer*, VorelEngine::Rect*) = nullptr;
void (*s_DisableRectClipping)(CanvasRenderer*) = nullptr;
int32_t (*s_GetMaterialCount)(CanvasRenderer*) = nullptr;
void (*s_SetMaterialCount)(CanvasRenderer*, int32_t) = nullptr;
void (*s_SetMaterial)(CanvasRenderer*, Material*, int32_t) = nullptr;
void (*s_SetPopMaterialCount)(CanvasRenderer*, int32_t) = nullptr;
void (*s_SetPopMaterial)(CanvasRenderer*, Material*, int32_t) = nullptr;
void (*s_SetHasPopInstruction)(CanvasRenderer*, int32_t) = nullptr;
void (*s_SetTexture)(CanvasRenderer*, Texture*) = nullptr;
void (*s_SetAlphaTexture)(CanvasRenderer*, Texture*) = nullptr;
void (*s_SetMesh)(CanvasRenderer*, Mesh*) = nullptr;
void (*s_Clear)(CanvasRenderer*) = nullptr;

using Any = OrvaneObject*;
// The stream calls see every list as a plain object, so the pointer types record only how many
// arguments there are: two, nine and ten.
void (*s_SplitIndices)(Any, Any) = nullptr;
void (*s_SplitStreams)(Any, Any, Any, Any, Any, Any, Any, Any, Any) = nullptr;
void (*s_CreateStream)(Any, Any, Any, Any, Any, Any, Any, Any, Any, Any) = nullptr;
}

namespace VorelEngine
{
void CanvasRenderer::SetColor(Color color)
{
    // The address is that of the by-value parameter, so it is valid only until this call returns.
    OrvaneInternalCall(s_SetColor, "VorelEngine.CanvasRenderer::SetColor_Injected(VorelEngine.Color&)")(this, &color);
}

Color CanvasRenderer::GetColor()
{
    // Cleared first because the engine fills it through the pointer; the result is never read
    // uninitialised.
    Color color {};
    OrvaneInternalCall(s_GetColor, "VorelEngine.CanvasRenderer::GetColor_Injected(VorelEngine.Color&)")(this, &color);
    return color;
}

bool CanvasRenderer::get_cull() { return OrvaneInternalCall(s_GetCull, "VorelEngine.CanvasRenderer::get_cull()")(this); }
void CanvasRenderer::set_cull(bool value) { OrvaneInternalCall(s_SetCull, "VorelEngine.CanvasRenderer::set_cull(System.Boolean)")(this, value ? 1 : 0); }
bool CanvasRenderer::get_hasMoved() { return OrvaneInternalCall(s_GetHasMoved, "VorelEngine.CanvasRenderer::get_hasMoved()")(this); }

int32_t CanvasRenderer::get_absoluteDepth()
{
    return OrvaneInternalCall(s_GetAbsoluteDepth, "VorelEngine.CanvasRenderer::get_absoluteDepth()")(this);
}

void CanvasRenderer::EnableRectClipping(Rect rect)
{
    // As with SetColor, the engine gets the address of a local copy that ends with this call.
    OrvaneInternalCall(s_EnableRectClipping, "VorelEngine.CanvasRenderer::EnableRectClipping_Injected(VorelEngine.Rect&)")(this, &rect);
}

void CanvasRenderer::DisableRectClipping() { OrvaneInternalCall(s_DisableRectClipping, "VorelEngine.CanvasRenderer::DisableRectClipping()")(this); }

int32_t CanvasRenderer::get_materialCount()
{
    return OrvaneInternalCall(s_GetMaterialCount, "VorelEngine.CanvasRenderer::get_materialCount()")(this);
}

void CanvasRenderer::set_materialCount(int32_t value)
{
    OrvaneInternalCall(s_SetMaterialCount, "VorelEngine.CanvasRenderer::set_materialCount(System.Int32)")(this, value);
}

void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    OrvaneInternalCall(s_SetMaterial, "VorelEngine.CanvasRenderer::SetMaterial(VorelEngine.Material,System.Int32)")(this, material, index);
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    // Makes sure slot 0 exists before it is written, without dropping slots already there: a count
    // of 0 becomes 1, while a count of 3 stays 3 and slots 1 and 2 keep their materials.
    set_materialCount(std::max(1, get_materialCount()));
    // The literal 0 selects the overload with an index, since an exact int match beats converting
    // 0 to a null Texture pointer; this does not call itself again.
    SetMaterial(material, 0);
    SetTexture(texture);
}

void CanvasRenderer::set_popMaterialCount(int32_t value)
{
    OrvaneInternalCall(s_SetPopMaterialCount, "VorelEngine.CanvasRenderer::set_popMaterialCount(System.Int32)")(this, value);
}

void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    // Pop materials have their own count and slots, separate from those that SetMaterial fills,
    // and the index is not checked here.
    OrvaneInternalCall(s_SetPopMaterial, "VorelEngine.CanvasRenderer::SetPopMaterial(VorelEngine.Material,System.Int32)")(this, material, index);
}

void CanvasRenderer::set_hasPopInstruction(bool value)
{
    // Converts the flag to 1 or 0 for the integer parameter; it is a separate switch, and setting
    // the pop count or a pop material does not touch it.
    OrvaneInternalCall(s_SetHasPopInstruction, "VorelEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)")(this, value ? 1 : 0);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    OrvaneInternalCall(s_SetTexture, "VorelEngine.CanvasRenderer::SetTexture(VorelEngine.Texture)")(this, texture);
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    OrvaneInternalCall(s_SetAlphaTexture, "VorelEngine.CanvasRenderer::SetAlphaTexture(VorelEngine.Texture)")(this, texture);
}

void CanvasRenderer::SetMesh(Mesh* mesh) { OrvaneInternalCall(s_SetMesh, "VorelEngine.CanvasRenderer::SetMesh(VorelEngine.Mesh)")(this, mesh); }
void CanvasRenderer::Clear() { OrvaneInternalCall(s_Clear, "VorelEngine.CanvasRenderer::Clear()")(this); }

void CanvasRenderer::SplitUIVertexStreams(List<UIVertex>* verts, List<Vector3>* positions, List<Color32>* colors, List<Vector2>* uv0S,
    List<Vector2>* uv1S, List<Vector2>* uv2S, List<Vector2>* uv3S, List<Vector3>* normals, List<Vector4>* tangents)
{
    // The typed lists convert implicitly to plain objects here, so this signature is the last
    // place where the compiler checks the element types.
    SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
}

void CanvasRenderer::SplitUIVertexStreams(List<UIVertex>* verts, List<Vector3>* positions, List<Color32>* colors, List<Vector2>* uv0S,
    List<Vector2>* uv1S, List<Vector2>* uv2S, List<Vector2>* uv3S, List<Vector3>* normals, List<Vector4>* tangents, List<int32_t>* indices)
{
    // Vertices and indices are split by two separate engine calls. The second needs only the
    // vertex list, because the indices follow from its length: six vertices give 0 to 5, two
    // triangles.
    SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
    SplitIndicesStreamsInternal(verts, indices);
}

void CanvasRenderer::CreateUIVertexStream(List<UIVertex>* verts, List<Vector3>* positions, List<Color32>* colors, List<Vector2>* uv0S,
    List<Vector2>* uv1S, List<Vector2>* uv2S, List<Vector2>* uv3S, List<Vector3>* normals, List<Vector4>* tangents, List<int32_t>* indices)
{
    // The indices choose the vertices, so the result can be longer than the streams: indices 2, 0,
    // 1, 2 over three positions make four vertices, the first and last alike.
    CreateUIVertexStreamInternal(verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents, indices);
}

void CanvasRenderer::SplitIndicesStreamsInternal(OrvaneObject* verts, OrvaneObject* indices)
{
    // The full name includes the parameter types, so it has to change along with the signature.
    OrvaneInternalCall(s_SplitIndices, "VorelEngine.CanvasRenderer::SplitIndicesStreamsInternal(System.Object,System.Object)")(verts, indices);
}

void CanvasRenderer::SplitUIVertexStreamsInternal(OrvaneObject* verts, OrvaneObject* positions, OrvaneObject* colors, OrvaneObject* uv0S,
    OrvaneObject* uv1S, OrvaneObject* uv2S, OrvaneObject* uv3S, OrvaneObject* normals, OrvaneObject* tangents)
{
    // The adjacent literals join into one name with nine System.Object entries, one for each
    // argument. All the streams have the same type here, so swapping two of them would still
    // compile; keep the order equal to the parameter list.
    OrvaneInternalCall(s_SplitStreams,
        "VorelEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,System.Object,"
        "System.Object,System.Object,System.Object,System.Object)")(verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
}

void CanvasRenderer::CreateUIVertexStreamInternal(OrvaneObject* verts, OrvaneObject* positions, OrvaneObject* colors, OrvaneObject* uv0S,
    OrvaneObject* uv1S, OrvaneObject* uv2S, OrvaneObject* uv3S, OrvaneObject* normals, OrvaneObject* tangents, OrvaneObject* indices)
{
    // Ten entries this time, as the indices come last; the vertex list is first even though it is
    // the output.
    OrvaneInternalCall(s_CreateStream,
        "VorelEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,System.Object,"
        "System.Object,System.Object,System.Object,System.Object,System.Object)")(
        verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents, indices);
}
}

namespace
{
// The class's own List alias is not in scope out here, so it is repeated for the two function
// pointer types below. Those types differ only in the final index list and must follow the
// overloads' parameters exactly, or the casts in the registration will not compile.
template<class T>
using List = System::Collections::Generic::List<T>;
using VorelEngine::Color32;
using VorelEngine::UIVertex;
using VorelEngine::Vector2;
using VorelEngine::Vector3;
using VorelEngine::Vector4;
using SplitStreams = void (*)(List<UIVertex>*, List<Vector3>*, List<Color32>*, List<Vector2>*, List<Vector2>*, List<Vector2>*, List<Vector2>*,
    List<Vector3>*, List<Vector4>*);
using SplitStreamsAndIndices = void (*)(List<UIVertex>*, List<Vector3>*, List<Color32>*, List<Vector2>*, List<Vector2>*, List<Vector2>*,
    List<Vector2>*, List<Vector3>*, List<Vector4>*, List<int32_t>*);
}

ORVANE_CLASS(VorelEngine::CanvasRenderer, "VorelEngine", "CanvasRenderer", kUIModuleImage, VorelEngine::Component)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // Both overloads share one managed name, and the address of an overloaded function is
    // ambiguous without a cast. This one picks the nine-parameter version, the next the version
    // with indices.
    ORVANE_METHOD("SplitUIVertexStreams", static_cast<SplitStreams>(&CanvasRenderer::SplitUIVertexStreams), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SplitUIVertexStreams", static_cast<SplitStreamsAndIndices>(&CanvasRenderer::SplitUIVertexStreams), kOrvaneStatic, kOrvaneNotVirtual);
    // Not overloaded, so its address needs no cast.
    ORVANE_METHOD("CreateUIVertexStream", &CanvasRenderer::CreateUIVertexStream, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SplitIndicesStreamsInternal", &CanvasRenderer::SplitIndicesStreamsInternal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SplitUIVertexStreamsInternal", &CanvasRenderer::SplitUIVertexStreamsInternal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateUIVertexStreamInternal", &CanvasRenderer::CreateUIVertexStreamInternal, kOrvaneStatic, kOrvaneNotVirtual);
}
