/*
 * Models the first responder, the system keyboard it brings up and the edits a user makes through
 * it. One pointer names the current editor and one record holds the keyboard's state; both are
 * shared by the editor methods and the Host functions. Typing and deleting work out a range and
 * pass through EditFirstResponder, which asks the delegate before changing text. Keyboard changes
 * are reported as notifications, and a generation counter cancels a queued "did show" that has
 * been overtaken.
 */
#include "Platform/iOS/UIKit/UITextInput.h"

#include <algorithm>
#include <cstdio>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/UIKit/UIScreen.h"

namespace
{
UIEditableText* s_FirstResponder = nullptr;

// The system keyboard: whether it is up, and its frame once the host gave one.
struct SystemKeyboard
{
    bool shown = false;
    bool frameSet = false;
    CGRect frame = {};
    uint64_t showGeneration = 0;   // a queued "did show" runs only while this is unchanged
};
SystemKeyboard s_Keyboard;

const double kDefaultKeyboardHeight = 216.0;

const char* const kKeyboardFrameKey = "UIKeyboardFrameEndUserInfoKey";

void PostKeyboardNotification(const char* name, const CGRect* frame)
{
    NSNotification notification = { name, nullptr, {} };
    if (frame != nullptr)
    {
        char text[128];
        // 17 significant digits let KeyboardFrameFromUserInfo read back the same doubles. Four
        // numbers of at most 24 characters, with spaces and terminator, fit the buffer.
        std::snprintf(text, sizeof(text), "%.17g %.17g %.17g %.17g", frame->origin.x, frame->origin.y, frame->size.width, frame->size.height);
        notification.userInfo[kKeyboardFrameKey] = text;
    }
    NSNotificationCenter::DefaultCenter().PostNotification(notification);
}

// The keyboard slides in and says so once it is there: on the next main-queue turn, unless it
// went meanwhile.
void PostDidShowLater()
{
    // The shown flag alone is not enough: if the keyboard shows (generation 1), hides (2) and
    // shows again (3) before the queue runs, only the block holding 3 posts.
    const uint64_t generation = ++s_Keyboard.showGeneration;
    DispatchAsyncMain([generation] {
        if (s_Keyboard.shown && s_Keyboard.showGeneration == generation)
        {
            // Read when the block runs, so a frame set or a screen turned since the request is
            // taken into account.
            const CGRect frame = HostKeyboardFrame();
            PostKeyboardNotification("UIKeyboardDidShowNotification", &frame);
        }
    });
}

void BringUpSystemKeyboard()
{
    if (s_Keyboard.shown)
        return;
    s_Keyboard.shown = true;
    PostDidShowLater();
}

void TakeDownSystemKeyboard()
{
    if (!s_Keyboard.shown)
        return;
    // State changes before the post, so observers already see the keyboard as down, and the new
    // generation drops a queued "did show".
    s_Keyboard.shown = false;
    ++s_Keyboard.showGeneration;
    PostKeyboardNotification("UIKeyboardWillHideNotification", nullptr);
}

// Every toolbar alive, so that the host finds the one that carries an editor.
std::vector<UIToolbar*> s_Toolbars;

// Matches by identity: the editor itself must be an item's custom view, not a subview of one.
UIToolbar* FindToolbarCarrying(const UIEditableText* editor)
{
    for (UIToolbar* toolbar : s_Toolbars)
    {
        for (const UIBarButtonItem& item : toolbar->items)
            if (item.customView.get() == editor)
                return toolbar;
    }
    return nullptr;
}

// Replaces range of the first responder's text when its delegate allows it.
bool EditFirstResponder(NSRange range, const std::u16string& replacement)
{
    UIEditableText* editor = s_FirstResponder;
    if (editor == nullptr)
        return false;
    // The delegate is asked while the old text is still in place; a refusal leaves text and
    // selection alone.
    if (editor->shouldChangeText && !editor->shouldChangeText(range, replacement))
        return false;
    std::u16string text = editor->Text();
    text.replace(static_cast<size_t>(range.location), static_cast<size_t>(range.length), replacement);
    editor->SetText(text);
    // Must follow SetText, which moves the caret to the end. Replacing { 1, 3 } of "hello" with
    // "X" gives "hXo" and the caret at 2.
    editor->SetSelectedRange({ range.location + static_cast<int64_t>(replacement.size()), 0 });
    return true;
}
}

void UIEditableText::SetText(const std::u16string& text)
{
    m_Text = text;
    m_Selection = { static_cast<int64_t>(m_Text.size()), 0 };
}

void UIEditableText::SetSelectedRange(NSRange range)
{
    const int64_t size = static_cast<int64_t>(m_Text.size());
    // Location is clamped first, then length to what remains: in a text of 5 units, { 3, 10 }
    // becomes { 3, 2 } and { 9, 1 } becomes { 5, 0 }.
    const int64_t location = std::clamp<int64_t>(range.location, 0, size);
    m_Selection = { location, std::clamp<int64_t>(range.length, 0, size - location) };
}

bool UIEditableText::BecomeFirstResponder()
{
    if (s_FirstResponder == this)
        return true;
    // The keyboard stays up when one editor hands it to another.
    if (UIEditableText* previous = s_FirstResponder)
    {
        // Cleared first, so the previous editor no longer counts as first responder while it
        // reacts to the end of editing.
        s_FirstResponder = nullptr;
        previous->DidEndEditing();
    }
    s_FirstResponder = this;
    // Does nothing when the keyboard is already up, so a handover posts neither "will hide" nor a
    // new "did show".
    BringUpSystemKeyboard();
    return true;
}

bool UIEditableText::ResignFirstResponder()
{
    if (s_FirstResponder != this)
        return true;
    s_FirstResponder = nullptr;
    // Observers hear "will hide" before the editor's own end-of-editing notification.
    TakeDownSystemKeyboard();
    DidEndEditing();
    return true;
}

bool UIEditableText::IsFirstResponder() const
{
    return s_FirstResponder == this;
}

void UIEditableText::AddConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint)
{
    // Null and duplicates are dropped, so each constraint is held once.
    if (constraint == nullptr || std::find(m_Constraints.begin(), m_Constraints.end(), constraint) != m_Constraints.end())
        return;
    m_Constraints.push_back(constraint);
}

void UIEditableText::RemoveConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint)
{
    m_Constraints.erase(std::remove(m_Constraints.begin(), m_Constraints.end(), constraint), m_Constraints.end());
}

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame)
{
    s_Toolbars.push_back(this);
}

UIToolbar::~UIToolbar()
{
    // The list holds raw pointers, so a toolbar must leave it before it is gone.
    s_Toolbars.erase(std::remove(s_Toolbars.begin(), s_Toolbars.end(), this), s_Toolbars.end());
}

void UITextField::DidEndEditing()
{
    NSNotificationCenter::DefaultCenter().PostNotification({ "UITextFieldTextDidEndEditingNotification", this, {} });
}

UIEditableText* CurrentFirstResponder()
{
    return s_FirstResponder;
}

bool HostTypeText(const char* utf8)
{
    std::u16string replacement;
    if (s_FirstResponder == nullptr || !NSStringFromUTF8(utf8, replacement))
        return false;
    return EditFirstResponder(s_FirstResponder->SelectedRange(), replacement);
}

bool HostDeleteBackward()
{
    if (s_FirstResponder == nullptr)
        return false;
    NSRange range = s_FirstResponder->SelectedRange();
    if (range.length == 0)
    {
        if (range.location == 0)
            return false;
        // With no selection the unit before the caret is removed: a caret at 4 gives { 3, 1 }. At
        // the start there is nothing to delete.
        range = { range.location - 1, 1 };
    }
    return EditFirstResponder(range, std::u16string());
}

bool HostPressReturnKey()
{
    // The cast gives null both without a first responder and for a text view, so either answers
    // false.
    UITextField* field = dynamic_cast<UITextField*>(s_FirstResponder);
    return field != nullptr && field->shouldReturn && field->shouldReturn();
}

bool HostPressToolbarItem(UIToolbar& toolbar, int64_t systemItem)
{
    for (const UIBarButtonItem& item : toolbar.items)
    {
        if (item.systemItem != systemItem)
            continue;
        if (item.action)
            item.action();
        // An item without an action still counts as pressed.
        return true;
    }
    return false;
}

bool HostPressKeyboardToolbarItem(int64_t systemItem)
{
    if (s_FirstResponder == nullptr)
        return false;
    // An accessory that is a toolbar wins; only otherwise are the live toolbars searched.
    UIToolbar* toolbar = dynamic_cast<UIToolbar*>(s_FirstResponder->inputAccessoryView.get());
    if (toolbar == nullptr)
        toolbar = FindToolbarCarrying(s_FirstResponder);
    return toolbar != nullptr && HostPressToolbarItem(*toolbar, systemItem);
}

void HostKeyboardDidShow(const CGRect& frame)
{
    s_Keyboard.shown = true;
    s_Keyboard.frameSet = true;
    s_Keyboard.frame = frame;
    // Cancels a queued "did show", as this call posts its own at once.
    ++s_Keyboard.showGeneration;
    PostKeyboardNotification("UIKeyboardDidShowNotification", &frame);
}

void HostKeyboardDidChangeFrame(const CGRect& frame)
{
    s_Keyboard.frameSet = true;
    s_Keyboard.frame = frame;
    // Posted whether or not the keyboard is up, unlike in HostSetKeyboardFrame.
    PostKeyboardNotification("UIKeyboardDidChangeFrameNotification", &frame);
}

void HostKeyboardWillHide()
{
    s_Keyboard.shown = false;
    ++s_Keyboard.showGeneration;
    PostKeyboardNotification("UIKeyboardWillHideNotification", nullptr);
}

CGRect HostKeyboardFrame()
{
    if (s_Keyboard.frameSet)
        return s_Keyboard.frame;
    const CGRect screen = UIScreen::Main().Bounds();
    // On a 320 by 480 screen this is (0, 264, 320, 216).
    return CGRectMake(0.0, screen.size.height - kDefaultKeyboardHeight, screen.size.width, kDefaultKeyboardHeight);
}

void HostSetKeyboardFrame(const CGRect& frame)
{
    s_Keyboard.frameSet = true;
    s_Keyboard.frame = frame;
    if (s_Keyboard.shown)
        PostKeyboardNotification("UIKeyboardDidChangeFrameNotification", &frame);
}

bool IsHostKeyboardShown()
{
    return s_Keyboard.shown;
}

void SystemKeyboardWillRotate()
{
    // The shown flag stays set, which is how SystemKeyboardDidRotate knows to bring the keyboard
    // back.
    if (s_Keyboard.shown)
        PostKeyboardNotification("UIKeyboardWillHideNotification", nullptr);
}

void SystemKeyboardDidRotate()
{
    // A frame set before the turn no longer applies; HostKeyboardFrame then derives one from the
    // screen's new bounds.
    s_Keyboard.frameSet = false;
    if (s_Keyboard.shown)
        PostDidShowLater();
}

void ResetHostKeyboard()
{
    // The generation only grows, so a "did show" still queued from before never runs.
    const uint64_t generation = s_Keyboard.showGeneration + 1;
    s_Keyboard = SystemKeyboard {};
    s_Keyboard.showGeneration = generation;
}

bool KeyboardFrameFromUserInfo(const std::map<std::string, std::string>& userInfo, CGRect& frame)
{
    const auto found = userInfo.find(kKeyboardFrameKey);
    if (found == userInfo.end())
        return false;
    double values[4];
    // All four numbers must parse before frame is written, so the caller's value survives a
    // failure.
    if (std::sscanf(found->second.c_str(), "%lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3]) != 4)
        return false;
    frame = CGRectMake(values[0], values[1], values[2], values[3]);
    return true;
}
