#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/iOS/UIKit/UIView.h"

// UIKit's text input on the host: a single-line text field and a multi-line text view over one
// editable base, the first responder that owns the system keyboard, toolbars with bar button
// items, and the keyboard notifications. The system keyboard comes up when an editor becomes
// first responder (its "did show" notification follows on the next main-queue turn) and goes
// ("will hide") when the first responder resigns without another editor taking over. The host
// plays the user: it types and deletes in the first responder (each edit asks the editor's
// delegate first), presses the return key and toolbar buttons, and moves the system keyboard's
// frame. Texts are UTF-16. Main thread only.

struct NSRange
{
    int64_t location;
    int64_t length;
};

struct UITextInputTraits
{
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t autocapitalizationType = 2;   // sentences
    int64_t keyboardAppearance = 0;
    int64_t returnKeyType = 0;
    bool secureTextEntry = false;
};

// A width constraint: while added to its view, the view keeps `constant` as its width.
struct NSLayoutConstraint
{
    double constant = 0.0;
};

class UIEditableText : public UIView
{
public:
    explicit UIEditableText(const CGRect& frame) : UIView(frame) {}

    const std::u16string& Text() const { return m_Text; }
    // Puts the caret at the end.
    void SetText(const std::u16string& text);
    NSRange SelectedRange() const { return m_Selection; }
    // Kept inside the text.
    void SetSelectedRange(NSRange range);

    bool BecomeFirstResponder();
    bool ResignFirstResponder();
    bool IsFirstResponder() const;

    void AddConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
    void RemoveConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& Constraints() const { return m_Constraints; }

    UITextInputTraits traits;
    double fontSize = 17.0;
    std::shared_ptr<UIView> inputAccessoryView;
    // The delegate's answer to an edit of range by replacement; absent allows every edit.
    std::function<bool(NSRange range, const std::u16string& replacement)> shouldChangeText;

protected:
    // The editor's own reaction to losing the keyboard.
    virtual void DidEndEditing() {}

private:
    std::u16string m_Text;
    NSRange m_Selection = { 0, 0 };
    std::vector<std::shared_ptr<NSLayoutConstraint>> m_Constraints;
};

class UITextField : public UIEditableText
{
public:
    explicit UITextField(const CGRect& frame) : UIEditableText(frame) {}

    std::u16string placeholder;
    int64_t borderStyle = 0;        // 3 rounded rectangle
    int64_t clearButtonMode = 0;    // 1 while editing
    // The return key; absent or false leaves the text as it is.
    std::function<bool()> shouldReturn;

protected:
    // Posts "UITextFieldTextDidEndEditingNotification" with the field as object.
    void DidEndEditing() override;
};

class UITextView : public UIEditableText
{
public:
    explicit UITextView(const CGRect& frame) : UIEditableText(frame) {}

    // Asked before the view takes the keyboard; absent or true lets it.
    std::function<bool()> shouldBeginEditing;
};

struct UIBarButtonItem
{
    int64_t systemItem = -1;                 // -1 custom view; 0 Done, 1 Cancel
    std::shared_ptr<UIView> customView;
    std::function<void()> action;
};

class UIToolbar : public UIView
{
public:
    explicit UIToolbar(const CGRect& frame);
    ~UIToolbar() override;
    std::vector<UIBarButtonItem> items;
};

// The editor that has the system keyboard, or null.
UIEditableText* CurrentFirstResponder();

// The host's user. Typing and pasting replace the first responder's selection when its delegate
// allows the edit; deleting removes the selection, or the UTF-16 unit before the caret. Each
// answers whether the edit was applied; false without a first responder.
bool HostTypeText(const char* utf8);
bool HostDeleteBackward();
// The return key of a first-responder text field.
bool HostPressReturnKey();
// The first item of the toolbar with that system item, whose action runs.
bool HostPressToolbarItem(UIToolbar& toolbar, int64_t systemItem);
// The same on the toolbar that goes with the first responder: its input accessory, or a
// toolbar that carries it as an item; false without either.
bool HostPressKeyboardToolbarItem(int64_t systemItem);
// Keyboard notifications, in window coordinates: the keyboard appears with its frame, moves to
// a new frame, or is about to leave. The frame travels under "UIKeyboardFrameEndUserInfoKey" as
// "x y width height".
void HostKeyboardDidShow(const CGRect& frame);
void HostKeyboardDidChangeFrame(const CGRect& frame);
void HostKeyboardWillHide();
// The system keyboard's frame in window points: until the host sets one, the main screen's
// width and 216 points high at its bottom. Setting it while the keyboard is up moves it there
// ("did change frame"); a frame at or below the screen's bottom edge takes the keyboard off it.
CGRect HostKeyboardFrame();
void HostSetKeyboardFrame(const CGRect& frame);
bool IsHostKeyboardShown();
// A window's rotation: a keyboard that is up leaves as the turn begins ("will hide") and comes
// back when it ends ("did show" on the next main-queue turn) at the turned screen's default frame.
void SystemKeyboardWillRotate();
void SystemKeyboardDidRotate();
// Back to no keyboard and the default frame, for tests.
void ResetHostKeyboard();
// Reads a frame that travelled in a notification; false when absent or malformed.
bool KeyboardFrameFromUserInfo(const std::map<std::string, std::string>& userInfo, CGRect& frame);
