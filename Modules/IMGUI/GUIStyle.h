#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Math/Color/ColorRGBAf.h"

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
