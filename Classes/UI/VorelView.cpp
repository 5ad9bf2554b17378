/*
 * Gives rendering views the layer of the chosen API, tells the engine the main view's size,
 * orientation and safe area, and makes the main display surface again when it no longer fits. The
 * API has to be set before a view's layer is made, as all views read one file-wide value. Layout
 * only marks the surface as outdated; the work is done later by RecreateRenderingSurfaceIfNeeded
 * or, at the end of a rotation, by DidRotate. A rotation is bracketed by WillRotateToOrientation
 * and DidRotate.
 */
#include "Classes/UI/VorelView.h"

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/Vorel/DisplayManager.h"
#include "Classes/Vorel/GlesHelper.h"
#include "Platform/EAGL/CAEAGLLayer.h"
#include "Platform/Metal/CAMetalLayer.h"
#include "Platform/iOS/Graphics/QuartzCore.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
int32_t s_LayerClassAPI = kShellRenderingAPINone;

// The record of the main display's surface; null before its first creation.
VorelDisplaySurfaceBase* MainSurface()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    return main != nullptr ? main->Surface() : nullptr;
}
}

void VorelRenderingView::InitializeForAPI(int32_t api)
{
    if (api == kShellRenderingAPIOpenGLES2 || api == kShellRenderingAPIOpenGLES3 || api == kShellRenderingAPIMetal)
        s_LayerClassAPI = api;
}

int32_t VorelRenderingView::LayerClassAPI()
{
    return s_LayerClassAPI;
}

std::shared_ptr<CALayer> VorelRenderingView::MakeLayer()
{
    if (s_LayerClassAPI == kShellRenderingAPIOpenGLES2 || s_LayerClassAPI == kShellRenderingAPIOpenGLES3)
        return std::make_shared<CAEAGLLayer>();
    if (s_LayerClassAPI == kShellRenderingAPIMetal)
        return std::make_shared<CAMetalLayer>();
    return UIView::MakeLayer();
}

std::shared_ptr<CAMetalLayer> VorelRenderingView::MetalLayer()
{
    return std::dynamic_pointer_cast<CAMetalLayer>(Layer());
}

std::shared_ptr<VorelView> VorelView::InitFromMainScreen()
{
    UIScreen& screen = UIScreen::Main();
    return std::make_shared<VorelView>(screen.Bounds(), GetScreenContentScale(screen));
}

VorelView::VorelView(const CGRect& frame, double scaleFactor) : VorelRenderingView(frame)
{
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    // Must come before OnUpdateSurfaceSize, which multiplies the frame by this factor to get
    // pixels.
    SetContentScaleFactor(scaleFactor);
    isAccessibilityElement = true;
    // Lets VoiceOver pass touches straight through to the view, so the rendered content can handle
    // them itself.
    accessibilityTraits = UIAccessibilityTraitAllowsDirectInteraction;
    OnUpdateSurfaceSize(frame.size);
    // Metal drawables can then be read or sampled as well as rendered to.
    if (std::shared_ptr<CAMetalLayer> metal = MetalLayer())
        metal->framebufferOnly = false;
}

void VorelView::OnUpdateSurfaceSize(CGSize size)
{
    m_SurfaceSize = size;
    const double scale = ContentScaleFactor();
    // The cast drops fractions: 375.5 points at scale 3 are 1126.5 pixels, reported as 1126.
    const uint32_t width = static_cast<uint32_t>(size.width * scale);
    const uint32_t height = static_cast<uint32_t>(size.height * scale);
    // The engine has the last word on the orientation: its answer replaces the stored one and is
    // what gets passed in next time.
    m_CurOrientation = GetShellEngineCalls().setScreenOrientationState(static_cast<int32_t>(width), static_cast<int32_t>(height), m_CurOrientation);
    ReportSafeArea(*this);
    if (std::shared_ptr<CAMetalLayer> metal = MetalLayer())
    {
        metal->drawableWidth = static_cast<uint64_t>(size.width * scale);
        metal->drawableHeight = static_cast<uint64_t>(size.height * scale);
    }
}

void VorelView::LayoutSubviews()
{
    const CGRect bounds = Bounds();
    // The comparison has to precede OnUpdateSurfaceSize, which overwrites m_SurfaceSize;
    // afterwards the two sizes would always match and a resize would go unnoticed.
    if (m_SurfaceSize.width != bounds.size.width || m_SurfaceSize.height != bounds.size.height)
        m_ShouldRecreateView = true;
    OnUpdateSurfaceSize(bounds.size);
    // Iterates over a copy, so a subview may add or remove views in its handler without upsetting
    // the loop.
    for (const std::shared_ptr<UIView>& subview : std::vector<std::shared_ptr<UIView>>(Subviews()))
    {
        if (subview->RespondsToVorelUpdateViewLayout())
            subview->OnVorelUpdateViewLayout();
    }
    UIView::LayoutSubviews();
}

void VorelView::SafeAreaInsetsDidChange()
{
    ReportSafeArea(*this);
}

void VorelView::RecreateRenderingSurfaceIfNeeded()
{
    const ShellEngineCalls& engine = GetShellEngineCalls();
    VorelDisplaySurfaceBase* surface = MainSurface();
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    engine.requestedRenderingResolution(&requestedWidth, &requestedHeight);
    // A missing surface counts as changed. Sample counts are compared only where MSAA is
    // supported, so elsewhere a differing quality setting does not force a new surface.
    const bool unchanged = !m_ShouldRecreateView && surface != nullptr && surface->targetWidth == static_cast<uint32_t>(requestedWidth) &&
        surface->targetHeight == static_cast<uint32_t>(requestedHeight) && surface->disableDepthAndStencil == engine.disableDepthAndStencilBuffers() &&
        (!GLESSupportsMSAA() || surface->msaaSamples == engine.qualityAntiAliasing(0)) && surface->srgb == engine.useSRGBBackbuffer() &&
        surface->wideColor == engine.useWideColor();
    if (!unchanged)
        RecreateRenderingSurface();
}

void VorelView::RecreateRenderingSurface()
{
    // Before graphics is up, only the flag is cleared. Nothing is lost while the main surface is
    // null, since RecreateRenderingSurfaceIfNeeded treats that as changed.
    if (IsGfxInited())
    {
        const ShellEngineCalls& engine = GetShellEngineCalls();
        RenderingSurfaceParams params = {};
        params.msaaSampleCount = engine.qualityAntiAliasing(0);
        engine.requestedRenderingResolution(&params.renderW, &params.renderH);
        params.srgb = engine.useSRGBBackbuffer();
        params.wideColor = engine.useWideColor();
        params.metalFramebufferOnly = engine.metalFramebufferOnly();
        params.disableDepthAndStencil = engine.disableDepthAndStencilBuffers();
        params.useCVTextureCache = 0;
        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        if (main != nullptr)
        {
            // The delegate gets the parameters by pointer, so changes it makes here still reach
            // RecreateSurface.
            NotifyRenderDelegateBeforeSurfaceRecreate(&params);
            main->RecreateSurface(params);
            // The engine learns of the new buffers before the delegate is told that the surface is
            // ready.
            if (main->Surface() != nullptr)
                engine.updateDisplaySurface(main->Surface()->colorBuffer, main->Surface()->depthBuffer);
            NotifyRenderDelegateAfterSurfaceRecreate();
        }
        // The frames that show the new surface are rendered but not presented.
        if (IsEngineStarted())
        {
            SetSuppressPresent(true);
            // A paused engine runs no frame here; otherwise one is run, or two during a rotation.
            if (!engine.isEnginePaused())
            {
                RunEngineFrame();
                if (m_ViewIsRotating)
                    RunEngineFrame();
            }
            // Needed on the paused path too, or later frames would stay unpresented.
            SetSuppressPresent(false);
        }
    }
    m_ShouldRecreateView = false;
}

void VorelView::WillRotateToOrientation(int32_t to, int32_t from)
{
    to = ClampOrientation(to);
    from = ClampOrientation(from);
    // With no known starting orientation there is no turn to compute, so the target is taken as it
    // is. Otherwise the content orientation is turned by the same rotation as the interface.
    if (from == 0)
        m_CurOrientation = to;
    else
        m_CurOrientation = OrientationAfterTransform(m_CurOrientation, RotationBetweenOrientations(from, to));
    m_ViewIsRotating = true;
}

void VorelView::DidRotate()
{
    // The surface is made while m_ViewIsRotating is still set, which is what gives it the second
    // frame.
    if (m_ShouldRecreateView)
        RecreateRenderingSurface();
    m_ViewIsRotating = false;
}

CGRect SafeAreaInPixels(UIView& view)
{
    const CGRect bounds = view.Bounds();
    const UIEdgeInsets insets = HasSafeAreaInsets() ? view.SafeAreaInsets() : UIEdgeInsets {};
    const double scale = static_cast<float>(view.ContentScaleFactor());
    // The origin is at the bottom left, so y is the bottom inset. For 375 x 812 points at scale 3
    // with insets of 44 at the top and 34 at the bottom, y is 102, the width 1125 and the height
    // (812 - 78) x 3 = 2202.
    return CGRectMake(insets.left * scale, insets.bottom * scale, (bounds.size.width - insets.left - insets.right) * scale,
        (bounds.size.height - insets.top - insets.bottom) * scale);
}

void ReportSafeArea(UIView& view)
{
    const CGRect area = SafeAreaInPixels(view);
    GetShellEngineCalls().setSafeArea(static_cast<float>(area.origin.x), static_cast<float>(area.origin.y), static_cast<float>(area.size.width),
        static_cast<float>(area.size.height));
}
