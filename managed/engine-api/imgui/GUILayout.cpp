/*
 * Adds automatic placement to the controls of GUI: each label or button asks GUILayoutUtility for
 * a rectangle that suits its content, style and options, then calls the GUI control that takes an
 * explicit rectangle. Convenience overloads supply a shared temporary content and a style of the
 * current skin. Horizontal groups are opened and closed as a pair, with the controls between them.
 * Options are small objects that pair a kind with a boxed value.
 */
#include "managed/engine-api/imgui/GUILayout.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/imgui/GUI.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUILayoutGroup.h"
#include "managed/engine-api/imgui/GUILayoutUtility.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace VorelEngine
{
GUILayoutOption* GUILayoutOption::New(Kind kind, OrvaneObject* value)
{
    GUILayoutOption* option = OrvaneNew<GUILayoutOption>();
    option->ctor(kind, value);
    return option;
}

// The value is stored without checking it against the kind, so the caller has to box the type that
// the kind implies.
void GUILayoutOption::ctor(Kind kind, OrvaneObject* value)
{
    m_Kind = kind;
    m_Value = value;
}

// The value field holds an object, so the float is boxed. Width(200) yields the kind FixedWidth
// with a boxed 200.0f.
GUILayoutOption* GUILayout::Width(float width) { return GUILayoutOption::New(GUILayoutOption::Kind_FixedWidth, OrvaneBox(OrvaneClassOf<float>(), &width)); }
GUILayoutOption* GUILayout::Height(float height) { return GUILayoutOption::New(GUILayoutOption::Kind_FixedHeight, OrvaneBox(OrvaneClassOf<float>(), &height)); }

namespace
{
// Raises a managed exception when no skin has been set yet, where reading a style through the null
// pointer would crash. Outside a GUI pass, get_skin raises first.
GUISkin* CurrentSkin()
{
    GUISkin* skin = GUI::get_skin();
    if (skin == nullptr)
        OrvaneRaiseNullReference();
    return skin;
}
}

void GUILayout::Label(OrvaneString* text, OrvaneArrayOf<GUILayoutOption*>* options)
{
    // The temporary content is shared, but measuring and drawing both finish inside this call,
    // before another Temp can overwrite it.
    DoLabel(GUIContent::Temp(text), CurrentSkin()->get_label(), options);
}

void GUILayout::DoLabel(GUIContent* content, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options)
{
    // The same content and style are used to measure and to draw, so the rectangle matches what
    // appears in it.
    GUI::Label(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUILayout::Button(OrvaneString* text, OrvaneArrayOf<GUILayoutOption*>* options)
{
    return DoButton(GUIContent::Temp(text), CurrentSkin()->get_button(), options);
}

// The result is that of GUI::Button, so it is true only in the event that completes the click.
bool GUILayout::DoButton(GUIContent* content, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options)
{
    return GUI::Button(GUILayoutUtility::GetRect(content, style, options), content, style);
}

// Passing both none objects makes a group without a background, because the test in the overload
// below then fails.
void GUILayout::BeginHorizontal(OrvaneArrayOf<GUILayoutOption*>* options)
{
    BeginHorizontal(GUIContent::get_none(), GUIStyle::get_none(), options);
}

void GUILayout::BeginHorizontal(GUIContent* content, GUIStyle* style, OrvaneArrayOf<GUILayoutOption*>* options)
{
    GUILayoutGroup* group = GUILayoutUtility::BeginLayoutGroup(style, options, System::TypeOf<GUILayoutGroup*>());
    // Set right after opening, before the caller can add controls, so the group is arranged in a
    // row.
    group->m_IsVertical = false;
    // Compares addresses, not contents: an empty style that is a different object still gets a
    // box. The box takes a control id, so a caller should pass the same choice on each event of a
    // pass to keep later ids stable.
    if (style != GUIStyle::get_none() || content != GUIContent::get_none())
        GUI::Box(group->rect, content, style);
}

// Has to match one earlier BeginHorizontal; without it, later controls would still go into the
// open group.
void GUILayout::EndHorizontal() { GUILayoutUtility::EndLayoutGroup(); }
}

// Registers one enum value as a named constant. FixedWidth becomes the name "FixedWidth" and the
// value Kind_FixedWidth. The value is static so that its address outlives the registration, and
// the do block gives each use its own kValue. The const_cast only satisfies the builder's pointer
// type.
#define LAYOUT_OPTION_KIND(Name)                                                                                  \
    do                                                                                                            \
    {                                                                                                             \
        static const VorelEngine::GUILayoutOption::Kind kValue = VorelEngine::GUILayoutOption::Kind_##Name;       \
        builder.StaticField(#Name, const_cast<VorelEngine::GUILayoutOption::Kind*>(&kValue),                      \
            OrvaneTypeOf<VorelEngine::GUILayoutOption::Kind>(), kOrvaneFieldPublic | kOrvaneFieldLiteral);       \
    } while (false)

// A kind added to the C++ enum needs a line here as well, or managed code will find no name for
// it.
ORVANE_CLASS(VorelEngine::GUILayoutOption::Kind, "", "Kind", kIMGUIModule, System::Enum)
{
    ORVANE_NESTED_IN(VorelEngine::GUILayoutOption);
    LAYOUT_OPTION_KIND(FixedWidth);
    LAYOUT_OPTION_KIND(FixedHeight);
    LAYOUT_OPTION_KIND(MinWidth);
    LAYOUT_OPTION_KIND(MaxWidth);
    LAYOUT_OPTION_KIND(MinHeight);
    LAYOUT_OPTION_KIND(MaxHeight);
    LAYOUT_OPTION_KIND(StretchWidth);
    LAYOUT_OPTION_KIND(StretchHeight);
    LAYOUT_OPTION_KIND(AlignStart);
    LAYOUT_OPTION_KIND(AlignMiddle);
    LAYOUT_OPTION_KIND(AlignEnd);
    LAYOUT_OPTION_KIND(AlignJustify);
    LAYOUT_OPTION_KIND(EqualSize);
    LAYOUT_OPTION_KIND(Spacing);
}

ORVANE_CLASS(VorelEngine::GUILayoutOption, "VorelEngine", "GUILayoutOption", kIMGUIModule, System::Object)
{
    ORVANE_FIELD(m_Kind, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Value, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelEngine::GUILayoutOption::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::GUILayout, "VorelEngine", "GUILayout", kIMGUIModule, System::Object)
{
    using VorelEngine::GUILayout;
    using VorelEngine::GUILayoutOption;
    ORVANE_METHOD("Width", &GUILayout::Width, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Height", &GUILayout::Height, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Label", &GUILayout::Label, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DoLabel", &GUILayout::DoLabel, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Button", &GUILayout::Button, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DoButton", &GUILayout::DoButton, kOrvaneStatic, kOrvaneNotVirtual);
    // Both overloads are registered under one name, so the casts select the function and the
    // parameter list tells them apart.
    ORVANE_METHOD("BeginHorizontal", static_cast<void (*)(OrvaneArrayOf<GUILayoutOption*>*)>(&GUILayout::BeginHorizontal), kOrvaneStatic,
        kOrvaneNotVirtual);
    ORVANE_METHOD("BeginHorizontal",
        static_cast<void (*)(VorelEngine::GUIContent*, VorelEngine::GUIStyle*, OrvaneArrayOf<GUILayoutOption*>*)>(&GUILayout::BeginHorizontal),
        kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("EndHorizontal", &GUILayout::EndHorizontal, kOrvaneStatic, kOrvaneNotVirtual);
}
