/*
 * Connects script calls on meshes to the native Mesh. Small wrappers in the unnamed namespace turn
 * the managed self into its native object and hand over to functions that take a Mesh reference,
 * which native code can also call directly. Writes compare the requested element count with the
 * managed array's size in bytes before Mesh gets a raw pointer into that array. Reads allocate a
 * fresh managed array and fill it. Scripts reach the wrappers through the names that
 * RegisterMeshScriptingBindings hands out, so it has to run before any such call.
 */
#include "Runtime/Graphics/Mesh/MeshScripting.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// Indexed by channel number, so the order must follow the vertex channels: index 4 is the first
// texture-coordinate set, and channel 6 is therefore reported as "uv3".
const char* const kChannelNames[kShaderChannelCount] = {"vertices", "normals", "tangents", "colors", "uv", "uv2", "uv3", "uv4", "uv5", "uv6", "uv7",
    "uv8", "blend weights", "blend indices"};
// Every other format value is treated as float colour, both when setting and when reading.
const int32_t kManagedColorFormat32 = 2;

bool IsTexCoordChannel(int32_t channel)
{
    return channel >= kVertexChannelTexCoord0 && channel <= kVertexChannelTexCoord7;
}

// The managed class and format of one element of a channel's array; null class when none fits.
ScriptingClassPtr ChannelElementClass(int32_t channel, int32_t format, int32_t dimension, ChannelFormatDimension& elementFormat)
{
    const CoreScriptingClasses& classes = GetOrBuildCoreScriptingClasses();
    // Colours ignore the dimension: an element is four components, either packed bytes or floats.
    if (channel == kVertexChannelColor)
    {
        elementFormat = format == kManagedColorFormat32 ? ChannelFormatDimension{kChannelFormatColor32, 4} : ChannelFormatDimension{kChannelFormatFloat32, 4};
        return classes.Class(format == kManagedColorFormat32 ? kCoreColor32 : kCoreColor);
    }
    // Filled in even when no class fits, so a caller has to test the returned class before using
    // it. The narrowing to 8 bits would turn 258 into 2, but the switch looks at the full integer
    // and still answers null.
    elementFormat = ChannelFormatDimension{kChannelFormatFloat32, uint8_t(dimension)};
    switch (dimension)
    {
        case 4: return classes.Class(kCoreVector4);
        case 3: return classes.Class(kCoreVector3);
        case 2: return classes.Class(kCoreVector2);
        default: return nullptr;
    }
}

// Whether count elements of elementBytes each lie inside the managed array.
bool ArrayHolds(ScriptingArrayPtr array, int32_t count, uint32_t elementBytes)
{
    // Tested first because a negative count would become a huge unsigned value below. Callers also
    // rely on this when they cast the count to uint32_t.
    if (count < 0)
        return false;
    // A null array counts as an empty one: it holds zero elements and nothing more.
    if (array == nullptr)
        return count == 0;
    const int32_t managedElementBytes = GetScriptingArrayClassElementSize(GetScriptingObjectClass(array));
    // Compares bytes, not element classes, and in 64 bits so that large counts cannot wrap. An
    // array of six 4-byte ints has 24 bytes: six indices fit, seven need 28 and are refused.
    return uint64_t(count) * elementBytes <= uint64_t(GetScriptingArrayLength(array)) * uint64_t(managedElementBytes);
}

const void* ArrayData(ScriptingArrayPtr array)
{
    // At index 0 the offset is zero whatever the element size, so 1 serves for every class. The
    // length is read first, so callers must rule out a null array themselves.
    return GetScriptingArrayLength(array) > 0 ? GetScriptingArrayElementAddress(array, 0, 1) : nullptr;
}

void Mesh_Internal_Create(ScriptingObjectPtr self) { MeshScripting::CreateMesh(self); }

ScriptingArrayPtr Mesh_GetIndicesImpl(ScriptingObjectPtr self, int32_t subMesh, int32_t applyBaseVertex)
{
    // The native object is resolved before anything else happens, so a null self raises a managed
    // exception instead of being dereferenced. Boolean arguments arrive as int32_t and go through
    // ScriptingBool.
    return MeshScripting::GetIndices(*GetNativeSelfOrThrow<Mesh>(self), subMesh, ScriptingBool(applyBaseVertex));
}

void Mesh_SetIndicesImpl(ScriptingObjectPtr self, int32_t subMesh, int32_t topology, ScriptingArrayPtr indices, int32_t count, int32_t calculateBounds,
    int32_t baseVertex)
{
    SetMeshIndicesFromScript(*GetNativeSelfOrThrow<Mesh>(self), subMesh, topology, indices, count, ScriptingBool(calculateBounds), baseVertex);
}

void Mesh_PrintErrorCantAccessChannel(ScriptingObjectPtr self, int32_t channel)
{
    MeshScripting::PrintErrorCantAccessChannel(*GetNativeSelfOrThrow<Mesh>(self), channel);
}

bool Mesh_HasChannel(ScriptingObjectPtr self, int32_t channel) { return MeshScripting::HasChannel(*GetNativeSelfOrThrow<Mesh>(self), channel); }

void Mesh_SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension, ScriptingArrayPtr values, int32_t count)
{
    SetMeshComponentFromArrayFromScript(*GetNativeSelfOrThrow<Mesh>(self), channel, format, dimension, values, count);
}

ScriptingArrayPtr Mesh_GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension)
{
    return AllocExtractMeshComponentFromScript(*GetNativeSelfOrThrow<Mesh>(self), channel, format, dimension);
}

bool Mesh_get_canAccess(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Mesh>(self)->CanAccess(); }
int32_t Mesh_get_subMeshCount(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Mesh>(self)->GetSubMeshCount(); }
void Mesh_ClearImpl(ScriptingObjectPtr self, int32_t keepVertexLayout) { GetNativeSelfOrThrow<Mesh>(self)->Clear(ScriptingBool(keepVertexLayout)); }
void Mesh_RecalculateBoundsImpl(ScriptingObjectPtr self) { GetNativeSelfOrThrow<Mesh>(self)->RecalculateBounds(); }

void MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshFilter* filter = GetNativeSelfOrThrow<MeshFilter>(self);
    // Resolved by instance ID rather than with GetNativeSelfOrThrow, because having no mesh is a
    // valid value here: an ID that finds no object, or one that is not a Mesh, sets null on the
    // filter.
    Object* native = Object::IDToPointer(GetInstanceIDFromScriptingWrapper(mesh));
    filter->SetMesh(native != nullptr && native->IsDerivedFrom(&Mesh::s_TypeRecord) ? static_cast<Mesh*>(native) : nullptr);
}
}

Mesh* MeshScripting::CreateMesh(ScriptingObjectPtr self)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    // Without a managed object the mesh is still created, just not bound to a wrapper.
    if (self != nullptr)
        ConnectScriptingWrapperToObject(self, mesh);
    // Runs last, so that waking works on a mesh that has been reset and already has its wrapper.
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

ScriptingArrayPtr MeshScripting::GetIndices(Mesh& mesh, int32_t subMesh, bool applyBaseVertex)
{
    ScriptingClassPtr intClass = GetCorlibScriptingClass("System", "Int32");
    if (intClass == nullptr)
        RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    // Extracted into a temporary native buffer first, since its size gives the length of the
    // managed array created next.
    mesh.ExtractIndices(subMesh, applyBaseVertex, indices);
    ScriptingArrayPtr result = CreateScriptingArray(intClass, sizeof(int32_t), static_cast<int32_t>(indices.size()));
    if (!indices.empty())
        std::memcpy(GetScriptingArrayElementAddress(result, 0, sizeof(int32_t)), indices.data(), indices.size() * sizeof(uint32_t));
    return result;
}

bool MeshScripting::HasChannel(Mesh& mesh, int32_t channel)
{
    // The number comes straight from scripts and indexes a fixed array, so it is checked before
    // use; an unknown channel is simply absent.
    if (channel < 0 || channel >= kShaderChannelCount)
        return false;
    return mesh.GetVertexData().channels.channels[channel].IsValid();
}

void MeshScripting::PrintErrorCantAccessChannel(Mesh& mesh, int32_t channel)
{
    // Readability is not tested here; calling this is the caller's decision. An out-of-range
    // channel still gets a printable name.
    const char* name = channel >= 0 && channel < kShaderChannelCount ? kChannelNames[channel] : "unknown channel";
    LogFormatted(kLogModeError, mesh.GetInstanceID(), __LINE__,
        "Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in import settings)", name, mesh.GetName());
}

void SetMeshComponentFromArrayFromScript(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension, ScriptingArrayPtr array, int32_t count)
{
    uint32_t elementBytes = 0;
    // Size of one managed element as the setters below will read it. The format matters only for
    // colours and the dimension only for texture coordinates; positions and normals are three
    // floats, 12 bytes, whatever was passed.
    if (channel == kVertexChannelColor)
        elementBytes = format == kManagedColorFormat32 ? 4 : 16;
    else if (channel == kVertexChannelPosition || channel == kVertexChannelNormal)
        elementBytes = 12;
    else if (channel == kVertexChannelTangent)
        elementBytes = 16;
    else if (IsTexCoordChannel(channel))
    {
        // Returns without logging, unlike the other refusals in this function.
        if (dimension < 2 || dimension > 4)
            return;
        elementBytes = uint32_t(dimension) * 4;
    }
    else
    {
        // Blend weights, blend indices and numbers outside the table end here, so the code below
        // sees only channels that have a setter and a name.
        LogFormatted(kLogModeError, mesh.GetInstanceID(), __LINE__, "Mesh component setting not implemented");
        return;
    }
    // A count past the array's end would read memory that is not the caller's.
    if (!ArrayHolds(array, count, elementBytes))
    {
        LogFormatted(kLogModeError, mesh.GetInstanceID(), __LINE__, "Mesh.%s: the element count %d does not fit the supplied array.",
            kChannelNames[channel], count);
        return;
    }
    // A null array got past the check only with a count of 0, so the setter receives a null
    // pointer and no elements.
    const void* data = array != nullptr ? ArrayData(array) : nullptr;
    const uint32_t used = static_cast<uint32_t>(count);
    switch (channel)
    {
        case kVertexChannelPosition: mesh.SetVertices(static_cast<const Vector3f*>(data), used); break;
        case kVertexChannelNormal: mesh.SetNormals(static_cast<const Vector3f*>(data), used); break;
        case kVertexChannelTangent: mesh.SetTangents(static_cast<const Vector4f*>(data), used); break;
        case kVertexChannelColor:
            if (format == kManagedColorFormat32)
                mesh.SetColors32(static_cast<const PackedColorRGBA*>(data), used);
            else
                mesh.SetColors(static_cast<const ColorRGBAf*>(data), used);
            break;
        // Only texture coordinates are left, and SetUV counts sets from 0: channel 6 becomes set
        // 2.
        default: mesh.SetUV(channel - kVertexChannelTexCoord0, static_cast<const float*>(data), dimension, used); break;
    }
}

ScriptingArrayPtr AllocExtractMeshComponentFromScript(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension)
{
    // The blend channels are numbered after the last texture-coordinate set, so this upper bound
    // leaves them out too.
    if (channel < 0 || channel > kVertexChannelTexCoord7)
        return nullptr;
    ChannelFormatDimension elementFormat {};
    ScriptingClassPtr elementClass = ChannelElementClass(channel, format, dimension, elementFormat);
    if (elementClass == nullptr)
        return nullptr;
    // Must equal the managed class's element size, since ExtractChannel writes straight into the
    // array: three floats give 12 bytes for a Vector3.
    const uint32_t elementBytes = GetVertexFormatSize(elementFormat.format) * elementFormat.dimension;
    // One element per vertex, so a mesh without vertices yields an empty array, not null.
    const int32_t count = static_cast<int32_t>(mesh.GetVertexCount());
    ScriptingArrayPtr result = CreateScriptingArray(elementClass, static_cast<int32_t>(elementBytes), count);
    if (count > 0)
        mesh.ExtractChannel(channel, elementFormat, GetScriptingArrayElementAddress(result, 0, static_cast<int32_t>(elementBytes)));
    return result;
}

void SetMeshIndicesFromScript(Mesh& mesh, int32_t subMesh, int32_t topology, ScriptingArrayPtr array, int32_t count, bool calculateBounds, int32_t baseVertex)
{
    // Checked before the submesh count is touched, so a refused call leaves the mesh as it was.
    if (!ArrayHolds(array, count, sizeof(int32_t)))
    {
        LogFormatted(kLogModeError, mesh.GetInstanceID(), __LINE__, "Failed setting triangles. The index count %d does not fit the supplied array.", count);
        return;
    }
    // The mesh is cut down to one submesh and the indices then go to submesh 0.
    if (subMesh == -1)
    {
        mesh.SetSubMeshCount(1, false);
        subMesh = 0;
    }
    const uint32_t* indices = array != nullptr && count > 0 ? static_cast<const uint32_t*>(ArrayData(array)) : nullptr;
    mesh.SetTriangles(indices, static_cast<uint32_t>(count), subMesh, topology, calculateBounds, static_cast<uint32_t>(baseVertex));
}

void RegisterMeshScriptingBindings()
{
    // The strings are the keys under which the calls are found, and the casts drop the signatures.
    // Changing a wrapper's parameters therefore compiles here without complaint, and whoever calls
    // it by name must change in step.
    RegisterInternalCall("VorelEngine.Mesh::Internal_Create", reinterpret_cast<const void*>(&Mesh_Internal_Create));
    RegisterInternalCall("VorelEngine.Mesh::GetIndicesImpl", reinterpret_cast<const void*>(&Mesh_GetIndicesImpl));
    RegisterInternalCall("VorelEngine.Mesh::SetIndicesImpl", reinterpret_cast<const void*>(&Mesh_SetIndicesImpl));
    RegisterInternalCall("VorelEngine.Mesh::PrintErrorCantAccessChannel", reinterpret_cast<const void*>(&Mesh_PrintErrorCantAccessChannel));
    RegisterInternalCall("VorelEngine.Mesh::HasChannel", reinterpret_cast<const void*>(&Mesh_HasChannel));
    RegisterInternalCall("VorelEngine.Mesh::SetArrayForChannelImpl", reinterpret_cast<const void*>(&Mesh_SetArrayForChannelImpl));
    RegisterInternalCall("VorelEngine.Mesh::GetAllocArrayFromChannelImpl", reinterpret_cast<const void*>(&Mesh_GetAllocArrayFromChannelImpl));
    RegisterInternalCall("VorelEngine.Mesh::get_canAccess", reinterpret_cast<const void*>(&Mesh_get_canAccess));
    RegisterInternalCall("VorelEngine.Mesh::get_subMeshCount", reinterpret_cast<const void*>(&Mesh_get_subMeshCount));
    RegisterInternalCall("VorelEngine.Mesh::ClearImpl", reinterpret_cast<const void*>(&Mesh_ClearImpl));
    RegisterInternalCall("VorelEngine.Mesh::RecalculateBoundsImpl", reinterpret_cast<const void*>(&Mesh_RecalculateBoundsImpl));
    RegisterInternalCall("VorelEngine.MeshFilter::set_mesh", reinterpret_cast<const void*>(&MeshFilter_set_mesh));
}
