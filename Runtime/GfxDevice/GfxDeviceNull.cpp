#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Strings/StringUtility.h"

bool GfxDeviceNull::IsValidState()
{
    Record("IsValidState");
    return m_ValidState;
}

bool GfxDeviceNull::HandleInvalidState()
{
    Record("HandleInvalidState");
    if (m_RecoverySucceeds)
        m_ValidState = true;
    return m_RecoverySucceeds;
}

void GfxDeviceNull::SetSRGBWrite(bool enable)
{
    Record(FormatString("SetSRGBWrite %d", enable ? 1 : 0));
    GfxDevice::SetSRGBWrite(enable);
}

bool GfxDeviceNull::GetSRGBWrite()
{
    Record("GetSRGBWrite");
    return GfxDevice::GetSRGBWrite();
}

void GfxDeviceNull::BeginFrame()
{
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

int32_t GfxDeviceNull::CountCalls(const char* call) const
{
    int32_t count = 0;
    for (const core::string& recorded : m_Calls)
    {
        if (recorded == call)
            ++count;
    }
    return count;
}
