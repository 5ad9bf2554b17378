/*
 * Holds the main display's EAGL context, the blit program for presenting and the frame statistics
 * receiver. A context can be handed in with SetMainGLESContext before InitGLESPlatform, which
 * otherwise creates an OpenGL ES 3 one and makes it current. Statistics go to the receiver set
 * last, or nowhere.
 */
#include "PlatformDependent/iPhonePlayer/GLESPlatform.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/opengles/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/GLBlitProgram.h"
#include "Runtime/GfxDevice/opengles/GLEntryPoints.h"

namespace
{
std::shared_ptr<EAGLContext> s_MainContext;
GLBlitProgram s_PresentBlit = {};
PresentFrameStatsReceiver s_StatsReceiver = nullptr;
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
    if (s_MainContext == nullptr)
        s_MainContext = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    // This just empties the record; deleting the program's GL objects is left to
    // ReleaseGLESBlitProgram.
    s_PresentBlit = GLBlitProgram();
    return s_MainContext != nullptr && EAGLContext::SetCurrentContext(s_MainContext);
}

bool MakeMainGLContextCurrent()
{
    if (s_MainContext != nullptr)
        EAGLContext::SetCurrentContext(s_MainContext);
    return true;
}

void ReleaseGLESBlitProgram()
{
    // Deleting needs a current layer; without one the record is cleared all the same.
    if (GLApiLayer* layer = GLApiLayer::Current())
        DestroyBlitProgram(*layer, s_PresentBlit);
    s_PresentBlit = GLBlitProgram();
}

void* GetCurrentGLContextEntry()
{
    typedef void* (*GetCurrentContextProc)();
    // Looked up on the first call and then kept, even if the result is null.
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
