#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color/ColorRGBAf.h"

// Plain records shared by the device interface, its back ends and the code that drives them.
// Descriptions are compared and hashed as whole byte strings, so their filler bytes stay 0.

// Renderer ids stored in every device.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

// A texture known to the device; 0 is none, pool ids start at 11.
struct TextureID
{
    uint32_t m_ID = 0;

    bool IsValid() const { return m_ID != 0; }
    bool operator==(const TextureID& other) const { return m_ID == other.m_ID; }
    bool operator!=(const TextureID& other) const { return m_ID != other.m_ID; }
};
static_assert(sizeof(TextureID) == 4);

// One texture binding of one shader stage.
struct GfxTextureParam
{
    int32_t textureIndex = -1;   // texture slot of the stage, -1 none
    int32_t samplerIndex = -1;   // sampler slot, -1 none
    uint8_t multiSampled = 0;
    uint8_t filler[3] = {};
    TextureID textureID;
};
static_assert(sizeof(GfxTextureParam) == 16);

// The sampling settings of one texture.
struct GfxTextureSamplingParams
{
    int32_t dimension = 2;       // texture dimension, 2 to 6
    int32_t filter = 1;          // 0 point, 1 bilinear, 2 trilinear
    int32_t wrapU = 0;           // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    int32_t wrapV = 0;
    int32_t wrapW = 0;
    int32_t anisotropy = 1;
    float mipBias = 0.0f;
    uint8_t hasMipMaps = 0;
    uint8_t filler[3] = {};
    int32_t colorSpace = 0;      // the texture's colour space while rendering is linear, else 0
    int32_t compareMode = 1;     // 0 less-or-equal depth comparison, 1 none, 2 leave as it is
};
static_assert(sizeof(GfxTextureSamplingParams) == 40);

struct BlendTargetDesc
{
    uint8_t writeMask = 15;
    uint8_t srcBlend = 1;
    uint8_t dstBlend = 0;
    uint8_t srcBlendAlpha = 1;
    uint8_t dstBlendAlpha = 0;
    uint8_t blendOp = 0;
    uint8_t blendOpAlpha = 0;
    uint8_t filler = 0;
};
static_assert(sizeof(BlendTargetDesc) == 8);

struct BlendStateDesc
{
    BlendTargetDesc targets[8];
    uint8_t separateTargets = 0;
    uint8_t alphaToMask = 0;
    uint8_t filler[2] = {};
};
static_assert(sizeof(BlendStateDesc) == 68);

struct DepthStateDesc
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = 2;
};
static_assert(sizeof(DepthStateDesc) == 2);

struct StencilFaceDesc
{
    uint8_t func = 8;
    uint8_t passOp = 0;
    uint8_t failOp = 0;
    uint8_t zFailOp = 0;
};

struct StencilStateDesc
{
    uint8_t stencilEnable = 0;
    uint8_t readMask = 255;
    uint8_t writeMask = 255;
    uint8_t filler = 0;
    StencilFaceDesc front;
    StencilFaceDesc back;
};
static_assert(sizeof(StencilStateDesc) == 12);

struct RasterStateDesc
{
    int32_t cullMode = 2;        // 0 off, 1 front, 2 back
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
    uint8_t depthClip = 1;
    uint8_t filler[3] = {};
};
static_assert(sizeof(RasterStateDesc) == 16);

// Device objects begin with a copy of their description.
struct DeviceBlendState { BlendStateDesc sourceState; };
struct DeviceDepthState { DepthStateDesc sourceState; };
struct DeviceStencilState { StencilStateDesc sourceState; };
struct DeviceRasterState { RasterStateDesc sourceState; };

enum RenderSurfaceFlags : uint32_t
{
    kSurfaceCreateFailed = 0x40,
    kSurfaceDynamicScale = 0x100,
    kSurfaceNoDepthDynamicScale = 0x1000,
    kSurfaceMemoryless = 0x2000,
    kSurfaceTopDown = 0x8000,
};

// The common head of every back end's colour or depth surface record; the back end's own record
// continues after it (`GetRenderSurfaceRecordSize`).
struct RenderSurfaceBase
{
    TextureID textureID;          // the texture the surface is, 0 for none
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;            // volume depth or array size
    int32_t samples = 1;          // 1 without multisampling
    uint32_t flags = 0;           // RenderSurfaceFlags
    int32_t dimension = 2;
    uint8_t loadAction = 0;
    uint8_t storeAction = 0;
    bool colorSurface = false;
    bool backBuffer = false;      // the default frame buffer's records are never destroyed
    bool isClientRecord = false;  // handed out by the threaded client
    RenderSurfaceBase* resolveSurface = nullptr;  // multisample resolve target, may be null
};

enum { kMaxColorRenderTargets = 8 };

// What `SetRenderTargets` binds.
struct GfxRenderTargetSetup
{
    enum : uint32_t
    {
        kFlagSubPass = 0x20,
        kFlagReadOnlyDepth = 0x40,
    };

    RenderSurfaceBase* color[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;        // -1 none
    int32_t depthSlice = -1;      // -1 all
    uint32_t flags = 0;
    uint8_t colorLoadAction[kMaxColorRenderTargets] = {};
    uint8_t colorStoreAction[kMaxColorRenderTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

enum GfxRenderPassLoadAction : int32_t
{
    kGfxLoadActionLoad = 0,
    kGfxLoadActionClear = 1,
    kGfxLoadActionDontCare = 2,
};

enum GfxRenderPassStoreAction : int32_t
{
    kGfxStoreActionStore = 0,
    kGfxStoreActionResolve = 1,
    kGfxStoreActionStoreAndResolve = 2,
    kGfxStoreActionDontCare = 3,
};

// What `BeginRenderPass` takes.
struct RenderPassSetup
{
    struct Attachment
    {
        RenderSurfaceBase* surface = nullptr;
        int32_t loadAction = kGfxLoadActionLoad;
        int32_t storeAction = kGfxStoreActionStore;
        ColorRGBAf clearColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);  // for depth: depth, then the stencil's bits
        // Bits 28-31 cube face, 20-27 mip level, 0-19 depth slice; all ones in a field is -1.
        uint32_t packedTarget = 0xFFF00000u | 0xFFFFFu;

        int32_t GetCubeFace() const;
        int32_t GetMipLevel() const { return static_cast<int32_t>((packedTarget >> 20) & 0xFF); }
        int32_t GetDepthSlice() const;
        float GetClearDepth() const { return clearColor.r; }
        uint32_t GetClearStencil() const;
    };

    struct SubPass
    {
        SubPass() : inputs(kMemGfxDevice), colors(kMemGfxDevice) {}
        dynamic_array<int32_t> inputs;  // attachments read through framebuffer fetch
        dynamic_array<int32_t> colors;  // attachments written
        bool readOnlyDepth = false;
    };

    RenderPassSetup() : attachments(kMemGfxDevice), subPasses(kMemGfxDevice) {}

    dynamic_array<Attachment> attachments;
    dynamic_array<SubPass> subPasses;
    int32_t depthAttachment = -1;   // index into attachments, -1 none
};

// One loose uniform of a compute kernel, as the kernel's reflection lists it.
struct ComputeParameterDesc
{
    int32_t nameId;
    int32_t location;        // GL uniform location, or byte offset inside a constant buffer
    int32_t type;            // 0 float, 1 int, anything else unsigned int
    int32_t arraySize;       // 0 or 1 for a single value
    uint8_t rowCount;
    uint8_t columnCount;
};

// The bone matrices of one skinned mesh held by a back end for GPU skinning; each back end derives
// its own record.
struct GPUSkinPoseBuffer
{
    virtual ~GPUSkinPoseBuffer() {}
};

// A buffer's description; the element stride of an index buffer is its index size.
struct GfxBufferDesc
{
    enum Target : int32_t
    {
        kTargetVertex = 0,
        kTargetIndex = 1,
    };

    // Bits of flags: what shaders may write (0x10 append, 0x20 counter), and 0x40 arguments read
    // by indirect draws and dispatches.
    enum Flags : uint32_t
    {
        kFlagRandomWriteMask = 0x7C,
        kFlagAppend = 0x10,
        kFlagCounter = 0x20,
        kFlagIndirectArguments = 0x40,
    };

    uint32_t size = 0;
    uint32_t stride = 0;
    int32_t target = kTargetVertex;
    uint32_t flags = 0;
    uint32_t mode = 0;           // 0 static, 1 dynamic, 2 stream, 3 written by the GPU
    uint32_t bufferID = 0;       // the compute-buffer id of a random-write buffer, 0 for none
};

// A link of a device's intrusive list of live buffers; both null while in no list.
struct GfxBufferLink
{
    GfxBufferLink* prev = nullptr;
    GfxBufferLink* next = nullptr;
};

// The common head of every back end's buffer record.
struct GfxBuffer
{
    GfxBufferDesc desc;
    GfxBufferLink liveLink;
    void* clientData = nullptr;   // the threaded client's write record; null where the real device is used alone
};

// What a geometry job writes into: the mapped vertex and index memory (null when there is none
// or the mapping failed) and their sizes in bytes. The job must test the pointers.
struct GeometryJobOutput
{
    void* vertexData = nullptr;
    uint32_t vertexSize = 0;
    void* indexData = nullptr;
    uint32_t indexSize = 0;
};

// One geometry job to schedule; the low 24 bits of the handle pick its slot. 48 bytes.
struct GeometryJobInstruction
{
    uint32_t handle = 0;
    GeometryJobOutput* output = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexSize = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
};
static_assert(sizeof(GeometryJobInstruction) == 48);

// Where a buffer-fill job writes: job-temporary memory of the instruction's size (null when
// there is no target or the memory could not be had), copied into the target when the job ends.
struct BufferFillJobOutput
{
    void* data = nullptr;
    uint32_t size = 0;
};

// One buffer-fill job to schedule; the low 24 bits of the handle pick its slot. 32 bytes.
struct BufferFillJobInstruction
{
    uint32_t handle = 0;
    BufferFillJobOutput* output = nullptr;
    GfxBuffer* target = nullptr;    // the compute buffer filled; may be null
    uint32_t size = 0;
};
static_assert(sizeof(BufferFillJobInstruction) == 32);

// One producer of a dynamic-geometry job: what it writes and where. The device sets the two
// pointers (null for an empty part) into one shared chunk, each part starting at a multiple of
// its own stride. 32 bytes.
struct DynamicVBOGeometryJobRecord
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexStride = 0;
    uint32_t indexStride = 0;
};
static_assert(sizeof(DynamicVBOGeometryJobRecord) == 32);

class GfxDevice;

// One render job run by ExecuteRenderJobs: the device is set to the device running it before
// its callback, and complete (when given) receives the callback's result.
struct GfxRenderJob
{
    GfxDevice* device = nullptr;
    void* data = nullptr;
    void (*complete)(GfxRenderJob& job, int32_t result) = nullptr;
};

// Primitive kinds of draws and of dynamic geometry.
enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// One vertex stream of a draw.
struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
    uint32_t filler = 0;
};
static_assert(sizeof(VertexStreamSource) == 16);

// One range of a buffer draw; each range carries its own topology.
struct DrawBuffersRange
{
    int32_t topology = kPrimitiveTriangles;
    int32_t firstIndexByte = 0;   // byte offset into the index buffer
    int32_t indexCount = 0;       // 0 draws vertices without indices
    int32_t baseVertex = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    int32_t instanceCount = 0;    // 0 draws one instance
    int32_t firstInstance = 0;
};
static_assert(sizeof(DrawBuffersRange) == 32);

// Primitives that `count` indices (or vertices) of a topology make.
inline int32_t GetPrimitiveCount(int32_t topology, int32_t count)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return count / 3;
    case kPrimitiveTriangleStrip: return count > 2 ? count - 2 : 0;
    case kPrimitiveQuads: return count / 4 * 2;
    case kPrimitiveLines: return count / 2;
    case kPrimitiveLineStrip: return count > 1 ? count - 1 : 0;
    case kPrimitivePoints: return count;
    default: return 0;
    }
}
