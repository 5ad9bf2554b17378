/*
 * Keeps track of the one editor that has the focus and plays the host's typing, deleting and key
 * presses into it. Typing and deleting both become a range and a replacement, which the editor's
 * delegate may refuse before the text and caret change. Keyboard events go out as notifications
 * whose frame travels as text, and KeyboardFrameFromUserInfo parses it back. Positions and lengths
 * count UTF-16 units.
 */
#include "Platform/iOS/UITextInput.h"

#include <algorithm>
#include <cstdio>

#include "Platform/iOS/Foundation.h"
#include "Platform/iOS/NSNotificationCenter.h"

namespace
{
// Not owned. Null means that no editor has the focus, and typing and deleting then answer false.
UIEditableText* s_FirstResponder = nullptr;

const char* const kKeyboardFrameKey = "UIKeyboardFrameEndUserInfoKey";

void PostKeyboardNotification(const char* name, const CGRect* frame)
{
    NSNotification notification = { name, nullptr, {} };
    if (frame != nullptr)
    {
        char text[128];
        // Seventeen significant digits bring a double back unchanged when it is parsed. A number
        // takes at most 24 characters, so four with three spaces need 99 and fit the 128.
        std::snprintf(text, sizeof(text), "%.17g %.17g %.17g %.17g", frame->origin.x, frame->origin.y, frame->size.width, frame->size.height);
        notification.userInfo[kKeyboardFrameKey] = text;
    }
    NSNotificationCenter::DefaultCenter().PostNotification(notification);
}

// Replaces range of the first responder's text when its delegate allows it.
bool EditFirstResponder(NSRange range, const std::u16string& replacement)
{
    UIEditableText* editor = s_FirstResponder;
    if (editor == nullptr)
        return false;
    // An editor without this function accepts the edit; a refusal leaves text and selection as
    // they were.
    if (editor->shouldChangeText && !editor->shouldChangeText(range, replacement))
        return false;
    std::u16string text = editor->Text();
    // replace throws when location lies past the end and cuts an overlong length to the end of the
    // text. Callers pass a range taken from the selection, which SetSelectedRange keeps within the
    // text.
    text.replace(static_cast<size_t>(range.location), static_cast<size_t>(range.length), replacement);
    editor->SetText(text);
    // Must follow SetText, which puts the caret at the end. Typing two units over {3, 2} leaves
    // the caret at 5.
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
    const int64_t location = std::clamp<int64_t>(range.location, 0, size);
    // The length is limited by what remains after the clamped location: in a text of 5 units {3,
    // 10} becomes {3, 2}, and {9, 1} becomes {5, 0}.
    m_Selection = { location, std::clamp<int64_t>(range.length, 0, size - location) };
}

bool UIEditableText::BecomeFirstResponder()
{
    if (s_FirstResponder == this)
        return true;
    // The former editor has to give up the focus first; if it declines, the focus stays where it
    // is.
    if (s_FirstResponder != nullptr && !s_FirstResponder->ResignFirstResponder())
        return false;
    s_FirstResponder = this;
    return true;
}

bool UIEditableText::ResignFirstResponder()
{
    if (s_FirstResponder != this)
        return true;
    // Cleared before DidEndEditing, so whoever hears that editing ended no longer finds this
    // editor focused.
    s_FirstResponder = nullptr;
    DidEndEditing();
    return true;
}

bool UIEditableText::IsFirstResponder() const
{
    return s_FirstResponder == this;
}

void UIEditableText::AddConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint)
{
    // Constraints are compared by pointer: two equal but separate objects are both kept.
    if (constraint == nullptr || std::find(m_Constraints.begin(), m_Constraints.end(), constraint) != m_Constraints.end())
        return;
    m_Constraints.push_back(constraint);
}

void UIEditableText::RemoveConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint)
{
    m_Constraints.erase(std::remove(m_Constraints.begin(), m_Constraints.end(), constraint), m_Constraints.end());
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
        // With a bare caret the range becomes the one unit before it: a caret at 4 gives {3, 1}. A
        // selection is deleted as it stands.
        range = { range.location - 1, 1 };
    }
    return EditFirstResponder(range, std::u16string());
}

bool HostPressReturnKey()
{
    // The cast gives null both for no focus and for an editor that is not a UITextField.
    UITextField* field = dynamic_cast<UITextField*>(s_FirstResponder);
    return field != nullptr && field->shouldReturn && field->shouldReturn();
}

bool HostPressToolbarItem(UIToolbar& toolbar, int64_t systemItem)
{
    for (const UIBarButtonItem& item : toolbar.items)
    {
        if (item.systemItem != systemItem)
            continue;
        // A matching item without an action still counts as pressed.
        if (item.action)
            item.action();
        return true;
    }
    return false;
}

void HostKeyboardDidShow(const CGRect& frame)
{
    PostKeyboardNotification("UIKeyboardDidShowNotification", &frame);
}

void HostKeyboardDidChangeFrame(const CGRect& frame)
{
    PostKeyboardNotification("UIKeyboardDidChangeFrameNotification", &frame);
}

void HostKeyboardWillHide()
{
    PostKeyboardNotification("UIKeyboardWillHideNotification", nullptr);
}

bool KeyboardFrameFromUserInfo(const std::map<std::string, std::string>& userInfo, CGRect& frame)
{
    const auto found = userInfo.find(kKeyboardFrameKey);
    if (found == userInfo.end())
        return false;
    double values[4];
    // Unless all four numbers parse, frame keeps its former value.
    if (std::sscanf(found->second.c_str(), "%lf %lf %lf %lf", &values[0], &values[1], &values[2], &values[3]) != 4)
        return false;
    frame = CGRectMake(values[0], values[1], values[2], values[3]);
    return true;
}
