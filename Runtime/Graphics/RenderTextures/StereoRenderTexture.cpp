/*
 * Borrows one temporary render texture, or two when the stereo usage is 1, from the render buffer
 * manager and later hands them back, with a flag that pairs each borrowing with one return.
 */
#include "Runtime/Graphics/RenderTextures/StereoRenderTexture.h"

#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
constexpr int32_t kStereoUsageTexturePerEye = 1;
}

StereoRenderTexture::~StereoRenderTexture()
{
    // Checked here because Release logs an error when nothing is allocated.
    if (m_Allocated)
        Release();
}

void StereoRenderTexture::Allocate(const RenderTextureDescriptor& desc)
{
    if (m_Allocated)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%s", "StereoRenderTexture already allocated.");
        return;
    }
    m_Allocated = true;
    RenderBufferManager& buffers = GetRenderBufferManager();
    RenderTextureDescriptor firstDesc = desc;
    m_First = buffers.CreateOrReuseTempBuffer(firstDesc);
    if (desc.stereoUsage != kStereoUsageTexturePerEye)
        return;
    // A fresh copy of the caller's descriptor, so the second request does not depend on what the
    // first did with its own.
    RenderTextureDescriptor secondDesc = desc;
    m_Second = buffers.CreateOrReuseTempBuffer(secondDesc);
}

void StereoRenderTexture::Release()
{
    if (!m_Allocated)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%s", "Can't release a temp StereoRenderTexture that is not allocated.");
        return;
    }
    RenderBufferManager& buffers = GetRenderBufferManager();
    buffers.ReleaseTempBuffer(m_First);
    if (m_Second != nullptr)
        buffers.ReleaseTempBuffer(m_Second);
    m_First = nullptr;
    m_Second = nullptr;
    m_Allocated = false;
}
