/*
 * Gives a text editor its starting state and registers it with the runtime, together with the
 * state types of the scroll view and the slider.
 */
#include "managed/engine-api/imgui/GUIControlStates.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace VorelEngine
{
void TextEditor::ctor()
{
    keyboardOnScreen = nullptr;
    controlID = 0;
    // The shared none style is referenced, not copied, so changing it through this field would
    // affect its other users.
    style = GUIStyle::get_none();
    multiline = false;
    isPasswordField = false;
    scrollOffset = Vector2 { 0.0f, 0.0f };
    // The editor gets a content of its own: text written into the shared GUIContent::none would
    // appear wherever that is used.
    GUIContent* content = OrvaneNew<GUIContent>();
    content->ctor();
    m_Content = content;
    m_CursorIndex = 0;
    m_SelectIndex = 0;
    m_RevealCursor = false;
    // Zero is a possible position, so -1 marks the absence of one.
    m_AltCursorPosition = -1;
}
}

// Only the constructor is registered, and its body is empty: the type adds no fields of its own.
ORVANE_CLASS(VorelEngine::ScrollViewState, "VorelEngine", "ScrollViewState", kIMGUIModule, System::Object)
{
    ORVANE_METHOD(".ctor", &VorelEngine::ScrollViewState::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::SliderState, "VorelEngine", "SliderState", kIMGUIModule, System::Object)
{
    ORVANE_METHOD(".ctor", &VorelEngine::SliderState::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

// The fields are registered under their C++ member names, so renaming a member also changes the
// name the runtime sees.
ORVANE_CLASS(VorelEngine::TextEditor, "VorelEngine", "TextEditor", kIMGUIModule, System::Object)
{
    ORVANE_FIELD(keyboardOnScreen, kOrvaneFieldPublic);
    ORVANE_FIELD(controlID, kOrvaneFieldPublic);
    ORVANE_FIELD(style, kOrvaneFieldPublic);
    ORVANE_FIELD(multiline, kOrvaneFieldPublic);
    ORVANE_FIELD(isPasswordField, kOrvaneFieldPublic);
    ORVANE_FIELD(scrollOffset, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Content, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CursorIndex, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SelectIndex, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RevealCursor, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AltCursorPosition, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &VorelEngine::TextEditor::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
