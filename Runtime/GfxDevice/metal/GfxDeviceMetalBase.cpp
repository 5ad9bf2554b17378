/*
 * Stores the render state handed to a Metal device and notes what has changed, without encoding
 * any draw itself. Setters write fields and raise m_RasterDirty, m_DepthStencilDirty or
 * m_StateChanged, while the descriptor calls ask this device's own caches for the state objects.
 * Both random-write setters go through one bounds check and slot reset. Scissor rectangles are
 * converted against the current first colour target, so the targets have to be set before the
 * scissor. Vertex declarations and dynamic vertex buffers are requested from the global Metal
 * device.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Platform/Metal/MTLDepthStencil.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/Logging/LogSystem.h"

// Virtual calls made in this body stop at this class, because a derived device is not constructed
// yet; setup that depends on a derived override belongs in the derived constructor.
GfxDeviceMetalBase::GfxDeviceMetalBase(MemLabelId label)
    : GfxThreadableDevice(label)
{
    InvalidateState();
    ResetFrameStats();
    m_Renderer = kGfxRendererMetal;
    SetMaxBufferedFrames(4);
    m_DepthResolveDefault = 2;
    // Written straight to the fields; m_RasterDirty already starts true, so the first draw picks
    // the values up without a setter call.
    m_GlobalDepthBias = m_GlobalSlopeDepthBias = 0.0f;
    m_UserWindingFlip = false;
    m_StateChanged = true;
    // No ordinary reference equals -1, so the first SetStencilState with a reference such as 0
    // marks depth-stencil dirty even when its state pointer is null.
    m_StencilRef = -1;
}

GfxDeviceMetalBase::~GfxDeviceMetalBase() = default;

void GfxDeviceMetalBase::Clear(uint32_t, const ColorRGBAf&, float, uint32_t) {}
void GfxDeviceMetalBase::SetTextureParams(TextureID, const GfxTextureSamplingParams&) {}
void GfxDeviceMetalBase::ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) {}
void GfxDeviceMetalBase::ResolveDepthSurface(RenderSurfaceBase*, RenderSurfaceBase*) {}
void GfxDeviceMetalBase::UploadTexture2D(TextureID, int32_t, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) {}
void GfxDeviceMetalBase::UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void GfxDeviceMetalBase::UploadTextureCube(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void GfxDeviceMetalBase::UploadTexture3D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void GfxDeviceMetalBase::DeleteTexture(TextureID) {}
void GfxDeviceMetalBase::UploadTexture2DArray(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void GfxDeviceMetalBase::UploadTextureCubeArray(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void GfxDeviceMetalBase::PresentFrame() {}
void GfxDeviceMetalBase::FlushCommands() {}
void GfxDeviceMetalBase::FinishRendering() {}
// The output memory is left untouched, so the result has to be checked before the pixels are read.
bool GfxDeviceMetalBase::ReadScreenPixels(int32_t, int32_t, int32_t, int32_t, uint8_t*) { return false; }
bool GfxDeviceMetalBase::ReadPixels(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
bool GfxDeviceMetalBase::ClaimRandomWriteSlot(int32_t index)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and fails like
    // 8 does, while 0 to 7 pass.
    if (uint32_t(index) >= kRandomWriteTargetCount)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Random write target index out of bounds");
        return false;
    }
    // The mark only rises here: claiming slot 5 and then slot 2 leaves it at 5. Storing an empty
    // target in slot 5 does not lower it either; ClearRandomWriteTargets does that.
    m_RandomWriteHighest = std::max(m_RandomWriteHighest, index);
    // Both kinds are emptied before the caller stores its own, so replacing a texture with a
    // buffer leaves no old texture in the slot.
    m_RandomWriteTextures[index] = TextureID();
    m_RandomWriteBuffers[index] = 0;
    return true;
}

void GfxDeviceMetalBase::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    if (ClaimRandomWriteSlot(index))
        m_RandomWriteTextures[index] = texture;
}

void GfxDeviceMetalBase::SetRandomWriteTargetBuffer(int32_t index, uint32_t computeBufferID)
{
    if (ClaimRandomWriteSlot(index))
        m_RandomWriteBuffers[index] = computeBufferID;
}

// Empties both tables and puts the mark back to -1, which is what makes HasRandomWriteTargets
// answer false again. Resetting the mark alone would leave old targets readable through the
// getters.
void GfxDeviceMetalBase::ClearRandomWriteTargets()
{
    std::fill(std::begin(m_RandomWriteTextures), std::end(m_RandomWriteTextures), TextureID());
    std::fill(std::begin(m_RandomWriteBuffers), std::end(m_RandomWriteBuffers), 0u);
    m_RandomWriteHighest = -1;
}

void GfxDeviceMetalBase::SetComputeBufferData(GfxBuffer*, const void*, size_t, size_t) {}
void GfxDeviceMetalBase::GetComputeBufferData(GfxBuffer*, void*, size_t, size_t) {}
void GfxDeviceMetalBase::CopyComputeBufferCount(GfxBuffer*, GfxBuffer*, uint32_t) {}
ComputeProgramHandle GfxDeviceMetalBase::CreateComputeProgram(const uint8_t*, size_t, const char*) { return nullptr; }
void GfxDeviceMetalBase::DispatchComputeProgram(ComputeProgramHandle&, uint32_t, uint32_t, uint32_t) {}
void GfxDeviceMetalBase::DispatchComputeProgramIndirect(ComputeProgramHandle&, uint32_t, uint32_t) {}
void GfxDeviceMetalBase::UpdateBuffer(GfxBuffer*, const void*, uint32_t) {}
// Null means there is no memory to write to, so callers must test the pointer before filling it.
void* GfxDeviceMetalBase::BeginBufferWrite(GfxBuffer*, size_t, size_t) { return nullptr; }
void GfxDeviceMetalBase::EndBufferWrite(GfxBuffer*, size_t) {}

GfxBuffer* GfxDeviceMetalBase::CreateBuffer(const GfxBufferDesc&)
{
    LogFormatted(kLogModeError, 0, __LINE__, "Can't allocate buffers from graphics jobs");
    return nullptr;
}

void GfxDeviceMetalBase::InitializeBuffer(GfxBuffer*, const void*, uint32_t)
{
    LogFormatted(kLogModeError, 0, __LINE__, "Can't initialize buffers from graphics jobs");
}

void GfxDeviceMetalBase::DeleteBuffer(GfxBuffer*)
{
    LogFormatted(kLogModeError, 0, __LINE__, "Can't delete buffers from graphics jobs");
}

// Forwards to the global Metal device. The comparison with this stops endless recursion when the
// global device is this very object and the virtual call would land here again. Null comes back in
// that case and when there is no device.
DynamicVBO* GfxDeviceMetalBase::CreateDynamicVBO()
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    return device != nullptr && device != this ? device->CreateDynamicVBO() : nullptr;
}

// Uses the same guard as CreateDynamicVBO: the global device answers unless it is absent or is
// this object, and both of those give null.
VertexDeclaration* GfxDeviceMetalBase::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    return device != nullptr && device != this ? device->GetVertexDeclaration(channels) : nullptr;
}

const DeviceBlendState* GfxDeviceMetalBase::CreateBlendState(const BlendStateDesc& desc)
{
    return m_StateObjects.GetBlendState(desc);
}

const DeviceDepthState* GfxDeviceMetalBase::CreateDepthState(const DepthStateDesc& desc)
{
    return m_StateObjects.GetDepthState(desc);
}

const DeviceStencilState* GfxDeviceMetalBase::CreateStencilState(const StencilStateDesc& desc)
{
    return m_StateObjects.GetStencilState(desc);
}

const DeviceRasterState* GfxDeviceMetalBase::CreateRasterState(const RasterStateDesc& desc)
{
    return m_StateObjects.GetRasterState(desc);
}

const std::shared_ptr<MTLDepthStencilState>& GfxDeviceMetalBase::GetMetalDepthStencilState(const DepthStencilKey& key)
{
    // The function passed in captures nothing and builds from the key it is given. The device is
    // looked up when the function runs, not when the cache is constructed, so a device object can
    // exist before the Metal device does.
    return m_DepthStencilStates.Get(key, [](const DepthStencilKey& newKey) {
        MTLDevice* device = GetMetalDevice();
        return device != nullptr ? CreateMetalDepthStencilState(*device, newKey) : nullptr;
    });
}

void GfxDeviceMetalBase::SetRasterState(const DeviceRasterState* state)
{
    // Compares before storing, since afterwards the two would always match. The |= keeps an
    // earlier pending change: going from A to B and back to A before a draw leaves the flag
    // raised. Addresses are compared, not contents.
    m_RasterDirty |= state != m_RasterState;
    m_RasterState = state;
}

void GfxDeviceMetalBase::SetDepthState(const DeviceDepthState* state)
{
    m_DepthStencilDirty |= state != m_DepthState;
    m_DepthState = state;
}

void GfxDeviceMetalBase::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // The reference counts as a change of its own, so the same state with reference 1 and then 2
    // is applied again. Both comparisons are evaluated before the |=, which keeps a flag already
    // raised by SetDepthState.
    m_DepthStencilDirty |= state != m_StencilState || stencilRef != m_StencilRef;
    m_StencilState = state;
    m_StencilRef = stencilRef;
}

// Marks everything without comparing, so a repeated value also causes a reapply. Winding decides
// which faces are front, and Metal holds separate front and back stencil settings, so
// depth-stencil is marked along with raster.
void GfxDeviceMetalBase::SetUserWindingFlip(bool flip)
{
    m_UserWindingFlip = flip;
    m_StateChanged = true;
    m_RasterDirty = m_DepthStencilDirty = true;
}

void GfxDeviceMetalBase::SetCullModeOverride(int32_t cullMode)
{
    m_CullModeOverride = cullMode;
    m_StateChanged = true;
    m_RasterDirty = true;
}

void GfxDeviceMetalBase::SetWireframe(bool enable)
{
    m_Wireframe = enable;
    m_RasterDirty = true;
}

// Kept apart from the user flip so that neither setter overwrites the other. Unlike
// SetUserWindingFlip, it leaves m_StateChanged alone.
void GfxDeviceMetalBase::SetTransformWindingFlip(bool flip)
{
    m_TransformWindingFlip = flip;
    m_RasterDirty = m_DepthStencilDirty = true;
}

void GfxDeviceMetalBase::SetInvertProjectionMatrix(bool enable)
{
    // Tested before the base call, which may update the value being compared. Repeating the
    // current setting leaves the dirty flags as they were.
    if (enable == m_InvertProjection)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    m_RasterDirty = m_DepthStencilDirty = true;
}

// The base class stores the values; this override adds the raster mark, raised even when both
// numbers are unchanged.
void GfxDeviceMetalBase::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    m_RasterDirty = true;
}

// Turns the test on as well as setting the rectangle. Calling ApplyScissorRect alone changes the
// rectangle and leaves the enabled flag as it is.
void GfxDeviceMetalBase::SetScissorRect(const RectInt& rect)
{
    EnableScissor();
    ApplyScissorRect(rect);
}

void GfxDeviceMetalBase::SetTextures(int32_t, int32_t, const GfxTextureParam*) {}

RenderSurfaceBase* GfxDeviceMetalBase::GetActiveRenderColorSurface(int32_t index)
{
    // Checked against the array size, not the active colour count, so an index past the count but
    // inside the array returns whatever the last setup held there.
    return index >= 0 && index < kMaxColorRenderTargets ? m_ActiveTargets.color[index] : nullptr;
}

int32_t GfxDeviceMetalBase::GetRenderSurfaceRecordSize(bool)
{
    // Colour and depth surfaces share one record type, so the argument makes no difference to the
    // size.
    return int32_t(sizeof(RenderSurfaceMetal));
}

RenderSurfaceBase* GfxDeviceMetalBase::AllocRenderSurface(bool color)
{
    RenderSurfaceMetal* surface = NewObjectWithLabel<RenderSurfaceMetal>(kMemGfxDevice);
    // Zero dimensions mark a record that has not been described yet; the allocation creates no
    // texture for it here.
    surface->width = surface->height = surface->depth = surface->dimension = 0;
    surface->colorSurface = color;
    return surface;
}

void GfxDeviceMetalBase::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    // The cast gives the deleter the type that AllocRenderSurface created, and the memory label
    // has to match the one used there.
    DeleteObjectWithLabel(static_cast<RenderSurfaceMetal*>(surface), kMemGfxDevice);
}

void GfxDeviceMetalBase::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // A null on either side or a copy onto itself leaves the destination as it was. Otherwise both
    // must really be RenderSurfaceMetal records, because the casts are unchecked and the
    // assignment covers more than the base class part.
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    *static_cast<RenderSurfaceMetal*>(destination) = *static_cast<const RenderSurfaceMetal*>(source);
}

bool GfxDeviceMetalBase::CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) { return false; }
bool GfxDeviceMetalBase::CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) { return false; }
void GfxDeviceMetalBase::DestroyRenderSurfacePlatform(RenderSurfaceBase*) {}

void GfxDeviceMetalBase::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // A Metal render encoder is tied to the attachments it was opened with, so it is closed before
    // the back buffer surfaces change under it.
    GetMetalEncoderState().EndRenderEncoder();
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

// Raises m_StateChanged just as EndFrame does, so state is treated as changed on both sides of a
// frame boundary.
void GfxDeviceMetalBase::BeginFrame()
{
    m_InsideFrame = true;
    m_StateChanged = true;
}

void GfxDeviceMetalBase::EndFrame()
{
    m_InsideFrame = false;
    m_StateChanged = true;
}

void GfxDeviceMetalBase::GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t) {}

void GfxDeviceMetalBase::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    // Copies the setup but not the surfaces it points to. No pass is opened here, and a scissor
    // rectangle stored earlier is not converted again for the new targets.
    m_ActiveTargets = setup;
}

void GfxDeviceMetalBase::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The kind test is what makes the cast below valid; null programs and other kinds are ignored.
    if (program != nullptr && program->kind == kGpuProgramKindMetal)
        static_cast<GpuProgramMetal*>(program)->SetName(name);
}

void* GfxDeviceMetalBase::GetNativeGfxDevicePointer()
{
    return GetMetalDevice();
}

void* GfxDeviceMetalBase::GetNativeTexturePointer(TextureID texture)
{
    return TexturesMetal::GetNativeTexturePointer(texture);
}

void GfxDeviceMetalBase::ApplyViewport(const RectInt& rect)
{
    // Stored as given, unlike the scissor rectangle, which is flipped for the target first.
    m_Viewport = rect;
}

void GfxDeviceMetalBase::ApplyScissorRect(const RectInt& rect)
{
    RectInt flipped = rect;
    // Works in place, hence the local copy of the const argument. The first colour target at the
    // time of the call decides the result, so a later target change needs the scissor set again.
    FlipRectForRenderSurface(m_ActiveTargets.color[0], flipped);
    m_ScissorRect = flipped;
}

void GfxDeviceMetalBase::CreateStereoConstantBuffer(int32_t, FastPropertyName, uint32_t, const void*) {}
void GfxDeviceMetalBase::UpdateStereoConstantMatrix(int32_t, uint32_t, const Matrix4x4f*) {}
void GfxDeviceMetalBase::UpdateStereoConstantVector(int32_t, uint32_t, const Vector4f*) {}
void GfxDeviceMetalBase::DrawBuffersImpl(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t, VertexDeclaration*, int32_t, bool) {}
