/*
 * Stands in for a graphics device without drawing: the device calls implemented here first pass a
 * line of text to Record, and most then do nothing more. A few also keep state, so that later
 * queries agree with earlier calls, or forward to GfxDevice so that the base class does its own
 * part. Buffers are the exception, with real memory behind them: their contents can be read back
 * through GetBufferData, and a live count rises in CreateBuffer and falls in DeleteBuffer. With
 * recording off, state and buffers work the same, but the call and render target lists stay empty.
 */
#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// A buffer of the null device: the description, then its bytes.
struct NullBuffer : GfxBuffer
{
    // Owned by the buffer and allocated separately from it, so DeleteBuffer has to free both.
    uint8_t* data;
};
}

GfxDeviceNull::GfxDeviceNull(bool recordCalls)
    : m_Calls(kMemGfxDevice)
    , m_BoundRenderTargets(kMemGfxDevice)
    , m_RecordCalls(recordCalls)
{
}

GfxDeviceNull::~GfxDeviceNull()
{
    // Runs while this object is still a GfxDeviceNull; virtual calls made from the base destructor
    // would no longer reach the overrides here.
    DestroyBuiltinParamValues();
}

bool GfxDeviceNull::IsValidState()
{
    Record("IsValidState");
    return m_ValidState;
}

bool GfxDeviceNull::HandleInvalidState()
{
    Record("HandleInvalidState");
    // A failed recovery leaves m_ValidState as it was, so an invalid device stays invalid and can
    // be asked again.
    if (m_RecoverySucceeds)
        m_ValidState = true;
    return m_RecoverySucceeds;
}

void GfxDeviceNull::SetSRGBWrite(bool enable)
{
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
    // Recorded before forwarding, so that any call the base class makes back into this device is
    // listed after this line.
    Record("BeginFrame");
    GfxDevice::BeginFrame();
}

void GfxDeviceNull::EndFrame()
{
    Record("EndFrame");
    GfxDevice::EndFrame();
}

void GfxDeviceNull::SetActiveDisplay(int32_t displayIndex)
{
    Record(FormatString("SetActiveDisplay %d", displayIndex));
}

void GfxDeviceNull::SetStereoActiveEye(StereoscopicEye eye)
{
    Record(FormatString("SetStereoActiveEye %d", static_cast<int32_t>(eye)));
}

void GfxDeviceNull::CleanupEndOfFrameJobs()
{
    Record("CleanupEndOfFrameJobs");
}

bool GfxDeviceNull::ShouldAdvanceFrame()
{
    Record("ShouldAdvanceFrame");
    return m_AdvancesFrame;
}

void GfxDeviceNull::CompletePendingJobFences()
{
    Record("CompletePendingJobFences");
}

void GfxDeviceNull::DynamicVBONewFrame(uint32_t frameNumber)
{
    Record(FormatString("DynamicVBONewFrame %u", frameNumber));
}

void GfxDeviceNull::PresentFrame(int32_t displayIndex)
{
    Record(FormatString("PresentFrame %d", displayIndex));
}

void GfxDeviceNull::SetInvertProjectionMatrix(bool enable)
{
    Record(FormatString("SetInvertProjectionMatrix %d", enable ? 1 : 0));
    GfxDevice::SetInvertProjectionMatrix(enable);
}

GfxPresentMode GfxDeviceNull::GetPresentMode()
{
    Record("GetPresentMode");
    return m_PresentMode;
}

void GfxDeviceNull::ResetFrameStats()
{
    Record("ResetFrameStats");
}

void GfxDeviceNull::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // %g drops trailing zeros, so flags 7, colour (0, 0, 0, 1), depth 1.0 and stencil 0 give
    // "Clear 7 (0, 0, 0, 1) 1 0". Text passed to CountCalls has to match this form exactly.
    Record(FormatString("Clear %u (%g, %g, %g, %g) %g %u", clearFlags, color.r, color.g, color.b, color.a, depth, stencil));
}

void GfxDeviceNull::PushPixelMatrices(float width, float height)
{
    Record(FormatString("PushPixelMatrices %g %g", width, height));
}

void GfxDeviceNull::PopMatrices()
{
    Record("PopMatrices");
}

void GfxDeviceNull::ImmediateBeginQuads()
{
    Record("ImmediateBeginQuads");
}

void GfxDeviceNull::ImmediateColor(float r, float g, float b, float a)
{
    Record(FormatString("ImmediateColor %g %g %g %g", r, g, b, a));
}

void GfxDeviceNull::ImmediateTexCoord(float u, float v)
{
    Record(FormatString("ImmediateTexCoord %g %g", u, v));
}

void GfxDeviceNull::ImmediateVertex(float x, float y, float z)
{
    Record(FormatString("ImmediateVertex %g %g %g", x, y, z));
}

void GfxDeviceNull::ImmediateEnd()
{
    Record("ImmediateEnd");
}

void GfxDeviceNull::SetTransformWindingFlip(bool flip)
{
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
    // A size of 0 still asks for one byte, while desc.size stays 0, so the memset here and later
    // copies touch nothing.
    buffer->data = static_cast<uint8_t*>(AllocateWithLabel(desc.size > 0 ? desc.size : 1, 16, kMemGfxDevice, 0, __FILE__, __LINE__));
    std::memset(buffer->data, 0, desc.size);
    ++m_LiveBuffers;
    return buffer;
}

void GfxDeviceNull::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Record(FormatString("InitializeBuffer %u", flags));
    // The copy length comes from the description, not the caller, so data must hold at least
    // desc.size bytes. Null data keeps the present contents, which are zeros after CreateBuffer.
    if (buffer != nullptr && data != nullptr)
        std::memcpy(static_cast<NullBuffer*>(buffer)->data, data, buffer->desc.size);
}

void GfxDeviceNull::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Record(FormatString("UpdateBuffer %u", flags));
    // Replaces the whole contents from the start; flags affect only the recorded line.
    if (buffer != nullptr && data != nullptr)
        std::memcpy(static_cast<NullBuffer*>(buffer)->data, data, buffer->desc.size);
}

void GfxDeviceNull::DeleteBuffer(GfxBuffer* buffer)
{
    Record("DeleteBuffer");
    // Deleting null is recorded but leaves the live count unchanged.
    if (buffer == nullptr)
        return;
    NullBuffer* nullBuffer = static_cast<NullBuffer*>(buffer);
    // The bytes go first, because the pointer to them lives in the object freed next.
    FreeWithLabel(nullBuffer->data, kMemGfxDevice);
    DeleteObjectWithLabel(nullBuffer, kMemGfxDevice);
    --m_LiveBuffers;
}

const uint8_t* GfxDeviceNull::GetBufferData(const GfxBuffer* buffer)
{
    // Not recorded, so inspecting a buffer doesn't alter the call list. The pointer is good until
    // DeleteBuffer.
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
    return NewObjectWithLabel<DynamicVBO>(m_MemLabel);
}

void GfxDeviceNull::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    Record(FormatString("SetRenderTargetsImpl %d", setup.colorCount));
    // Guarded separately because this list bypasses Record. ClearCalls doesn't empty it.
    if (m_RecordCalls)
        m_BoundRenderTargets.push_back(setup);
}

void GfxDeviceNull::OnThreadOwnerChanged(ThreadId thread)
{
    (void)thread;
    Record("OnThreadOwnerChanged");
}

int32_t GfxDeviceNull::CountCalls(const char* call) const
{
    int32_t count = 0;
    for (const core::string& recorded : m_Calls)
    {
        // Compares the whole line, arguments included: "PresentFrame" doesn't count a recorded
        // "PresentFrame -1".
        if (recorded == call)
            ++count;
    }
    return count;
}
