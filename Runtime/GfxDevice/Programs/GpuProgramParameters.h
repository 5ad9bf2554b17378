#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

class GfxDevice;
class ShaderPropertySheet;

// Component type codes of value parameters.
enum ShaderParamType : int32_t
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamHalf = 3,
    kShaderParamUInt = 5,
};

enum ValueParamFlags : uint8_t
{
    kValueParamMatrix = 1,
    kValueParamVectorizedMatrix = 2,
};

enum ConstantBufferKind : int32_t
{
    kConstantBufferNormal = 0,
    kConstantBufferInstancing = 1,   // filled by the instancing code, not from property sheets
    kConstantBufferStereo = 2,
};

// The six matrices a program may read that the device provides per draw.
enum BuiltinMatrixSlotIndex
{
    kBuiltinSlotObjectToWorld = 0,
    kBuiltinSlotWorldToObject = 1,
    kBuiltinSlotMatrixV = 2,
    kBuiltinSlotMatrixInvV = 3,
    kBuiltinSlotProjection = 4,
    kBuiltinSlotMatrixVP = 5,
    kBuiltinSlotCount = 6,
};

struct ValueParameter
{
    int32_t nameId;       // property id, -1 when unknown
    int32_t index;        // byte offset in its constant buffer, or the back end's location
    int32_t arraySize;    // 0 for a single value
    int32_t type;         // ShaderParamType
    uint8_t rowCount;     // 1 for scalars and vectors
    uint8_t colCount;     // dimension of a vector; 4 for a matrix
    uint8_t flags;        // ValueParamFlags
};

struct TextureParameter
{
    int32_t nameId;
    int32_t index;
    int32_t samplerIndex;
    uint8_t multiSampled;
    int32_t dim;          // texture dimension; 1 accepts any
};

struct UAVParameter
{
    int32_t nameId;
    int32_t index;
    int32_t originalIndex;
};

struct BufferParameter
{
    int32_t nameId;
    int32_t index;
    int32_t words[2];     // the caller's; the shader loader gives -1, -1
};

struct StructMember
{
    int32_t nameId;
    int32_t index;        // byte offset inside one struct element
    int32_t type;
    uint8_t rowCount;
    uint8_t colCount;
};

struct StructParameter
{
    StructParameter() : members(kMemDynamicArray) {}

    int32_t nameId = -1;
    int32_t offset = 0;   // of the struct array in its constant buffer
    int32_t stride = 0;   // bytes per element
    int32_t arraySize = 0;
    dynamic_array<StructMember> members;
};

struct ConstantBuffer
{
    ConstantBuffer() : values(kMemDynamicArray), structs(kMemDynamicArray) {}

    // Low 32 bits the name id, high 32 bits the size: how the device addresses the buffer.
    uint64_t GetKey() const { return static_cast<uint32_t>(nameId) | (static_cast<uint64_t>(static_cast<uint32_t>(size)) << 32); }

    int32_t nameId = -1;
    dynamic_array<ValueParameter> values;
    dynamic_array<StructParameter> structs;
    int32_t size = 0;                        // a multiple of 16
    int32_t bindIndex = -1;                  // -1 when no slot is named
    int32_t kind = kConstantBufferNormal;    // ConstantBufferKind
    uint32_t floatCount = 0;                 // set by MakeReady
    uint32_t vectorCount = 0;
    uint32_t matrixCount = 0;
};

struct BuiltinMatrixSlot
{
    int32_t index = -1;     // -1 while the program does not read the matrix
    uint16_t rowCount = 0;
    uint16_t colCount = 0;
    uint64_t cbKey = 0;     // key of the constant buffer holding it, 0 when global
    uint8_t vectorized = 0;
};

// Where a value blob takes data from a property source that the threaded client supplies later.
struct ValuePatch
{
    uint64_t destination;     // blob position of the data plus the caller's base offset
    uint32_t nameId;
    uint32_t sourceOffset;    // bit 31 set: look the name up again when the patch is applied
    uint32_t textureIndex;    // textures only, else 0
    uint32_t samplerIndex;    // textures only, else 0
    uint16_t count;           // elements available at the source
    uint16_t elements;        // elements the blob entry holds
};

enum ValuePatchKind
{
    kValuePatchFloat = 0,
    kValuePatchVector = 1,
    kValuePatchMatrix = 2,
    kValuePatchTexture = 3,
    kValuePatchBuffer = 4,
    kValuePatchKindCount = 5,
};

// Patches by kind with their totals: elements for floats, vectors and matrices, patches for
// textures and buffers.
struct ValuePatchLists
{
    ValuePatchLists();

    dynamic_array<ValuePatch> patches[kValuePatchKindCount];
    uint64_t totals[kValuePatchKindCount] = {};
};

// The reflected parameters of one GPU program, each placed by its index or byte offset. Filled
// once while the program is created, finished by MakeReady and then read-only, shared by every
// thread that binds the program. PrepareValuesForStage turns the current property values into a
// value blob of one fixed layout: per value section (the globals, then each constant buffer)
// entries of a u32 header ((elements << 16) | parameter index) and their data, ended by
// 0x0000FFFF; a texture count and 16-byte texture bindings; (parameter index, handle) pairs per
// buffer ended by 0xFFFFFFFF; a sampler count and 8-byte samplers.
class GpuProgramParameters
{
public:
    // Sorted property ids that the program reads; built-in names stay out of it.
    typedef dynamic_array<int32_t> NameSet;

    GpuProgramParameters();

    // A value with rowCount 1 and colCount = dimension. cbIndex < 0 adds a global value; with
    // structIndex >= 0 it becomes a member of that struct of constant buffer cbIndex.
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension, int32_t cbIndex, int32_t structIndex, NameSet* nameSet);
    // Outside structs, a built-in matrix name first fills its slot; the object-to-world and
    // world-to-object matrices then add nothing else.
    void AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount, int32_t colCount, int32_t cbIndex, int32_t structIndex, uint8_t flags, NameSet* nameSet);
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount, int32_t colCount, int32_t cbIndex, int32_t structIndex, NameSet* nameSet);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, bool multiSampled, int32_t dim, NameSet* nameSet);
    void AddUAVParam(const char* name, int32_t index, int32_t originalIndex, NameSet* nameSet);
    void AddBufferParam(const char* name, int32_t index, NameSet* nameSet, int32_t word2, int32_t word3);

    // Sorts every value list floats, vectors, matrices, counts the kinds and sizes the blob.
    void MakeReady();

    // Appends a value blob for the current values. The sheets may be null only when every name
    // is a built-in one. patchLists and outMissingTexture come from the threaded client, which
    // also gives baseOffset (the blob's place in its stream); the patches name the values that
    // came from the global sheet, the built-ins or the defaults.
    void PrepareValuesForStage(const ShaderPropertySheet* localSheet, const ShaderPropertySheet* globalSheet, dynamic_array<uint8_t>& blob,
        uint64_t baseOffset, ValuePatchLists* patchLists, bool* outMissingTexture) const;
    // Appends a value blob of what the sheet holds: missing names leave no entry, arrays are not
    // filled up, no samplers.
    void PrepareValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& blob) const;

    // Hand the blob's texture or sampler section at the position to the device; return the
    // position after it.
    static const uint8_t* BindTextures(const uint8_t* position, GfxDevice& device, int32_t stage);
    static const uint8_t* BindSamplers(const uint8_t* position, GfxDevice& device, int32_t stage);

    uint32_t floatCount = 0;
    uint32_t vectorCount = 0;
    uint32_t matrixCount = 0;
    uint32_t valuesSize = 0;     // bytes reserved for one blob
    dynamic_array<ValueParameter> values;
    dynamic_array<TextureParameter> textures;
    dynamic_array<UAVParameter> uavs;
    dynamic_array<BufferParameter> buffers;
    dynamic_array<uint64_t> samplers;          // bind point in the low 32 bits, sampler in the high
    dynamic_array<ConstantBuffer> constantBuffers;
    dynamic_array<uint8_t> imageUniforms;      // the OpenGL ES back end's own records
    dynamic_array<int32_t> atomicCounterBindings;
    BuiltinMatrixSlot builtinMatrixSlots[kBuiltinSlotCount];
};

// Whether a uniform the driver reports is an array: its name ends in "[0]" (told through
// outHasIndexSuffix when given) or its reported size exceeds 1.
bool IsArrayUniformName(const char* name, int32_t length, int32_t reportedSize, bool* outHasIndexSuffix);
// Splits a uniform-block member name "S[i].m" or "SArray.m" into struct, member and index. False
// when the name is no struct member; true with outError set for nested arrays or an unreadable
// index.
bool ParseStructMemberName(const char* name, core::string& outStruct, core::string& outMember, int32_t& outIndex, core::string& outError);
// The bodies of every "#ifdef <keyword>" block of a combined source, nested #if blocks kept;
// outRest, when given, receives the source without those blocks.
core::string ExtractIfdefBlocks(const char* keyword, const core::string& source, core::string* outRest);
// Adds the property id to the sorted set unless present; null sets and built-in ids are ignored.
void InsertPropertyName(GpuProgramParameters::NameSet* nameSet, int32_t nameId);
