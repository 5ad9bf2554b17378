#pragma once

#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "Platform/Metal/AutoreleasePool.h"
#include "Platform/Metal/MTLRenderPass.h"
#include "Runtime/GfxDevice/metal/Frame/CappedSemaphore.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/Utilities/FixedBlockPool.h"
#include "Runtime/GfxDevice/metal/State/MetalBufferBindings.h"
#include "Runtime/GfxDevice/metal/State/MetalFormatSetRegistry.h"
#include "Runtime/GfxDevice/metal/State/MetalPipeline.h"
#include "Runtime/GfxDevice/metal/Resources/MetalVertexDeclaration.h"

class GpuProgramMetal;
class Image;
class ImageReference;
class MTLBlitCommandEncoder;
class MTLComputeCommandEncoder;
class MTLComputePipelineState;
class MTLFunction;
class MetalConstantBufferManager;
class MetalScratchBuffer;
class MTLRenderPipelineState;
class MetalTextureBindings;
class MTLObject;
class MTLRenderCommandEncoder;
struct BufferMetal;
struct RenderSurfaceMetal;
struct MetalClearShaders;

// A compiled compute kernel: its pipeline and the thread-group size the blob ended with.
struct ComputeProgramMetal
{
    std::shared_ptr<MTLComputePipelineState> pipeline;
    uint32_t threadGroupSize[3] = {};
};

// What a compute pipeline is made from: the kernel function and, for patch kernels fed by a
// vertex layout, the vertex program, its declaration, the index kind (0 none, 2 or 4 bytes), the
// first stage-input buffer index and the four stream strides (255: no stream).
struct ComputePipelineKey
{
    std::shared_ptr<MTLFunction> function;
    const GpuProgramMetal* vertexProgram = nullptr;
    const VertexDeclaration* declaration = nullptr;
    uint32_t indexKind = 0;
    uint16_t firstStageInputBuffer = 0;
    uint8_t streamStrides[4] = {255, 255, 255, 255};

    bool operator<(const ComputePipelineKey& other) const;
};

// The Metal device: one frame command buffer at a time from the main display surface's queue,
// at most four frames queued on the GPU, per-frame memory from scratch rings, buffers that never
// wait for the GPU on ordinary writes. Exactly one exists at a time (GetGfxDeviceMetal).
class GfxDeviceMetal : public GfxDeviceMetalBase
{
public:
    explicit GfxDeviceMetal(MemLabelId label = kMemGfxDevice);
    ~GfxDeviceMetal() override;

    void PresentFrame() override;
    void FlushCommands() override;
    void FinishRendering() override;

    // Render targets and passes: a pass opens lazily, carrying pending clears as load actions, and
    // stays open until the targets change; with deferred store actions they are chosen at its end.
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    // The native render-pass front ends stay reachable beside the Metal pass operations.
    using GfxDevice::BeginRenderPass;
    using GfxDevice::EndRenderPass;
    // Flags bit 0 colour, bit 1 depth, bit 2 stencil: cleared to the arguments on load.
    void BeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil);
    void EnsureRenderPass();
    // Without keepTargets the back buffer becomes the target again.
    void EndRenderPass(bool keepTargets);
    // Native render passes: every sub-pass renders into one Metal pass; inputs are read through
    // framebuffer fetch, so a sub-pass only remaps which attachment each shader slot means.
    void BeginRenderPassImpl(const RenderPassSetup& setup) override;
    void NextSubPassImpl() override;
    void EndRenderPassImpl() override;
    // Eight 4-bit entries, entry 0 in the top bits; identity 0x01234567.
    uint32_t GetInputRemap() const { return m_FramebufferFetchRemap[0]; }
    uint32_t GetOutputRemap() const { return m_FramebufferFetchRemap[1]; }
    // Stores the rectangle (GetViewport returns it) and applies it flipped for the back buffer.
    void SetViewport(const RectInt& rect) override;
    // The rectangle the encoder is given.
    const RectInt& GetAppliedViewport() const { return m_AppliedViewport; }
    // Labels: "<name> MSAA" for multisampled textures, "<label> resolved" for resolve textures.
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    // The descriptor of the open pass (its store actions as first set), or null.
    const MTLRenderPassDescriptor* GetOpenPassDescriptor() const;

    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params) override;
    MetalTextureBindings& GetTextureBindings() { return *m_TextureBindings; }

    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width, int32_t height,
        int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t storeValue) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mip, int32_t x, int32_t y,
        int32_t width, int32_t height, int32_t format) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceDataSize, int32_t faceSize,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t depth,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t height,
        int32_t elementCount, int32_t format, int32_t mipCount, uint32_t flags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t cubeCount,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void DeleteTexture(TextureID texture) override;
    // Copies run on the blit encoder, or are drawn between formats it cannot copy; mip counts
    // are not used.
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount, TextureID destination,
        int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount, int32_t x, int32_t y, int32_t width,
        int32_t height, TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount, int32_t destinationX,
        int32_t destinationY) override;
    void RegisterNativeTexture(TextureID id, void* nativeTexture, int32_t flags) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void SetRenderSurfaceLoadFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    // The destination takes the source's resolve texture; the resolve happened at the pass's end.
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // Copies the active depth surface's depth texture into the destination's texture; nothing
    // without an active depth texture or into a destination smaller than it.
    void ResolveDepthSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void GenerateRenderSurfaceMips(RenderSurfaceBase* surface) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    void UnregisterNativeTexture(TextureID id) override;

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    // Readback records come from the device's "AsyncDataPool".
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    // Readback (GfxDeviceMetalReadback.cpp). A request blits the buffer range or texture region
    // into a staging buffer and commits the command buffer at once; its completion copies (for
    // textures converts) into the destination and sets status 0, or 0x7FFFFFFF when the command
    // buffer failed. An unknown resource or an invalid region leaves the status as it was.
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequestDesc* request) override;
    // With wait, returns once the status has left 1; without, at once.
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override;
    // The synchronous reads wait for the GPU. A region outside the source is refused (logged,
    // false) and the destination left as it was.
    bool ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY) override;
    // Copies on the GPU when the formats match or the whole destination is taken in a format the
    // copy can convert to; otherwise reads back and writes the rectangle at the destination's origin.
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) override;
    // Uploads of buffer contents since the device was made (data given to InitializeBuffer,
    // UpdateBuffer, a closed write): [0] vertex and other data, [1] indices.
    struct BufferUploadCount { uint32_t count; uint64_t bytes; };
    const BufferUploadCount& GetBufferUploads(int32_t kind) const { return m_BufferUploads[kind & 1]; }
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    // The compute buffer of the id, or null.
    BufferMetal* FindComputeBuffer(uint32_t bufferId) const;
    // Dynamic geometry from the frame scratch buffer.
    DynamicVBO* CreateDynamicVBO() override;
    // Tells the plug-in the texture's format and size (event 7), then writes the pixels it hands
    // back into level 0 (event 8); nothing for an unknown texture.
    void UpdateTextureFromPluginCallback(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record) override;

    // Steps of BeginMetalFrame that need the device: the surfaces become the back buffer, bound
    // with load action clear; per-frame memory starts its frame; delayed releases run.
    void BeginFrameInto(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // Keeps the object alive until the GPU has completed the current frame.
    void ReleaseWhenGPUDone(std::shared_ptr<const MTLObject> object);
    // Releases what the GPU is done with; unless forced, only on frames divisible by 10.
    void RunDelayedReleases(bool force);
    size_t GetDelayedReleaseCount() const { return m_DelayedReleases.size(); }

    // Programs, constant buffers and draws (GfxDeviceMetalDraw.cpp). A program set begins with its
    // vertex stage (or any stage already bound); each stage adds its constant buffers and writes
    // the values it came with.
    void SetShadersThreadable(GpuProgram* program, GpuProgramParameters* parameters, const uint8_t* preparedValues) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    bool IsShaderActive(int32_t shaderStage) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    // Nothing (an error) for data larger than the buffer.
    void SetConstantBufferData(uint64_t cbKey, const void* data, size_t size) override;
    // Each buffer of a listed key takes the new key and its size; the instance count is not used.
    void RemapConstantBuffers(const uint64_t* fromKeys, const uint64_t* toKeys, size_t count, int32_t instanceCount) override;
    // Forgets the encoder's state: depth-stencil and raster state, buffer bindings and the last
    // pipeline are sent again, bound constant buffers bound again.
    void InvalidateState() override;
    void BeforeDrawCall() override;
    void AfterDrawCall() override;
    // Writes the eye's index and, unless eyeIndexOnly, the eye's stereo block into the buffers the
    // bound programs read (GfxDeviceMetalStereo.cpp).
    void ActivateEyeConstants(int32_t eye, bool eyeIndexOnly) override;
    // The mono matrix setters also keep the shared stereo block current (GfxDeviceMetalStereo.cpp).
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetInvertProjectionMatrix(bool enable) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
        int32_t rangeCount, VertexDeclaration* declaration) override;
    void DrawBuffersImpl(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
        int32_t rangeCount, VertexDeclaration* declaration, int32_t largestVertexCount, bool doubleInstances) override;
    // Arguments read on the CPU (no indirect draws) must lie inside the argument buffer.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, VertexDeclaration* declaration,
        int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    void DrawNullGeometryIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t startIndex) override;
    void DrawNullGeometryIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    // Finds the pipeline state for the current programs, layout, blend state and pass, sets it
    // when it changed and applies dirty depth-stencil and raster state. False (nothing encoded)
    // without a pipeline state.
    bool PrepareDrawState(VertexDeclaration* declaration, const VertexStreamSource* streams, int32_t streamCount, bool callBeforeDraw, metal::PipeKey& key);
    MetalConstantBufferManager& GetConstantBuffers() { return *m_ConstantBuffers; }
    MetalBufferBindings& GetBufferBindings() { return m_BufferBindings; }
    uint16_t GetFormatSetId() const { return m_FormatSetId; }
    const MetalFormatSetRegistry& GetFormatSets() const { return m_FormatSets; }
    GpuProgramMetal* GetBoundProgram(int32_t stage) const;
    // Makes the built-in clear programs on first use; true when the vertex program exists.
    bool CreateMetalClearShaders();
    const MetalClearShaders* GetClearShaders() const { return m_ClearShaders; }

    // Compute (GfxDeviceMetalCompute.cpp). A dispatch is PrepareComputeDispatch, then the
    // constant buffers and resources, then the dispatch, which ends the compute encoder.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void UpdateComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers, uint32_t dirtyMask, const void* data, const uint32_t* sizes,
        const uint32_t* offsets, const int32_t* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void PrepareComputeDispatch(ComputeProgramHandle& program) override;
    void DispatchComputeProgram(ComputeProgramHandle& program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    // Group counts read on the CPU (no indirect dispatches) must lie inside the argument buffer.
    void DispatchComputeProgramIndirect(ComputeProgramHandle& program, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    // CPU access to compute data first waits for the command buffer that may have written it.
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    // Copies only the bytes the buffer has past the offset.
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset) override;
    // The cached pipeline of the key, made on the first request; a failed one stays cached as null.
    std::shared_ptr<MTLComputePipelineState> GetComputePipeline(const ComputePipelineKey& key);
    size_t GetComputePipelineCount() const { return m_ComputePipelines.size(); }
    // Drops the cached patch-kernel pipelines of a vertex program that goes away.
    void ForgetComputePipelinesOf(const GpuProgram* vertexProgram);
    // Binds the compute buffer of the id on the compute stage; written buffers (and counters)
    // remember the current command buffer as their last writer.
    void BindComputeBuffer(uint32_t bufferId, int32_t index, bool asWritten);
    const ComputeProgramMetal* GetCurrentComputeProgram() const { return m_CurrentComputeProgram; }

    MetalScratchBuffer& GetFrameScratchBuffer() { return *m_FrameScratch; }
    MetalScratchBuffer& GetTessellationScratchBuffer() { return *m_TessellationScratch; }
    CappedSemaphore& GetFrameSemaphore() { return *m_FrameSemaphore; }

private:
    // Ends the open render encoder and opens a blit encoder on the frame's command buffer; null
    // when no command buffer can be had. The caller ends the encoding.
    std::shared_ptr<MTLBlitCommandEncoder> BeginBlit();
    // Readback requests: false (nothing encoded) for an unknown resource or an invalid region.
    bool EncodeBufferReadback(GfxAsyncReadbackData& data, const GfxAsyncReadbackRequestDesc& request);
    bool EncodeTextureReadback(GfxAsyncReadbackData& data, const GfxAsyncReadbackRequestDesc& request);
    // Ends the pass, waits for the GPU and reads the rectangle (rows counted from the bottom unless
    // the projection is inverted) top row first into `out`, in the surface's read format.
    void ReadSurfacePixels(RenderSurfaceMetal& surface, int32_t x, int32_t y, int32_t width, int32_t height, Image& out);
    // The same, flipped bottom row first and converted into the destination.
    void ReadSurfaceIntoImage(ImageReference& destination, RenderSurfaceMetal& surface, int32_t x, int32_t y, int32_t width, int32_t height);
    // The load actions of the active targets become "keep", so the next pass continues on them.
    void KeepActiveTargetContents();

    // The random-write targets as the fragment stage's textures and buffers (before each draw).
    void BindRandomWriteTargets();
    // Binds the compute buffer of the id on the stage; see BindComputeBuffer.
    void BindRegisteredBuffer(int32_t stage, uint32_t bufferId, int32_t index, bool asWritten);
    static void FlushFrameScratch(void* device);
    static void EndOfEncoder(void* device);
    static void BeforeEndOfEncoder(void* device, MTLRenderCommandEncoder& encoder);
    void SetRenderTargetsMetal(const GfxRenderTargetSetup& setup);
    // A clear inside the open pass: the built-in clear programs' quad through the immediate-mode
    // path, the device's programs, states, matrices and constants restored after it.
    void DrawClearQuad(uint32_t clearFlags, const ColorRGBAf& color);

    struct DelayedRelease
    {
        std::shared_ptr<const MTLObject> object;
        uint32_t frame;
    };

    // A built-in matrix as each render stage's program reads it.
    struct BuiltinMatrixRecord
    {
        uint8_t stageMask = 0;
        int32_t offset[6] = {-1, -1, -1, -1, -1, -1};
        int32_t buffer[6] = {-1, -1, -1, -1, -1, -1};  // constant-buffer index
    };
    void BeginProgramSet();
    void WriteBuiltinMatrices();
    void BindStream(int32_t index, const VertexStreamSource& stream, int32_t baseVertex);
    // Patch draws: the patch kernel (when the program has one) computes the control points and
    // tessellation factors on the compute encoder, then the patches are drawn; without a kernel
    // every factor is 1.
    void DrawBuffersTessellated(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
        int32_t rangeCount, const metal::PipeKey& key, bool doubleInstances);
    // Writes the range's draw-call information; its instance count.
    uint32_t BeginSubDraw(const DrawBuffersRange& range);
    void CountDraw(int32_t topology, int32_t count, int32_t vertices, uint32_t instances, bool firstOfCall);
    // The argument words (draws and dispatches) at the offset of the buffer, or null (logged) when
    // they leave it.
    const uint32_t* ReadIndirectArguments(BufferMetal& arguments, uint32_t offset, uint32_t words);

    MetalConstantBufferManager* m_ConstantBuffers = nullptr;  // owned
    MetalBufferBindings m_BufferBindings;
    VertexDeclarationCacheMetal m_VertexDeclarations;
    MetalFormatSetRegistry m_FormatSets;
    uint16_t m_FormatSetId = 0xFFFF;
    GpuProgram* m_Programs[kShaderStageCount] = {};
    GpuProgramParameters* m_Parameters[kShaderStageCount] = {};
    uint32_t m_BoundStages = 0;
    uint16_t m_FirstVertexBufferIndex = 0;
    BuiltinMatrixRecord m_BuiltinMatrices[kBuiltinSlotCount];
    std::shared_ptr<MTLRenderPipelineState> m_LastPipeline;
    // Lives as long as the device, whose thread may change: not in the per-thread temporary allocator.
    dynamic_array<uint8_t> m_PropertyStaging{kMemGfxDevice};

    std::map<uint32_t, BufferMetal*> m_ComputeBuffers;
    std::map<ComputePipelineKey, std::shared_ptr<MTLComputePipelineState>> m_ComputePipelines;
    ComputeProgramMetal* m_CurrentComputeProgram = nullptr;
    std::shared_ptr<MTLComputePipelineState> m_LastComputePipeline;
    std::weak_ptr<MTLComputeCommandEncoder> m_LastComputeEncoder;  // the encoder it was set on
    MetalScratchBuffer* m_FrameScratch = nullptr;          // owned
    MetalScratchBuffer* m_TessellationScratch = nullptr;   // owned
    MetalTextureBindings* m_TextureBindings = nullptr;     // owned
    std::vector<DelayedRelease> m_DelayedReleases;
    std::shared_ptr<CappedSemaphore> m_FrameSemaphore;     // completion handlers hold it too
    MTLRenderPassDescriptor m_PassDescriptor;
    RectInt m_AppliedViewport;
    const RenderPassSetup* m_RenderPass = nullptr;         // the common layer's, while a native pass runs
    void CountBufferUpload(const BufferMetal& buffer, uint64_t bytes);

    FixedBlockPool m_AsyncDataPool;
    BufferUploadCount m_BufferUploads[2] = {};
    MetalClearShaders* m_ClearShaders = nullptr;           // owned, made on the first clear in a pass
    float m_ClearColors[kMaxColorRenderTargets][4] = {};
    float m_ClearDepth = 0.0f;
    uint32_t m_ClearStencil = 0;
};

// Null when the shell has no Metal device; nothing is made then.
GfxDeviceMetal* CreateGfxDeviceMetal();
GfxDeviceMetal* GetGfxDeviceMetal();

// Calls the member inside an autorelease pool, so that what it autoreleases goes after it.
template <typename Target, typename Result, typename... Args>
Result RunWithAutoreleasePool(Target& target, Result (Target::*member)(Args...), Args... args)
{
    const size_t pool = AutoreleasePoolPush();
    if constexpr (std::is_void_v<Result>)
    {
        (target.*member)(args...);
        AutoreleasePoolPop(pool);
    }
    else
    {
        Result result = (target.*member)(args...);
        AutoreleasePoolPop(pool);
        return result;
    }
}
