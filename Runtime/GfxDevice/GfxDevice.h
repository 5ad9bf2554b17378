#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Stereo/StereoDeviceState.h"
#include "Runtime/Core/VersionedIndexAllocator.h"
#include "Runtime/GfxDevice/DynamicScaleSurfaceRegistry.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/GfxDevice/Vertices/VertexDeclarationLRU.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Threads/ThreadUtility.h"

struct ColorRGBAf;
struct FastPropertyName;
class DynamicVBO;
class GpuProgram;
class GpuProgramParameters;
struct GpuProgramCreationParams;
class ImmediateModeState;
class ShaderPropertySheet;
class Texture;
class VertexDeclaration;

// Records that the device interface only passes along; their owners define them.
class ImageReference;
class SharedMeshData;
class SharedTextureData;
struct GfxThreadSharedRecord;
struct AsyncUploadRequest;
struct BufferFillJobInstruction;
struct DynamicVBOChunkHandle;
struct DynamicVBOGeometryJobRecord;
struct GfxAsyncReadbackData;
struct GfxAsyncReadbackRequestDesc;
struct GfxGPUFenceRecord;
struct GfxInstancedBatch;
struct GfxRenderJob;
struct GPUSkinPoseBuffer;
class MatrixArrayJobOutput;
struct ComputeConstantBufferTable;
struct ComputeKernelParameters;
namespace Tintrix { class SubProgram; }
typedef void* ComputeProgramHandle;
typedef void* ComputeBufferHandle;


// The textures, buffers and random-write targets a kernel binds before a dispatch: arrays of
// the kernel's binding table, counts of its reflection.
struct ComputeResourceBindings
{
    int32_t textureCount;
    const TextureID* textureIDs;
    const int32_t* textureDimensions;
    const int32_t* textureUnits;
    const int32_t* samplerUnits;
    int32_t inlineSamplerCount;
    const uint32_t* inlineSamplerValues;
    const int32_t* inlineSamplerUnits;
    int32_t bufferCount;
    const ComputeBufferHandle* bufferHandles;
    const int32_t* bufferUnits;
    const int32_t* bufferCounterUnits;
    int32_t randomWriteCount;
    const ComputeBufferHandle* randomWriteBufferHandles;
    const TextureID* randomWriteTextureIDs;
    const int32_t* randomWriteTextureDimensions;
    const uint32_t* randomWriteUnits;        // bit 31: a texture target
    const int32_t* randomWriteCounterUnits;
};

// Which eye a stereo pass renders.
enum StereoscopicEye
{
    kStereoscopicEyeLeft = 0,
    kStereoscopicEyeRight = 1,
};

// When a rendered frame is shown.
enum GfxPresentMode
{
    kPresentBeforeUpdate = 0,   // at the start of the next frame, before its updates
    kPresentAfterDraw = 1,      // right after drawing
};

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = kGfxClearColor | kGfxClearDepth | kGfxClearStencil,
};

enum
{
    kShaderStageCount = 6,
    kBuiltinVectorCount = 120,
    kBuiltinMatrixCount = 21,
    kBuiltinTextureCount = 23,
    kFirstTextureID = 11,
    kMaxQuads16BitIndices = 16384,
};

enum BuiltinMatrixIndex
{
    kBuiltinMatrixProjection = 0,   // converted to the device's clip space
    kBuiltinMatrixView = 1,
    kBuiltinMatrixInverseView = 2,
    kBuiltinMatrixViewProjection = 3,
};

enum { kBuiltinVectorProjectionParams = 38 };

// One built-in texture: its id, then sampling data read by the back ends.
struct BuiltinTextureRecord
{
    int32_t words[6];
};
static_assert(sizeof(BuiltinTextureRecord) == 24);

// The built-in shader parameter values, copied whole by SaveState and RestoreState.
struct BuiltinShaderParamValues
{
    uint8_t changed;                                  // set on every change; back ends clear it after uploading
    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTextureRecord textures[kBuiltinTextureCount];

    // All zero, then vectors 8 to 15 with x = 1 and every texture {0, 0, 1, 0, 0, -1}.
    void Reset();
};

// What SaveState writes and RestoreState reads: the built-in values, the matrices and the
// common state from `insideFrame` to `stateChanged`.
struct GfxDeviceState
{
    BuiltinShaderParamValues builtinParams;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    bool worldViewDirty;
    bool insideFrame;
    int32_t activeCubeFace;
    int32_t activeMipLevel;
    int32_t activeDepthSlice;
    int32_t singlePassStereoMode;
    int32_t activeStereoEyes;
    bool invertProjection;
    bool userWindingFlip;
    int32_t cullModeOverride;
    float globalDepthBias;
    float globalSlopeDepthBias;
    bool stateChanged;
};

// Operation callbacks and records that only pass through the device layer.
typedef void (*GfxPluginEventCallback)(int32_t eventId);
typedef void (*GfxPluginEventAndDataCallback)(int32_t eventId, void* data);

// What a plug-in is told of a texture it updates, and where it hands back pixels.
struct GfxTextureUpdateRecord
{
    void* textureData;    // set by the plug-in to level 0's pixels; null for none
    uint32_t reserved;
    uint32_t textureID;
    uint32_t format;      // graphics format
    uint32_t width;
    uint32_t height;
    uint32_t rowBytes;
};

// Events a texture-update callback receives: before it may supply pixels, and after they are used.
enum
{
    kGfxPluginTextureUpdateBegin = 7,
    kGfxPluginTextureUpdateEnd = 8,
};
typedef void (*GfxGeometryJobFunc)(void* jobData);
typedef void (*GfxBufferFillCompletion)(const JobFence& fence);
typedef int32_t (*GfxRenderJobCallback)(GfxRenderJob& job, void* userData);

// The interface of a graphics back end, with the state every device shares: built-in matrices
// and parameters, render-target and render-pass validation, surface records, texture ids and
// shared buffers. The virtual operations keep one fixed order, which the threaded client and the
// back ends rely on. Operations a back end does not support answer with a neutral value (null,
// false, 0), which callers read as "not supported". Main thread only; a threaded device records
// these calls into its command stream.
class GfxDevice
{
public:
    explicit GfxDevice(MemLabelId label = kMemGfxDevice);
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    virtual ~GfxDevice();
    // Forgets cached API state so the next state calls apply in full; keeps matrices, viewport
    // and render targets.
    virtual void InvalidateState();
    // Around native plug-in code that issues API calls of its own.
    virtual void BeginPluginEvent() { InvalidateState(); }
    virtual void EndPluginEvent() { InvalidateState(); }
    virtual int32_t GetDeviceLevel() { return 0; }
    virtual void SetActiveTier(int32_t tier);
    virtual void SetMaxBufferedFrames(int32_t frames) { m_MaxBufferedFrames = frames; }
    // clearFlags: GfxClearFlags.
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable);
    virtual void PlatformHook() {}
    virtual int32_t GetRenderJobCount(int32_t nodeCount) { (void)nodeCount; return 1; }
    virtual int32_t GetMinRenderJobSize() { return 128; }

    // State objects: one device object per description, made on first request.
    virtual const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) = 0;
    virtual const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) = 0;
    virtual const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) = 0;
    virtual const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) = 0;
    // The reference used while a pass sets no stencil state.
    virtual void SetStencilRef(int32_t stencilRef) { m_StencilRef = stencilRef; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    // The front face swaps when exactly one of this and the transform winding flip is set.
    virtual void SetUserWindingFlip(bool flip) = 0;
    // Forces the cull mode of every raster state; -1 for none.
    virtual void SetCullModeOverride(int32_t cullMode) = 0;
    virtual void SetWireframe(bool enable) = 0;
    virtual bool GetWireframe() = 0;

    // Matrices. SetProjectionMatrix does not update the view-projection: callers follow it with
    // UpdateViewProjectionMatrix. Bit 2 of the transform flags is the odd-negative-scale bit.
    virtual void SetWorldMatrixAndTransformFlags(const Matrix4x4f& matrix, uint32_t transformFlags);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual void UpdateViewProjectionMatrix();
    virtual void UpdateStereoViewProjection(int32_t eye);
    virtual void SetStereoMatrix(int32_t eye, int32_t matrixKind, const Matrix4x4f& matrix);
    virtual const Matrix4x4f& GetStereoMatrix(int32_t eye, int32_t matrixKind);
    virtual void SetStereoViewport(int32_t eye, const RectInt& rect);
    virtual void SetStereoScissorRects(const RectInt rects[2]);
    // Declares per-eye replacements of a constant buffer.
    virtual void RegisterStereoConstantBuffer(FastPropertyName left, FastPropertyName right, FastPropertyName shared, size_t size);
    // Bit 0 left, bit 1 right.
    virtual void SetStereoActiveEyes(int32_t eyeMask);
    virtual void SaveStereoConstants();
    virtual void RestoreStereoConstants();
    // View × world, recomputed only when the world or the view changed since the last call.
    virtual const Matrix4x4f& GetWorldViewMatrix();
    virtual const Matrix4x4f& GetWorldMatrix() { return m_WorldMatrix; }
    virtual const Matrix4x4f& GetViewMatrix() { return m_BuiltinParams.matrices[kBuiltinMatrixView]; }
    // As passed to SetProjectionMatrix.
    virtual const Matrix4x4f& GetProjectionMatrix() { return m_ProjectionMatrix; }
    // Converted to the device's clip space.
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() { return m_BuiltinParams.matrices[kBuiltinMatrixProjection]; }
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool glDepthRange, bool invertY);
    // Swaps the front-face winding for transforms with an odd number of negative scales.
    virtual void SetTransformWindingFlip(bool flip) = 0;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() = 0;
    // The viewport to restore when side-by-side stereo ends.
    virtual RectInt GetMonoViewport() { return GetViewport(); }
    // Sets and enables the scissor.
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() = 0;
    virtual RectInt GetScissorRect() = 0;

    // Shaders and their values.
    virtual void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureParam* textures) = 0;
    // Each binding: sampler index in the high 32 bits, bind point in the low 32 bits.
    virtual void SetSamplers(int32_t shaderStage, int32_t count, const uint64_t* bindings) { (void)shaderStage; (void)count; (void)bindings; }
    virtual void SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params) = 0;
    // Global shader values, copied at the call.
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) = 0;
    // The sheet is reference-counted and may be read after the call; the base copies it now and
    // ignores null.
    virtual void SetShaderPropertiesShared(ShaderPropertySheet* properties);
    // The program of the type for this device's renderer (CreateGpuProgramForType), or null.
    virtual GpuProgram* CreateGpuProgram(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params);
    // Binds the stage programs (indexed by shader stage) and their parameter values.
    virtual void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) = 0;
    virtual bool IsShaderActive(int32_t shaderStage) = 0;
    // Destroys the variant with its GPU program; null is ignored.
    virtual void DestroySubProgram(Tintrix::SubProgram* subProgram);
    // Deletes the program through its virtual destructor; null is ignored.
    virtual void DestroyGpuProgram(GpuProgram* program);
    // cbKey: name id in the low 32 bits, size in the high 32 bits.
    virtual void SetConstantBufferData(uint64_t cbKey, const void* data, size_t size) { (void)cbKey; (void)data; (void)size; }
    virtual void RemapConstantBuffers(const uint64_t* fromKeys, const uint64_t* toKeys, size_t count, int32_t instanceCount) { (void)fromKeys; (void)toKeys; (void)count; (void)instanceCount; }
    // Memory for constant-buffer data that jobs produce; ScheduleConstantBufferUpdates frees it.
    virtual void AllocateConstantBufferUpdates(void** out, const uint64_t* keys, const size_t* sizes, size_t count);
    virtual void ScheduleConstantBufferUpdates(JobFence& fence, void** data, const uint64_t* keys, const size_t* sizes, size_t count);

    // Buffers. An index buffer's stride is its index size.
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) = 0;
    virtual void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    // Writable memory for that range, or null.
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) = 0;
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) = 0;
    virtual void DeleteBuffer(GfxBuffer* buffer) = 0;
    // Fills the batch's instancing buffers in jobs and draws its groups on this device.
    virtual void DrawInstancedBatch(const GfxInstancedBatch& batch);
    // The back end's declaration for a vertex layout, from its declaration cache.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) { (void)channels; return nullptr; }
    // Vertex data for the channels a mesh lacks: kind 0 sixteen bytes per vertex, kind 1 a normal
    // and a tangent; grown to the next power of two of vertices when more are asked for, unless
    // the capabilities fix them. Null for other kinds.
    virtual GfxBuffer* GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount);
    // indexSize: 2 for 16-bit, 4 for 32-bit indices; each range carries its own topology.
    virtual void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount,
        const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration);
    virtual void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, VertexDeclaration* declaration,
        int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset);

    // Geometry jobs: job threads fill GPU memory that the main thread mapped for them.
    virtual void ScheduleGeometryJobs(GfxGeometryJobFunc job, const GeometryJobInstruction* instructions, int32_t count);
    // Each job gets its instruction's output record; the temporary memory it fills is copied into
    // the target compute buffer when its handle ends. completion, when given, gets each job's fence.
    virtual void ScheduleBufferFillJobs(GfxGeometryJobFunc job, GfxBufferFillCompletion completion, const BufferFillJobInstruction* instructions, int32_t count);
    // One chunk of the dynamic geometry holds every record's vertices and indices; one parallel
    // job runs job(records, i) for each record, then jobCompletion(records). The chunk is written
    // into *chunk and remembered by the device, which releases it with the totals when the next
    // such job is scheduled or the frame's geometry jobs end. fenceCallback, when given, gets the
    // job's fence.
    virtual void ScheduleDynamicVBOGeometryJobs(JobForEachFunction job, JobCompletionFunction jobCompletion, GfxBufferFillCompletion fenceCallback,
        DynamicVBOGeometryJobRecord* records, int32_t count, int32_t primitive, DynamicVBOChunkHandle* chunk);
    // Waits for the outstanding dynamic-geometry job, if any, and releases its chunk.
    void FinishGeometryJobs() { FinishDynamicVBOGeometryJob(); }
    virtual void EndGeometryJob(uint32_t handle);
    virtual void EndGeometryJobFrame();
    // Finishes the slot that the handle's low 24 bits name, whoever handed the handle out: the
    // threaded client keeps the handles, the real device the slots.
    void EndGeometryJobSlot(uint32_t handle);
    // Completes the fences of the jobs handed to this device.
    virtual void SyncPendingGfxJobs();

    // Dynamic batching: many small meshes transformed on the CPU into one chunk of dynamic
    // geometry and drawn once. indexCount counts quads' indices as given (four per quad).
    virtual void BeginDynamicBatching(uint32_t renderFlags, uint32_t channels, uint32_t stride, VertexDeclaration* declaration,
        int32_t vertexCount, int32_t indexCount, int32_t topology);
    // packedChannels and packedStrides as PackBatchChannels and PackBatchStrides make them.
    virtual void DynamicBatchMesh(const Matrix4x4f& objectToWorld, const void* vertexData, int32_t firstVertex, int32_t vertexCount,
        const uint16_t* indices, int32_t indexCount, uint64_t packedChannels, uint64_t packedStrides);
    virtual void EndDynamicBatching(uint32_t transformFlags);
    // Counts one shader-pass application in the frame statistics.
    virtual void IncrementSetPassCalls() { ++m_FrameStats.setPassCalls; }
    virtual void ReleaseSharedMeshData(SharedMeshData* data);
    virtual void ReleaseSharedTextureData(SharedTextureData* data);
    virtual void ReleaseThreadSharedObject(GfxThreadSharedRecord* object);

    // Skinning. Null from AllocGPUSkinPoseBuffer means GPU skinning is unsupported.
    virtual GPUSkinPoseBuffer* AllocGPUSkinPoseBuffer() { return nullptr; }
    // Completes the set-up on the render thread.
    virtual void InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) { (void)buffer; }
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) { (void)buffer; }
    // Takes the pose's matrices once their job is done and releases one reference of the record.
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, MatrixArrayJobOutput* pose) { (void)buffer; (void)pose; }
    // Skins vertexCount vertices of the streams into the destination buffer with the pose;
    // channelFlags: 1 positions, 2 normals, 4 tangents. The last call of a frame runs the work.
    virtual void SkinOnGPU(const VertexStreamSource* streams, int32_t streamCount, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination,
        int32_t vertexCount, int32_t bonesPerVertex, VertexDeclaration* skinLayout, uint32_t channelFlags, bool lastThisFrame);
    virtual void SkinOnGPUCompute(MatrixArrayJobOutput* pose, GfxBuffer* sourceBuffer, GfxBuffer* skinBuffer, GfxBuffer* boneBuffer,
        GfxBuffer* destinationBuffer, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelFlags);
    // Uploads the record's bone matrices (64 bytes each) into a compute buffer.
    virtual void UpdateComputeSkinPoseBuffer(GfxBuffer* boneBuffer, MatrixArrayJobOutput* pose);

    // Render surfaces. A surface whose platform part could not be made carries kSurfaceCreateFailed.
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth,
        int32_t dimension, int32_t format, uint32_t flags);
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth,
        int32_t dimension, int32_t depthFormat, uint32_t flags);
    // Releases the surface and clears the handle; back-buffer records are kept.
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);
    virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;
    virtual void ResolveDepthSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) { (void)source; (void)destination; }
    // The surface's contents need not be kept.
    virtual void DiscardContents(RenderSurfaceBase*& surface) = 0;
    virtual void ResetActiveSurfaceClearMarks() {}
    virtual void ResetSurfaceClearMark(RenderSurfaceBase* surface) { (void)surface; }
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) = 0;
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() = 0;
    virtual int32_t GetActiveRenderTargetCount() = 0;
    // Fills colours[0 … count-1] and the depth; returns the count.
    virtual int32_t GetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase** depth);
    virtual int32_t GetActiveRenderTargetWidth();
    virtual int32_t GetActiveRenderTargetHeight();
    virtual bool IsActiveRenderTargetBackBuffer();
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // Called once by the dynamic-scale surface registry when it is made.
    virtual void SetDynamicResolutionHint(const GfxDynamicResolutionHint* hint) { (void)hint; }
    // Bytes of the back end's surface record, which begins with the RenderSurfaceBase fields.
    virtual int32_t GetRenderSurfaceRecordSize(bool color) = 0;
    virtual RenderSurfaceBase* AllocRenderSurface(bool color);
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    // Make the API objects of a surface record.
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) = 0;
    virtual void SetRenderSurfaceOptionA(RenderSurfaceBase* surface, bool enable) { (void)surface; (void)enable; }
    virtual void SetRenderSurfaceOptionB(RenderSurfaceBase* surface, bool enable) { (void)surface; (void)enable; }
    virtual void SetRenderSurfaceSamplingA(RenderSurfaceBase* surface, int32_t first, int32_t second, bool flag, float value);
    virtual void SetRenderSurfaceSamplingB(RenderSurfaceBase* surface, bool kind, int32_t first, int32_t second, bool flag, float value);
    virtual void UpdateDynamicScaleSurface(RenderSurfaceBase* surface, float widthScale, float heightScale);
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    // Binds the surface's native texture to its (new) texture id.
    virtual void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previous) { (void)surface; (void)previous; }
    virtual bool IsRenderTargetSizeSupported(int32_t width, int32_t height);
    // flags: 4 keeps the contents.
    virtual void SetRenderSurfaceLoadFlags(RenderSurfaceBase* surface, uint32_t flags) { (void)surface; (void)flags; }

    // Textures.
    virtual TextureID CreateTextureID();
    // Gives a multisampled surface a texture id for its resolve target.
    virtual void EnsureResolveTextureID(RenderSurfaceBase* surface) { (void)surface; }
    // Returns the id to the pool (and out of the registered set); 0 is ignored, ids below the
    // pool's first are refused.
    virtual void FreeTextureID(TextureID id);
    // Stores the native object of a texture id in the shared table, or clears it.
    virtual void RegisterNativeTexture(TextureID id, void* nativeTexture, int32_t flags);
    virtual void UnregisterNativeTexture(TextureID id);
    virtual void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width, int32_t height,
        int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t storeValue) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mip, int32_t x, int32_t y,
        int32_t width, int32_t height, int32_t format) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceDataSize, int32_t faceSize,
        int32_t format, int32_t mipCount, uint32_t flags) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t depth,
        int32_t format, int32_t mipCount, uint32_t flags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    // The data holds elementCount × elementSize bytes.
    virtual void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t height,
        int32_t elementCount, int32_t format, int32_t mipCount, uint32_t flags);
    // The data holds elementSize × cubeCount × 6 bytes.
    virtual void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t cubeCount,
        int32_t format, int32_t mipCount, uint32_t flags);
    virtual void GenerateRenderSurfaceMips(RenderSurfaceBase* surface) { (void)surface; }
    virtual void CopyTexture(TextureID source, TextureID destination) { (void)source; (void)destination; }
    virtual void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount,
        TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount);
    virtual void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount, int32_t x, int32_t y,
        int32_t width, int32_t height, TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount,
        int32_t destinationX, int32_t destinationY);
    // Storage without data; 1 in each 32-bit half.
    virtual uint64_t AllocateTextureStorage(TextureID texture, int32_t width, int32_t height, int32_t format, uint32_t flags);
    virtual void UploadTextureSubRegion(TextureID texture, int32_t x, int32_t y, int32_t z, const uint8_t* data, size_t size, uint32_t flags);

    // Frames.
    virtual bool IsReadyForFrame() = 0;
    // Begin and end set and clear the inside-frame flag.
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // Shows the back buffer on every display.
    virtual void PresentFrame() = 0;
    virtual void PresentFrameForEye(int32_t eye) { (void)eye; PresentFrame(); }
    // Calls the dynamic-geometry object's new-frame operation.
    virtual void BeginDynamicVBOFrame(uint32_t frame);
    // False while the device is lost.
    virtual bool IsValidState() { return true; }
    // Tries to bring back a lost device.
    virtual bool HandleInvalidState() { return true; }
    // Submits pending GPU work without waiting.
    virtual void FlushCommands() {}
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    // Waits until the render thread has passed the fence.
    virtual void WaitOnCPUFence(uint32_t fence) { (void)fence; }
    // The calling thread takes the real device for direct calls.
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // Immediate-mode drawing: vertices one call at a time between a begin that names the
    // primitive kind (GfxPrimitiveType) and an end, each taking the normal, colour and texture
    // coordinates set before it.
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    // Texture coordinates of units 0 to 7.
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    // Units above 7 are ignored.
    virtual void ImmediateTexCoord(int32_t unit, float x, float y, float z);
    // channels: the vertex channel mask the declaration provides.
    virtual void ImmediateBegin(int32_t primitive, uint32_t channels);
    virtual void ImmediateEnd();

    virtual bool ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) = 0;
    virtual bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // Per-draw update of the built-in values.
    virtual void BeforeDrawCall() = 0;
    virtual void AfterDrawCall() {}
    virtual void SetActiveContext(void* context) { (void)context; }

    // Frame statistics.
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void SynchronizeStats() {}

    // Added to every raster state's bias.
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void GetGlobalDepthBias(float* bias, float* slopeBias);

    // Reserved entries that keep the operation order; nothing calls them.
    virtual void ReservedOperationA() {}
    virtual void ReservedOperationB() {}
    virtual void ReservedOperationC() {}
    virtual void ReservedOperationD() {}
    virtual int32_t ReservedOperationE() { return 0; }
    virtual void ReservedOperationF() {}
    virtual void ReservedOperationG() {}
    virtual void ReservedOperationH() {}
    virtual int32_t ReservedOperationI() { return 0; }

    // Debug labels.
    virtual void SetTextureName(TextureID texture, const char* name) { (void)texture; (void)name; }
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) { (void)surface; (void)name; }
    virtual void SetBufferName(GfxBuffer* buffer, const char* name) { (void)buffer; (void)name; }
    virtual void SetGpuProgramName(GpuProgram* program, const char* name) { (void)program; (void)name; }

    // Render-texture formats of the capabilities' default graphics formats.
    virtual int32_t GetDefaultRenderTextureFormat();
    virtual int32_t GetDefaultHDRRenderTextureFormat();

    // Native plug-ins.
    virtual void* GetNativeGfxDevicePointer() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID texture) { (void)texture; return nullptr; }
    virtual void* GetNativeBufferPointer(GfxBuffer* buffer) { (void)buffer; return nullptr; }
    virtual void ExecutePluginEventAndData(GfxPluginEventAndDataCallback callback, int32_t eventId, void* data, size_t size);
    virtual void UpdateTextureFromPluginEvent(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record);
    virtual void UpdateTextureFromPluginCallback(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record) { (void)callback; (void)record; }
    virtual void SendDeviceEventToPlugins(int32_t eventType);
    virtual void ExecutePluginEvent(GfxPluginEventCallback callback, int32_t eventId);

    // Compute buffers and readback.
    virtual uint32_t CreateComputeBufferID();
    virtual void FreeComputeBufferID(uint32_t id) { (void)id; }
    virtual void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset);
    virtual void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset);
    virtual void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) { (void)buffer; (void)value; }
    virtual void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset);
    virtual GfxAsyncReadbackData* CreateAsyncReadbackData();
    virtual void DeleteAsyncReadbackData(GfxAsyncReadbackData* data);
    virtual void RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequestDesc* request);
    // With wait, returns only when the readback is no longer in flight.
    virtual void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) { (void)data; (void)wait; }
    // Random-write targets 0 to 7.
    virtual void SetRandomWriteTargetTexture(int32_t index, TextureID texture) { (void)index; (void)texture; }
    virtual void SetRandomWriteTargetBuffer(int32_t index, uint32_t computeBufferID) { (void)index; (void)computeBufferID; }
    virtual void ClearRandomWriteTargets() {}
    virtual bool HasRandomWriteTargets() { return false; }

    // Compute programs.
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name);
    virtual void DestroyComputeProgram(ComputeProgramHandle& program) { (void)program; }
    // Fills a kernel's resource lists, thread-group size and constant buffers (found or added in
    // the shader's table) and its loose uniforms from the program; with update, lists already
    // filled keep their entries and take the program's bindings.
    virtual void ResolveComputeProgramResources(ComputeProgramHandle& program, ComputeKernelParameters& kernel, ComputeConstantBufferTable& constantBuffers,
        dynamic_array<ComputeParameterDesc>& values, bool update);
    virtual void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferHandle* out) { (void)count; (void)sizes; (void)out; }
    virtual void DestroyComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers) { (void)count; (void)buffers; }
    virtual void SetComputeUniform(ComputeProgramHandle& program, const ComputeParameterDesc& parameter, size_t size, const void* data);
    virtual void UpdateComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers, uint32_t dirtyMask, const void* data,
        const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints);
    virtual void UpdateComputeResources(const ComputeResourceBindings& bindings) { (void)bindings; }
    // Makes the program current for the following updates and dispatch.
    virtual void PrepareComputeDispatch(ComputeProgramHandle& program) { (void)program; }
    virtual void DispatchComputeProgram(ComputeProgramHandle& program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ);
    virtual void DispatchComputeProgramIndirect(ComputeProgramHandle& program, uint32_t argumentsBufferID, uint32_t argumentsOffset);
    // Called between BeginGPUEvent and EndGPUEvent.
    virtual void SetGPUEventInfo(int32_t value) { (void)value; }

    // Draws without vertex buffers; the vertex shader makes the vertices.
    virtual void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) { (void)topology; (void)vertexCount; (void)instanceCount; }
    virtual void DrawNullGeometryIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset);
    virtual void DrawNullGeometryIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t baseVertex);
    virtual void DrawNullGeometryIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentsBufferID, uint32_t argumentsOffset);

    // Stereo displays and presentation.
    // Selects the left (0) or right (1) back buffer of a stereo display.
    virtual void SetActiveBackBufferEye(int32_t eye) { (void)eye; }
    virtual void ResetBackBufferBinding(int32_t value) { (void)value; }
    // 0 none, 1 side by side, 2 instancing, 3 multiview.
    virtual void SetSinglePassStereo(int32_t mode);
    virtual void SetStereoEyeForVR(int32_t first, int32_t second) { (void)first; (void)second; }
    virtual bool IsPresentSupported() { return true; }
    virtual bool NeedsFrameSync() { return false; }
    virtual int32_t GetFrameRateHint() { return 0; }
    // Makes that display's surfaces current.
    virtual bool SetActiveDisplay(int32_t displayIndex) { (void)displayIndex; return false; }
    // The asynchronous upload manager's time-sliced step on this device; the second finishes one
    // upload at once (data carries the fence of its handle, value the buffer size).
    virtual void AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB);
    virtual void SyncAsyncResourceUpload(AsyncUploadRequest* request, void* data, int32_t value);

    virtual void SaveState(GfxDeviceState& state);
    virtual void RestoreState(const GfxDeviceState& state);
    virtual void CopyStateFrom(GfxDevice& other);
    virtual bool IsFramePresented() { return true; }
    // The thread that may now call this device directly.
    virtual void OnThreadOwnerChanged(ThreadId thread) { (void)thread; }
    // Waits for the dependency, then runs each job on this device in order.
    virtual void ExecuteRenderJobs(int32_t count, GfxRenderJobCallback callback, GfxRenderJob* jobs, void* userData, JobFence& dependency);
    // Number of parallel render jobs for that many items (one unless a device raises it).
    int32_t GetMaxRenderJobCount(size_t itemCount) const { (void)itemCount; return m_MaxRenderJobCount; }
    // Runs the render-loop jobs through ExecuteRenderJobs: waits for the dependency, then for each
    // scratch in order sets its device, runs the function with the scratch and the shared
    // argument, and calls the scratch's Finish. The caller keeps its references to the scratches
    // and the argument and releases them afterwards.
    void ExecuteAsync(int32_t count, GfxDeviceAsyncCommand::Function function, GfxDeviceAsyncCommand::ArgScratch** scratches, const GfxDeviceAsyncCommand::Arg* arg, const JobFence& dependency);
    // Wrapper records for surfaces owned elsewhere.
    virtual RenderSurfaceBase* AllocRenderSurfaceWrapper() { return nullptr; }
    virtual void InitRenderSurfaceWrapper(RenderSurfaceBase*& wrapper, RenderSurfaceBase* real, int32_t value) { (void)value; wrapper = real; }
    virtual void FreeRenderSurfaceWrapper(RenderSurfaceBase*& wrapper) { wrapper = nullptr; }
    virtual void BeginGPUEvent(GfxGPUFenceRecord* record, int32_t value) { (void)record; (void)value; }
    virtual void EndGPUEvent(GfxGPUFenceRecord* record, int32_t value) { (void)record; (void)value; }
    // A new dynamic-geometry object of the back end.
    virtual DynamicVBO* CreateDynamicVBO() = 0;
    // Binds validated render targets.
    virtual void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) = 0;
    virtual bool IsDepthResolveSupported(int32_t value) { (void)value; return true; }
    virtual void ResetDepthResolve(int32_t value) { (void)value; }
    virtual void BeginRenderPassImpl(const RenderPassSetup& setup);
    virtual void NextSubPassImpl();
    virtual void EndRenderPassImpl();

    // Front ends that validate, log what they refuse, and then call the operations above.
    void SetRenderTargets(const GfxRenderTargetSetup& setup);
    void BeginRenderPass(const RenderPassSetup& setup);
    void NextSubPass();
    void EndRenderPass();
    int32_t GetCurrentSubPass() const { return m_CurrentSubPass; }
    // The pass begun last; meaningful while GetCurrentSubPass is not -1.
    const RenderPassSetup& GetRenderPass() const { return m_Pass; }

    // The load and store actions BeginRenderPassImpl derived for one subpass.
    struct SubPassActions
    {
        SubPassActions() : colorLoad(kMemGfxDevice), colorStore(kMemGfxDevice) {}
        dynamic_array<int32_t> colorLoad;    // parallel to the subpass's colour attachments
        dynamic_array<int32_t> colorStore;
        int32_t depthLoad = kGfxLoadActionLoad;
        int32_t depthStore = kGfxStoreActionStore;
    };
    const dynamic_array<SubPassActions>& GetSubPassActions() const { return m_SubPassActions; }

    // A second record for the same API surface under another texture id.
    RenderSurfaceBase* CreateRenderSurfaceAlias(TextureID id, const RenderSurfaceBase* source);
    // Draws quadCount quads as triangle pairs (4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3). Up to 16384
    // quads one shared 16-bit buffer; above, a 32-bit buffer of exactly quadCount quads, made
    // again for a larger count, or null when the device lacks 32-bit indices.
    GfxBuffer* GetQuadIndexBuffer(int32_t quadCount);
    // Created on first use; racing first callers get one object. Null when the back end has none.
    DynamicVBO* GetDynamicVBO();
    void ReleaseDynamicVBO();
    // Through the device's recently used list of that stream-layout kind (0 to 3).
    VertexDeclaration* GetVertexDeclarationForChannels(const VertexChannelsInfo& channels, int32_t kind);
    // A pool id that the device frees when it is destroyed.
    TextureID CreateTextureIDAndRegister();
    // A handle for ScheduleGeometryJobs, valid until EndGeometryJob or the frame's
    // EndGeometryJobFrame; 0 when none is left.
    uint32_t AllocateGeometryJobHandle() { return m_GeometryJobHandles.Allocate(); }
    // DrawBuffers with the index buffer's stride as the index size, or 2 without an index buffer.
    void DrawBuffersWithIndexStride(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
        const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration);
    const DynamicBatchState& GetDynamicBatchState() const { return m_Batch; }
    ImmediateModeState* GetImmediateModeState() { return m_Immediate; }

    // When a rendered frame is shown; the back end decides.
    GfxPresentMode GetPresentMode() const { return m_PresentMode; }
    // Whether the end of a rendered frame advances the device's jobs and dynamic geometry.
    bool ShouldAdvanceFrame() const { return m_AdvancesFrame; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjection; }
    bool GetUserWindingFlip() const { return m_UserWindingFlip; }
    int32_t GetCullModeOverride() const { return m_CullModeOverride; }
    int32_t GetStencilRef() const { return m_StencilRef; }
    int32_t GetActiveStereoEyes() const { return m_ActiveStereoEyes; }
    // The built-in texture binding at the index, for filling; marks the built-in values changed.
    // Null outside the table.
    BuiltinTextureRecord* EditBuiltinTexture(int32_t index)
    {
        if (index < 0 || index >= kBuiltinTextureCount)
            return nullptr;
        m_BuiltinParams.changed = 1;
        return &m_BuiltinParams.textures[index];
    }
    bool GetBuiltinParamsChanged() const { return m_BuiltinParams.changed != 0; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParams; }
    // Stores one built-in vector and marks the built-in values changed; indices outside the
    // table are ignored.
    void SetBuiltinVector(int32_t index, const Vector4f& value)
    {
        if (index < 0 || index >= kBuiltinVectorCount)
            return;
        m_BuiltinParams.vectors[index] = value;
        m_BuiltinParams.changed = 1;
    }
    // Stores one built-in matrix, as SetBuiltinVector.
    void SetBuiltinMatrix(int32_t index, const Matrix4x4f& value)
    {
        if (index < 0 || index >= kBuiltinMatrixCount)
            return;
        m_BuiltinParams.matrices[index] = value;
        m_BuiltinParams.changed = 1;
    }
    uint32_t GetTransformChanged() const { return m_TransformChanged; }
    void ClearTransformChanged() { m_TransformChanged = 0; }
    bool GetStateChanged() const { return m_StateChanged; }
    int32_t GetActiveCubeFace() const { return m_ActiveCubeFace; }
    int32_t GetActiveMipLevel() const { return m_ActiveMipLevel; }
    int32_t GetActiveDepthSlice() const { return m_ActiveDepthSlice; }
    int32_t GetRenderer() const { return m_Renderer; }
    int32_t GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    bool IsThreadable() const { return m_IsThreadable; }
    // The threaded client in front of the real device.
    bool IsThreadedClient() const { return m_ThreadedClient; }
    int32_t GetSinglePassStereoMode() const { return m_SinglePassStereoMode; }
    StereoDeviceState& GetStereoDeviceState() { return m_Stereo; }
    const GfxDeviceStats& GetFrameStats() const { return m_FrameStats; }
    GfxDeviceStats& GetFrameStats() { return m_FrameStats; }

protected:
    // Frees a handle of AllocateGeometryJobHandle; false, freeing nothing, for a stale one.
    // Neither takes the job lock: for callers that hold it, or a device one thread uses.
    bool FreeGeometryJobHandle(uint32_t handle);
    // Makes every handle handed out so far stale.
    void ResetGeometryJobHandles();
    // Deletes the immediate-mode state, the default vertex buffers and the shared quad index
    // buffers through DeleteBuffer; a back end calls it from its own destructor, while its buffer
    // operations still exist.
    void DestroyBuiltinParamValues();

    // The stereo state stores the mode it switched to and marks the built-in values changed.
    friend struct StereoDeviceState;

    StereoDeviceState m_Stereo;
    MemLabelId m_MemLabel;
    BuiltinShaderParamValues m_BuiltinParams;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldViewMatrix;
    bool m_WorldViewDirty = true;
    bool m_InsideFrame = false;
    int32_t m_ActiveCubeFace = -1;
    int32_t m_ActiveMipLevel = 0;
    int32_t m_ActiveDepthSlice = 0;
    int32_t m_SinglePassStereoMode = 0;
    int32_t m_ActiveStereoEyes = 3;
    bool m_InvertProjection = false;
    bool m_UserWindingFlip = false;
    int32_t m_CullModeOverride = -1;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    bool m_StateChanged = true;
    GfxDeviceStats m_FrameStats;
    GfxDeviceStats m_SavedFrameStats;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    GfxBuffer* m_DefaultVertexBuffers[2] = {};
    GfxBuffer* m_QuadIndexBuffer16 = nullptr;
    GfxBuffer* m_QuadIndexBuffer32 = nullptr;
    int32_t m_QuadIndexBuffer32Quads = 0;
    int32_t m_StencilRef = 0;
    uint32_t m_TransformChanged = 0;   // bit 0 view, bit 1 projection
    int32_t m_Renderer = kGfxRendererNull;
    bool m_ThreadedClient = false;
    int32_t m_MaxBufferedFrames = 0;
    int32_t m_DepthResolveDefault = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    GfxPresentMode m_PresentMode = kPresentAfterDraw;
    bool m_AdvancesFrame = true;
    ImmediateModeState* m_Immediate = nullptr;   // owned
    DynamicBatchState m_Batch;
    int32_t m_MaxRenderJobCount = 1;   // parallel render jobs a device runs

private:
    bool ValidateRenderPass(const RenderPassSetup& setup) const;

    int32_t m_CurrentSubPass = -1;     // -1 outside a render pass
    RenderPassSetup m_Pass;
    dynamic_array<SubPassActions> m_SubPassActions;
    std::atomic<DynamicVBO*> m_DynamicVBO = nullptr;
    dynamic_array<JobFence> m_PendingJobFences;      // completed by SyncPendingGfxJobs
    // One slot per geometry-job handle index: what the job's buffers were mapped for.
    struct GeometryJobSlot
    {
        GfxBuffer* vertexBuffer = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        uint32_t vertexBytes = 0;
        uint32_t indexBytes = 0;
        JobFence fence;
        GfxBuffer* fillTarget = nullptr;   // buffer-fill slots: the compute buffer the memory goes to
        void* fillMemory = nullptr;
        uint32_t fillSize = 0;
    };
    // The one outstanding dynamic-geometry job: its chunk is released with these totals.
    // The device's own copy of the chunk: the caller's handle may be gone before the job ends.
    struct DynamicVBOGeometryJob
    {
        DynamicVBOChunkHandle chunk;
        bool mapped = false;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        JobFence fence;
    };
    void FinishDynamicVBOGeometryJob();
    // Maps the range for a job; a slot remembers only what was mapped. Null without a buffer.
    void* MapGeometryRange(GfxBuffer* buffer, uint32_t offset, uint32_t size, GfxBuffer*& mappedBuffer, uint32_t& mappedBytes);
    // Under the geometry-job mutex: the slot's record, leaving it empty (empty past the array).
    GeometryJobSlot TakeGeometryJobSlot(uint32_t index);
    void StoreGeometryJobFence(uint32_t handle, const JobFence& fence);
    // Outside the mutex: completes a taken slot's job, ends its buffer writes and empties it.
    void FinishGeometryJob(GeometryJobSlot& slot);
    // The handle's slot; the slot array grows to at least 128 slots.
    GeometryJobSlot& GeometryJobSlotFor(uint32_t handle);
    // Guards the slots and the handle allocator. It comes after the object-creation lock in the
    // lock order and is the last lock of all: no job runs or is waited for while it is held,
    // since a job may take the creation lock (a canvas batch looks its objects up).
    Mutex m_GeometryJobMutex;
    dynamic_array<GeometryJobSlot> m_GeometryJobSlots;
    DynamicVBOGeometryJob m_DynamicVBOGeometryJob;
    VersionedIndexAllocator m_GeometryJobHandles;
    dynamic_array<TextureID> m_RegisteredTextureIDs;
    VertexDeclarationLRU m_VertexDeclarationLRUs[4];
};

// A device that may run on the render thread: shader passes reach it with prepared bindings,
// never through SetShadersMainThread.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemLabelId label = kMemGfxDevice);

    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override;
    ~GfxThreadableDevice() override;

    // Called with false by device creation while the main thread owns the device, and with
    // true by the render thread when it starts.
    virtual void AfterDeviceCreated(bool onRenderThread) { (void)onRenderThread; }
    // The render-thread form of SetShadersMainThread: the program with its reflected parameters
    // and the values gathered for them into a blob (GpuProgramParameters::PrepareValuesForStage).
    virtual void SetShadersThreadable(GpuProgram* program, GpuProgramParameters* parameters, const uint8_t* preparedValues);

    // Puts the buffer first in the device's list of live buffers, taking it out of any list it
    // is in; nothing when it is first already.
    void RegisterBuffer(GfxBuffer* buffer);
    // Takes the buffer out of the list it is in.
    static void UnregisterBuffer(GfxBuffer* buffer);
    // The first live buffer, or null; follow GetNextLiveBuffer from it.
    GfxBuffer* GetFirstLiveBuffer() const;
    GfxBuffer* GetNextLiveBuffer(const GfxBuffer* buffer) const;
    // Makes the default vertex buffers of kinds 0 and 1, one vertex each.
    void InitPerFrameBuffers();

private:
    GfxBufferLink m_LiveBuffers;   // circular list through its own link; empty when it points at itself
};

// The device that drives the graphics API; the same object as the current device in direct
// mode. Only its owner thread calls it.
bool IsRealGfxDevice();
GfxDevice& GetRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
// Calls the real device's destructor, frees it and clears the global.
void DestroyRealGfxDevice();

// The current device; only valid when `IsGfxDevice` answers true.
GfxDevice& GetGfxDevice();
// True once a graphics device exists.
bool IsGfxDevice();
// Makes `device` current (taking ownership; null destroys the current one) and invokes the
// device-created list of the global callbacks when a device was set.
void InitializeGfxDevice(GfxDevice* device);
// Makes `current` the current device and `real` the real device (the same object in direct
// mode), destroying a previous device, and invokes the device-created callbacks.
void PublishGfxDevice(GfxDevice* current, GfxDevice* real);
// Destroys the current device, if any.
void DestroyGfxDevice();
// Converts a bottom-up rectangle into the rows of a surface stored top-down (the back buffer and
// surfaces flagged so); other surfaces keep it as it is.
void FlipRectForRenderSurface(const RenderSurfaceBase* surface, RectInt& rect);
// The largest rectangle of the source's aspect inside the target, centred.
RectInt FitRectPreservingAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);
// Whether a side-by-side stereo draw covers the eye (0 left, 1 right; the mask's bits exchanged
// when swapped); always true outside side-by-side stereo.
bool IsEyeInSideBySideMask(const GfxDevice& device, int32_t eye, uint32_t eyeMask, bool swapped);

// Waits until the device's worker has run every job handed to it; nothing to wait for here.
void WaitForPendingGfxJobs();
// Sets up the device's capabilities and invokes the capabilities list of the global callbacks.
void InitializeGfxCapabilities();
// Empty when the current device can run the engine (the capability requirements for its
// renderer and the player's colour space); otherwise the text shown to the user.
const char* CheckGPUSupport();
