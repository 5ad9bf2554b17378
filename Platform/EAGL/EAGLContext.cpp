#include "Platform/EAGL/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <mutex>

#include "Platform/iOS/Foundation.h"

namespace
{
struct EGLPlatform
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
};

bool ChooseConfig(EGLDisplay display, EGLint renderableType, EGLConfig& config)
{
    const EGLint attributes[] = {
        EGL_RENDERABLE_TYPE, renderableType,
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
        EGL_NONE,
    };
    EGLint count = 0;
    return eglChooseConfig(display, attributes, &config, 1, &count) == EGL_TRUE && count > 0;
}

// The surfaceless display and the one configuration every context uses, so that any two can
// share. Made once; EGL_NO_DISPLAY when EGL has no surfaceless platform here.
const EGLPlatform& GetEGLPlatform()
{
    static EGLPlatform s_Platform;
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE)
        {
            NSLog("EAGLContext: no surfaceless EGL display (EGL error 0x%x)", eglGetError());
            return;
        }
        EGLConfig config = nullptr;
        if (!ChooseConfig(display, EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT, config) &&
            !ChooseConfig(display, EGL_OPENGL_ES2_BIT, config))
        {
            NSLog("EAGLContext: no OpenGL ES configuration on the EGL display (EGL error 0x%x)", eglGetError());
            return;
        }
        s_Platform.display = display;
        s_Platform.config = config;
    });
    return s_Platform;
}

EGLContext CreateEGLContext(const EGLPlatform& platform, int api, EGLContext shareWith)
{
    const EGLint attributes[] = { EGL_CONTEXT_MAJOR_VERSION, api, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE };
    eglBindAPI(EGL_OPENGL_ES_API);
    EGLContext context = eglCreateContext(platform.display, platform.config, shareWith, attributes);
    if (context == EGL_NO_CONTEXT)
        NSLog("EAGLContext: EGL cannot make an OpenGL ES %d context (EGL error 0x%x)", api, eglGetError());
    return context;
}

// The calling thread's current context. A thread that ends with a context current releases it
// from EGL first, so the context can be destroyed.
struct CurrentContextSlot
{
    std::shared_ptr<EAGLContext> context;

    ~CurrentContextSlot()
    {
        if (context != nullptr)
        {
            eglMakeCurrent(GetEGLPlatform().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglReleaseThread();
        }
    }
};

thread_local CurrentContextSlot t_Current;
}

EAGLSharegroup::~EAGLSharegroup()
{
    eglDestroyContext(GetEGLPlatform().display, m_AnchorContext);
}

std::shared_ptr<EAGLContext> EAGLContext::InitWithAPI(int api, std::shared_ptr<EAGLSharegroup> sharegroup)
{
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
    {
        NSLog("EAGLContext: unknown rendering API %d", api);
        return nullptr;
    }
    const EGLPlatform& platform = GetEGLPlatform();
    if (platform.display == EGL_NO_DISPLAY)
        return nullptr;

    if (sharegroup == nullptr)
    {
        EGLContext anchor = CreateEGLContext(platform, api, EGL_NO_CONTEXT);
        if (anchor == EGL_NO_CONTEXT)
            return nullptr;
        sharegroup.reset(new EAGLSharegroup(anchor));
    }
    EGLContext context = CreateEGLContext(platform, api, sharegroup->m_AnchorContext);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    return std::shared_ptr<EAGLContext>(new EAGLContext(static_cast<EAGLRenderingAPI>(api), context, std::move(sharegroup)));
}

EAGLContext::~EAGLContext()
{
    eglDestroyContext(GetEGLPlatform().display, m_EGLContext);
}

bool EAGLContext::SetCurrentContext(std::shared_ptr<EAGLContext> context)
{
    if (context == t_Current.context)
        return true;
    const EGLDisplay display = GetEGLPlatform().display;
    if (display != EGL_NO_DISPLAY)
    {
        eglBindAPI(EGL_OPENGL_ES_API);
        EGLContext eglContext = context != nullptr ? context->m_EGLContext : EGL_NO_CONTEXT;
        if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext) != EGL_TRUE)
            return false;
    }
    t_Current.context = std::move(context);
    return true;
}

std::shared_ptr<EAGLContext> EAGLContext::CurrentContext()
{
    return t_Current.context;
}
