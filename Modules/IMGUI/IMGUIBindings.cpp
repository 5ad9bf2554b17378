#include "Modules/IMGUI/IMGUIBindings.h"

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIControls.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIStyleResources.h"
#include "Modules/IMGUI/GUIUtility.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"

namespace
{
GUIStyle& StyleOf(ScriptingObjectPtr style)
{
    return *GetPointerHolderSelfOrThrow<GUIStyle>(style);
}

int32_t GUIUtility_GetControlID_Injected(int32_t hint, int32_t focusType, const Rectf* rect)
{
    return GetControlID(GetGUIState(), hint, focusType, rect);
}

// The managed controls hand over their style's native record, not the style object.
GUIStyle& StyleRecordOf(void* style)
{
    if (style == nullptr)
        RaiseArgumentNullException("style");
    return *static_cast<GUIStyle*>(style);
}

void GUI_DoLabel_Injected(const Rectf* rect, ScriptingObjectPtr content, void* style)
{
    GUIStyle& nativeStyle = StyleRecordOf(style);
    TempGUIContent nativeContent(content);
    DoLabel(GetGUIState(), *rect, nativeContent.Get(), nativeStyle);
}

bool GUI_DoButton_Injected(const Rectf* rect, ScriptingObjectPtr content, void* style)
{
    GUIStyle& nativeStyle = StyleRecordOf(style);
    TempGUIContent nativeContent(content);
    return DoButton(GetGUIState(), *rect, nativeContent.Get(), nativeStyle);
}

void GUI_set_changed(int32_t changed)
{
    GetGUIState().m_Changed = ScriptingBool(changed) ? 1 : 0;
}

float GUIUtility_get_pixelsPerPoint()
{
    return GetGUIState().m_PixelsPerPoint;
}

int32_t GUIUtility_get_guiDepth()
{
    return GetGUIState().m_OnGUIDepth;
}

void GUILayoutUtility_Internal_GetWindowRect_Injected(int32_t id, Rectf* result)
{
    *result = GetWindowRect(GetGUIState(), id);
}

void GUILayoutUtility_Internal_MoveWindow_Injected(int32_t id, const Rectf* rect)
{
    MoveWindow(GetGUIState(), id, *rect);
}

int32_t Event_get_type(ScriptingObjectPtr self)
{
    const InputEvent* event = GetPointerHolderSelfOrThrow<InputEvent>(self);
    // Filtered by the state of the event's own display; an event of no display uses the current one.
    GUIState* state = GetGUIStateForDisplay(event->displayIndex);
    return FilterEventTypeForControl(state != nullptr ? *state : GetGUIState(), event->type, 0);
}

void Event_Internal_SetNativeEvent(void* nativeEvent)
{
    InputEvent* event = static_cast<InputEvent*>(nativeEvent);
    GUIState* state = event != nullptr ? GetGUIStateForDisplay(event->displayIndex) : nullptr;
    if (state != nullptr)
        state->SetEvent(event, false);
}

// Styles

void GUIStyle_Internal_Draw2_Injected(ScriptingObjectPtr self, const Rectf* rect, ScriptingObjectPtr content, int32_t controlID, int32_t on)
{
    GUIStyle& style = StyleOf(self);
    TempGUIContent nativeContent(content);
    style.DrawControl(GetGUIState(), *rect, nativeContent.Get(), controlID, ScriptingBool(on));
}

void GUIStyle_Internal_CalcSizeWithConstraints_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content, const Vector2f* constraints, Vector2f* result)
{
    GUIStyle& style = StyleOf(self);
    TempGUIContent nativeContent(content);
    *result = style.CalcSize(GetGUIState(), nativeContent.Get(), *constraints);
}

float GUIStyle_Internal_CalcHeight(ScriptingObjectPtr self, ScriptingObjectPtr content, float width)
{
    GUIStyle& style = StyleOf(self);
    TempGUIContent nativeContent(content);
    return style.CalcHeight(GetGUIState(), nativeContent.Get(), width);
}

void GUIStyle_Internal_CalcMinMaxWidth_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content, Vector2f* result)
{
    GUIStyle& style = StyleOf(self);
    TempGUIContent nativeContent(content);
    style.CalcMinMaxWidth(GetGUIState(), nativeContent.Get(), result->x, result->y);
}

void GUIStyle_SetDefaultFont(ScriptingObjectPtr font)
{
    Object* native = font != nullptr ? static_cast<Object*>(GetCachedPtrFromScriptingWrapper(font)) : nullptr;
    SetGUIDefaultFont(native != nullptr ? native->GetInstanceID() : 0);
}

ScriptingStringPtr GUIStyle_get_name(ScriptingObjectPtr self)
{
    return CreateScriptingString(StyleOf(self).m_Name.c_str());
}

int32_t GUIStyle_get_imagePosition(ScriptingObjectPtr self) { return StyleOf(self).m_ImagePosition; }
bool GUIStyle_get_wordWrap(ScriptingObjectPtr self) { return StyleOf(self).m_WordWrap != 0; }
float GUIStyle_get_fixedWidth(ScriptingObjectPtr self) { return StyleOf(self).m_FixedWidth; }
float GUIStyle_get_fixedHeight(ScriptingObjectPtr self) { return StyleOf(self).m_FixedHeight; }
bool GUIStyle_get_stretchWidth(ScriptingObjectPtr self) { return StyleOf(self).m_StretchWidth != 0; }
void GUIStyle_set_stretchWidth(ScriptingObjectPtr self, int32_t value) { StyleOf(self).m_StretchWidth = ScriptingBool(value) ? 1 : 0; }
bool GUIStyle_get_stretchHeight(ScriptingObjectPtr self) { return StyleOf(self).m_StretchHeight != 0; }

// 0 border, 1 margin, 2 padding, 3 overflow; any other index raises ArgumentException and
// hands out nothing.
RectOffset* GUIStyle_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = StyleOf(self);
    switch (index)
    {
        case 0: return &style.m_Border;
        case 1: return &style.m_Margin;
        case 2: return &style.m_Padding;
        case 3: return &style.m_Overflow;
        default: RaiseArgumentException("Invalid rectangle offset index; a style has offsets 0 to 3.");
    }
}

void* GUIStyleState_Init()
{
    return NewObjectWithLabel<GUIStyleState>(kMemEditorGui);
}

// Frees the wrapper's own record; a wrapper without one raises ArgumentNullException "_vorel_self".
void GUIStyleState_Cleanup(ScriptingObjectPtr self)
{
    DeleteObjectWithLabel(GetPointerHolderSelfOrThrow<GUIStyleState>(self), kMemEditorGui);
}

ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    return GetGUIDefaultSkin();
}

void GUIUtility_Internal_ExitGUI()
{
}

struct Binding
{
    const char* name;
    const void* function;
};

#define GUI_BINDING(name, function) { name, reinterpret_cast<const void*>(&function) }

const Binding kBindings[] = {
    GUI_BINDING("VorelEngine.GUIUtility::GetControlID_Injected", GUIUtility_GetControlID_Injected),
    GUI_BINDING("VorelEngine.GUI::DoLabel_Injected", GUI_DoLabel_Injected),
    GUI_BINDING("VorelEngine.GUI::DoButton_Injected", GUI_DoButton_Injected),
    GUI_BINDING("VorelEngine.GUI::set_changed", GUI_set_changed),
    GUI_BINDING("VorelEngine.GUIUtility::get_pixelsPerPoint", GUIUtility_get_pixelsPerPoint),
    GUI_BINDING("VorelEngine.GUIUtility::get_guiDepth", GUIUtility_get_guiDepth),
    GUI_BINDING("VorelEngine.GUILayoutUtility::Internal_GetWindowRect_Injected", GUILayoutUtility_Internal_GetWindowRect_Injected),
    GUI_BINDING("VorelEngine.GUILayoutUtility::Internal_MoveWindow_Injected", GUILayoutUtility_Internal_MoveWindow_Injected),
    GUI_BINDING("VorelEngine.Event::get_type", Event_get_type),
    GUI_BINDING("VorelEngine.Event::Internal_SetNativeEvent", Event_Internal_SetNativeEvent),
    GUI_BINDING("VorelEngine.GUIStyle::Internal_Draw2_Injected", GUIStyle_Internal_Draw2_Injected),
    GUI_BINDING("VorelEngine.GUIStyle::Internal_CalcSizeWithConstraints_Injected", GUIStyle_Internal_CalcSizeWithConstraints_Injected),
    GUI_BINDING("VorelEngine.GUIStyle::Internal_CalcHeight", GUIStyle_Internal_CalcHeight),
    GUI_BINDING("VorelEngine.GUIStyle::Internal_CalcMinMaxWidth_Injected", GUIStyle_Internal_CalcMinMaxWidth_Injected),
    GUI_BINDING("VorelEngine.GUIStyle::SetDefaultFont", GUIStyle_SetDefaultFont),
    GUI_BINDING("VorelEngine.GUIStyle::get_name", GUIStyle_get_name),
    GUI_BINDING("VorelEngine.GUIStyle::get_imagePosition", GUIStyle_get_imagePosition),
    GUI_BINDING("VorelEngine.GUIStyle::get_wordWrap", GUIStyle_get_wordWrap),
    GUI_BINDING("VorelEngine.GUIStyle::get_fixedWidth", GUIStyle_get_fixedWidth),
    GUI_BINDING("VorelEngine.GUIStyle::get_fixedHeight", GUIStyle_get_fixedHeight),
    GUI_BINDING("VorelEngine.GUIStyle::get_stretchWidth", GUIStyle_get_stretchWidth),
    GUI_BINDING("VorelEngine.GUIStyle::set_stretchWidth", GUIStyle_set_stretchWidth),
    GUI_BINDING("VorelEngine.GUIStyle::get_stretchHeight", GUIStyle_get_stretchHeight),
    GUI_BINDING("VorelEngine.GUIStyle::GetRectOffsetPtr", GUIStyle_GetRectOffsetPtr),
    GUI_BINDING("VorelEngine.GUIStyleState::Init", GUIStyleState_Init),
    GUI_BINDING("VorelEngine.GUIStyleState::Cleanup", GUIStyleState_Cleanup),
    GUI_BINDING("VorelEngine.GUIUtility::Internal_GetDefaultSkin", GUIUtility_Internal_GetDefaultSkin),
    GUI_BINDING("VorelEngine.GUIUtility::Internal_ExitGUI", GUIUtility_Internal_ExitGUI),
};
}

void RegisterIMGUIBindings()
{
    for (const Binding& binding : kBindings)
        RegisterInternalCall(binding.name, binding.function);
}
