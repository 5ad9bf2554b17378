#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"

class GUIState;
struct GUIContent;
namespace TextRendering { class Font; }

// Four pixel insets of a GUI element.
struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "left");
        transfer.Transfer(right, "right");
        transfer.Transfer(top, "top");
        transfer.Transfer(bottom, "bottom");
    }
};

// A texture or font reference held as its instance id, travelling as a PPtr.
template<class TransferFunction>
void TransferInstanceIDAsPPtr(TransferFunction& transfer, int32_t& instanceID, const char* name)
{
    PPtr<Object> reference(instanceID);
    transfer.Transfer(reference, name);
    instanceID = reference.GetInstanceID();
}

// How a GUI element looks in one of its states.
struct GUIStyleState
{
    int32_t background = 0;                     // texture instance id
    ColorRGBAf textColor { 0.0f, 0.0f, 0.0f, 1.0f };

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferInstanceIDAsPPtr(transfer, background, "m_Background");
        transfer.Transfer(textColor, "m_TextColor");
    }
};

enum GUIImagePosition
{
    kGUIImageLeft = 0,
    kGUIImageAbove = 1,
    kGUIImageOnly = 2,
    kGUITextOnly = 3,
};

enum GUIStyleStateIndex
{
    kGUIStyleNormal,
    kGUIStyleHover,
    kGUIStyleActive,
    kGUIStyleFocused,
    kGUIStyleOnNormal,
    kGUIStyleOnHover,
    kGUIStyleOnActive,
    kGUIStyleOnFocused,
    kGUIStyleStateCount
};

// The native record behind a managed VorelEngine.GUIStyle: the members its serialized form carries.
struct GUIStyle
{
    core::string m_Name;
    GUIStyleState m_States[kGUIStyleStateCount];
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    int32_t m_Font = 0;                         // font instance id
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    uint8_t m_WordWrap = 0;
    uint8_t m_RichText = 0;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    float m_ContentOffset[2] = { 0.0f, 0.0f };
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    uint8_t m_StretchWidth = 0;
    uint8_t m_StretchHeight = 0;
    float m_ClipOffset[2] = { 0.0f, 0.0f };     // internal, not stored

    // The state drawn for these flags: a pick counts only with a background, else normal (or
    // on-normal, falling back to normal when that has none).
    GUIStyleStateIndex ChooseState(bool enabled, bool hover, bool active, bool on, bool focused) const;
    // m_Font, else the default font, else the built-in one; null (logged) when none loads.
    TextRendering::Font* GetCurrentFont() const;

    // Draws the style for a control: hover, active and focus follow from the id and the event.
    void DrawControl(GUIState& state, const Rectf& rect, const GUIContent& content, int32_t controlID, bool on);
    // Draws the background of the chosen state and the content, inside the visible clip.
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool hover, bool active, bool on, bool focused);

    // The size the content needs with padding, within maxSize (0 = unlimited).
    Vector2f CalcSize(GUIState& state, const GUIContent& content, const Vector2f& maxSize);
    float CalcHeight(GUIState& state, const GUIContent& content, float width);
    void CalcMinMaxWidth(GUIState& state, const GUIContent& content, float& minWidth, float& maxWidth);

    // The serialized style form: name, eight states, four offsets, font and the layout members.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kStateNames[kGUIStyleStateCount] = { "m_Normal", "m_Hover", "m_Active", "m_Focused",
            "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused" };
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        for (int32_t i = 0; i < kGUIStyleStateCount; ++i)
            transfer.Transfer(m_States[i], kStateNames[i]);
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        TransferInstanceIDAsPPtr(transfer, m_Font, "m_Font");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset[0], "x");
        transfer.Transfer(m_ContentOffset[1], "y");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};

// Where the image and the text of a content go inside the content rectangle; zero-sized parts
// keep a zero rectangle.
struct GUIContentPlacement
{
    Rectf imageRect { 0.0f, 0.0f, 0.0f, 0.0f };
    Rectf textRect { 0.0f, 0.0f, 0.0f, 0.0f };
};
// imageSizeFixed: the image is drawn at imageSize without fitting it to the rectangle.
GUIContentPlacement PlaceGUIContent(const Rectf& contentRect, Vector2f imageSize, const Vector2f& textSize, int32_t imagePosition,
    int32_t alignment, const Vector2f& contentOffset, bool imageSizeFixed);

// The clip rectangle of content larger than its rectangle with text clipping on: the content
// rectangle moved by the offsets and cut to the visible rectangle. False when the content fits or
// clipping is off; clip then stays untouched.
bool GetGUIContentClipRect(const GUIStyle& style, const Rectf& contentRect, const Vector2f& contentSize, const Rectf& visible, Rectf& clip);
