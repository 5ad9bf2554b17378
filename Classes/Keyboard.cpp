/*
 * Runs the on-screen text editor that the engine drives through the table of plain functions at
 * the end. A request goes from Create to SetKeyboardParams, which picks the text field or the text
 * view and keeps it as m_InputView, the object being edited, and m_EditView, the view placed on
 * screen. A later show makes it first responder, and the keyboard notifications then place and
 * reveal it or take it down. Edits come back through ShouldChangeText, while the ways of finishing
 * set m_Status and start a delayed hide. A show does nothing until a request has been set.
 */
#include "Classes/Keyboard.h"

#include <algorithm>

#include "Classes/UI/AppControllerViewHandling.h"
#include "Classes/UI/VorelView.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "PlatformDependent/iPhonePlayer/Input/ShellKeyboard.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"

namespace
{
const char* const kSourceFile = "Classes/UI/Keyboard";

// Never destroyed: the delegate's destructor stops observing notifications and resets the view's
// touch mode, whose records may already be gone when the process exits.
std::shared_ptr<KeyboardDelegate>& s_Instance = *new std::shared_ptr<KeyboardDelegate>();
KeyboardDelegate* s_Constructed = nullptr;   // the live instance, however it was made
// Owns the bytes after GetText returns; the pointer handed out holds until the next GetText or a
// reset.
std::string s_TextForEngine;                 // what KeyboardGetText last handed out

// Both ends are inclusive, so a single unit has first equal to last.
struct CodeRange
{
    char16_t first;
    char16_t last;
};

// Single units that count as emoji on their own.
const CodeRange kEmojiUnits[] = {
    { 0x00A9, 0x00A9 }, { 0x00AE, 0x00AE }, { 0x203C, 0x203C }, { 0x2049, 0x2049 }, { 0x2122, 0x2122 },
    { 0x2139, 0x2139 }, { 0x2194, 0x2199 }, { 0x21A9, 0x21AA }, { 0x231A, 0x231B }, { 0x2328, 0x2328 },
    { 0x23CF, 0x23CF }, { 0x23E9, 0x23F3 }, { 0x23F8, 0x23FA }, { 0x25AA, 0x25AB }, { 0x25B6, 0x25B6 },
    { 0x25C0, 0x25C0 }, { 0x25FB, 0x25FE }, { 0x2600, 0x2604 }, { 0x260E, 0x260E }, { 0x2611, 0x2611 },
    { 0x2614, 0x2615 }, { 0x2618, 0x2618 }, { 0x261D, 0x261D }, { 0x2620, 0x2620 }, { 0x2622, 0x2623 },
    { 0x2626, 0x2626 }, { 0x262A, 0x262A }, { 0x262E, 0x262F }, { 0x2638, 0x263A }, { 0x2648, 0x2653 },
    { 0x2660, 0x2660 }, { 0x2663, 0x2663 }, { 0x2665, 0x2666 }, { 0x2668, 0x2668 }, { 0x267B, 0x267B },
    { 0x267F, 0x267F }, { 0x2692, 0x2694 }, { 0x2696, 0x2697 }, { 0x2699, 0x2699 }, { 0x269B, 0x269C },
    { 0x26A0, 0x26A1 }, { 0x26AA, 0x26AB }, { 0x26B0, 0x26B1 }, { 0x26BD, 0x26BE }, { 0x26C4, 0x26C5 },
    { 0x26C8, 0x26C8 }, { 0x26CE, 0x26CF }, { 0x26D1, 0x26D1 }, { 0x26D3, 0x26D4 }, { 0x26E9, 0x26EA },
    { 0x26F0, 0x26F5 }, { 0x26F7, 0x26FA }, { 0x26FD, 0x26FD }, { 0x2702, 0x2702 }, { 0x2705, 0x2705 },
    { 0x2708, 0x270D }, { 0x270F, 0x270F }, { 0x2712, 0x2712 }, { 0x2714, 0x2714 }, { 0x2716, 0x2716 },
    { 0x271D, 0x271D }, { 0x2721, 0x2721 }, { 0x2728, 0x2728 }, { 0x2733, 0x2734 }, { 0x2744, 0x2744 },
    { 0x2747, 0x2747 }, { 0x274C, 0x274C }, { 0x274E, 0x274E }, { 0x2753, 0x2755 }, { 0x2757, 0x2757 },
    { 0x2763, 0x2764 }, { 0x2795, 0x2797 }, { 0x27A1, 0x27A1 }, { 0x27B0, 0x27B0 }, { 0x27BF, 0x27BF },
    { 0x2934, 0x2935 }, { 0x2B05, 0x2B07 }, { 0x2B1B, 0x2B1C }, { 0x2B50, 0x2B50 }, { 0x2B55, 0x2B55 },
    { 0x3030, 0x3030 }, { 0x303D, 0x303D }, { 0x3297, 0x3297 }, { 0x3299, 0x3299 },
};

// Scans the whole table, so the order of its ranges does not matter.
bool IsEmojiUnit(char16_t unit)
{
    for (const CodeRange& range : kEmojiUnits)
        if (unit >= range.first && unit <= range.last)
            return true;
    return false;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Units that join the character before them into one composed sequence.
bool IsCombiningUnit(char16_t unit)
{
    // The ranges take in the variation selectors U+FE00 to U+FE0F and the keycap mark U+20E3, so
    // "1" followed by U+20E3 is walked as one sequence.
    return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x1AB0 && unit <= 0x1AFF) || (unit >= 0x1DC0 && unit <= 0x1DFF)
        || (unit >= 0x20D0 && unit <= 0x20FF) || (unit >= 0xFE00 && unit <= 0xFE0F) || (unit >= 0xFE20 && unit <= 0xFE2F);
}

// Units of the character starting at index: a surrogate pair is two.
size_t CharacterLength(const std::u16string& text, size_t index)
{
    // A high surrogate without its partner counts as one unit. The size check comes before the
    // read of the next unit, so text ending in a lone high surrogate is not read past its end.
    return IsHighSurrogate(text[index]) && index + 1 < text.size() && IsLowSurrogate(text[index + 1]) ? 2 : 1;
}

// End of the composed sequence starting at index: the character, its combining marks, and
// characters joined to it by a zero-width joiner.
size_t SequenceEnd(const std::u16string& text, size_t index)
{
    // The end is at least one unit past index, which keeps the callers' walk moving. A zero-width
    // joiner with nothing after it joins nothing and starts a sequence of its own.
    size_t end = index + CharacterLength(text, index);
    while (end < text.size())
    {
        if (IsCombiningUnit(text[end]))
            ++end;
        else if (text[end] == 0x200D && end + 1 < text.size())
            end += 1 + CharacterLength(text, end + 1);
        else
            break;
    }
    return end;
}

// Judges a sequence by its first two units and needs at least one; the marks and joined characters
// after them do not count.
bool SequenceIsEmoji(const char16_t* units, size_t length)
{
    if (IsHighSurrogate(units[0]) && length >= 2)
    {
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, inside the range below.
        // U+20000 lies above it and passes as text.
        const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) + (static_cast<char32_t>(units[1]) - 0xDC00);
        if (codePoint >= 0x1D000 && codePoint <= 0x1F9FF)
            return true;
    }
    // A keycap's base is plain text by itself, so the mark directly after it has to decide.
    if (length >= 2 && units[1] == 0x20E3)
        return true;
    return IsEmojiUnit(units[0]);
}

// URL, e-mail address and web search keyboards start in lower case.
int64_t AutocapitalizationForKeyboardType(int64_t keyboardType)
{
    // Takes the platform's type, already mapped by PlatformKeyboardType: the engine's index 8
    // arrives as 0 and gets 2.
    return keyboardType == 3 || keyboardType == 7 || keyboardType == 10 ? 0 : 2;
}

// The string starts empty, which is what comes back when the conversion writes nothing.
std::u16string FromUTF8(const char* text)
{
    std::u16string converted;
    NSStringFromUTF8(text, converted);
    return converted;
}

// The smallest rectangle holding both. A zero rectangle is not skipped: it stretches the result to
// the origin.
CGRect UnionRect(const CGRect& a, const CGRect& b)
{
    const double left = std::min(a.origin.x, b.origin.x);
    const double top = std::min(a.origin.y, b.origin.y);
    const double right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(left, top, right - left, bottom - top);
}

// The main view's height, by its bounds or its frame.
double MainViewHeight(bool bounds)
{
    // Without a main view the height is 0, so KeyboardDidChangeFrame takes a keyboard whose top is
    // at 0 or below as having left the view.
    const VorelView* view = MainVorelView();
    if (view == nullptr)
        return 0.0;
    return bounds ? view->Bounds().size.height : view->Frame().size.height;
}

UIEdgeInsets MainViewSafeArea()
{
    const VorelView* view = MainVorelView();
    return view != nullptr ? view->SafeAreaInsets() : UIEdgeInsets {};
}
}

// Steps over whole sequences and stops at the first emoji; an empty text has none.
bool KeyboardTextHasEmoji(const std::u16string& text)
{
    for (size_t index = 0; index < text.size();)
    {
        const size_t end = SequenceEnd(text, index);
        if (SequenceIsEmoji(text.data() + index, end - index))
            return true;
        index = end;
    }
    return false;
}

void KeyboardDelegate::Initialize()
{
    // Tests s_Constructed and not s_Instance, so a delegate made outside Instance counts as well.
    // The existing keyboard stays in place after the assertion.
    if (s_Constructed != nullptr)
    {
        HandleAssertionFailure(kSourceFile, "[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    s_Instance = std::make_shared<KeyboardDelegate>();
}

// Creating a request, setting the text or the limit and reading the text come through here and so
// make the keyboard. Show, hide, status, activity and selection use Existing and leave it unmade.
KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = std::make_shared<KeyboardDelegate>();
    return *s_Instance;
}

KeyboardDelegate* KeyboardDelegate::Existing()
{
    return s_Instance.get();
}

void KeyboardDelegate::StartReorientation()
{
    // Without an active keyboard there is no editor to keep up, so the flag is raised only for an
    // active one. FinishReorientation clears it in either case, so it cannot stay set when the
    // keyboard goes inactive in between.
    if (s_Instance != nullptr && s_Instance->m_Active)
        s_Instance->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Instance != nullptr)
        s_Instance->m_Rotating = false;
}

// Builds both editors and both toolbars once; later requests only choose between them and refill
// them. The callbacks capture this, so they may run only while the delegate lives.
KeyboardDelegate::KeyboardDelegate()
{
    // A second delegate is reported but still built. Leaving s_Constructed on the first keeps the
    // second's destructor from clearing the first's mark.
    if (s_Constructed != nullptr)
        HandleAssertionFailure(kSourceFile, "You can have only one instance of KeyboardDelegate");
    else
        s_Constructed = this;

    m_TextView = std::make_shared<UITextView>(CGRectMake(0, 480, 480, 30));
    m_TextView->fontSize = 18.0;
    m_TextView->hidden = true;
    m_TextView->shouldChangeText = [this](NSRange range, const std::u16string& replacement) { return ShouldChangeText(range, replacement); };
    // The text view has no toolbar around it, so its buttons ride on the system keyboard as the
    // accessory view. The text field sits inside its own toolbar and needs none.
    m_TextView->shouldBeginEditing = [this] {
        m_TextView->inputAccessoryView = m_ViewToolbar;
        return true;
    };

    m_TextField = std::make_shared<UITextField>(CGRectMake(0, 0, 120, 30));
    m_TextField->borderStyle = 3;
    m_TextField->fontSize = 20.0;
    m_TextField->clearButtonMode = 1;
    m_TextField->shouldChangeText = [this](NSRange range, const std::u16string& replacement) { return ShouldChangeText(range, replacement); };
    m_TextField->shouldReturn = [this] {
        TextInputDone();
        return true;
    };
    // Kept as a member so that PositionInput can take it off, change it and put it back; it starts
    // at the field's own 120 points.
    m_WidthConstraint = std::make_shared<NSLayoutConstraint>();
    m_WidthConstraint->constant = m_TextField->Frame().size.width;
    m_TextField->AddConstraint(m_WidthConstraint);

    m_ViewToolbar = CreateToolbarWithView(nullptr);
    m_FieldToolbar = CreateToolbarWithView(m_TextField);

    // The observers hold a bare this, so their tokens are kept for the destructor to remove.
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    // A notification without a readable frame is ignored, and the editor stays as it was.
    m_Observers[0] = center.AddObserver("UIKeyboardDidShowNotification", [this](const NSNotification& notification) {
        CGRect frame;
        if (KeyboardFrameFromUserInfo(notification.userInfo, frame))
            KeyboardDidShow(frame);
    });
    m_Observers[1] = center.AddObserver("UIKeyboardWillHideNotification", [this](const NSNotification&) { SystemHideKeyboard(); });
    m_Observers[2] = center.AddObserver("UIKeyboardDidChangeFrameNotification", [this](const NSNotification& notification) {
        CGRect frame;
        if (KeyboardFrameFromUserInfo(notification.userInfo, frame))
            KeyboardDidChangeFrame(frame);
    });
    // The field also ends editing when a hide takes its first responder role away, after the
    // status is already set; TextInputDone leaves such a status alone.
    m_Observers[3] = center.AddObserver("UITextFieldTextDidEndEditingNotification", [this](const NSNotification&) { TextInputDone(); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Observers go first: giving up first responder below can raise the end-of-editing and
    // keyboard-hide notifications, which would otherwise call into a delegate being destroyed.
    for (uint64_t token : m_Observers)
        NSNotificationCenter::DefaultCenter().RemoveObserver(token);
    CancelDelayedRequests();
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    if (m_EditView != nullptr)
        m_EditView->RemoveFromSuperview();
    SetViewTouchMode(m_ViewToolbar, 2);
    SetViewTouchMode(m_FieldToolbar, 2);
    // A second instance going away leaves the first one's mark in place.
    if (s_Constructed == this)
        s_Constructed = nullptr;
}

// Touches on the toolbar belong to its buttons, never to the engine.
std::shared_ptr<UIToolbar> KeyboardDelegate::CreateToolbarWithView(const std::shared_ptr<UIView>& view)
{
    auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 160, 320, 40));
    SetViewTouchMode(toolbar, kViewTouchIgnored);
    toolbar->hidden = false;
    if (view != nullptr)
        toolbar->items.push_back({ -1, view, nullptr });
    // Number 0 finishes as done and 1 as canceled. The item holding the text field carries -1 and
    // no action.
    toolbar->items.push_back({ 0, nullptr, [this] { TextInputDone(); } });
    toolbar->items.push_back({ 1, nullptr, [this] { TextInputCancel(); } });
    return toolbar;
}

// Replaces the current request and fills the chosen editor without showing it. The order matters:
// the old editor is dealt with while m_InputView and m_EditView still point to it.
void KeyboardDelegate::SetKeyboardParams(const KeyboardParams& params)
{
    if (m_EditView != nullptr && !m_EditView->hidden)
    {
        CancelDelayedRequests();
        // A keyboard of another kind cannot be changed in place: the old editor goes at once.
        if (params.multiline != m_CachedParams.multiline || params.secure != m_CachedParams.secure
            || params.keyboardType != m_CachedParams.keyboardType || params.autocorrectionType != m_CachedParams.autocorrectionType
            || params.appearance != m_CachedParams.appearance)
            HideUIDelayed();
    }
    // Kept for comparing with the next request. The text pointers belong to the caller and may not
    // outlive this call, so they are cleared here and the texts are converted into strings below.
    m_CachedParams = params;
    m_CachedParams.text = nullptr;
    m_CachedParams.placeholder = nullptr;
    // This hide is delayed. When the new request is of the same kind and its show comes within
    // 0.05 s, ShowUI cancels the hide and the editor stays up.
    if (m_Active)
        Hide();

    m_InitialText = FromUTF8(params.text);
    m_CharacterLimit = params.characterLimit;
    m_Multiline = params.multiline;

    UITextInputTraits traits;
    traits.keyboardType = params.keyboardType;
    traits.autocorrectionType = params.autocorrectionType;
    traits.secureTextEntry = params.secure;
    traits.keyboardAppearance = params.appearance;
    traits.autocapitalizationType = AutocapitalizationForKeyboardType(params.keyboardType);
    if (m_Multiline)
    {
        m_TextView->SetText(m_InitialText);
        m_TextView->traits = traits;
        // The text view is both edited and placed. For a single line the two differ: the field is
        // edited, and the toolbar around it is placed.
        m_InputView = m_TextView;
        m_EditView = m_TextView;
    }
    else
    {
        m_TextField->SetText(m_InitialText);
        // UpdateInputHidden sets the return key on the field, so the fresh traits must carry it
        // over before they replace the old ones.
        traits.returnKeyType = m_TextField->traits.returnKeyType;
        m_TextField->traits = traits;
        m_TextField->placeholder = FromUTF8(params.placeholder);
        m_InputView = m_TextField;
        m_EditView = m_FieldToolbar;
    }

    ShouldHideInput(false);
    // Set after the old editor is dropped, because its end of editing can turn the status to done.
    // The keyboard counts as active from here on, before the system keyboard is up.
    m_Status = kKeyboardEditing;
    m_Active = true;
}

void KeyboardDelegate::Show()
{
    ShowUI();
}

void KeyboardDelegate::Hide()
{
    HideUI();
}

void KeyboardDelegate::ShowUI()
{
    // Comes before the early return, so that a show also saves an editor that is still first
    // responder but has a hide pending.
    CancelDelayedRequests();
    if (m_InputView == nullptr || m_InputView->IsFirstResponder())
        return;
    // Stays hidden until the keyboard's frame is known; PositionInput then moves it and
    // UpdateInputHidden reveals it. Showing it now would put it at its last position.
    m_EditView->hidden = true;
    if (VorelView* mainView = MainVorelView())
        mainView->AddSubview(m_EditView);
    // The accessory toolbar has to be attached before the text view takes the keyboard. The answer
    // is not used.
    if (m_InputView == m_TextView && m_TextView->shouldBeginEditing)
        m_TextView->shouldBeginEditing();
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::HideUI()
{
    // Raising the generation before capturing it voids earlier hides, so only the latest can run.
    // With a hide captured at 5, a show 0.04 s later makes it 6, and the hide finds a mismatch at
    // 0.05 s and does nothing.
    CancelDelayedRequests();
    const uint64_t generation = m_DelayedGeneration;
    // Weak, so a waiting hide neither keeps the keyboard alive nor reaches one that has been
    // reset.
    const std::weak_ptr<KeyboardDelegate> self = s_Instance;
    PerformAfterDelay(
        [self, generation] {
            const std::shared_ptr<KeyboardDelegate> keyboard = self.lock();
            if (keyboard != nullptr && keyboard->m_DelayedGeneration == generation)
                keyboard->HideUIDelayed();
        },
        0.05);
}

// Giving up first responder lets the system take its keyboard down, and that notification clears
// m_Active and m_Area. Before the first request both pointers are null and nothing happens.
void KeyboardDelegate::HideUIDelayed()
{
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    if (m_EditView != nullptr)
    {
        m_EditView->RemoveFromSuperview();
        m_EditView->hidden = true;
    }
}

void KeyboardDelegate::TextInputDone()
{
    // Only an edit still running becomes done. A cancel or a lost focus has to survive the
    // end-of-editing notification that follows it.
    if (m_Status == kKeyboardEditing)
        m_Status = kKeyboardDone;
    Hide();
}

void KeyboardDelegate::TextInputCancel()
{
    // Unlike the other two endings, a cancel replaces whatever status is there, and GetText then
    // gives the initial text.
    m_Status = kKeyboardCanceled;
    Hide();
}

void KeyboardDelegate::TextInputLostFocus()
{
    if (m_Status == kKeyboardEditing)
        m_Status = kKeyboardLostFocus;
    Hide();
}

void KeyboardDelegate::SystemHideKeyboard()
{
    // While the interface rotates, the editor, its area and the active flag stay as they are.
    if (m_Rotating)
        return;
    // For a single line the edit view is the toolbar, so this is false while the field inside it
    // has the keyboard. A text view that is still first responder keeps the keyboard active.
    m_Active = m_EditView != nullptr && m_EditView.get() == static_cast<UIView*>(CurrentFirstResponder());
    if (m_EditView != nullptr)
        m_EditView->hidden = true;
    m_Area = CGRect {};
}

CGRect KeyboardDelegate::WindowRectToMainView(const CGRect& rect) const
{
    const VorelView* mainView = MainVorelView();
    if (mainView == nullptr)
        return rect;
    // Only the origin moves: with the view's corner at y 20 in the window, a keyboard at window y
    // 420 is at 400 in the view.
    const CGPoint origin = mainView->ConvertPointToWindow(CGPoint { 0.0, 0.0 });
    return CGRectMake(rect.origin.x - origin.x, rect.origin.y - origin.y, rect.size.width, rect.size.height);
}

void KeyboardDelegate::KeyboardDidShow(const CGRect& windowFrame)
{
    if (m_InputView == nullptr)
        return;
    const CGRect rect = WindowRectToMainView(windowFrame);
    // The top edge is counted up from the view's bottom by the keyboard's height, not read from
    // the frame: a 480-point view and a 216-point keyboard give 264.
    PositionInput(rect, rect.origin.x, MainViewHeight(false) - rect.size.height);
    m_Active = true;
}

void KeyboardDelegate::KeyboardDidChangeFrame(const CGRect& windowFrame)
{
    // Set before the test, since SystemHideKeyboard may clear it again; during a rotation it
    // returns early and the keyboard stays active.
    m_Active = true;
    const CGRect rect = WindowRectToMainView(windowFrame);
    if (rect.origin.y >= MainViewHeight(true))
        SystemHideKeyboard();
    else
        PositionInput(rect, rect.origin.x, MainViewHeight(false) - rect.size.height);
}

void KeyboardDelegate::PositionInput(const CGRect& keyboardRect, double x, double y)
{
    if (m_EditView == nullptr)
        return;
    const UIEdgeInsets insets = MainViewSafeArea();
    const double keyboardWidth = keyboardRect.size.width;
    if (m_Multiline)
    {
        const double height = GetScreenDpi() > 300.0f ? 75.0 : 100.0;
        // The bottom edge touches the keyboard's top at y, and the safe area narrows the view on
        // both sides.
        m_EditView->SetFrame(CGRectMake(insets.left, y - height, keyboardWidth - insets.left - insets.right, height));
    }
    else
    {
        // The toolbar spans the whole keyboard and only the field inside it respects the safe
        // area. For a keyboard 375 wide with its top at 451 and no insets, the toolbar starts at
        // 411 and the field is 201 wide.
        m_EditView->SetFrame(CGRectMake(0.0, y - 40.0, keyboardWidth, 40.0));
        // Taken off while the width changes and added back once, so repeated placements leave a
        // single width constraint that agrees with the frame.
        m_TextField->RemoveConstraint(m_WidthConstraint);
        const CGRect field = m_TextField->Frame();
        const double width = keyboardWidth - insets.left - insets.right - 174.0;
        m_TextField->SetFrame(CGRectMake(field.origin.x, field.origin.y, width, field.size.height));
        m_WidthConstraint->constant = width;
        m_TextField->AddConstraint(m_WidthConstraint);
    }
    // The keyboard alone; QueryArea adds the editor, which can be hidden later without this
    // changing.
    m_Area = CGRectMake(x, y, keyboardWidth, keyboardRect.size.height);
    UpdateInputHidden();
}

void KeyboardDelegate::UpdateInputHidden()
{
    m_TextField->traits.returnKeyType = m_InputHidden ? 9 : 0;
    if (m_EditView != nullptr)
        m_EditView->hidden = m_InputHidden;
    // For a single line the field and its toolbar are separate views, so both need the flag; for
    // the text view this repeats the same value.
    if (m_InputView != nullptr)
        m_InputView->hidden = m_InputHidden;
}

void KeyboardDelegate::ShouldHideInput(bool hide)
{
    const int64_t type = m_KeyboardType;
    m_InputHidden = hide && ((type >= 0 && type <= 3) || type == 7 || type == 9 || type == 10);
}

CGRect KeyboardDelegate::QueryArea() const
{
    // A hidden editor covers nothing and is left out. A visible one from 411 to 451 over a
    // keyboard from 451 to 667 gives one area 256 high.
    if (m_EditView == nullptr || m_EditView->hidden)
        return m_Area;
    return UnionRect(m_Area, m_EditView->Frame());
}

NSRange KeyboardDelegate::QuerySelection() const
{
    return m_InputView != nullptr ? m_InputView->SelectedRange() : NSRange { 0, 0 };
}

void KeyboardDelegate::AssignSelection(NSRange range)
{
    if (m_InputView != nullptr)
        m_InputView->SetSelectedRange(range);
}

std::u16string KeyboardDelegate::GetText() const
{
    if (m_Status == kKeyboardCanceled)
        return m_InitialText;
    return m_InputView != nullptr ? m_InputView->Text() : std::u16string();
}

void KeyboardDelegate::SetText(const std::u16string& text)
{
    // Text set before the first request is dropped, as no editor has been chosen yet.
    if (m_InputView != nullptr)
        m_InputView->SetText(text);
}

bool KeyboardDelegate::ShouldChangeText(NSRange range, const std::u16string& replacement)
{
    const int64_t length = m_InputView != nullptr ? static_cast<int64_t>(m_InputView->Text().size()) : 0;
    // Inserting at the very end passes, with location equal to length and nothing replaced. The
    // check also keeps the replacement in CurrentTextShouldChange inside the text.
    if (range.location < 0 || range.length < 0 || range.location + range.length > length)
        return false;
    if (!CurrentTextShouldChange(range, replacement))
        return false;
    return !KeyboardTextHasEmoji(replacement);
}

bool KeyboardDelegate::CurrentTextShouldChange(NSRange range, const std::u16string& replacement)
{
    // With limit 5, "abc" and a paste of "123456", kept is 3 and the new length 9, so two units
    // fit and the text becomes "abc12". An edit that shortens the text passes even above the
    // limit: 8 down to 7 is fine with limit 3.
    const int64_t current = static_cast<int64_t>(m_InputView->Text().size());
    const int64_t kept = current - range.length;
    const int64_t newLength = kept + static_cast<int64_t>(replacement.size());
    // Unsigned, so a negative limit never limits.
    if (m_CharacterLimit == 0 || static_cast<uint64_t>(newLength) <= static_cast<uint32_t>(m_CharacterLimit) || newLength < current)
        return true;

    // Too long: what fits of the replacement goes in instead, never half a surrogate pair.
    size_t fits = kept < m_CharacterLimit ? static_cast<size_t>(m_CharacterLimit - kept) : 0;
    fits = std::min(fits, replacement.size());
    // With limit 4, "abc" and a paste starting with a surrogate pair, the one free place would
    // take the high half, so nothing is inserted.
    if (fits > 0 && IsHighSurrogate(replacement[fits - 1]))
        --fits;
    std::u16string text = m_InputView->Text();
    text.replace(static_cast<size_t>(range.location), static_cast<size_t>(range.length), replacement.substr(0, fits));
    // The cut text is set here, and false then keeps the editor from inserting the full
    // replacement as well.
    m_InputView->SetText(text);
    return false;
}

namespace
{
// The engine's keyboard type index: 8 and anything past 10 open the default keyboard.
int64_t PlatformKeyboardType(int32_t typeIndex)
{
    // The cast turns -1 into a huge index, so negative values fall to the default with those past
    // 10.
    const uint32_t index = static_cast<uint32_t>(typeIndex);
    return index == 8 || index > 10 ? 0 : index;
}

// Prepares the keyboard, making it on first use, but does not bring it up; ShowKeyboard does that.
void Create(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text, const char* placeholder,
    int32_t characterLimit)
{
    KeyboardParams params = {};
    params.text = text;
    params.placeholder = placeholder;
    params.keyboardType = PlatformKeyboardType(keyboardType);
    params.autocorrectionType = autocorrection ? 0 : 1;
    params.appearance = alert ? 1 : 0;
    params.multiline = multiline;
    params.secure = secure;
    params.characterLimit = characterLimit;
    KeyboardDelegate::Instance().SetKeyboardParams(params);
}

void ShowKeyboard()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->Show();
}

void HideKeyboard()
{
    // A hide asked for by the engine counts as lost focus, not done, unless editing had already
    // ended.
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->TextInputLostFocus();
}

const char* GetText()
{
    s_TextForEngine = NSStringUTF8String(KeyboardDelegate::Instance().GetText());
    return s_TextForEngine.c_str();
}

void SetText(const char* text)
{
    KeyboardDelegate::Instance().SetText(FromUTF8(text));
}

bool IsActive()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->Active();
}

void SetCharacterLimit(int32_t limit)
{
    // Applies to later edits and does not cut the present text; the next request brings its own
    // limit.
    KeyboardDelegate::Instance().SetCharacterLimit(limit);
}

int32_t GetStatus()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    // Before a keyboard exists the status reads canceled, not editing, and asking does not make
    // one.
    return keyboard != nullptr ? keyboard->Status() : kKeyboardCanceled;
}

void GetSelection(int32_t* start, int32_t* length)
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    const NSRange range = keyboard != nullptr ? keyboard->QuerySelection() : NSRange { 0, 0 };
    *start = static_cast<int32_t>(range.location);
    *length = static_cast<int32_t>(range.length);
}

void SetSelection(int32_t start, int32_t length)
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->AssignSelection(NSRange { start, length });
}

// Filled by position, so the order here must match the members of ShellKeyboardCalls.
const ShellKeyboardCalls kKeyboardCalls = {
    Create, ShowKeyboard, HideKeyboard, GetText, SetText, IsActive, SetCharacterLimit, GetStatus, GetSelection, SetSelection,
};
}

void InstallShellKeyboard()
{
    SetShellKeyboardCalls(kKeyboardCalls);
}

void ResetShellKeyboard()
{
    // With no other owner, this runs the destructor, which also clears s_Constructed so that a new
    // keyboard can be made without an assertion.
    s_Instance.reset();
    s_TextForEngine.clear();
}
