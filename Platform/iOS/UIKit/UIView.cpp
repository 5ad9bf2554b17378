/*
 * Implements the view tree and its windows without a real UIKit behind them. Views store a bounds
 * and a centre and derive the frame from them; superviews own subviews through shared pointers,
 * while the links back up are raw and are cleared on removal or destruction. Windows add a root
 * controller, whose installation, rotation and layout call one another, so the order of flags and
 * calls there matters. One process-wide state holds the live windows, the key window and the
 * orientations.
 */
#include "Platform/iOS/UIKit/UIView.h"

#include <algorithm>
#include <cmath>

#include "Platform/iOS/Graphics/QuartzCore.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIGestureRecognizer.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UITextInput.h"
#include "Platform/iOS/UIKit/UIViewController.h"

namespace
{
// ResetUIKit assigns a fresh value of this struct, so the initialisers here are also the reset
// state.
struct UIKitState
{
    bool animationsEnabled = true;
    UIWindow* keyWindow = nullptr;
    // Not owning: the window's constructor adds the entry and its destructor takes it out.
    std::vector<UIWindow*> windows;  // alive, in the order made
    int32_t statusBarOrientation = 1;
    int32_t deviceOrientation = 1;
};

UIKitState s_UIKit;

// Angles are measured from portrait, so the turn between two orientations is the difference of
// their angles: from 3 to 4 it is -90 - 90 = -180 degrees.
double OrientationAngle(int32_t orientation)
{
    switch (orientation)
    {
    case 2: return M_PI;
    case 3: return M_PI / 2.0;
    case 4: return -M_PI / 2.0;
    default: return 0.0;
    }
}
}

// The frame is split into a zero-origin bounds and a centre: a frame at (10, 10) sized 100 x 100
// gives the centre (60, 60).
UIView::UIView(const CGRect& frame)
    : m_Bounds(CGRectMake(0.0, 0.0, frame.size.width, frame.size.height)),
      m_Center { frame.origin.x + frame.size.width / 2.0, frame.origin.y + frame.size.height / 2.0 },
      m_Transform(CGAffineTransformIdentity)
{
}

// Subviews and recognisers may be held elsewhere and outlive this view, so their raw pointers back
// to it are cleared.
UIView::~UIView()
{
    for (const std::shared_ptr<UIView>& subview : m_Subviews)
        subview->m_Superview = nullptr;
    for (const std::shared_ptr<UIGestureRecognizer>& recognizer : m_GestureRecognizers)
        recognizer->m_View = nullptr;
}

void UIView::SetBounds(const CGRect& bounds)
{
    // Moving only the bounds' origin asks for no layout.
    if (bounds.size != m_Bounds.size)
        m_NeedsLayout = true;
    m_Bounds = bounds;
    if (m_Layer != nullptr)
        m_Layer->bounds = bounds;
}

CGRect UIView::Frame() const
{
    return CGRectMake(m_Center.x - m_Bounds.size.width / 2.0, m_Center.y - m_Bounds.size.height / 2.0, m_Bounds.size.width, m_Bounds.size.height);
}

void UIView::SetFrame(const CGRect& frame)
{
    // Going through SetBounds keeps the bounds' origin, resizes an existing layer and asks for
    // layout if the size changed.
    SetBounds(CGRectMake(m_Bounds.origin.x, m_Bounds.origin.y, frame.size.width, frame.size.height));
    m_Center = CGPoint { frame.origin.x + frame.size.width / 2.0, frame.origin.y + frame.size.height / 2.0 };
}

void UIView::SetContentScaleFactor(double scale)
{
    m_ContentScaleFactor = scale;
    if (m_Layer != nullptr)
        m_Layer->contentsScale = scale;
}

// MakeLayer is virtual, and a call from the constructor would not reach a subclass's override;
// hence the layer waits for first use. Bounds and scale set before then are copied in here, and
// later changes are passed on by their setters.
const std::shared_ptr<CALayer>& UIView::Layer()
{
    if (m_Layer == nullptr)
    {
        m_Layer = MakeLayer();
        if (m_Layer == nullptr)
            m_Layer = std::make_shared<CALayer>();
        m_Layer->bounds = m_Bounds;
        m_Layer->contentsScale = m_ContentScaleFactor;
    }
    return m_Layer;
}

std::shared_ptr<CALayer> UIView::MakeLayer()
{
    return std::make_shared<CALayer>();
}

void UIView::SetSafeAreaInsets(const UIEdgeInsets& insets)
{
    // Stored before the call, so an override reads the new insets. The call comes even when the
    // values are equal.
    m_SafeAreaInsets = insets;
    SafeAreaInsetsDidChange();
}

void UIView::AddSubview(const std::shared_ptr<UIView>& view)
{
    if (view == nullptr || view.get() == this)
        return;
    // The argument may refer to an element of the old superview's own list, which the removal
    // erases; this copy keeps the view alive. Adding a view that is already a subview moves it to
    // the front.
    std::shared_ptr<UIView> kept = view;
    kept->RemoveFromSuperview();
    kept->m_Superview = this;
    m_Subviews.push_back(kept);
}

void UIView::AddGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    if (recognizer == nullptr || recognizer->m_View == this)
        return;
    recognizer->m_View = this;
    m_GestureRecognizers.push_back(recognizer);
}

UIView* UIView::HitTest(CGPoint point)
{
    // The right and bottom edges are outside: a width of 300 from origin 0 accepts x from 0 up to
    // but not including 300.
    const bool inside = point.x >= m_Bounds.origin.x && point.y >= m_Bounds.origin.y
        && point.x < m_Bounds.origin.x + m_Bounds.size.width && point.y < m_Bounds.origin.y + m_Bounds.size.height;
    if (!inside)
        return nullptr;
    // The last subview is the front-most, so the search runs backwards and the first hit wins.
    for (auto subview = m_Subviews.rbegin(); subview != m_Subviews.rend(); ++subview)
    {
        const CGRect frame = (*subview)->Frame();
        // Into the subview's coordinates: (60, 60) in a subview framed at (50, 50) becomes (10,
        // 10), plus its bounds' origin.
        const CGPoint local { point.x - frame.origin.x + (*subview)->m_Bounds.origin.x,
            point.y - frame.origin.y + (*subview)->m_Bounds.origin.y };
        if (UIView* hit = (*subview)->HitTest(local))
            return hit;
    }
    return this;
}

CGPoint UIView::ConvertPointToWindow(CGPoint point) const
{
    // Stops at the view without a superview, whose own frame is not added; the result is in that
    // view's coordinates.
    for (const UIView* view = this; view->m_Superview != nullptr; view = view->m_Superview)
    {
        const CGRect frame = view->Frame();
        point.x += frame.origin.x - view->m_Bounds.origin.x;
        point.y += frame.origin.y - view->m_Bounds.origin.y;
    }
    return point;
}

void UIView::RemoveFromSuperview()
{
    UIView* superview = m_Superview;
    if (superview == nullptr)
        return;
    // Cleared before the erase, which may drop the last reference and destroy this view. After
    // that only the address is compared and no member is touched.
    m_Superview = nullptr;
    std::vector<std::shared_ptr<UIView>>& siblings = superview->m_Subviews;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const std::shared_ptr<UIView>& view) { return view.get() == this; }), siblings.end());
}

void UIView::BringSubviewToFront(UIView* view)
{
    auto found = std::find_if(m_Subviews.begin(), m_Subviews.end(), [view](const std::shared_ptr<UIView>& subview) { return subview.get() == view; });
    if (found == m_Subviews.end())
        return;
    std::shared_ptr<UIView> kept = *found;
    m_Subviews.erase(found);
    m_Subviews.push_back(kept);
}

UIWindow* UIView::Window()
{
    // Starts with the view itself, so a window finds itself. Comparing addresses with the live
    // windows tells which ancestor is a window without a cast.
    for (UIView* view = this; view != nullptr; view = view->m_Superview)
    {
        for (UIWindow* window : s_UIKit.windows)
        {
            if (window == view)
                return window;
        }
    }
    return nullptr;
}

// Only this view's own flag counts: while it is clear, subviews that asked for layout are not
// visited.
void UIView::LayoutIfNeeded()
{
    if (m_NeedsLayout)
        LayoutSubviews();
}

void UIView::LayoutSubviews()
{
    // Cleared first, so a request made while the subviews lay out survives for the next pass.
    m_NeedsLayout = false;
    // Walks a copy, since a layout override may add or remove subviews; the copy also keeps each
    // one alive through the loop.
    for (const std::shared_ptr<UIView>& subview : std::vector<std::shared_ptr<UIView>>(m_Subviews))
        subview->LayoutIfNeeded();
}

void UIView::TouchesBegan(const UITouch*, int, const UIEvent&)
{
}

void UIView::TouchesMoved(const UITouch*, int, const UIEvent&)
{
}

void UIView::TouchesEnded(const UITouch*, int, const UIEvent&)
{
}

void UIView::TouchesCancelled(const UITouch*, int, const UIEvent&)
{
}

void UIView::SetAnimationsEnabled(bool enabled)
{
    s_UIKit.animationsEnabled = enabled;
}

bool UIView::AreAnimationsEnabled()
{
    return s_UIKit.animationsEnabled;
}

// A new window is hidden, so a root controller set now waits until the window is shown.
UIWindow::UIWindow(const CGRect& frame) : UIView(frame)
{
    s_UIKit.windows.push_back(this);
}

UIWindow::~UIWindow()
{
    if (s_UIKit.keyWindow == this)
        s_UIKit.keyWindow = nullptr;
    s_UIKit.windows.erase(std::remove(s_UIKit.windows.begin(), s_UIKit.windows.end(), this), s_UIKit.windows.end());
}

bool UIWindow::IsKeyWindow() const
{
    return s_UIKit.keyWindow == this;
}

// The window must be unhidden before FinishRootInstall, which does nothing for a hidden one. A
// root controller set earlier appears here.
void UIWindow::MakeKeyAndVisible()
{
    s_UIKit.keyWindow = this;
    m_Hidden = false;
    if (m_Screen == nullptr)
        m_Screen = &UIScreen::Main();
    FinishRootInstall();
}

void UIWindow::SetRootViewController(const std::shared_ptr<UIViewController>& controller)
{
    if (controller == m_RootViewController)
        return;
    std::shared_ptr<UIViewController> previous = m_RootViewController;
    // A controller that never appeared is not told that it disappears.
    if (previous != nullptr && m_RootAppeared)
    {
        previous->ViewWillDisappear(false);
        previous->ViewDidDisappear(false);
    }
    m_RootViewController = controller;
    m_RootAppeared = false;
    FinishRootInstall();
}

// Does nothing until the window is shown and the controller has a view, so it can be called again
// whenever either may have changed.
void UIWindow::FinishRootInstall()
{
    if (m_RootAppeared || m_Hidden || m_RootViewController == nullptr || m_RootViewController->View() == nullptr)
        return;
    // Set before RotateTo, which lays out the window and so comes back into this method; otherwise
    // the install would start again. A turn therefore brings the layout calls before
    // ViewWillAppear.
    m_RootAppeared = true;
    std::shared_ptr<UIViewController> root = m_RootViewController;
    RotateTo(OrientationForRootController());
    root->ViewWillAppear(false);
    root->ViewDidAppear(false);
}

void UIWindow::LayoutSubviews()
{
    // Catches a controller that got its view, or a window that was unhidden, after the last
    // attempt.
    FinishRootInstall();
    std::shared_ptr<UIViewController> root = m_RootViewController;
    if (root == nullptr || root->View() == nullptr)
    {
        UIView::LayoutSubviews();
        return;
    }
    root->ViewWillLayoutSubviews();
    // Called directly, whatever the flag says. It clears the view's request, so the base pass
    // below does not lay it out a second time if it is also a subview.
    root->View()->LayoutSubviews();
    UIView::LayoutSubviews();
    root->ViewDidLayoutSubviews();
}

void UIWindow::RotateToDeviceOrientation()
{
    if (m_Hidden || m_RootViewController == nullptr || m_RootViewController->View() == nullptr)
        return;
    // Asked only here; installing a root controller turns the screen without this question.
    if (!m_RootViewController->ShouldAutorotate())
        return;
    RotateTo(OrientationForRootController());
}

UIWindow* UIWindow::KeyWindow()
{
    return s_UIKit.keyWindow;
}

// Needs a root controller. With mask 1 << 3 and both device and screen at 1, the first two tests
// fail and the loop returns 3. An empty mask yields the current orientation, which RotateTo
// ignores.
int32_t UIWindow::OrientationForRootController() const
{
    const uint32_t supported = m_RootViewController->SupportedInterfaceOrientations();
    const int32_t device = s_UIKit.deviceOrientation;
    const int32_t current = m_Screen != nullptr ? m_Screen->InterfaceOrientation() : 1;
    if ((supported & (1u << device)) != 0)
        return device;
    if ((supported & (1u << current)) != 0)
        return current;
    for (int32_t orientation = 1; orientation <= 4; ++orientation)
    {
        if ((supported & (1u << orientation)) != 0)
            return orientation;
    }
    return current;
}

// The controller hears of the new size and the rotation while the screen still has the old
// orientation; then the window and the root view take the new bounds, lay out, and the
// transition completes.
void UIWindow::RotateTo(int32_t orientation)
{
    UIScreen* screen = m_Screen != nullptr ? m_Screen : &UIScreen::Main();
    const int32_t current = screen->InterfaceOrientation();
    // Without a change there is no transition and no layout.
    if (orientation == current || orientation < 1 || orientation > 4)
        return;
    const CGAffineTransform rotation = CGAffineTransformMakeRotation(OrientationAngle(orientation) - OrientationAngle(current));
    const bool landscape = orientation == 3 || orientation == 4;
    // Width and height swap for landscape: a 375 x 667 screen announces 667 x 375.
    const CGSize turned = { landscape ? screen->Height() : screen->Width(), landscape ? screen->Width() : screen->Height() };
    UIViewControllerTransitionCoordinator coordinator(rotation);
    std::shared_ptr<UIViewController> root = m_RootViewController;
    if (root != nullptr)
        root->ViewWillTransitionToSize(turned, &coordinator);
    // The system keyboard belongs to the key window.
    const bool turnsKeyboard = this == KeyWindow();
    if (turnsKeyboard)
        SystemKeyboardWillRotate();
    // Must precede the read of Bounds, which is to give the turned size.
    screen->SetInterfaceOrientation(orientation);
    const CGRect bounds = screen->Bounds();
    SetBounds(bounds);
    SetCenter(CGPoint { bounds.size.width / 2.0, bounds.size.height / 2.0 });
    if (root != nullptr && root->View() != nullptr)
    {
        root->View()->SetBounds(bounds);
        root->View()->SetCenter(Center());
    }
    // Called outright, because a half turn leaves the size as it was and asks for no layout.
    LayoutSubviews();
    // Reuses the earlier answer, so the two keyboard calls stay paired even if the key window
    // changes during layout.
    if (turnsKeyboard)
        SystemKeyboardDidRotate();
    coordinator.Complete();
}

void SetStatusBarOrientation(int32_t orientation)
{
    s_UIKit.statusBarOrientation = orientation;
}

int32_t StatusBarOrientation()
{
    return s_UIKit.statusBarOrientation;
}

void SetDeviceOrientation(int32_t orientation)
{
    // Other values leave the last orientation in place, which keeps the shift in
    // OrientationForRootController within the mask.
    if (orientation >= 1 && orientation <= 4)
        s_UIKit.deviceOrientation = orientation;
}

int32_t DeviceOrientation()
{
    return s_UIKit.deviceOrientation;
}

bool HasSafeAreaInsets()
{
    // A numeric comparison is needed: as text, "9.0" would rank above "11.0".
    return CompareVersionsNumerically(GetHostConfiguration().systemVersion.c_str(), "11.0") >= 0;
}

void ResetUIKit()
{
    // Live windows registered themselves only once, at construction, so the list is carried over;
    // otherwise Window() would no longer find them.
    const std::vector<UIWindow*> windows = s_UIKit.windows;
    s_UIKit = UIKitState();
    s_UIKit.windows = windows;
    UIScreen::ResetScreens();
    CATransaction::Reset();
}
