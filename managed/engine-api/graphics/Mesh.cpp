/*
 * Forwards script-side mesh calls to engine functions that are looked up by signature text, with
 * the readability and range checks done before the call. Setters reduce a list to its backing
 * array and count, then pass one readability gate on the way to the engine. Channel getters test
 * readability, then the presence of the channel, and give the engine's array its element type.
 * Index calls share a submesh check that logs and refuses. The tables at the end register classes
 * and some of their methods by name.
 */
#include "managed/engine-api/graphics/Mesh.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
using System::Collections::Generic::List;
using VorelEngine::Mesh;

// One slot for each engine function, null at start and handed to OrvaneInternalCall with the
// signature text. The parameter lists are written by hand and must agree with that text. For
// instance methods the object comes first here but is absent from the text: GetIndicesImpl names
// an integer and a boolean, while its pointer takes the mesh as well.
void (*s_InternalCreate)(Mesh*) = nullptr;
bool (*s_GetCanAccess)(Mesh*) = nullptr;
int32_t (*s_GetSubMeshCount)(Mesh*) = nullptr;
bool (*s_HasChannel)(Mesh*, Mesh::InternalShaderChannel) = nullptr;
void (*s_PrintErrorCantAccessChannel)(Mesh*, Mesh::InternalShaderChannel) = nullptr;
void (*s_SetArrayForChannel)(Mesh*, Mesh::InternalShaderChannel, Mesh::InternalVertexChannelType, int32_t, OrvaneArray*, int32_t) = nullptr;
OrvaneArray* (*s_GetAllocArrayFromChannel)(Mesh*, Mesh::InternalShaderChannel, Mesh::InternalVertexChannelType, int32_t) = nullptr;
OrvaneArrayOf<int32_t>* (*s_GetIndices)(Mesh*, int32_t, bool) = nullptr;
void (*s_SetIndices)(Mesh*, int32_t, VorelEngine::MeshTopology, OrvaneArray*, int32_t, bool, int32_t) = nullptr;
void (*s_Clear)(Mesh*, bool) = nullptr;
void (*s_RecalculateBounds)(Mesh*) = nullptr;
void (*s_SetFilterMesh)(VorelEngine::MeshFilter*, Mesh*) = nullptr;
OrvaneArray* (*s_ExtractArrayFromList)(OrvaneObject*) = nullptr;
}

namespace VorelEngine
{
// Hands over this wrapper for the engine to attach its new mesh to, so it has to run before the
// other members are used.
void Mesh::ctor() { Internal_Create(this); }

void Mesh::Internal_Create(Mesh* mesh) { OrvaneInternalCall(s_InternalCreate, "VorelEngine.Mesh::Internal_Create(VorelEngine.Mesh)")(mesh); }
bool Mesh::get_canAccess() { return OrvaneInternalCall(s_GetCanAccess, "VorelEngine.Mesh::get_canAccess()")(this); }
int32_t Mesh::get_subMeshCount() { return OrvaneInternalCall(s_GetSubMeshCount, "VorelEngine.Mesh::get_subMeshCount()")(this); }

bool Mesh::HasChannel(InternalShaderChannel channel)
{
    return OrvaneInternalCall(s_HasChannel, "VorelEngine.Mesh::HasChannel(VorelEngine.Mesh/InternalShaderChannel)")(this, channel);
}

void Mesh::PrintErrorCantAccessChannel(InternalShaderChannel channel)
{
    OrvaneInternalCall(s_PrintErrorCantAccessChannel, "VorelEngine.Mesh::PrintErrorCantAccessChannel(VorelEngine.Mesh/InternalShaderChannel)")(this, channel);
}

void Mesh::SetArrayForChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension, OrvaneArray* values, int32_t count)
{
    // The array travels untyped, so format and dimension are what tell the engine how to read its
    // elements. Nested types are written with a slash in the signature.
    OrvaneInternalCall(s_SetArrayForChannel,
        "VorelEngine.Mesh::SetArrayForChannelImpl(VorelEngine.Mesh/InternalShaderChannel,VorelEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)")(
        this, channel, format, dimension, values, count);
}

OrvaneArray* Mesh::GetAllocArrayFromChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension)
{
    return OrvaneInternalCall(s_GetAllocArrayFromChannel,
        "VorelEngine.Mesh::GetAllocArrayFromChannelImpl(VorelEngine.Mesh/InternalShaderChannel,VorelEngine.Mesh/InternalVertexChannelType,System.Int32)")(
        this, channel, format, dimension);
}

OrvaneArrayOf<int32_t>* Mesh::GetIndicesImpl(int32_t subMesh, bool applyBaseVertex)
{
    return OrvaneInternalCall(s_GetIndices, "VorelEngine.Mesh::GetIndicesImpl(System.Int32,System.Boolean)")(this, subMesh, applyBaseVertex);
}

void Mesh::SetIndicesImpl(int32_t subMesh, MeshTopology topology, OrvaneArray* indices, int32_t count, bool calculateBounds, int32_t baseVertex)
{
    OrvaneInternalCall(s_SetIndices,
        "VorelEngine.Mesh::SetIndicesImpl(System.Int32,VorelEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)")(
        this, subMesh, topology, indices, count, calculateBounds, baseVertex);
}

void Mesh::ClearImpl(bool keepVertexLayout) { OrvaneInternalCall(s_Clear, "VorelEngine.Mesh::ClearImpl(System.Boolean)")(this, keepVertexLayout); }
void Mesh::RecalculateBoundsImpl() { OrvaneInternalCall(s_RecalculateBounds, "VorelEngine.Mesh::RecalculateBoundsImpl()")(this); }

// Raises for a bad index, unlike SetUvsImpl, which makes the same test first and logs.
Mesh::InternalShaderChannel Mesh::GetUVChannel(int32_t uvIndex)
{
    // The unsigned cast folds both bounds into one test: -1 becomes 4294967295, which is above 7.
    if (static_cast<uint32_t>(uvIndex) > 7)
        System::RaiseArgumentWithParameter("GetUVChannel called for bad uvIndex", "uvIndex");
    // The texture coordinate channels are consecutive, so set 7 gives 4 + 7 = 11, the last of
    // them.
    return static_cast<InternalShaderChannel>(InternalShaderChannel_TexCoord0 + uvIndex);
}

// Components per vertex for float data, in step with the vector types used below: Vector3 for
// positions and normals, Vector4 for tangents, Vector2 for texture coordinates. The 4 for colour
// means four floats; the Color32 members bypass this function and pass 1.
int32_t Mesh::DefaultDimensionForChannel(InternalShaderChannel channel)
{
    if (channel == InternalShaderChannel_Vertex || channel == InternalShaderChannel_Normal)
        return 3;
    if (channel == InternalShaderChannel_Tangent || channel == InternalShaderChannel_Color)
        return 4;
    if (channel >= InternalShaderChannel_TexCoord0 && channel <= InternalShaderChannel_TexCoord7)
        return 2;
    // Raising ends the function, so a channel such as 12 yields no value.
    System::RaiseArgumentWithParameter("DefaultDimensionForChannel called for bad channel", "channel");
}

// The list setters all end here, so this is the one place where they test readability. An
// unreadable mesh gets a logged error and keeps its data.
void Mesh::SetSizedArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension, OrvaneArray* values, int32_t count)
{
    if (!get_canAccess())
    {
        PrintErrorCantAccessChannel(channel);
        return;
    }
    SetArrayForChannelImpl(channel, format, dimension, values, count);
}

// For element types made of floats only, since the format is fixed. The dimension comes from the
// channel and not from T, so the two have to match.
template<class T>
void Mesh::SetListForChannel(InternalShaderChannel channel, List<T>* values)
{
    const int32_t dimension = DefaultDimensionForChannel(channel);
    SetListForChannel(channel, InternalVertexChannelType_Float, dimension, values);
}

template<class T>
void Mesh::SetListForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension, List<T>* values)
{
    // T is lost at this call, so the caller's format and dimension must describe it. The count has
    // to go along because the backing array can be longer: a list of 3 with capacity 16 sends a
    // 16-element array and the count 3. A null list sends a null array and 0.
    SetSizedArrayForChannel(channel, format, dimension, NoAllocHelpers::ExtractArrayFromList(values), NoAllocHelpers::SafeLength(values));
}

template<class T>
void Mesh::SetUvsImpl(int32_t uvIndex, int32_t dimension, List<T>* uvs)
{
    // Tested before GetUVChannel, which would raise; a script passing 8 or -1 gets a log entry and
    // the mesh stays as it was.
    if (static_cast<uint32_t>(uvIndex) > 7)
    {
        Debug::LogError(OrvaneNewString("The uv index is invalid (must be in [0..7])"));
        return;
    }
    SetListForChannel(GetUVChannel(uvIndex), InternalVertexChannelType_Float, dimension, uvs);
}

template<class T>
OrvaneArrayOf<T>* Mesh::GetAllocArrayFromChannel(InternalShaderChannel channel)
{
    return GetAllocArrayFromChannel<T>(channel, InternalVertexChannelType_Float, DefaultDimensionForChannel(channel));
}

template<class T>
OrvaneArrayOf<T>* Mesh::GetAllocArrayFromChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension)
{
    // Readability comes first, so an unreadable mesh is reported even when the channel is also
    // missing. A missing channel on a readable mesh is normal and returns empty without a message.
    if (!get_canAccess())
    {
        PrintErrorCantAccessChannel(channel);
        return OrvaneNewArrayOf<T>(0);
    }
    if (!HasChannel(channel))
        return OrvaneNewArrayOf<T>(0);
    OrvaneArray* values = GetAllocArrayFromChannelImpl(channel, format, dimension);
    // A null from the engine is passed on as null, so callers can see null as well as an empty
    // array.
    if (values == nullptr)
        return nullptr;
    // The engine hands back a plain array; the cast ties it to the array class of T, which
    // therefore has to fit the format and dimension requested above.
    return static_cast<OrvaneArrayOf<T>*>(OrvaneCastClass(values, OrvaneArrayClassOf(OrvaneClassOf<T>())));
}

OrvaneArrayOf<Vector3>* Mesh::get_vertices() { return GetAllocArrayFromChannel<Vector3>(InternalShaderChannel_Vertex); }
OrvaneArrayOf<Vector3>* Mesh::get_normals() { return GetAllocArrayFromChannel<Vector3>(InternalShaderChannel_Normal); }
OrvaneArrayOf<Vector4>* Mesh::get_tangents() { return GetAllocArrayFromChannel<Vector4>(InternalShaderChannel_Tangent); }
// The member names count from 1 but the sets count from 0, so get_uv2 reads set 1, which is
// channel 5.
OrvaneArrayOf<Vector2>* Mesh::get_uv() { return GetAllocArrayFromChannel<Vector2>(GetUVChannel(0)); }
OrvaneArrayOf<Vector2>* Mesh::get_uv2() { return GetAllocArrayFromChannel<Vector2>(GetUVChannel(1)); }
OrvaneArrayOf<Vector2>* Mesh::get_uv3() { return GetAllocArrayFromChannel<Vector2>(GetUVChannel(2)); }
OrvaneArrayOf<Vector2>* Mesh::get_uv4() { return GetAllocArrayFromChannel<Vector2>(GetUVChannel(3)); }

OrvaneArrayOf<Color32>* Mesh::get_colors32()
{
    // A Color32 is one packed element per vertex, hence dimension 1 with the colour format instead
    // of the default 4 floats. SetColors must use the same pair.
    return GetAllocArrayFromChannel<Color32>(InternalShaderChannel_Color, InternalVertexChannelType_Color, 1);
}

void Mesh::SetVertices(List<Vector3>* inVertices) { SetListForChannel(InternalShaderChannel_Vertex, inVertices); }
void Mesh::SetNormals(List<Vector3>* inNormals) { SetListForChannel(InternalShaderChannel_Normal, inNormals); }
void Mesh::SetTangents(List<Vector4>* inTangents) { SetListForChannel(InternalShaderChannel_Tangent, inTangents); }
void Mesh::SetColors(List<Color32>* inColors) { SetListForChannel(InternalShaderChannel_Color, InternalVertexChannelType_Color, 1, inColors); }
void Mesh::SetUVs(int32_t channel, List<Vector2>* uvs) { SetUvsImpl(channel, 2, uvs); }

void Mesh::PrintErrorCantAccessIndices()
{
    Debug::LogError(System::String_Format1(OrvaneNewString("Not allowed to access triangles/indices on mesh '{0}' (isReadable is false; Read/Write must be enabled in import settings)"),
        get_name()));
}

// Gate for reading and writing indices. Readability is tested first, so an unreadable mesh logs
// the access error alone, whatever the submesh. The flag changes just one word of the range
// message.
bool Mesh::CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles)
{
    if (!get_canAccess())
    {
        PrintErrorCantAccessIndices();
        return false;
    }
    // The upper bound is exclusive: with one submesh, 0 passes, while 1 and -1 are logged and
    // refused.
    if (submesh >= 0 && submesh < get_subMeshCount())
        return true;
    OrvaneString* message = System::String_Format1(OrvaneNewString("Failed getting {0}. Submesh index is out of bounds."),
        OrvaneNewString(errorAboutTriangles ? "triangles" : "indices"));
    Debug::LogErrorContext(message, this);
    return false;
}

// The submesh must already exist, as this call does not add one. Index values are not checked
// here; they go to the engine with the base vertex. A null list is passed on as a null array with
// count 0.
void Mesh::SetTriangles(List<int32_t>* triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex)
{
    if (!CheckCanAccessSubmeshTriangles(submesh))
        return;
    SetTrianglesImpl(submesh, NoAllocHelpers::ExtractArrayFromList(triangles), NoAllocHelpers::SafeLength(triangles), calculateBounds, baseVertex);
}

void Mesh::SetTrianglesImpl(int32_t submesh, OrvaneArray* triangles, int32_t arraySize, bool calculateBounds, int32_t baseVertex)
{
    SetIndicesImpl(submesh, MeshTopology_Triangles, triangles, arraySize, calculateBounds, baseVertex);
}

OrvaneArrayOf<int32_t>* Mesh::GetIndices(int32_t submesh, bool applyBaseVertex)
{
    // A refusal gives an empty array, so callers can read its length without a null test.
    if (!CheckCanAccessSubmeshIndices(submesh))
        return OrvaneNewArrayOf<int32_t>(0);
    return GetIndicesImpl(submesh, applyBaseVertex);
}

void Mesh::RecalculateBounds()
{
    // The engine call is made without a check of its own in RecalculateBoundsImpl, so the test has
    // to stay here.
    if (!get_canAccess())
    {
        Debug::LogError(System::String_Format1(OrvaneNewString("Not allowed to call RecalculateBounds() on mesh '{0}'"), get_name()));
        return;
    }
    RecalculateBoundsImpl();
}

void MeshFilter::set_mesh(Mesh* value) { OrvaneInternalCall(s_SetFilterMesh, "VorelEngine.MeshFilter::set_mesh(VorelEngine.Mesh)")(this, value); }

// Takes a plain object because the engine side handles lists of different element types. The
// result is the list's own storage, so writes to it show in the list. A list that outgrows its
// capacity moves to a new array, so fetch it anew for each call.
OrvaneArray* NoAllocHelpers::ExtractArrayFromList(OrvaneObject* list)
{
    return OrvaneInternalCall(s_ExtractArrayFromList, "VorelEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)")(list);
}
}

namespace
{
// Free function that takes the object as its first argument, for the constructor entry below.
void Mesh_ctor(Mesh* self) { self->ctor(); }
}

// The names here are the script names and must be spelled exactly. The table covers part of the
// class: get_uv2, SetNormals and SetTriangles, for example, have no entry.
ORVANE_CLASS(VorelEngine::Mesh, "VorelEngine", "Mesh", kCoreModule, VorelEngine::Object)
{
    using VorelEngine::Mesh;
    ORVANE_METHOD(".ctor", &Mesh_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_vertices", &Mesh::get_vertices, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_normals", &Mesh::get_normals, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_tangents", &Mesh::get_tangents, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_uv", &Mesh::get_uv, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_colors32", &Mesh::get_colors32, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetVertices", &Mesh::SetVertices, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetUVs", &Mesh::SetUVs, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &Mesh::Clear, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RecalculateBounds", &Mesh::RecalculateBounds, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::MeshFilter, "VorelEngine", "MeshFilter", kCoreModule, VorelEngine::Component)
{
    ORVANE_METHOD("set_mesh", &VorelEngine::MeshFilter::set_mesh, kOrvaneInstance, kOrvaneNotVirtual);
    // The method does nothing when run; its entry here is what makes the name available.
    ORVANE_METHOD("DontStripMeshFilter", &VorelEngine::MeshFilter::DontStripMeshFilter, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::MeshRenderer, "VorelEngine", "MeshRenderer", kCoreModule, VorelEngine::Renderer)
{
    ORVANE_METHOD("DontStripMeshRenderer", &VorelEngine::MeshRenderer::DontStripMeshRenderer, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::NoAllocHelpers, "VorelEngine", "NoAllocHelpers", kCoreModule, System::Object)
{
    // Registered as static because it takes the list as an argument and has no object of its own.
    ORVANE_METHOD("ExtractArrayFromList", &VorelEngine::NoAllocHelpers::ExtractArrayFromList, kOrvaneStatic, kOrvaneNotVirtual);
}
