/*
 * A graphics device that draws nothing but answers calls as a working one would. Many methods pass
 * a line of text to Record, and some then run the base class version, so its bookkeeping goes on.
 * Buffers are plain zeroed memory that can be written and read back, and state objects are real
 * allocations that live until the destructor. Texture uploads keep no pixels, and reading pixels
 * back reports failure. Tests can steer the answers through members such as m_ValidState, and
 * count calls by their exact text with CountCalls.
 */
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// The device object made for a description equal to desc byte for byte, made on first request.
template <typename State, typename Desc>
const State* FindOrCreateState(dynamic_array<State*>& states, const Desc& desc)
{
    // A linear search that compares raw bytes, padding included: descriptions with equal fields
    // but different padding get separate objects.
    for (State* state : states)
    {
        if (std::memcmp(&state->sourceState, &desc, sizeof(Desc)) == 0)
            return state;
    }
    State* state = NewObjectWithLabel<State>(kMemGfxDevice);
    state->sourceState = desc;
    // The list holds pointers, so its growth doesn't move the objects and pointers already
    // returned stay valid.
    states.push_back(state);
    return state;
}

template <typename State>
void DeleteStates(dynamic_array<State*>& states)
{
    for (State* state : states)
        DeleteObjectWithLabel(state, kMemGfxDevice);
    // Drops the freed pointers together with the list's storage.
    states.clear_dealloc();
}
}

GfxDeviceNull::GfxDeviceNull(bool recordCalls)
    : m_Calls(kMemGfxDevice)
    , m_BoundRenderTargets(kMemGfxDevice)
    , m_RecordCalls(recordCalls)
    , m_BlendStates(kMemGfxDevice)
    , m_DepthStates(kMemGfxDevice)
    , m_StencilStates(kMemGfxDevice)
    , m_RasterStates(kMemGfxDevice)
{
}

GfxDeviceNull::~GfxDeviceNull()
{
    // Names the base class version, so the shutdown adds no EndGeometryJobFrame line through this
    // class's override.
    GfxDevice::EndGeometryJobFrame();
    DestroyBuiltinParamValues();
    DeleteStates(m_BlendStates);
    DeleteStates(m_DepthStates);
    DeleteStates(m_StencilStates);
    DeleteStates(m_RasterStates);
}

bool GfxDeviceNull::IsValidState()
{
    Record("IsValidState");
    return m_ValidState;
}

bool GfxDeviceNull::HandleInvalidState()
{
    Record("HandleInvalidState");
    // Only a successful recovery makes the state valid again; a failed one leaves m_ValidState as
    // it was.
    if (m_RecoverySucceeds)
        m_ValidState = true;
    return m_RecoverySucceeds;
}

void GfxDeviceNull::SetSRGBWrite(bool enable)
{
    // The flag becomes 1 or 0 in the text, so turning it on gives "SetSRGBWrite 1".
    Record(FormatString("SetSRGBWrite %d", enable ? 1 : 0));
    m_SRGBWrite = enable;
}

bool GfxDeviceNull::GetSRGBWrite()
{
    Record("GetSRGBWrite");
    return m_SRGBWrite;
}

void GfxDeviceNull::BeginFrame()
{
    Record("BeginFrame");
    m_InsideFrame = true;
}

void GfxDeviceNull::EndFrame()
{
    Record("EndFrame");
    m_InsideFrame = false;
}

bool GfxDeviceNull::SetActiveDisplay(int32_t displayIndex)
{
    Record(FormatString("SetActiveDisplay %d", displayIndex));
    // Every index is accepted, whatever displays exist.
    return true;
}

void GfxDeviceNull::SetActiveBackBufferEye(int32_t eye)
{
    Record(FormatString("SetActiveBackBufferEye %d", eye));
}

void GfxDeviceNull::EndGeometryJobFrame()
{
    // Recorded before the base call, so this line comes ahead of any that the base work adds.
    Record("EndGeometryJobFrame");
    GfxDevice::EndGeometryJobFrame();
}

void GfxDeviceNull::SyncPendingGfxJobs()
{
    Record("SyncPendingGfxJobs");
    GfxDevice::SyncPendingGfxJobs();
}

void GfxDeviceNull::BeginDynamicVBOFrame(uint32_t frame)
{
    Record(FormatString("BeginDynamicVBOFrame %u", frame));
    GfxDevice::BeginDynamicVBOFrame(frame);
}

void GfxDeviceNull::PresentFrame()
{
    Record("PresentFrame");
}

void GfxDeviceNull::SetInvertProjectionMatrix(bool enable)
{
    // The check comes before FormatString, so no string is built when recording is off. The base
    // class gets the value either way.
    if (m_RecordCalls)
        Record(FormatString("SetInvertProjectionMatrix %d", enable ? 1 : 0));
    GfxDevice::SetInvertProjectionMatrix(enable);
}

void GfxDeviceNull::ResetFrameStats()
{
    Record("ResetFrameStats");
    GfxDevice::ResetFrameStats();
}

void GfxDeviceNull::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // %g drops trailing zeros: flags 7, opaque black, depth 1 and stencil 0 give "Clear 7 (0, 0,
    // 0, 1) 1 0". A text to compare with must be written the same way.
    if (m_RecordCalls)
        Record(FormatString("Clear %u (%g, %g, %g, %g) %g %u", clearFlags, color.r, color.g, color.b, color.a, depth, stencil));
}

const DeviceBlendState* GfxDeviceNull::CreateBlendState(const BlendStateDesc& desc)
{
    return FindOrCreateState(m_BlendStates, desc);
}

const DeviceDepthState* GfxDeviceNull::CreateDepthState(const DepthStateDesc& desc)
{
    return FindOrCreateState(m_DepthStates, desc);
}

const DeviceStencilState* GfxDeviceNull::CreateStencilState(const StencilStateDesc& desc)
{
    return FindOrCreateState(m_StencilStates, desc);
}

const DeviceRasterState* GfxDeviceNull::CreateRasterState(const RasterStateDesc& desc)
{
    return FindOrCreateState(m_RasterStates, desc);
}

bool GfxDeviceNull::IsShaderActive(int32_t shaderStage)
{
    (void)shaderStage;
    // One answer for all stages.
    return m_ShadersActive;
}

void* GfxDeviceNull::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    // The offset is tested first so that the unsigned subtraction can't wrap. In a buffer of 16
    // bytes, offset 12 leaves 4, so a size of 8 gets null. Offset 16 with size 0 passes.
    if (buffer == nullptr || offset > buffer->desc.size || size > buffer->desc.size - offset)
        return nullptr;
    // Points into the buffer's own memory, so GetBufferData shows what is written here at once.
    return static_cast<NullBuffer*>(buffer)->data + offset;
}

RenderSurfaceBase* GfxDeviceNull::GetActiveRenderColorSurface(int32_t index)
{
    // Valid indices end at the color count of the last SetRenderTargetsImpl, not at the size of
    // the array.
    if (index < 0 || index >= m_ActiveTargets.colorCount)
        return nullptr;
    return m_ActiveTargets.color[index];
}

void GfxDeviceNull::UploadTexture2D(TextureID texture, int32_t, const uint8_t*, size_t, int32_t width, int32_t height, int32_t format,
    int32_t, uint32_t, int32_t)
{
    // Only the id, size and format are noted; the pixel pointer is never read.
    Record(FormatString("UploadTexture2D %u %dx%d %d", texture.m_ID, width, height, format));
}

void GfxDeviceNull::UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
}

void GfxDeviceNull::UploadTextureCube(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t)
{
}

void GfxDeviceNull::UploadTextureCubeArray(TextureID texture, const uint8_t*, size_t elementSize, int32_t width, int32_t cubeCount,
    int32_t format, int32_t mipCount, uint32_t)
{
    // The width is printed twice because cube faces are square.
    Record(FormatString("UploadTextureCubeArray %u %dx%d %d cubes %zu bytes a face, format %d, %d mips", texture.m_ID, width, width, cubeCount,
        elementSize, format, mipCount));
}

void GfxDeviceNull::UploadTexture3D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t)
{
}

bool GfxDeviceNull::ReadScreenPixels(int32_t, int32_t, int32_t, int32_t, uint8_t*)
{
    // The destination is left untouched, so the caller must not use it after this false.
    return false;
}

bool GfxDeviceNull::ReadPixels(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

void GfxDeviceNull::GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t)
{
}

void GfxDeviceNull::ImmediateBegin(int32_t primitive, uint32_t channels)
{
    // The immediate-mode methods all record first and then forward to the base class, so the log
    // keeps the caller's order.
    Record(FormatString("ImmediateBegin %d %u", primitive, channels));
    GfxDevice::ImmediateBegin(primitive, channels);
}

void GfxDeviceNull::ImmediateColor(float r, float g, float b, float a)
{
    Record(FormatString("ImmediateColor %g %g %g %g", r, g, b, a));
    GfxDevice::ImmediateColor(r, g, b, a);
}

void GfxDeviceNull::ImmediateTexCoordAll(float x, float y, float z)
{
    Record(FormatString("ImmediateTexCoordAll %g %g %g", x, y, z));
    GfxDevice::ImmediateTexCoordAll(x, y, z);
}

void GfxDeviceNull::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    Record(FormatString("ImmediateTexCoord %d %g %g %g", unit, x, y, z));
    GfxDevice::ImmediateTexCoord(unit, x, y, z);
}

void GfxDeviceNull::ImmediateVertex(float x, float y, float z)
{
    Record(FormatString("ImmediateVertex %g %g %g", x, y, z));
    GfxDevice::ImmediateVertex(x, y, z);
}

void GfxDeviceNull::ImmediateEnd()
{
    Record("ImmediateEnd");
    GfxDevice::ImmediateEnd();
}

void GfxDeviceNull::SetTransformWindingFlip(bool flip)
{
    // Only recorded: unlike SetInvertProjectionMatrix, nothing reaches the base class.
    Record(FormatString("SetTransformWindingFlip %d", flip ? 1 : 0));
}

void GfxDeviceNull::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals)
{
    (void)programs; (void)properties; (void)globals;
    Record("SetShadersMainThread");
}

GfxBuffer* GfxDeviceNull::CreateBuffer(const GfxBufferDesc& desc)
{
    Record(FormatString("CreateBuffer %d %u %u", desc.target, desc.size, desc.stride));
    NullBuffer* buffer = NewObjectWithLabel<NullBuffer>(kMemGfxDevice);
    buffer->desc = desc;
    // At least one byte is requested, so a buffer of size 0 still has memory of its own to point
    // at and free.
    buffer->data = static_cast<uint8_t*>(AllocateWithLabel(desc.size > 0 ? desc.size : 1, 16, kMemGfxDevice, 0, __FILE__, __LINE__));
    // Zeroed, so reading a buffer before its first upload gives a defined result.
    std::memset(buffer->data, 0, desc.size);
    ++m_LiveBuffers;
    return buffer;
}

void GfxDeviceNull::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Record(FormatString("InitializeBuffer %u", flags));
    // Copies the whole described size, so data must hold at least that many bytes. Null data
    // leaves the contents as they are. The cast relies on the buffer having come from
    // CreateBuffer.
    if (buffer != nullptr && data != nullptr)
        std::memcpy(static_cast<NullBuffer*>(buffer)->data, data, buffer->desc.size);
}

void GfxDeviceNull::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Record(FormatString("UpdateBuffer %u", flags));
    // Always a full replacement from the start of the buffer, as in InitializeBuffer; the flags
    // are only recorded.
    if (buffer != nullptr && data != nullptr)
        std::memcpy(static_cast<NullBuffer*>(buffer)->data, data, buffer->desc.size);
}

void GfxDeviceNull::DeleteBuffer(GfxBuffer* buffer)
{
    Record("DeleteBuffer");
    // A null buffer is recorded but doesn't change the live count.
    if (buffer == nullptr)
        return;
    NullBuffer* nullBuffer = static_cast<NullBuffer*>(buffer);
    // The data goes first, because its pointer is stored in the object freed next.
    FreeWithLabel(nullBuffer->data, kMemGfxDevice);
    DeleteObjectWithLabel(nullBuffer, kMemGfxDevice);
    --m_LiveBuffers;
}

const uint8_t* GfxDeviceNull::GetBufferData(const GfxBuffer* buffer)
{
    // Not recorded. The pointer is valid until DeleteBuffer.
    return buffer != nullptr ? static_cast<const NullBuffer*>(buffer)->data : nullptr;
}

void GfxDeviceNull::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    (void)source; (void)destination;
    Record("ResolveColorSurface");
}

DynamicVBO* GfxDeviceNull::CreateDynamicVBO()
{
    Record("CreateDynamicVBO");
    // The new object gets a reference to this device, which must outlive its use. No pointer to it
    // is kept here.
    return NewObjectWithLabel<NullDynamicVBO>(m_MemLabel, *this);
}

void GfxDeviceNull::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    // Stored even without recording, because GetActiveRenderColorSurface reads it.
    m_ActiveTargets = setup;
    // A device that keeps no log formats nothing: frame-cost measurements run on it.
    if (m_RecordCalls)
    {
        Record(FormatString("SetRenderTargetsImpl %d", setup.colorCount));
        // Keeps a copy of each setup in call order, as the text holds only the color count.
        m_BoundRenderTargets.push_back(setup);
    }
}

void GfxDeviceNull::OnThreadOwnerChanged(ThreadId thread)
{
    (void)thread;
    Record("OnThreadOwnerChanged");
}

int32_t GfxDeviceNull::CountCalls(const char* call) const
{
    // Held for the whole count, so the list can't change under the loop for others that take this
    // mutex.
    ScopedMutexLock lock(m_CallsMutex);
    int32_t count = 0;
    for (const core::string& recorded : m_Calls)
    {
        // The whole text must match, arguments included: "SetSRGBWrite" doesn't count
        // "SetSRGBWrite 1".
        if (recorded == call)
            ++count;
    }
    return count;
}
