/*
 * Runs an editable text field: it holds the text, filters what goes into it, shows the visible
 * part in a label and handles focus and the on-screen keyboard. Assigned text goes through
 * SetTextValue, which filters it, stores it, raises the change event and calls RefreshLabel. Focus
 * is taken in two steps: Activate sets a flag, and the next LateUpdate calls ActivateNow;
 * Deactivate ends the edit, restoring the earlier text if it was cancelled. While a screen
 * keyboard is supported, LateUpdate also copies text and selection between it and the field. The
 * anchor and focus positions describe the selection and are shared by all of these.
 */
#include "managed/ui-package/widgets/input-field/InputField.h"

#include <algorithm>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/Coroutines.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/imgui/Event.h"
#include "managed/engine-api/services/Time.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/services/display-and-input/TouchScreenKeyboard.h"
#include "managed/engine-api/text/Font.h"
#include "managed/engine-api/text/TextGenerator.h"
#include "managed/engine-api/textures/Texture2D.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/UISystemProfilerApi.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/input-modules/UiInputModuleBase.h"
#include "managed/ui-package/events/input-modules/UiInputSource.h"
#include "managed/ui-package/events/receivers/IUiBeginDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiEndDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerClickReceiver.h"
#include "managed/ui-package/events/receivers/IUiSubmitReceiver.h"
#include "managed/ui-package/events/receivers/IUiUpdateSelectedReceiver.h"
#include "managed/ui-package/layout/IUiLayoutSource.h"
#include "managed/ui-package/rendering/UiRebuildRegistry.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"
#include "managed/ui-package/text/Text.h"

namespace VorelEngine::UI
{
namespace
{
// Removed from every assigned text; the other two only from one-line texts.
constexpr char16_t kAlwaysRemoved = u'\0';
constexpr char16_t kOneLineRemoved[] = { u'\n', u'\r' };

// These three take the field as their first argument so that ctor can bind them to it as delegates
// for the label's events.
void OnLabelGeometry(InputField* field) { field->MarkCursorDirty(); }
void OnLabelRefresh(InputField* field) { field->RefreshLabel(); }
void OnLabelMaterial(InputField* field) { field->RefreshCursorMaterial(); }

// The composition mode goes to the input source, or to the engine's input when there is none
// (no event system or no active module, as during teardown).
void SetImeMode(InputField* field, IMECompositionMode mode)
{
    if (UiInputSource* source = field->CurrentInputSource())
        source->SetImeMode(mode);
    else
        Input::set_imeCompositionMode(mode);
}

// Asks the active input source first, so a replaced source can decide; the engine's input answers
// when there is none.
bool SourceSupportsTouch(InputField* field)
{
    UiInputSource* source = field->CurrentInputSource();
    return source != nullptr ? source->SupportsTouch() : Input::get_touchSupported();
}
}

// Filled by cctor, which is registered as the class's static constructor.
OrvaneArrayOf<char16_t>* InputField::s_WordBreaks = nullptr;

char16_t UiCharFilter::Invoke(OrvaneString* text, int32_t charIndex, char16_t addedChar)
{
    return OrvaneDelegateInvoke<char16_t>(this, text, charIndex, addedChar);
}

void InputField::cctor()
{
    static const char16_t kBreaks[] = { u' ', u'.', u',', u'\t', u'\r', u'\n' };
    // The 6 here and in the loop has to match the number of entries in kBreaks.
    s_WordBreaks = OrvaneNewArrayOf<char16_t>(6);
    for (int32_t i = 0; i < 6; ++i)
        (*s_WordBreaks)[i] = kBreaks[i];
}

void InputField::ctor()
{
    m_MaskChar = u'*';
    m_EditEnded = OrvaneNew<UiEditEndedEvent>();
    m_EditEnded->ctor();
    m_TextChanged = OrvaneNew<UiTextChangedEvent>();
    m_TextChanged->ctor();
    // Opaque dark grey for the cursor; the highlight below is a light blue with an alpha of
    // 192/255, about 0.75, so text under it stays readable.
    m_CursorTint = Color { 50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f };
    m_HighlightTint = Color { 168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f };
    m_TextValue = OrvaneNewString("");
    m_FlashRate = 0.85f;
    m_CursorWidth = 1;
    // Gives a cancel something to restore even before the first focus; ActivateNow replaces it
    // each time editing starts.
    m_TextAtFocus = m_TextValue;
    m_EventScratch = OrvaneNew<Event>();
    m_EventScratch->ctor();
    // Made once and kept, so that DetachLabelCallbacks hands back the same delegates that
    // AttachLabelCallbacks added.
    m_OnLabelGeometry = OrvaneNewDelegate<System::Action>(this, &OnLabelGeometry);
    m_OnLabelRefresh = OrvaneNewDelegate<System::Action>(this, &OnLabelRefresh);
    m_OnLabelMaterial = OrvaneNewDelegate<System::Action>(this, &OnLabelMaterial);
    Selectable::ctor();
    ApplyWrapMode();
}

// ---- Accessors ----

void InputField::SetLabel(Text* value)
{
    if (m_Label == value)
        return;
    // Has to come before the assignment, because detaching works on m_Label; afterwards the old
    // label could no longer be reached and would go on calling this field.
    if (Object::op_Inequality(m_Label, nullptr))
        DetachLabelCallbacks();
    m_Label = value;
    ApplyWrapMode();
    if (Object::op_Inequality(m_Label, nullptr))
        AttachLabelCallbacks();
}

void InputField::SetHintGraphic(UiGraphic* value) { UiSetPropertyHelper::ChangeReference(m_HintGraphic, value); }
void InputField::SetEditEnded(UiEditEndedEvent* value) { UiSetPropertyHelper::ChangeReference(m_EditEnded, value); }
void InputField::SetTextChanged(UiTextChangedEvent* value) { UiSetPropertyHelper::ChangeReference(m_TextChanged, value); }
void InputField::SetCharFilter(UiCharFilter* value) { UiSetPropertyHelper::ChangeReference(m_CharFilter, value); }

void InputField::SetContentKind(UiInputContent value)
{
    // Picking a preset overwrites the separate settings; assigning the current one again changes
    // nothing.
    if (UiSetPropertyHelper::ChangeValue(m_ContentKind, value))
        ApplyContentKind();
}

void InputField::SetLineMode(UiLineMode value)
{
    if (!UiSetPropertyHelper::ChangeValue(m_LineMode, value))
        return;
    // Plain and autocorrected content are the presets that leave the line mode alone, so they
    // survive a change of it. The others force one line: a whole-number field given a multi-line
    // mode becomes free content but keeps its keyboard and integer rule.
    FallBackToFree(ContentPlain, ContentAutocorrect);
    ApplyWrapMode();
}

void InputField::SetInputKind(UiInputKind value)
{
    // A setting changed by hand no longer matches a preset, so the content kind becomes free. The
    // value just stored survives, because ApplyContentKind leaves the settings alone for free
    // content.
    if (UiSetPropertyHelper::ChangeValue(m_InputKind, value))
        SwitchToFree();
}

void InputField::SetKeyboardKind(int32_t value)
{
    if (UiSetPropertyHelper::ChangeValue(m_KeyboardKind, value))
        SwitchToFree();
}

void InputField::SetCharRule(UiCharRule value)
{
    if (UiSetPropertyHelper::ChangeValue(m_CharRule, value))
        SwitchToFree();
}

void InputField::SetMaskChar(char16_t value)
{
    if (UiSetPropertyHelper::ChangeValue(m_MaskChar, value))
        RefreshLabel();
}

void InputField::SetMaxChars(int32_t value)
{
    // Zero means no limit, and negative values are stored as 0. Text that is already longer is not
    // cut here; the limit applies when text is next filtered.
    if (!UiSetPropertyHelper::ChangeValue(m_MaxChars, std::max(0, value)))
        return;
    RefreshLabel();
    // The stored limit, never a negative one.
    if (m_NativeKeyboard != nullptr)
        m_NativeKeyboard->set_characterLimit(m_MaxChars);
}

void InputField::SetCursorTint(Color value)
{
    if (UiSetPropertyHelper::ChangeColour(m_CursorTint, value))
        MarkCursorDirty();
}

void InputField::SetOwnCursorTint(bool value)
{
    if (UiSetPropertyHelper::ChangeValue(m_OwnCursorTint, value))
        MarkCursorDirty();
}

void InputField::SetHighlightTint(Color value)
{
    if (UiSetPropertyHelper::ChangeColour(m_HighlightTint, value))
        MarkCursorDirty();
}

void InputField::SetFlashRate(float value)
{
    // Without focus the new rate is just stored.
    if (UiSetPropertyHelper::ChangeValue(m_FlashRate, value) && m_Focused)
        EnsureFlashRunning();
}

void InputField::SetCursorWidth(int32_t value)
{
    if (UiSetPropertyHelper::ChangeValue(m_CursorWidth, value))
        MarkCursorDirty();
}

void InputField::SetHideNativeInput(bool value) { UiSetPropertyHelper::ChangeValue(m_HideNativeInput, value); }

// ---- Queries ----

bool InputField::HideNativeInputPlatform()
{
    const int32_t platform = Application::get_platform();
    // On these three platform numbers the native input is not hidden. Number 31 is also the one on
    // which SelectStartsEditing answers false.
    return platform != 8 && platform != 11 && platform != 31;
}

// On platform 31 being selected is not enough to start editing; a left click or a submit is
// needed.
bool InputField::SelectStartsEditing() { return Application::get_platform() != 31; }

bool InputField::NoScreenKeyboard() { return !TouchScreenKeyboard::get_isSupported(); }

Color InputField::GetCursorTint()
{
    // The cursor follows the label's tint unless the field has its own or there is no label to
    // ask.
    if (m_OwnCursorTint || Object::op_Equality(m_Label, nullptr))
        return m_CursorTint;
    return m_Label->GetTint();
}

// Separate from the label's layout generator because RefreshLabel lays out the whole text in it,
// while the label itself receives just the visible slice.
TextGenerator* InputField::GetEditGenerator()
{
    if (m_EditGenerator == nullptr)
        m_EditGenerator = TextGenerator::New(50);
    return m_EditGenerator;
}

// Made on demand, since OnDisable destroys the mesh and clears the pointer; the next request after
// enabling makes a new one.
Mesh* InputField::GetCursorMesh()
{
    if (Object::op_Equality(m_CursorMesh, nullptr))
    {
        m_CursorMesh = OrvaneNew<Mesh>();
        m_CursorMesh->ctor();
    }
    return m_CursorMesh;
}

// ---- Positions ----

int32_t InputField::TextLength() { return System::String_get_Length(m_TextValue); }

// The stored position ignores the unfinished IME composition, while this index counts it as
// already inserted. With m_AnchorPos 3 and a composition of 2 characters the result is 5, an index
// into the string that RefreshLabel builds.
int32_t InputField::AnchorIndex() { return m_AnchorPos + System::String_get_Length(GetComposition()); }
int32_t InputField::FocusIndex() { return m_FocusPos + System::String_get_Length(GetComposition()); }

// The upper bound is the length itself, since a cursor may stand behind the last character: for
// "abc" the range is 0 to 3.
int32_t InputField::ClampToText(int32_t position) { return std::clamp(position, 0, TextLength()); }

// Setting both ends to one place leaves an empty selection, which is a plain cursor.
void InputField::set_CursorIndex(int32_t value)
{
    set_RangeAnchor(value);
    set_RangeFocus(value);
}

// Ignored while a composition is open: the composition is shown at m_AnchorPos, and moving that
// would shift it in the middle of typing. The focus setter follows the same rule.
void InputField::set_RangeAnchor(int32_t value)
{
    if (System::String_IsNullOrEmpty(GetComposition()))
        m_AnchorPos = ClampToText(value);
}

void InputField::set_RangeFocus(int32_t value)
{
    if (System::String_IsNullOrEmpty(GetComposition()))
        m_FocusPos = ClampToText(value);
}

// ---- Text and label ----

void InputField::StoreText(std::u16string_view text) { m_TextValue = System::String_FromView(text); }

void InputField::SetTextValue(OrvaneString* value)
{
    // Assigning equal text raises no event and leaves the selection alone.
    if (System::String_Equals(value, m_TextValue))
        return;
    std::u16string input(System::String_View(value));
    std::erase(input, kAlwaysRemoved);
    if (m_LineMode == OneLine)
        for (char16_t removed : kOneLineRemoved)
            std::erase(input, removed);

    // With no filter and no rule there is nothing to ask per character, so cutting to the limit is
    // enough.
    if (m_CharFilter == nullptr && m_CharRule == RuleNone)
    {
        if (m_MaxChars > 0 && static_cast<int32_t>(input.size()) > m_MaxChars)
            input.resize(static_cast<size_t>(m_MaxChars));
        StoreText(input);
    }
    else
    {
        m_TextValue = OrvaneNewString("");
        // May lie beyond the end of the accepted text. The clamp further down corrects it: with 5
        // input characters and 3 accepted, both positions go from 5 to 3.
        m_AnchorPos = m_FocusPos = static_cast<int32_t>(input.size());
        // The limit counts input characters: rejected ones use it up too.
        const size_t count = m_MaxChars > 0 ? std::min(input.size(), static_cast<size_t>(m_MaxChars)) : input.size();
        // ValidateChar sees the text accepted so far and its end as the insert position, as if
        // each character were typed in turn. It may answer with a different character, and 0 drops
        // it. With a limit of 3 and a filter that refuses letters, "a1b2" is read as far as "a1b"
        // and "1" is stored.
        std::u16string accepted;
        for (size_t i = 0; i < count; ++i)
            if (const char16_t c = ValidateChar(accepted, static_cast<int32_t>(accepted.size()), input[i]))
                accepted.push_back(c);
        StoreText(accepted);
    }

    // Keeps an open screen keyboard in step; otherwise KeyboardLateUpdate would find its old text
    // different and write that back over the new one.
    if (m_NativeKeyboard != nullptr)
        m_NativeKeyboard->set_text(m_TextValue);
    const int32_t length = TextLength();
    // An anchor past the end takes the focus with it, while a focus past the end moves alone. For
    // a new length of 3, anchor 5 and focus 1 both become 3, but anchor 1 and focus 5 become 1 and
    // 3.
    if (m_AnchorPos > length)
        m_AnchorPos = m_FocusPos = length;
    else if (m_FocusPos > length)
        m_FocusPos = length;
    // Listeners run before the label is refreshed, so if one assigns other text, the refresh below
    // shows that text.
    NotifyTextChanged();
    RefreshLabel();
}

void InputField::RefreshLabel()
{
    // The m_InLabelUpdate test stops a nested call, as when the label reports stale geometry
    // through OnLabelRefresh while its text is being set below. Once the flag is set, every path
    // has to reach the line that clears it, or no later refresh would run.
    if (Object::op_Equality(m_Label, nullptr) || Object::op_Equality(m_Label->get_font(), nullptr) || m_InLabelUpdate)
        return;
    m_InLabelUpdate = true;

    const std::u16string_view composition = System::String_View(GetComposition());
    std::u16string full(System::String_View(m_TextValue));
    // Shows the unfinished composition at the anchor without storing it in m_TextValue. The clamp
    // keeps the insertion inside the text.
    if (!composition.empty())
        full.insert(static_cast<size_t>(std::clamp(m_AnchorPos, 0, static_cast<int32_t>(full.size()))), composition);
    // One mask character for each character, composition included, so positions in the masked and
    // the real text stay the same.
    std::u16string shown = m_InputKind == InputMasked ? std::u16string(full.size(), m_MaskChar) : full;
    const bool empty = full.empty();
    // Judged with the composition included, so the hint goes away as soon as IME typing starts.
    if (Object::op_Inequality(m_HintGraphic, nullptr))
        m_HintGraphic->set_enabled(empty);
    // Without focus the view goes back to the beginning of the text, wherever the cursor had
    // scrolled it.
    if (!m_Focused)
    {
        m_ViewStart = 0;
        m_ViewEnd = TextLength();
    }
    if (!empty)
    {
        TextGenerationSettings settings = m_Label->BuildGenerationSettings(m_Label->GetOwnRect()->get_rect().get_size());
        // Characters outside the label's rectangle have to be laid out too, since the view may
        // need to move to any of them.
        settings.generateOutOfBounds = true;
        GetEditGenerator()->PopulateAndLogErrors(System::String_FromView(shown), settings, get_gameObject());
        // Needs the generator filled just above. It moves the view range so that the focus end is
        // inside it.
        FitViewToIndex(FocusIndex());
        // The view range may still reach past the text. With start 4, end 10 and "abcdef" shown,
        // the end becomes 6 and the label gets "ef".
        const int32_t end = std::min(m_ViewEnd, static_cast<int32_t>(shown.size()));
        const int32_t start = std::clamp(m_ViewStart, 0, end);
        shown = shown.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        StartFlash();
    }
    m_Label->set_text(System::String_FromView(shown));
    MarkCursorDirty();
    m_InLabelUpdate = false;
}

// Writes the fields directly rather than through their setters, because those would switch the
// content kind back to free. Stored text is not checked against the new rule here.
void InputField::ApplyContentKind()
{
    switch (m_ContentKind)
    {
    case ContentPlain: m_InputKind = InputPlain; m_KeyboardKind = 0; m_CharRule = RuleNone; break;
    case ContentAutocorrect: m_InputKind = InputAutocorrect; m_KeyboardKind = 0; m_CharRule = RuleNone; break;
    // From here on the presets also force one line; the two above keep the line mode the field
    // has.
    case ContentWholeNumber: m_InputKind = InputPlain; m_KeyboardKind = 4; m_CharRule = RuleInteger; m_LineMode = OneLine; break;
    case ContentDecimal: m_InputKind = InputPlain; m_KeyboardKind = 2; m_CharRule = RuleDecimal; m_LineMode = OneLine; break;
    case ContentLettersDigits: m_InputKind = InputPlain; m_KeyboardKind = 1; m_CharRule = RuleLettersDigits; m_LineMode = OneLine; break;
    case ContentPersonName: m_InputKind = InputPlain; m_KeyboardKind = 6; m_CharRule = RulePersonName; m_LineMode = OneLine; break;
    case ContentMailAddress: m_InputKind = InputPlain; m_KeyboardKind = 7; m_CharRule = RuleMailAddress; m_LineMode = OneLine; break;
    case ContentSecret: m_InputKind = InputMasked; m_KeyboardKind = 0; m_CharRule = RuleNone; m_LineMode = OneLine; break;
    // Combines the masking of secret content with the keyboard and character rule of whole
    // numbers.
    case ContentSecretDigits: m_InputKind = InputMasked; m_KeyboardKind = 4; m_CharRule = RuleInteger; m_LineMode = OneLine; break;
    // Free content arrives here and keeps the settings it has, which is what lets the single
    // setters switch to it.
    default: break;
    }
    ApplyWrapMode();
}

// Has to follow each change of the line mode or of the label, since the overflow setting lives in
// the label and not in the field.
void InputField::ApplyWrapMode()
{
    if (Object::op_Equality(m_Label, nullptr))
        return;
    m_Label->set_horizontalOverflow(m_LineMode == OneLine ? 1 : 0);
}

// The two arguments are the presets that agree with the change just made. Free content returns
// early as well.
void InputField::FallBackToFree(UiInputContent allowedA, UiInputContent allowedB)
{
    if (m_ContentKind == ContentFree || m_ContentKind == allowedA || m_ContentKind == allowedB)
        return;
    SetContentKind(ContentFree);
}

void InputField::SwitchToFree()
{
    if (m_ContentKind != ContentFree)
        SetContentKind(ContentFree);
}

UiInputSource* InputField::CurrentInputSource()
{
    EventSystem* primary = EventSystem::GetPrimary();
    // The event system can exist without an active module, so both are tested; callers then use
    // the engine's input instead.
    if (Object::op_Equality(primary, nullptr) || Object::op_Equality(primary->GetActiveModule(), nullptr))
        return nullptr;
    return primary->GetActiveModule()->GetInputSource();
}

OrvaneString* InputField::GetComposition()
{
    UiInputSource* source = CurrentInputSource();
    return source != nullptr ? source->GetCompositionText() : Input::get_compositionString();
}

// Listeners receive the stored text, after filtering, rather than what was passed in. The event
// can be replaced through its setter, hence the null test.
void InputField::NotifyTextChanged()
{
    UISystemProfilerApi::AddMarker(OrvaneNewString("InputField.onValueChanged"), this);
    if (m_TextChanged != nullptr)
        m_TextChanged->Invoke(m_TextValue);
}

void InputField::NotifyEditEnded()
{
    UISystemProfilerApi::AddMarker(OrvaneNewString("InputField.onEndEdit"), this);
    if (m_EditEnded != nullptr)
        m_EditEnded->Invoke(m_TextValue);
}

// Queues the work instead of doing it: RunStage builds the geometry later, in the LateBeforeRender
// stage. OnDisable cancels with the same cast, so both calls name the same target.
void InputField::MarkCursorDirty() { UiRebuildRegistry::QueueGraphicRebuild(reinterpret_cast<IUiRebuildTarget*>(this)); }

void InputField::RefreshCursorMaterial()
{
    if (Object::op_Equality(m_Label, nullptr) || Object::op_Equality(m_CursorRenderer, nullptr))
        return;
    // Starts from the label's modified material, so that whatever the label changes for its own
    // rendering applies to the cursor and highlight too.
    m_CursorRenderer->SetMaterial(m_Label->ModifyRenderMaterial(UiGraphic::SharedDefaultMaterial()), Texture2D::get_whiteTexture());
}

// This and DetachLabelCallbacks use m_Label without a test, so callers check it first.
void InputField::AttachLabelCallbacks()
{
    // Removing first keeps one registration when the setter and the enable both attach.
    DetachLabelCallbacks();
    m_Label->AddGeometryStaleHandler(m_OnLabelGeometry);
    // Geometry changes need both handlers: one redraws the cursor, the other refits the visible
    // text to the label.
    m_Label->AddGeometryStaleHandler(m_OnLabelRefresh);
    m_Label->AddMaterialStaleHandler(m_OnLabelMaterial);
}

void InputField::DetachLabelCallbacks()
{
    m_Label->RemoveGeometryStaleHandler(m_OnLabelGeometry);
    m_Label->RemoveGeometryStaleHandler(m_OnLabelRefresh);
    m_Label->RemoveMaterialStaleHandler(m_OnLabelMaterial);
}

// ---- Focus ----

void InputField::Activate()
{
    // Just a request: the focus itself is taken by ActivateNow in the next LateUpdate. Without a
    // label and font, or while the field is not live or cannot be used, it is dropped.
    if (Object::op_Equality(m_Label, nullptr) || Object::op_Equality(m_Label->get_font(), nullptr) || !IsLive() || !CanInteract())
        return;
    // The field still has focus but its keyboard was put away, so the keyboard is brought back
    // with the current text. The flag set below then has no further effect, because LateUpdate
    // skips ActivateNow for a focused field.
    if (m_Focused && m_NativeKeyboard != nullptr && !m_NativeKeyboard->get_active())
    {
        m_NativeKeyboard->set_active(true);
        m_NativeKeyboard->set_text(m_TextValue);
    }
    m_ActivatePending = true;
}

void InputField::ActivateNow()
{
    EventSystem* primary = EventSystem::GetPrimary();
    // The request flag is already cleared by now, so without an event system the activation is
    // lost rather than tried again.
    if (Object::op_Equality(primary, nullptr))
        return;
    // If this selection reaches HandleSelect, the request flag is set once more. The next
    // LateUpdate clears it without activating twice, since the field has focus by then.
    if (Object::op_Inequality(primary->GetSelection(), get_gameObject()))
        primary->SelectWithSharedData(get_gameObject());
    if (TouchScreenKeyboard::get_isSupported())
    {
        if (SourceSupportsTouch(this))
            TouchScreenKeyboard::set_inputHidden(HideNativeInputEffective());
        // The field's settings are handed over at opening: autocorrection for that input kind,
        // hidden characters for masked input, and the character limit. A later change of the limit
        // reaches the keyboard through SetMaxChars.
        m_NativeKeyboard = TouchScreenKeyboard::Open(m_TextValue, static_cast<TouchScreenKeyboardType>(m_KeyboardKind),
            m_InputKind == InputAutocorrect, IsMultiLine(), m_InputKind == InputMasked, false, OrvaneNewString(""), m_MaxChars);
        CaretToEnd(false);
    }
    else
    {
        // Without a screen keyboard the IME is switched on for the length of the edit, and the
        // whole text is selected so that typing replaces it. With one, the cursor goes to the end
        // instead.
        SetImeMode(this, IMECompositionMode_On);
        SelectEverything();
    }
    // Has to be set before RefreshLabel, which would otherwise treat the field as unfocused and
    // reset the view to the start.
    m_Focused = true;
    // The text Deactivate puts back if the edit is cancelled.
    m_TextAtFocus = m_TextValue;
    m_Cancelled = false;
    StartFlash();
    RefreshLabel();
}

void InputField::Deactivate()
{
    // Makes repeated calls harmless: a keyboard closing and a later deselect together raise the
    // end-of-edit event once.
    if (!m_Focused)
        return;
    m_PressLookDone = false;
    // Cleared before any event is raised, so a listener that calls Deactivate again returns at
    // once, and restoring the text refreshes the label from its start.
    m_Focused = false;
    if (Object::op_Inequality(m_HintGraphic, nullptr))
        m_HintGraphic->set_enabled(System::String_IsNullOrEmpty(m_TextValue));
    if (Object::op_Inequality(m_Label, nullptr) && CanInteract())
    {
        // Restored before the end-of-edit event, so listeners get the old text. If the text had
        // changed, this raises the change event too. The keyboard is still attached at this point
        // and receives the restored text.
        if (m_Cancelled)
            SetTextValue(m_TextAtFocus);
        NotifyEditEnded();
        if (m_NativeKeyboard != nullptr)
        {
            m_NativeKeyboard->set_active(false);
            m_NativeKeyboard = nullptr;
        }
        // Reset after the event, so listeners can still read the selection the edit ended with.
        m_AnchorPos = m_FocusPos = 0;
        SetImeMode(this, IMECompositionMode_Auto);
    }
    MarkCursorDirty();
}

void InputField::SelectEverything()
{
    // The anchor goes to the end and the focus to the start: for "abc" they are 3 and 0. The
    // moving end is therefore at the front, and the view shows the beginning of a long text.
    m_AnchorPos = ClampToText(TextLength());
    m_FocusPos = ClampToText(0);
}

// ---- Receivers ----

void InputField::HandleSelect(UiEventData* eventData)
{
    Selectable::HandleSelect(eventData);
    // Selection made by navigation starts an edit this way too, except on the platform excluded
    // above.
    if (SelectStartsEditing())
        Activate();
}

// KeyboardLateUpdate calls this with null when the keyboard closes, so the event data must not be
// read here. The edit ends before the base class handles the deselect.
void InputField::HandleDeselect(UiEventData* eventData)
{
    Deactivate();
    Selectable::HandleDeselect(eventData);
}

void InputField::HandlePointerClick(UiPointerEventData* eventData)
{
    if (eventData->m_Button == LeftButton)
        Activate();
}

void InputField::HandleSubmit(UiEventData*)
{
    if (!IsLive())
        return;
    // Sets the request flag directly; a submit during an edit does not restart it.
    if (CanInteract() && !m_Focused)
        m_ActivatePending = true;
}

void InputField::FieldApplyVisualState(UiVisualState state, bool instant)
{
    // The first pressed state is shown once and remembered. After that each state is shown as
    // highlighted, so pressing then normal gives pressed then highlighted, until Deactivate clears
    // the flag.
    if (m_PressLookDone)
        state = StateHighlighted;
    else if (state == StatePressed)
        m_PressLookDone = true;
    BaseApplyVisualState(state, instant);
}

void InputField::RunStage(UiRebuildStage stage)
{
    // The one stage in which the field has work to do; the registry may call it for others.
    if (stage == LateBeforeRender)
        RebuildCursorGeometry();
}

float InputField::get_IdealWidth()
{
    if (Object::op_Equality(m_Label, nullptr))
        return 0.0f;
    // Zero extents ask for the width without a limit. The whole stored text is measured, not the
    // visible slice in the label, and the pixel result is divided by the label's ratio: 120 pixels
    // at a ratio of 2 give 60 units.
    TextGenerationSettings settings = m_Label->BuildGenerationSettings(Vector2 { 0.0f, 0.0f });
    return m_Label->GetLayoutGenerator()->GetPreferredWidth(m_TextValue, settings) / m_Label->UnitPixelRatio();
}

float InputField::get_IdealHeight()
{
    if (Object::op_Equality(m_Label, nullptr))
        return 0.0f;
    // The width is fixed to the label's own, so the lines that wrapping adds count towards the
    // height.
    TextGenerationSettings settings = m_Label->BuildGenerationSettings(Vector2 { m_Label->GetOwnRect()->get_rect().get_width(), 0.0f });
    return m_Label->GetLayoutGenerator()->GetPreferredHeight(m_TextValue, settings) / m_Label->UnitPixelRatio();
}

// ---- Engine messages ----

void InputField::OnEnable()
{
    Selectable::OnEnable();
    // A null text is replaced first, because TextLength and RefreshLabel below both read it.
    if (m_TextValue == nullptr)
        m_TextValue = OrvaneNewString("");
    m_ViewStart = 0;
    m_ViewEnd = TextLength();
    RefreshCursorMaterial();
    if (Object::op_Inequality(m_Label, nullptr))
        AttachLabelCallbacks();
    RefreshLabel();
}

void InputField::OnDisable()
{
    // Disabling stops the component's routines; a drag that was scrolling must be able to start
    // its routine again after the next enable.
    m_FlashRoutine = nullptr;
    m_DragRoutine = nullptr;
    m_Dragging = false;
    // Ends a running edit while the label is still attached. It also queues a cursor rebuild, so
    // the cancel below has to come after it, or a disabled field would stay in the queue.
    Deactivate();
    if (Object::op_Inequality(m_Label, nullptr))
        DetachLabelCallbacks();
    UiRebuildRegistry::CancelRebuild(reinterpret_cast<IUiRebuildTarget*>(this));
    if (Object::op_Inequality(m_CursorRenderer, nullptr))
        m_CursorRenderer->Clear();
    // The field made this mesh, so it has to destroy it; GetCursorMesh makes another when needed.
    if (Object::op_Inequality(m_CursorMesh, nullptr))
        Object::DestroyImmediate(m_CursorMesh);
    m_CursorMesh = nullptr;
    Selectable::OnDisable();
}

void InputField::LateUpdate()
{
    if (m_ActivatePending)
    {
        // Cleared before ActivateNow runs, so that a request made during the activation is kept
        // for the next frame.
        m_ActivatePending = false;
        if (!m_Focused)
        {
            ActivateNow();
            // A keyboard opened just now is not examined until the next frame.
            return;
        }
    }
    KeyboardLateUpdate();
}

// ---- On-screen keyboard ----

void InputField::KeyboardLateUpdate()
{
    if (NoScreenKeyboard() || !m_Focused)
        return;
    MatchCursorRect();
    TouchScreenKeyboard* keyboard = m_NativeKeyboard;
    // The keyboard is missing or has closed, so the edit ends here.
    if (keyboard == nullptr || keyboard->get_status() != 0)
    {
        if (keyboard != nullptr)
        {
            // The last text is taken over even though the keyboard has closed, unless the field is
            // view-only.
            if (!m_ViewOnly)
                SetTextValue(keyboard->get_text());
            // Status 2 is treated as a cancel: Deactivate, reached through HandleDeselect, then
            // replaces the text just taken with that from before the edit.
            if (keyboard->get_status() == 2)
                m_Cancelled = true;
        }
        HandleDeselect(nullptr);
        return;
    }

    OrvaneString* typed = keyboard->get_text();
    if (!System::String_Equals(typed, m_TextValue))
    {
        // A view-only field does not accept the typing and puts its own text back into the
        // keyboard.
        if (m_ViewOnly)
            keyboard->set_text(m_TextValue);
        else
        {
            const std::u16string input(System::String_View(typed));
            std::u16string accepted;
            for (char16_t ch : input)
            {
                // Carriage return (13) and character 3 are turned into a newline, so the rule and
                // the submit test below have one code to look for.
                if (ch == 13 || ch == 3)
                    ch = 10;
                const char16_t result = ValidateChar(accepted, static_cast<int32_t>(accepted.size()), ch);
                // In this mode a newline ends the edit. Typed text "ab", newline, "cd" stores
                // "ab", and the rest is dropped.
                if (result == 10 && m_LineMode == LinesEnterSubmits)
                {
                    StoreText(accepted);
                    keyboard->set_text(m_TextValue);
                    HandleDeselect(nullptr);
                    return;
                }
                if (result != 0)
                    accepted.push_back(result);
            }
            // Here the limit counts accepted characters, unlike in SetTextValue. With a limit of 3
            // and letters refused, "a1b2" gives "12".
            if (m_MaxChars > 0 && static_cast<int32_t>(accepted.size()) > m_MaxChars)
                accepted.resize(static_cast<size_t>(m_MaxChars));
            StoreText(accepted);
            // If the keyboard cannot report its selection, the cursor is put behind the text,
            // where typing normally leaves it.
            if (keyboard->get_selectionReadable())
                SyncCursorFromKeyboard();
            else
                m_AnchorPos = m_FocusPos = TextLength();
            // Filtering changed something, so the keyboard is corrected; otherwise the two texts
            // would differ again in the next frame and the change event would be raised again.
            if (!System::String_Equals(m_TextValue, typed))
                keyboard->set_text(m_TextValue);
            NotifyTextChanged();
            RefreshLabel();
        }
    }
    else if (m_HideNativeInput && keyboard->get_selectionWritable())
        keyboard->set_selection(IndexRange { AnchorIndex(), FocusIndex() - AnchorIndex() });
    else if (keyboard->get_selectionReadable() && !m_HideNativeInput)
        SyncCursorFromKeyboard();

    // Read again because the keyboard may have closed since the test at the top; the edit then
    // ends in this frame.
    const int32_t status = keyboard->get_status();
    if (status == 0)
        return;
    if (status == 2)
        m_Cancelled = true;
    HandleDeselect(nullptr);
}

void InputField::SyncCursorFromKeyboard()
{
    const IndexRange selection = m_NativeKeyboard->get_selection();
    // The keyboard reports a start and a length while the field keeps two ends: start 2 and length
    // 3 become anchor 2 and focus 5.
    const int32_t end = selection.start + selection.length;
    bool changed = false;
    if (AnchorIndex() != selection.start)
    {
        SetAnchorIndex(selection.start);
        changed = true;
    }
    if (FocusIndex() != end)
    {
        SetFocusIndex(end);
        changed = true;
    }
    // This can run on each frame of an edit, so an unchanged selection must not cause a new layout
    // of the text.
    if (!changed)
        return;
    // Restarts the flash cycle from the moment the cursor moved; unscaled time keeps it
    // independent of the game's time scale.
    m_FlashEpoch = Time::get_unscaledTime();
    RefreshLabel();
}
}

using VorelEngine::UI::InputField;
using VorelEngine::UI::Selectable;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiCharFilter;
using VorelEngine::UI::UiEditEndedEvent;
using VorelEngine::UI::UiTextChangedEvent;

// The empty bodies register the enum types by name without describing their values.
ORVANE_CLASS(VorelEngine::UI::UiInputContent, "VorelEngine.UI", "UiInputContent", kUiModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::UI::UiInputKind, "VorelEngine.UI", "UiInputKind", kUiModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::UI::UiLineMode, "VorelEngine.UI", "UiLineMode", kUiModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::UI::UiCharRule, "VorelEngine.UI", "UiCharRule", kUiModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::UI::UiEditResult, "VorelEngine.UI", "UiEditResult", kUiModule, System::Enum) {}

ORVANE_CLASS(UiCharFilter, "VorelEngine.UI", "UiCharFilter", kUiModule, System::MulticastDelegate)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &UiCharFilter::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(UiEditEndedEvent, "VorelEngine.UI", "UiEditEndedEvent", kUiModule, VorelEngine::Events::VorelEvent<OrvaneString*>)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
}

ORVANE_CLASS(UiTextChangedEvent, "VorelEngine.UI", "UiTextChangedEvent", kUiModule, VorelEngine::Events::VorelEvent<OrvaneString*>)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
}

ORVANE_CLASS(InputField, "VorelEngine.UI", "InputField", kUiModule, VorelEngine::UI::Selectable)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiUpdateSelectedReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiBeginDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiEndDragReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerClickReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiSubmitReceiver);
    // Needed by MarkCursorDirty, which hands the field to the rebuild registry as this interface.
    ORVANE_INTERFACE(VorelEngine::UI::IUiRebuildTarget);
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutSource);
    // The fields from here to m_ViewOnly are the stored settings and lack the not-serialized flag.
    // A new setting that has to be saved belongs in this group.
    ORVANE_FIELD(m_Label, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HintGraphic, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ContentKind, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_InputKind, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_MaskChar, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_KeyboardKind, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LineMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HideNativeInput, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CharRule, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_MaxChars, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_EditEnded, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TextChanged, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CharFilter, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CursorTint, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OwnCursorTint, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HighlightTint, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TextValue, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FlashRate, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CursorWidth, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ViewOnly, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<InputField>(), "InputField");
    // Run-time state from here on, flagged so that focus, selection, routines and the keyboard are
    // not saved with the field.
    ORVANE_FIELD(m_NativeKeyboard, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_AnchorPos, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_FocusPos, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_CursorRect, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_CursorQuad, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_EditGenerator, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_CursorRenderer, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_InLabelUpdate, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_CursorMesh, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_Focused, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ActivatePending, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_Dragging, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_DragOutside, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_CursorShown, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_FlashRoutine, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_DragRoutine, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_FlashEpoch, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ViewStart, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ViewEnd, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_TextAtFocus, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_Cancelled, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_PressLookDone, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_EventScratch, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_OnLabelGeometry, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_OnLabelRefresh, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_OnLabelMaterial, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_STATIC_FIELD(s_WordBreaks, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&InputField::cctor);
    ORVANE_METHOD(".ctor", &InputField::ctor, kOrvaneInstance, kOrvaneNotVirtual);

    // Both append methods get virtual slots of their own, so a derived class can replace them; the
    // functions bound here are the field's own versions.
    ORVANE_METHOD("AppendText", &InputField::BaseAppendText, kOrvaneInstance, InputField::kSlotAppendText);
    ORVANE_METHOD("AppendChar", &InputField::BaseAppendChar, kOrvaneInstance, InputField::kSlotAppendChar);
    // Takes over the slot of Selectable, so state changes made there arrive in
    // FieldApplyVisualState, which passes them on to the base version.
    ORVANE_METHOD("ApplyVisualState", &InputField::FieldApplyVisualState, kOrvaneInstance, Selectable::kSlotApplyVisualState);

    ORVANE_METHOD("get_text", &InputField::get_text, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_text", &InputField::set_text, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLabel", &InputField::GetLabel, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetLabel", &InputField::SetLabel, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHintGraphic", &InputField::GetHintGraphic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetHintGraphic", &InputField::SetHintGraphic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetContentKind", &InputField::GetContentKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetContentKind", &InputField::SetContentKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetInputKind", &InputField::GetInputKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetInputKind", &InputField::SetInputKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMaskChar", &InputField::GetMaskChar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetMaskChar", &InputField::SetMaskChar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetKeyboardKind", &InputField::GetKeyboardKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetKeyboardKind", &InputField::SetKeyboardKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLineMode", &InputField::GetLineMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetLineMode", &InputField::SetLineMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHideNativeInput", &InputField::GetHideNativeInput, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetHideNativeInput", &InputField::SetHideNativeInput, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCharRule", &InputField::GetCharRule, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetCharRule", &InputField::SetCharRule, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMaxChars", &InputField::GetMaxChars, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetMaxChars", &InputField::SetMaxChars, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetEditEnded", &InputField::GetEditEnded, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetEditEnded", &InputField::SetEditEnded, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetTextChanged", &InputField::GetTextChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetTextChanged", &InputField::SetTextChanged, kOrvaneInstance, kOrvaneNotVirtual);
    // The older accessor pair of the value-changed event ("onValueChange has been renamed to onValueChanged").
    ORVANE_METHOD("get_onValueChange", &InputField::GetTextChanged, kOrvaneInstance, kOrvaneNotVirtual);
    // Bound to the same accessors as the newer pair, so both names reach one event object.
    ORVANE_METHOD("set_onValueChange", &InputField::SetTextChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCharFilter", &InputField::GetCharFilter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetCharFilter", &InputField::SetCharFilter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetCursorTint", &InputField::SetCursorTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetOwnCursorTint", &InputField::GetOwnCursorTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetOwnCursorTint", &InputField::SetOwnCursorTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHighlightTint", &InputField::GetHighlightTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetHighlightTint", &InputField::SetHighlightTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFlashRate", &InputField::GetFlashRate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetFlashRate", &InputField::SetFlashRate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCursorWidth", &InputField::GetCursorWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetCursorWidth", &InputField::SetCursorWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetViewOnly", &InputField::GetViewOnly, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetViewOnly", &InputField::SetViewOnly, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HasEditFocus", &InputField::HasEditFocus, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WasCancelled", &InputField::WasCancelled, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetNativeKeyboard", &InputField::GetNativeKeyboard, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsMultiLine", &InputField::IsMultiLine, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_CursorIndex", &InputField::get_CursorIndex, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_CursorIndex", &InputField::set_CursorIndex, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_RangeAnchor", &InputField::get_RangeAnchor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_RangeAnchor", &InputField::set_RangeAnchor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_RangeFocus", &InputField::get_RangeFocus, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_RangeFocus", &InputField::set_RangeFocus, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RefreshLabelNow", &InputField::RefreshLabelNow, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Activate", &InputField::Activate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Deactivate", &InputField::Deactivate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SelectEverything", &InputField::SelectEverything, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CaretToStart", &InputField::CaretToStart, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CaretToEnd", &InputField::CaretToEnd, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RangeInView", &InputField::RangeInView, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LegacyScreenToLocal", &InputField::LegacyScreenToLocal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleKey", &InputField::HandleKey, kOrvaneInstance, kOrvaneNotVirtual);

    // Registered under the names of the receiver interfaces listed at the top, which is how the
    // event system's calls find them.
    ORVANE_METHOD("HandleSelect", &InputField::HandleSelect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDeselect", &InputField::HandleDeselect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerClick", &InputField::HandlePointerClick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleSubmit", &InputField::HandleSubmit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerDown", &InputField::HandlePointerDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleBeginDrag", &InputField::HandleBeginDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDrag", &InputField::HandleDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleEndDrag", &InputField::HandleEndDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleUpdateSelected", &InputField::HandleUpdateSelected, kOrvaneInstance, kOrvaneNotVirtual);

    ORVANE_METHOD("RunStage", &InputField::RunStage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_RebuildTransform", &InputField::get_RebuildTransform, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnLayoutRebuilt", &InputField::OnLayoutRebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnGraphicRebuilt", &InputField::OnGraphicRebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureHorizontal", &InputField::MeasureHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureVertical", &InputField::MeasureVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastWidth", &InputField::get_LeastWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealWidth", &InputField::get_IdealWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchWidth", &InputField::get_StretchWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastHeight", &InputField::get_LeastHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealHeight", &InputField::get_IdealHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchHeight", &InputField::get_StretchHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_SourcePriority", &InputField::get_SourcePriority, kOrvaneInstance, kOrvaneNotVirtual);

    // Enabling and disabling override the base class's slots, so both call the Selectable version
    // themselves. LateUpdate has no slot and is registered by name alone.
    ORVANE_METHOD("OnEnable", &InputField::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &InputField::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("LateUpdate", &InputField::LateUpdate, kOrvaneInstance, kOrvaneNotVirtual);
}
