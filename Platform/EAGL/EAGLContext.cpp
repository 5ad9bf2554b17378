/*
 * Runs OpenGL ES contexts without a window system: drawing goes to renderbuffers, and a present
 * copies one back to memory and hands it to the host. One EGL display and configuration, made on
 * first use, serve every context. Contexts share objects through a sharegroup, whose anchor
 * context is the one each new context is created to share with. The sharegroup also records which
 * layer gave a renderbuffer its storage, so storage must be set from a layer before that
 * renderbuffer can be presented. Both steps need the context current on the calling thread.
 */
#include "Platform/EAGL/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "Platform/EAGL/CAEAGLLayer.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Host/PresentedFrame.h"

namespace
{
struct EGLPlatform
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
};

// Asks for at least these sizes and all bits of renderableType. eglChooseConfig also answers
// EGL_TRUE when nothing matches, so the count decides whether config was filled in.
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
    // A failed set-up returns normally from the lambda, so call_once counts it as done and does
    // not try again; later callers see EGL_NO_DISPLAY.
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
        // A configuration for both API versions is preferred; with one for version 2 alone, each
        // context creation reports for itself whether it succeeds.
        if (!ChooseConfig(display, EGL_OPENGL_ES2_BIT | EGL_OPENGL_ES3_BIT, config) &&
            !ChooseConfig(display, EGL_OPENGL_ES2_BIT, config))
        {
            NSLog("EAGLContext: no OpenGL ES configuration on the EGL display (EGL error 0x%x)", eglGetError());
            return;
        }
        // Stored only once both steps have succeeded, so a display other than EGL_NO_DISPLAY
        // implies a chosen config.
        s_Platform.display = display;
        s_Platform.config = config;
    });
    return s_Platform;
}

EGLContext CreateEGLContext(const EGLPlatform& platform, int api, EGLContext shareWith)
{
    const EGLint attributes[] = { EGL_CONTEXT_MAJOR_VERSION, api, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE };
    // The bound API is per-thread state in EGL, and eglCreateContext makes a context for whichever
    // is bound, so it is set on each call.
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
            // This body runs before the member is destroyed, so the context is no longer current
            // when its last reference may go; EGL would otherwise put off its destruction.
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
        // The constructor is private, so make_shared cannot reach it. From here the sharegroup
        // owns the anchor and destroys it if the context below cannot be made.
        sharegroup.reset(new EAGLSharegroup(anchor));
    }
    EGLContext context = CreateEGLContext(platform, api, sharegroup->m_AnchorContext);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    return std::shared_ptr<EAGLContext>(new EAGLContext(static_cast<EAGLRenderingAPI>(api), context, std::move(sharegroup)));
}

EAGLContext::~EAGLContext()
{
    // Runs before m_Sharegroup is released, so the anchor outlives this context. The present
    // framebuffer needs no deletion of its own: framebuffer objects belong to a single context.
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
    // Assigned after EGL has switched: this may drop the last reference to the previous context,
    // which by now is not current here.
    t_Current.context = std::move(context);
    return true;
}

std::shared_ptr<EAGLContext> EAGLContext::CurrentContext()
{
    return t_Current.context;
}

namespace
{
bool IsCurrent(const EAGLContext* context)
{
    return t_Current.context.get() == context;
}

GLuint BoundRenderbuffer()
{
    GLint name = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &name);
    return static_cast<GLuint>(name);
}
}

bool EAGLContext::RenderbufferStorageFromDrawable(uint32_t target, const std::shared_ptr<CAEAGLLayer>& layer)
{
    if (!IsCurrent(this) || target != GL_RENDERBUFFER)
    {
        NSLog("EAGLContext: renderbufferStorage:fromDrawable: needs the context current and GL_RENDERBUFFER");
        return false;
    }
    const GLuint renderbuffer = BoundRenderbuffer();
    if (renderbuffer == 0)
    {
        NSLog("EAGLContext: renderbufferStorage:fromDrawable: without a bound renderbuffer");
        return false;
    }
    std::map<uint32_t, std::weak_ptr<CAEAGLLayer>>& storage = m_Sharegroup->m_LayerStorage;
    if (layer == nullptr)
    {
        auto found = storage.find(renderbuffer);
        if (found != storage.end())
        {
            // The layer may already be gone, as the map holds it weakly; its entry is erased
            // either way.
            if (std::shared_ptr<CAEAGLLayer> previous = found->second.lock())
                previous->m_StorageWidth = previous->m_StorageHeight = 0;
            storage.erase(found);
        }
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 0, 0);
        return true;
    }
    // Rounded to whole pixels, halves away from zero: a width of 33.25 at scale 2 is 66.5 and
    // gives 67. A size that rounds to 0 is refused before the old storage is touched.
    const int32_t width = static_cast<int32_t>(std::lround(layer->bounds.size.width * layer->contentsScale));
    const int32_t height = static_cast<int32_t>(std::lround(layer->bounds.size.height * layer->contentsScale));
    if (width <= 0 || height <= 0)
    {
        NSLog("EAGLContext: renderbufferStorage:fromDrawable: the layer has no pixels (%d x %d)", width, height);
        return false;
    }
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    layer->m_StorageWidth = width;
    layer->m_StorageHeight = height;
    storage[renderbuffer] = layer;
    return true;
}

bool EAGLContext::PresentRenderbuffer(uint32_t target)
{
    if (!IsCurrent(this) || target != GL_RENDERBUFFER)
    {
        NSLog("EAGLContext: presentRenderbuffer: needs the context current and GL_RENDERBUFFER");
        return false;
    }
    const GLuint renderbuffer = BoundRenderbuffer();
    // With nothing bound the name is 0, which never gets an entry, so that case fails here too.
    auto found = m_Sharegroup->m_LayerStorage.find(renderbuffer);
    std::shared_ptr<CAEAGLLayer> layer = found != m_Sharegroup->m_LayerStorage.end() ? found->second.lock() : nullptr;
    if (layer == nullptr || layer->m_StorageWidth <= 0 || layer->m_StorageHeight <= 0)
    {
        NSLog("EAGLContext: presentRenderbuffer: renderbuffer %u has no layer storage", renderbuffer);
        return false;
    }
    const int32_t width = layer->m_StorageWidth;
    const int32_t height = layer->m_StorageHeight;

    // Binding GL_FRAMEBUFFER below replaces both the draw and the read binding, so both are saved,
    // and restored even when the framebuffer is incomplete.
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint packAlignment = 4;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // One read-back framebuffer for the context's life. The renderbuffer is attached afresh each
    // time: a name deleted and made again is another object, which an attachment kept from before
    // would still read.
    if (m_PresentFramebuffer == 0)
        glGenFramebuffers(1, &m_PresentFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_PresentFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        // Kept between presents: it grows or shrinks only when the storage's size changes.
        m_PresentRows.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        // Alignment 4 adds no padding to four-byte pixels. With an alignment of 8, a row 3 pixels
        // wide would take 16 bytes instead of 12, and later rows would run past the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_PresentRows.data());
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    }
    // Detached again so that the renderbuffer's deletion is not held back by this framebuffer.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    if (!complete)
    {
        NSLog("EAGLContext: presentRenderbuffer: renderbuffer %u cannot be read back", renderbuffer);
        return false;
    }
    // glReadPixels stores the bottom row first, and the rows are passed on in that order.
    PresentHostFrameBottomRowFirst(width, height, m_PresentRows);
    return true;
}
