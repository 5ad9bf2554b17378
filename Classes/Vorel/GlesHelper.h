#pragma once

#include <cstdint>
#include <memory>

#include "PlatformDependent/iPhonePlayer/Display/DisplaySurface.h"

class EAGLContext;

// The OpenGL ES side of the display surfaces: the GL objects a VorelDisplaySurfaceGLES owns
// (the framebuffer over the layer's renderbuffer, the optional offscreen target and multisampled
// buffer, the depth renderbuffer), the engine surfaces over them, and each frame's resolve, blit,
// discards and present. Main thread only.

// Extension flags, set by InitRenderingGLES (and supportsMSAA by InitRenderingMTL); read by every
// operation here and by the display connection's recreate rules.
bool GLESSupportsDiscard();
bool GLESSupportsMSAA();
bool GLESSupportsPackedDepthStencil();
void SetGLESSupportsMSAA(bool supported);

// Sets the flags once the engine's device is up: under OpenGL ES 3 all three without a query;
// under OpenGL ES 2 from the extension string. Any other selected API is a fatal assertion.
void InitRenderingGLES();

void VorelMakeGLContextCurrent(std::shared_ptr<EAGLContext> context);
std::shared_ptr<EAGLContext> VorelGetCurrentGLContext();
// A context of the given context's API in its sharegroup; with none, a context of api alone.
std::shared_ptr<EAGLContext> CreateSharedGLContext(const std::shared_ptr<EAGLContext>& context, int32_t api);

// Keeps a context current for the life of the scope and puts the previous one back, telling the
// engine each time the current context changes. A Metal surface's scope does nothing.
class GLContextScope
{
public:
    explicit GLContextScope(std::shared_ptr<EAGLContext> context);
    explicit GLContextScope(const VorelDisplaySurfaceBase& surface);
    ~GLContextScope();

    GLContextScope(const GLContextScope&) = delete;
    GLContextScope& operator=(const GLContextScope&) = delete;

private:
    void Begin(std::shared_ptr<EAGLContext> context);

    std::shared_ptr<EAGLContext> m_Previous;
    std::shared_ptr<EAGLContext> m_Wanted;
};

// Each creation first destroys what it replaces. The display connection builds in the order
// system buffers, rendering buffers, depth buffer, engine surfaces. A framebuffer left incomplete
// is logged with its status and size.
void CreateSystemBuffersGLES(VorelDisplaySurfaceGLES* surface);
void DestroySystemBuffersGLES(VorelDisplaySurfaceGLES* surface);
void CreateRenderingBuffersGLES(VorelDisplaySurfaceGLES* surface);
void DestroyRenderingBuffersGLES(VorelDisplaySurfaceGLES* surface);
void CreateDepthBufferGLES(VorelDisplaySurfaceGLES* surface);
void DestroyDepthBufferGLES(VorelDisplaySurfaceGLES* surface);
void CreateEngineSurfacesGLES(VorelDisplaySurfaceGLES* surface);
void DestroyEngineSurfacesGLES(VorelDisplaySurfaceGLES* surface);

void StartFrameRenderingGLES(VorelDisplaySurfaceGLES* surface);
void EndFrameRenderingGLES(VorelDisplaySurfaceGLES* surface);
// Resolves the multisampled buffer, blits an offscreen target onto the system buffer and
// discards what the present does not need.
void PreparePresentGLES(VorelDisplaySurfaceGLES* surface);
// Presents the system colour renderbuffer through the layer.
void PresentGLES(VorelDisplaySurfaceGLES* surface);
