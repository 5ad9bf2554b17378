/*
 * Routes touches to gesture recognisers. A beginning touch is bound to the recognisers of the view
 * it hits and of that view's ancestors, and its later phases go to the same ones wherever it
 * moves. The bindings are weak and keyed by touch identity, and they are dropped when the touch
 * ends or is cancelled. A recogniser returns to the possible state once the last touch it follows
 * is over.
 */
#include "Platform/iOS/UIKit/UIGestureRecognizer.h"

#include <map>
#include <vector>

#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIView.h"

namespace
{
typedef std::vector<std::weak_ptr<UIGestureRecognizer>> Bound;

// The recognisers each touch was bound to when it began, by the touch's identity.
std::map<uint64_t, Bound> s_BoundTouches;

Bound BindTouch(const UITouch& touch)
{
    Bound bound;
    UIWindow* window = UIWindow::KeyWindow();
    if (window == nullptr)
        return bound;
    // Locations are divided by the screen scale before the hit test: 640 at scale 2 becomes 320. A
    // scale of zero or less counts as 1, which avoids a division by zero.
    const double scale = UIScreen::Main().Scale() > 0.0 ? UIScreen::Main().Scale() : 1.0;
    for (UIView* view = window->HitTest(CGPoint { touch.locationX / scale, touch.locationY / scale }); view != nullptr; view = view->Superview())
    {
        for (const std::shared_ptr<UIGestureRecognizer>& recognizer : view->GestureRecognizers())
        {
            std::shared_ptr<UIGestureRecognizerDelegate> delegate = recognizer->delegate.lock();
            // Without a delegate the recogniser takes the touch; the question is asked only here,
            // when the touch begins.
            if (delegate == nullptr || delegate->GestureRecognizerShouldReceiveTouch(recognizer.get(), touch))
                bound.push_back(recognizer);
        }
    }
    return bound;
}
}

void UIGestureRecognizer::SetState(UIGestureRecognizerState state)
{
    m_State = state;
    // Other states are stored without running the action.
    if (state != UIGestureRecognizerStateBegan && state != UIGestureRecognizerStateChanged && state != UIGestureRecognizerStateEnded)
        return;
    // The action may drop the last other reference to the recogniser.
    std::shared_ptr<UIGestureRecognizer> kept = weak_from_this().lock();
    if (m_Action)
        m_Action(this);
}

void UIGestureRecognizer::TouchesBegan(const UITouch&, const UIEvent&)
{
}

void UIGestureRecognizer::TouchesMoved(const UITouch&, const UIEvent&)
{
}

void UIGestureRecognizer::TouchesEnded(const UITouch&, const UIEvent&)
{
}

void UIGestureRecognizer::TouchesCancelled(const UITouch&, const UIEvent&)
{
}

void UITapGestureRecognizer::TouchesEnded(const UITouch&, const UIEvent&)
{
    // The state stays ended while other fingers are down, so lifting a second finger does not fire
    // the tap again.
    if (State() == UIGestureRecognizerStatePossible)
        SetState(UIGestureRecognizerStateEnded);
}

void DeliverTouchesToGestureRecognizers(const UITouch* touches, int count, const UIEvent& event)
{
    for (int index = 0; index < count; ++index)
    {
        const UITouch& touch = touches[index];
        if (touch.phase == UITouchPhaseBegan)
            s_BoundTouches[touch.identity] = BindTouch(touch);
        auto found = s_BoundTouches.find(touch.identity);
        // A touch whose beginning was not seen here has no binding and is ignored.
        if (found == s_BoundTouches.end())
            continue;
        const bool over = touch.phase == UITouchPhaseEnded || touch.phase == UITouchPhaseCancelled;
        // A copy, because the entry may be erased just below and an action may change the map
        // during the loop.
        const Bound bound = found->second;
        if (over)
            s_BoundTouches.erase(found);
        for (const std::weak_ptr<UIGestureRecognizer>& weak : bound)
        {
            // The strong reference keeps the recogniser alive through the handler and the count
            // update after it.
            std::shared_ptr<UIGestureRecognizer> recognizer = weak.lock();
            if (recognizer == nullptr)
                continue;
            switch (touch.phase)
            {
            case UITouchPhaseBegan:
                ++recognizer->m_TouchesFollowed;
                recognizer->TouchesBegan(touch, event);
                break;
            case UITouchPhaseMoved:
                recognizer->TouchesMoved(touch, event);
                break;
            case UITouchPhaseStationary:
                break;
            case UITouchPhaseEnded:
                recognizer->TouchesEnded(touch, event);
                break;
            case UITouchPhaseCancelled:
                recognizer->TouchesCancelled(touch, event);
                break;
            }
            // With two fingers down the count goes from 2 to 1 at the first lift and to 0 at the
            // second, and only then does the recogniser reset. This comes after the handler, so
            // the handler still sees the old state.
            if (over && --recognizer->m_TouchesFollowed <= 0)
            {
                recognizer->m_TouchesFollowed = 0;
                // Set directly rather than through SetState, since going back to possible is not a
                // gesture event.
                recognizer->m_State = UIGestureRecognizerStatePossible;
            }
        }
    }
}

void ResetGestureRecognizerTouches()
{
    s_BoundTouches.clear();
}
