#pragma once

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// A device for tests: it accepts every call, draws nothing and records each call as one line of
// text ("PresentFrame -1"), so that tests can see what the engine asked of the device. Its valid state, recovery answer and present mode are
// set from outside.
class GfxDeviceNull : public GfxDevice
{
public:
    // A device that runs the player for long keeps no record of its calls.
    explicit GfxDeviceNull(bool recordCalls = true);
    ~GfxDeviceNull() override;

    bool IsValidState() override;
    bool HandleInvalidState() override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void BeginFrame() override;
    void EndFrame() override;
    void SetActiveDisplay(int32_t displayIndex) override;
    void SetStereoActiveEye(StereoscopicEye eye) override;
    void CleanupEndOfFrameJobs() override;
    bool ShouldAdvanceFrame() override;
    void CompletePendingJobFences() override;
    void DynamicVBONewFrame(uint32_t frameNumber) override;
    void PresentFrame(int32_t displayIndex) override;
    void SetInvertProjectionMatrix(bool enable) override;
    GfxPresentMode GetPresentMode() override;
    void ResetFrameStats() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void PushPixelMatrices(float width, float height) override;
    void PopMatrices() override;
    void ImmediateBeginQuads() override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoord(float u, float v) override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateEnd() override;
    void SetTransformWindingFlip(bool flip) override;
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    DynamicVBO* CreateDynamicVBO() override;
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    void OnThreadOwnerChanged(ThreadId thread) override;

    // The bytes a buffer of this device holds (its description's size).
    static const uint8_t* GetBufferData(const GfxBuffer* buffer);
    // Every set-up that reached SetRenderTargetsImpl, in order.
    const dynamic_array<GfxRenderTargetSetup>& GetBoundRenderTargets() const { return m_BoundRenderTargets; }
    int32_t GetLiveBufferCount() const { return m_LiveBuffers; }

    // What the device answers from now on.
    void SetValidState(bool valid) { m_ValidState = valid; }
    // Whether a recovery attempt makes the device valid again.
    void SetRecoverySucceeds(bool succeeds) { m_RecoverySucceeds = succeeds; }
    void SetPresentMode(GfxPresentMode mode) { m_PresentMode = mode; }
    void SetAdvancesFrame(bool advances) { m_AdvancesFrame = advances; }

    // One line per call, in order; queries are recorded too.
    const dynamic_array<core::string>& GetCalls() const { return m_Calls; }
    // How many recorded lines equal call.
    int32_t CountCalls(const char* call) const;
    void ClearCalls() { m_Calls.clear_dealloc(); }

private:
    void Record(const core::string& call)
    {
        if (m_RecordCalls)
            m_Calls.push_back(call);
    }

    dynamic_array<core::string> m_Calls;
    dynamic_array<GfxRenderTargetSetup> m_BoundRenderTargets;
    int32_t m_LiveBuffers = 0;
    bool m_SRGBWrite = false;
    bool m_RecordCalls;
    bool m_ValidState = true;
    bool m_RecoverySucceeds = true;
    bool m_AdvancesFrame = true;
    GfxPresentMode m_PresentMode = kPresentAfterDraw;
};
