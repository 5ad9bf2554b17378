/*
 * Keeps the main EAGL context, the blit program record for presenting and the statistics receiver
 * as file-wide state, and passes GL state changes on to the device layer. InitGLESPlatform comes
 * first, as it makes the context current and resets the blit record that GetGLESBlitProgram later
 * fills. Functions that change GL state go through GLApiLayer::Current() so its cached bindings
 * match the driver, while framebuffer registration and surface removal go to the real device when
 * it is an OpenGL ES one.
 */
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Programs/GLBlitProgram.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"

namespace
{
std::shared_ptr<EAGLContext> s_MainContext;
GLBlitProgram s_PresentBlit = {};
PresentFrameStatsReceiver s_StatsReceiver = nullptr;

// The renderer is checked before the downcast because the real device may be of another kind, for
// which the cast would be invalid. Callers treat null as nothing to do.
GfxDeviceGLES* RealGLESDevice()
{
    if (!IsRealGfxDevice())
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    const int32_t renderer = device.GetRenderer();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ? static_cast<GfxDeviceGLES*>(&device) : nullptr;
}
}

void SetMainGLESContext(std::shared_ptr<EAGLContext> context)
{
    s_MainContext = std::move(context);
}

std::shared_ptr<EAGLContext> GetMainGLESContext()
{
    return s_MainContext;
}

bool InitGLESPlatform()
{
    // A context set earlier through SetMainGLESContext is kept; one is created only when none was
    // given.
    if (s_MainContext == nullptr)
        s_MainContext = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    // Only the record is cleared and no GL object is deleted, so the next GetGLESBlitProgram
    // starts from an empty record.
    s_PresentBlit = GLBlitProgram();
    return s_MainContext != nullptr && EAGLContext::SetCurrentContext(s_MainContext);
}

bool MakeMainGLContextCurrent()
{
    if (s_MainContext != nullptr)
        EAGLContext::SetCurrentContext(s_MainContext);
    return true;
}

const GLBlitProgram* GetGLESBlitProgram()
{
    GLApiLayer* layer = GLApiLayer::Current();
    if (layer == nullptr)
        return nullptr;
    // Both conditions must hold: in gamma colour space, or without sRGB support, the blit is built
    // without the conversion.
    const bool linearToSRGB = IsLinearColorSpaceActive() && GetGraphicsCaps().hasSRGB;
    return EnsureBlitProgram(*layer, s_PresentBlit, true, linearToSRGB) ? &s_PresentBlit : nullptr;
}

void ReleaseGLESBlitProgram()
{
    if (GLApiLayer* layer = GLApiLayer::Current())
        DestroyBlitProgram(*layer, s_PresentBlit);
    // The record is reset even when there is no layer to delete through, so stale program names
    // are not reused.
    s_PresentBlit = GLBlitProgram();
}

void* GetCurrentGLContextEntry()
{
    typedef void* (*GetCurrentContextProc)();
    // The entry point is looked up once and the answer, null included, is kept for the life of the
    // process.
    static const GetCurrentContextProc getCurrent = reinterpret_cast<GetCurrentContextProc>(LookUpGLEntryPoint("eglGetCurrentContext"));
    void* context = getCurrent != nullptr ? getCurrent() : nullptr;
    return context != nullptr ? context : kGLNoContext;
}

void SetPresentFrameStatsReceiver(PresentFrameStatsReceiver receiver)
{
    s_StatsReceiver = receiver;
}

void NotifyPresentFrameStats(const VorelFrameStats& stats)
{
    if (s_StatsReceiver != nullptr)
        s_StatsReceiver(stats);
}

bool HasGLESExtension(const char* name)
{
    const GLApiLayer* layer = GLApiLayer::Current();
    return layer != nullptr && layer->HasGLExtension(name);
}

void GLESBindFramebuffer(int32_t index, uint32_t framebuffer)
{
    if (GLApiLayer* layer = GLApiLayer::Current())
    {
        // The framebuffer name is paired with the layer's current context, since framebuffer names
        // belong to one context and the same number may exist in another.
        layer->BindFramebuffer(index, {framebuffer, layer->GetCurrentContext()});
        return;
    }
    typedef void (*BindFramebufferProc)(GLenum, GLuint);
    static const BindFramebufferProc bind = reinterpret_cast<BindFramebufferProc>(LookUpGLEntryPoint("glBindFramebuffer"));
    // Index 1 selects the read target and every other value the draw target.
    if (bind != nullptr)
        bind(index == 1 ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER, framebuffer);
}

void GLESSetCurrentContext(void* context)
{
    if (GLApiLayer* layer = GLApiLayer::Current())
        layer->SetCurrentContext(context);
}

void GLESUnbindTexture(uint32_t texture)
{
    if (GLApiLayer* layer = GLApiLayer::Current())
        layer->UnbindTextureEverywhere(texture);
}

void RegisterGLESFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    GfxDeviceGLES* device = RealGLESDevice();
    if (device == nullptr || device->GetFramebufferSet() == nullptr || color == nullptr)
        return;
    GLRenderTargetSet set;
    set.color[0] = static_cast<RenderSurfaceGLES*>(color);
    set.colorCount = 1;
    // Depth may be null, which the cast keeps as null; a missing colour surface has already ended
    // the call.
    set.depth = static_cast<RenderSurfaceGLES*>(depth);
    device->GetFramebufferSet()->RegisterFramebuffer(set, {framebuffer, GetCurrentGLContextEntry()});
}

void ForgetGLESRenderSurface(RenderSurfaceBase* surface)
{
    if (GfxDeviceGLES* device = RealGLESDevice())
        device->ForgetRenderSurface(surface);
}
