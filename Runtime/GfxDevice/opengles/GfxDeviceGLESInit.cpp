/*
 * Brings an OpenGL ES device up, switches it between native contexts and threads, and tears it
 * down. CreateGfxDeviceGLES turns the renderer and the shell's API into a context level and hands
 * it to Init, which makes the context map and then activates the master context through
 * SetActiveContext. That method swaps in the framebuffer set and back buffers of whichever context
 * is current. BeginShutdown has to come before EndShutdown, because EndShutdown deletes the map
 * that all three later steps test for.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Platform/EAGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLCapsDetection.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"
#include "Runtime/GfxDevice/opengles/Programs/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLContextMap.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/NativePluginList.h"

namespace
{
int32_t s_ContextLevel = kGLESContextLevelNone;
// Points into the device that last ran Init and owns nothing; EndShutdown clears it before that
// device goes away.
GLStateCache* s_StateCache = nullptr;

// Runs the choice of ChooseGLESContextLevel backwards. The ES 2.0 test comes first so that this
// level gets its own renderer whatever IsGLESLevel says of it, and a level of neither family
// leaves the current renderer as it is.
int32_t RendererForLevel(int32_t level, int32_t current)
{
    if (level == kGLESContextLevelES20)
        return kGfxRendererOpenGLES20;
    if (IsGLESLevel(level))
        return kGfxRendererOpenGLES3x;
    if (IsDesktopGLLevel(level))
        return kGfxRendererOpenGLCore;
    return current;
}
}

int32_t ChooseGLESContextLevel(int32_t renderer, int32_t shellAPI)
{
    switch (renderer)
    {
        case kGfxRendererOpenGLES20: return kGLESContextLevelES20;
        case kGfxRendererOpenGLCore: return kGLESContextLevelDesktop45;
        // Shell APIs 2 to 5 map to the level one below, so 3 gives 2; a value outside that range,
        // such as 0 or 6, gets the ES 3.1 AEP level.
        case kGfxRendererOpenGLES3x: return shellAPI >= 2 && shellAPI <= 5 ? shellAPI - 1 : kGLESContextLevelES31AEP;
        default: return kGLESContextLevelNone;
    }
}

int32_t GetCurrentGLESContextLevel()
{
    return s_ContextLevel;
}

GLStateCache* GetCurrentGLStateCache()
{
    return s_StateCache;
}

GfxDevice* CreateGfxDeviceGLES(int32_t renderer)
{
    const int32_t level = ChooseGLESContextLevel(renderer, GetShellRenderingAPI());
    GfxDeviceGLES* device = NewObjectWithLabel<GfxDeviceGLES>(kMemGfxDevice, kMemGfxDevice);
    if (!device->Init(level))
    {
        // Init fails before it makes the context map, so there is nothing for the shutdown pair to
        // undo and the device can be deleted directly.
        DeleteObjectWithLabel(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

bool GfxDeviceGLES::Init(int32_t level)
{
    // Set before InitGLESPlatform, so GetCurrentGLESContextLevel already answers with the
    // requested level while the context is being made.
    s_ContextLevel = level;
    if (!InitGLESPlatform())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "OPENGL LOG: no OpenGL ES context could be made current; the OpenGL ES device is not created\n");
        return false;
    }
    s_StateCache = &m_TextureUnits;
    m_Renderer = RendererForLevel(level, m_Renderer);
    // Has to exist before the SetActiveContext call below, which returns at once while the map is
    // null.
    m_ContextMap = NewObjectWithLabel<GLContextMap>(kMemGfxDevice);

    int32_t levelInForce = level;
    m_Api.Init(levelInForce);
    m_ContextLevel = levelInForce;
    // A streamed upload here is an ordinary upload that leaves out the top levels.
    GetGraphicsCaps().hasMipStreaming = true;
    SetActiveContext(reinterpret_cast<void*>(uintptr_t(GLContextMap::kMasterHandle)));
    m_Api.InsertDebugMarker("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");

    const GraphicsCaps& caps = GetGraphicsCaps();
    PrintToConsole("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
        GetGLESContextFamilySeparator(levelInForce), int(caps.glMajorVersion), int(caps.glMinorVersion),
        GetGLESContextLevelName(levelInForce), int(intptr_t(m_Api.GetCurrentContext())));

    InitStateCache();
    InvalidateState();
    m_IsThreadable = true;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_UserWindingFlip = false;
    m_StateChanged = true;
    InitPerFrameBuffers();
    // Comes last, so that plugins hear of the device when its state and per-frame buffers are set
    // up.
    InvokeGfxDeviceEventCallbacks(this, m_Renderer, kGfxDeviceEventInitialize);
    return true;
}

void GfxDeviceGLES::SetActiveContext(void* context)
{
    if (m_ContextMap == nullptr)
        return;
    GLContextRecord* record = m_ContextMap->MakeCurrent(m_Api, context);
    m_FramebufferSet = record->framebuffers;
    // The queue belongs to the device, not to a context, so each framebuffer set that becomes
    // current feeds the same one.
    m_FramebufferSet->SetMipGenerationQueue(&m_PendingMipGeneration);
    // Bindings are per context in GL, so what was cached for the previous context says nothing
    // about this one.
    m_TextureUnits.Reset();
    if (m_DefaultDepth != nullptr)
        TakeDefaultStateObjects();
    FlushPendingMipGeneration();

    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    m_FramebufferSet->ResetForContext(color, depth);
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
}

bool GfxDeviceGLES::HandleInvalidState()
{
    InvalidateState();
    return true;
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    MakeMainGLContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // Needs a current context, so it precedes the line that takes the context off this thread.
    m_Api.Flush(0);
    EAGLContext::SetCurrentContext(nullptr);
}

// A device that never ran Init owns no context and announced nothing.
void GfxDeviceGLES::BeginShutdown()
{
    if (m_ContextMap == nullptr)
        return;
    // The plugin callbacks and the program release below both run with the main context current.
    MakeMainGLContextCurrent();
    InvokeGfxDeviceEventCallbacks(this, m_Renderer, kGfxDeviceEventShutdown);
    ReleaseTFSkinPrograms(m_Api);
}

void GfxDeviceGLES::EndShutdown()
{
    if (m_ContextMap == nullptr)
        return;
    DataBufferPoolGLES::DestroyProcessPool();
    m_TextureUnits.DestroySamplers();
    // This pointer came from a record of the map, so it is dropped together with the map.
    m_FramebufferSet = nullptr;
    DeleteObjectWithLabel(m_ContextMap, kMemGfxDevice);
    // Null marks the device as shut down: a second EndShutdown, or a later SetActiveContext, then
    // does nothing.
    m_ContextMap = nullptr;
    ReleaseGLESBlitProgram();
    // A device initialised later may have put its own cache here, and that one must stay.
    if (s_StateCache == &m_TextureUnits)
        s_StateCache = nullptr;
}
