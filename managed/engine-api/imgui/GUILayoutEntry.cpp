/*
 * Builds single layout entries, folds styles and size options into their minimum, maximum and
 * stretch values, and stores the rectangle a parent hands down. The constructors set the sizes,
 * then the style, then any options, so a later source overrides an earlier one. A size of 0 stands
 * for not yet known, and wrapped text fills in such sizes by measuring its content. Its widths
 * come first, then placement through SetHorizontal, and after that its height, which is measured
 * at the placed width. The registrations at the end bind these methods to the virtual slots
 * through which the header's wrappers dispatch.
 */
#include "managed/engine-api/imgui/GUILayoutEntry.h"

#include <cmath>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUILayout.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace
{
OrvaneObject* BoxFloat(float value) { return OrvaneBox(OrvaneClassOf<float>(), &value); }
// Any nonzero weight gives the same mark, so weights 1 and 5 look alike in a description.
OrvaneString* Stretch(int32_t weight) { return OrvaneNewString(weight != 0 ? "+" : ""); }
}

namespace VorelEngine
{
int32_t GUILayoutEntry::s_Indent = 0;

float LayoutOptionFloat(GUILayoutOption* option) { return OrvaneUnboxValue<float>(option->m_Value); }
int32_t LayoutOptionInt(GUILayoutOption* option) { return OrvaneUnboxValue<int32_t>(option->m_Value); }

// The sizes are in place before set_style runs, because that call dispatches virtually and a
// derived type's ApplyStyleSettings may run on the half-built object. Whatever such an override
// touches must exist before this constructor is called; a layout group creates its margin object
// first for this reason.
void GUILayoutEntry::ctor(float minWidthValue, float maxWidthValue, float minHeightValue, float maxHeightValue, GUIStyle* style)
{
    m_Style = GUIStyle::get_none();
    minWidth = minWidthValue;
    maxWidth = maxWidthValue;
    minHeight = minHeightValue;
    maxHeight = maxHeightValue;
    set_style(style != nullptr ? style : GUIStyle::get_none());
}

void GUILayoutEntry::ctor(float minWidthValue, float maxWidthValue, float minHeightValue, float maxHeightValue, GUIStyle* style,
    OrvaneArrayOf<GUILayoutOption*>* options)
{
    m_Style = GUIStyle::get_none();
    minWidth = minWidthValue;
    maxWidth = maxWidthValue;
    minHeight = minHeightValue;
    maxHeight = maxHeightValue;
    // The style is passed on unchanged here, so a null one raises a null reference in
    // ApplyStyleSettings.
    set_style(style);
    // Options come after the style because ApplyStyleSettings overwrites both stretch weights; in
    // the other order a StretchWidth option would be lost.
    ApplyOptions(options);
}

GUILayoutEntry* GUILayoutEntry::New(float minWidthValue, float maxWidthValue, float minHeightValue, float maxHeightValue, GUIStyle* style,
    OrvaneArrayOf<GUILayoutOption*>* options)
{
    GUILayoutEntry* entry = OrvaneNew<GUILayoutEntry>();
    entry->ctor(minWidthValue, maxWidthValue, minHeightValue, maxHeightValue, style, options);
    return entry;
}

// Going through the virtual slot lets a group refresh its margins as well when its style changes.
void GUILayoutEntry::set_style(GUIStyle* style)
{
    m_Style = style;
    ApplyStyleSettings(style);
}

// Reads the margin from the style at each call, so a plain entry holds none of its own; groups
// replace this slot.
RectOffset* GUILayoutEntry::BaseGetMargin()
{
    if (m_Style == nullptr)
        OrvaneRaiseNullReference();
    return m_Style->get_margin();
}

// Stores the position as given; fitting the width between minWidth and maxWidth is the parent
// group's work.
void GUILayoutEntry::BaseSetHorizontal(float x, float width)
{
    rect.m_XMin = x;
    rect.m_Width = width;
}

void GUILayoutEntry::BaseSetVertical(float y, float height)
{
    rect.m_YMin = y;
    rect.m_Height = height;
}

void GUILayoutEntry::BaseApplyStyleSettings(GUIStyle* style)
{
    if (style == nullptr)
        OrvaneRaiseNullReference();
    // A nonzero fixed size rules out stretching along that axis even when the style asks for it:
    // fixedWidth 80 with stretchWidth true gives weight 0.
    stretchWidth = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
    stretchHeight = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
    m_Style = style;
}

// Where two options set the same value, the later one wins. The size options also move the
// opposite bound when the two would cross: FixedWidth 100 followed by MinWidth 150 ends with both
// at 150, and a further MaxWidth 80 pulls both down to 80. A null array changes nothing, while a
// null element raises a null reference after the options before it have been applied.
void GUILayoutEntry::BaseApplyOptions(OrvaneArrayOf<GUILayoutOption*>* options)
{
    if (options == nullptr)
        return;
    for (int32_t index = 0; index < options->Length(); ++index)
    {
        GUILayoutOption* option = (*options)[index];
        if (option == nullptr)
            OrvaneRaiseNullReference();
        switch (option->m_Kind)
        {
            case GUILayoutOption::Kind_FixedWidth:
                minWidth = maxWidth = LayoutOptionFloat(option);
                stretchWidth = 0;
                break;
            case GUILayoutOption::Kind_FixedHeight:
                minHeight = maxHeight = LayoutOptionFloat(option);
                stretchHeight = 0;
                break;
            case GUILayoutOption::Kind_MinWidth:
                minWidth = LayoutOptionFloat(option);
                // A maximum still at 0 is raised too, so MinWidth 50 on an entry of 0 to 0 gives
                // 50 to 50.
                if (maxWidth < minWidth)
                    maxWidth = minWidth;
                break;
            case GUILayoutOption::Kind_MaxWidth:
                maxWidth = LayoutOptionFloat(option);
                if (minWidth > maxWidth)
                    minWidth = maxWidth;
                // A stretching child can be given all the available width without regard to
                // maxWidth, so the weight is cleared to make the maximum hold.
                stretchWidth = 0;
                break;
            case GUILayoutOption::Kind_MinHeight:
                minHeight = LayoutOptionFloat(option);
                if (maxHeight < minHeight)
                    maxHeight = minHeight;
                break;
            case GUILayoutOption::Kind_MaxHeight:
                maxHeight = LayoutOptionFloat(option);
                if (minHeight > maxHeight)
                    minHeight = maxHeight;
                stretchHeight = 0;
                break;
            case GUILayoutOption::Kind_StretchWidth:
                stretchWidth = LayoutOptionInt(option);
                break;
            case GUILayoutOption::Kind_StretchHeight:
                stretchHeight = LayoutOptionInt(option);
                break;
            // The alignment, equal-size and spacing kinds do nothing to a single entry; a group
            // reads the spacing kind in its own pass.
            default:
                break;
        }
    }
    // Catches sizes from the constructor that no option touched, such as 50 to 20, which becomes
    // 50 to 50. A maximum of 0 is left alone because it means not set.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

// One space per unit of s_Indent, which groups raise by 4 while they describe their children.
OrvaneString* GUILayoutEntry::Indentation()
{
    OrvaneString* indentation = OrvaneNewString("");
    for (int32_t index = 0; index < s_Indent; ++index)
        indentation = System::String_Concat(indentation, OrvaneNewString(" "));
    return indentation;
}

OrvaneString* GUILayoutEntry::Describe()
{
    // The format string below prints index 1, the type, ahead of index 0, the style name. The
    // rectangle appears as edges, so x 10 with width 50 prints 10 and 60.
    OrvaneArrayOf<OrvaneObject*>* values = OrvaneNewArrayOf<OrvaneObject*>(6);
    values->Elements()[0] = m_Style != nullptr ? static_cast<OrvaneObject*>(m_Style->get_name()) : OrvaneNewString("NULL");
    values->Elements()[1] = System::Type_GetTypeObject(&klass->byValue);
    values->Elements()[2] = BoxFloat(rect.m_XMin);
    values->Elements()[3] = BoxFloat(rect.m_XMin + rect.m_Width);
    values->Elements()[4] = BoxFloat(rect.m_YMin);
    values->Elements()[5] = BoxFloat(rect.m_YMin + rect.m_Height);
    OrvaneArrayOf<OrvaneObject*>* parts = OrvaneNewArrayOf<OrvaneObject*>(10);
    parts->Elements()[0] = System::String_Format(OrvaneNewString("{1}-{0} ({2}, {3}; {4}, {5})"), values);
    parts->Elements()[1] = OrvaneNewString(" - W: ");
    parts->Elements()[2] = BoxFloat(minWidth);
    parts->Elements()[3] = OrvaneNewString("-");
    parts->Elements()[4] = BoxFloat(maxWidth);
    parts->Elements()[5] = Stretch(stretchWidth);
    parts->Elements()[6] = OrvaneNewString(", H: ");
    parts->Elements()[7] = BoxFloat(minHeight);
    parts->Elements()[8] = OrvaneNewString("-");
    parts->Elements()[9] = BoxFloat(maxHeight);
    OrvaneString* text = System::String_ConcatObjects(parts);
    // The height's stretch mark is joined on after the ten parts, so the text ends with it.
    return System::String_Concat(text, Stretch(stretchHeight));
}

OrvaneString* GUILayoutEntry::ToString() { return System::String_Concat(Indentation(), Describe()); }

// Uses the base constructor without options so that ApplyOptions runs once, here. Starting from
// four zeros leaves each size open to measurement unless an option sets it.
void GUIWrappedTextEntry::ctor(GUIStyle* style, GUIContent* content, OrvaneArrayOf<GUILayoutOption*>* options)
{
    GUILayoutEntry::ctor(0.0f, 0.0f, 0.0f, 0.0f, style);
    GUIContent* copy = OrvaneNew<GUIContent>();
    copy->ctor(content);
    m_Content = copy;
    ApplyOptions(options);
    // Saved because WrappedCalcHeight overwrites minHeight and maxHeight. Without these copies a
    // second pass at another width would take the first measured height for a fixed one.
    m_FixedMinHeight = minHeight;
    m_FixedMaxHeight = maxHeight;
}

GUIWrappedTextEntry* GUIWrappedTextEntry::New(GUIStyle* style, GUIContent* content, OrvaneArrayOf<GUILayoutOption*>* options)
{
    GUIWrappedTextEntry* entry = OrvaneNew<GUIWrappedTextEntry>();
    entry->ctor(style, content, options);
    return entry;
}

// Measures just the bounds that are still 0, so MaxWidth 80 keeps its 80 while the minimum comes
// from the text. Once both are nonzero, later calls return at once.
void GUIWrappedTextEntry::WrappedCalcWidth()
{
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float smallest = 0.0f;
    float largest = 0.0f;
    m_Style->CalcMinMaxWidth(m_Content, &smallest, &largest);
    if (minWidth == 0.0f)
        minWidth = std::ceil(smallest);
    if (maxWidth == 0.0f)
        maxWidth = std::ceil(largest);
}

// Needs rect.m_Width, so SetHorizontal must have placed the entry first; before that the text
// would be measured at width 0. It may run again after a new placement, as a scroll group does
// when it makes room for a bar.
void GUIWrappedTextEntry::WrappedCalcHeight()
{
    if (m_FixedMinHeight != 0.0f && m_FixedMaxHeight != 0.0f)
        return;
    const float height = m_Style->CalcHeight(m_Content, rect.m_Width);
    minHeight = m_FixedMinHeight == 0.0f ? height : m_FixedMinHeight;
    maxHeight = m_FixedMaxHeight == 0.0f ? height : m_FixedMaxHeight;
}
}

// Each virtual method is registered under the slot number the header's wrapper calls, so a changed
// slot must change in both places.
ORVANE_CLASS(VorelEngine::GUILayoutEntry, "VorelEngine", "GUILayoutEntry", kIMGUIModule, System::Object)
{
    using VorelEngine::GUILayoutEntry;
    using VorelEngine::GUIStyle;
    ORVANE_FIELD(minWidth, kOrvaneFieldPublic);
    ORVANE_FIELD(maxWidth, kOrvaneFieldPublic);
    ORVANE_FIELD(minHeight, kOrvaneFieldPublic);
    ORVANE_FIELD(maxHeight, kOrvaneFieldPublic);
    ORVANE_FIELD(rect, kOrvaneFieldPublic);
    ORVANE_FIELD(stretchWidth, kOrvaneFieldPublic);
    ORVANE_FIELD(stretchHeight, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Style, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Indent, kOrvaneFieldPrivate);
    // The cast picks one of the two constructor overloads, whose address would otherwise be
    // ambiguous.
    ORVANE_METHOD(".ctor", static_cast<void (GUILayoutEntry::*)(float, float, float, float, GUIStyle*)>(&GUILayoutEntry::ctor), kOrvaneInstance,
        kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor",
        static_cast<void (GUILayoutEntry::*)(float, float, float, float, GUIStyle*, OrvaneArrayOf<VorelEngine::GUILayoutOption*>*)>(
            &GUILayoutEntry::ctor),
        kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_style", &GUILayoutEntry::get_style, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_style", &GUILayoutEntry::set_style, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_margin", &GUILayoutEntry::BaseGetMargin, kOrvaneInstance, GUILayoutEntry::kSlotGetMargin);
    ORVANE_METHOD("CalcWidth", &GUILayoutEntry::BaseCalcWidth, kOrvaneInstance, GUILayoutEntry::kSlotCalcWidth);
    ORVANE_METHOD("CalcHeight", &GUILayoutEntry::BaseCalcHeight, kOrvaneInstance, GUILayoutEntry::kSlotCalcHeight);
    ORVANE_METHOD("SetHorizontal", &GUILayoutEntry::BaseSetHorizontal, kOrvaneInstance, GUILayoutEntry::kSlotSetHorizontal);
    ORVANE_METHOD("SetVertical", &GUILayoutEntry::BaseSetVertical, kOrvaneInstance, GUILayoutEntry::kSlotSetVertical);
    ORVANE_METHOD("ApplyStyleSettings", &GUILayoutEntry::BaseApplyStyleSettings, kOrvaneInstance, GUILayoutEntry::kSlotApplyStyleSettings);
    ORVANE_METHOD("ApplyOptions", &GUILayoutEntry::BaseApplyOptions, kOrvaneInstance, GUILayoutEntry::kSlotApplyOptions);
    ORVANE_METHOD("ToString", &GUILayoutEntry::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
}

// Replaces the two measuring slots; placement, margin, style and option handling stay those of the
// plain entry.
ORVANE_CLASS(VorelEngine::GUIWrappedTextEntry, "VorelEngine", "GUIWrappedTextEntry", kIMGUIModule, VorelEngine::GUILayoutEntry)
{
    using VorelEngine::GUIWrappedTextEntry;
    ORVANE_FIELD(m_Content, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FixedMinHeight, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FixedMaxHeight, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &GUIWrappedTextEntry::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CalcWidth", &GUIWrappedTextEntry::WrappedCalcWidth, kOrvaneInstance, VorelEngine::GUILayoutEntry::kSlotCalcWidth);
    ORVANE_METHOD("CalcHeight", &GUIWrappedTextEntry::WrappedCalcHeight, kOrvaneInstance, VorelEngine::GUILayoutEntry::kSlotCalcHeight);
}
