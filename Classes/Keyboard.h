#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/iOS/UIKit/UITextInput.h"

// The request the engine sends for one keyboard; the receiver copies what it keeps.
struct KeyboardParams
{
    const char* text;           // UTF-8, may be null
    const char* placeholder;    // UTF-8, may be null
    int64_t keyboardType;       // the platform's keyboard type
    int64_t autocorrectionType; // 0 default, 1 none
    int64_t appearance;         // 0 default, 1 alert
    bool multiline;
    bool secure;
    int32_t characterLimit;     // 0 or negative: none
};

enum KeyboardStatus : int32_t
{
    kKeyboardEditing = 0,
    kKeyboardDone = 1,
    kKeyboardCanceled = 2,
    kKeyboardLostFocus = 3,
};

// The shell's one on-screen keyboard: a single-line text field on a toolbar, or a multi-line
// text view, placed just above the system keyboard. Every edit passes the character limit and
// the emoji filter; the status tells the engine how editing ended. Main thread only.
class KeyboardDelegate
{
public:
    // At launch; asserts when the keyboard exists already.
    static void Initialize();
    // Made on first use.
    static KeyboardDelegate& Instance();
    // Null until made.
    static KeyboardDelegate* Existing();
    // Around an interface rotation: the keyboard's hide notification then leaves the editor up.
    static void StartReorientation();
    static void FinishReorientation();

    // A second instance asserts "You can have only one instance of KeyboardDelegate".
    KeyboardDelegate();
    ~KeyboardDelegate();
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void SetKeyboardParams(const KeyboardParams& params);
    void Show();
    // The editor leaves 0.05 s later unless a show comes first.
    void Hide();
    void TextInputDone();
    void TextInputCancel();
    void TextInputLostFocus();

    // Keyboard frame in main-view points, its x and the y of its top edge.
    void PositionInput(const CGRect& keyboardRect, double x, double y);
    CGRect QueryArea() const;
    NSRange QuerySelection() const;
    void AssignSelection(NSRange range);
    // The initial text after a cancel, else the editor's.
    std::u16string GetText() const;
    void SetText(const std::u16string& text);

    bool Active() const { return m_Active; }
    int32_t Status() const { return m_Status; }
    int32_t CharacterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int32_t limit) { m_CharacterLimit = limit; }

    // The edit filter: range inside the text, the character limit, no emoji.
    bool ShouldChangeText(NSRange range, const std::u16string& replacement);

    UITextField& TextField() { return *m_TextField; }
    UITextView& TextView() { return *m_TextView; }
    UIToolbar& FieldToolbar() { return *m_FieldToolbar; }
    UIToolbar& ViewToolbar() { return *m_ViewToolbar; }
    // The view above the keyboard: the text view, or the toolbar of the text field.
    UIView* EditView() const { return m_EditView.get(); }
    UIEditableText* InputView() const { return m_InputView.get(); }

private:
    std::shared_ptr<UIToolbar> CreateToolbarWithView(const std::shared_ptr<UIView>& view);
    void ShowUI();
    void HideUI();
    void HideUIDelayed();
    void CancelDelayedRequests() { ++m_DelayedGeneration; }
    void SystemHideKeyboard();
    void UpdateInputHidden();
    void ShouldHideInput(bool hide);
    bool CurrentTextShouldChange(NSRange range, const std::u16string& replacement);
    void KeyboardDidShow(const CGRect& windowFrame);
    void KeyboardDidChangeFrame(const CGRect& windowFrame);
    CGRect WindowRectToMainView(const CGRect& rect) const;

    std::shared_ptr<UITextView> m_TextView;
    std::shared_ptr<UIToolbar> m_ViewToolbar;
    std::shared_ptr<NSLayoutConstraint> m_WidthConstraint;
    std::shared_ptr<UITextField> m_TextField;
    std::shared_ptr<UIToolbar> m_FieldToolbar;
    std::shared_ptr<UIEditableText> m_InputView;
    std::shared_ptr<UIView> m_EditView;
    KeyboardParams m_CachedParams = {};   // its texts are not kept
    CGRect m_Area = {};
    std::u16string m_InitialText;
    int64_t m_KeyboardType = 0;           // never assigned, as the hide-input rule expects
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    int32_t m_Status = kKeyboardEditing;
    int32_t m_CharacterLimit = 0;
    bool m_Rotating = false;
    uint64_t m_DelayedGeneration = 0;     // a delayed hide runs only while it is unchanged
    uint64_t m_Observers[4] = {};
};

// Whether a replacement holds an emoji, walked by composed character sequences.
bool KeyboardTextHasEmoji(const std::u16string& text);

// Hands the keyboard's operations to the engine.
void InstallShellKeyboard();
// Drops the keyboard, for tests.
void ResetShellKeyboard();
