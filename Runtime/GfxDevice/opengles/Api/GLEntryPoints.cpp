/*
 * Fills a table of OpenGL function pointers for one context level, in two passes. The first looks
 * up the slot names in the process's own symbols and stores the result, null included. The second
 * goes through vendor and extension rules, which with one exception write only to slots that are
 * still null, so the order of the passes and of the rules decides which name wins. Rules go
 * through the extension lookup, which can also ask the EGL loader, so they are guarded by an
 * extension or level test. The process handle and the EGL loader's address are kept in function
 * statics and shared by later loads.
 */
#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"

#include <dlfcn.h>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// The handle stands for the whole process, so dlsym on it searches the program and the libraries
// in global scope. It is never closed, which keeps it usable for every later lookup.
void* ProcessSymbols()
{
    static void* handle = nullptr;
    static std::once_flag once;
    // Threads that arrive during the first call wait here until the GL library has been added, so
    // none of them searches too early.
    std::call_once(once, [] {
        handle = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
        // A process that does not link the GL library itself gets it added to its global scope,
        // where the process's own symbol table then finds it.
        if (handle != nullptr && dlsym(handle, "glGetString") == nullptr)
            dlopen("libGLESv2.so.2", RTLD_LAZY | RTLD_GLOBAL);
    });
    return handle;
}

// Slots that only the vendor and extension rules below fill.
const char* const kFallbackOnly[] =
{
    "glLabelObjectEXT", "glGetObjectLabelEXT", "glDebugMessageInsert", "glFramebufferTexture2DMultisample",
    "glResolveMultisampleFramebufferAPPLE", "glDebugMessageControl", "glDebugMessageCallback", "glObjectLabel",
    "glGetObjectLabel", "glPushDebugGroup", "glPopDebugGroup", "glPushGroupMarkerEXT", "glPopGroupMarkerEXT",
    "glTexBuffer", "glTextureView", "glMapBuffer", "glTexPageCommitment", "glBlendBarrier",
    "glFramebufferTextureMultiviewOVR", "glFramebufferTextureMultisampleMultiviewOVR", "glTexStorage2DMultisample",
};
// Entry points that only desktop contexts have.
const char* const kDesktopOnly[] =
{
    "glPolygonMode", "glDrawBuffer", "glClearDepth", "glTexImage2DMultisample", "glGetTextureParameteriv",
    "glGetTextureLevelParameteriv", "glFramebufferTexture3D", "glGetQueryObjectui64v",
};

bool Contains(const char* const* names, size_t count, const char* name)
{
    for (size_t index = 0; index < count; ++index)
    {
        // Compares the text, because equal string literals need not share an address.
        if (std::strcmp(names[index], name) == 0)
            return true;
    }
    return false;
}

// Looks up an entry point every context of the level has; one the driver lacks is reported,
// and the features that need it stay off.
GLProc LoadUnconditional(const char* name, int32_t level)
{
    // Returning null here, even if the driver exports the name, leaves the slot empty for the
    // later rules, which test for the matching extension or level first. It also keeps the name
    // out of the log.
    if (Contains(kFallbackOnly, std::size(kFallbackOnly), name))
        return nullptr;
    GLProc proc = LookUpGLEntryPoint(name);
    // A missing desktop-only name is logged on desktop levels alone. For example, a missing
    // glPolygonMode is silent on an ES level, while a missing name from neither list is logged on
    // both.
    if (proc == nullptr && (IsDesktopGLLevel(level) || !Contains(kDesktopOnly, std::size(kDesktopOnly), name)))
        PrintConsoleLog("OpenGL: the driver has no %s; features that need it are off\n", name);
    return proc;
}

template<typename Slot>
void Assign(Slot& slot, GLProc proc)
{
    // The cast changes only the pointer's type and keeps null as null, so the slot's declared type
    // has to match the real signature of the function.
    slot = reinterpret_cast<Slot>(proc);
}

// Fills the slot from a vendor or extension name when it is still empty.
template<typename Slot>
void Fallback(Slot& slot, const char* name)
{
    // The first name that resolves wins, and later rules for the same slot do nothing. If the
    // lookup fails the slot stays null and the next rule gets its turn.
    if (slot == nullptr)
        Assign(slot, LookUpGLExtensionEntryPoint(name));
}

// The same with the name made of a base and a vendor suffix.
template<typename Slot>
void FallbackSuffixed(Slot& slot, const char* base, const char* suffix)
{
    char name[96];
    // The longest name built here, glDebugMessageCallbackKHR, has 25 characters and fits well
    // within the buffer. A longer one would be cut off by snprintf and looked up under the wrong
    // name.
    std::snprintf(name, sizeof(name), "%s%s", base, suffix);
    Fallback(slot, name);
}

template<typename Slot>
void FallbackIf(bool present, Slot& slot, const char* name)
{
    if (present)
        Fallback(slot, name);
}
}

// Searches only the process's symbols, so null means that the name is not exported there. Callers
// can rely on that without an extension test.
GLProc LookUpGLEntryPoint(const char* name)
{
    void* symbols = ProcessSymbols();
    return symbols != nullptr ? reinterpret_cast<GLProc>(dlsym(symbols, name)) : nullptr;
}

GLProc LookUpGLExtensionEntryPoint(const char* name)
{
    if (GLProc proc = LookUpGLEntryPoint(name))
        return proc;
    // The EGL loader answers a stub for any name, so it is asked only for names whose extension
    // or level the caller has already found present.
    typedef GLProc (*GetProcAddress)(const char*);
    // Resolved once, on the first call that gets this far, and the result is kept even when it is
    // null. In that case names the process does not export give null from then on.
    static const GetProcAddress eglGetProcAddress = reinterpret_cast<GetProcAddress>(LookUpGLEntryPoint("eglGetProcAddress"));
    return eglGetProcAddress != nullptr ? eglGetProcAddress(name) : nullptr;
}

// The first pass overwrites the slots in its lists, so nothing from an earlier load of them
// survives. The level and the layer must describe the same context, since together they decide
// which names are asked for. Callers must expect null in slots whose function was not found.
void LoadGLEntryPoints(GLEntryPoints& gl, int32_t level, const GLApiLayer& layer)
{
// The slot's own name, turned into a string, is the name looked up, so a slot has to be spelled
// exactly like its GL function.
#define VOREL_GL_LOAD(name, ...) Assign(gl.name, LoadUnconditional(#name, level));
    VOREL_GL_TYPED_ENTRY_POINTS(VOREL_GL_LOAD)
    VOREL_GL_OTHER_ENTRY_POINTS(VOREL_GL_LOAD)
#undef VOREL_GL_LOAD

    auto has = [&layer](const char* extension) { return layer.HasGLExtension(extension); };
    const bool es31 = level == 3 || level == 4;
    const bool desktop43 = level >= 10 && level <= 12;

    if (has("GL_ARB_draw_buffers_blend"))
    {
        Fallback(gl.glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        Fallback(gl.glBlendEquationi, "glBlendEquationiARB");
        Fallback(gl.glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }

    // The EXT multisample renderbuffer storage replaces even a loaded core entry point.
    if (has("GL_EXT_multisampled_render_to_texture"))
    {
        // The core pointer is replaced only if the EXT name resolves; otherwise the one from the
        // first pass stays.
        if (GLProc proc = LookUpGLExtensionEntryPoint("glRenderbufferStorageMultisampleEXT"))
            gl.glRenderbufferStorageMultisample = proc;
        Fallback(gl.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    }
    if (has("GL_IMG_multisampled_render_to_texture"))
    {
        // With both the EXT and IMG extensions present, these fill only what the EXT names left
        // empty.
        Fallback(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
        Fallback(gl.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    }
    if (has("GL_APPLE_framebuffer_multisample"))
    {
        Fallback(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
        Fallback(gl.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    }
    FallbackIf(has("GL_NV_framebuffer_multisample"), gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");

    // On an ES level glObjectLabel is looked up as glObjectLabelKHR, on other levels under its
    // plain name.
    const char* debugSuffix = IsGLESLevel(level) ? "KHR" : "";
    // ES levels need the extension, while for desktop levels the level alone is enough.
    if (IsGLESLevel(level) ? has("GL_KHR_debug") : IsDesktopGLLevel(level))
    {
        const char* suffix = debugSuffix;
        FallbackSuffixed(gl.glDebugMessageControl, "glDebugMessageControl", suffix);
        FallbackSuffixed(gl.glDebugMessageCallback, "glDebugMessageCallback", suffix);
        FallbackSuffixed(gl.glDebugMessageInsert, "glDebugMessageInsert", suffix);
        FallbackSuffixed(gl.glObjectLabel, "glObjectLabel", suffix);
        FallbackSuffixed(gl.glGetObjectLabel, "glGetObjectLabel", suffix);
        FallbackSuffixed(gl.glPushDebugGroup, "glPushDebugGroup", suffix);
        FallbackSuffixed(gl.glPopDebugGroup, "glPopDebugGroup", suffix);
    }
    if (has("GL_EXT_debug_marker"))
    {
        Fallback(gl.glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
        Fallback(gl.glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    }
    if (has("GL_EXT_debug_label"))
    {
        Fallback(gl.glLabelObjectEXT, "glLabelObjectEXT");
        Fallback(gl.glGetObjectLabelEXT, "glGetObjectLabelEXT");
    }

    // The EXT row comes first, so when both extensions are present the NV names fill only the
    // slots still null after it.
    const char* querySuffixes[2][2] = {{"GL_EXT_disjoint_timer_query", "EXT"}, {"GL_NV_timer_query", "NV"}};
    for (const auto& query : querySuffixes)
    {
        if (!has(query[0]))
            continue;
        const char* suffix = query[1];
        FallbackSuffixed(gl.glGenQueries, "glGenQueries", suffix);
        FallbackSuffixed(gl.glDeleteQueries, "glDeleteQueries", suffix);
        FallbackSuffixed(gl.glBeginQuery, "glBeginQuery", suffix);
        FallbackSuffixed(gl.glEndQuery, "glEndQuery", suffix);
        FallbackSuffixed(gl.glGetQueryObjectui64v, "glGetQueryObjectui64v", suffix);
    }

    // The level ranges behind these two rules do not overlap, so at most one applies. The first
    // pass skips glTexBuffer, so at other levels the slot stays null.
    FallbackIf(es31, gl.glTexBuffer, "glTexBufferEXT");
    FallbackIf(desktop43, gl.glTexBuffer, "glTexBuffer");

    // Only the first branch that matches is tried. With both the OES and EXT extensions present,
    // the EXT name is not asked for even if the OES one gives null.
    if (desktop43 || has("GL_ARB_texture_view"))
        Fallback(gl.glTextureView, "glTextureView");
    else if (has("GL_OES_texture_view"))
        Fallback(gl.glTextureView, "glTextureViewOES");
    else if (has("GL_EXT_texture_view"))
        Fallback(gl.glTextureView, "glTextureViewEXT");

    if (has("GL_OES_texture_3D"))
    {
        Fallback(gl.glTexImage3D, "glTexImage3DOES");
        Fallback(gl.glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (has("GL_OES_vertex_array_object"))
    {
        Fallback(gl.glBindVertexArray, "glBindVertexArrayOES");
        Fallback(gl.glDeleteVertexArrays, "glDeleteVertexArraysOES");
        Fallback(gl.glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (has("GL_EXT_draw_buffers"))
        Fallback(gl.glDrawBuffers, "glDrawBuffersEXT");
    else if (has("GL_NV_draw_buffers"))
        Fallback(gl.glDrawBuffers, "glDrawBuffersNV");
    FallbackIf(has("GL_NV_read_buffer"), gl.glReadBuffer, "glReadBufferNV");
    FallbackIf(has("GL_NV_framebuffer_blit"), gl.glBlitFramebuffer, "glBlitFramebufferNV");
    // The EXT function takes the same target, count and attachment list as
    // glInvalidateFramebuffer, so it can stand in the same slot.
    FallbackIf(has("GL_EXT_discard_framebuffer"), gl.glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (has("GL_EXT_map_buffer_range"))
    {
        Fallback(gl.glMapBufferRange, "glMapBufferRangeEXT");
        Fallback(gl.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        // The OES name is tried first, and the EXT name counts only if that lookup gave null.
        Fallback(gl.glUnmapBuffer, "glUnmapBufferOES");
        Fallback(gl.glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (has("GL_OES_mapbuffer"))
    {
        // No other rule fills glMapBuffer and the first pass skips it, so without this extension
        // it is null.
        Fallback(gl.glMapBuffer, "glMapBufferOES");
        Fallback(gl.glUnmapBuffer, "glUnmapBufferOES");
    }
    if (has("GL_OES_get_program_binary"))
    {
        Fallback(gl.glGetProgramBinary, "glGetProgramBinaryOES");
        Fallback(gl.glProgramBinary, "glProgramBinaryOES");
    }
    if (has("GL_OES_copy_image"))
        Fallback(gl.glCopyImageSubData, "glCopyImageSubDataOES");
    else if (has("GL_EXT_copy_image"))
        Fallback(gl.glCopyImageSubData, "glCopyImageSubDataEXT");
    if (has("GL_OES_tessellation_shader"))
        Fallback(gl.glPatchParameteri, "glPatchParameteriOES");
    else if (has("GL_EXT_tessellation_shader"))
        Fallback(gl.glPatchParameteri, "glPatchParameteriEXT");
    // Both slots are filled from the same vendor's names, and the EXT pair is considered only when
    // the OES extension is absent.
    if (has("GL_OES_draw_elements_base_vertex"))
    {
        Fallback(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        Fallback(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (has("GL_EXT_draw_elements_base_vertex"))
    {
        Fallback(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        Fallback(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (has("GL_ARB_sparse_texture"))
        Fallback(gl.glTexPageCommitment, "glTexPageCommitmentARB");
    else if (has("GL_EXT_sparse_texture"))
        Fallback(gl.glTexPageCommitment, "glTexPageCommitmentEXT");
    if (has("GL_EXT_texture_storage"))
    {
        Fallback(gl.glTexStorage2D, "glTexStorage2DEXT");
        Fallback(gl.glTexStorage3D, "glTexStorage3DEXT");
    }
    if (has("GL_KHR_blend_equation_advanced"))
        Fallback(gl.glBlendBarrier, "glBlendBarrierKHR");
    else if (has("GL_NV_blend_equation_advanced"))
        Fallback(gl.glBlendBarrier, "glBlendBarrierNV");
    // The multisampled variant sits inside this test, so it needs both extensions as well as a
    // level from 2 to 4. Otherwise its slot stays null.
    if (level >= 2 && level <= 4 && has("GL_OVR_multiview"))
    {
        Fallback(gl.glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR");
        FallbackIf(has("GL_OVR_multiview_multisampled_render_to_texture"),
            gl.glFramebufferTextureMultisampleMultiviewOVR, "glFramebufferTextureMultisampleMultiviewOVR");
    }
    // Asked without an extension test, so only of the process, never of the EGL loader.
    if (gl.glTexImage2DMultisample == nullptr)
        gl.glTexImage2DMultisample = LookUpGLEntryPoint("glTexImage2DMultisample");
    // The first pass skips this name, so this lookup is the slot's only source, and a failure is
    // not logged.
    if (gl.glTexStorage2DMultisample == nullptr)
        gl.glTexStorage2DMultisample = LookUpGLEntryPoint("glTexStorage2DMultisample");
    // The first pass has already searched the process for this name, so what this rule adds is the
    // question to the EGL loader.
    FallbackIf(has("GL_ARB_direct_state_access"), gl.glGetTextureParameteriv, "glGetTextureParameteriv");
}
