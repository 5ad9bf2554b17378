#pragma once

#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

class GfxDeviceWorker;
class ThreadedDisplayList;
class ThreadedStreamBuffer;

// The device rendering code talks to when the threading mode is not direct. It sits in front of
// the real device and either calls it at once (pass-through: no render thread, or the calling
// thread owns the real device) or writes the call as a command that the render thread performs
// later. It answers on the calling thread whatever callers query back (viewport, scissor, active
// targets, flags) and hands out its own records for objects the render thread makes later.
// Used by one thread at a time; it takes no lock of its own.
class GfxDeviceClient : public GfxDevice
{
public:
    // What the client returns for a state object: the description, then the real object (null
    // until the render thread has made it). Records live until the client is destroyed.
    template<class Desc, class Real>
    struct ClientStateRecord
    {
        Desc desc;
        const Real* realState = nullptr;
    };
    // The surface record handed out for every surface; its head is a RenderSurfaceBase with
    // isClientRecord set.
    struct ClientSurfaceRecord : RenderSurfaceBase
    {
        RenderSurfaceBase* realSurface = nullptr;   // the real device's record, null until made
        int32_t wrapperValue = 0;
        int32_t usageMark = 0;                      // 0 none, 1 cleared, 2 drawn to, 3 replaced while marked
    };
    // The write a BeginBufferWrite opened on the client; all zero when none is open.
    struct BufferWriteRecord
    {
        void* memory = nullptr;
        size_t offset = 0;
        size_t size = 0;
    };

    // threaded: a render thread replays the stream (modes 2 to 4); otherwise every call passes
    // through. The real device is bound afterwards with SetRealDevice.
    GfxDeviceClient(bool threaded, int32_t streamSize = kGfxStreamSize);
    // With a render thread, tells it to leave its loop and waits for it. The real device is not
    // touched.
    ~GfxDeviceClient() override;

    // destroyWithClient: the client destroys the published real device once its render thread
    // has ended (the device made by CreateGfxDevice).
    void SetRealDevice(GfxDevice* device, bool destroyWithClient = false);
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    // The stream the render thread reads; null without one.
    ThreadedStreamBuffer* GetThreadedStream() const { return m_Stream; }
    // Where recorded commands go now: the render thread's stream or the open recording.
    ThreadedStreamBuffer* GetCurrentStream() const { return m_Writer.GetStream(); }
    // Binds the stage programs with values the caller prepared for them (one blob, offsets per
    // stage), for a real device that takes prepared values.
    void SetShadersPrepared(GpuProgram* const programs[kShaderStageCount], GpuProgramParameters* const parameters[kShaderStageCount],
        const uint8_t* values, const size_t offsets[kShaderStageCount], size_t totalSize);
    static RenderSurfaceBase* GetRealSurface(RenderSurfaceBase* surface);
    // The real state object behind a client state record; null for null.
    template<class Record>
    static auto RealStateOf(const void* state) { return state != nullptr ? static_cast<const Record*>(state)->realState : nullptr; }
    // Copies the client record's description into its real record before the real device makes
    // the surface; null when there is no real record.
    static RenderSurfaceBase* PrepareRealSurface(ClientSurfaceRecord& record);
    // The render thread's form, for a queued create or alias command: copies the description the
    // command carries, since the client goes on changing its record. The client's record is the
    // client's alone: the render thread only reads its real record and resolve link.
    static RenderSurfaceBase* PrepareQueuedRealSurface(ClientSurfaceRecord& record, const RenderSurfaceBase& queued);
    // Replaces the client records of a set-up by their real records, each real record resolving
    // into its client's resolve target; an entry without a real record becomes the real back
    // buffer of its kind.
    static void TranslateTargets(GfxDevice& realDevice, GfxRenderTargetSetup& setup);
    // A target size as drawn: a dynamically scaled surface's size times the scale, rounded up.
    static int32_t ScaleTargetSize(const RenderSurfaceBase& surface, int32_t size, float scale);
    void SetLastCPUFenceForTest(uint32_t fence) { m_LastCPUFence = fence; }

    // Until EndRecording the calls are written into a display list instead of being performed.
    // One recording at a time: false, with an error, while one is open.
    bool BeginRecording();
    // Ends the recording and performs it once. The list (one reference, the caller's) comes back
    // unless a recorded call cannot be performed again (texture uploads, program destruction,
    // calls the client makes on the real device itself): then out is null and the result false.
    bool EndRecording(ThreadedDisplayList** out);
    bool IsRecording() const { return m_RecordingDepth != 0; }
    // Performs a list with the values its patches fetch from properties (null acts as an empty
    // sheet): queued for the render thread, or patched and replayed here without one.
    // Afterwards the client's active stages and stencil reference are the list's. A call made
    // while recording makes that recording one that cannot be kept.
    void CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* properties = nullptr);
    // Binds the stage programs, gathering each stage's values from the sheets on the calling
    // thread. While recording, the values go straight into the recording with a patch for every
    // value that a later call must fetch again; a texture found nowhere makes the recording one
    // that cannot be kept.
    void SetShadersFromSheets(GpuProgram* const programs[kShaderStageCount], GpuProgramParameters* const parameters[kShaderStageCount],
        const ShaderPropertySheet* properties, const ShaderPropertySheet* globals);

    void InvalidateState() override;
    // The stereo mode and eyes, projection inversion, winding flip, cull override and depth bias
    // that the record changes reach the real device too.
    void RestoreState(const GfxDeviceState& state) override;
    // From another device: its state as RestoreState takes it, its sRGB writes, and no bound
    // targets. Nothing from the client itself.
    void CopyStateFrom(GfxDevice& other) override;
    void BeginPluginEvent() override {}
    void EndPluginEvent() override {}
    int32_t GetDeviceLevel() override;
    void SetMaxBufferedFrames(int32_t frames) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;

    const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override;
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetStencilRef(int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserWindingFlip(bool flip) override;
    void SetCullModeOverride(int32_t cullMode) override;
    void SetWireframe(bool enable) override;
    bool GetWireframe() override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetTransformWindingFlip(bool flip) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_ScissorState == 1; }
    RectInt GetScissorRect() override { return m_ScissorRect; }

    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    GpuProgram* CreateGpuProgram(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params) override;
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override;
    bool IsShaderActive(int32_t shaderStage) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferData(uint64_t cbKey, const void* data, size_t size) override;

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    GfxBuffer* GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount) override;
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount,
        const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override;
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;

    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
    int32_t GetActiveRenderTargetWidth() override;
    int32_t GetActiveRenderTargetHeight() override;
    bool IsActiveRenderTargetBackBuffer() override;
    int32_t GetRenderSurfaceRecordSize(bool color) override { (void)color; return int32_t(sizeof(ClientSurfaceRecord)); }
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    bool IsRenderTargetSizeSupported(int32_t width, int32_t height) override;
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;

    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width, int32_t height,
        int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t storeValue) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mip, int32_t x, int32_t y,
        int32_t width, int32_t height, int32_t format) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceDataSize, int32_t faceSize,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t depth,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void DeleteTexture(TextureID texture) override;

    bool IsReadyForFrame() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override { PresentFrameForEye(-1); }
    void PresentFrameForEye(int32_t eye) override;
    // Waits, at most milliseconds, for the render thread to have performed the present written
    // last, so that its frame is on the screen (a frame presents once); true when it has, when no
    // present is pending or without a render thread. False when the time ran out: the present
    // stays pending, and the next BeginFrame waits for it as ever.
    bool WaitForPresent(uint32_t milliseconds);
    void BeginDynamicVBOFrame(uint32_t frame) override;
    bool IsValidState() override;
    void FlushCommands() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    bool ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void BeforeDrawCall() override;
    bool IsPresentSupported() override;
    bool NeedsFrameSync() override { return m_NeedsFrameSync; }
    bool IsFramePresented() override { return true; }
    DynamicVBO* CreateDynamicVBO() override;

    // Stereo, samplers, constant-buffer maps, immediate mode, statistics and GPU events (GfxDeviceClientState.cpp).
    void PlatformHook() override;
    void SetStereoMatrix(int32_t eye, int32_t matrixKind, const Matrix4x4f& matrix) override;
    void UpdateStereoViewProjection(int32_t eye) override;
    void SetStereoActiveEyes(int32_t eyeMask) override;
    void SaveStereoConstants() override;
    void RestoreStereoConstants() override;
    void SetStereoViewport(int32_t eye, const RectInt& rect) override;
    void SetStereoScissorRects(const RectInt rects[2]) override;
    void RegisterStereoConstantBuffer(FastPropertyName left, FastPropertyName right, FastPropertyName shared, size_t size) override;
    void SetSamplers(int32_t shaderStage, int32_t count, const uint64_t* bindings) override;
    void SetShaderPropertiesShared(ShaderPropertySheet* properties) override;
    void DestroySubProgram(Tintrix::SubProgram* subProgram) override;
    void RemapConstantBuffers(const uint64_t* fromKeys, const uint64_t* toKeys, size_t count, int32_t instanceCount) override;
    void AllocateConstantBufferUpdates(void** out, const uint64_t* keys, const size_t* sizes, size_t count) override;
    void ScheduleConstantBufferUpdates(JobFence& fence, void** data, const uint64_t* keys, const size_t* sizes, size_t count) override;
    void SetDynamicResolutionHint(const GfxDynamicResolutionHint* hint) override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t primitive, uint32_t channels) override;
    void ImmediateEnd() override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetActiveBackBufferEye(int32_t eye) override;
    void ResetBackBufferBinding(int32_t value) override;
    void SetSinglePassStereo(int32_t mode) override;
    void SetStereoEyeForVR(int32_t first, int32_t second) override;
    void SetGPUEventInfo(int32_t value) override;
    void BeginGPUEvent(GfxGPUFenceRecord* record, int32_t value) override;
    void EndGPUEvent(GfxGPUFenceRecord* record, int32_t value) override;
    // The stream sleep hooks of the two sides: the time each thread spends blocked on the stream
    // (clock ticks, one process-wide accumulator per side), which the frame statistics leave out.
    static void MainThreadWaitHook(bool waiting);
    static void RenderThreadWaitHook(bool waiting);
    static uint64_t GetStreamWaitTicks(bool renderThread);
    static void ResetStreamWaitTicks(bool renderThread);

    // Geometry jobs, dynamic batching, skinning, instanced and indirect draws (GfxDeviceClientGeometry.cpp).
    // With a render thread these go to it even while the calling thread holds the real device,
    // except the instanced and procedural draws, which follow the serialize flag.
    // The handle is one of the client's own; the render thread ends the real device's slot.
    void EndGeometryJob(uint32_t handle) override;
    void EndGeometryJobFrame() override;
    void ScheduleGeometryJobs(GfxGeometryJobFunc job, const GeometryJobInstruction* instructions, int32_t count) override;
    void ScheduleBufferFillJobs(GfxGeometryJobFunc job, GfxBufferFillCompletion completion, const BufferFillJobInstruction* instructions, int32_t count) override;
    // With a render thread the chunk comes back without memory, holding a handle of the client's
    // dynamic geometry that the real chunk shares; the records are filled on the render thread.
    void ScheduleDynamicVBOGeometryJobs(JobForEachFunction job, JobCompletionFunction jobCompletion, GfxBufferFillCompletion fenceCallback,
        DynamicVBOGeometryJobRecord* records, int32_t count, int32_t primitive, DynamicVBOChunkHandle* chunk) override;
    // The vertex and index data are read on the render thread; callers keep them until then.
    void BeginDynamicBatching(uint32_t renderFlags, uint32_t channels, uint32_t stride, VertexDeclaration* declaration,
        int32_t vertexCount, int32_t indexCount, int32_t topology) override;
    void DynamicBatchMesh(const Matrix4x4f& objectToWorld, const void* vertexData, int32_t firstVertex, int32_t vertexCount,
        const uint16_t* indices, int32_t indexCount, uint64_t packedChannels, uint64_t packedStrides) override;
    // Afterwards the client's world matrix is the identity the real device drew an open batch with.
    void EndDynamicBatching(uint32_t transformFlags) override;
    void IncrementSetPassCalls() override;
    // With a render thread the reference is dropped there, after the commands before it.
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    void ReleaseSharedTextureData(SharedTextureData* data) override;
    void ReleaseThreadSharedObject(GfxThreadSharedRecord* object) override;
    GPUSkinPoseBuffer* AllocGPUSkinPoseBuffer() override;
    void InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, MatrixArrayJobOutput* pose) override;
    void SkinOnGPU(const VertexStreamSource* streams, int32_t streamCount, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination,
        int32_t vertexCount, int32_t bonesPerVertex, VertexDeclaration* skinLayout, uint32_t channelFlags, bool lastThisFrame) override;
    void UpdateComputeSkinPoseBuffer(GfxBuffer* boneBuffer, MatrixArrayJobOutput* pose) override;
    // The batch's lists are read on the render thread; callers keep them until then.
    void DrawInstancedBatch(const GfxInstancedBatch& batch) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, VertexDeclaration* declaration,
        int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    void DrawNullGeometryIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    void DrawNullGeometryIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t baseVertex) override;
    void DrawNullGeometryIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;

    // Surface options, texture uploads and copies, pixel reads, names, displays and async uploads (GfxDeviceClientSurface.cpp).
    void SetRenderSurfaceOptionA(RenderSurfaceBase* surface, bool enable) override;
    void SetRenderSurfaceOptionB(RenderSurfaceBase* surface, bool enable) override;
    void SetRenderSurfaceSamplingA(RenderSurfaceBase* surface, int32_t first, int32_t second, bool flag, float value) override;
    void SetRenderSurfaceSamplingB(RenderSurfaceBase* surface, bool kind, int32_t first, int32_t second, bool flag, float value) override;
    void UpdateDynamicScaleSurface(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    // The client record's description goes into its real record before the real call.
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previous) override;
    void ResolveDepthSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // Afterwards the client's back-buffer records describe colour and depth (their real records stay).
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void SetRenderSurfaceLoadFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    void GenerateRenderSurfaceMips(RenderSurfaceBase* surface) override;
    // Copies the description, wrapper value and usage mark, never the real record.
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void RegisterNativeTexture(TextureID id, void* nativeTexture, int32_t flags) override;
    void UnregisterNativeTexture(TextureID id) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t height,
        int32_t elementCount, int32_t format, int32_t mipCount, uint32_t flags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t cubeCount,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    uint64_t AllocateTextureStorage(TextureID texture, int32_t width, int32_t height, int32_t format, uint32_t flags) override;
    void UploadTextureSubRegion(TextureID texture, int32_t x, int32_t y, int32_t z, const uint8_t* data, size_t size, uint32_t flags) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount,
        TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount, int32_t x, int32_t y,
        int32_t width, int32_t height, TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount,
        int32_t destinationX, int32_t destinationY) override;
    // Waits for the render thread, which then points the back-buffer records at the context's surfaces.
    void SetActiveContext(void* context) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    // True; the back-buffer records then stand for the display's surfaces.
    bool SetActiveDisplay(int32_t displayIndex) override;
    void AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB) override;
    void SyncAsyncResourceUpload(AsyncUploadRequest* request, void* data, int32_t value) override;
    // Client records standing for surfaces made outside the device; never recorded.
    RenderSurfaceBase* AllocRenderSurfaceWrapper() override;
    void InitRenderSurfaceWrapper(RenderSurfaceBase*& wrapper, RenderSurfaceBase* real, int32_t value) override;
    void FreeRenderSurfaceWrapper(RenderSurfaceBase*& wrapper) override;
    // The slot holding the real record a call gets: a client record's realSurface, else the
    // surface itself.
    static RenderSurfaceBase*& RealSurfaceSlot(RenderSurfaceBase*& surface);
    // PrepareRealSurface for any surface: null stays null and a real record is its own.
    static RenderSurfaceBase* PrepareRealSurfaceOf(RenderSurfaceBase* surface);
    static RenderSurfaceBase* PrepareQueuedRealSurfaceOf(RenderSurfaceBase* surface, const RenderSurfaceBase& queued);
    // Points the back-buffer records at the real device's present back-buffer surfaces.
    static void AdoptBackBuffers(GfxDevice& realDevice, RenderSurfaceBase* color, RenderSurfaceBase* depth);

    // Plug-in events, compute, readback, random-write targets and native render passes (GfxDeviceClientCompute.cpp).
    // What the client hands out for a compute program: the real program, stored once made.
    struct alignas(16) ComputeProgramCell
    {
        ComputeProgramHandle program = nullptr;
    };
    // What the client hands out for a compute constant buffer: the real buffer, stored once
    // made, and the size it was asked for.
    struct alignas(16) ComputeConstantBufferCell
    {
        ComputeBufferHandle buffer = nullptr;
        int32_t size = 0;
    };
    enum { kMaxComputeConstantBuffersPerCall = 16 };
    // Makes the real buffers of the cells (null cells are skipped), at most 16 per real call.
    static void CreateRealConstantBuffers(GfxDevice& realDevice, int32_t count, ComputeConstantBufferCell* const* cells);
    // Frees the cells (null ones are skipped) and destroys their real buffers, at most 16 per real call.
    static void DestroyRealConstantBuffers(GfxDevice& realDevice, int32_t count, ComputeConstantBufferCell* const* cells);
    // Replaces each attachment's client record by its real record, which resolves into the real
    // record of the client's resolve target; one without a real record becomes the real back
    // buffer of its kind.
    static void TranslateRenderPass(GfxDevice& realDevice, RenderPassSetup& setup);

    void ExecutePluginEventAndData(GfxPluginEventAndDataCallback callback, int32_t eventId, void* data, size_t size) override;
    void UpdateTextureFromPluginEvent(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record) override;
    void UpdateTextureFromPluginCallback(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record) override;
    void SendDeviceEventToPlugins(int32_t eventType) override;
    void ExecutePluginEvent(GfxPluginEventCallback callback, int32_t eventId) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    // Waits for the render thread, which writes into destination.
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset) override;
    // Returns a ThreadedAsyncReadbackData whose status the calling thread polls.
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequestDesc* request) override;
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, uint32_t computeBufferID) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() override;
    // Returns a ComputeProgramCell; a recording that makes a program cannot be kept.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    // Waits for the render thread, which fills the caller's records.
    void ResolveComputeProgramResources(ComputeProgramHandle& program, ComputeKernelParameters& kernel, ComputeConstantBufferTable& constantBuffers,
        dynamic_array<ComputeParameterDesc>& values, bool update) override;
    // out receives ComputeConstantBufferCell records.
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferHandle* out) override;
    // Zeroes the caller's array of cells.
    void DestroyComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers) override;
    // At most 16 buffers per call.
    void UpdateComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers, uint32_t dirtyMask, const void* data,
        const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void PrepareComputeDispatch(ComputeProgramHandle& program) override;
    void DispatchComputeProgram(ComputeProgramHandle& program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle& program, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    // Without native render passes in the capabilities, the subpasses are bound as render targets
    // on the client itself.
    void BeginRenderPassImpl(const RenderPassSetup& setup) override;
    void NextSubPassImpl() override;
    void EndRenderPassImpl() override;

private:
    template<class Desc, class Real>
    struct DescLess
    {
        bool operator()(const Desc& a, const Desc& b) const { return memcmp(&a, &b, sizeof(Desc)) < 0; }
    };
    template<class Desc, class Real>
    using StateMap = std::map<Desc, ClientStateRecord<Desc, Real>, DescLess<Desc, Real>>;
    // Where the context of the present recording depth writes and what it remembers.
    struct RecordContext
    {
        ThreadedStreamBuffer* stream = nullptr;
        ValuePatchLists patchLists;      // filled while recording, copied into the list
        bool notRecordable = false;
        bool shadersSet = false;
        bool stageActive[kShaderStageCount] = {};
        int32_t stencilRef = 0;
    };

    // Calls on the real device that have no command of their own: directly when not serializing,
    // otherwise while the calling thread holds the real device, after everything recorded before.
    template<class Call>
    auto WithRealDevice(Call&& call)
    {
        struct Ownership
        {
            GfxDeviceClient& client;
            bool taken;
            ~Ownership() { if (taken) client.ReleaseThreadOwnership(); }
        } ownership{ *this, m_Serialize && m_Threaded };
        MarkNotRecordable();
        if (ownership.taken)
            AcquireThreadOwnership();
        return call(*m_RealDevice);
    }
    template<class Desc, class Real>
    const Real* CreateState(StateMap<Desc, Real>& map, const Desc& desc, GfxCommand command, const Real* (GfxDevice::*create)(const Desc&));
    void WriteCommandAndPublish(GfxCommand command);
    // The first performance of a recording, with the values as recorded.
    void PerformRecorded(ThreadedDisplayList& list);
    void TakeListState(const ThreadedDisplayList& list);
    void MarkStagesSet(GpuProgram* const programs[kShaderStageCount]);
    void WriteShaderPrograms(GpuProgram* const programs[kShaderStageCount], GpuProgramParameters* const parameters[kShaderStageCount]);
    // A command on the render thread's own stream that waits until it has been performed.
    void SendAndWait(GfxCommand command);
    // Calls that cannot be replayed refuse the recording they happen in.
    void MarkNotRecordable() { m_Context->notRecordable |= m_RecordingDepth != 0; }
    // The current subpass of the render pass in progress, null outside one.
    const RenderPassSetup::SubPass* GetActiveSubPass() const;
    RenderSurfaceBase* GetPassAttachmentSurface(int32_t attachment) const;
    void MarkReplacedTargets(const GfxRenderTargetSetup& setup);
    void CheckTargetDimensions(const GfxRenderTargetSetup& setup);
    bool CreateRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format, GfxCommand command, bool color);
    ClientSurfaceRecord* MakeSurfaceRecord(bool color, MemLabelId label);
    void ResetMatrices();
    // A command naming one object; one whose replay would drop a reference, delete or reuse
    // per-call memory again refuses the recording it is written into.
    void WriteObjectCommand(GfxCommand command, const void* object, bool replayable, bool publish);
    // Class B commands are written whenever a render thread exists or a recording is open.
    bool WritesClassB() const { return m_Serialize || m_Threaded; }
    // A command that waits carries a cell in the caller's frame and so is never replayed: it
    // refuses an open recording and goes to the render thread's own stream. False when the
    // calling thread calls the real device itself instead (no render thread, or it owns the device).
    bool BeginWaitingCommand();
    void PublishAndWait(GfxCommandWriter& writer);
    void WriteSurfaceCommand(GfxCommand command, const RenderSurfaceBase* surface);
    // An upload's command, record and payload; nothing, with an error, when data is missing.
    template<class Record>
    void WriteUpload(const char* operation, GfxCommand command, const Record& record, const void* data, size_t size, bool byReference);
    void WriteObjectName(GfxCommand command, const void* object, const char* name);
    // A command that returns a result goes to the render thread's own stream, also inside a
    // recording, which then cannot be kept; false when the real device is to answer at once.
    bool WaitsOnRenderThread();
    void WriteRenderPass(const RenderPassSetup& setup);
    void WriteComputeCell(GfxCommand command, const void* cell);
    // A plug-in texture update carries a copy of the record: the caller's may not outlive the call.
    void WritePluginTextureUpdate(GfxCommand command, GfxPluginEventAndDataCallback callback, const GfxTextureUpdateRecord& record);

    GfxDeviceWorker* m_Worker = nullptr;   // owned; its thread runs only when threaded
    GfxDevice* m_RealDevice = nullptr;     // not owned
    bool m_DestroyRealDevice = false;
    bool m_Threaded;
    bool m_Serialize;                      // class S operations are recorded
    ThreadedStreamBuffer* m_Stream = nullptr;   // owned; the render thread's, null without one
    GfxCommandWriter m_Writer;
    StateMap<BlendStateDesc, DeviceBlendState> m_BlendStates;
    StateMap<DepthStateDesc, DeviceDepthState> m_DepthStates;
    StateMap<StencilStateDesc, DeviceStencilState> m_StencilStates;
    StateMap<RasterStateDesc, DeviceRasterState> m_RasterStates;
    RectInt m_Viewport = {};
    RectInt m_ScissorRect = {};
    int32_t m_ScissorState = -1;           // -1 unknown, 0 off, 1 on
    RecordContext m_Contexts[2];
    RecordContext* m_Context = &m_Contexts[0];
    ThreadedStreamBuffer* m_RecordingStream = nullptr;   // owned; growable
    int32_t m_RecordingDepth = 0;
    ClientSurfaceRecord* m_ActiveColorSurfaces[kMaxColorRenderTargets] = {};
    ClientSurfaceRecord* m_ActiveDepthSurface = nullptr;
    int32_t m_ActiveColorCount = 1;
    int32_t m_ThreadOwnershipCount = 0;
    uint32_t m_LastCPUFence = 0;           // 0 is never a fence
    bool m_NeedsFrameSync = false;
    uint32_t m_PresentCount = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_DynamicBatchRecorded = false;   // a BeginDynamicBatching was written and not yet ended
    bool m_RandomWriteTargetsSet = false;
};
