#pragma once
// The editable text widget. Shows its text through a separate label (a Text) and draws the caret
// or the selection highlight itself, into a hidden caret object beside the label. Without an
// on-screen keyboard it edits in place from the engine's queued key events; with one (this
// player) it opens the keyboard and takes its text over every frame. Every character entering
// the text passes one validation step (a filter, or the built-in character rule). Reports each
// change and the end of editing through two events. Main thread only.
#include <string_view>

#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/engine-api/services/display-and-input/Input.h"
#include "managed/engine-api/text/UIVertex.h"
#include "managed/ui-package/rendering/IUiRebuildTarget.h"
#include "managed/ui-package/widgets/selectable/Selectable.h"

namespace System::Collections
{
struct IEnumerator;
}

namespace VorelEngine
{
struct CanvasRenderer;
struct Coroutine;
struct Event;
struct Mesh;
struct RectTransform;
struct TextGenerator;
struct TouchScreenKeyboard;
}

namespace VorelEngine::UI
{
struct Text;
struct UiEventData;
struct UiInputSource;
struct UiPointerEventData;
struct VertexHelper;

enum UiInputContent : int32_t
{
    ContentPlain = 0,
    ContentAutocorrect = 1,
    ContentWholeNumber = 2,
    ContentDecimal = 3,
    ContentLettersDigits = 4,
    ContentPersonName = 5,
    ContentMailAddress = 6,
    ContentSecret = 7,
    ContentSecretDigits = 8,
    ContentFree = 9,
};

enum UiInputKind : int32_t
{
    InputPlain = 0,
    InputAutocorrect = 1,
    InputMasked = 2,
};

enum UiLineMode : int32_t
{
    OneLine = 0,
    LinesEnterSubmits = 1,  // several lines; enter ends editing
    LinesEnterBreaks = 2,   // several lines; enter inserts a line break
};

enum UiCharRule : int32_t
{
    RuleNone = 0,
    RuleInteger = 1,
    RuleDecimal = 2,
    RuleLettersDigits = 3,
    RulePersonName = 4,
    RuleMailAddress = 5,
};

enum UiEditResult : int32_t
{
    EditGoOn = 0,
    EditDone = 1,
};

// (text, insertion index, added character) -> the character to insert, or 0 to reject it.
struct UiCharFilter : System::MulticastDelegate
{
    char16_t Invoke(OrvaneString* text, int32_t charIndex, char16_t addedChar);
};

struct UiEditEndedEvent : Events::VorelEvent<OrvaneString*>
{
};

struct UiTextChangedEvent : Events::VorelEvent<OrvaneString*>
{
};

struct InputField : Selectable
{
    enum : int32_t
    {
        kSlotAppendText = Selectable::kVirtualSlotCount,
        kSlotAppendChar,
        kVirtualSlotCount
    };

    Text* m_Label;                      // stored; shows the text, may be null
    UiGraphic* m_HintGraphic;           // stored; shown only while the text is empty, may be null
    UiInputContent m_ContentKind;       // stored; preset of the four settings below
    UiInputKind m_InputKind;            // stored
    char16_t m_MaskChar;                // stored; shown for every character when masked
    int32_t m_KeyboardKind;             // stored; on-screen keyboard type, passed through
    UiLineMode m_LineMode;              // stored
    bool m_HideNativeInput;             // stored; hide the keyboard's own text line
    UiCharRule m_CharRule;              // stored
    int32_t m_MaxChars;                 // stored; 0 = no limit, never negative
    UiEditEndedEvent* m_EditEnded;      // stored
    UiTextChangedEvent* m_TextChanged;  // stored
    UiCharFilter* m_CharFilter;         // stored; replaces the rule when set, may be null
    Color m_CursorTint;                 // stored; used when m_OwnCursorTint
    bool m_OwnCursorTint;               // stored; otherwise the caret takes the label's colour
    Color m_HighlightTint;              // stored
    OrvaneString* m_TextValue;          // stored; null only before enable of loaded data
    float m_FlashRate;                  // stored; blinks per second, 0 or less: steady
    int32_t m_CursorWidth;              // stored; in label units
    bool m_ViewOnly;                    // stored

    TouchScreenKeyboard* m_NativeKeyboard;  // the open keyboard, or null
    int32_t m_AnchorPos;                // selection anchor, composition not counted
    int32_t m_FocusPos;                 // selection focus (the caret), composition not counted
    RectTransform* m_CursorRect;        // of the caret object; null until it exists
    OrvaneArrayOf<UIVertex>* m_CursorQuad;  // four caret vertices, made once
    TextGenerator* m_EditGenerator;     // caret, view and movement layout; made on first use
    CanvasRenderer* m_CursorRenderer;   // of the caret object
    bool m_InLabelUpdate;               // RefreshLabel is running
    Mesh* m_CursorMesh;                 // caret or highlight geometry; remade after a disable
    bool m_Focused;                     // editing is active
    bool m_ActivatePending;             // editing begins in the next LateUpdate
    bool m_Dragging;
    bool m_DragOutside;
    bool m_CursorShown;                 // caret visible in the current blink phase
    Coroutine* m_FlashRoutine;          // running blink routine, or null
    Coroutine* m_DragRoutine;           // running drag-scroll routine, or null
    float m_FlashEpoch;                 // unscaled time the blink cycle last restarted
    int32_t m_ViewStart;                // shown character range of the label
    int32_t m_ViewEnd;
    OrvaneString* m_TextAtFocus;        // the text when editing began
    bool m_Cancelled;
    bool m_PressLookDone;               // the pressed look was shown during this focus
    Event* m_EventScratch;              // reused to pop queued key events
    System::Action* m_OnLabelGeometry;  // the three label callbacks, made once so they can be removed
    System::Action* m_OnLabelRefresh;
    System::Action* m_OnLabelMaterial;

    static OrvaneArrayOf<char16_t>* s_WordBreaks;

    void ctor();
    static void cctor();

    // Accessors.
    OrvaneString* get_text() { return m_TextValue; }
    void set_text(OrvaneString* value) { SetTextValue(value); }
    Text* GetLabel() { return m_Label; }
    void SetLabel(Text* value);
    UiGraphic* GetHintGraphic() { return m_HintGraphic; }
    void SetHintGraphic(UiGraphic* value);
    UiInputContent GetContentKind() { return m_ContentKind; }
    void SetContentKind(UiInputContent value);
    UiInputKind GetInputKind() { return m_InputKind; }
    void SetInputKind(UiInputKind value);
    char16_t GetMaskChar() { return m_MaskChar; }
    void SetMaskChar(char16_t value);
    int32_t GetKeyboardKind() { return m_KeyboardKind; }
    void SetKeyboardKind(int32_t value);
    UiLineMode GetLineMode() { return m_LineMode; }
    void SetLineMode(UiLineMode value);
    bool GetHideNativeInput() { return m_HideNativeInput; }
    void SetHideNativeInput(bool value);
    UiCharRule GetCharRule() { return m_CharRule; }
    void SetCharRule(UiCharRule value);
    int32_t GetMaxChars() { return m_MaxChars; }
    // Stores max(0, value); an open keyboard gets the stored limit.
    void SetMaxChars(int32_t value);
    UiEditEndedEvent* GetEditEnded() { return m_EditEnded; }
    void SetEditEnded(UiEditEndedEvent* value);
    UiTextChangedEvent* GetTextChanged() { return m_TextChanged; }
    void SetTextChanged(UiTextChangedEvent* value);
    UiCharFilter* GetCharFilter() { return m_CharFilter; }
    void SetCharFilter(UiCharFilter* value);
    Color GetCursorTintSetting() { return m_CursorTint; }
    void SetCursorTint(Color value);
    bool GetOwnCursorTint() { return m_OwnCursorTint; }
    void SetOwnCursorTint(bool value);
    Color GetHighlightTint() { return m_HighlightTint; }
    void SetHighlightTint(Color value);
    float GetFlashRate() { return m_FlashRate; }
    void SetFlashRate(float value);
    int32_t GetCursorWidth() { return m_CursorWidth; }
    void SetCursorWidth(int32_t value);
    bool GetViewOnly() { return m_ViewOnly; }
    void SetViewOnly(bool value) { m_ViewOnly = value; }

    // Queries.
    bool HasEditFocus() { return m_Focused; }
    bool WasCancelled() { return m_Cancelled; }
    TouchScreenKeyboard* GetNativeKeyboard() { return m_NativeKeyboard; }
    bool IsMultiLine() { return m_LineMode == LinesEnterSubmits || m_LineMode == LinesEnterBreaks; }
    static bool HideNativeInputPlatform();
    bool HideNativeInputEffective() { return HideNativeInputPlatform() || m_HideNativeInput; }
    static bool SelectStartsEditing();
    static bool NoScreenKeyboard();
    Color GetCursorTint();
    TextGenerator* GetEditGenerator();
    Mesh* GetCursorMesh();

    // Positions. The public setters are ignored during a composition; the internal ones clamp.
    int32_t AnchorIndex();
    int32_t FocusIndex();
    void SetAnchorIndex(int32_t value) { m_AnchorPos = ClampToText(value); }
    void SetFocusIndex(int32_t value) { m_FocusPos = ClampToText(value); }
    bool HasRange() { return AnchorIndex() != FocusIndex(); }
    int32_t ClampToText(int32_t position);
    int32_t TextLength();
    int32_t get_CursorIndex() { return FocusIndex(); }
    void set_CursorIndex(int32_t value);
    int32_t get_RangeAnchor() { return AnchorIndex(); }
    void set_RangeAnchor(int32_t value);
    int32_t get_RangeFocus() { return FocusIndex(); }
    void set_RangeFocus(int32_t value);

    // Text, label and settings.
    void SetTextValue(OrvaneString* value);
    void RefreshLabel();
    void RefreshLabelNow() { RefreshLabel(); }
    void ApplyContentKind();
    void ApplyWrapMode();
    void FallBackToFree(UiInputContent allowedA, UiInputContent allowedB);
    void SwitchToFree();
    UiInputSource* CurrentInputSource();
    OrvaneString* GetComposition();
    void NotifyTextChanged();
    void NotifyEditEnded();
    void MarkCursorDirty();
    void RefreshCursorMaterial();
    void AttachLabelCallbacks();
    void DetachLabelCallbacks();

    // Focus.
    void Activate();
    void ActivateNow();
    void Deactivate();
    void SelectEverything();

    // Validation: the filter, or the rule, or the character as it is; 0 rejects it.
    char16_t ValidateChar(std::u16string_view text, int32_t position, char16_t ch);
    // The built-in rule for a character inserted at position into text.
    char16_t CheckChar(OrvaneString* text, int32_t position, char16_t ch) { return CheckCharIn(System::String_View(text), position, ch); }
    char16_t CheckCharIn(std::u16string_view text, int32_t position, char16_t ch);

    // Editing in place.
    UiEditResult HandleKey(Event* keyEvent);
    void AppendText(OrvaneString* text) { OrvaneCallVirtual<void>(this, kSlotAppendText, text); }
    void AppendChar(char16_t ch) { OrvaneCallVirtual<void>(this, kSlotAppendChar, ch); }
    void BaseAppendText(OrvaneString* text);
    void BaseAppendChar(char16_t ch);
    void InsertChar(char16_t ch);
    void EraseBack();
    void EraseForward();
    void EraseRange();
    OrvaneString* SelectedText();
    bool IsInsertableChar(char16_t ch);
    static OrvaneString* ReadClipboard();
    static void WriteClipboard(OrvaneString* text);

    // Caret movement.
    void StepLeft(bool shift, bool word);
    void StepRight(bool shift, bool word);
    void StepUp(bool shift, bool toFirst);
    void StepDown(bool shift, bool toLast);
    void StepUp(bool shift) { StepUp(shift, true); }
    void StepDown(bool shift) { StepDown(shift, true); }
    void CaretToStart(bool shift);
    void CaretToEnd(bool shift);
    int32_t NextWordStart();
    int32_t PrevWordStart();
    int32_t LineOfChar(int32_t index, TextGenerator* generator);
    static int32_t LineStartIndex(TextGenerator* generator, int32_t line);
    static int32_t LineEndIndex(TextGenerator* generator, int32_t line);
    int32_t CharAboveIndex(int32_t index, bool toFirst);
    int32_t CharBelowIndex(int32_t index, bool toLast);

    // View, caret and highlight.
    void FitViewToIndex(int32_t index);
    bool RangeInView();
    void RebuildCursorGeometry();
    void FillCursorMesh(Mesh* mesh);
    void EmitCursor(VertexHelper* vertices, Vector2 offset);
    void EmitHighlight(VertexHelper* vertices, Vector2 offset);
    void MakeCursorQuad();
    void MatchCursorRect();
    void StartFlash();
    void EnsureFlashRunning();
    System::Collections::IEnumerator* FlashRoutine();

    // Pointer selection.
    bool CanDrag(UiPointerEventData* eventData);
    Vector2 LocalPointOf(UiPointerEventData* eventData);
    System::Collections::IEnumerator* DragScrollRoutine(UiPointerEventData* eventData);
    int32_t CharIndexAtPoint(Vector2 localPoint);
    int32_t LineAtPointUnclamped(Vector2 localPoint, TextGenerator* generator);
    Vector2 LegacyScreenToLocal(Vector2 screenPoint);

    // On-screen keyboard.
    void SyncCursorFromKeyboard();
    void KeyboardLateUpdate();

    // Receivers.
    void HandleSelect(UiEventData* eventData);
    void HandleDeselect(UiEventData* eventData);
    void HandlePointerClick(UiPointerEventData* eventData);
    void HandleSubmit(UiEventData* eventData);
    void HandlePointerDown(UiPointerEventData* eventData);
    void HandleBeginDrag(UiPointerEventData* eventData);
    void HandleDrag(UiPointerEventData* eventData);
    void HandleEndDrag(UiPointerEventData* eventData);
    void HandleUpdateSelected(UiEventData* eventData);
    void FieldApplyVisualState(UiVisualState state, bool instant);

    // IUiRebuildTarget.
    void RunStage(UiRebuildStage stage);
    Transform* get_RebuildTransform() { return get_transform(); }
    void OnLayoutRebuilt() {}
    void OnGraphicRebuilt() {}

    // IUiLayoutSource.
    void MeasureHorizontal() {}
    void MeasureVertical() {}
    float get_LeastWidth() { return 0.0f; }
    float get_IdealWidth();
    float get_StretchWidth() { return -1.0f; }
    float get_LeastHeight() { return 0.0f; }
    float get_IdealHeight();
    float get_StretchHeight() { return -1.0f; }
    int32_t get_SourcePriority() { return 1; }

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void LateUpdate();

private:
    // Writes a changed text into the field and raises nothing.
    void StoreText(std::u16string_view text);
};
}
