#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CAEAGLLayer;

// OpenGL ES contexts as the shell and the engine's OpenGL ES back end use them, over EGL's
// surfaceless platform on Mesa: each context is a real OpenGL ES context of its API (rendered on
// the CPU by llvmpipe), and drawing goes to framebuffer objects, as on the device.

enum EAGLRenderingAPI
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

// The objects (textures, buffers, programs) that a set of contexts share. It keeps one EGL
// context of its own, so the shared objects live as long as the sharegroup, whichever of its
// contexts come and go.
class EAGLSharegroup
{
public:
    ~EAGLSharegroup();

    EAGLSharegroup(const EAGLSharegroup&) = delete;
    EAGLSharegroup& operator=(const EAGLSharegroup&) = delete;

private:
    friend class EAGLContext;
    explicit EAGLSharegroup(void* anchorContext) : m_AnchorContext(anchorContext) {}

    void* m_AnchorContext;  // the EGLContext every member shares with; never null
    std::map<uint32_t, std::weak_ptr<CAEAGLLayer>> m_LayerStorage;  // renderbuffer name to the layer giving its storage
};

class EAGLContext
{
public:
    // A context of api sharing sharegroup's objects, or a new sharegroup when it is null.
    // Answers null when api is neither 2 nor 3, or EGL cannot make the context (reported through
    // the platform log call).
    static std::shared_ptr<EAGLContext> InitWithAPI(int api, std::shared_ptr<EAGLSharegroup> sharegroup = nullptr);

    ~EAGLContext();

    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI API() const { return m_API; }
    const std::shared_ptr<EAGLSharegroup>& Sharegroup() const { return m_Sharegroup; }

    // Makes context current on the calling thread (null: none), which keeps it alive while it
    // is current. False, leaving the current context as it was, when EGL refuses (the context
    // is current on another thread).
    static bool SetCurrentContext(std::shared_ptr<EAGLContext> context);
    // The calling thread's current context, or null.
    static std::shared_ptr<EAGLContext> CurrentContext();

    // With this context current: gives the renderbuffer bound to target (GL_RENDERBUFFER) RGBA8
    // storage of the layer's pixel size, or, with a null layer, takes the layer's storage away.
    // False, logged, when the context is not current, no renderbuffer is bound or the layer
    // has no pixels.
    bool RenderbufferStorageFromDrawable(uint32_t target, const std::shared_ptr<CAEAGLLayer>& layer);
    // With this context current: reads the bound renderbuffer whose storage is a layer's back into
    // the host's presented frame, top row first; the GL bindings stay as they were. False, logged,
    // when the bound renderbuffer has no layer storage.
    bool PresentRenderbuffer(uint32_t target);

private:
    EAGLContext(EAGLRenderingAPI api, void* eglContext, std::shared_ptr<EAGLSharegroup> sharegroup)
        : m_API(api), m_EGLContext(eglContext), m_Sharegroup(std::move(sharegroup)) {}

    EAGLRenderingAPI m_API;
    void* m_EGLContext;  // never null
    std::shared_ptr<EAGLSharegroup> m_Sharegroup;  // never null
    uint32_t m_PresentFramebuffer = 0;  // the framebuffer presents read through; made by the first
    std::vector<uint8_t> m_PresentRows;  // the next present reads into it; exchanged with the presented frame's rows
};
