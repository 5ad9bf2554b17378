#pragma once
// One control in an automatic-layout tree: its size needs (minimum and maximum width and height,
// stretch weights) and, once laid out, its rectangle. Groups and word-wrapped text override the
// layout steps through the virtual slots.
#include <cstdint>

#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/math/Rect.h"

namespace VorelEngine
{
struct GUIContent;
struct GUILayoutOption;
struct GUIStyle;
struct RectOffset;

struct GUILayoutEntry : OrvaneObject
{
    enum : int32_t
    {
        kSlotGetMargin = OrvaneObject::kVirtualSlotCount,
        kSlotCalcWidth,
        kSlotCalcHeight,
        kSlotSetHorizontal,
        kSlotSetVertical,
        kSlotApplyStyleSettings,
        kSlotApplyOptions,
        kVirtualSlotCount
    };

    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    Rect rect;               // as placed; zero until laid out
    int32_t stretchWidth;    // weights; 0 does not stretch
    int32_t stretchHeight;
    GUIStyle* m_Style;

    static int32_t s_Indent;  // depth of the description being written

    // A null style becomes GUIStyle::none.
    void ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style);
    void ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options);
    static GUILayoutEntry* New(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
        OrvaneArrayOf<GUILayoutOption*>* options);

    GUIStyle* get_style() { return m_Style; }
    void set_style(GUIStyle* style);

    RectOffset* get_margin() { return OrvaneCallVirtual<RectOffset*>(this, kSlotGetMargin); }
    void CalcWidth() { OrvaneCallVirtual<void>(this, kSlotCalcWidth); }
    void CalcHeight() { OrvaneCallVirtual<void>(this, kSlotCalcHeight); }
    void SetHorizontal(float x, float width) { OrvaneCallVirtual<void>(this, kSlotSetHorizontal, x, width); }
    void SetVertical(float y, float height) { OrvaneCallVirtual<void>(this, kSlotSetVertical, y, height); }
    void ApplyStyleSettings(GUIStyle* style) { OrvaneCallVirtual<void>(this, kSlotApplyStyleSettings, style); }
    void ApplyOptions(OrvaneArrayOf<GUILayoutOption*>* options) { OrvaneCallVirtual<void>(this, kSlotApplyOptions, options); }

    // The entry's own forms of the virtual operations.
    RectOffset* BaseGetMargin();
    void BaseCalcWidth() {}
    void BaseCalcHeight() {}
    void BaseSetHorizontal(float x, float width);
    void BaseSetVertical(float y, float height);
    void BaseApplyStyleSettings(GUIStyle* style);
    // Options in order; a wrongly boxed value raises InvalidCastException.
    void BaseApplyOptions(OrvaneArrayOf<GUILayoutOption*>* options);
    OrvaneString* ToString();

    // The indentation and the one-line description that groups reuse.
    static OrvaneString* Indentation();
    OrvaneString* Describe();
};

// Word-wrapped text: its height is measured for the width it was placed at, unless options fixed it.
struct GUIWrappedTextEntry : GUILayoutEntry
{
    GUIContent* m_Content;   // its own copy
    float m_FixedMinHeight;  // heights the options fixed; 0 when none
    float m_FixedMaxHeight;

    void ctor(GUIStyle* style, GUIContent* content, OrvaneArrayOf<GUILayoutOption*>* options);
    static GUIWrappedTextEntry* New(GUIStyle* style, GUIContent* content, OrvaneArrayOf<GUILayoutOption*>* options);
    void WrappedCalcWidth();
    void WrappedCalcHeight();
};

// Layout's float arithmetic: the option value, unboxed as the kind expects.
float LayoutOptionFloat(GUILayoutOption* option);
int32_t LayoutOptionInt(GUILayoutOption* option);
}
