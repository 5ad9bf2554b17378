#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/iOS/Graphics/CoreGraphics.h"

class CALayer;
class UIGestureRecognizer;
class UIScreen;
class UIViewController;
class UIWindow;
struct UITouch;
struct UIEvent;

// A colour by its components, 0-1.
struct UIColor
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;
};

struct UIEdgeInsets
{
    double top;
    double left;
    double bottom;
    double right;
};

// A view: bounds, centre and transform, pixels per point, its layer, subviews and safe-area
// insets. Layout runs when it was asked for (a new bounds size asks for it) or when called.
// Views are held by shared pointers, as strong references. Main thread only.
class UIView : public std::enable_shared_from_this<UIView>
{
public:
    explicit UIView(const CGRect& frame);
    virtual ~UIView();

    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    CGRect Bounds() const { return m_Bounds; }
    // A new size also resizes the layer and asks for layout.
    void SetBounds(const CGRect& bounds);
    CGPoint Center() const { return m_Center; }
    void SetCenter(CGPoint center) { m_Center = center; }
    // The frame from the centre and the bounds' size (the transform aside).
    CGRect Frame() const;
    void SetFrame(const CGRect& frame);
    CGAffineTransform Transform() const { return m_Transform; }
    void SetTransform(const CGAffineTransform& transform) { m_Transform = transform; }

    double ContentScaleFactor() const { return m_ContentScaleFactor; }
    void SetContentScaleFactor(double scale);

    // Made on first use from the view's layer class.
    const std::shared_ptr<CALayer>& Layer();

    // The host sets them; the view hears of a change.
    UIEdgeInsets SafeAreaInsets() const { return m_SafeAreaInsets; }
    void SetSafeAreaInsets(const UIEdgeInsets& insets);

    void AddSubview(const std::shared_ptr<UIView>& view);
    void RemoveFromSuperview();
    void BringSubviewToFront(UIView* view);
    const std::vector<std::shared_ptr<UIView>>& Subviews() const { return m_Subviews; }
    UIView* Superview() const { return m_Superview; }
    // The window the view is in, or null.
    UIWindow* Window();
    // The deepest view under point (this view's coordinates, points), front-most subviews first;
    // null when the point lies outside this view. Transforms are not applied.
    UIView* HitTest(CGPoint point);
    // A point of this view in the coordinates of its top-most superview (transforms aside).
    CGPoint ConvertPointToWindow(CGPoint point) const;

    void SetNeedsLayout() { m_NeedsLayout = true; }
    bool NeedsLayout() const { return m_NeedsLayout; }
    // Lays out now when asked for.
    void LayoutIfNeeded();
    // Lays out the subviews; the base does nothing more than clear the request.
    virtual void LayoutSubviews();
    virtual void SafeAreaInsetsDidChange() {}

    // Subviews that answer true hear of the main view's layout.
    virtual bool RespondsToVorelUpdateViewLayout() const { return false; }
    virtual void OnVorelUpdateViewLayout() {}

    // The recogniser sees the touches that begin on this view or its subviews.
    void AddGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& GestureRecognizers() const { return m_GestureRecognizers; }

    virtual void TouchesBegan(const UITouch* touches, int count, const UIEvent& event);
    virtual void TouchesMoved(const UITouch* touches, int count, const UIEvent& event);
    virtual void TouchesEnded(const UITouch* touches, int count, const UIEvent& event);
    virtual void TouchesCancelled(const UITouch* touches, int count, const UIEvent& event);

    uint32_t autoresizingMask = 0;
    UIColor backgroundColor;
    bool hidden = false;
    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    bool isAccessibilityElement = false;
    uint64_t accessibilityTraits = 0;

    // UIKit's view animations, process-wide.
    static void SetAnimationsEnabled(bool enabled);
    static bool AreAnimationsEnabled();

protected:
    // The layer made on first use; the base makes a plain layer.
    virtual std::shared_ptr<CALayer> MakeLayer();

private:
    friend class UIWindow;

    CGRect m_Bounds;
    CGPoint m_Center;
    CGAffineTransform m_Transform;
    double m_ContentScaleFactor = 1.0;
    UIEdgeInsets m_SafeAreaInsets = {};
    std::shared_ptr<CALayer> m_Layer;
    std::vector<std::shared_ptr<UIView>> m_Subviews;
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_GestureRecognizers;
    UIView* m_Superview = nullptr;
    bool m_NeedsLayout = true;
};

// The platform's accessibility trait that lets touches reach the view directly.
const uint64_t UIAccessibilityTraitAllowsDirectInteraction = 1ull << 17;
// Autoresizing: flexible width (2) and height (16).
const uint32_t UIViewAutoresizingFlexibleWidth = 2;
const uint32_t UIViewAutoresizingFlexibleHeight = 16;

// A window on a screen. Its root view controller decides the interface orientation: installing
// one, or asking to rotate to the device's orientation, turns the screen's coordinate space to an
// orientation the controller supports, running the controller's size transition.
class UIWindow : public UIView
{
public:
    explicit UIWindow(const CGRect& frame);
    ~UIWindow() override;

    UIScreen* Screen() const { return m_Screen; }
    void SetScreen(UIScreen* screen) { m_Screen = screen; }
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsKeyWindow() const;
    void MakeKeyAndVisible();

    const std::shared_ptr<UIViewController>& RootViewController() const { return m_RootViewController; }
    // The old controller disappears and the new one appears, in an orientation it supports.
    void SetRootViewController(const std::shared_ptr<UIViewController>& controller);

    // Lays out the root controller's view between the controller's layout calls.
    void LayoutSubviews() override;

    // Turns to the device orientation when the root controller supports it.
    void RotateToDeviceOrientation();

    // The key window, or null.
    static UIWindow* KeyWindow();

private:
    // The orientation the root controller wants: the device's, else the present one, else the
    // first it supports.
    int32_t OrientationForRootController() const;
    void RotateTo(int32_t orientation);
    // The new root controller appears, in its orientation, once the window shows and it has a view.
    void FinishRootInstall();

    UIScreen* m_Screen = nullptr;
    bool m_Hidden = true;
    std::shared_ptr<UIViewController> m_RootViewController;
    bool m_RootAppeared = false;
};

// The application's status-bar orientation and the device orientation the host reports (1-4).
void SetStatusBarOrientation(int32_t orientation);
int32_t StatusBarOrientation();
void SetDeviceOrientation(int32_t orientation);
int32_t DeviceOrientation();
// The system version's major number is at least 11 (safe areas).
bool HasSafeAreaInsets();
// Back to no key window, portrait, animations on, for tests.
void ResetUIKit();
