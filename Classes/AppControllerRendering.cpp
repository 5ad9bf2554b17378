/*
 * Chooses the rendering API, owns the display link and carries each frame from tick to present.
 * SelectRenderingAPI tries the engine's list through replaceable probes and stores the code that
 * the later functions branch on. Each tick then goes through RepaintDisplayLink to Repaint and on
 * to the engine's input poll and player loop; the engine comes back through VorelNotifyPresent to
 * show the result. State lives in s_Rendering and belongs to the main thread, apart from the
 * atomic s_SuppressPresent. The API must be chosen before the main display is initialised, and
 * that before the engine's graphics start.
 */
#include "Classes/AppControllerRendering.h"

#include <atomic>
#include <dlfcn.h>
#include <memory>

#include "Classes/AppController.h"
#include "Classes/ProcessEntry.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/AppControllerViewHandling.h"
#include "Classes/UI/VorelView.h"
#include "Classes/Vorel/DisplayManager.h"
#include "Classes/Vorel/GlesHelper.h"
#include "Classes/Vorel/MetalHelper.h"
#include "Platform/Metal/MTLBundle.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurfaceBridge.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Graphics/DisplayLink.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurfaceBridge.h"

namespace
{
const char* const kRenderingSource = "Classes/VorelAppController+Rendering";

struct RenderingState
{
    // The "none" value also means that no choice has been made yet, which is how a second
    // selection or an early query is noticed.
    int32_t api = kShellRenderingAPINone;
    std::unique_ptr<CADisplayLink> displayLink;
    std::unique_ptr<CADisplayLink> retiredLink;  // invalidated; may still be inside its last tick
    std::shared_ptr<EAGLContext> context;         // the OpenGL ES context of the last entry tried; may be null
    bool processTouchesEachFrame = false;
    bool touchPumpUsed = false;       // the pump's mode and date are fixed at its first use
    RunLoopMode touchPumpMode = kRunLoopDefaultMode;
    double touchPumpDate = 0.0;       // always past after the first use, so the pump never waits
    bool gfxInited = false;       // set by the engine's graphics-ready notification
};

RenderingState s_Rendering;
// Set by the main thread around frames that are rendered but not shown, read by the thread that
// presents: the render thread when the device is threaded. Nothing else travels with it.
std::atomic<bool> s_SuppressPresent = false;
void (*s_AfterPresentEntry)() = nullptr;

// The display surfaces can now be built: the capability flags are read once and every surface
// learns that the engine's device is up.
void CallbackGfxInited()
{
    s_Rendering.gfxInited = true;
    if (s_Rendering.api == kShellRenderingAPIMetal)
        InitRenderingMTL();
    else if (s_Rendering.api == kShellRenderingAPIOpenGLES2 || s_Rendering.api == kShellRenderingAPIOpenGLES3)
        InitRenderingGLES();
    // Every connection needs its surface record by now, since it is written to directly. The main
    // display gets its own in VorelInitMainDisplayRendering, which StartVorel runs before the
    // engine's graphics.
    DisplayManager::Instance().EnumerateDisplays([](DisplayConnection& connection) { connection.Surface()->graphicsReady = 1; });
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    NotifyRenderDelegateMainDisplayInited(main != nullptr ? main->Surface() : nullptr);
}

// The host's frameworks are all present; the device comes from the Metal layer when the program
// has one, looked up by name as on the device.
bool LoadMetalBundle()
{
    return true;
}

void UnloadMetalBundle()
{
}

bool CreateMetalDevice()
{
    void* program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    if (program == nullptr)
        return false;
    typedef void* (*CreateDevice)();
    CreateDevice create = reinterpret_cast<CreateDevice>(dlsym(program, "MTLCreateSystemDefaultDevice"));
    // Only the existence of a device is reported, not the device itself; VorelGetMetalDevice asks
    // the system for it again. A missing symbol counts as no device.
    const bool created = create != nullptr && create() != nullptr;
    dlclose(program);
    return created;
}

// The context becomes the main display's; it replaces one made for an earlier entry.
bool CreateGLESContext(int32_t api)
{
    // Stored even when it is null, so a failed attempt also clears the context of an earlier one.
    s_Rendering.context = EAGLContext::InitWithAPI(api);
    return s_Rendering.context != nullptr;
}

const RenderingAPIProbes kPlatformProbes = { LoadMetalBundle, UnloadMetalBundle, CreateMetalDevice, CreateGLESContext };
RenderingAPIProbes s_Probes = kPlatformProbes;

// A probe that is null counts as a failed attempt. When the Metal bundle loads but no device can
// be made, the bundle is unloaded again before the next API is tried. Codes other than Metal and
// the two OpenGL ES versions are refused.
bool TryAPI(int32_t api)
{
    if (api == kShellRenderingAPIMetal)
    {
        if (s_Probes.loadMetalBundle == nullptr || !s_Probes.loadMetalBundle())
            return false;
        if (s_Probes.createMetalDevice != nullptr && s_Probes.createMetalDevice())
            return true;
        if (s_Probes.unloadMetalBundle != nullptr)
            s_Probes.unloadMetalBundle();
        return false;
    }
    if (api != kShellRenderingAPIOpenGLES3 && api != kShellRenderingAPIOpenGLES2)
        return false;
    return s_Probes.createGLESContext != nullptr && s_Probes.createGLESContext(api);
}

void RepaintDisplayLink()
{
    // The raw pointer stays good even if the frame destroys the link, because DestroyDisplayLink
    // moves the object to retiredLink and does not delete it.
    CADisplayLink* link = s_Rendering.displayLink.get();
    // The link is paused for the length of the tick. ProcessTouchEvents lets the main run loop
    // take input, and an active link could start a second frame inside this one.
    link->SetPaused(true);
    if (!IsResignedActive())
    {
        Repaint();
        ProcessTouchEvents();
    }
    // The frame may have destroyed the link.
    if (s_Rendering.displayLink.get() == link)
        link->SetPaused(false);
}

}

const RenderingAPIProbes& DefaultRenderingAPIProbes()
{
    return kPlatformProbes;
}

void SetRenderingAPIProbes(const RenderingAPIProbes& probes)
{
    s_Probes = probes;
}

void SelectRenderingAPI()
{
    // The second call is only reported; if the handler returns, the choice is made again from
    // scratch.
    if (s_Rendering.api != kShellRenderingAPINone)
        HandleAssertionFailure(kRenderingSource, "[VorelAppController selectRenderingApi] called twice");
    int32_t apis[3] = {};
    const int32_t count = GetShellEngineCalls().filterRenderingAPIs(3, apis);
    s_Rendering.api = kShellRenderingAPINone;
    // The first API that works wins: for the list 4, 3, 2 on a machine without a Metal device, 4
    // fails and 3 is kept if its context can be made. An empty list, or one where every attempt
    // fails, leaves the API at "none".
    for (int32_t index = 0; index < count; ++index)
    {
        if (TryAPI(apis[index]))
        {
            s_Rendering.api = apis[index];
            if (s_Rendering.api == kShellRenderingAPIMetal)
                InstallMetalShellCalls();
            return;
        }
    }
}

int32_t RenderingAPI()
{
    if (s_Rendering.api == kShellRenderingAPINone)
        HandleAssertionFailure(kRenderingSource, "[VorelAppController renderingAPI] called before [VorelAppController selectRenderingApi]");
    return s_Rendering.api;
}

int32_t VorelSelectedRenderingAPI()
{
    return s_Rendering.api;
}

std::shared_ptr<EAGLContext> VorelGetMainEAGLContext()
{
    return s_Rendering.context;
}

void VorelInitMainDisplayRendering()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (main == nullptr)
        return;
    main->InitRendering();
    // Both steps use what InitRendering has just made, the display's own context or its command
    // queue, so they cannot move above it.
    if (s_Rendering.api == kShellRenderingAPIOpenGLES2 || s_Rendering.api == kShellRenderingAPIOpenGLES3)
        SetMainGLESContext(VorelMainDisplayGLContext());
    if (s_Rendering.api == kShellRenderingAPIMetal)
        SetMetalFrameQueue(VorelGetMainSurfaceMTLObject3());
}

void CreateDisplayLink()
{
    s_Rendering.displayLink = std::make_unique<CADisplayLink>(RepaintDisplayLink);
    // Called once the link exists, because the rate is applied only to an existing link; -1 makes
    // it ask the engine for its target. The link joins the run loop afterwards, with its rate
    // already set.
    CallbackFramerateChange(-1);
    s_Rendering.displayLink->AddToRunLoop();
}

void DestroyDisplayLink()
{
    if (s_Rendering.displayLink == nullptr)
        return;
    s_Rendering.displayLink->Invalidate();
    // The link is kept and not deleted, since this can be called from a frame that runs inside the
    // link's own callback. It is freed when another link is retired or the state is reset.
    s_Rendering.retiredLink = std::move(s_Rendering.displayLink);
}

void CallbackFramerateChange(int32_t framesPerSecond)
{
    const int64_t maximum = UIScreen::Main().MaximumFramesPerSecond();
    if (framesPerSecond <= 0)
        framesPerSecond = GetShellEngineCalls().targetFrameRate();
    // The unclamped rate is compared here. On a 60 Hz screen a target of 30 gives a link at 30 and
    // no touch pass; a target of 120 gives a link at 60 and a touch pass after each frame,
    // provided there is more than one processor.
    s_Rendering.processTouchesEachFrame = framesPerSecond >= maximum && GetHostProcessorCount() > 1;
    if (s_Rendering.displayLink != nullptr)
        s_Rendering.displayLink->SetPreferredFramesPerSecond(framesPerSecond < maximum ? framesPerSecond : maximum);
}

bool ProcessesTouchesEachFrame()
{
    return s_Rendering.processTouchesEachFrame;
}

void Repaint()
{
    const ShellEngineCalls& engine = GetShellEngineCalls();
    CheckOrientationRequest();
    if (VorelView* view = MainVorelView())
        view->RecreateRenderingSurfaceIfNeeded();
    engine.runDeferredUIActions();
    // Tested after the orientation request, the surface check and the deferred UI actions, so
    // those still go on while the engine is paused.
    if (engine.isEnginePaused())
        return;
    RunEngineFrame();
}

void RunEngineFrame()
{
    const ShellEngineCalls& engine = GetShellEngineCalls();
    engine.pollFrameInput();
    engine.runPlayerLoopFrame();
}

void SetSuppressPresent(bool suppress)
{
    s_SuppressPresent.store(suppress, std::memory_order_relaxed);
}

bool IsPresentSuppressed()
{
    return s_SuppressPresent.load(std::memory_order_relaxed);
}

void VorelNotifyPresent(const VorelFrameStats&)
{
    // May run on the render thread, which is why both flags are atomics. The frame has been
    // rendered by now; returning here only keeps it from being shown.
    if (IsPresentSuppressed() || IsResignedActive())
        return;
    DisplayManager& displays = DisplayManager::Instance();
    if (s_Rendering.api != kShellRenderingAPIMetal)
    {
        displays.Present();
        return;
    }
    if (DisplayConnection* main = displays.MainDisplay())
        main->Present();
    displays.EnumerateNonMainDisplays([](DisplayConnection& connection) { PresentExtraDisplayMTL(connection.SurfaceMTL()); });
}

MTLDevice* VorelGetMetalDevice()
{
    return s_Rendering.api == kShellRenderingAPIMetal ? MTLCreateSystemDefaultDevice() : nullptr;
}

MTLBundle* VorelGetMetalBundle()
{
    return s_Rendering.api == kShellRenderingAPIMetal ? &MTLBundle::MetalFramework() : nullptr;
}

namespace
{
VorelDisplaySurfaceMTL* MainSurfaceMTL()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    // The API is tested before the surface is fetched as a Metal one, so under OpenGL ES the
    // callers get null and never see a surface of the wrong kind.
    if (s_Rendering.api != kShellRenderingAPIMetal || main == nullptr || main->Surface() == nullptr)
        return nullptr;
    return main->SurfaceMTL();
}
}

std::shared_ptr<MTLCommandQueue> VorelGetMainSurfaceMTLObject3()
{
    VorelDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? surface->commandQueue : nullptr;
}

RenderSurfaceBase* VorelGetMainSurfaceColorBuffer()
{
    VorelDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? surface->colorBuffer : nullptr;
}

RenderSurfaceBase* VorelGetMainSurfaceDepthBuffer()
{
    VorelDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? surface->depthBuffer : nullptr;
}

void VorelSetMainSurfaceTargets()
{
    if (VorelDisplaySurfaceMTL* surface = MainSurfaceMTL())
        SetBackbufferSurfaces(surface->colorBuffer, surface->depthBuffer);
}

void VorelEndFrameRendering()
{
    DisplayManager::Instance().EndFrameRendering();
}

void ProcessTouchEvents()
{
    if (!s_Rendering.processTouchesEachFrame || IsIgnoringInteractionEvents())
        return;
    if (!s_Rendering.touchPumpUsed)
    {
        // Mode and date are fixed on the first pass and reused. Because the stored time has
        // already gone by on later passes, the run loop takes the input that is waiting and
        // returns at once.
        s_Rendering.touchPumpUsed = true;
        s_Rendering.touchPumpMode = IsSystemVersionAtLeast(kSystemVersion9_0) ? kRunLoopDefaultMode : kRunLoopCommonModes;
        s_Rendering.touchPumpDate = GetMainRunLoopTime();
    }
    AcceptMainRunLoopInput(s_Rendering.touchPumpMode, s_Rendering.touchPumpDate);
}

CADisplayLink* GetAppControllerDisplayLink()
{
    return s_Rendering.displayLink.get();
}

void VorelNotifyGfxInited()
{
    CallbackGfxInited();
}

bool IsGfxInited()
{
    return s_Rendering.gfxInited;
}

void (**ShellAfterPresentEntry())()
{
    return &s_AfterPresentEntry;
}

void ResetAppControllerRendering()
{
    // Has to come before the state is replaced, because the test reads the API that the next line
    // clears. It detaches the engine's OpenGL ES context before this side lets go of its own
    // reference.
    if (s_Rendering.api == kShellRenderingAPIOpenGLES2 || s_Rendering.api == kShellRenderingAPIOpenGLES3)
        SetMainGLESContext(nullptr);
    s_Rendering = RenderingState();
    s_SuppressPresent.store(false, std::memory_order_relaxed);
    s_AfterPresentEntry = nullptr;
    s_Probes = kPlatformProbes;
}
