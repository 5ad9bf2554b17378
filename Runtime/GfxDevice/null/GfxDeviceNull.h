#pragma once

#include <atomic>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/Mutex.h"

// A buffer of the null device: the description, then its bytes.
struct NullBuffer : GfxBuffer
{
    uint8_t* data = nullptr;
};

// A device for tests: it accepts every call, draws nothing and records each call as one line of
// text ("SetActiveDisplay 0"), so that tests can see what the engine asked of the device. Its
// valid state, recovery answer and present mode are set from outside.
class GfxDeviceNull : public GfxDevice
{
public:
    // A device that runs the player for long keeps no record of its calls.
    explicit GfxDeviceNull(bool recordCalls = true);
    ~GfxDeviceNull() override;

    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override;
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override;
    void SetBlendState(const DeviceBlendState* state) override { (void)state; }
    void SetRasterState(const DeviceRasterState* state) override { (void)state; }
    void SetDepthState(const DeviceDepthState* state) override { (void)state; }
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override { (void)state; (void)stencilRef; }
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserWindingFlip(bool flip) override { m_UserWindingFlip = flip; }
    void SetCullModeOverride(int32_t cullMode) override { m_CullModeOverride = cullMode; }
    void SetWireframe(bool enable) override { m_Wireframe = enable; }
    bool GetWireframe() override { return m_Wireframe; }
    void SetTransformWindingFlip(bool flip) override;
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override { m_ScissorRect = rect; m_ScissorEnabled = true; }
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override { return m_ScissorRect; }
    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureParam* textures) override { (void)shaderStage; (void)count; (void)textures; }
    void SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params) override { (void)texture; (void)params; }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override { (void)properties; }
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override;
    // Answers as set by SetShadersActive: a null device draws as if every stage had a program.
    bool IsShaderActive(int32_t shaderStage) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override { (void)buffer; (void)bytesWritten; }
    void DeleteBuffer(GfxBuffer* buffer) override;
    void EndGeometryJobFrame() override;
    void SyncPendingGfxJobs() override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase*& surface) override { (void)surface; }
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return m_ActiveTargets.depth; }
    int32_t GetActiveRenderTargetCount() override { return m_ActiveTargets.colorCount; }
    int32_t GetRenderSurfaceRecordSize(bool color) override { (void)color; return static_cast<int32_t>(sizeof(RenderSurfaceBase)); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override { (void)surface; (void)format; return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override { (void)surface; (void)depthFormat; return true; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override { (void)surface; }
    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width, int32_t height,
        int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t storeValue) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mip, int32_t x, int32_t y,
        int32_t width, int32_t height, int32_t format) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceDataSize, int32_t faceSize,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t depth,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t cubeCount,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void DeleteTexture(TextureID texture) override { (void)texture; }
    bool IsReadyForFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void BeginDynamicVBOFrame(uint32_t frame) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override {}
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t primitive, uint32_t channels) override;
    void ImmediateEnd() override;
    bool ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void BeforeDrawCall() override {}
    void ResetFrameStats() override;
    void SetActiveBackBufferEye(int32_t eye) override;
    bool SetActiveDisplay(int32_t displayIndex) override;
    void OnThreadOwnerChanged(ThreadId thread) override;
    DynamicVBO* CreateDynamicVBO() override;
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;

    // The bytes a buffer of this device holds (its description's size).
    static const uint8_t* GetBufferData(const GfxBuffer* buffer);
    // Every set-up that reached SetRenderTargetsImpl, in order.
    const dynamic_array<GfxRenderTargetSetup>& GetBoundRenderTargets() const { return m_BoundRenderTargets; }
    int32_t GetLiveBufferCount() const { return m_LiveBuffers.load(); }

    // What the device answers from now on.
    void SetValidState(bool valid) { m_ValidState = valid; }
    // Whether a recovery attempt makes the device valid again.
    void SetRecoverySucceeds(bool succeeds) { m_RecoverySucceeds = succeeds; }
    void SetPresentMode(GfxPresentMode mode) { m_PresentMode = mode; }
    // Whether finishing a frame advances the device's jobs and dynamic geometry.
    void SetAdvancesFrame(bool advances) { m_AdvancesFrame = advances; }
    void SetShadersActive(bool active) { m_ShadersActive = active; }

    // One line per call, in order; queries are recorded too. Buffers are made and deleted on the
    // calling thread while a render thread drives the rest, so the log takes calls from any
    // thread; read it once they have returned.
    const dynamic_array<core::string>& GetCalls() const { return m_Calls; }
    // How many recorded lines equal call.
    int32_t CountCalls(const char* call) const;
    void ClearCalls()
    {
        ScopedMutexLock lock(m_CallsMutex);
        m_Calls.clear_dealloc();
    }

private:
    void Record(const core::string& call)
    {
        if (!m_RecordCalls)
            return;
        ScopedMutexLock lock(m_CallsMutex);
        m_Calls.push_back(call);
    }

    mutable Mutex m_CallsMutex;
    dynamic_array<core::string> m_Calls;
    dynamic_array<GfxRenderTargetSetup> m_BoundRenderTargets;
    std::atomic<int32_t> m_LiveBuffers { 0 };
    bool m_SRGBWrite = false;
    bool m_RecordCalls;
    bool m_ValidState = true;
    bool m_RecoverySucceeds = true;
    bool m_ShadersActive = true;
    bool m_Wireframe = false;
    bool m_ScissorEnabled = false;
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    GfxRenderTargetSetup m_ActiveTargets;
    // State objects made so far, one per distinct description.
    dynamic_array<DeviceBlendState*> m_BlendStates;
    dynamic_array<DeviceDepthState*> m_DepthStates;
    dynamic_array<DeviceStencilState*> m_StencilStates;
    dynamic_array<DeviceRasterState*> m_RasterStates;
};
