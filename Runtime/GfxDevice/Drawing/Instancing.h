#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class GpuProgramParameters;
class Shader;
class ShaderPropertySheet;
struct GraphicsCaps;
namespace Tintrix { class SubProgram; }

// GPU instancing: the process-wide flags set when a device starts, and the per-pass layout of the
// per-instance properties that the shaders read from arrays of structs in their instancing
// constant buffers, one array element per instance.
namespace Instancing
{
enum Flags : uint32_t
{
    kFlagEnabled = 1u << 0,
    kFlagRuntimeSized = 1u << 1,      // instancing arrays may be resized to the draw
    kFlagCountBuckets = 1u << 2,      // round instance counts up to multiples of 32 when sizing
    kFlagExactSizes = 1u << 3,        // buffer sizes are exact, not rounded to 2 KB
};

// Data types of a property record (low nibble of its format).
enum DataType : uint8_t
{
    kDataFloat32 = 0,
    kDataFloat16 = 1,
    kDataInt32 = 2,
};

// Kinds of a property: 0-2 read per instance (the sheet sections float, vector, matrix); 3 read
// per draw, outside the instancing buffers.
enum PropertyKind : int32_t
{
    kKindScalar = 0,
    kKindVector = 1,
    kKindMatrix = 2,
    kKindPerDraw = 3,
};

// Built-in per-instance properties, by their place in the built-in table.
enum Builtin : uint8_t
{
    kBuiltinLODFade = 0,
    kBuiltinSpriteFlip = 1,
    kBuiltinSpriteColor = 2,
    kBuiltinSHAr = 3,
    kBuiltinSHAg = 4,
    kBuiltinSHAb = 5,
    kBuiltinSHBr = 6,
    kBuiltinSHBg = 7,
    kBuiltinSHBb = 8,
    kBuiltinSHC = 9,
    kBuiltinProbesOcclusion = 10,
    kBuiltinLightmapST = 11,
    kBuiltinDynamicLightmapST = 12,
    kBuiltinObjectToWorld = 13,
    kBuiltinWorldToObject = 14,
    kBuiltinCount = 15,
    kNotBuiltin = 255,
};

// One entry of the built-in table. A group size above 1 marks the first of a run of consecutive
// built-ins that the fill may write as one block.
struct BuiltinProperty
{
    int32_t nameId;         // the plain name a record takes
    int32_t arrayNameId;    // the struct member name the layout recognises
    uint8_t components;
    uint8_t groupSize;
    const char* typeName;   // the shader type expected, "float4" ...
};
// Entry i of the table; ids are filled when the engine starts.
const BuiltinProperty& GetBuiltinProperty(int32_t builtin);
// The id of "vorel_BaseInstanceID", the float telling a draw's shader its first instance.
int32_t GetBaseInstanceIDName();

// One per-instance property of a layout: where its first instance's value sits in which buffer.
struct InstancedProperty
{
    int32_t nameId;       // the plain name for a built-in
    uint8_t cb;           // position in the layout's cbKeys
    uint8_t builtin;      // Builtin, kNotBuiltin for a plain property
    uint8_t format;       // low nibble DataType, high nibble PropertyKind (0-2)
    uint8_t components;   // rowCount x colCount
    uint16_t offset;      // of the first instance's value in the buffer
    uint16_t stride;      // bytes between consecutive instances

    DataType GetDataType() const { return static_cast<DataType>(format & 0xF); }
    PropertyKind GetKind() const { return static_cast<PropertyKind>(format >> 4); }
    // Bytes of one instance's value.
    uint32_t GetSize() const;
};
static_assert(sizeof(InstancedProperty) == 12);

// 4, 2 or 4 bytes per component by data type.
uint32_t GetElementSize(DataType type);

struct PropertyKindEntry
{
    int32_t nameId;
    int32_t kind;         // PropertyKind
};

// The per-instance properties of one set of stage programs. Built on the thread that renders the
// pass and read-only once complete, by the fill jobs among others.
struct PropsLayout
{
    PropsLayout();

    uint8_t runtimeSized;          // the arrays may be resized per draw
    uint32_t maxInstances;         // instances per draw, at least 1; kNoInstancing when unusable
    uint32_t builtinMask;          // bit i: built-in i is a per-instance property
    const ShaderPropertySheet* sharedSheet;  // the caller's: the material's values, the fall-back of the fill
    dynamic_array<PropertyKindEntry> propertyKinds;  // sorted by nameId, one entry per name
    dynamic_array<uint64_t> cbKeys;          // each instancing buffer's cbKey, first seen first
    dynamic_array<uint32_t> cbLastProperty;  // per buffer, the property that ends last (kNoProperty: none)
    dynamic_array<InstancedProperty> properties;  // sorted by (cb, offset)
    uint32_t groupMask;            // bit i: the group starting at built-in i is present, adjacent and alike
};

const uint32_t kNoInstancing = 0xFFFFFFFFu;
const uint32_t kNoProperty = 0xFFFFFFFFu;

// The flags from the final capabilities and the device's renderer id; run through the list of
// callbacks that runs once the capabilities are final.
void InitFlags();
void InitFlagsFor(const GraphicsCaps& caps, int32_t renderer);
uint32_t GetFlags();
// The largest instancing constant buffer, in bytes (at most 64 KB); 0 without instancing.
uint32_t GetMaxConstantBufferSize();
bool IsEnabled();
// Forces bit 0 alone on or every flag off, for devices started without capabilities.
void SetEnabled(bool enabled);
// Runtime-sized arrays whose counts go in buckets of 32: the shader warm-up prepares each bucket.
bool UsesInstanceCountBuckets();

void InitPropsLayout(PropsLayout& layout);
// Empties the layout for a new build; the property-kind array keeps its memory.
void ResetPropsLayout(PropsLayout& layout);
// Builds from the parameters of the non-null stage programs (six entries).
void SetupPropsFromStagePrograms(PropsLayout& layout, Tintrix::SubProgram* const stagePrograms[6], const Shader* shader);
// Null parameter sets are skipped. A buffer with loose values or a struct that is no array is
// reported and contributes nothing; members of unsupported types and duplicate offsets are dropped.
// When the programs use a name both per instance and per draw, the per-instance kind stands.
void BuildPropsLayout(PropsLayout& layout, const GpuProgramParameters* const* parameters, int32_t count, const Shader* shader);
// Whether a renderer's own sheet can ride along in an instanced batch: floats, vectors and
// matrices only, none an array, each in the section of the kind the layout reads it as.
bool IsPropertySheetCompatible(const PropsLayout& layout, const ShaderPropertySheet& sheet);
// The name's entry, or propertyKinds.end().
const PropertyKindEntry* FindPropertyKind(const PropsLayout& layout, int32_t nameId);
}

// A draw's instancing mode in a render word: bit 25 mode 1, bit 26 mode 2, both clear otherwise.
void SetRenderModeBits(uint64_t* word, int32_t mode);
// The word as it is; render loops read their word through it.
uint64_t* IdentityAccessor(uint64_t* word);
