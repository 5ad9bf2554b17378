/*
 * Describes engine values as ordered lists of named members that a transfer object walks to print
 * or fill JSON. The members are passed by reference, so a reading transfer stores into the place a
 * writing one takes its value from. The integer and property name forms lie directly over managed
 * memory, while the style and offset forms are short-lived locals that point into a native record.
 * Where the stored type differs from the JSON one, the value goes through a local and is stored
 * back after the transfer.
 */
#pragma once

// JSON forms of the engine values of managed fields whose JSON members differ from their native
// records' own field lists. Each form lists its members once for both JsonTransferWrite and
// JsonTransferRead. The value forms share the layout of the managed values they stand for, so a
// managed field or array element is transferred in place.
#include <cstdint>

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Math/Vector2f.h"

// Stands for Vector2Int in the field rows; its two integers must stay in this order to match the
// managed value.
struct JsonInt2Form
{
    int32_t x, y;

    static const char* GetTypeString() { return "int2_storage"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct JsonInt3Form
{
    int32_t x, y, z;

    static const char* GetTypeString() { return "int3_storage"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// Six integers in a row: the position at bytes 0 to 11 and the size at bytes 12 to 23. In JSON
// they become two nested objects, each with x, y and z.
struct JsonBoundsIntForm
{
    JsonInt3Form m_Position;
    JsonInt3Form m_Size;

    static const char* GetTypeString() { return "BoundsInt"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Size, "m_Size");
    }
};

// The type string says "string", but the JSON is an object holding the number, as in {"id":77}.
struct JsonPropertyNameForm
{
    int32_t id;

    static const char* GetTypeString() { return "string"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
    }
};

// Transferring in place relies on these sizes. Elements of a JsonInt3Form array lie 12 bytes
// apart, so the third starts at byte 24; an extra member or padding would shift the elements after
// the first.
static_assert(sizeof(JsonInt2Form) == 8 && sizeof(JsonInt3Form) == 12 && sizeof(JsonBoundsIntForm) == 24 && sizeof(JsonPropertyNameForm) == 4);

// An engine object pointer inside a style: its instance id, never converted.
template<bool IsFont>
struct JsonEngineObjectForm
{
    // Points at the id inside the style, so reading stores straight into it. It must stay valid
    // for the length of the transfer.
    int32_t* instanceID;

    static const char* GetTypeString() { return IsFont ? "PPtr<Font>" : "PPtr<Texture2D>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*instanceID, "instanceID");
    }
};

// Unlike the integer forms this one holds a pointer, so it cannot be laid over managed memory. The
// pointer must not be null, because Transfer dereferences it.
struct JsonRectOffsetForm
{
    RectOffset* offset;

    static const char* GetTypeString() { return "RectOffset"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset->left, "m_Left");
        transfer.Transfer(offset->right, "m_Right");
        transfer.Transfer(offset->top, "m_Top");
        transfer.Transfer(offset->bottom, "m_Bottom");
    }
};

// A one-byte flag of a style, as a JSON boolean.
template<class TransferFunction>
void TransferJsonStyleFlag(TransferFunction& transfer, uint8_t& flag, const char* name)
{
    // The local starts with the current flag, so a transfer that leaves it alone puts the same
    // truth value back. Any non-zero byte comes out as 1, even when writing: a flag of 2 is stored
    // back as 1.
    bool value = flag != 0;
    transfer.Transfer(value, name);
    flag = value ? 1 : 0;
}

struct JsonGUIStyleStateForm
{
    GUIStyleState* state;

    static const char* GetTypeString() { return "GUIStyleState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The background is kept as a plain integer id, so the wrapper form is needed to give it
        // an object with an "instanceID" member.
        JsonEngineObjectForm<false> background { &state->background };
        transfer.Transfer(background, "m_Background");
        transfer.Transfer(state->textColor, "m_TextColor");
    }
};

struct JsonGUIStyleForm
{
    GUIStyle* style;

    static const char* GetTypeString() { return "GUIStyle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Names pair with m_States by index, so their order must be that of the state indices. A
        // higher state count without a new name here would leave a null entry at the end.
        static const char* const kStateNames[kGUIStyleStateCount] = { "m_Normal", "m_Hover", "m_Active", "m_Focused",
            "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused" };
        transfer.Transfer(style->m_Name, "m_Name");
        for (int32_t index = 0; index < kGUIStyleStateCount; ++index)
        {
            JsonGUIStyleStateForm state { &style->m_States[index] };
            transfer.Transfer(state, kStateNames[index]);
        }
        TransferOffset(transfer, style->m_Border, "m_Border");
        TransferOffset(transfer, style->m_Margin, "m_Margin");
        TransferOffset(transfer, style->m_Padding, "m_Padding");
        TransferOffset(transfer, style->m_Overflow, "m_Overflow");
        JsonEngineObjectForm<true> font { &style->m_Font };
        transfer.Transfer(font, "m_Font");
        transfer.Transfer(style->m_FontSize, "m_FontSize");
        transfer.Transfer(style->m_FontStyle, "m_FontStyle");
        transfer.Transfer(style->m_Alignment, "m_Alignment");
        TransferJsonStyleFlag(transfer, style->m_WordWrap, "m_WordWrap");
        TransferJsonStyleFlag(transfer, style->m_RichText, "m_RichText");
        transfer.Transfer(style->m_TextClipping, "m_TextClipping");
        transfer.Transfer(style->m_ImagePosition, "m_ImagePosition");
        // The style keeps the offset as two floats, while the JSON member has the form of a
        // Vector2f, hence the local copy.
        Vector2f contentOffset(style->m_ContentOffset[0], style->m_ContentOffset[1]);
        transfer.Transfer(contentOffset, "m_ContentOffset");
        // Reading needs this step for the new values to reach the style; writing merely puts the
        // same two numbers back.
        style->m_ContentOffset[0] = contentOffset.x;
        style->m_ContentOffset[1] = contentOffset.y;
        transfer.Transfer(style->m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(style->m_FixedHeight, "m_FixedHeight");
        TransferJsonStyleFlag(transfer, style->m_StretchWidth, "m_StretchWidth");
        TransferJsonStyleFlag(transfer, style->m_StretchHeight, "m_StretchHeight");
    }

    // Wraps one offset embedded in the style, so that the four offset members share the form used
    // for a standalone RectOffset.
    template<class TransferFunction>
    static void TransferOffset(TransferFunction& transfer, RectOffset& offset, const char* name)
    {
        JsonRectOffsetForm form { &offset };
        transfer.Transfer(form, name);
    }
};
