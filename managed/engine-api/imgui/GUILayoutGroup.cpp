/*
 * Lays out groups of entries, either stacked or side by side, and adds a scrolling variant that
 * can place its content in a larger area than it shows. Sizes travel up the tree and positions
 * travel down, one axis at a time: CalcWidth, SetHorizontal, CalcHeight, SetVertical. The
 * horizontal steps must come first, since wrapped text measures its height from its placed width.
 * Each Calc step leaves child totals and stretch counts in the group, which the matching Set step
 * uses to divide the space. During later events GetNext hands the entries out again in the order
 * Add recorded them.
 */
#include "managed/engine-api/imgui/GUILayoutGroup.h"

#include <cmath>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/imgui/Event.h"
#include "managed/engine-api/imgui/GUILayout.h"
#include "managed/engine-api/imgui/GUILayoutUtility.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/IMGUIModule.h"
#include "managed/engine-api/math/Mathf.h"

namespace
{
using VorelEngine::GUILayoutEntry;
using VorelEngine::GUIStyle;
using VorelEngine::Mathf;

// Spaces are recognised by sharing one style object, not by a type or flag. They take up room but
// bring no margins into the sums.
bool IsSpace(GUILayoutEntry* entry) { return entry->m_Style == VorelEngine::GUILayoutUtility::get_spaceStyle(); }

// Returns the style so that the check can sit inside a longer expression.
GUIStyle* StyleOrThrow(GUIStyle* style)
{
    if (style == nullptr)
        OrvaneRaiseNullReference();
    return style;
}

// The larger margin of two neighbours, the earlier one's when it is strictly larger.
int32_t Gap(int32_t lastMargin, int32_t margin) { return lastMargin > margin ? lastMargin : margin; }

OrvaneObject* BoxInt(int32_t value) { return OrvaneBox(OrvaneClassOf<int32_t>(), &value); }
OrvaneObject* BoxFloat(float value) { return OrvaneBox(OrvaneClassOf<float>(), &value); }

// Scroll-bar room: a bar's fixed size plus the margin on the content's side.
float VerticalBarWidth(GUIStyle* bar) { return StyleOrThrow(bar)->get_fixedWidth() + static_cast<float>(bar->get_margin()->get_left()); }
// A bar with fixed height 15 and top margin 1 takes 16.
float HorizontalBarHeight(GUIStyle* bar) { return StyleOrThrow(bar)->get_fixedHeight() + static_cast<float>(bar->get_margin()->get_top()); }
}

namespace VorelEngine
{
// Rounds to the nearest whole number, with exact halves going to the even neighbour: 2.5 gives 2
// and 3.5 gives 4, while -2.5 gives -2 and -3.5 gives -4. Negative values take the second half,
// where truncation towards zero uses ceil in place of floor.
float LayoutRound(float value)
{
    if (value >= 0.0f)
    {
        const float below = std::floor(value);
        if (value - below == 0.5f)
            return std::fmod(below, 2.0f) == 0.0f ? below : below + 1.0f;
        return std::floor(value + 0.5f);
    }
    const float above = std::ceil(value);
    if (value - above == -0.5f)
        return std::fmod(above, 2.0f) == 0.0f ? above : above - 1.0f;
    return std::ceil(value - 0.5f);
}

GUILayoutGroup* GUILayoutGroup::New()
{
    GUILayoutGroup* group = OrvaneNew<GUILayoutGroup>();
    group->ctor();
    return group;
}

// The base constructor comes last because it calls ApplyStyleSettings through the virtual slot,
// which lands in GroupApplyStyleSettings and writes to m_Margin. Run earlier, it would meet a
// margin object that does not exist yet.
void GUILayoutGroup::ctor()
{
    m_Entries = EntryList::New();
    m_IsVertical = true;
    m_ResetCoords = false;
    m_Spacing = 0.0f;
    m_SameSize = true;
    m_IsWindow = false;
    m_WindowID = -1;
    m_Cursor = 0;
    // Starting values that the Calc passes replace once the group has entries. An empty group
    // keeps them, and its equal child minimum and maximum steer GroupSetHorizontal away from a
    // division by zero.
    m_StretchCountX = 100;
    m_StretchCountY = 100;
    m_HeightOptionGiven = false;
    m_WidthOptionGiven = false;
    m_ChildMinWidth = m_ChildMaxWidth = m_ChildMinHeight = m_ChildMaxHeight = 100.0f;
    RectOffset* margin = OrvaneNew<RectOffset>();
    margin->ctor();
    m_Margin = margin;
    GUILayoutEntry::ctor(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none());
}

// Hands out entries purely by position, so the calls of a later event must match those of the
// layout event one for one. Past the end it raises ArgumentException and leaves the cursor where
// it is.
GUILayoutEntry* GUILayoutGroup::GetNext()
{
    const int32_t count = m_Entries->get_Count();
    if (m_Cursor < count)
        return m_Entries->get_Item(m_Cursor++);
    OrvaneArrayOf<OrvaneObject*>* parts = OrvaneNewArrayOf<OrvaneObject*>(7);
    parts->Elements()[0] = OrvaneNewString("Layout entry ");
    // The cursor counts from 0, so entry 3 in a group of 3 means a fourth request.
    parts->Elements()[1] = BoxInt(m_Cursor);
    parts->Elements()[2] = OrvaneNewString(" was asked for in a group of ");
    parts->Elements()[3] = BoxInt(count);
    parts->Elements()[4] = OrvaneNewString(" entries during an event of type ");
    const EventType rawType = Event::get_current()->get_rawType();
    parts->Elements()[5] = OrvaneBox(OrvaneClassOf<EventType>(), &rawType);
    parts->Elements()[6] = OrvaneNewString(": the layout event recorded other controls than this event drew.");
    OrvaneString* message = System::String_ConcatObjects(parts);
    System::RaiseNew<System::ArgumentException>(OrvaneStringToUTF8(message).c_str());
}

// The order of these calls fixes both the placement order and the order in which GetNext returns
// entries.
void GUILayoutGroup::Add(GUILayoutEntry* entry) { m_Entries->Add(entry); }

// The base pass handles sizes and stretch weights and raises on a null element, which is why the
// loop below reads each option without checking it again. This pass adds what concerns groups
// alone: the spacing and a record that a size option was given for an axis.
void GUILayoutGroup::GroupApplyOptions(OrvaneArrayOf<GUILayoutOption*>* options)
{
    if (options == nullptr)
        return;
    BaseApplyOptions(options);
    for (int32_t index = 0; index < options->Length(); ++index)
    {
        GUILayoutOption* option = (*options)[index];
        switch (option->m_Kind)
        {
            case GUILayoutOption::Kind_FixedWidth:
            case GUILayoutOption::Kind_MinWidth:
            case GUILayoutOption::Kind_MaxWidth:
                m_WidthOptionGiven = true;
                break;
            case GUILayoutOption::Kind_FixedHeight:
            case GUILayoutOption::Kind_MinHeight:
            case GUILayoutOption::Kind_MaxHeight:
                m_HeightOptionGiven = true;
                break;
            case GUILayoutOption::Kind_Spacing:
                // Spacing arrives as a boxed integer; a later spacing option replaces an earlier
                // one.
                m_Spacing = static_cast<float>(LayoutOptionInt(option));
                break;
            default:
                break;
        }
    }
}

// Copies the four margin values instead of keeping the style's own object, because the Calc passes
// may write to m_Margin and would otherwise change the margins of the shared style. The base call
// goes first and raises on a null style before it is read here.
void GUILayoutGroup::GroupApplyStyleSettings(GUIStyle* style)
{
    BaseApplyStyleSettings(style);
    RectOffset* margin = style->get_margin();
    m_Margin->set_left(margin->get_left());
    m_Margin->set_right(margin->get_right());
    m_Margin->set_top(margin->get_top());
    m_Margin->set_bottom(margin->get_bottom());
}

// Measures the children first, then derives the group's own range from theirs. A vertical group is
// as wide as its widest child, a horizontal one as wide as all its children in a row.
void GUILayoutGroup::GroupCalcWidth()
{
    GUIStyle* style = StyleOrThrow(m_Style);
    const int32_t count = m_Entries->get_Count();
    if (count == 0)
    {
        // With no children, padding alone decides the width, and the child totals and stretch
        // weight stay as they were.
        minWidth = maxWidth = static_cast<float>(style->get_padding()->get_horizontal());
        return;
    }
    int32_t leftMargin = 0;
    int32_t rightMargin = 0;
    m_ChildMinWidth = 0.0f;
    m_ChildMaxWidth = 0.0f;
    m_StretchCountX = 0;
    bool first = true;
    if (m_IsVertical)
    {
        for (int32_t index = 0; index < count; ++index)
        {
            GUILayoutEntry* entry = m_Entries->get_Item(index);
            entry->CalcWidth();
            RectOffset* margin = entry->get_margin();
            if (!IsSpace(entry))
            {
                if (first)
                {
                    leftMargin = margin->get_left();
                    rightMargin = margin->get_right();
                    first = false;
                }
                else
                {
                    // The smallest margin on each side is the part that all the non-space children
                    // have in common, and it can move outside the group.
                    leftMargin = Mathf::Min(margin->get_left(), leftMargin);
                    rightMargin = Mathf::Min(margin->get_right(), rightMargin);
                }
                m_ChildMinWidth = Mathf::Max(entry->minWidth + static_cast<float>(margin->get_horizontal()), m_ChildMinWidth);
                m_ChildMaxWidth = Mathf::Max(entry->maxWidth + static_cast<float>(margin->get_horizontal()), m_ChildMaxWidth);
            }
            // Spaces count here too, so a flexible one lets the group stretch.
            m_StretchCountX += entry->stretchWidth;
        }
        // Takes the shared margins back out, as they return below as padding or as the group's own
        // margin. Children 100 wide with margins 4 and 4, and 90 wide with margins 10 and 10,
        // total 108 and 110; less the shared 8, the inner width is 102.
        m_ChildMinWidth -= static_cast<float>(leftMargin + rightMargin);
        m_ChildMaxWidth -= static_cast<float>(leftMargin + rightMargin);
    }
    else
    {
        int32_t lastMargin = 0;
        for (int32_t index = 0; index < count; ++index)
        {
            GUILayoutEntry* entry = m_Entries->get_Item(index);
            entry->CalcWidth();
            RectOffset* margin = entry->get_margin();
            if (!IsSpace(entry))
            {
                // Neighbouring margins overlap instead of adding up, and the first child's left
                // margin is left to the outer edge. Widths 50 and 30 with spacing 5, a right
                // margin of 4 and a left margin of 6 sum to 55 + 41 = 96.
                const int32_t gap = first ? 0 : Gap(lastMargin, margin->get_left());
                first = false;
                m_ChildMinWidth += (entry->minWidth + m_Spacing) + static_cast<float>(gap);
                m_ChildMaxWidth += (entry->maxWidth + m_Spacing) + static_cast<float>(gap);
                lastMargin = margin->get_right();
            }
            else
            {
                m_ChildMinWidth += entry->minWidth;
                m_ChildMaxWidth += entry->maxWidth;
            }
            m_StretchCountX += entry->stretchWidth;
        }
        // Each non-space child added one spacing, which is one more than there are gaps between
        // them; the 96 above becomes 91.
        m_ChildMinWidth -= m_Spacing;
        m_ChildMaxWidth -= m_Spacing;
        leftMargin = m_Entries->get_Item(0)->get_margin()->get_left();
        rightMargin = lastMargin;
    }

    float leftPad = 0.0f;
    float rightPad = 0.0f;
    // In the first branch the group has an inner edge, and each side takes the larger of its
    // padding and the children's margin, not their sum. In the other branch the children's margins
    // become the group's own, so that a parent can overlap them with those of its neighbours.
    if (style != GUIStyle::get_none() || m_HeightOptionGiven)
    {
        RectOffset* padding = style->get_padding();
        leftPad = static_cast<float>(Mathf::Max(padding->get_left(), leftMargin));
        rightPad = static_cast<float>(Mathf::Max(padding->get_right(), rightMargin));
    }
    else
    {
        m_Margin->set_left(leftMargin);
        m_Margin->set_right(rightMargin);
    }
    // A minimum set by an option survives if it is larger than what the children need.
    minWidth = Mathf::Max(minWidth, (m_ChildMinWidth + leftPad) + rightPad);
    // A maximum of 0 means none was set, so it comes from the children and their stretch weights
    // are passed up. A maximum already set turns stretching off instead.
    if (maxWidth == 0.0f)
    {
        stretchWidth += m_StretchCountX + (style->get_stretchWidth() ? 1 : 0);
        maxWidth = (m_ChildMaxWidth + leftPad) + rightPad;
    }
    else
        stretchWidth = 0;
    maxWidth = Mathf::Max(maxWidth, minWidth);
    const float fixedWidth = style->get_fixedWidth();
    // The style's fixed width is applied last and so overrides both the options and the content.
    if (fixedWidth != 0.0f)
    {
        minWidth = maxWidth = fixedWidth;
        stretchWidth = 0;
    }
}

// Records the group's own rectangle, then divides the width among the children. It relies on the
// totals of the last GroupCalcWidth, so that must have run for the current entries.
void GUILayoutGroup::GroupSetHorizontal(float x, float width)
{
    BaseSetHorizontal(x, width);
    GUIStyle* style = StyleOrThrow(m_Style);
    RectOffset* padding = style->get_padding();
    // Done after the group's own x is stored: the rectangle keeps its place in the parent while
    // the children are placed from 0.
    if (m_ResetCoords)
        x = 0.0f;
    const int32_t count = m_Entries->get_Count();
    if (m_IsVertical)
    {
        if (style == GUIStyle::get_none())
        {
            // GroupCalcWidth moved the shared child margins into m_Margin, so the area is widened
            // by them before each child takes off its own. With x 10, width 102 and margins 4 and
            // 4, the area runs from 6 for 110; a child with margins 10 and 10 lands at 16 with 90
            // available.
            const float x0 = x - static_cast<float>(m_Margin->get_left());
            const float w0 = width + static_cast<float>(m_Margin->get_horizontal());
            for (int32_t index = 0; index < count; ++index)
            {
                GUILayoutEntry* entry = m_Entries->get_Item(index);
                RectOffset* margin = entry->get_margin();
                const float available = w0 - static_cast<float>(margin->get_horizontal());
                // A stretching child fills the room, while others stay within their range. One
                // whose minimum exceeds the room keeps that minimum and reaches past the edge.
                entry->SetHorizontal(x0 + static_cast<float>(margin->get_left()),
                    entry->stretchWidth != 0 ? available : Mathf::Clamp(available, entry->minWidth, entry->maxWidth));
            }
        }
        else
        {
            for (int32_t index = 0; index < count; ++index)
            {
                GUILayoutEntry* entry = m_Entries->get_Item(index);
                RectOffset* margin = entry->get_margin();
                // Padding and margin overlap here as well: padding 6 and margin 4 indent the child
                // by 6.
                const float left = static_cast<float>(Mathf::Max(margin->get_left(), padding->get_left()));
                const float right = static_cast<float>(Mathf::Max(margin->get_right(), padding->get_right()));
                const float available = width - right - left;
                entry->SetHorizontal(x + left, entry->stretchWidth != 0 ? available : Mathf::Clamp(available, entry->minWidth, entry->maxWidth));
            }
        }
        return;
    }

    if (style != GUIStyle::get_none())
    {
        int32_t left = padding->get_left();
        int32_t right = padding->get_right();
        // First and last child are looked up by index, so an empty group must skip this.
        if (count != 0)
        {
            left = Mathf::Max(left, m_Entries->get_Item(0)->get_margin()->get_left());
            right = Mathf::Max(right, m_Entries->get_Item(count - 1)->get_margin()->get_right());
        }
        x += static_cast<float>(left);
        width -= static_cast<float>(right + left);
    }
    width -= m_Spacing * static_cast<float>(count - 1);
    // Position between the smallest and the largest total, shared by all children. For ranges 50
    // to 100 and 50 to 150 without margins or spacing, width 160 gives (160 - 100) / 150 = 0.4 and
    // widths of 70 and 90. Equal totals are caught first, as they would divide by zero.
    const float t = m_ChildMinWidth == m_ChildMaxWidth ? 0.0f
                                                       : Mathf::Clamp((width - m_ChildMinWidth) / (m_ChildMaxWidth - m_ChildMinWidth), 0.0f, 1.0f);
    // Room beyond the largest total is split by stretch weight: 300 against a total of 250 with
    // two weights in all gives 25 per weight. Without any weight the rest stays empty.
    const float extra = width > m_ChildMaxWidth && m_StretchCountX >= 1 ? (width - m_ChildMaxWidth) / static_cast<float>(m_StretchCountX) : 0.0f;
    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t index = 0; index < count; ++index)
    {
        GUILayoutEntry* entry = m_Entries->get_Item(index);
        float entryWidth = Mathf::Lerp(entry->minWidth, entry->maxWidth, t);
        if (!IsSpace(entry))
        {
            RectOffset* margin = entry->get_margin();
            // The first child's left margin was already dealt with at the outer edge, so it counts
            // as 0 here.
            const int32_t left = first ? 0 : margin->get_left();
            first = false;
            x += static_cast<float>(lastMargin > left ? lastMargin : left);
            lastMargin = margin->get_right();
        }
        entryWidth += extra * static_cast<float>(entry->stretchWidth);
        // Children get whole numbers, but x moves on by the exact width so that rounding errors do
        // not pile up. Three widths of 33.4 start at 0, 33 and 67, where adding rounded widths
        // would put the third at 66.
        entry->SetHorizontal(LayoutRound(x), LayoutRound(entryWidth));
        x += entryWidth + m_Spacing;
    }
}

// The counterpart of GroupCalcWidth with the roles of the directions swapped: here a vertical
// group adds its children up and a horizontal one takes the tallest. The children must already
// have their widths, since wrapped text reads its placed width when asked for a height.
void GUILayoutGroup::GroupCalcHeight()
{
    GUIStyle* style = StyleOrThrow(m_Style);
    const int32_t count = m_Entries->get_Count();
    if (count == 0)
    {
        minHeight = maxHeight = static_cast<float>(style->get_padding()->get_vertical());
        return;
    }
    int32_t topMargin = 0;
    int32_t bottomMargin = 0;
    m_ChildMinHeight = 0.0f;
    m_ChildMaxHeight = 0.0f;
    m_StretchCountY = 0;
    bool first = true;
    if (m_IsVertical)
    {
        int32_t lastMargin = 0;
        for (int32_t index = 0; index < count; ++index)
        {
            GUILayoutEntry* entry = m_Entries->get_Item(index);
            entry->CalcHeight();
            RectOffset* margin = entry->get_margin();
            if (!IsSpace(entry))
            {
                // The same overlap of neighbouring margins as in the horizontal row: a bottom
                // margin of 4 above a top margin of 6 leaves a gap of 6.
                const int32_t gap = first ? 0 : Mathf::Max(lastMargin, margin->get_top());
                first = false;
                m_ChildMinHeight += (entry->minHeight + m_Spacing) + static_cast<float>(gap);
                m_ChildMaxHeight += (entry->maxHeight + m_Spacing) + static_cast<float>(gap);
                lastMargin = margin->get_bottom();
            }
            else
            {
                m_ChildMinHeight += entry->minHeight;
                m_ChildMaxHeight += entry->maxHeight;
            }
            m_StretchCountY += entry->stretchHeight;
        }
        // Removes the spacing counted after the last child.
        m_ChildMinHeight -= m_Spacing;
        m_ChildMaxHeight -= m_Spacing;
        topMargin = m_Entries->get_Item(0)->get_margin()->get_top();
        bottomMargin = lastMargin;
    }
    else
    {
        for (int32_t index = 0; index < count; ++index)
        {
            GUILayoutEntry* entry = m_Entries->get_Item(index);
            entry->CalcHeight();
            RectOffset* margin = entry->get_margin();
            if (!IsSpace(entry))
            {
                if (first)
                {
                    topMargin = margin->get_top();
                    bottomMargin = margin->get_bottom();
                    first = false;
                }
                else
                {
                    topMargin = Mathf::Min(margin->get_top(), topMargin);
                    bottomMargin = Mathf::Min(margin->get_bottom(), bottomMargin);
                }
                // Compares bare heights without margins; the smallest top and bottom margins
                // gathered above are added as padding or go to the group's margin below.
                m_ChildMinHeight = Mathf::Max(entry->minHeight, m_ChildMinHeight);
                m_ChildMaxHeight = Mathf::Max(entry->maxHeight, m_ChildMaxHeight);
            }
            m_StretchCountY += entry->stretchHeight;
        }
    }

    float topPad = 0.0f;
    float bottomPad = 0.0f;
    if (style != GUIStyle::get_none() || m_WidthOptionGiven)
    {
        RectOffset* padding = style->get_padding();
        topPad = static_cast<float>(Mathf::Max(padding->get_top(), topMargin));
        bottomPad = static_cast<float>(Mathf::Max(padding->get_bottom(), bottomMargin));
    }
    else
    {
        m_Margin->set_top(topMargin);
        m_Margin->set_bottom(bottomMargin);
    }
    minHeight = Mathf::Max(minHeight, (m_ChildMinHeight + topPad) + bottomPad);
    // Follows the width rule: an unset maximum is derived from the children and takes over their
    // weights, a set one stops the group from stretching.
    if (maxHeight == 0.0f)
    {
        stretchHeight += m_StretchCountY + (style->get_stretchHeight() ? 1 : 0);
        maxHeight = (m_ChildMaxHeight + topPad) + bottomPad;
    }
    else
        stretchHeight = 0;
    maxHeight = Mathf::Max(maxHeight, minHeight);
    const float fixedHeight = style->get_fixedHeight();
    // As with the width, a fixed height in the style overrides everything worked out above.
    if (fixedHeight != 0.0f)
    {
        minHeight = maxHeight = fixedHeight;
        stretchHeight = 0;
    }
}

// Places the children along y from the totals GroupCalcHeight left behind. An empty group returns
// right after storing its rectangle, so the lookups of the first and last entry further down need
// no check of their own.
void GUILayoutGroup::GroupSetVertical(float y, float height)
{
    BaseSetVertical(y, height);
    const int32_t count = m_Entries->get_Count();
    if (count == 0)
        return;
    GUIStyle* style = StyleOrThrow(m_Style);
    RectOffset* padding = style->get_padding();
    if (m_ResetCoords)
        y = 0.0f;
    if (!m_IsVertical)
    {
        if (style == GUIStyle::get_none())
        {
            // Gives back the margins that were moved to the group. With y 20, height 30 and group
            // margins 2 and 2, the area starts at 18 and is 34 high; a stretching child with
            // margins 5 and 5 is placed at 23 with height 24.
            const float y0 = y - static_cast<float>(m_Margin->get_top());
            const float h0 = height + static_cast<float>(m_Margin->get_vertical());
            for (int32_t index = 0; index < count; ++index)
            {
                GUILayoutEntry* entry = m_Entries->get_Item(index);
                RectOffset* margin = entry->get_margin();
                const float available = h0 - static_cast<float>(margin->get_vertical());
                entry->SetVertical(y0 + static_cast<float>(margin->get_top()),
                    entry->stretchHeight != 0 ? available : Mathf::Clamp(available, entry->minHeight, entry->maxHeight));
            }
        }
        else
        {
            for (int32_t index = 0; index < count; ++index)
            {
                GUILayoutEntry* entry = m_Entries->get_Item(index);
                RectOffset* margin = entry->get_margin();
                const float top = static_cast<float>(Mathf::Max(margin->get_top(), padding->get_top()));
                const float bottom = static_cast<float>(Mathf::Max(margin->get_bottom(), padding->get_bottom()));
                const float available = height - bottom - top;
                entry->SetVertical(y + top, entry->stretchHeight != 0 ? available : Mathf::Clamp(available, entry->minHeight, entry->maxHeight));
            }
        }
        return;
    }

    if (style != GUIStyle::get_none())
    {
        int32_t top = padding->get_top();
        int32_t bottom = padding->get_bottom();
        // The outer edge is the larger of the padding and the margin of the child next to it,
        // matching what GroupCalcHeight added.
        top = Mathf::Max(top, m_Entries->get_Item(0)->get_margin()->get_top());
        bottom = Mathf::Max(bottom, m_Entries->get_Item(count - 1)->get_margin()->get_bottom());
        y += static_cast<float>(top);
        height -= static_cast<float>(bottom + top);
    }
    height -= m_Spacing * static_cast<float>(count - 1);
    // Same scheme as for widths: 0 gives each child its minimum, 1 its maximum, and a height
    // outside the range is held to the nearer end.
    const float t = m_ChildMinHeight == m_ChildMaxHeight
        ? 0.0f
        : Mathf::Clamp((height - m_ChildMinHeight) / (m_ChildMaxHeight - m_ChildMinHeight), 0.0f, 1.0f);
    const float extra = height > m_ChildMaxHeight && m_StretchCountY >= 1 ? (height - m_ChildMaxHeight) / static_cast<float>(m_StretchCountY) : 0.0f;
    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t index = 0; index < count; ++index)
    {
        GUILayoutEntry* entry = m_Entries->get_Item(index);
        float entryHeight = Mathf::Lerp(entry->minHeight, entry->maxHeight, t);
        if (!IsSpace(entry))
        {
            RectOffset* margin = entry->get_margin();
            const int32_t top = first ? 0 : margin->get_top();
            first = false;
            y += static_cast<float>(lastMargin > top ? lastMargin : top);
            lastMargin = margin->get_bottom();
        }
        entryHeight += extra * static_cast<float>(entry->stretchHeight);
        // Rounding touches just the values handed to the child; y keeps its fraction for the next
        // one.
        entry->SetVertical(LayoutRound(y), LayoutRound(entryHeight));
        y += entryHeight + m_Spacing;
    }
}

// Writes the group's own line, then each child on a line of its own between braces. The children
// read the shared s_Indent, so nested groups step in by 4 at each level.
OrvaneString* GUILayoutGroup::GroupToString()
{
    // Taken before s_Indent grows, so that the closing brace lines up with the opening line.
    OrvaneString* indentation = Indentation();
    OrvaneArrayOf<OrvaneObject*>* head = OrvaneNewArrayOf<OrvaneObject*>(4);
    // Names the base form directly, as a call through the slot would come back to this method
    // without end.
    head->Elements()[0] = GUILayoutEntry::ToString();
    head->Elements()[1] = OrvaneNewString(" [");
    head->Elements()[2] = BoxFloat(m_ChildMinHeight);
    head->Elements()[3] = OrvaneNewString("] {\n");
    OrvaneString* text = System::String_ConcatObjects(head);
    s_Indent += 4;
    const int32_t count = m_Entries->get_Count();
    for (int32_t index = 0; index < count; ++index)
    {
        // Goes through the slot so that a nested group prints its whole subtree.
        OrvaneString* child = OrvaneCallVirtual<OrvaneString*>(static_cast<OrvaneObject*>(m_Entries->get_Item(index)), OrvaneObject::kSlotToString);
        text = System::String_Concat3(text, child, OrvaneNewString("\n"));
    }
    text = System::String_Concat3(text, indentation, OrvaneNewString("}"));
    s_Indent -= 4;
    return text;
}

GUIScrollGroup* GUIScrollGroup::New()
{
    GUIScrollGroup* group = OrvaneNew<GUIScrollGroup>();
    group->ctor();
    return group;
}

// Both directions may scroll unless the caller switches one off.
void GUIScrollGroup::ctor()
{
    m_AllowHorizontalScroll = true;
    m_AllowVerticalScroll = true;
    GUILayoutGroup::ctor();
}

// Measures the content's natural width separately from the width the view asks of its parent.
// Zeroing the bounds first keeps options given to the view from being mixed into the content's
// size, which m_CalcMinWidth and m_CalcMaxWidth then keep for placement.
void GUIScrollGroup::ScrollCalcWidth()
{
    const float oldMinWidth = minWidth;
    const float oldMaxWidth = maxWidth;
    if (m_AllowHorizontalScroll)
    {
        minWidth = 0.0f;
        maxWidth = 0.0f;
    }
    GroupCalcWidth();
    m_CalcMinWidth = minWidth;
    m_CalcMaxWidth = maxWidth;
    if (!m_AllowHorizontalScroll)
        return;
    // Lets the view shrink well below its content: a content minimum of 300 is kept in
    // m_CalcMinWidth while the parent sees 32. Bounds that were set before the call then replace
    // the measured ones.
    if (minWidth > 32.0f)
        minWidth = 32.0f;
    if (oldMinWidth != 0.0f)
        minWidth = oldMinWidth;
    if (oldMaxWidth != 0.0f)
    {
        maxWidth = oldMaxWidth;
        stretchWidth = 0;
    }
}

// Decides whether a horizontal bar is needed, and ScrollCalcHeight and ScrollSetVertical rely on
// that answer. With width 200, a vertical bar taking 16 and a content minimum of 300, the 184 left
// are too few, so the children are laid out across 300.
void GUIScrollGroup::ScrollSetHorizontal(float x, float width)
{
    const float clientWidth = m_NeedsVerticalScrollbar
        ? width - StyleOrThrow(m_VerticalScrollbar)->get_fixedWidth() - static_cast<float>(m_VerticalScrollbar->get_margin()->get_left())
        : width;
    if (m_AllowHorizontalScroll && clientWidth < m_CalcMinWidth)
    {
        m_NeedsHorizontalScrollbar = true;
        minWidth = m_CalcMinWidth;
        maxWidth = m_CalcMaxWidth;
        GroupSetHorizontal(x, m_CalcMinWidth);
        // GroupSetHorizontal stored the content's width in the rectangle; this puts back the width
        // the view really occupies.
        rect.m_Width = width;
        m_ClientWidth = m_CalcMinWidth;
        return;
    }
    m_NeedsHorizontalScrollbar = false;
    if (m_AllowHorizontalScroll)
    {
        minWidth = m_CalcMinWidth;
        maxWidth = m_CalcMaxWidth;
    }
    // The content fits, so it gets the visible room without the bar, and the rectangle is again
    // corrected to the full width afterwards.
    GroupSetHorizontal(x, clientWidth);
    rect.m_Width = width;
    m_ClientWidth = clientWidth;
}

// Works like ScrollCalcWidth but also reserves room for a horizontal bar, so it depends on the
// flag ScrollSetHorizontal has set.
void GUIScrollGroup::ScrollCalcHeight()
{
    const float oldMinHeight = minHeight;
    const float oldMaxHeight = maxHeight;
    if (m_AllowVerticalScroll)
    {
        minHeight = 0.0f;
        maxHeight = 0.0f;
    }
    GroupCalcHeight();
    m_CalcMinHeight = minHeight;
    m_CalcMaxHeight = maxHeight;
    // Added after the content's own heights are saved, so m_CalcMinHeight never includes the bar.
    if (m_NeedsHorizontalScrollbar)
    {
        const float barHeight = HorizontalBarHeight(m_HorizontalScrollbar);
        minHeight += barHeight;
        maxHeight += barHeight;
    }
    if (!m_AllowVerticalScroll)
        return;
    // The bar counts towards this limit: content of 20 with a bar of 16 makes 36 and is reported
    // as 32.
    if (minHeight > 32.0f)
        minHeight = 32.0f;
    if (oldMinHeight != 0.0f)
        minHeight = oldMinHeight;
    if (oldMaxHeight != 0.0f)
    {
        maxHeight = oldMaxHeight;
        stretchHeight = 0;
    }
}

// Compares the content's height with the room above the horizontal bar. Content that is too tall
// is placed at its full minimum height while the rectangle keeps the visible one: height 100 with
// content 400 gives m_ClientHeight 400 and a rectangle 100 high.
void GUIScrollGroup::ScrollSetVertical(float y, float height)
{
    const float available = m_NeedsHorizontalScrollbar ? height - HorizontalBarHeight(m_HorizontalScrollbar) : height;
    if (m_AllowVerticalScroll && available < m_CalcMinHeight)
    {
        // With neither bar flagged, the children were laid out across the full width, so they are
        // placed again to leave room for the vertical bar.
        if (!m_NeedsHorizontalScrollbar && !m_NeedsVerticalScrollbar)
        {
            m_ClientWidth = rect.m_Width - VerticalBarWidth(m_VerticalScrollbar);
            // Not below the content minimum, so that the new pass does not ask for a horizontal
            // bar. With a width of 200 and a bar of 16, a minimum of 150 leaves 184, but a minimum
            // of 190 keeps 190.
            if (m_ClientWidth < m_CalcMinWidth)
                m_ClientWidth = m_CalcMinWidth;
            const float placedWidth = rect.m_Width;
            // Both calls use the virtual slots and so run the scroll forms. The heights must be
            // measured again because wrapped text may need more lines at the smaller width, which
            // updates m_CalcMinHeight for the placement below.
            SetHorizontal(rect.m_XMin, m_ClientWidth);
            CalcHeight();
            rect.m_Width = placedWidth;
        }
        // The content's range stands in during placement, and the view's own range is put back
        // afterwards.
        const float oldMinHeight = minHeight;
        const float oldMaxHeight = maxHeight;
        minHeight = m_CalcMinHeight;
        maxHeight = m_CalcMaxHeight;
        GroupSetVertical(y, m_CalcMinHeight);
        minHeight = oldMinHeight;
        maxHeight = oldMaxHeight;
        rect.m_Height = height;
        m_ClientHeight = m_CalcMinHeight;
        return;
    }
    if (m_AllowVerticalScroll)
    {
        minHeight = m_CalcMinHeight;
        maxHeight = m_CalcMaxHeight;
    }
    // The children get the room without the bar, then the rectangle is set back to the full
    // height.
    GroupSetVertical(y, available);
    rect.m_Height = height;
    m_ClientHeight = available;
}
}

// Registers the entry list as a generic List instance over GUILayoutEntry, sharing the member
// description used for other element types.
ORVANE_CLASS(VorelEngine::GUILayoutGroup::EntryList, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, VorelEngine::GUILayoutEntry*);
    System::Collections::Generic::DescribeList<VorelEngine::GUILayoutEntry*>(builder);
}

// Replaces all the layout slots of the plain entry as well as ToString, so a group can stand
// wherever a parent expects a single entry.
ORVANE_CLASS(VorelEngine::GUILayoutGroup, "VorelEngine", "GUILayoutGroup", kIMGUIModule, VorelEngine::GUILayoutEntry)
{
    using VorelEngine::GUILayoutEntry;
    using VorelEngine::GUILayoutGroup;
    ORVANE_FIELD(m_Entries, kOrvaneFieldPublic);
    ORVANE_FIELD(m_IsVertical, kOrvaneFieldPublic);
    ORVANE_FIELD(m_ResetCoords, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Spacing, kOrvaneFieldPublic);
    ORVANE_FIELD(m_SameSize, kOrvaneFieldPublic);
    ORVANE_FIELD(m_IsWindow, kOrvaneFieldPublic);
    ORVANE_FIELD(m_WindowID, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Cursor, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StretchCountX, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StretchCountY, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HeightOptionGiven, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_WidthOptionGiven, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ChildMinWidth, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ChildMaxWidth, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ChildMinHeight, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ChildMaxHeight, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Margin, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &GUILayoutGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ResetCursor", &GUILayoutGroup::ResetCursor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetNext", &GUILayoutGroup::GetNext, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &GUILayoutGroup::Add, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_margin", &GUILayoutGroup::GroupGetMargin, kOrvaneInstance, GUILayoutEntry::kSlotGetMargin);
    ORVANE_METHOD("ApplyOptions", &GUILayoutGroup::GroupApplyOptions, kOrvaneInstance, GUILayoutEntry::kSlotApplyOptions);
    ORVANE_METHOD("ApplyStyleSettings", &GUILayoutGroup::GroupApplyStyleSettings, kOrvaneInstance, GUILayoutEntry::kSlotApplyStyleSettings);
    ORVANE_METHOD("CalcWidth", &GUILayoutGroup::GroupCalcWidth, kOrvaneInstance, GUILayoutEntry::kSlotCalcWidth);
    ORVANE_METHOD("SetHorizontal", &GUILayoutGroup::GroupSetHorizontal, kOrvaneInstance, GUILayoutEntry::kSlotSetHorizontal);
    ORVANE_METHOD("CalcHeight", &GUILayoutGroup::GroupCalcHeight, kOrvaneInstance, GUILayoutEntry::kSlotCalcHeight);
    ORVANE_METHOD("SetVertical", &GUILayoutGroup::GroupSetVertical, kOrvaneInstance, GUILayoutEntry::kSlotSetVertical);
    ORVANE_METHOD("ToString", &GUILayoutGroup::GroupToString, kOrvaneInstance, OrvaneObject::kSlotToString);
}

// Overrides the measuring and placing slots alone; margin, options, style and description remain
// those of the ordinary group.
ORVANE_CLASS(VorelEngine::GUIScrollGroup, "VorelEngine", "GUIScrollGroup", kIMGUIModule, VorelEngine::GUILayoutGroup)
{
    using VorelEngine::GUILayoutEntry;
    using VorelEngine::GUIScrollGroup;
    ORVANE_FIELD(m_CalcMinWidth, kOrvaneFieldPublic);
    ORVANE_FIELD(m_CalcMaxWidth, kOrvaneFieldPublic);
    ORVANE_FIELD(m_CalcMinHeight, kOrvaneFieldPublic);
    ORVANE_FIELD(m_CalcMaxHeight, kOrvaneFieldPublic);
    ORVANE_FIELD(m_ClientWidth, kOrvaneFieldPublic);
    ORVANE_FIELD(m_ClientHeight, kOrvaneFieldPublic);
    ORVANE_FIELD(m_AllowHorizontalScroll, kOrvaneFieldPublic);
    ORVANE_FIELD(m_AllowVerticalScroll, kOrvaneFieldPublic);
    ORVANE_FIELD(m_NeedsHorizontalScrollbar, kOrvaneFieldPublic);
    ORVANE_FIELD(m_NeedsVerticalScrollbar, kOrvaneFieldPublic);
    ORVANE_FIELD(m_HorizontalScrollbar, kOrvaneFieldPublic);
    ORVANE_FIELD(m_VerticalScrollbar, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &GUIScrollGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CalcWidth", &GUIScrollGroup::ScrollCalcWidth, kOrvaneInstance, GUILayoutEntry::kSlotCalcWidth);
    ORVANE_METHOD("SetHorizontal", &GUIScrollGroup::ScrollSetHorizontal, kOrvaneInstance, GUILayoutEntry::kSlotSetHorizontal);
    ORVANE_METHOD("CalcHeight", &GUIScrollGroup::ScrollCalcHeight, kOrvaneInstance, GUILayoutEntry::kSlotCalcHeight);
    ORVANE_METHOD("SetVertical", &GUIScrollGroup::ScrollSetVertical, kOrvaneInstance, GUILayoutEntry::kSlotSetVertical);
}
