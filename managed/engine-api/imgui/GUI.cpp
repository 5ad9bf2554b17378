/*
 * Turns managed GUI calls into engine calls. Label and button check that a GUI pass is running,
 * take the native record out of the style and go through a by-pointer wrapper to a bound internal
 * call. The box is built here instead, from a control id and the style's own Draw. The control
 * hints are filled by the static constructor, so code that reads one from native code has to call
 * EnsureStatics first. CallWindowDelegate wraps a window's callback in layout and skin changes,
 * and works on the same s_Skin that get_skin returns to the controls.
 */
#include "managed/engine-api/imgui/GUI.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/DelegateRegistration.h"
#include "managed/engine-api/core/ObjectStack.h"
#include "managed/engine-api/imgui/Event.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUILayout.h"
#include "managed/engine-api/imgui/GUILayoutUtility.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/GUIUtility.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace
{
using VorelEngine::GUIContent;
using VorelEngine::Rect;

// Binding slots, one per engine function. Each is passed to OrvaneInternalCall with the full
// managed signature, so the C++ pointer type and that text have to describe the same parameters.
void (*s_SetChanged)(int32_t) = nullptr;
void (*s_DoLabel)(Rect*, GUIContent*, void*) = nullptr;
bool (*s_DoButton)(Rect*, GUIContent*, void*) = nullptr;

// Hashes the text as a managed string, so the hint equals what String.GetHashCode gives for the
// same text in this runtime.
int32_t HintOf(const char* text) { return System::String_GetHashCode(OrvaneNewString(text)); }

// Runs while the arguments of DoLabel or DoButton are evaluated, so a null style raises here and
// the engine never receives a pointer read through it.
void* StyleRecordOf(VorelEngine::GUIStyle* style)
{
    if (style == nullptr)
        OrvaneRaiseNullReference();
    return style->m_Ptr;
}

// Reads the event afresh on each call; the answer can differ before and after a callback that
// changes the event's type.
bool IsLayoutEvent() { return VorelEngine::Event::get_current()->get_type() == VorelEngine::EventType_Layout; }
}

namespace VorelEngine
{
// Placeholder values until cctor runs. A hint read too early would be 0, the same for each kind of
// control.
int32_t GUI::s_HotTextField = -1;
int32_t GUI::s_BoxHint = 0;
int32_t GUI::s_RepeatButtonHint = 0;
int32_t GUI::s_ToggleHint = 0;
int32_t GUI::s_ButtonGridHint = 0;
int32_t GUI::s_SliderHint = 0;
int32_t GUI::s_BeginGroupHint = 0;
int32_t GUI::s_ScrollviewHint = 0;
GUISkin* GUI::s_Skin = nullptr;
VorelEngineInternal::ObjectStack* GUI::s_ScrollViewStates = nullptr;
System::DateTime GUI::nextScrollStepTime {};

void GUI::WindowFunction::Invoke(int32_t id) { OrvaneDelegateInvoke<void>(this, id); }
// The callback and the state come last in the managed signature but first in the helper call, with
// the delegate's own argument after them.
System::IAsyncResult* GUI::WindowFunction::BeginInvoke(int32_t id, System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state, id);
}
void GUI::WindowFunction::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

// Run through the runtime's class initialization, not called directly by the methods here. It
// leaves s_Skin alone, so the skin stays null until ApplySkin stores one.
void GUI::cctor()
{
    s_HotTextField = -1;
    s_BoxHint = HintOf("Box");
    s_RepeatButtonHint = HintOf("repeatButton");
    s_ToggleHint = HintOf("Toggle");
    s_ButtonGridHint = HintOf("ButtonGrid");
    s_SliderHint = HintOf("Slider");
    s_BeginGroupHint = HintOf("BeginGroup");
    s_ScrollviewHint = HintOf("scrollView");
    s_ScrollViewStates = VorelEngineInternal::ObjectStack::New();
    set_nextScrollStepTime(System::DateTime::get_Now());
}

// Reading a C++ static does not start the managed static constructor, so native code asks for it
// explicitly.
void GUI::EnsureStatics() { OrvaneEnsureClassInitialized(OrvaneClassOf<GUI>()); }

// The binding takes a 32-bit integer, so the flag is widened to exactly 1 or 0.
void GUI::set_changed(bool changed) { OrvaneInternalCall(s_SetChanged, "VorelEngine.GUI::set_changed(System.Boolean)")(changed ? 1 : 0); }

GUISkin* GUI::get_skin()
{
    GUIUtility::RequireOnGUI();
    return s_Skin;
}

void GUI::set_skin(GUISkin* skin)
{
    GUIUtility::RequireOnGUI();
    ApplySkin(skin);
}

// Does the work of set_skin without the check for a GUI pass, for callers that may be outside one.
void GUI::ApplySkin(GUISkin* skin)
{
    // The object conversion is false for a destroyed skin as well as for null, which a plain
    // pointer test would miss.
    if (!Object::op_Implicit(skin))
        skin = GUIUtility::GetDefaultSkin();
    // Stored before the null test: if there is no default skin either, s_Skin is null when the
    // exception is raised.
    s_Skin = skin;
    if (skin == nullptr)
        OrvaneRaiseNullReference();
    skin->MakeCurrent();
}

// The rectangle is this call's own copy, so its address is valid only until the engine function
// returns.
void GUI::DoLabel(Rect position, GUIContent* content, void* style) { DoLabel_Injected(&position, content, style); }

void GUI::DoLabel_Injected(Rect* position, GUIContent* content, void* style)
{
    OrvaneInternalCall(s_DoLabel, "VorelEngine.GUI::DoLabel_Injected(VorelEngine.Rect&,VorelEngine.GUIContent,System.IntPtr)")(position, content, style);
}

bool GUI::DoButton(Rect position, GUIContent* content, void* style) { return DoButton_Injected(&position, content, style); }

bool GUI::DoButton_Injected(Rect* position, GUIContent* content, void* style)
{
    return OrvaneInternalCall(s_DoButton, "VorelEngine.GUI::DoButton_Injected(VorelEngine.Rect&,VorelEngine.GUIContent,System.IntPtr)")(
        position, content, style);
}

void GUI::Label(Rect position, GUIContent* content, GUIStyle* style)
{
    // Checked before the style, so a call outside a GUI pass reports that error even when the
    // style is null too.
    GUIUtility::RequireOnGUI();
    DoLabel(position, content, StyleRecordOf(style));
}

bool GUI::Button(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireOnGUI();
    return DoButton(position, content, StyleRecordOf(style));
}

void GUI::Box(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireOnGUI();
    // Tested on every event, not just on repaint, so a null style shows up at once.
    if (style == nullptr)
        OrvaneRaiseNullReference();
    EnsureStatics();
    // Ids depend on the order in which controls ask for them. Asking only on repaint would shift
    // the ids of later controls between events.
    const int32_t id = GUIUtility::GetControlID(s_BoxHint, FocusType_Native);
    if (Event::get_current()->get_type() == EventType_Repaint)
        style->Draw(position, content, id);
}

void GUI::CallWindowDelegate(WindowFunction* function, int32_t id, int32_t, GUISkin* skin, int32_t forceRect, float width, float height,
    GUIStyle* style)
{
    // The window's cache has to be selected before BeginWindow, so that the window's group and the
    // callback's controls are laid out there.
    GUILayoutUtility::SelectCache(id, true);
    GUISkin* previous = get_skin();
    if (IsLayoutEvent())
    {
        OrvaneArrayOf<GUILayoutOption*>* options = nullptr;
        // Only the layout event carries size options. With forceRect 1, width 200 and height 100,
        // the array holds Width(200) and Height(100); with forceRect 0 it stays null.
        if (forceRect != 0)
        {
            options = OrvaneNewArrayOf<GUILayoutOption*>(2);
            options->Elements()[0] = GUILayout::Width(width);
            options->Elements()[1] = GUILayout::Height(height);
        }
        GUILayoutUtility::BeginWindow(id, style, options);
    }
    else
        GUILayoutUtility::BeginWindow(id, GUIStyle::get_none(), nullptr);
    // A null skin is accepted: ApplySkin replaces it with the default one.
    set_skin(skin);
    if (function == nullptr)
        OrvaneRaiseNullReference();
    function->Invoke(id);
    // Layout comes after the callback because the controls to arrange are added by it. The event
    // type is read again, not remembered from above.
    if (IsLayoutEvent())
        GUILayoutUtility::Layout();
    // Puts back the skin that was current on entry. If that was null, this selects the default
    // skin.
    set_skin(previous);
}
}

// The namespace is empty because a nested type takes its place from the enclosing GUI class.
ORVANE_CLASS(VorelEngine::GUI::WindowFunction, "", "WindowFunction", kIMGUIModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(VorelEngine::GUI);
    DescribeDelegateInvokes(builder);
}

// Only what is listed here is registered by name. EnsureStatics and the two _Injected wrappers are
// left out and are reached from C++ alone.
ORVANE_CLASS(VorelEngine::GUI, "VorelEngine", "GUI", kIMGUIModule, System::Object)
{
    using VorelEngine::GUI;
    ORVANE_STATIC_FIELD(s_HotTextField, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_BoxHint, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_RepeatButtonHint, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ToggleHint, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ButtonGridHint, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_SliderHint, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_BeginGroupHint, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ScrollviewHint, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Skin, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ScrollViewStates, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(nextScrollStepTime, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&GUI::cctor);
    ORVANE_METHOD("set_nextScrollStepTime", &GUI::set_nextScrollStepTime, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_changed", &GUI::set_changed, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_skin", &GUI::get_skin, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_skin", &GUI::set_skin, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplySkin", &GUI::ApplySkin, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DoLabel", &GUI::DoLabel, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DoButton", &GUI::DoButton, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Label", &GUI::Label, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Button", &GUI::Button, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Box", &GUI::Box, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CallWindowDelegate", &GUI::CallWindowDelegate, kOrvaneStatic, kOrvaneNotVirtual);
}
