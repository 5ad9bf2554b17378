#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Stereo/ISinglePassStereoImpl.h"
#include "Runtime/GfxDevice/Vertices/VertexDeclaration.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/GfxDevice/opengles/GLStateCache.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"

class BufferGLES;
class ConstantBuffersGLES;
class DataBufferGLES;
class GLContextMap;
class GLFramebufferSet;
struct GLTextureRecord;
class ImageReference;
class GlslGpuProgramGLES;
class GpuProgramParameters;
struct GlslParameterTargets;
struct RenderSurfaceGLES;

// State objects of the device. Each begins with its description, so equal descriptions find the
// same stored object and pointer equality means equal state.
struct DeviceDepthStateGLES : DeviceDepthState
{
    GLenum compareFunction;
};

struct DeviceStencilStateGLES : DeviceStencilState
{
    GLStencilStateGL gl;
};

struct DeviceBlendStateGLES : DeviceBlendState
{
    GLBlendStateGL gl;
};

// Orders state objects by the bytes of their descriptions.
template<class State>
struct StateDescLess
{
    bool operator()(const State& a, const State& b) const
    {
        return std::memcmp(&a.sourceState, &b.sourceState, sizeof(a.sourceState)) < 0;
    }
};

template<class State>
using GLStateObjectSet = std::set<State, StateDescLess<State>, stl_allocator<State, kMemGfxDevice> >;

// A vertex layout as the draw path binds it: the channel layout it was made for. It holds no GL
// object.
class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsInfo& channels) : VertexDeclaration(channels), m_Channels(channels) {}

    const VertexChannelsInfo& GetChannels() const { return m_Channels; }

private:
    VertexChannelsInfo m_Channels;
};

// The device's declarations, one per layout; it destroys them when cleared.
class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override { DestroyAll(); }

    // Forgets every layout and destroys its declaration.
    void DestroyAll();

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

private:
    dynamic_array<VertexDeclaration*> m_Created{kMemGfxDevice};
};

// One built-in matrix uniform of the current program.
struct BuiltinMatrixUniformGLES
{
    int32_t location = -1;           // -1 when the program lacks it
    bool isVectorArray = false;      // declared as four vectors instead of a matrix
};

enum BuiltinMatrixUniformIndexGLES
{
    kBuiltinUniformObjectToWorld,
    kBuiltinUniformWorldToObject,
    kBuiltinUniformMatrixV,
    kBuiltinUniformMatrixInvV,
    kBuiltinUniformProjection,
    kBuiltinUniformMatrixVP,
    kBuiltinUniformCount
};

enum
{
    kRandomWriteTargetCountGLES = 8,
    kMemoryBarrierKindCountGLES = 13,
    kMaxVertexStreamsGLES = 8,
    kSharedCounterBufferSize = 1024,
    kSharedCounterSlotCount = kSharedCounterBufferSize / 4,
};

// What the state objects may use on the context.
struct GLStateFeaturesGLES
{
    bool hasMinMaxBlending = false;
    bool hasAdvancedBlending = false;
    bool hasCoherentAdvancedBlending = false;
    bool hasDepthClamp = false;
    bool hasCoverageBufferBit = false;
};

// The OpenGL ES (and desktop OpenGL core) graphics device: turns device operations into GL calls
// through its API layer, which filters calls whose value is already set. Owned by one thread at a
// time; nothing here is locked.
class GfxDeviceGLES : public GfxThreadableDevice, public ISinglePassStereoImpl
{
public:
    explicit GfxDeviceGLES(MemLabelId label = kMemGfxDevice);
    ~GfxDeviceGLES() override;

    // State objects, viewport, scissor, clears and plug-in events.
    void InvalidateState() override;
    void BeginPluginEvent() override;
    void EndPluginEvent() override;
    int32_t GetDeviceLevel() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override { (void)enable; }
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override;
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override { (void)enable; }
    bool GetSRGBWrite() override { return false; }
    void SetUserWindingFlip(bool flip) override;
    void SetCullModeOverride(int32_t cullMode) override;
    void SetWireframe(bool enable) override { (void)enable; }
    bool GetWireframe() override { return false; }
    void SetTransformWindingFlip(bool flip) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override { return m_ScissorRect; }
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;

    // Matrices, textures, programs and their parameters.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetTextures(int32_t shaderStage, int32_t count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShadersThreadable(GpuProgram* program, GpuProgramParameters* parameters, const uint8_t* preparedValues) override;
    bool IsShaderActive(int32_t shaderStage) override;
    // GLSL texts that failed to build once are not compiled again: the pass's stages share one
    // combined text, and the compiler's message is printed once.
    GpuProgram* CreateGpuProgram(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferData(uint64_t cbKey, const void* data, size_t size) override;
    void RemapConstantBuffers(const uint64_t* fromKeys, const uint64_t* toKeys, size_t count, int32_t instanceCount) override;

    // Buffers, vertex layouts and draws.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount,
        const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, VertexDeclaration* declaration,
        int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    void DrawNullGeometryIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t baseVertex) override;
    void DrawNullGeometryIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    void BeforeDrawCall() override;
    void AfterDrawCall() override;
    DynamicVBO* CreateDynamicVBO() override;

    // GPU skinning through transform feedback; without the capability no pose buffer is made.
    GPUSkinPoseBuffer* AllocGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, MatrixArrayJobOutput* pose) override;
    void SkinOnGPU(const VertexStreamSource* streams, int32_t streamCount, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination,
        int32_t vertexCount, int32_t bonesPerVertex, VertexDeclaration* skinLayout, uint32_t channelFlags, bool lastThisFrame) override;

    // The stored object equal to the given one but for its write masks, depth writes or stencil
    // write mask.
    const DeviceBlendStateGLES* BlendStateWithWriteMask(const DeviceBlendStateGLES* state, uint8_t writeMask);
    const DeviceDepthStateGLES* DepthStateWithWrite(const DeviceDepthStateGLES* state);
    const DeviceStencilStateGLES* StencilStateWithWriteMask(const DeviceStencilStateGLES* state, uint8_t writeMask);
    // Applies a blend object for that many active colour targets.
    void ApplyBlendState(const DeviceBlendStateGLES* state, int32_t activeTargets);
    void ApplyDepthState(const DeviceDepthStateGLES* state);
    // The clear of the current framebuffer set; flags: 1 colour, 2 depth, 4 stencil.
    void ClearImpl(uint32_t flags, const float color[4], float depth, int32_t stencil);
    // The default objects and the cleared sampler, random-write and barrier tables.
    void InitStateCache();
    // One draw of every range with the range's own instance count; the stereo paths reach it too.
    // doubleInstances sends twice the instances (two for none) while the statistics count the given ones.
    void DrawBuffersImpl(GfxBuffer* indexBuffer, int32_t indexSize, const DrawBuffersRange* ranges, int32_t rangeCount,
        const VertexStreamSource* streams, int32_t streamCount, const VertexChannelsInfo* channels, bool doubleInstances);

    // Single-pass stereo: per-eye variants of constant buffers, the stereo constant blocks, and
    // the viewport, scissor and draw that the stereo state reaches the device through.
    void RegisterStereoConstantBuffer(FastPropertyName left, FastPropertyName right, FastPropertyName shared, size_t size) override;
    void ApplyViewport(const RectInt& rect) override;
    void EnableScissor() override;
    void ApplyScissorRect(const RectInt& rect) override;
    void ActivateEyeConstants(int32_t eye, bool eyeIndexOnly) override;
    void CreateStereoConstantBuffer(int32_t block, FastPropertyName name, uint32_t size, const void* data) override;
    void UpdateStereoConstantBuffer(int32_t block, const void* data) override;
    void UpdateStereoConstantMatrix(int32_t block, uint32_t offset, const Matrix4x4f* matrix) override;
    void UpdateStereoConstantVector(int32_t block, uint32_t offset, const Vector4f* vector) override;
    void DrawBuffersImpl(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
        int32_t rangeCount, VertexDeclaration* declaration, int32_t largestVertexCount, bool doubleInstances) override;
    ConstantBuffersGLES* GetConstantBuffers() { return m_ConstantBuffers; }

    // Creation, native contexts and thread ownership.
    bool Init(int32_t level);
    // Makes a native context current for the device (1: the master context).
    void SetActiveContext(void* context) override;
    bool HandleInvalidState() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    GLContextMap* GetContextMap() { return m_ContextMap; }

    // Render surfaces, render targets, textures, read-back and frame control.
    int32_t GetRenderSurfaceRecordSize(bool color) override;
    void EnsureResolveTextureID(RenderSurfaceBase* surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previous) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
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
    void GenerateRenderSurfaceMips(RenderSurfaceBase* surface) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount,
        TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount, int32_t x, int32_t y,
        int32_t width, int32_t height, TextureID destination, int32_t destinationElement, int32_t destinationMip,
        int32_t destinationMipCount, int32_t destinationX, int32_t destinationY) override;
    bool ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY) override;
    void UpdateTextureFromPluginCallback(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) override;
    // Sparse textures: the tile size packed as width in the low and height in the high 32 bits
    // (1 x 1, with nothing made, where the context has no sparse textures); mipCount arrives in
    // the flags. A tile update commits and uploads a tile, or releases it without data.
    uint64_t AllocateTextureStorage(TextureID texture, int32_t width, int32_t height, int32_t format, uint32_t mipCount) override;
    void UploadTextureSubRegion(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data, size_t size, uint32_t flags) override;
    // Draws into the back-left (0) or back-right (1) buffer of the default framebuffer.
    void SetActiveBackBufferEye(int32_t eye) override;
    // The end of a target: its attachments are discarded, whichever framebuffer is bound.
    void ResetBackBufferBinding(int32_t value) override;
    bool IsReadyForFrame() override { return true; }
    bool IsValidState() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void FlushCommands() override;
    void FinishRendering() override;
    // The stored record of the id, or a new empty one stored under it; null for id 0 and for an
    // id out of range, which is reported by both the look-up and the store.
    GLTextureRecord* GetOrCreateTextureRecord(TextureID texture);
    // Mipmaps regenerated after rendering into a surface (flags 0x80 and 0x2).
    void FlushPendingMipGeneration();
    void RemoveFromMipGeneration(RenderSurfaceBase* surface);
    int32_t GetPendingMipGenerationCount() const { return int32_t(m_PendingMipGeneration.size()); }

    // Compute, random-write targets and memory barriers.
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, uint32_t computeBufferID) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() override { return m_RandomWriteHighestIndex != -1; }
    // Random-write buffer contents from and to the CPU; size 0 is the whole buffer.
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    // Kernel constant buffers; the handles carry compute-buffer ids (null without compute).
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferHandle* out) override;
    void DestroyComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers) override;
    void UpdateComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers, uint32_t dirtyMask, const void* data,
        const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints) override;
    void ResolveComputeProgramResources(ComputeProgramHandle& program, ComputeKernelParameters& kernel, ComputeConstantBufferTable& constantBuffers,
        dynamic_array<ComputeParameterDesc>& values, bool update) override;
    // Sets one loose uniform of the kernel; excess data is dropped with a warning, too little
    // sets nothing and is reported.
    void SetComputeUniform(ComputeProgramHandle& program, const ComputeParameterDesc& parameter, size_t size, const void* data) override;
    // Binds the kernel's textures, storage buffers and random-write targets.
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void DispatchComputeProgram(ComputeProgramHandle& program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle& program, uint32_t argumentsBufferID, uint32_t argumentsOffset) override;
    // Issues the kind's barrier when something was written (stamp) after its last one.
    void EnsureMemoryBarrier(uint64_t stamp, int32_t kind);
    // Issues the pending barriers the next operation depends on, in one call; before every draw
    // and dispatch.
    void FlushPendingBarriers();
    void SetNextOperationBarrierMask(GLbitfield mask) { m_NextOperationBarrierMask = mask; }
    void AddPendingBarriers(GLbitfield bits) { m_PendingBarriers |= bits; }
    // Binds the texture on the image unit for writing; an sRGB texture through its linear view.
    void BindImageTexture(TextureID texture, int32_t unit);
    // Binds a buffer shaders read or write. bindingWord: a storage binding point; with bit 31 its
    // texture-buffer view on texture unit (word & 0xFFFF), with bit 30 alone the view on image
    // unit (word & 0x3FFFFFFF); 0x7FFFFFFF binds no storage. counterWord: the atomic-counter
    // binding (low 16 bits) and the byte offset of the counter's slot in the shared counter
    // buffer (high 16 bits); a negative half means no counter. willWrite stamps the buffer as
    // written by the coming operation.
    void BindRandomWriteBuffer(BufferGLES* buffer, uint32_t bindingWord, int32_t counterWord, bool markUsed, bool willWrite);
    // Append/consume counters.
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset) override;
    // The buffer whose counter lives in a slot of the shared counter buffer; null for none.
    const BufferGLES* GetCounterSlotOwner(int32_t slot) const { return slot >= 0 && slot < kSharedCounterSlotCount ? m_CounterSlotOwners[slot] : nullptr; }
    const DataBufferGLES* GetSharedCounters() const { return m_SharedCounters; }
    // Binds every random-write target up to the highest index; before each draw and dispatch.
    void BindRandomWriteTargets();
    GLbitfield GetPendingBarriers() const { return m_PendingBarriers; }
    uint64_t GetBarrierCounter() const { return m_BarrierCounter; }
    uint64_t GetLastBarrierStamp(int32_t kind) const { return m_LastBarrierStamps[kind]; }
    int32_t GetRandomWriteHighestIndex() const { return m_RandomWriteHighestIndex; }

    GLApiLayer& GetApi() { return m_Api; }
    GLStateCache& GetTextureUnits() { return m_TextureUnits; }
    // The framebuffers of the current context; null before a context is made current.
    GLFramebufferSet* GetFramebufferSet() { return m_FramebufferSet; }
    // A surface record over GL objects the device does not own is about to be freed: no cached
    // framebuffer or target of any context keeps it; its GL objects stay.
    void ForgetRenderSurface(RenderSurfaceBase* surface);
    const DeviceDepthStateGLES* GetCurrentDepthState() const { return m_CurrentDepth; }
    const DeviceBlendStateGLES* GetCurrentBlendState() const { return m_CurrentBlend; }
    const DeviceStencilStateGLES* GetCurrentStencilState() const { return m_CurrentStencil; }
    const DeviceRasterState* GetCurrentRasterState() const { return m_CurrentRaster; }
    const DeviceDepthStateGLES* GetDefaultDepthState() const { return m_DefaultDepth; }
    const DeviceBlendStateGLES* GetDefaultBlendState() const { return m_DefaultBlend; }
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_CurrentProgram; }
    // Uploads of buffer contents since the device was made: [0] vertex and other data, [1] indices.
    struct BufferUploadCount { uint32_t count; uint64_t bytes; };
    const BufferUploadCount& GetBufferUploads(int32_t kind) const { return m_BufferUploads[kind & 1]; }
    // The random-write buffer registered under the id; null for 0 and unknown ids.
    BufferGLES* FindBufferById(uint32_t bufferID) const;

protected:
    GLContextMap* m_ContextMap = nullptr;                   // owned; made by Init
    GLApiLayer m_Api;
    GLStateCache m_TextureUnits;                            // texture units and sampler objects
    GLFramebufferSet* m_FramebufferSet = nullptr;           // the current context's; not owned

    // The device's record of the GL state it set.
    ConstantBuffersGLES* m_ConstantBuffers = nullptr;       // owned
    const DeviceDepthStateGLES* m_CurrentDepth = nullptr;
    const DeviceStencilStateGLES* m_CurrentStencil = nullptr;
    const DeviceBlendStateGLES* m_CurrentBlend = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    int32_t m_CurrentStencilRef = 0;
    bool m_OddNegativeScale = false;
    bool m_ScissorEnabled = false;
    bool m_WorldMatrixChanged = true;
    GLuint m_BuiltinMatricesProgram = 0;  // the GL program the built-in matrices were last uploaded to
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    GLStateObjectSet<DeviceDepthStateGLES> m_DepthStates;
    GLStateObjectSet<DeviceStencilStateGLES> m_StencilStates;
    GLStateObjectSet<DeviceBlendStateGLES> m_BlendStates;
    GLStateObjectSet<DeviceRasterState> m_RasterStates;
    const DeviceDepthStateGLES* m_DefaultDepth = nullptr;   // compares always, no writes
    const DeviceBlendStateGLES* m_DefaultBlend = nullptr;   // writes no colour

    // Random-write targets and memory barriers.
    TextureID m_RandomWriteImages[kRandomWriteTargetCountGLES] = {};
    BufferGLES* m_RandomWriteBuffers[kRandomWriteTargetCountGLES] = {};
    int32_t m_RandomWriteHighestIndex = -1;                 // -1 when none is set
    uint64_t m_LastBarrierStamps[kMemoryBarrierKindCountGLES] = {};
    uint64_t m_BarrierCounter = 1;
    GLbitfield m_PendingBarriers = 0;
    GLbitfield m_NextOperationBarrierMask = 0;

    VertexDeclarationCacheGLES m_VertexDeclarations;

    typedef std::map<uint32_t, BufferGLES*, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, BufferGLES*>, kMemGfxDevice> > BufferIdMap;
    BufferIdMap m_BuffersById;                              // random-write buffers by buffer id
    typedef std::map<uint32_t, DataBufferGLES*, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, DataBufferGLES*>, kMemGfxDevice> > KernelConstantBufferMap;
    KernelConstantBufferMap m_KernelConstantBuffers;
    DataBufferGLES* m_SharedCounters = nullptr;             // made on first use; 256 four-byte slots
    BufferGLES* m_CounterSlotOwners[kSharedCounterSlotCount] = {};

    dynamic_array<RenderSurfaceGLES*> m_PendingMipGeneration{kMemDynamicArray};

    // Program binding.
    GlslGpuProgramGLES* m_CurrentProgram = nullptr;
    GpuProgramParameters* m_CurrentParameters = nullptr;
    uint32_t m_ApplyCounter = 0;                            // passed to the program on each apply
    BuiltinMatrixUniformGLES m_BuiltinUniforms[kBuiltinUniformCount];

    int32_t m_ContextLevel = 0;                             // the level in force after detection

private:
    void BeginShutdown();
    void EndShutdown();
    // No framebuffer or target of any context keeps the surface; releaseObjects deletes its GL
    // objects too.
    void DropRenderSurface(RenderSurfaceBase* surface, bool releaseObjects);
    // The stored object equal to the given one.
    template<class State> static const State* Intern(GLStateObjectSet<State>& set, const State& state);
    void DetectStateFeatures();
    // Forgets the current objects and applies the defaults of the descriptions.
    void TakeDefaultStateObjects();
    void SendBlendTarget(int32_t target, const DeviceBlendStateGLES& next, const DeviceBlendStateGLES* previous, bool resendAll, bool perTarget);
    void SendColorMask(int32_t target, uint8_t mask, bool perTarget);
    void ApplyFrontFace();
    GlslParameterTargets ParameterTargets();
    void UploadBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix);
    // Points the attributes the current program reads at the streams.
    void BindAttributesForDraw(const VertexChannelsInfo& channels, const VertexStreamSource* streams, int32_t streamCount,
        int32_t firstVertex, int32_t defaultStreamVertexCount);
    void CheckGeometryTopology(int32_t topology);
    void MarkDrawBuffersUsed(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount);
    void CountBufferUpload(const BufferGLES& buffer, uint64_t bytes);
    // Drops the buffer from the id map and the random-write targets, frees its counter slot and
    // deletes its texture-buffer view.
    void ForgetRandomWriteBuffer(BufferGLES& buffer);
    void BindTextureBufferView(BufferGLES& buffer, uint32_t bindingWord);
    void BindBufferCounter(BufferGLES& buffer, int32_t counterWord);
    DataBufferGLES* EnsureSharedCounters();
    void ReleaseBufferCounterAndView(BufferGLES& buffer);
    void ReleaseSharedCounters();
    // The counter word of the current parameter set's buffer at that binding; -1 for none.
    int32_t RandomWriteCounterWord(int32_t binding) const;

    GLStateFeaturesGLES m_StateFeatures;
    dynamic_array<uint8_t> m_PropertyStaging{kMemGfxDevice};
    BufferUploadCount m_BufferUploads[2] = {};
    int32_t m_ConstantBufferCount = 0;
    int32_t m_StereoBlockBuffers[2] = {-1, -1};   // constant-buffer list index of each stereo block
    bool m_ReportedTopologyMismatch = false;
    // 128-bit hashes of the GLSL texts that did not build on this device.
    std::set<std::pair<uint64_t, uint64_t>, std::less<>, stl_allocator<std::pair<uint64_t, uint64_t>, kMemGfxDevice> > m_FailedGlslSources;
};

// The device for a renderer code (8, 11, 17), or null.
GfxDevice* CreateGfxDeviceGLES(int32_t renderer);
// The context level a renderer code asks for; renderer 11 follows the shell's API code.
int32_t ChooseGLESContextLevel(int32_t renderer, int32_t shellAPI);
// The level requested of the device that exists, and its state cache; set by Init.
int32_t GetCurrentGLESContextLevel();
GLStateCache* GetCurrentGLStateCache();
