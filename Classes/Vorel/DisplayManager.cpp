/*
 * Keeps a connection for each attached screen, holding its window, view and rendering surface, and
 * sends frame work to the Metal or OpenGL ES helpers. One shared manager registers the screens
 * present at its creation, then follows connect and disconnect notifications and passes the list
 * on to the engine. Surfaces are made late: activation supplies a view, and RecreateSurface
 * compares the wanted settings with the recorded ones to rebuild the buffers affected. Present
 * shows the frame first and applies a requested resolution afterwards.
 */
#include "Classes/Vorel/DisplayManager.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/VorelView.h"
#include "Classes/Vorel/GlesHelper.h"
#include "Classes/Vorel/MetalHelper.h"
#include "Platform/EAGL/CAEAGLLayer.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/CAMetalLayer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Graphics/QuartzCore.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurfaceBridge.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
const char* const kDisplayManagerSource = "Classes/Vorel/DisplayManager";
// The limit includes the main screen.
const int32_t kMaxListedDisplays = 8;

// Owned here: made by Initialize or by the first Instance call, and deleted by Destroy.
DisplayManager* s_Instance = nullptr;

// Asks the record itself and not the current selection, because this answer decides which type the
// record is cast to.
bool IsMetal(const VorelDisplaySurfaceBase* surface)
{
    return surface->api == kShellRenderingAPIMetal;
}

// The record's buffers in the connection's teardown order, by its API.
void DestroySurfaceBuffers(VorelDisplaySurfaceBase* surface)
{
    if (IsMetal(surface))
    {
        VorelDisplaySurfaceMTL* metal = static_cast<VorelDisplaySurfaceMTL*>(surface);
        DestroySystemBuffersMTL(metal);
        DestroyRenderingBuffersMTL(metal);
        DestroyDepthBufferMTL(metal);
        DestroyEngineSurfacesMTL(metal);
        return;
    }
    VorelDisplaySurfaceGLES* gles = static_cast<VorelDisplaySurfaceGLES*>(surface);
    DestroySystemBuffersGLES(gles);
    DestroyRenderingBuffersGLES(gles);
    DestroyDepthBufferGLES(gles);
    DestroyEngineSurfacesGLES(gles);
}

// Leaves the record and its system, rendering and depth buffers to the full teardown above.
void DestroyEngineSurfaces(VorelDisplaySurfaceBase* surface)
{
    if (IsMetal(surface))
        DestroyEngineSurfacesMTL(static_cast<VorelDisplaySurfaceMTL*>(surface));
    else
        DestroyEngineSurfacesGLES(static_cast<VorelDisplaySurfaceGLES*>(surface));
}

// The record's references go with it; the API form decides which.
void FreeSurfaceRecord(VorelDisplaySurfaceBase* surface)
{
    if (IsMetal(surface))
        delete static_cast<VorelDisplaySurfaceMTL*>(surface);
    else
        delete static_cast<VorelDisplaySurfaceGLES*>(surface);
}

// Under Metal having a layer is enough; under OpenGL ES the system framebuffer must have been
// made.
bool HasOnScreenBuffers(const VorelDisplaySurfaceBase* surface)
{
    if (IsMetal(surface))
        return static_cast<const VorelDisplaySurfaceMTL*>(surface)->layer != nullptr;
    return static_cast<const VorelDisplaySurfaceGLES*>(surface)->systemFB != 0;
}

bool MultisamplingSupported()
{
    return GLESSupportsMSAA();
}

// One API's buffer builders.
template <typename Surface>
struct SurfaceBuilders
{
    // Plain function pointers let one template drive both record types, each with its own helpers.
    void (*systemBuffers)(Surface*);
    void (*renderingBuffers)(Surface*);
    void (*depthBuffer)(Surface*);
    void (*engineSurfaces)(Surface*);
};

// Builds what the change needs in the order system buffers, rendering buffers, depth buffer; the
// engine surfaces follow when the system or rendering buffers were made.
template <typename Surface>
void RebuildBuffers(Surface* surface, bool system, bool rendering, bool depth, const SurfaceBuilders<Surface>& builders)
{
    if (system)
        builders.systemBuffers(surface);
    if (rendering)
        builders.renderingBuffers(surface);
    if (depth)
        builders.depthBuffer(surface);
    // When the depth setting alone changes, neither flag is set and the existing engine surfaces
    // stay in use.
    if (rendering || system)
        builders.engineSurfaces(surface);
}

// The surface of the screen's connection, activated first; null for a handle without connection.
const VorelDisplaySurfaceBase* ActivatedSurface(const void* screen)
{
    // A null handle is answered without creating the manager.
    DisplayConnection* connection = screen != nullptr ? DisplayManager::Instance().Display(screen) : nullptr;
    if (connection == nullptr)
        return nullptr;
    // Activation may build or resize the surface, so the sizes are read after it.
    VorelActivateDisplay(connection);
    return connection->Surface();
}
}

DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen)
{
    m_Screen->SetCurrentModeToPreferred();
    m_Screen->SetOverscanCompensation(2);
    // Read after the preferred mode is set, so it is that mode's size. It stands until a view or a
    // surface supplies a size.
    m_ScreenSize = m_Screen->CurrentModeSize();
}

DisplayConnection::~DisplayConnection()
{
    if (m_Surface != nullptr)
    {
        // The helpers work on the record, so the buffers go before it is freed. Both go before the
        // view, whose layer the record refers to.
        DestroySurfaceBuffers(m_Surface);
        FreeSurfaceRecord(m_Surface);
        m_Surface = nullptr;
    }
    m_View.reset();
    m_Window.reset();
}

void DisplayConnection::CreateWithWindowAndView(std::shared_ptr<UIWindow> window, std::shared_ptr<UIView> view)
{
    m_Window = std::move(window);
    m_View = std::move(view);
    const CGRect bounds = m_View->Layer()->bounds;
    const double scale = m_View->ContentScaleFactor();
    // Rounds in points and scales afterwards: a width of 375.4 at scale 2 gives 375 x 2 = 750, not
    // 751.
    m_ScreenSize = CGSize { scale * std::round(static_cast<float>(bounds.size.width)), scale * std::round(static_cast<float>(bounds.size.height)) };
}

void DisplayConnection::CreateView(bool rendering, bool show)
{
    // The main screen's window and view come from outside through CreateWithWindowAndView. A call
    // here is reported and leaves the connection as it was.
    if (m_Screen == &UIScreen::Main())
    {
        HandleAssertionFailure(kDisplayManagerSource, "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    // A second call keeps the first view, whatever the arguments ask for.
    if (m_View != nullptr)
        return;
    const CGRect bounds = m_Screen->Bounds();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(bounds);
    window->SetScreen(m_Screen);
    // A plain view suits a screen that is not rendered to; under Metal, InitRendering finds no
    // layer on it and leaves the record's layer null.
    std::shared_ptr<UIView> view = rendering ? std::static_pointer_cast<UIView>(std::make_shared<VorelRenderingView>(bounds)) : std::make_shared<UIView>(bounds);
    // Must come before CreateWithWindowAndView, which multiplies by this scale to get the screen
    // size.
    view->SetContentScaleFactor(GetScreenContentScale(*m_Screen));
    CreateWithWindowAndView(window, view);
    if (show)
    {
        m_Window->AddSubview(m_View);
        m_Window->SetHidden(false);
    }
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    m_Window->SetHidden(!show);
    // Hiding also takes the window off its screen, and showing puts it back on the connection's
    // own screen.
    m_Window->SetScreen(show ? m_Screen : nullptr);
}

void DisplayConnection::InitRendering()
{
    // Safe to repeat, since an existing record is kept. Without a view no record is made, so
    // callers must check m_Surface afterwards.
    if (m_Surface != nullptr || m_View == nullptr)
        return;
    const int32_t api = VorelSelectedRenderingAPI();
    if (api == kShellRenderingAPIMetal)
    {
        VorelDisplaySurfaceMTL* surface = new VorelDisplaySurfaceMTL();
        surface->proxyIndex = 0;
        if (VorelRenderingView* view = dynamic_cast<VorelRenderingView*>(m_View.get()))
            surface->layer = view->MetalLayer();
        surface->device = VorelGetMetalDevice();
        // Without a device the record is still made, but both command queues stay empty.
        if (surface->device != nullptr)
        {
            surface->commandQueue = surface->device->NewCommandQueue();
            surface->drawableCommandQueue = surface->device->NewCommandQueue();
        }
        m_Surface = surface;
    }
    else
    {
        VorelDisplaySurfaceGLES* surface = new VorelDisplaySurfaceGLES();
        // The cast gives null when the view's layer is of another kind.
        surface->layer = std::dynamic_pointer_cast<CAEAGLLayer>(m_View->Layer());
        surface->context = CreateSharedGLContext(VorelGetMainEAGLContext(), api);
        m_Surface = surface;
    }
    // Set as soon as the record exists, because IsMetal, and with it each cast and the final
    // delete, depends on this field.
    m_Surface->api = api;
    m_Surface->graphicsReady = IsGfxInited() ? 1 : 0;
}

// Works in three steps whose order matters: compare the wanted settings with the record, write
// them into the record, then rebuild from the record. It can be called repeatedly, and the first
// call also creates the record.
void DisplayConnection::RecreateSurface(RenderingSurfaceParams params)
{
    InitRendering();
    if (m_Surface == nullptr)
        return;
    VorelDisplaySurfaceBase& surface = *m_Surface;
    const CGRect bounds = m_View->Layer()->bounds;
    const double scale = static_cast<float>(m_View->ContentScaleFactor());
    const CGSize onScreen = { bounds.size.width * scale, bounds.size.height * scale };
    m_ScreenSize = onScreen;

    const bool systemSizeChanged = onScreen.width != surface.systemWidth || onScreen.height != surface.systemHeight;
    // Where multisampling is not supported, the requested count neither causes a rebuild nor is
    // stored; the record keeps 0.
    const bool msaaChanged = MultisamplingSupported() && surface.msaaSamples != params.msaaSampleCount;
    // A size of 0 or less means "follow the screen". With target and system width both at 750, a
    // renderW of -1 changes nothing and 375 does. The old system width is used here, because a new
    // one already counts through systemSizeChanged.
    const bool targetSizeChanged = (params.renderW >= 1 && surface.targetWidth != static_cast<uint32_t>(params.renderW)) ||
        (params.renderH >= 1 && surface.targetHeight != static_cast<uint32_t>(params.renderH)) ||
        (params.renderW <= 0 && surface.targetWidth != surface.systemWidth) || (params.renderH <= 0 && surface.targetHeight != surface.systemHeight);
    const bool cvChanged = surface.useCVTextureCache != params.useCVTextureCache;
    const bool depthChanged = surface.disableDepthAndStencil != params.disableDepthAndStencil;

    // The comparisons above must be finished by now, or they would find no difference. The
    // builders receive the record alone, so the settings have to be in it before they run.
    surface.disableDepthAndStencil = params.disableDepthAndStencil;
    surface.systemWidth = static_cast<uint32_t>(onScreen.width);
    surface.systemHeight = static_cast<uint32_t>(onScreen.height);
    // Uses the system size stored just above, so a target that follows the screen gets the new
    // size.
    surface.targetWidth = params.renderW > 0 ? static_cast<uint32_t>(params.renderW) : surface.systemWidth;
    surface.targetHeight = params.renderH > 0 ? static_cast<uint32_t>(params.renderH) : surface.systemHeight;
    surface.msaaSamples = MultisamplingSupported() ? params.msaaSampleCount : 0;
    surface.srgb = params.srgb;
    surface.wideColor = params.wideColor;
    surface.useCVTextureCache = params.useCVTextureCache;

    // The two sets differ on purpose of use: switching the texture cache remakes the rendering
    // buffers but not the depth buffer, and switching depth does the reverse. A new size or sample
    // count remakes both.
    const bool renderingChanged = msaaChanged || cvChanged || systemSizeChanged || targetSizeChanged;
    const bool depthNeeded = msaaChanged || depthChanged || systemSizeChanged || targetSizeChanged;
    if (IsMetal(&surface))
    {
        VorelDisplaySurfaceMTL* metal = static_cast<VorelDisplaySurfaceMTL*>(&surface);
        metal->framebufferOnly = params.metalFramebufferOnly;
        // The null check forces the first build even when the sizes already agree.
        RebuildBuffers(metal, systemSizeChanged || metal->systemColorRB == nullptr, renderingChanged, depthNeeded,
            SurfaceBuilders<VorelDisplaySurfaceMTL> { CreateSystemBuffersMTL, CreateRenderingBuffersMTL, CreateDepthBufferMTL, CreateEngineSurfacesMTL });
    }
    else
    {
        VorelDisplaySurfaceGLES* gles = static_cast<VorelDisplaySurfaceGLES*>(&surface);
        RebuildBuffers(gles, systemSizeChanged || gles->systemFB == 0, renderingChanged, depthNeeded,
            SurfaceBuilders<VorelDisplaySurfaceGLES> { CreateSystemBuffersGLES, CreateRenderingBuffersGLES, CreateDepthBufferGLES, CreateEngineSurfacesGLES });
    }
    // Comes after the rebuild, so an engine lookup that follows finds the new surfaces.
    GetShellEngineCalls().invalidateDisplayEntry(m_Screen);
}

void DisplayConnection::Present()
{
    if (m_Surface == nullptr)
        return;
    // Plug-ins see the main display's frame once it is resolved, before it is presented.
    const bool main = DisplayManager::Instance().MainDisplay() == this;
    if (IsMetal(m_Surface))
    {
        PreparePresentMTL(SurfaceMTL());
        if (main)
            NotifyRenderDelegateFrameResolved();
        PresentMTL(SurfaceMTL());
    }
    else
    {
        PreparePresentGLES(SurfaceGLES());
        if (main)
            NotifyRenderDelegateFrameResolved();
        PresentGLES(SurfaceGLES());
    }
    // A resolution change waits until here so that the finished frame is presented from the
    // buffers it was drawn into.
    if (!m_NeedRecreateSurface)
        return;
    RenderingSurfaceParams params = {};
    // The pending request supplies just the size; the sample count and colour settings are carried
    // over from the record.
    params.msaaSampleCount = m_Surface->msaaSamples;
    params.renderW = static_cast<int32_t>(m_RequestedRenderingSize.width);
    params.renderH = static_cast<int32_t>(m_RequestedRenderingSize.height);
    params.srgb = m_Surface->srgb;
    params.wideColor = m_Surface->wideColor;
    params.metalFramebufferOnly = 0;
    params.disableDepthAndStencil = m_Surface->disableDepthAndStencil;
    params.useCVTextureCache = m_Surface->cvTextureCache != nullptr ? 1 : 0;
    RecreateSurface(params);
    m_NeedRecreateSurface = false;
    // Stores the size really in use: a request of 0 x 0 on a 750 x 1334 screen becomes 750 x 1334.
    m_RequestedRenderingSize = CGSize { static_cast<double>(m_Surface->targetWidth), static_cast<double>(m_Surface->targetHeight) };
}

// Records the wish and builds nothing. The last request before a Present wins, and it takes effect
// at the end of that Present.
void DisplayConnection::RequestRenderingResolution(double width, double height)
{
    m_RequestedRenderingSize = CGSize { width, height };
    m_NeedRecreateSurface = true;
}

VorelDisplaySurfaceGLES* DisplayConnection::SurfaceGLES() const
{
    if (m_Surface == nullptr || IsMetal(m_Surface))
    {
        HandleAssertionFailure(kDisplayManagerSource, "_surface->api != apiMetal");
        // The handler can return, and going on would cast the record to the wrong type. Callers
        // therefore check the API, or that a surface exists, first.
        std::abort();
    }
    return static_cast<VorelDisplaySurfaceGLES*>(m_Surface);
}

VorelDisplaySurfaceMTL* DisplayConnection::SurfaceMTL() const
{
    if (m_Surface == nullptr || !IsMetal(m_Surface))
    {
        HandleAssertionFailure(kDisplayManagerSource, "_surface->api == apiMetal");
        std::abort();
    }
    return static_cast<VorelDisplaySurfaceMTL*>(m_Surface);
}

// Has to run before the first Instance call, which would already have made the manager; a late
// call is reported and the existing one stays.
void DisplayManager::Initialize()
{
    if (s_Instance != nullptr)
    {
        HandleAssertionFailure(kDisplayManagerSource, "[DisplayManager Initialize] called after creating handler");
        return;
    }
    s_Instance = new DisplayManager();
}

DisplayManager& DisplayManager::Instance()
{
    // s_Instance is set after the constructor returns, so code run by the constructor must not
    // call Instance: it would build a second manager.
    if (s_Instance == nullptr)
        s_Instance = new DisplayManager();
    return *s_Instance;
}

// Harmless without a manager. A later Instance call makes a new one from the screens attached
// then.
void DisplayManager::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
}

DisplayManager::DisplayManager()
{
    NSNotificationCenter& centre = NSNotificationCenter::DefaultCenter();
    // The handlers capture this, so the destructor has to remove both observers. The
    // notification's object is the screen concerned.
    m_ConnectObserver = centre.AddObserver("UIScreenDidConnectNotification",
        [this](const NSNotification& notification) { ScreenDidConnect(const_cast<UIScreen*>(static_cast<const UIScreen*>(notification.object))); });
    m_DisconnectObserver = centre.AddObserver("UIScreenDidDisconnectNotification",
        [this](const NSNotification& notification) { ScreenDidDisconnect(const_cast<UIScreen*>(static_cast<const UIScreen*>(notification.object))); });
    // Screens attached before the observers existed send no connect notification, so they are
    // registered by hand.
    for (UIScreen* screen : UIScreen::Screens())
        RegisterScreen(screen);
    // Null if the main screen was not among those registered.
    m_MainDisplay = Display(&UIScreen::Main());
}

DisplayManager::~DisplayManager()
{
    NSNotificationCenter& centre = NSNotificationCenter::DefaultCenter();
    centre.RemoveObserver(m_ConnectObserver);
    centre.RemoveObserver(m_DisconnectObserver);
}

void DisplayManager::RegisterScreen(UIScreen* screen)
{
    if (screen == nullptr)
        return;
    std::unique_ptr<DisplayConnection> connection = std::make_unique<DisplayConnection>(screen);
    for (auto& entry : m_Connections)
    {
        if (entry.first == screen)
        {
            // The main pointer moves to the new connection first, because the assignment below
            // destroys the old one and would leave it dangling.
            if (m_MainDisplay == entry.second.get())
                m_MainDisplay = connection.get();
            entry.second = std::move(connection);
            return;
        }
    }
    m_Connections.emplace_back(screen, std::move(connection));
}

// The handle is compared by address and never dereferenced, so one for a screen already gone
// simply gives null.
DisplayConnection* DisplayManager::Display(const void* screen) const
{
    for (const auto& entry : m_Connections)
    {
        if (entry.first == screen)
            return entry.second.get();
    }
    return nullptr;
}

// The block must not add or remove connections, as that would invalidate this loop. Connections
// without a surface are skipped, so the block can use Surface() unchecked.
void DisplayManager::EnumerateDisplays(const std::function<void(DisplayConnection&)>& block) const
{
    for (const auto& entry : m_Connections)
    {
        if (entry.second->Surface() != nullptr)
            block(*entry.second);
    }
}

void DisplayManager::EnumerateNonMainDisplays(const std::function<void(DisplayConnection&)>& block) const
{
    for (const auto& entry : m_Connections)
    {
        // When the main screen is gone m_MainDisplay is null, and each connection with a surface
        // is visited.
        if (entry.second->Surface() != nullptr && entry.second.get() != m_MainDisplay)
            block(*entry.second);
    }
}

void DisplayManager::StartFrameRendering()
{
    EnumerateDisplays([](DisplayConnection& connection) {
        if (IsMetal(connection.Surface()))
            StartFrameRenderingMTL(connection.SurfaceMTL());
    });
}

void DisplayManager::EndFrameRendering()
{
    EnumerateDisplays([](DisplayConnection& connection) {
        if (IsMetal(connection.Surface()))
            EndFrameRenderingMTL(connection.SurfaceMTL());
    });
}

void DisplayManager::Present()
{
    EnumerateDisplays([](DisplayConnection& connection) { connection.Present(); });
}

void DisplayManager::UpdateDisplayListCacheInVorel()
{
    // The main screen comes first even without a connection; the others follow in registration
    // order. With ten screens the list holds the main one and the first seven others.
    std::vector<const void*> screens { &UIScreen::Main() };
    for (const auto& entry : m_Connections)
    {
        if (entry.first != &UIScreen::Main() && static_cast<int32_t>(screens.size()) < kMaxListedDisplays)
            screens.push_back(entry.first);
    }
    // The array is local, so its address is good just for the duration of this call.
    GetShellEngineCalls().updateDisplayListCache(screens.data(), static_cast<int32_t>(screens.size()));
}

void DisplayManager::ScreenDidConnect(UIScreen* screen)
{
    RegisterScreen(screen);
    UpdateDisplayListCacheInVorel();
}

void DisplayManager::ScreenDidDisconnect(UIScreen* screen)
{
    for (size_t index = 0; index < m_Connections.size(); ++index)
    {
        DisplayConnection* connection = m_Connections[index].second.get();
        if (m_Connections[index].first != screen)
            continue;
        // The engine hears of the loss while the colour and depth buffers still exist, since the
        // erase below destroys them. The leading :: selects the global function; without it the
        // name would mean this member.
        if (VorelDisplaySurfaceBase* surface = connection->Surface())
            ::ScreenDidDisconnect(surface->colorBuffer, surface->depthBuffer);
        // Cleared before the erase so that it does not point at a deleted connection.
        if (m_MainDisplay == connection)
            m_MainDisplay = nullptr;
        // Deletes the connection with its surface, view and window. It also shifts the later
        // entries, so the loop stops here.
        m_Connections.erase(m_Connections.begin() + static_cast<std::ptrdiff_t>(index));
        break;
    }
    UpdateDisplayListCacheInVorel();
}

uint64_t VorelShellDisplayCount()
{
    return DisplayManager::Instance().DisplayCount();
}

// Not a pure query: it activates the display, which can create its view and surface. Without a
// surface, both outputs keep the caller's values.
void VorelShellDisplaySize(const void* screen, int32_t* width, int32_t* height)
{
    if (const VorelDisplaySurfaceBase* surface = ActivatedSurface(screen))
    {
        *width = static_cast<int32_t>(surface->systemWidth);
        *height = static_cast<int32_t>(surface->systemHeight);
    }
}

// The size drawn at, which differs from the screen size when a rendering resolution was requested.
void VorelShellDisplayRenderingSize(const void* screen, int32_t* width, int32_t* height)
{
    if (const VorelDisplaySurfaceBase* surface = ActivatedSurface(screen))
    {
        *width = static_cast<int32_t>(surface->targetWidth);
        *height = static_cast<int32_t>(surface->targetHeight);
    }
}

// Brings a connection to the point where it can be drawn to: view first, then surface, then the
// main display's state again.
void VorelActivateDisplay(DisplayConnection* connection)
{
    if (connection == nullptr)
        return;
    if (connection->View() == nullptr)
        connection->CreateView(true);
    // A display that is already built returns here, which keeps repeated size queries cheap.
    if (connection->Surface() != nullptr && HasOnScreenBuffers(connection->Surface()))
        return;
    const ShellEngineCalls& engine = GetShellEngineCalls();
    RenderingSurfaceParams params = {};
    params.msaaSampleCount = engine.qualityAntiAliasing(0);
    // Both sizes at -1 make the target follow the screen.
    params.renderW = -1;
    params.renderH = -1;
    params.srgb = engine.useSRGBBackbuffer();
    params.wideColor = 0;
    params.metalFramebufferOnly = engine.metalFramebufferOnly();
    params.disableDepthAndStencil = engine.disableDepthAndStencilBuffers();
    params.useCVTextureCache = 0;
    connection->RecreateSurface(params);
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (VorelSelectedRenderingAPI() != kShellRenderingAPIMetal)
    {
        // Building another display's surface can leave a different context current, so the main
        // display's is put back.
        VorelMakeGLContextCurrent(VorelMainDisplayGLContext());
        return;
    }
    // The main display may be missing after a disconnect, or may not have a surface yet.
    if (main != nullptr && main->Surface() != nullptr)
        StartFrameRenderingMTL(main->SurfaceMTL());
}

std::shared_ptr<EAGLContext> VorelMainDisplayGLContext()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    // These checks also keep SurfaceGLES below from aborting on a missing or Metal surface.
    if (main == nullptr || main->Surface() == nullptr || IsMetal(main->Surface()))
        return nullptr;
    return main->SurfaceGLES()->context;
}

void VorelShellStartFrameRendering()
{
    DisplayManager::Instance().StartFrameRendering();
}

// Drops the engine's surfaces on each display that has a record; the records, views and windows
// remain.
void VorelDestroyDisplaySurfaces()
{
    DisplayManager::Instance().EnumerateDisplays([](DisplayConnection& connection) { DestroyEngineSurfaces(connection.Surface()); });
}

float GetScreenContentScale(const UIScreen& screen)
{
    const double nativeScale = screen.NativeScale();
    // A screen without a usable native scale counts as 1, and the engine is not asked.
    if (std::isnan(nativeScale) || nativeScale == 0.0)
        return 1.0f;
    const float fixedDpiScale = GetShellEngineCalls().fixedDpiScreenScale(screen);
    // A positive engine scale wins: with a native scale of 3, an answer of 1.5 gives 1.5 and an
    // answer of 0 gives 3.
    return fixedDpiScale > 0.0f ? fixedDpiScale : static_cast<float>(nativeScale);
}
