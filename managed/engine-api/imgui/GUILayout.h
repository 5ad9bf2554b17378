#pragma once
// Automatic-layout forms of the controls: during the layout event each call records an entry,
// during later events it draws in the rectangle the layout gave that entry.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct GUIContent;
struct GUIStyle;

// One size request of a layout call; the value is a boxed float, or a boxed 32-bit integer for
// the stretch and spacing kinds.
struct GUILayoutOption : OrvaneObject
{
    enum Kind : int32_t
    {
        Kind_FixedWidth = 0,
        Kind_FixedHeight = 1,
        Kind_MinWidth = 2,
        Kind_MaxWidth = 3,
        Kind_MinHeight = 4,
        Kind_MaxHeight = 5,
        Kind_StretchWidth = 6,
        Kind_StretchHeight = 7,
        Kind_AlignStart = 8,
        Kind_AlignMiddle = 9,
        Kind_AlignEnd = 10,
        Kind_AlignJustify = 11,
        Kind_EqualSize = 12,
        Kind_Spacing = 13,
    };

    Kind m_Kind;
    OrvaneObject* m_Value;

    static GUILayoutOption* New(Kind kind, OrvaneObject* value);
    void ctor(Kind kind, OrvaneObject* value);
};

struct GUILayout : OrvaneObject
{
    static GUILayoutOption* Width(float width);
    static GUILayoutOption* Height(float height);

    static void Label(OrvaneString* text, OrvaneArrayOf<GUILayoutOption*>* options);
    static void DoLabel(GUIContent* content, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options);
    // True in the event in which the button is clicked.
    static bool Button(OrvaneString* text, OrvaneArrayOf<GUILayoutOption*>* options);
    static bool DoButton(GUIContent* content, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options);
    // Opens a group whose entries sit side by side; a style other than none draws a box behind it.
    static void BeginHorizontal(OrvaneArrayOf<GUILayoutOption*>* options);
    static void BeginHorizontal(GUIContent* content, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options);
    // Logs an error when no group is open.
    static void EndHorizontal();
};
}
