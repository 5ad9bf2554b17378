/*
 * Forwards style queries, drawing and measuring to named internal calls and registers the managed
 * classes with their fields and methods. A style obtains its native record in ctor and gives it up
 * in Finalize, while the margin and padding wrappers are made on first request from pointers into
 * that record. Rectangles and vectors travel by address through the _Injected methods, and
 * measured vectors come back in a local variable of the calling method. A skin groups styles with
 * a font, and making it current updates shared static state before the change delegate runs.
 */
#include "managed/engine-api/imgui/GUIStyle.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/DelegateRegistration.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/IMGUIModule.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/text/Font.h"

namespace
{
using VorelEngine::GUIContent;
using VorelEngine::GUIStyle;
using VorelEngine::GUIStyleState;
using VorelEngine::Vector2;

// Each pointer below is the slot for one internal call and is passed to OrvaneInternalCall
// together with the managed signature. The pointer type here and the signature string at the call
// describe the same function, so they have to change together. Bindings are cached on first use,
// so a replacement must be registered before the first call.
void* (*s_StateInit)() = nullptr;
void (*s_StateCleanup)(GUIStyleState*) = nullptr;
void* (*s_Create)(GUIStyle*) = nullptr;
void (*s_Destroy)(void*) = nullptr;
OrvaneString* (*s_GetName)(GUIStyle*) = nullptr;
int32_t (*s_GetImagePosition)(GUIStyle*) = nullptr;
bool (*s_GetWordWrap)(GUIStyle*) = nullptr;
float (*s_GetFixedWidth)(GUIStyle*) = nullptr;
float (*s_GetFixedHeight)(GUIStyle*) = nullptr;
bool (*s_GetStretchWidth)(GUIStyle*) = nullptr;
// The managed Boolean is an int32_t in this call, so the setter turns true into 1 and false into
// 0. The getters return a plain bool.
void (*s_SetStretchWidth)(GUIStyle*, int32_t) = nullptr;
bool (*s_GetStretchHeight)(GUIStyle*) = nullptr;
void* (*s_GetRectOffsetPtr)(GUIStyle*, int32_t) = nullptr;
void (*s_Draw2)(GUIStyle*, VorelEngine::Rect*, GUIContent*, int32_t, int32_t) = nullptr;
void (*s_CalcSizeWithConstraints)(GUIStyle*, GUIContent*, Vector2*, Vector2*) = nullptr;
float (*s_CalcHeight)(GUIStyle*, GUIContent*, float) = nullptr;
void (*s_CalcMinMaxWidth)(GUIStyle*, GUIContent*, Vector2*) = nullptr;
void (*s_SetDefaultFont)(VorelEngine::Font*) = nullptr;

// Two unrelated sets of numbers share this enum. The offset values are indices for
// GetRectOffsetPtr, while kImageOnly is compared with get_imagePosition, so the two values of 2
// must not be mixed up.
enum
{
    kOffsetMargin = 1,
    kOffsetPadding = 2,
    kImageOnly = 2,
};

// Wraps a part of the style's record instead of creating a new one. The style is passed to the
// constructor beside the pointer because the memory belongs to the style.
VorelEngine::RectOffset* BorrowOffset(GUIStyle* style, int32_t index)
{
    VorelEngine::RectOffset* offset = OrvaneNew<VorelEngine::RectOffset>();
    offset->ctor(style, style->GetRectOffsetPtr(index));
    return offset;
}
}

namespace VorelEngine
{
// Assigns m_Ptr alone. Finalize frees the record only if m_SourceStyle is null, so a state made
// this way depends on that field being null from allocation.
void GUIStyleState::ctor() { m_Ptr = Init(); }
void* GUIStyleState::Init() { return OrvaneInternalCall(s_StateInit, "VorelEngine.GUIStyleState::Init()")(); }
void GUIStyleState::Cleanup() { OrvaneInternalCall(s_StateCleanup, "VorelEngine.GUIStyleState::Cleanup()")(this); }

// A set m_SourceStyle means the record belongs to that style and is left alone. A null m_Ptr means
// there is nothing to free, which also makes a second call harmless.
void GUIStyleState::Finalize()
{
    if (m_SourceStyle != nullptr || m_Ptr == nullptr)
        return;
    // Cleanup is handed the wrapper and not the bare pointer, so m_Ptr is cleared only after it
    // returns.
    Cleanup();
    m_Ptr = nullptr;
}

// Set here and again by cctor, so the value is already true before the static constructor has run.
bool GUIStyle::showKeyboardFocus = true;
GUIStyle* GUIStyle::s_None = nullptr;

// Allocation alone leaves the object without a native record. The ctor call supplies it, so C++
// code should create styles through here.
GUIStyle* GUIStyle::New()
{
    GUIStyle* style = OrvaneNew<GUIStyle>();
    style->ctor();
    return style;
}

// Creation receives the managed object, whereas Internal_Destroy receives only the record pointer.
void GUIStyle::ctor() { m_Ptr = Internal_Create(this); }
void* GUIStyle::Internal_Create(GUIStyle* self) { return OrvaneInternalCall(s_Create, "VorelEngine.GUIStyle::Internal_Create(VorelEngine.GUIStyle)")(self); }
void GUIStyle::Internal_Destroy(void* record) { OrvaneInternalCall(s_Destroy, "VorelEngine.GUIStyle::Internal_Destroy(System.IntPtr)")(record); }

// Clearing m_Ptr after the destroy call keeps a repeated call from destroying the same record
// twice.
void GUIStyle::Finalize()
{
    if (m_Ptr == nullptr)
        return;
    Internal_Destroy(m_Ptr);
    m_Ptr = nullptr;
}

// Made on the first request and then returned unchanged, so callers can compare against it by
// address. A setter called on it would affect every user of the shared object.
GUIStyle* GUIStyle::get_none()
{
    if (s_None == nullptr)
        s_None = New();
    return s_None;
}

// The first call builds the wrapper and stores it in m_Margin, and later calls return that same
// object without asking the engine for the pointer again.
RectOffset* GUIStyle::get_margin()
{
    if (m_Margin == nullptr)
        m_Margin = BorrowOffset(this, kOffsetMargin);
    return m_Margin;
}

// Works as get_margin does, but with index 2 and its own field.
RectOffset* GUIStyle::get_padding()
{
    if (m_Padding == nullptr)
        m_Padding = BorrowOffset(this, kOffsetPadding);
    return m_Padding;
}

OrvaneString* GUIStyle::get_name() { return OrvaneInternalCall(s_GetName, "VorelEngine.GUIStyle::get_name()")(this); }
int32_t GUIStyle::get_imagePosition() { return OrvaneInternalCall(s_GetImagePosition, "VorelEngine.GUIStyle::get_imagePosition()")(this); }
bool GUIStyle::get_wordWrap() { return OrvaneInternalCall(s_GetWordWrap, "VorelEngine.GUIStyle::get_wordWrap()")(this); }
float GUIStyle::get_fixedWidth() { return OrvaneInternalCall(s_GetFixedWidth, "VorelEngine.GUIStyle::get_fixedWidth()")(this); }
float GUIStyle::get_fixedHeight() { return OrvaneInternalCall(s_GetFixedHeight, "VorelEngine.GUIStyle::get_fixedHeight()")(this); }
bool GUIStyle::get_stretchWidth() { return OrvaneInternalCall(s_GetStretchWidth, "VorelEngine.GUIStyle::get_stretchWidth()")(this); }
void GUIStyle::set_stretchWidth(bool value) { OrvaneInternalCall(s_SetStretchWidth, "VorelEngine.GUIStyle::set_stretchWidth(System.Boolean)")(this, value ? 1 : 0); }
bool GUIStyle::get_stretchHeight() { return OrvaneInternalCall(s_GetStretchHeight, "VorelEngine.GUIStyle::get_stretchHeight()")(this); }

// A fixed height of exactly 0 counts as not fixed. The tests stop at the first failure: a fixed
// height of 30 gives false without the other two queries. With fixed height 0 and word wrap on,
// image position 2 gives false and image position 0 gives true.
bool GUIStyle::get_heightDependsOnWidth() { return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != kImageOnly; }

void* GUIStyle::GetRectOffsetPtr(int32_t index)
{
    return OrvaneInternalCall(s_GetRectOffsetPtr, "VorelEngine.GUIStyle::GetRectOffsetPtr(System.Int32)")(this, index);
}

// Leaves out the on state by passing false, and gets its null check from the longer overload.
void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID) { Draw(position, content, controlID, false); }

void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID, bool on)
{
    // This is the only null check on the drawing path. Internal_Draw2 and the method below it pass
    // content on as it is, so code that calls them directly has to check first.
    if (content == nullptr)
    {
        Debug::LogError(OrvaneNewString("Style.Draw may not be called with GUIContent that is null."));
        return;
    }
    Internal_Draw2(position, content, controlID, on);
}

// position is this method's own copy. Its address stays valid for the whole call, and a write
// through it would not reach the caller's rectangle.
void GUIStyle::Internal_Draw2(Rect position, GUIContent* content, int32_t controlID, bool on) { Internal_Draw2_Injected(&position, content, controlID, on); }

void GUIStyle::Internal_Draw2_Injected(Rect* position, GUIContent* content, int32_t controlID, bool on)
{
    // The signature string lists the managed parameters only. The style itself goes first in the
    // native argument list without appearing in the string, and the same holds for the other
    // instance calls.
    OrvaneInternalCall(s_Draw2, "VorelEngine.GUIStyle::Internal_Draw2_Injected(VorelEngine.Rect&,VorelEngine.GUIContent,System.Int32,System.Boolean)")(
        this, position, content, controlID, on ? 1 : 0);
}

// Adds nothing to the internal method; both names are registered below, so both have to stay.
Vector2 GUIStyle::CalcSizeWithConstraints(GUIContent* content, Vector2 constraints) { return Internal_CalcSizeWithConstraints(content, constraints); }

// Turns the call's output parameter into a return value. size starts at zero so that it is never
// read uninitialised, and constraints is a local copy whose address can be handed over.
Vector2 GUIStyle::Internal_CalcSizeWithConstraints(GUIContent* content, Vector2 constraints)
{
    Vector2 size { 0.0f, 0.0f };
    Internal_CalcSizeWithConstraints_Injected(content, &constraints, &size);
    return size;
}

void GUIStyle::Internal_CalcSizeWithConstraints_Injected(GUIContent* content, Vector2* constraints, Vector2* size)
{
    OrvaneInternalCall(s_CalcSizeWithConstraints,
        "VorelEngine.GUIStyle::Internal_CalcSizeWithConstraints_Injected(VorelEngine.GUIContent,VorelEngine.Vector2&,VorelEngine.Vector2&)")(
        this, content, constraints, size);
}

// Height and width are plain floats, so this path needs no _Injected step.
float GUIStyle::CalcHeight(GUIContent* content, float width) { return Internal_CalcHeight(content, width); }

float GUIStyle::Internal_CalcHeight(GUIContent* content, float width)
{
    return OrvaneInternalCall(s_CalcHeight, "VorelEngine.GUIStyle::Internal_CalcHeight(VorelEngine.GUIContent,System.Single)")(this, content, width);
}

// Two results share one vector: x is the minimum width and y the maximum, the order
// CalcMinMaxWidth relies on when it splits them.
Vector2 GUIStyle::Internal_CalcMinMaxWidth(GUIContent* content)
{
    Vector2 widths { 0.0f, 0.0f };
    Internal_CalcMinMaxWidth_Injected(content, &widths);
    return widths;
}

void GUIStyle::Internal_CalcMinMaxWidth_Injected(GUIContent* content, Vector2* widths)
{
    OrvaneInternalCall(s_CalcMinMaxWidth, "VorelEngine.GUIStyle::Internal_CalcMinMaxWidth_Injected(VorelEngine.GUIContent,VorelEngine.Vector2&)")(
        this, content, widths);
}

// Splits the vector into two outputs, so a result of (40, 120) stores 40 in minWidth and 120 in
// maxWidth. Both pointers are written without a test and must not be null.
void GUIStyle::CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth)
{
    const Vector2 widths = Internal_CalcMinMaxWidth(content);
    *minWidth = widths.x;
    *maxWidth = widths.y;
}

// Takes no style, since the default font is shared and not a property of one style.
void GUIStyle::SetDefaultFont(Font* font) { OrvaneInternalCall(s_SetDefaultFont, "VorelEngine.GUIStyle::SetDefaultFont(VorelEngine.Font)")(font); }

// A style named box gives GUIStyle 'box'.
OrvaneString* GUIStyle::ToString() { return System::String_Format1(OrvaneNewString("GUIStyle '{0}'"), get_name()); }

// Gives all five fields a value, so new settings do not depend on what allocation left in them.
// The cursor starts opaque white and the selection opaque light blue.
void GUISettings::ctor()
{
    m_DoubleClickSelectsWord = true;
    m_TripleClickSelectsLine = true;
    m_CursorColor = Color { 1.0f, 1.0f, 1.0f, 1.0f };
    m_CursorFlashSpeed = -1.0f;
    m_SelectionColor = Color { 0.5f, 0.5f, 1.0f, 1.0f };
}

// Null until the first MakeCurrent, so a reader must allow for there being no current skin.
GUISkin* GUISkin::s_Current = nullptr;
// Null stands for no listeners, which is why MakeCurrent tests it before invoking.
GUISkin::SkinChangedDelegate* GUISkin::s_SkinChanged = nullptr;

void GUISkin::SkinChangedDelegate::Invoke() { OrvaneDelegateInvoke<void>(this); }
System::IAsyncResult* GUISkin::SkinChangedDelegate::BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state);
}
// Works from the result object alone and does not use the delegate it is called on.
void GUISkin::SkinChangedDelegate::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

// Creates the settings and a custom-style array with one slot, but no styles. The array slot,
// m_Button, m_Label and the other style fields have to be filled by whoever creates the skin, as
// the test support does for the label and button.
void GUISkin::ctor()
{
    GUISettings* settings = OrvaneNew<GUISettings>();
    settings->ctor();
    m_Settings = settings;
    m_StyleCache = nullptr;
    ScriptableObject::ctor();
    m_CustomStyles = OrvaneNewArrayOf<GUIStyle*>(1);
}

// The order matters to listeners: by the time the delegate runs, s_Current is this skin and the
// default font has been set. There is no test for the skin already being current, so calling this
// again sets the font and notifies again.
void GUISkin::MakeCurrent()
{
    s_Current = this;
    // A skin without a font passes null here, which the call accepts.
    GUIStyle::SetDefaultFont(m_Font);
    if (s_SkinChanged != nullptr)
        s_SkinChanged->Invoke();
}
}

// The strings are the names by which managed look-ups find the members, so renaming a C++ member
// does not remove the need to keep its string.
ORVANE_CLASS(VorelEngine::GUIStyleState, "VorelEngine", "GUIStyleState", kIMGUIModule, System::Object)
{
    using VorelEngine::GUIStyleState;
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SourceStyle, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &GUIStyleState::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Finalize takes the slot inherited from the object base class, so it overrides the base
    // version. The other methods here are not virtual.
    ORVANE_METHOD("Finalize", &GUIStyleState::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("Init", &GUIStyleState::Init, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Cleanup", &GUIStyleState::Cleanup, kOrvaneInstance, kOrvaneNotVirtual);
}

// New and the three _Injected methods have no entry here, as they are called from C++ only.
ORVANE_CLASS(VorelEngine::GUIStyle, "VorelEngine", "GUIStyle", kIMGUIModule, System::Object)
{
    using VorelEngine::GUIStyle;
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Normal, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Hover, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Active, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Focused, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OnNormal, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OnHover, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OnActive, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OnFocused, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Border, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Padding, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Margin, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Overflow, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(showKeyboardFocus, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(s_None, kOrvaneFieldPrivate);
    // Registered as the static constructor and not as a named method.
    ORVANE_STATIC_CONSTRUCTOR(&GUIStyle::cctor);
    ORVANE_METHOD(".ctor", &GUIStyle::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Finalize", &GUIStyle::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("ToString", &GUIStyle::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    // The body is empty, but the entry keeps the method available under its name.
    ORVANE_METHOD("InternalOnAfterDeserialize", &GUIStyle::InternalOnAfterDeserialize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Create", &GUIStyle::Internal_Create, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Destroy", &GUIStyle::Internal_Destroy, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_none", &GUIStyle::get_none, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_margin", &GUIStyle::get_margin, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_padding", &GUIStyle::get_padding, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_name", &GUIStyle::get_name, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_imagePosition", &GUIStyle::get_imagePosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_wordWrap", &GUIStyle::get_wordWrap, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_fixedWidth", &GUIStyle::get_fixedWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_fixedHeight", &GUIStyle::get_fixedHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_stretchWidth", &GUIStyle::get_stretchWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_stretchWidth", &GUIStyle::set_stretchWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_stretchHeight", &GUIStyle::get_stretchHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_heightDependsOnWidth", &GUIStyle::get_heightDependsOnWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetRectOffsetPtr", &GUIStyle::GetRectOffsetPtr, kOrvaneInstance, kOrvaneNotVirtual);
    // Draw has two overloads, so its bare address would be ambiguous. The cast picks the version
    // without the on flag, and the next entry picks the one with it.
    ORVANE_METHOD("Draw", static_cast<void (GUIStyle::*)(VorelEngine::Rect, GUIContent*, int32_t)>(&GUIStyle::Draw), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Draw", static_cast<void (GUIStyle::*)(VorelEngine::Rect, GUIContent*, int32_t, bool)>(&GUIStyle::Draw), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Draw2", &GUIStyle::Internal_Draw2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CalcSizeWithConstraints", &GUIStyle::CalcSizeWithConstraints, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_CalcSizeWithConstraints", &GUIStyle::Internal_CalcSizeWithConstraints, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CalcHeight", &GUIStyle::CalcHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_CalcHeight", &GUIStyle::Internal_CalcHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_CalcMinMaxWidth", &GUIStyle::Internal_CalcMinMaxWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CalcMinMaxWidth", &GUIStyle::CalcMinMaxWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetDefaultFont", &GUIStyle::SetDefaultFont, kOrvaneStatic, kOrvaneNotVirtual);
}

// The fields are registered as private, so each one also carries SerializeField. A new field that
// should be serialized needs both lines.
ORVANE_CLASS(VorelEngine::GUISettings, "VorelEngine", "GUISettings", kIMGUIModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_DoubleClickSelectsWord, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TripleClickSelectsLine, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CursorColor, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CursorFlashSpeed, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SelectionColor, kOrvaneFieldPrivate);
    ORVANE_FIELD_ATTRIBUTE(m_DoubleClickSelectsWord, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_TripleClickSelectsLine, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_CursorColor, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_CursorFlashSpeed, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_SelectionColor, VorelEngine::SerializeField);
    ORVANE_METHOD(".ctor", &VorelEngine::GUISettings::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

// The namespace is empty because the delegate is nested; ORVANE_NESTED_IN names GUISkin as the
// enclosing class.
ORVANE_CLASS(VorelEngine::GUISkin::SkinChangedDelegate, "", "SkinChangedDelegate", kIMGUIModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(VorelEngine::GUISkin);
    DescribeDelegateInvokes(builder);
}

// Registers a private field and marks it with SerializeField in one step, so the two cannot drift
// apart. The do/while wrapper makes the expansion a single statement that ends with the caller's
// semicolon.
#define GUI_SKIN_FIELD(Member)                             \
    do                                                     \
    {                                                      \
        ORVANE_FIELD(Member, kOrvaneFieldPrivate);         \
        ORVANE_FIELD_ATTRIBUTE(Member, VorelEngine::SerializeField); \
    } while (false)

// Fields that go through GUI_SKIN_FIELD are serialized. Use plain ORVANE_FIELD for run-time state.
ORVANE_CLASS(VorelEngine::GUISkin, "VorelEngine", "GUISkin", kIMGUIModule, VorelEngine::ScriptableObject)
{
    using VorelEngine::GUISkin;
    GUI_SKIN_FIELD(m_Font);
    GUI_SKIN_FIELD(m_Box);
    GUI_SKIN_FIELD(m_Button);
    GUI_SKIN_FIELD(m_Toggle);
    GUI_SKIN_FIELD(m_Label);
    GUI_SKIN_FIELD(m_TextField);
    GUI_SKIN_FIELD(m_TextArea);
    GUI_SKIN_FIELD(m_Window);
    GUI_SKIN_FIELD(m_HorizontalSlider);
    GUI_SKIN_FIELD(m_HorizontalSliderThumb);
    GUI_SKIN_FIELD(m_VerticalSlider);
    GUI_SKIN_FIELD(m_VerticalSliderThumb);
    GUI_SKIN_FIELD(m_HorizontalScrollbar);
    GUI_SKIN_FIELD(m_HorizontalScrollbarThumb);
    GUI_SKIN_FIELD(m_VerticalScrollbar);
    GUI_SKIN_FIELD(m_VerticalScrollbarThumb);
    GUI_SKIN_FIELD(m_ScrollView);
    GUI_SKIN_FIELD(m_CustomStyles);
    GUI_SKIN_FIELD(m_Settings);
    // Left without SerializeField because the cache is run-time data that starts as null in ctor.
    ORVANE_FIELD(m_StyleCache, kOrvaneFieldPrivate);
    // The statics are shared by all skins and hold run-time state, so they too go without
    // SerializeField.
    ORVANE_STATIC_FIELD(s_Current, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_SkinChanged, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &GUISkin::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_font", &GUISkin::get_font, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_button", &GUISkin::get_button, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_label", &GUISkin::get_label, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeCurrent", &GUISkin::MakeCurrent, kOrvaneInstance, kOrvaneNotVirtual);
}

// Only the empty constructor is registered; the entry exists so that the class can be found by
// name.
ORVANE_CLASS(VorelEngine::StylePainter, "VorelEngine", "StylePainter", kIMGUIModule, System::Object)
{
    ORVANE_METHOD(".ctor", &VorelEngine::StylePainter::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
