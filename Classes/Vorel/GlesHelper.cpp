#include "Classes/Vorel/GlesHelper.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include "Classes/AppControllerRendering.h"
#include "Classes/Vorel/GlesHelperGL.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/iOS/AssertionHandler.h"
#include "Platform/iOS/Foundation.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurfaceBridge.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/GLESPlatform.h"

namespace
{
const char* const kGlesHelperSource = "Classes/Vorel/GlesHelper";

bool s_SupportsDiscard = false;
bool s_SupportsMSAA = false;
bool s_SupportsPackedDepthStencil = false;

template<class Function>
Function ExtensionEntry(const char* name)
{
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

GlesHelperGL SystemGL()
{
    GlesHelperGL gl = {};
    gl.genFramebuffers = glGenFramebuffers;
    gl.deleteFramebuffers = glDeleteFramebuffers;
    gl.genRenderbuffers = glGenRenderbuffers;
    gl.deleteRenderbuffers = glDeleteRenderbuffers;
    gl.bindRenderbuffer = glBindRenderbuffer;
    gl.renderbufferStorage = glRenderbufferStorage;
    gl.renderbufferStorageMultisample = glRenderbufferStorageMultisample;
    gl.renderbufferStorageMultisampleAPPLE = ExtensionEntry<decltype(gl.renderbufferStorageMultisampleAPPLE)>("glRenderbufferStorageMultisampleAPPLE");
    gl.framebufferRenderbuffer = glFramebufferRenderbuffer;
    gl.framebufferTexture2D = glFramebufferTexture2D;
    gl.genTextures = glGenTextures;
    gl.deleteTextures = glDeleteTextures;
    gl.bindTexture = glBindTexture;
    gl.texParameteri = glTexParameteri;
    gl.texImage2D = glTexImage2D;
    gl.getIntegerv = glGetIntegerv;
    gl.checkFramebufferStatus = glCheckFramebufferStatus;
    gl.invalidateFramebuffer = glInvalidateFramebuffer;
    gl.discardFramebufferEXT = ExtensionEntry<decltype(gl.discardFramebufferEXT)>("glDiscardFramebufferEXT");
    gl.blitFramebuffer = glBlitFramebuffer;
    gl.resolveMultisampleFramebufferAPPLE = ExtensionEntry<decltype(gl.resolveMultisampleFramebufferAPPLE)>("glResolveMultisampleFramebufferAPPLE");
    return gl;
}

}

GlesHelperGL& GetGlesHelperGL()
{
    static GlesHelperGL s_GL = SystemGL();
    return s_GL;
}

bool GLESSupportsDiscard()
{
    return s_SupportsDiscard;
}

bool GLESSupportsMSAA()
{
    return s_SupportsMSAA;
}

bool GLESSupportsPackedDepthStencil()
{
    return s_SupportsPackedDepthStencil;
}

void SetGLESSupportsMSAA(bool supported)
{
    s_SupportsMSAA = supported;
}

void InitRenderingGLES()
{
    const int32_t api = VorelSelectedRenderingAPI();
    if (api != kShellRenderingAPIOpenGLES2 && api != kShellRenderingAPIOpenGLES3)
    {
        HandleAssertionFailure(kGlesHelperSource, "api == apiOpenGLES2 || api == apiOpenGLES3");
        return;
    }
    if (api == kShellRenderingAPIOpenGLES3)
    {
        s_SupportsDiscard = s_SupportsMSAA = s_SupportsPackedDepthStencil = true;
        return;
    }
    s_SupportsDiscard = HasGLESExtension("GL_EXT_discard_framebuffer");
    s_SupportsMSAA = HasGLESExtension("GL_APPLE_framebuffer_multisample");
    s_SupportsPackedDepthStencil = HasGLESExtension("GL_OES_packed_depth_stencil");
}

void VorelMakeGLContextCurrent(std::shared_ptr<EAGLContext> context)
{
    EAGLContext::SetCurrentContext(std::move(context));
}

std::shared_ptr<EAGLContext> VorelGetCurrentGLContext()
{
    return EAGLContext::CurrentContext();
}

std::shared_ptr<EAGLContext> CreateSharedGLContext(const std::shared_ptr<EAGLContext>& context, int32_t api)
{
    if (context == nullptr)
        return EAGLContext::InitWithAPI(api);
    return EAGLContext::InitWithAPI(context->API(), context->Sharegroup());
}

GLContextScope::GLContextScope(std::shared_ptr<EAGLContext> context)
{
    Begin(std::move(context));
}

GLContextScope::GLContextScope(const VorelDisplaySurfaceBase& surface)
{
    if (surface.api == kShellRenderingAPIMetal)
        return;
    Begin(static_cast<const VorelDisplaySurfaceGLES&>(surface).context);
}

void GLContextScope::Begin(std::shared_ptr<EAGLContext> context)
{
    m_Previous = EAGLContext::CurrentContext();
    m_Wanted = std::move(context);
    if (m_Previous != m_Wanted)
    {
        EAGLContext::SetCurrentContext(m_Wanted);
        GLESSetCurrentContext(GetCurrentGLContextEntry());
    }
}

GLContextScope::~GLContextScope()
{
    if (m_Previous != m_Wanted)
    {
        EAGLContext::SetCurrentContext(m_Previous);
        GLESSetCurrentContext(GetCurrentGLContextEntry());
    }
}
