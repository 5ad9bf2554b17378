#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class UIView;
class UIGestureRecognizer;
struct UITouch;
struct UIEvent;

// Gesture recognisers: a view's recognisers see the touches that begin on it or on its subviews,
// before the application hears of them. Main thread only.

enum UIGestureRecognizerState : int64_t
{
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,  // also "recognised" for discrete gestures
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
};

class UIGestureRecognizerDelegate
{
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    // A touch that begins is offered to the recogniser only when this answers true.
    virtual bool GestureRecognizerShouldReceiveTouch(UIGestureRecognizer*, const UITouch&) { return true; }
};

class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer>
{
public:
    // The target's action, called with the recogniser.
    typedef std::function<void(UIGestureRecognizer* recognizer)> Action;

    explicit UIGestureRecognizer(Action action) : m_Action(std::move(action)) {}
    virtual ~UIGestureRecognizer() = default;

    UIGestureRecognizer(const UIGestureRecognizer&) = delete;
    UIGestureRecognizer& operator=(const UIGestureRecognizer&) = delete;

    UIGestureRecognizerState State() const { return m_State; }
    // Began, changed and ended send the action.
    void SetState(UIGestureRecognizerState state);
    // The view it was added to; null before.
    UIView* View() const { return m_View; }

    std::weak_ptr<UIGestureRecognizerDelegate> delegate;

    virtual void TouchesBegan(const UITouch& touch, const UIEvent& event);
    virtual void TouchesMoved(const UITouch& touch, const UIEvent& event);
    virtual void TouchesEnded(const UITouch& touch, const UIEvent& event);
    virtual void TouchesCancelled(const UITouch& touch, const UIEvent& event);

private:
    friend class UIView;
    friend void DeliverTouchesToGestureRecognizers(const UITouch* touches, int count, const UIEvent& event);

    Action m_Action;
    UIGestureRecognizerState m_State = UIGestureRecognizerStatePossible;
    UIView* m_View = nullptr;
    int32_t m_TouchesFollowed = 0;
};

// A single tap: recognised when the touch lifts.
class UITapGestureRecognizer : public UIGestureRecognizer
{
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    void TouchesEnded(const UITouch& touch, const UIEvent& event) override;
};

// The host's touches (screen pixels) reach the recognisers of the view the key window finds under
// them and of its superviews: a touch is bound to them when it begins and followed to its end,
// after which a recogniser that is no longer possible is reset to possible.
void DeliverTouchesToGestureRecognizers(const UITouch* touches, int count, const UIEvent& event);
// Forgets the touches being followed, for tests.
void ResetGestureRecognizerTouches();
