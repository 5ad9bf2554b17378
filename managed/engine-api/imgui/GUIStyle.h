#pragma once
// How immediate-mode controls look and how much room they need: the engine keeps each style,
// state and offset as a native record and does all drawing and measuring; these classes wrap the
// records. A skin bundles a font with the styles the controls use by default.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Rect.h"
#include "managed/engine-api/math/Vector2.h"

namespace VorelEngine
{
struct Font;
struct GUIContent;
struct GUIStyle;
struct RectOffset;

// Background and text colour of one state of a style.
struct GUIStyleState : OrvaneObject
{
    void* m_Ptr;
    GUIStyle* m_SourceStyle;  // owner of a borrowed record; null for an owned one

    void ctor();
    // Frees an owned record only.
    void Finalize();
    static void* Init();
    void Cleanup();
};

struct GUIStyle : OrvaneObject
{
    void* m_Ptr;  // the owned style record
    // Wrappers of the record's parts, made on first use; only padding and margin are used here.
    GUIStyleState* m_Normal;
    GUIStyleState* m_Hover;
    GUIStyleState* m_Active;
    GUIStyleState* m_Focused;
    GUIStyleState* m_OnNormal;
    GUIStyleState* m_OnHover;
    GUIStyleState* m_OnActive;
    GUIStyleState* m_OnFocused;
    RectOffset* m_Border;
    RectOffset* m_Padding;
    RectOffset* m_Margin;
    RectOffset* m_Overflow;

    static bool showKeyboardFocus;
    static GUIStyle* s_None;

    static GUIStyle* New();
    void ctor();
    void Finalize();
    static void cctor() { showKeyboardFocus = true; }
    // Runs after the engine filled the native style; nothing to refresh here.
    void InternalOnAfterDeserialize() {}

    static void* Internal_Create(GUIStyle* self);
    static void Internal_Destroy(void* record);

    // The empty style that marks "no style"; one object for the whole run.
    static GUIStyle* get_none();
    // The style's own offsets, shared: a change through them is seen by every user of the style.
    RectOffset* get_margin();
    RectOffset* get_padding();

    OrvaneString* get_name();
    int32_t get_imagePosition();
    bool get_wordWrap();
    float get_fixedWidth();
    float get_fixedHeight();
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    // Whether the height must be measured for the placed width: not fixed, word-wrapped, and not
    // image-only (position 2).
    bool get_heightDependsOnWidth();
    // Index 0 border, 1 margin, 2 padding, 3 overflow; another index raises ArgumentException.
    void* GetRectOffsetPtr(int32_t index);

    // Null content logs an error and draws nothing.
    void Draw(Rect position, GUIContent* content, int32_t controlID);
    void Draw(Rect position, GUIContent* content, int32_t controlID, bool on);
    void Internal_Draw2(Rect position, GUIContent* content, int32_t controlID, bool on);
    void Internal_Draw2_Injected(Rect* position, GUIContent* content, int32_t controlID, bool on);
    // Constraints 0 mean unconstrained.
    Vector2 CalcSizeWithConstraints(GUIContent* content, Vector2 constraints);
    Vector2 Internal_CalcSizeWithConstraints(GUIContent* content, Vector2 constraints);
    void Internal_CalcSizeWithConstraints_Injected(GUIContent* content, Vector2* constraints, Vector2* size);
    float CalcHeight(GUIContent* content, float width);
    float Internal_CalcHeight(GUIContent* content, float width);
    // (minimum, maximum) width of the content.
    Vector2 Internal_CalcMinMaxWidth(GUIContent* content);
    void Internal_CalcMinMaxWidth_Injected(GUIContent* content, Vector2* widths);
    void CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth);
    // Null is accepted.
    static void SetDefaultFont(Font* font);

    OrvaneString* ToString();
};

// Text-editing settings of a skin.
struct GUISettings : OrvaneObject
{
    bool m_DoubleClickSelectsWord;
    bool m_TripleClickSelectsLine;
    Color m_CursorColor;
    float m_CursorFlashSpeed;
    Color m_SelectionColor;

    void ctor();
};

struct GUISkin : ScriptableObject
{
    struct SkinChangedDelegate : System::MulticastDelegate
    {
        void Invoke();
        System::IAsyncResult* BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    Font* m_Font;
    GUIStyle* m_Box;
    GUIStyle* m_Button;
    GUIStyle* m_Toggle;
    GUIStyle* m_Label;
    GUIStyle* m_TextField;
    GUIStyle* m_TextArea;
    GUIStyle* m_Window;
    GUIStyle* m_HorizontalSlider;
    GUIStyle* m_HorizontalSliderThumb;
    GUIStyle* m_VerticalSlider;
    GUIStyle* m_VerticalSliderThumb;
    GUIStyle* m_HorizontalScrollbar;
    GUIStyle* m_HorizontalScrollbarThumb;
    GUIStyle* m_VerticalScrollbar;
    GUIStyle* m_VerticalScrollbarThumb;
    GUIStyle* m_ScrollView;
    OrvaneArrayOf<GUIStyle*>* m_CustomStyles;
    GUISettings* m_Settings;
    OrvaneObject* m_StyleCache;  // a look-up cache; null until used

    static GUISkin* s_Current;
    static SkinChangedDelegate* s_SkinChanged;  // nobody listens in this system

    void ctor();
    Font* get_font() { return m_Font; }
    GUIStyle* get_button() { return m_Button; }
    GUIStyle* get_label() { return m_Label; }
    // Becomes the current skin, sets the engine's default font and tells the listeners.
    void MakeCurrent();
};

// Kept registered for the engine, which resolves it by name.
struct StylePainter : OrvaneObject
{
    void ctor() {}
};
}
