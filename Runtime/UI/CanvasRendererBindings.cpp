/*
 * Bridges managed canvas renderer calls to the native CanvasRenderer.
 * RegisterCanvasRendererBindings ties managed method names to plain functions, and those resolve
 * the wrapper passed as self, then forward to the native object. Other managed objects also arrive
 * as wrappers and become native pointers or instance ids first. The three vertex stream calls take
 * no renderer: they join or split UIVertex data field by field, straight in the storage of managed
 * lists.
 */
#include "Runtime/UI/CanvasRendererBindings.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIStructs.h"

namespace
{
using UI::CanvasRenderer;

// The native object of an argument; null for a null or destroyed one.
template<class T>
T* NativeArgument(ScriptingObjectPtr object)
{
    // A null argument is legal here, unlike a null self, so the wrapper is tested before its
    // cached pointer is read. The cast is unchecked: T has to match the type the managed method
    // accepts.
    return object != nullptr ? static_cast<T*>(GetCachedPtrFromScriptingWrapper(object)) : nullptr;
}

// Materials are passed on as ids instead of pointers. A null or destroyed one becomes 0, which is
// also what the renderer reports for a slot beyond its material count.
InstanceID InstanceIDOf(ScriptingObjectPtr object)
{
    Object* native = NativeArgument<Object>(object);
    return native != nullptr ? native->GetInstanceID() : 0;
}

// Colours travel by pointer in both directions, so the struct is not passed or returned by value
// across the managed boundary.
void CanvasRenderer_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetColor(*color);
}

void CanvasRenderer_GetColor(ScriptingObjectPtr self, ColorRGBAf* color)
{
    *color = GetNativeSelfOrThrow<CanvasRenderer>(self)->GetColor();
}

void CanvasRenderer_set_cull(ScriptingObjectPtr self, int32_t cull)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetCull(ScriptingBool(cull));
}

int32_t CanvasRenderer_get_cull(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<CanvasRenderer>(self)->GetCull();
}

// rect must point at four floats; with { 1, 2, 30, 40 } the synced record ends up with 40 in
// clipRect[3].
void CanvasRenderer_EnableRectClipping(ScriptingObjectPtr self, const float* rect)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->EnableRectClipping(rect);
}

void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->DisableRectClipping();
}

// The index is not checked here. The renderer refuses one at or above its material count and logs
// an error, so the count has to be set first: with a count of 2, index 1 is stored and index 2 is
// not.
void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetMaterial(InstanceIDOf(material), index);
}

// Pop materials have a count of their own; raising materialCount makes no room for them.
void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetPopMaterial(InstanceIDOf(material), index);
}

void CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int32_t count)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetMaterialCount(count);
}

int32_t CanvasRenderer_get_materialCount(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<CanvasRenderer>(self)->GetMaterialCount();
}

void CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int32_t count)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetPopMaterialCount(count);
}

void CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetTexture(NativeArgument<Texture>(texture));
}

void CanvasRenderer_SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetAlphaTexture(NativeArgument<Texture>(texture));
}

void CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetMesh(NativeArgument<Mesh>(mesh));
}

void CanvasRenderer_Clear(ScriptingObjectPtr self)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->Clear();
}

void CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, int32_t pop)
{
    GetNativeSelfOrThrow<CanvasRenderer>(self)->SetHasPopInstruction(ScriptingBool(pop));
}

int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<CanvasRenderer>(self)->GetAbsoluteDepth();
}

// One field of UIVertex and the managed list it travels in.
template<class Field>
struct VertexStream
{
    // A managed list whose elements must have the size and layout of Field, since its storage is
    // accessed directly.
    ScriptingObjectPtr list;
    Field UIVertex::*field;
};

// Copies one element of a stream into one field of the vertex. An element outside the list leaves
// the field as the caller initialised it; element 2 of a list of 2, for instance, is skipped.
template<class Field>
void ReadStream(const VertexStream<Field>& stream, int32_t element, UIVertex& vertex)
{
    if (element < 0 || element >= GetScriptingListCount(stream.list))
        return;
    const Field* elements = static_cast<const Field*>(GetScriptingListElements(stream.list, sizeof(Field)));
    if (elements != nullptr)
        vertex.*stream.field = elements[element];
}

// Sets the list to exactly count elements and fills them from one field of the vertices. When no
// storage comes back the loop does not start, so a list passed as null is skipped.
template<class Field>
void WriteStream(const VertexStream<Field>& stream, const UIVertex* vertices, int32_t count)
{
    // The resize comes first because it may move the list to larger storage, and a pointer taken
    // earlier could refer to the old one.
    Field* elements = static_cast<Field*>(ResizeScriptingList(stream.list, nullptr, sizeof(Field), count));
    for (int32_t i = 0; elements != nullptr && i < count; ++i)
        elements[i] = vertices[i].*stream.field;
}

// One vertex per index, each field taken from its stream at that index; a stream too short (or
// missing) leaves the field at its default.
void CanvasRenderer_CreateUIVertexStreamInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors, ScriptingObjectPtr uv0S,
    ScriptingObjectPtr uv1S, ScriptingObjectPtr uv2S, ScriptingObjectPtr uv3S, ScriptingObjectPtr normals, ScriptingObjectPtr tangents, ScriptingObjectPtr indices)
{
    // The index list alone decides the output length: indices { 2, 0, 1, 2 } give four vertices,
    // the first and last both built from element 2.
    const int32_t count = GetScriptingListCount(indices);
    const int32_t* indexElements = static_cast<const int32_t*>(GetScriptingListElements(indices, sizeof(int32_t)));
    // Without index storage the output list is emptied rather than left with its former vertices.
    UIVertex* out = static_cast<UIVertex*>(ResizeScriptingList(vertices, nullptr, sizeof(UIVertex), indexElements != nullptr ? count : 0));
    for (int32_t i = 0; out != nullptr && indexElements != nullptr && i < count; ++i)
    {
        // Declared inside the loop so that a field whose stream lacks this element shows the
        // UIVertex default and not the value of the previous index.
        UIVertex vertex;
        const int32_t element = indexElements[i];
        ReadStream(VertexStream<Vector3f>{ positions, &UIVertex::position }, element, vertex);
        ReadStream(VertexStream<PackedColorRGBA>{ colors, &UIVertex::color }, element, vertex);
        ReadStream(VertexStream<Vector2f>{ uv0S, &UIVertex::uv0 }, element, vertex);
        ReadStream(VertexStream<Vector2f>{ uv1S, &UIVertex::uv1 }, element, vertex);
        ReadStream(VertexStream<Vector2f>{ uv2S, &UIVertex::uv2 }, element, vertex);
        ReadStream(VertexStream<Vector2f>{ uv3S, &UIVertex::uv3 }, element, vertex);
        ReadStream(VertexStream<Vector3f>{ normals, &UIVertex::normal }, element, vertex);
        ReadStream(VertexStream<Vector4f>{ tangents, &UIVertex::tangent }, element, vertex);
        out[i] = vertex;
    }
}

// The reverse of the join: each field goes to a list of its own in vertex order. Repeated vertices
// are not merged, so four vertices give four entries in each list passed.
void CanvasRenderer_SplitUIVertexStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors, ScriptingObjectPtr uv0S,
    ScriptingObjectPtr uv1S, ScriptingObjectPtr uv2S, ScriptingObjectPtr uv3S, ScriptingObjectPtr normals, ScriptingObjectPtr tangents)
{
    const int32_t count = GetScriptingListCount(vertices);
    const UIVertex* source = static_cast<const UIVertex*>(GetScriptingListElements(vertices, sizeof(UIVertex)));
    // Without vertex storage the count drops to 0, which empties the output lists and keeps
    // WriteStream from reading through a null source.
    const int32_t available = source != nullptr ? count : 0;
    WriteStream(VertexStream<Vector3f>{ positions, &UIVertex::position }, source, available);
    WriteStream(VertexStream<PackedColorRGBA>{ colors, &UIVertex::color }, source, available);
    WriteStream(VertexStream<Vector2f>{ uv0S, &UIVertex::uv0 }, source, available);
    WriteStream(VertexStream<Vector2f>{ uv1S, &UIVertex::uv1 }, source, available);
    WriteStream(VertexStream<Vector2f>{ uv2S, &UIVertex::uv2 }, source, available);
    WriteStream(VertexStream<Vector2f>{ uv3S, &UIVertex::uv3 }, source, available);
    WriteStream(VertexStream<Vector3f>{ normals, &UIVertex::normal }, source, available);
    WriteStream(VertexStream<Vector4f>{ tangents, &UIVertex::tangent }, source, available);
}

// Split vertices are not shared between indices, so the matching index list is just 0, 1, 2 and so
// on, one per vertex.
void CanvasRenderer_SplitIndicesStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr indices)
{
    const int32_t count = GetScriptingListCount(vertices);
    int32_t* out = static_cast<int32_t*>(ResizeScriptingList(indices, nullptr, sizeof(int32_t), count));
    for (int32_t i = 0; out != nullptr && i < count; ++i)
        out[i] = i;
}

int32_t CanvasRenderer_get_hasMoved(ScriptingObjectPtr self)
{
    CanvasRenderer* renderer = GetNativeSelfOrThrow<CanvasRenderer>(self);
    // Pending transform changes reach the dirty flags at a flush. Without this call, a move made
    // just before the query could be missed.
    CanvasRenderer::FlushTransformChanges();
    const uint16_t moved = UI::kSyncWhileInactive | UI::kMeshBoundsDirty | UI::kTransformDirty | UI::kRectBoundsDirty;
    return (renderer->GetDirtyFlags() & moved) != 0;
}
}

// Each name has to match the managed declaration, and so do the parameters of the function behind
// it: the address is stored as an untyped pointer, so the compiler cannot catch a mismatch. The
// names ending in _Injected belong to functions that pass a colour or rectangle by pointer.
void RegisterCanvasRendererBindings()
{
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetColor_Injected", reinterpret_cast<const void*>(&CanvasRenderer_SetColor));
    RegisterInternalCall("VorelEngine.CanvasRenderer::GetColor_Injected", reinterpret_cast<const void*>(&CanvasRenderer_GetColor));
    RegisterInternalCall("VorelEngine.CanvasRenderer::set_cull", reinterpret_cast<const void*>(&CanvasRenderer_set_cull));
    RegisterInternalCall("VorelEngine.CanvasRenderer::get_cull", reinterpret_cast<const void*>(&CanvasRenderer_get_cull));
    RegisterInternalCall("VorelEngine.CanvasRenderer::EnableRectClipping_Injected", reinterpret_cast<const void*>(&CanvasRenderer_EnableRectClipping));
    RegisterInternalCall("VorelEngine.CanvasRenderer::DisableRectClipping", reinterpret_cast<const void*>(&CanvasRenderer_DisableRectClipping));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetMaterial", reinterpret_cast<const void*>(&CanvasRenderer_SetMaterial));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetPopMaterial", reinterpret_cast<const void*>(&CanvasRenderer_SetPopMaterial));
    RegisterInternalCall("VorelEngine.CanvasRenderer::set_materialCount", reinterpret_cast<const void*>(&CanvasRenderer_set_materialCount));
    RegisterInternalCall("VorelEngine.CanvasRenderer::get_materialCount", reinterpret_cast<const void*>(&CanvasRenderer_get_materialCount));
    RegisterInternalCall("VorelEngine.CanvasRenderer::set_popMaterialCount", reinterpret_cast<const void*>(&CanvasRenderer_set_popMaterialCount));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetTexture", reinterpret_cast<const void*>(&CanvasRenderer_SetTexture));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetAlphaTexture", reinterpret_cast<const void*>(&CanvasRenderer_SetAlphaTexture));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SetMesh", reinterpret_cast<const void*>(&CanvasRenderer_SetMesh));
    RegisterInternalCall("VorelEngine.CanvasRenderer::Clear", reinterpret_cast<const void*>(&CanvasRenderer_Clear));
    RegisterInternalCall("VorelEngine.CanvasRenderer::set_hasPopInstruction", reinterpret_cast<const void*>(&CanvasRenderer_set_hasPopInstruction));
    RegisterInternalCall("VorelEngine.CanvasRenderer::get_absoluteDepth", reinterpret_cast<const void*>(&CanvasRenderer_get_absoluteDepth));
    RegisterInternalCall("VorelEngine.CanvasRenderer::get_hasMoved", reinterpret_cast<const void*>(&CanvasRenderer_get_hasMoved));
    RegisterInternalCall("VorelEngine.CanvasRenderer::CreateUIVertexStreamInternal", reinterpret_cast<const void*>(&CanvasRenderer_CreateUIVertexStreamInternal));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SplitUIVertexStreamsInternal", reinterpret_cast<const void*>(&CanvasRenderer_SplitUIVertexStreamsInternal));
    RegisterInternalCall("VorelEngine.CanvasRenderer::SplitIndicesStreamsInternal", reinterpret_cast<const void*>(&CanvasRenderer_SplitIndicesStreamsInternal));
}
