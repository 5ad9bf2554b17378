#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/Math/Vector4f.h"

class RenderNodeQueue;
class ShaderPropertySheet;

// Writing every per-instance property of a layout into the staging memory of its instancing
// constant buffers. The fills run in jobs on the job system: they read the layout's records, the
// nodes, the sheets and the args, which the scheduling thread keeps unchanged until the job's
// fence completes, write only the staging memory and take no locks.
//
// Buffer element k holds instance start + k: a record's value for it starts at
// staging[record.cb] + record.offset + k * record.stride.
namespace Instancing
{
// One 16-byte entry of a render-loop batch. The first entry of an instance holds its node and
// sub-mesh index; the entries after it the instance's lighting vectors (RenderLoopArgs).
union InstanceEntry
{
    struct
    {
        uint32_t nodeIndex;
        uint32_t subMeshIndex;
        uint32_t unused[2];
    } node;
    float vector[4];
};
static_assert(sizeof(InstanceEntry) == 16);

// A render-loop batch: entryStride entries per instance, the first naming the node; with the
// spherical-harmonics built-ins entries shOffset to shOffset + 6 hold SHAr, SHAg, SHAb, SHBr,
// SHBg, SHBb, SHC; with probe occlusion entry occlusionOffset; with a lightmap scale-offset
// entries lightmapOffset (static) and lightmapOffset + 1 (dynamic).
struct RenderLoopArgs
{
    uint32_t splitMask = 0;      // groups whose bit is set are filled member by member
    dynamic_array<InstanceEntry> entries { kMemTempAlloc };
    uint32_t entryStride = 1;
    uint32_t shOffset = 0;
    uint32_t occlusionOffset = 0;
    uint32_t lightmapOffset = 0;
    const RenderNodeQueue* nodeQueue = nullptr;  // the nodes the entries name
};

enum DrawAPIGiven : uint8_t
{
    kGivenSHL1 = 1,
    kGivenSHL2 = 2,
    kGivenOcclusion = 4,
};

// Lighting flags of a draw-API instanced draw.
enum : uint32_t
{
    kDrawAPILightingBase = 0x802,
    kDrawAPINoSHL1 = 0x8,
    kDrawAPINoSHL2 = 0x40,
};

// A draw-API instanced draw: per-instance arrays in one sheet (held by a reference of its own),
// and lighting given for the whole draw or taken from the defaults.
struct DrawAPIArgs
{
    // Null pointers: not given. occlusionChannel is the channel of the source sheet's
    // "vorel_ProbesOcclusion" vectors that goes into SHC's fourth component; -1 once occlusion is given.
    DrawAPIArgs(ShaderPropertySheet* sourceSheet, const Vector4f* shL1, const Vector4f* shL2, const Vector4f* occlusion, int32_t occlusionChannel);
    DrawAPIArgs(const DrawAPIArgs& other);
    DrawAPIArgs& operator=(const DrawAPIArgs& other);
    ~DrawAPIArgs();

    uint32_t flags;
    ShaderPropertySheet* sourceSheet;  // may be null
    Vector4f shL1[3];                  // SHAr, SHAg, SHAb
    Vector4f shL2[4];                  // SHBr, SHBg, SHBb, SHC
    Vector4f occlusion;
    int32_t occlusionChannel;
    uint8_t given;                     // DrawAPIGiven bits
};

// The coefficients used without light-probe data: SHAr to SHC, all zero but SHC's fourth.
const Vector4f* GetDefaultSHCoefficients();

enum InstanceValueFound : int32_t
{
    kFoundInInstanceSheet = 0,
    kFoundInSharedSheet = 1,
    kFoundNowhere = 2,
};

// Looks the name up in the kind's section of the instance sheet (skipped when null), then of the
// shared sheet. outOffset is the value's offset in that sheet (0 when not found).
int32_t FindInstanceValue(int32_t nameId, PropertyKind kind, const ShaderPropertySheet* instanceSheet, const ShaderPropertySheet* sharedSheet,
    int32_t& outIndex, uint32_t& outOffset);
// Whether the entry's node is a sprite renderer's; otherwise warns with the node's instance id.
bool CheckSpriteRenderer(const InstanceEntry& entry, const RenderNodeQueue& nodeQueue);

// Values from each instance's node and its property sheet. Entries naming nodes outside the
// queue end the fill there, with an error.
void FillRenderLoopInstances(const dynamic_array<InstancedProperty>& properties, uint32_t groupMask, uint8_t* const* staging,
    uint32_t start, uint32_t count, const ShaderPropertySheet* sharedSheet, const RenderLoopArgs& args);
// Values from the source sheet's arrays, element i for instance i; instances past an array take
// the shared sheet's value, or zeros.
void FillDrawAPIInstances(const dynamic_array<InstancedProperty>& properties, uint32_t groupMask, uint8_t* const* staging,
    uint32_t start, uint32_t count, const ShaderPropertySheet* sharedSheet, const DrawAPIArgs& args);
}
