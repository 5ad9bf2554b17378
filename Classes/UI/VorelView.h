#pragma once

#include <cstdint>
#include <memory>

#include "Platform/iOS/Graphics/CoreGraphics.h"
#include "Platform/iOS/UIKit/UIView.h"

class CAMetalLayer;

// A view whose layer is that of the rendering API chosen at launch: an OpenGL ES layer for API 2
// and 3, a Metal layer for API 4. Main thread only.
class VorelRenderingView : public UIView
{
public:
    explicit VorelRenderingView(const CGRect& frame) : UIView(frame) {}

    // Fixes the layer class of every rendering view made afterwards; an unknown code replaces
    // nothing, so no layer class is set.
    static void InitializeForAPI(int32_t api);
    // The API whose layer class is set; 0 when none.
    static int32_t LayerClassAPI();

    // The layer as a Metal layer; null unless the layer class is Metal's.
    std::shared_ptr<CAMetalLayer> MetalLayer();

protected:
    std::shared_ptr<CALayer> MakeLayer() override;
};

// The main view the engine renders into on the main screen: it tells the engine its size in
// pixels, its content orientation and its safe area, decides when the main display surface is
// made again and makes it, and follows rotations.
class VorelView : public VorelRenderingView
{
public:
    // The main screen's bounds at its content scale.
    static std::shared_ptr<VorelView> InitFromMainScreen();
    VorelView(const CGRect& frame, double scaleFactor);

    // Stores the size (points) and reports the pixel size, orientation and safe area.
    void OnUpdateSurfaceSize(CGSize size);
    void LayoutSubviews() override;
    void SafeAreaInsetsDidChange() override;
    // Makes the main surface again when the view's size or a rendering setting changed.
    void RecreateRenderingSurfaceIfNeeded();
    void RecreateRenderingSurface();
    void WillRotateToOrientation(int32_t to, int32_t from);
    void DidRotate();

    int32_t ContentOrientation() const { return m_CurOrientation; }
    bool ShouldRecreateView() const { return m_ShouldRecreateView; }
    bool IsRotating() const { return m_ViewIsRotating; }

private:
    int32_t m_CurOrientation = 0;
    bool m_ShouldRecreateView = false;
    bool m_ViewIsRotating = false;
    CGSize m_SurfaceSize = { 0.0, 0.0 };
};

// The view's safe area in pixels from its bottom-left corner (insets count from system 11 on).
CGRect SafeAreaInPixels(UIView& view);
void ReportSafeArea(UIView& view);
