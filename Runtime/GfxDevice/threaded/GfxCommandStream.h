#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

// The wire format between the threaded device client and the render thread: a command id, then
// the command's items in a fixed order. The stream carries no lengths, so the writer and the
// reader below are the only code that places items, and the records here are the only layouts.
// The ids, with each command's writer and reader, are listed in GfxCommandList.inc.
enum GfxCommand : uint32_t
{
#define VOREL_GFX_COMMAND(name, id, family, writer, reader) name = id,
#include "Runtime/GfxDevice/threaded/GfxCommandList.inc"
#undef VOREL_GFX_COMMAND
};

// Fixed records of the commands, 4-aligned unless they hold 64-bit fields.
struct GfxCmdClear
{
    uint32_t clearFlags;
    float color[4];
    float depth;
    uint32_t stencil;
};
static_assert(sizeof(GfxCmdClear) == 28);

struct GfxCmdRenderSurfacePlatform
{
    uint32_t format;
    uint32_t filler;
    uint64_t surface;    // the client surface record
};
static_assert(sizeof(GfxCmdRenderSurfacePlatform) == 16);

struct GfxCmdConstantBufferData
{
    uint64_t cbKey;
    uint64_t size;       // 0 when the data is null; no payload follows then
};
static_assert(sizeof(GfxCmdConstantBufferData) == 16);

struct GfxCmdUploadTexture2D
{
    TextureID texture;
    uint32_t dimension, size, width, height, format, mipCount, uploadFlags, storeValue;
};
static_assert(sizeof(GfxCmdUploadTexture2D) == 36);

struct GfxCmdUpdateBuffer
{
    uint64_t buffer;
    uint32_t flags;
    uint32_t hasData;
};
static_assert(sizeof(GfxCmdUpdateBuffer) == 16);

struct GfxCmdEndBufferWrite
{
    uint64_t buffer;
    uint64_t offset;
    uint64_t bytesWritten;
};
static_assert(sizeof(GfxCmdEndBufferWrite) == 24);

struct GfxCmdDrawBuffers
{
    uint64_t indexBuffer;
    uint32_t indexSize;      // 2 or 4
    uint32_t streamCount;
    uint32_t rangeCount;
    uint32_t filler;
    uint64_t declaration;
};
static_assert(sizeof(GfxCmdDrawBuffers) == 32);

struct GfxCmdPresent
{
    uint8_t noPresentPending;   // 1: the render thread signals the present to the waiting client
    uint8_t filler[3];
    int32_t eye;                // -1 every display
    uint32_t presentCount;
};
static_assert(sizeof(GfxCmdPresent) == 12);

struct GfxCmdDrawNullGeometry
{
    int32_t topology;
    int32_t vertexCount;
    int32_t instanceCount;
};
static_assert(sizeof(GfxCmdDrawNullGeometry) == 12);

struct GfxCmdTextureParams
{
    TextureID texture;
    GfxTextureSamplingParams params;
};

struct GfxCmdTextures
{
    uint32_t stage;
    int32_t count;
};
static_assert(sizeof(GfxCmdTextures) == 8);

// A released chunk of dynamic geometry: its sizes and the client's chunk record; the vertex and
// (when counted) index bytes follow in the chunked form.
struct GfxCmdReleaseDynamicChunk
{
    uint32_t vertexStride;
    uint32_t indexSize;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t topology;
    uint32_t filler;
    DynamicVBOChunkHandle chunk;
};
static_assert(sizeof(GfxCmdReleaseDynamicChunk) == 56);

// A draw of a released chunk; rangeCount ranges follow, none for one range over the chunk.
struct GfxCmdDrawDynamicChunk
{
    uint64_t declaration;
    DynamicVBOChunkHandle chunk;
    uint32_t rangeCount;
    uint32_t vertexStride;   // 0: the chunk's own
};
static_assert(sizeof(GfxCmdDrawDynamicChunk) == 48);

// Compute commands.
// A compute program to make: the client's cell, the name's length with its NUL (0 without a
// name) and the code size; the name bytes and the code payload follow.
struct GfxCmdCreateComputeProgram
{
    uint64_t cell;
    uint64_t nameLength;
    uint64_t codeSize;
};
static_assert(sizeof(GfxCmdCreateComputeProgram) == 24);

// The caller's records that the render thread fills while the caller waits.
struct GfxCmdResolveComputeProgramResources
{
    uint64_t cell;
    uint64_t kernel;            // ComputeKernelParameters*
    uint64_t constantBuffers;   // ComputeConstantBufferTable*
    uint64_t values;            // dynamic_array<ComputeParameterDesc>*
    uint8_t update;
    uint8_t padding[7];
};
static_assert(sizeof(GfxCmdResolveComputeProgramResources) == 40);
static_assert(sizeof(RenderPassSetup::Attachment) == 40);

// Surface commands.
// Two addresses: a depth resolve's source and destination, or an upload request and its data.
struct GfxCmdPointerPair
{
    uint64_t first;
    uint64_t second;
};
static_assert(sizeof(GfxCmdPointerPair) == 16);

struct GfxCmdSurfaceLoadFlags
{
    uint64_t surface;    // the client surface record
    uint32_t flags;
    uint32_t filler;
};
static_assert(sizeof(GfxCmdSurfaceLoadFlags) == 16);

struct GfxCmdRegisterNativeTexture
{
    TextureID texture;
    uint32_t filler;
    uint64_t nativeTexture;
    int32_t flags;
    uint32_t filler2;
};
static_assert(sizeof(GfxCmdRegisterNativeTexture) == 24);

struct GfxCmdUploadTextureSubData2D
{
    TextureID texture;
    uint32_t size, mip, x, y, width, height, format;
};
static_assert(sizeof(GfxCmdUploadTextureSubData2D) == 32);

struct GfxCmdUploadTextureCube
{
    TextureID texture;
    uint32_t size, faceDataSize, faceSize, format, mipCount, flags;
};
static_assert(sizeof(GfxCmdUploadTextureCube) == 28);

struct GfxCmdUploadTexture3D
{
    TextureID texture;
    uint32_t size, width, height, depth, format, mipCount, flags;
};
static_assert(sizeof(GfxCmdUploadTexture3D) == 32);

// The payload holds elementSize × elementCount bytes.
struct GfxCmdUploadTexture2DArray
{
    TextureID texture;
    uint32_t filler;
    uint64_t elementSize;
    uint32_t width, height, elementCount, format, mipCount, flags;
};
static_assert(sizeof(GfxCmdUploadTexture2DArray) == 40);

// The payload holds elementSize × cubeCount × 6 bytes.
struct GfxCmdUploadTextureCubeArray
{
    TextureID texture;
    uint32_t filler;
    uint64_t elementSize;
    uint32_t width, cubeCount, format, mipCount, flags, filler2;
};
static_assert(sizeof(GfxCmdUploadTextureCubeArray) == 40);

struct GfxCmdAllocateTextureStorage
{
    TextureID texture;
    uint32_t width, height, format, flags, filler;
    uint64_t result;     // the writer's 64-bit cell
};
static_assert(sizeof(GfxCmdAllocateTextureStorage) == 32);

// The payload of size bytes follows unless size is 0.
struct GfxCmdUploadTextureSubRegion
{
    TextureID texture;
    uint32_t x, y, z, size, flags;
};
static_assert(sizeof(GfxCmdUploadTextureSubRegion) == 24);

struct GfxCmdCopyTexture
{
    TextureID source;
    TextureID destination;
};
static_assert(sizeof(GfxCmdCopyTexture) == 8);

struct GfxCmdCopyTextureElement
{
    TextureID source;
    int32_t sourceElement, sourceMip, sourceMipCount;
    TextureID destination;
    int32_t destinationElement, destinationMip, destinationMipCount;
};
static_assert(sizeof(GfxCmdCopyTextureElement) == 32);

struct GfxCmdCopyTextureRegion
{
    TextureID source;
    int32_t sourceElement, sourceMip, sourceMipCount, x, y, width, height;
    TextureID destination;
    int32_t destinationElement, destinationMip, destinationMipCount, destinationX, destinationY;
};
static_assert(sizeof(GfxCmdCopyTextureRegion) == 56);

struct GfxCmdReadScreenPixels
{
    int32_t x, y, width, height;
    uint64_t destination;
    uint64_t result;     // the writer's one-byte cell
};
static_assert(sizeof(GfxCmdReadScreenPixels) == 32);

struct GfxCmdReadPixels
{
    uint64_t image;
    int32_t x, y, width, height, destinationX, destinationY;
    uint64_t result;     // the writer's one-byte cell
};
static_assert(sizeof(GfxCmdReadPixels) == 40);

// Either surface record may be null.
struct GfxCmdGrabIntoRenderTexture
{
    uint64_t color;
    uint64_t depth;
    int32_t x, y, width, height;
};
static_assert(sizeof(GfxCmdGrabIntoRenderTexture) == 32);

// length counts the name's NUL; 0 for no name. The name's bytes follow.
struct GfxCmdTextureName
{
    TextureID texture;
    uint32_t length;
};
static_assert(sizeof(GfxCmdTextureName) == 8);

// A render surface record, buffer or GPU program, then the name as for textures.
struct GfxCmdObjectName
{
    uint64_t object;
    uint32_t length;
    uint32_t filler;
};
static_assert(sizeof(GfxCmdObjectName) == 16);

// State commands.
struct GfxCmdStereoScissorRects
{
    RectInt rects[2];   // left eye, right eye
};
static_assert(sizeof(GfxCmdStereoScissorRects) == 32);

struct GfxCmdSamplers
{
    uint32_t stage;
    int32_t count;      // packed bindings that follow, 8 bytes each
};
static_assert(sizeof(GfxCmdSamplers) == 8);

// The job fence the data waits for; count data pointers, keys and sizes follow.
struct GfxCmdConstantBufferUpdates
{
    JobFence fence;
    uint64_t count;
};
static_assert(sizeof(GfxCmdConstantBufferUpdates) == 24);

struct GfxCmdStereoConstantBuffer
{
    int32_t left;       // property name ids
    int32_t right;
    int32_t shared;
    uint32_t filler;
    uint64_t size;
};
static_assert(sizeof(GfxCmdStereoConstantBuffer) == 24);

struct GfxCmdImmediateVector
{
    float x, y, z;
};
static_assert(sizeof(GfxCmdImmediateVector) == 12);

struct GfxCmdImmediateColor
{
    float r, g, b, a;
};
static_assert(sizeof(GfxCmdImmediateColor) == 16);

struct GfxCmdImmediateTexCoord
{
    int32_t unit;
    float x, y, z;
};
static_assert(sizeof(GfxCmdImmediateTexCoord) == 16);

struct GfxCmdImmediateBegin
{
    int32_t primitive;
    uint32_t channels;
};
static_assert(sizeof(GfxCmdImmediateBegin) == 8);

struct GfxCmdStereoEyeForVR
{
    int32_t first;
    int32_t second;
};
static_assert(sizeof(GfxCmdStereoEyeForVR) == 8);

// Geometry commands.
struct GfxCmdBeginDynamicBatching
{
    uint32_t renderFlags;
    uint32_t channels;
    uint32_t stride;
    uint32_t filler0;
    uint64_t declaration;
    uint64_t vertexCount;
    uint64_t indexCount;
    int32_t topology;
    uint32_t filler1;
};
static_assert(sizeof(GfxCmdBeginDynamicBatching) == 48);

// One mesh of the open batch. The packed channel description and strides sit at +92 and +100,
// off their natural alignment, so each travels as two 32-bit halves, low half first.
struct GfxCmdDynamicBatchMesh
{
    float objectToWorld[16];
    uint64_t vertexData;
    int32_t firstVertex;
    int32_t vertexCount;
    uint64_t indices;
    int32_t indexCount;
    uint32_t packedChannels[2];
    uint32_t packedStrides[2];
    uint32_t filler;
};
static_assert(sizeof(GfxCmdDynamicBatchMesh) == 112);

// The streams (streamCount records of 16 bytes) follow in an 8-aligned array.
struct GfxCmdSkinOnGPU
{
    int32_t streamCount;
    uint32_t filler0;
    uint64_t poseBuffer;
    uint64_t destination;
    int32_t vertexCount;
    int32_t bonesPerVertex;
    uint64_t skinLayout;
    uint32_t channelFlags;
    uint8_t lastThisFrame;
    uint8_t filler1[3];
};
static_assert(sizeof(GfxCmdSkinOnGPU) == 48);

// The streams (streamCount records of 16 bytes) follow in an 8-aligned array.
struct GfxCmdDrawBuffersIndirect
{
    uint64_t indexBuffer;
    int32_t streamCount;
    uint32_t filler0;
    uint64_t declaration;
    int32_t topology;
    uint32_t argumentsBufferID;
    uint32_t argumentsOffset;
    uint32_t filler1;
};
static_assert(sizeof(GfxCmdDrawBuffersIndirect) == 40);

// The batch record as given, in a 64-byte item.
struct GfxCmdDrawInstancedBatch
{
    GfxInstancedBatch batch;
    uint8_t filler[64 - sizeof(GfxInstancedBatch)];
};
static_assert(sizeof(GfxCmdDrawInstancedBatch) == 64);

enum : int32_t
{
    kGfxStreamSize = 8 * 1024 * 1024,
    kGfxStreamChunkSize = 4096,
};

// Writes commands in place into the stream. Nothing is visible to the reader before Publish.
class GfxCommandWriter
{
public:
    explicit GfxCommandWriter(ThreadedStreamBuffer* stream = nullptr) : m_Stream(stream) {}
    void SetStream(ThreadedStreamBuffer* stream) { m_Stream = stream; }
    ThreadedStreamBuffer* GetStream() const { return m_Stream; }

    // One item at the position, or at the position rounded up to 8 for an 8-aligned one; an item
    // that would pass the ring's end starts at 0. size is a multiple of 4.
    void* Reserve(size_t size, int32_t alignment) { return m_Stream->GetWritePointer(int32_t(size), alignment); }
    void WriteCommand(GfxCommand id) { WriteU32(id); }
    void WriteU32(uint32_t value) { Store(&value, 4, 4); }
    // One 4-byte item whose first byte holds the value.
    void WriteU8(uint8_t value) { WriteU32(value); }
    void WriteF32(float value) { Store(&value, 4, 4); }
    void WriteP64(uint64_t value) { Store(&value, 8, 8); }
    void WritePointer(const void* pointer) { WriteP64(reinterpret_cast<uintptr_t>(pointer)); }
    template<class T> void WriteRecord(const T& record)
    {
        Store(&record, sizeof(T), alignof(T) >= 8 ? 8 : 4);
    }
    // An array item; a zero-length array still takes its alignment step.
    void WriteArray(const void* data, size_t bytes, int32_t alignment) { Store(data, bytes, alignment); }
    // Raw bytes rounded up to 4.
    void WriteBytes(const void* data, size_t bytes) { Store(data, bytes, 4); }
    // Bulk data: by address when byReference; inline up to the stream's largest inline size;
    // larger ones in 4,096-byte pieces after a leading length, so they pass any ring.
    void WritePayload(const void* data, size_t size, bool byReference);
    // Makes everything written visible and wakes a sleeping reader.
    void Publish() { m_Stream->SubmitWrite(); }

private:
    void Store(const void* data, size_t bytes, int32_t alignment)
    {
        const size_t rounded = (bytes + 3) & ~size_t(3);
        void* destination = Reserve(rounded, alignment);
        if (destination != nullptr && bytes != 0)
            memcpy(destination, data, bytes);
    }

    ThreadedStreamBuffer* m_Stream;
};

// Reads the items in place, mirroring GfxCommandWriter step for step. Pointers into the ring are
// valid only until the next publication of the consumed total.
class GfxCommandReader
{
public:
    explicit GfxCommandReader(ThreadedStreamBuffer* stream) : m_Stream(stream) {}
    ThreadedStreamBuffer* GetStream() const { return m_Stream; }

    const void* Read(size_t size, int32_t alignment) { return m_Stream->GetReadPointer(int32_t((size + 3) & ~size_t(3)), alignment); }
    uint32_t ReadU32() { return Load<uint32_t>(4); }
    uint8_t ReadU8() { return uint8_t(ReadU32()); }
    float ReadF32() { return Load<float>(4); }
    uint64_t ReadP64() { return Load<uint64_t>(8); }
    template<class T> T* ReadPointer() { return reinterpret_cast<T*>(uintptr_t(ReadP64())); }
    template<class T> const T& ReadRecord() { return *static_cast<const T*>(Read(sizeof(T), alignof(T) >= 8 ? 8 : 4)); }
    const void* ReadArray(size_t bytes, int32_t alignment) { return Read(bytes, alignment); }
    const void* ReadBytes(size_t bytes) { return Read(bytes, 4); }
    // The payload's bytes, in the ring or (chunked) in scratch.
    const void* ReadPayload(size_t size, bool byReference, dynamic_array<uint8_t>& scratch);
    // Gives the ring space back, wakes a waiting writer and frees the scratch.
    void ReleasePayload(dynamic_array<uint8_t>& scratch)
    {
        Publish();
        scratch.clear_dealloc();
    }
    void Publish() { m_Stream->ReleaseRead(); }

private:
    template<class T> T Load(int32_t alignment)
    {
        T value{};
        if (const void* source = m_Stream->GetReadPointer(int32_t(sizeof(T)), alignment))
            memcpy(&value, source, sizeof(T));
        return value;
    }

    ThreadedStreamBuffer* m_Stream;
};
