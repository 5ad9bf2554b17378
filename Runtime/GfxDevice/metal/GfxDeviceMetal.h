#pragma once

#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "Platform/Metal/AutoreleasePool.h"
#include "Platform/Metal/MTLRenderPass.h"
#include "Runtime/GfxDevice/metal/CappedSemaphore.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"

class MetalScratchBuffer;
class MetalTextureBindings;
class MTLObject;
class MTLRenderCommandEncoder;
struct BufferMetal;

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
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    // The compute buffer of the id, or null.
    BufferMetal* FindComputeBuffer(uint32_t bufferId) const;
    // Dynamic geometry from the frame scratch buffer.
    DynamicVBO* CreateDynamicVBO() override;

    // Steps of BeginMetalFrame that need the device: the surfaces become the back buffer, bound
    // with load action clear; per-frame memory starts its frame; delayed releases run.
    void BeginFrameInto(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // Keeps the object alive until the GPU has completed the current frame.
    void ReleaseWhenGPUDone(std::shared_ptr<const MTLObject> object);
    // Releases what the GPU is done with; unless forced, only on frames divisible by 10.
    void RunDelayedReleases(bool force);
    size_t GetDelayedReleaseCount() const { return m_DelayedReleases.size(); }

    MetalScratchBuffer& GetFrameScratchBuffer() { return *m_FrameScratch; }
    MetalScratchBuffer& GetTessellationScratchBuffer() { return *m_TessellationScratch; }
    CappedSemaphore& GetFrameSemaphore() { return *m_FrameSemaphore; }

private:
    static void FlushFrameScratch(void* device);
    static void EndOfEncoder(void* device);
    static void BeforeEndOfEncoder(void* device, MTLRenderCommandEncoder& encoder);
    void SetRenderTargetsMetal(const GfxRenderTargetSetup& setup);
    // A clear inside the open pass: the built-in clear program's quad.
    void DrawClearQuad(uint32_t clearFlags, const ColorRGBAf& color);

    struct DelayedRelease
    {
        std::shared_ptr<const MTLObject> object;
        uint32_t frame;
    };

    std::map<uint32_t, BufferMetal*> m_ComputeBuffers;
    MetalScratchBuffer* m_FrameScratch = nullptr;          // owned
    MetalScratchBuffer* m_TessellationScratch = nullptr;   // owned
    MetalTextureBindings* m_TextureBindings = nullptr;     // owned
    std::vector<DelayedRelease> m_DelayedReleases;
    std::shared_ptr<CappedSemaphore> m_FrameSemaphore;     // completion handlers hold it too
    MTLRenderPassDescriptor m_PassDescriptor;
    RectInt m_AppliedViewport;
    const RenderPassSetup* m_RenderPass = nullptr;         // the common layer's, while a native pass runs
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
