#pragma once
// A layout entry holding entries, stacked (vertical) or side by side (horizontal); the scroll
// group's content may exceed its rectangle. Widths are computed and placed before heights, so
// an entry's height may depend on its placed width.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/imgui/GUILayoutEntry.h"

namespace VorelEngine
{
struct GUILayoutGroup : GUILayoutEntry
{
    using EntryList = System::Collections::Generic::List<GUILayoutEntry*>;

    EntryList* m_Entries;       // children in recording order
    bool m_IsVertical;
    bool m_ResetCoords;         // children placed from 0 instead of the group's own position
    float m_Spacing;            // gap between neighbours along the group's direction
    bool m_SameSize;
    bool m_IsWindow;
    int32_t m_WindowID;         // -1 for a group that is no window's
    int32_t m_Cursor;           // index of the entry GetNext hands out next
    int32_t m_StretchCountX;    // the children's summed stretch weights, recomputed by the passes
    int32_t m_StretchCountY;
    bool m_HeightOptionGiven;   // a height option was applied; the width pass consults it
    bool m_WidthOptionGiven;    // a width option was applied; the height pass consults it
    float m_ChildMinWidth;
    float m_ChildMaxWidth;
    float m_ChildMinHeight;
    float m_ChildMaxHeight;
    RectOffset* m_Margin;       // owned

    static GUILayoutGroup* New();
    void ctor();

    void ResetCursor() { m_Cursor = 0; }
    // The entry at the cursor, which then moves on; ArgumentException past the last entry.
    GUILayoutEntry* GetNext();
    void Add(GUILayoutEntry* entry);

    RectOffset* GroupGetMargin() { return m_Margin; }
    void GroupApplyOptions(OrvaneArrayOf<GUILayoutOption*>* options);
    void GroupApplyStyleSettings(GUIStyle* style);
    void GroupCalcWidth();
    void GroupSetHorizontal(float x, float width);
    void GroupCalcHeight();
    void GroupSetVertical(float y, float height);
    OrvaneString* GroupToString();
};

struct GUIScrollGroup : GUILayoutGroup
{
    float m_CalcMinWidth;
    float m_CalcMaxWidth;
    float m_CalcMinHeight;
    float m_CalcMaxHeight;
    float m_ClientWidth;
    float m_ClientHeight;
    bool m_AllowHorizontalScroll;
    bool m_AllowVerticalScroll;
    bool m_NeedsHorizontalScrollbar;
    bool m_NeedsVerticalScrollbar;
    GUIStyle* m_HorizontalScrollbar;  // null until set
    GUIStyle* m_VerticalScrollbar;

    static GUIScrollGroup* New();
    void ctor();
    void ScrollCalcWidth();
    void ScrollSetHorizontal(float x, float width);
    void ScrollCalcHeight();
    void ScrollSetVertical(float y, float height);
};

// Layout's rounding: to the nearest integer value in single precision, ties to even.
float LayoutRound(float value);
}
