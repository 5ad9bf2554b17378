/*
 * Lays out, byte for byte, the commands that a command buffer records into its stream and that are
 * read back from it. A kind number says which record struct follows, and GetRenderCommandLayout
 * gives the fixed size and alignment that carry a reader past it. Some records are followed by
 * data whose length they state themselves. The size assertions stop the build when a changed
 * field, padding byte or pointer width would alter the format, so whatever writes or reads a
 * stream has to share these structs.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/RenderTextures/RenderTexture.h"

struct AsyncGPUReadbackRequest;
struct GfxBuffer;
class Texture;

// The binary layout of a command buffer's stream: each command is a u32 kind at a multiple of 4
// followed by its record, which starts 8-aligned when it holds a 64-bit value. Table indices
// refer to the buffer's tables; -1 is "none". The sizes are part of the format.

enum RenderCommandKind : uint32_t
{
    // The numbers are stored in the stream, so they are spelled out and run without a gap from 0
    // to 48. Renumbering a kind would make recorded data name a different record.
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandDrawMeshInstanced = 4,
    kRenderCommandDrawMeshInstancedIndirect = 5,
    kRenderCommandSetComputeParam = 6,
    kRenderCommandSetComputeTextureParam = 7,
    kRenderCommandSetComputeBufferParam = 8,
    kRenderCommandDispatchCompute = 9,
    kRenderCommandCopyCounterValue = 10,
    kRenderCommandSetRenderTarget = 11,
    kRenderCommandSetRenderTargetMulti = 12,
    kRenderCommandSetRandomWriteTargetTexture = 13,
    kRenderCommandSetRandomWriteTargetBuffer = 14,
    kRenderCommandClearRandomWriteTargets = 15,
    kRenderCommandSetViewport = 16,
    kRenderCommandEnableScissorRect = 17,
    kRenderCommandDisableScissorRect = 18,
    kRenderCommandCopyTexture = 19,
    kRenderCommandConvertTexture = 20,
    kRenderCommandBlit = 21,
    kRenderCommandClearRenderTarget = 22,
    kRenderCommandGetTemporaryRT = 23,
    kRenderCommandReleaseTemporaryRT = 24,
    kRenderCommandSetGlobalFloat = 25,
    kRenderCommandSetGlobalVector = 26,
    kRenderCommandSetGlobalMatrix = 27,
    kRenderCommandSetGlobalTexture = 28,
    kRenderCommandSetGlobalBuffer = 29,
    kRenderCommandSetGlobalFloatArray = 30,
    kRenderCommandSetGlobalVectorArray = 31,
    kRenderCommandSetGlobalMatrixArray = 32,
    kRenderCommandSetShaderKeyword = 33,
    kRenderCommandSetViewProjectionMatrices = 34,
    kRenderCommandSetGlobalDepthBias = 35,
    kRenderCommandSetShadowSamplingMode = 36,
    kRenderCommandIssuePluginEvent = 37,
    kRenderCommandReservedA = 38,
    kRenderCommandReservedB = 39,
    kRenderCommandCreateGPUFence = 40,
    kRenderCommandWaitOnGPUFence = 41,
    kRenderCommandGenerateMips = 42,
    kRenderCommandIssuePluginEventAndData = 43,
    kRenderCommandIssuePluginCustomBlit = 44,
    kRenderCommandIssuePluginCustomTextureUpdate = 45,
    kRenderCommandSetInvertCulling = 46,
    kRenderCommandRequestBufferReadback = 47,
    kRenderCommandRequestTextureReadback = 48,
    // One past the last kind, 48, and so the bound to test a number against before asking for its
    // layout. A new kind takes this value and moves it up by one.
    kRenderCommandKindCount = 49,
};

// Built-in render-target types: 1 the active render texture, 2 the camera's target (null is the
// back buffer), 3 its depth texture, 4 its depth-normals texture, 5-19 the render loops' table.
// Any other type names a temporary of the execution by name id, or (name -1) the table object.
enum BuiltinRenderTextureType : int32_t
{
    kBuiltinRTNone = 0,
    kBuiltinRTCurrentActive = 1,
    kBuiltinRTCameraTarget = 2,
    kBuiltinRTDepth = 3,
    kBuiltinRTDepthNormals = 4,
    // One past the last table slot, so types 0 to 19 index an array of this size.
    kBuiltinRTSlotCount = 20,
};

// A render target in the stream: an object of a table, a built-in type and a temporary's name.
struct CommandTargetRecord
{
    // Three 32-bit fields make 12 bytes at 4-byte alignment, so this record nests in others, such
    // as behind the 4-byte slot of SetRandomWriteTargetTextureRecord, without adding padding.
    int32_t objectIndex;
    int32_t builtinType;
    int32_t nameID;
};

// The form plug-in blits carry: the object is an instance id (non-zero selects it).
struct CommandInlineTargetRecord
{
    // The field order differs from CommandTargetRecord: the type comes first and the object last.
    // Both are 12 bytes, but one must not be copied over the other.
    int32_t builtinType;
    int32_t nameID;
    int32_t instanceID;
};

// subMesh and pass are 16 bits wide and share one 4-byte unit, giving 4 + 2 + 2 + 4 = 12 bytes; a
// value above 32767 does not fit.
struct DrawRendererRecord { int32_t material; int16_t subMesh; int16_t pass; int32_t drawEntry; };
struct DrawMeshRecord { float matrix[16]; int32_t material; int16_t subMesh; int16_t pass; int32_t sheet; int32_t drawEntry; };
struct DrawProceduralRecord { float matrix[16]; int32_t material; int32_t pass; int32_t topology; int32_t vertexCount; int32_t instanceCount; int32_t sheet; };
// Has the same 88 bytes and the same leading fields as DrawProceduralRecord, with a buffer and an
// offset where that one holds its counts, so only the kind tells the two apart.
struct DrawProceduralIndirectRecord { float matrix[16]; int32_t material; int32_t pass; int32_t topology; uint32_t argumentsBuffer; uint32_t argumentsOffset; int32_t sheet; };
struct DrawMeshInstancedRecord { int32_t material; int16_t subMesh; int16_t pass; int32_t sheet; int32_t drawEntry; };
struct DrawMeshInstancedIndirectRecord { int32_t material; int16_t subMesh; int16_t pass; uint32_t argumentsBuffer; uint32_t argumentsOffset; int32_t sheet; int32_t drawEntry; };
// Followed by byteCount bytes.
struct SetComputeParamRecord { int32_t computeShader; int32_t nameID; int32_t byteCount; };
struct SetComputeTextureParamRecord { int32_t computeShader; int32_t kernel; int32_t nameID; int32_t textureID; int32_t builtinType; int32_t textureNameID; };
struct SetComputeBufferParamRecord { int32_t computeShader; int32_t kernel; int32_t nameID; uint32_t buffer; };
struct DispatchComputeRecord { int32_t computeShader; int32_t kernel; uint32_t groupsX; uint32_t groupsY; uint32_t groupsZ; uint32_t indirectBuffer; uint32_t indirectOffset; };
// Holds pointers instead of table indices, so the record means something only within the process
// that recorded it, and it must start 8-aligned: with its kind at offset 16 it begins at 24, not
// at 20. The explicit padding rounds 20 bytes up to 24.
struct CopyCounterValueRecord { GfxBuffer* source; GfxBuffer* destination; uint32_t destinationOffset; uint32_t padding; };
struct SetRenderTargetRecord
{
    CommandTargetRecord target;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t depthSlice;
    // Four single bytes fill one 4-byte unit, so the record ends at 12 + 12 + 4 = 28 with no
    // padding.
    uint8_t colorLoad, colorStore, depthLoad, depthStore;
};
struct SetRenderTargetMultiRecord
{
    // The arrays keep eight entries whatever this count is, which holds the record at a fixed 144
    // bytes. One index across the object, type, name, load and store arrays describes one colour
    // target.
    int32_t colorCount;
    int32_t colorObjects[8];
    int32_t colorTypes[8];
    int32_t colorNames[8];
    CommandTargetRecord depth;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t depthSlice;
    uint8_t colorLoad[8];
    uint8_t colorStore[8];
    uint8_t depthLoad, depthStore;
    // Brings the size from 142 to 144, a multiple of the struct's 4-byte alignment, with named
    // bytes instead of implicit padding.
    uint8_t padding[2];
};
struct SetRandomWriteTargetTextureRecord { uint32_t slot; CommandTargetRecord target; };
// The three padding bytes put the pointer at offset 8, where its alignment needs it.
struct SetRandomWriteTargetBufferRecord { uint32_t slot; uint8_t preserveCounter; uint8_t padding[3]; GfxBuffer* buffer; };
struct RectRecord { float x, y, width, height; };
struct CopyTextureRecord
{
    CommandTargetRecord source;
    int32_t sourceElement, sourceMip, sourceX, sourceY, sourceWidth, sourceHeight;
    CommandTargetRecord destination;
    int32_t destinationElement, destinationMip, destinationX, destinationY;
    int32_t mode;   // 1 whole, 2 element, 3 element and mip, 4 region
};
struct ConvertTextureRecord { int32_t source; int32_t sourceElement; int32_t destination; int32_t destinationElement; };
struct BlitRecord { CommandTargetRecord source; CommandTargetRecord destination; int32_t material; int32_t pass; float scale[2]; float offset[2]; };
struct ClearRenderTargetRecord { float color[4]; uint32_t clearFlags; float depth; uint32_t stencil; };
// The descriptor is embedded by value, so a change to the size of RenderTextureDescriptor changes
// the stream format and trips the 56-byte assertion below.
struct GetTemporaryRTRecord { int32_t nameID; RenderTextureDescriptor descriptor; int32_t filterMode; uint8_t useDeviceStereo; uint8_t padding[3]; };
struct NameRecord { int32_t nameID; };
struct SetGlobalFloatRecord { int32_t nameID; float value; };
struct SetGlobalVectorRecord { uint32_t nameID; float value[4]; };
// The matrix sits 4 bytes into a record that is only 4-aligned, so code reading it in place must
// not assume 16-byte alignment.
struct SetGlobalMatrixRecord { uint32_t nameID; float value[16]; };
struct SetGlobalTextureRecord { int32_t nameID; CommandTargetRecord texture; };
struct SetGlobalBufferRecord { int32_t nameID; uint32_t buffer; };
// Followed by count floats, vectors or matrices.
struct SetGlobalArrayRecord { int32_t nameID; int32_t count; };
struct SetShaderKeywordRecord { int32_t keyword; uint8_t enable; uint8_t padding[3]; };
// Both matrices take up their 64 bytes whatever the two flags say; the flags change the meaning of
// the record, not its size.
struct SetViewProjectionMatricesRecord { float projection[16]; float view[16]; uint8_t hasProjection; uint8_t hasView; uint8_t padding[2]; };
struct SetGlobalDepthBiasRecord { float bias; float slopeBias; };
struct SetShadowSamplingModeRecord { CommandTargetRecord target; int32_t mode; };
struct PluginEventRecord { void (*callback)(int32_t); int32_t eventID; int32_t padding; };
struct ReservedRecord { uint64_t value; };
struct GPUFenceRecord { AsyncGPUReadbackRequest* fence; int32_t stage; int32_t padding; };
struct GenerateMipsRecord { int32_t renderTextureID; };
struct PluginEventAndDataRecord { void (*callback)(int32_t, void*); int32_t eventID; int32_t padding; void* data; };
// The fields end at 8 + 4 + 12 + 12 + 4 + 4 = 44 bytes, and the pointer's 8-byte alignment rounds
// the struct up to 48. The last 4 bytes are implicit padding and belong to the stream too.
struct PluginCustomBlitRecord
{
    void (*callback)(int32_t, void*);
    uint32_t command;
    CommandInlineTargetRecord source;
    CommandInlineTargetRecord destination;
    uint32_t userData1;
    uint32_t userData2;
};
struct PluginCustomTextureUpdateRecord { void (*callback)(int32_t, void*); uint32_t wordA; uint32_t wordB; };
// A single byte, yet the next kind still starts at a multiple of 4: with this command's kind at
// offset 0, the record is at 4 and the next kind at 8.
struct InvertCullingRecord { uint8_t invert; };
struct BufferReadbackRecord { GfxBuffer* buffer; uint32_t size; uint32_t offset; uint64_t callback; };
// The eight region words end at 8 + 32 = 40, already a multiple of 8, so callback follows without
// a gap.
struct TextureReadbackRecord { Texture* texture; uint32_t region[8]; uint64_t callback; };

// The figures count on 8-byte pointers. With 4-byte ones CopyCounterValueRecord would take 16
// bytes instead of 24 and the build would stop.
static_assert(sizeof(DrawRendererRecord) == 12);
static_assert(sizeof(DrawMeshRecord) == 80);
static_assert(sizeof(DrawProceduralRecord) == 88);
static_assert(sizeof(DrawProceduralIndirectRecord) == 88);
static_assert(sizeof(DrawMeshInstancedRecord) == 16);
static_assert(sizeof(DrawMeshInstancedIndirectRecord) == 24);
static_assert(sizeof(SetComputeParamRecord) == 12);
static_assert(sizeof(SetComputeTextureParamRecord) == 24);
static_assert(sizeof(SetComputeBufferParamRecord) == 16);
static_assert(sizeof(DispatchComputeRecord) == 28);
static_assert(sizeof(CopyCounterValueRecord) == 24);
static_assert(sizeof(SetRenderTargetRecord) == 28);
static_assert(sizeof(SetRenderTargetMultiRecord) == 144);
static_assert(sizeof(SetRandomWriteTargetTextureRecord) == 16);
static_assert(sizeof(SetRandomWriteTargetBufferRecord) == 16);
static_assert(sizeof(RectRecord) == 16);
static_assert(sizeof(CopyTextureRecord) == 68);
static_assert(sizeof(ConvertTextureRecord) == 16);
static_assert(sizeof(BlitRecord) == 48);
static_assert(sizeof(ClearRenderTargetRecord) == 28);
static_assert(sizeof(GetTemporaryRTRecord) == 56);
static_assert(sizeof(SetGlobalVectorRecord) == 20);
static_assert(sizeof(SetGlobalMatrixRecord) == 68);
static_assert(sizeof(SetGlobalTextureRecord) == 16);
static_assert(sizeof(SetShaderKeywordRecord) == 8);
static_assert(sizeof(SetViewProjectionMatricesRecord) == 132);
static_assert(sizeof(SetShadowSamplingModeRecord) == 16);
static_assert(sizeof(PluginEventRecord) == 16 && alignof(PluginEventRecord) == 8);
static_assert(sizeof(GPUFenceRecord) == 16);
static_assert(sizeof(PluginEventAndDataRecord) == 24);
static_assert(sizeof(PluginCustomBlitRecord) == 48);
static_assert(sizeof(PluginCustomTextureUpdateRecord) == 16);
static_assert(sizeof(BufferReadbackRecord) == 24);
static_assert(sizeof(TextureReadbackRecord) == 48);

// The fixed part of each kind's record: its size and its alignment in the stream (4 or 8).
struct RenderCommandLayout
{
    // Leaves out any data that follows the record. A SetComputeParamRecord with byteCount 16 has
    // size 12 here but takes 28 bytes in the stream.
    uint32_t size;
    // Measured from the start of the stream: with the kind at offset 0, the record begins at 4 for
    // alignment 4 and at 8 for alignment 8.
    uint32_t alignment;
};
// The layout of a known kind; kinds from kRenderCommandKindCount on have none.
RenderCommandLayout GetRenderCommandLayout(uint32_t kind);
