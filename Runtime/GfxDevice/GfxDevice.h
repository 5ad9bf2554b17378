#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationLRU.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Threads/ThreadUtility.h"

struct ColorRGBAf;
class DynamicVBO;
class GpuProgram;
class ShaderPropertySheet;
class Texture;
class VertexDeclaration;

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

// The interface of a graphics back end, with the state every device shares: built-in matrices
// and parameters, render-target and render-pass validation, texture ids and shared index
// buffers. Operations a back end does not support answer with a neutral value. Main thread
// only; a threaded device records these calls into its command stream.
class GfxDevice
{
public:
    explicit GfxDevice(MemLabelId label = kMemGfxDevice);
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Forgets cached API state so the next state calls apply in full; keeps matrices, viewport
    // and render targets.
    virtual void InvalidateState();
    virtual int32_t GetDeviceLevel() { return 0; }
    virtual void SetMaxBufferedFrames(int32_t frames) { m_MaxBufferedFrames = frames; }

    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable);
    bool GetInvertProjectionMatrix() const { return m_InvertProjection; }

    virtual void SetStencilRef(int32_t stencilRef) { m_StencilRef = stencilRef; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;

    // Matrices. SetProjectionMatrix does not update the view-projection: callers follow it with
    // UpdateViewProjectionMatrix.
    virtual void SetWorldMatrixAndTransformFlags(const Matrix4x4f& matrix, uint32_t transformFlags);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual void UpdateViewProjectionMatrix();
    virtual void SetStereoActiveEyes(int32_t eyeMask);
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

    // Binds the stage programs (indexed by shader stage) and their parameter values.
    virtual void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) = 0;

    // Buffers. An index buffer's stride is its index size.
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) = 0;
    virtual void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    virtual void DeleteBuffer(GfxBuffer* buffer) = 0;

    // The back end's declaration for a vertex layout, from its declaration cache.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) { (void)channels; return nullptr; }

    // Vertex data for the channels a mesh lacks: kind 0 sixteen bytes per vertex, kind 1 a normal
    // and a tangent; grown to the next power of two of vertices when more are asked for, unless
    // the capabilities fix them. Null for other kinds.
    virtual GfxBuffer* GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount);

    virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;
    virtual void ResolveDepthSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) { (void)source; (void)destination; }
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }

    virtual TextureID CreateTextureID();
    // Returns the id to the pool; 0 is ignored, ids below the pool's first are refused.
    virtual void FreeTextureID(TextureID id);

    // Stores the native object of a texture id in the shared table, or clears it.
    virtual void RegisterNativeTexture(TextureID id, void* nativeTexture, int32_t flags);
    virtual void UnregisterNativeTexture(TextureID id);

    virtual bool IsReadyForFrame() { return true; }
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    bool IsInsideFrame() const { return m_InsideFrame; }

    virtual void SetActiveDisplay(int32_t displayIndex) { (void)displayIndex; }
    virtual void SetStereoActiveEye(StereoscopicEye eye) { (void)eye; }
    // 0 none, 1 side by side, 2 instancing, 3 multiview.
    virtual void SetSinglePassStereo(int32_t mode) { m_SinglePassStereoMode = mode; }

    // End of a rendered frame: job clean-up first, then, when the device says the frame
    // advances, its pending fences and its dynamic vertex buffer.
    virtual void CleanupEndOfFrameJobs() {}
    virtual bool ShouldAdvanceFrame() { return true; }
    virtual void CompletePendingJobFences() {}
    virtual void DynamicVBONewFrame(uint32_t frameNumber) { (void)frameNumber; }

    // Shows the rendered frame; -1 presents on every display.
    virtual void PresentFrame(int32_t displayIndex) { (void)displayIndex; }
    virtual GfxPresentMode GetPresentMode() { return kPresentAfterDraw; }
    virtual bool IsValidState() { return true; }
    // Tries to bring back a lost device.
    virtual bool HandleInvalidState() { return true; }
    virtual void ResetFrameStats() {}

    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void GetGlobalDepthBias(float* bias, float* slopeBias);

    // Pixel-space drawing for overlays: the matrices are saved, replaced by a projection of
    // `width` by `height` pixels with the origin at the lower left, and restored.
    virtual void PushPixelMatrices(float width, float height) { (void)width; (void)height; }
    virtual void PopMatrices() {}

    // Immediate-mode drawing of quads: four vertices per quad between begin and end, each
    // vertex taking the colour and texture coordinate set before it.
    virtual void ImmediateBeginQuads() {}
    virtual void ImmediateColor(float r, float g, float b, float a) { (void)r; (void)g; (void)b; (void)a; }
    virtual void ImmediateTexCoord(float u, float v) { (void)u; (void)v; }
    virtual void ImmediateVertex(float x, float y, float z) { (void)x; (void)y; (void)z; }
    virtual void ImmediateEnd() {}

    // The thread that may now call this device directly.
    virtual void OnThreadOwnerChanged(ThreadId thread) { (void)thread; }

    virtual void SaveState(GfxDeviceState& state);
    virtual void RestoreState(const GfxDeviceState& state);
    virtual void CopyStateFrom(GfxDevice& other);

    // A new dynamic-geometry object of the back end.
    virtual DynamicVBO* CreateDynamicVBO() = 0;
    // Binds validated render targets.
    virtual void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) = 0;
    virtual void BeginRenderPassImpl(const RenderPassSetup& setup);
    virtual void NextSubPassImpl();
    virtual void EndRenderPassImpl();

    // Front ends that validate, log what they refuse, and then call the operations above.
    void SetRenderTargets(const GfxRenderTargetSetup& setup);
    void BeginRenderPass(const RenderPassSetup& setup);
    void NextSubPass();
    void EndRenderPass();
    int32_t GetCurrentSubPass() const { return m_CurrentSubPass; }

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

    bool GetBuiltinParamsChanged() const { return m_BuiltinParams.changed != 0; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParams; }
    uint32_t GetTransformChanged() const { return m_TransformChanged; }
    void ClearTransformChanged() { m_TransformChanged = 0; }
    bool GetStateChanged() const { return m_StateChanged; }
    int32_t GetActiveCubeFace() const { return m_ActiveCubeFace; }
    int32_t GetActiveMipLevel() const { return m_ActiveMipLevel; }
    int32_t GetActiveDepthSlice() const { return m_ActiveDepthSlice; }
    int32_t GetRenderer() const { return m_Renderer; }
    int32_t GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    bool IsThreadable() const { return m_IsThreadable; }
    int32_t GetSinglePassStereoMode() const { return m_SinglePassStereoMode; }

protected:
    // Deletes the default vertex buffers and the shared quad index buffers through DeleteBuffer; a back end calls it from its
    // own destructor, while its buffer operations still exist.
    void DestroyBuiltinParamValues();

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

private:
    bool ValidateRenderPass(const RenderPassSetup& setup) const;

    int32_t m_CurrentSubPass = -1;     // -1 outside a render pass
    RenderPassSetup m_Pass;
    dynamic_array<SubPassActions> m_SubPassActions;
    std::atomic<DynamicVBO*> m_DynamicVBO = nullptr;
    dynamic_array<TextureID> m_RegisteredTextureIDs;
    VertexDeclarationLRU m_VertexDeclarationLRUs[4];
};

// A device that may run on the render thread: shader passes reach it with prepared bindings,
// never through SetShadersMainThread.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemLabelId label = kMemGfxDevice) : GfxDevice(label) { m_IsThreadable = true; }

    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override;
    // Called with false by device creation while the main thread owns the device, and with
    // true by the render thread when it starts.
    virtual void AfterDeviceCreated(bool onRenderThread) { (void)onRenderThread; }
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
// Empty when this device can run the engine; otherwise the text shown to the user.
const char* CheckGPUSupport();
