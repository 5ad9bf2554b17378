#include "Classes/AppControllerRendering.h"

#include <dlfcn.h>
#include <memory>

#include "Classes/AppController.h"
#include "Classes/ProcessEntry.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/iOS/ApplicationHost.h"
#include "Platform/iOS/AssertionHandler.h"
#include "Platform/iOS/DisplayLink.h"
#include "Platform/iOS/HostConfiguration.h"
#include "Platform/iOS/RunLoop.h"
#include "Platform/iOS/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
const char* const kRenderingSource = "Classes/VorelAppController+Rendering";

struct RenderingState
{
    int32_t api = kShellRenderingAPINone;
    std::unique_ptr<CADisplayLink> displayLink;
    std::unique_ptr<CADisplayLink> retiredLink;  // invalidated; may still be inside its last tick
    std::shared_ptr<EAGLContext> context;         // the OpenGL ES context of the last entry tried; may be null
    bool processTouchesEachFrame = false;
    bool touchPumpUsed = false;       // the pump's mode and date are fixed at its first use
    RunLoopMode touchPumpMode = kRunLoopDefaultMode;
    double touchPumpDate = 0.0;       // always past after the first use, so the pump never waits
    int32_t interfaceOrientation = 1;
    int32_t surfaceWidth = 0;   // the main surface's size as last made
    int32_t surfaceHeight = 0;
    bool gfxInited = false;       // set by the engine's graphics-ready notification
};

RenderingState s_Rendering;
void (*s_AfterPresentEntry)() = nullptr;

void CallbackGfxInited()
{
    s_Rendering.gfxInited = true;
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
    const bool created = create != nullptr && create() != nullptr;
    dlclose(program);
    return created;
}

// The context becomes the main display's; it replaces one made for an earlier entry.
bool CreateGLESContext(int32_t api)
{
    s_Rendering.context = EAGLContext::InitWithAPI(api);
    return s_Rendering.context != nullptr;
}

const RenderingAPIProbes kPlatformProbes = { LoadMetalBundle, UnloadMetalBundle, CreateMetalDevice, CreateGLESContext };
RenderingAPIProbes s_Probes = kPlatformProbes;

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
    CADisplayLink* link = s_Rendering.displayLink.get();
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

// The main surface's size in pixels for the screen orientation.
void OrientedScreenSize(int32_t orientation, int32_t* width, int32_t* height)
{
    const UIScreen& screen = UIScreen::Main();
    const int32_t shortSide = screen.PixelWidth() < screen.PixelHeight() ? screen.PixelWidth() : screen.PixelHeight();
    const int32_t longSide = screen.PixelWidth() < screen.PixelHeight() ? screen.PixelHeight() : screen.PixelWidth();
    const bool landscape = orientation == 3 || orientation == 4;
    *width = landscape ? longSide : shortSide;
    *height = landscape ? shortSide : longSide;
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
    if (s_Rendering.api != kShellRenderingAPINone)
        HandleAssertionFailure(kRenderingSource, "[VorelAppController selectRenderingApi] called twice");
    int32_t apis[3] = {};
    const int32_t count = GetShellEngineCalls().filterRenderingAPIs(3, apis);
    s_Rendering.api = kShellRenderingAPINone;
    for (int32_t index = 0; index < count; ++index)
    {
        if (TryAPI(apis[index]))
        {
            s_Rendering.api = apis[index];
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

void CreateDisplayLink()
{
    s_Rendering.displayLink = std::make_unique<CADisplayLink>(RepaintDisplayLink);
    CallbackFramerateChange(-1);
    s_Rendering.displayLink->AddToRunLoop();
}

void DestroyDisplayLink()
{
    if (s_Rendering.displayLink == nullptr)
        return;
    s_Rendering.displayLink->Invalidate();
    s_Rendering.retiredLink = std::move(s_Rendering.displayLink);
}

void CallbackFramerateChange(int32_t framesPerSecond)
{
    const int64_t maximum = UIScreen::Main().MaximumFramesPerSecond();
    if (framesPerSecond <= 0)
        framesPerSecond = GetShellEngineCalls().targetFrameRate();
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
    RecreateRenderingSurfaceIfNeeded();
    engine.runDeferredUIActions();
    if (engine.isEnginePaused())
        return;
    engine.pollFrameInput();
    engine.runPlayerLoopFrame();
}

void ProcessTouchEvents()
{
    if (!s_Rendering.processTouchesEachFrame || IsIgnoringInteractionEvents())
        return;
    if (!s_Rendering.touchPumpUsed)
    {
        s_Rendering.touchPumpUsed = true;
        s_Rendering.touchPumpMode = IsSystemVersionAtLeast(kSystemVersion9_0) ? kRunLoopDefaultMode : kRunLoopCommonModes;
        s_Rendering.touchPumpDate = GetMainRunLoopTime();
    }
    AcceptMainRunLoopInput(s_Rendering.touchPumpMode, s_Rendering.touchPumpDate);
}

void CheckOrientationRequest()
{
    const ShellEngineCalls& engine = GetShellEngineCalls();
    if (!engine.hasOrientationRequest())
        return;
    const int32_t requested = engine.requestedOrientation();
    engine.clearOrientationRequest();
    // 5 asks for auto-rotation: the device's orientation changes drive it.
    if (requested >= 1 && requested <= 4)
        ApplyInterfaceOrientation(requested);
}

void ApplyInterfaceOrientation(int32_t orientation)
{
    if (orientation < 1 || orientation > 4)
        return;
    s_Rendering.interfaceOrientation = orientation;
    int32_t width = 0;
    int32_t height = 0;
    OrientedScreenSize(orientation, &width, &height);
    GetShellEngineCalls().setScreenOrientationState(width, height, orientation);
    RecreateRenderingSurfaceIfNeeded();
}

int32_t InterfaceOrientation()
{
    return s_Rendering.interfaceOrientation;
}

void RecreateRenderingSurfaceIfNeeded()
{
    const ShellEngineCalls& engine = GetShellEngineCalls();
    int32_t width = 0;
    int32_t height = 0;
    OrientedScreenSize(s_Rendering.interfaceOrientation, &width, &height);
    if (width == s_Rendering.surfaceWidth && height == s_Rendering.surfaceHeight)
        return;
    s_Rendering.surfaceWidth = width;
    s_Rendering.surfaceHeight = height;
    engine.setRenderingSize(width, height);
}

void VorelDestroyDisplaySurfaces()
{
    s_Rendering.surfaceWidth = 0;
    s_Rendering.surfaceHeight = 0;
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
    s_Rendering = RenderingState();
    s_AfterPresentEntry = nullptr;
    s_Probes = kPlatformProbes;
}
