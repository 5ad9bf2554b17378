/*
 * Declares the layer between the generic threadable device and the concrete Metal device. State
 * setters leave their values in protected fields, where a derived device can read them together
 * with the dirty flags when it prepares a draw. State objects come from two private caches,
 * reached through the Create functions and GetMetalDepthStencilState. Viewport and scissor calls
 * pass through virtual Apply functions, so the generic and stereo interfaces end in the same code.
 * The fields have no locking here, so one instance is meant for use by one thread at a time.
 */
#pragma once

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Stereo/ISinglePassStereoImpl.h"
#include "Runtime/GfxDevice/metal/State/MetalDepthStencil.h"
#include "Runtime/GfxDevice/metal/State/MetalStateCache.h"
#include "Runtime/GfxDevice/metal/State/MetalStateObjectCaches.h"

// A forward declaration is enough because the header only names the type inside shared_ptr and
// cache template arguments.
class MTLDepthStencilState;

// The Metal device's shared part: the state every Metal device keeps, and placeholder bodies for
// the operations that need the concrete device's caches and globals (buffers, texture uploads,
// present, flush, pixel reads, compute), which GfxDeviceMetal overrides. A bare base answers
// those with nothing, false or null; its buffer operations log that they cannot run from
// graphics jobs.
class GfxDeviceMetalBase : public GfxThreadableDevice, public ISinglePassStereoImpl
{
public:
    // Explicit, so a memory label is not silently converted into a device.
    explicit GfxDeviceMetalBase(MemLabelId label = kMemGfxDevice);
    ~GfxDeviceMetalBase() override;

    // Placeholders the concrete device overrides.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width, int32_t height,
        int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t storeValue) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mip, int32_t x, int32_t y,
        int32_t width, int32_t height, int32_t format) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceDataSize, int32_t faceSize,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t depth,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t height,
        int32_t elementCount, int32_t format, int32_t mipCount, uint32_t flags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t cubeCount,
        int32_t format, int32_t mipCount, uint32_t flags) override;
    void PresentFrame() override;
    void FlushCommands() override;
    void FinishRendering() override;
    // False means that no pixels were written to the destination.
    bool ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset) override;
    // A null handle is the base's answer, so creation has to be checked before a dispatch uses the
    // handle.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override;
    void DispatchComputeProgram(ComputeProgramHandle& program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle& program, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    // The base returns null and its EndBufferWrite does nothing, so a caller skips the write when
    // it gets null.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    DynamicVBO* CreateDynamicVBO() override;
    // Random-write targets: eight slots, each holding a texture or a buffer (setting one clears
    // the other); draws bind slots 0 to the highest index set.
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    // Takes an ID, not a buffer pointer; 0 is the value of a slot without a buffer.
    void SetRandomWriteTargetBuffer(int32_t index, uint32_t computeBufferID) override;
    void ClearRandomWriteTargets() override;
    // Tells whether a slot has been claimed since the last clear, not whether it still holds
    // something: setting an empty texture in slot 0 also makes this true.
    bool HasRandomWriteTargets() override { return m_RandomWriteHighest != -1; }
    // The mask wraps the index where the setters would reject it: 8 reads slot 0 and -1 reads slot
    // 7. It works because the table has eight entries, a power of two, and has to change together
    // with kRandomWriteTargetCount.
    TextureID GetRandomWriteTexture(int32_t index) const { return m_RandomWriteTextures[index & 7]; }
    uint32_t GetRandomWriteBuffer(int32_t index) const { return m_RandomWriteBuffers[index & 7]; }
    // An inclusive bound, or -1 for none. Slots below it may be empty: after setting 0 and 3 this
    // returns 3, while 1 and 2 hold neither a texture nor a buffer.
    int32_t GetRandomWriteHighest() const { return m_RandomWriteHighest; }
    // The Metal device's declaration (from graphics jobs' devices too).
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;

    // Shared bodies: state kept here until the passes and draws use it.
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    // The setters below compare the returned pointers by address, so pass the pointer on as it is;
    // a copy of the object would count as a change.
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override;
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override;
    // Blend state is part of the pipeline key; the others mark what the next draw applies again.
    void SetBlendState(const DeviceBlendState* state) override { m_BlendState = state; }
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    // The reference is stored beside the state instead of inside it, so one state object serves
    // draws with different references.
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    // Stores the value without raising a dirty flag, so code that depends on it has to read it
    // when it is needed.
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserWindingFlip(bool flip) override;
    void SetCullModeOverride(int32_t cullMode) override;
    // Raises the raster mark even when the value stays the same.
    void SetWireframe(bool enable) override;
    bool GetWireframe() override { return m_Wireframe; }
    void SetTransformWindingFlip(bool flip) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    // Goes through the virtual ApplyViewport, so a device that overrides that function changes
    // both entry points at once.
    void SetViewport(const RectInt& rect) override { ApplyViewport(rect); }
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    // Leaves the rectangle in place, so a later EnableScissor brings the same area back.
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    // Returns the rectangle in the target's orientation, after the flip made by ApplyScissorRect,
    // which can differ from the one passed to SetScissorRect.
    RectInt GetScissorRect() override { return m_ScissorRect; }
    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureParam* textures) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override { (void)properties; }
    // Answers false for every stage; the base does not track which shaders are bound.
    bool IsShaderActive(int32_t shaderStage) override { (void)shaderStage; return false; }
    // The pointer arrives by reference but is left unchanged, so the caller's surface stays set.
    void DiscardContents(RenderSurfaceBase*& surface) override { (void)surface; }
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    // Returns the pointer from the last render target setup; the surface remains owned by whoever
    // allocated it.
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return m_ActiveTargets.depth; }
    int32_t GetActiveRenderTargetCount() override { return m_ActiveTargets.colorCount; }
    int32_t GetRenderSurfaceRecordSize(bool color) override;
    // Release the result with DeallocRenderSurface, which uses the same memory label and concrete
    // type.
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // The base has nothing to wait for, so a frame may begin at once.
    bool IsReadyForFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void BeforeDrawCall() override {}
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    void* GetNativeGfxDevicePointer() override;
    // Names Metal programs; their pipeline states take the name as label.
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    int32_t GetFrameRateHint() override { return 0; }
    bool SetActiveDisplay(int32_t displayIndex) override { (void)displayIndex; return false; }

    // Metal-only operations, in their slot order; the stereo interface forwards to them.
    void ApplyViewport(const RectInt& rect) override;
    // Sets only the flag, so the rectangle stored last becomes active again.
    void EnableScissor() override { m_ScissorEnabled = true; }
    void ApplyScissorRect(const RectInt& rect) override;
    void ActivateEyeConstants(int32_t eye, bool eyeIndexOnly) override { (void)eye; (void)eyeIndexOnly; }
    void CreateStereoConstantBuffer(int32_t block, FastPropertyName name, uint32_t size, const void* data) override;
    void UpdateStereoConstantBuffer(int32_t block, const void* data) override { (void)block; (void)data; }
    void UpdateStereoConstantMatrix(int32_t block, uint32_t offset, const Matrix4x4f* matrix) override;
    void UpdateStereoConstantVector(int32_t block, uint32_t offset, const Vector4f* vector) override;
    // Empty in the base: it draws nothing and leaves the dirty flags raised.
    virtual void DrawBuffersImpl(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
        int32_t rangeCount, VertexDeclaration* declaration, int32_t largestVertexCount, bool doubleInstances) override;
    // Declaration order normally sets the virtual table layout, so removing or moving one of these
    // would shift the virtual functions that follow, including new ones in derived classes.
    virtual int32_t ReservedMetalOperationA() { return 0; }
    virtual int32_t ReservedMetalOperationB() { return 0; }
    virtual int32_t ReservedMetalOperationC() { return 0; }
    virtual int32_t ReservedMetalOperationD() { return 0; }

    // Refers to the live member, so its contents change with the next SetRenderTargetsImpl; copy
    // it to remember a setup.
    const GfxRenderTargetSetup& GetActiveRenderTargets() const { return m_ActiveTargets; }

    typedef MetalDepthStencilKey DepthStencilKey;
    // The Metal state for the key, made on the first request (null without a Metal device).
    const std::shared_ptr<MTLDepthStencilState>& GetMetalDepthStencilState(const DepthStencilKey& key);
    // Reports the depth-stencil cache's own count; the state objects in the other cache are not
    // included.
    uint32_t GetDepthStencilStateCount() const { return m_DepthStencilStates.GetCount(); }

protected:
    RectInt m_Viewport;
    // Holds the flipped form, valid for the colour target that was first when it was stored.
    RectInt m_ScissorRect;
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    // Separate from the user's flip; whoever works out the final winding has to consider both.
    bool m_TransformWindingFlip = false;
    bool m_Wireframe = false;
    // Starts true so that the first draw applies raster state even if no setter reported a change.
    // This class only raises the flag; lowering it is left to the code that applies the state.
    bool m_RasterDirty = true;
    // Covers depth and stencil together, so a change to either, or to the stencil reference alone,
    // causes the pair to be applied again. Winding and projection changes raise it too.
    bool m_DepthStencilDirty = true;
    // These four pointers are borrowed: nothing in this class deletes through them, and the
    // objects have to outlive their use here. Null means that none has been set.
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    // The surfaces are borrowed as well, so each must stay alive while it is part of the current
    // setup.
    GfxRenderTargetSetup m_ActiveTargets;
    uint32_t m_FramebufferFetchRemap[2] = {0x01234567, 0x01234567};
    // Sizes both tables and bounds the setters; the getters' mask relies on this value being
    // eight.
    enum { kRandomWriteTargetCount = 8 };
    // A default TextureID marks a slot without a texture. The buffer table beside it uses the same
    // index, and a claim resets both entries.
    TextureID m_RandomWriteTextures[kRandomWriteTargetCount];
    uint32_t m_RandomWriteBuffers[kRandomWriteTargetCount] = {};
    // Starts at -1 because 0 is a valid slot and would read as one target already set.
    int32_t m_RandomWriteHighest = -1;

private:
    // False (logged) for an index outside the table; otherwise the slot is emptied for a new target.
    bool ClaimRandomWriteSlot(int32_t index);

    // Held by value, so each device has its own cache object, which is destroyed with the device.
    // Being private, it is reached by derived classes through the Create functions.
    MetalStateObjectCaches m_StateObjects;
    // Looked up by key contents, unlike the setters, which go by address.
    MetalStateCache<DepthStencilKey, MTLDepthStencilState> m_DepthStencilStates;
};
