/*
 * Passes UI vertex lists to the engine, which splits them into one list per attribute or builds
 * them from such lists. The public functions take typed lists and forward them to the Internal
 * functions, which take plain objects. Those in turn call the engine through a function pointer
 * and a signature text. No list is checked or touched on the managed side, so results and failures
 * come from the engine call.
 */
#include "managed/engine-api/modules/CanvasRenderer.h"

#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "managed/engine-api/modules/Canvas.h"

namespace
{
using Any = OrvaneObject*;

// One pointer per engine function, null at the start and handed to OrvaneInternalCall with the
// matching signature text. The parameter counts of 2, 9 and 10 must agree with that text and with
// the call.
void (*s_SplitIndices)(Any, Any) = nullptr;
void (*s_SplitStreams)(Any, Any, Any, Any, Any, Any, Any, Any, Any) = nullptr;
void (*s_CreateStream)(Any, Any, Any, Any, Any, Any, Any, Any, Any, Any) = nullptr;
}

namespace VorelEngine
{
void CanvasRenderer::SplitUIVertexStreams(List<UIVertex>* verts, List<Vector3>* positions, List<Color32>* colors, List<Vector2>* uv0S,
    List<Vector2>* uv1S, List<Vector2>* uv2S, List<Vector2>* uv3S, List<Vector3>* normals, List<Vector4>* tangents)
{
    SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
}

// Same as the overload above with the indices added, which takes a second engine call. If the
// first call raises, the indices are not split.
void CanvasRenderer::SplitUIVertexStreams(List<UIVertex>* verts, List<Vector3>* positions, List<Color32>* colors, List<Vector2>* uv0S,
    List<Vector2>* uv1S, List<Vector2>* uv2S, List<Vector2>* uv3S, List<Vector3>* normals, List<Vector4>* tangents, List<int32_t>* indices)
{
    SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
    SplitIndicesStreamsInternal(verts, indices);
}

// Unlike splitting, creating takes the indices in the same engine call as the attributes.
void CanvasRenderer::CreateUIVertexStream(List<UIVertex>* verts, List<Vector3>* positions, List<Color32>* colors, List<Vector2>* uv0S,
    List<Vector2>* uv1S, List<Vector2>* uv2S, List<Vector2>* uv3S, List<Vector3>* normals, List<Vector4>* tangents, List<int32_t>* indices)
{
    CreateUIVertexStreamInternal(verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents, indices);
}

// The element types are gone from here on: each list is just an object, so the compiler can't
// notice two lists passed in the wrong order.
void CanvasRenderer::SplitIndicesStreamsInternal(OrvaneObject* verts, OrvaneObject* indices)
{
    OrvaneInternalCall(s_SplitIndices, "VorelEngine.CanvasRenderer::SplitIndicesStreamsInternal(System.Object,System.Object)")(verts, indices);
}

void CanvasRenderer::SplitUIVertexStreamsInternal(OrvaneObject* verts, OrvaneObject* positions, OrvaneObject* colors, OrvaneObject* uv0S,
    OrvaneObject* uv1S, OrvaneObject* uv2S, OrvaneObject* uv3S, OrvaneObject* normals, OrvaneObject* tangents)
{
    // The text names nine System.Object parameters, one for each argument; a change to the list
    // must be made in the text, the pointer type and the call together.
    OrvaneInternalCall(s_SplitStreams,
        "VorelEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,System.Object,"
        "System.Object,System.Object,System.Object,System.Object)")(verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
}

void CanvasRenderer::CreateUIVertexStreamInternal(OrvaneObject* verts, OrvaneObject* positions, OrvaneObject* colors, OrvaneObject* uv0S,
    OrvaneObject* uv1S, OrvaneObject* uv2S, OrvaneObject* uv3S, OrvaneObject* normals, OrvaneObject* tangents, OrvaneObject* indices)
{
    // Ten parameters here, the last being the indices.
    OrvaneInternalCall(s_CreateStream,
        "VorelEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,System.Object,"
        "System.Object,System.Object,System.Object,System.Object,System.Object)")(
        verts, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents, indices);
}
}

using VorelEngine::CanvasRenderer;

namespace
{
// This block lies outside VorelEngine, so the types are named again for the two function pointer
// types below.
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

ORVANE_CLASS(CanvasRenderer, "VorelEngine", "CanvasRenderer", VorelEngine::kUIModule, VorelEngine::Component)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // The name is overloaded, so its address alone is ambiguous; the cast picks the version with
    // nine lists, and the next line the one with ten. CreateUIVertexStream has a single version
    // and needs no cast.
    ORVANE_METHOD("SplitUIVertexStreams", static_cast<SplitStreams>(&CanvasRenderer::SplitUIVertexStreams), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SplitUIVertexStreams", static_cast<SplitStreamsAndIndices>(&CanvasRenderer::SplitUIVertexStreams), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateUIVertexStream", &CanvasRenderer::CreateUIVertexStream, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SplitIndicesStreamsInternal", &CanvasRenderer::SplitIndicesStreamsInternal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SplitUIVertexStreamsInternal", &CanvasRenderer::SplitUIVertexStreamsInternal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateUIVertexStreamInternal", &CanvasRenderer::CreateUIVertexStreamInternal, kOrvaneStatic, kOrvaneNotVirtual);
}
