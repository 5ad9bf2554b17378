#pragma once
// State records of the scroll view, the slider and text editing, kept registered for the engine.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/math/Vector2.h"

namespace VorelEngine
{
struct GUIContent;
struct GUIStyle;

struct ScrollViewState : OrvaneObject
{
    void ctor() {}
};

struct SliderState : OrvaneObject
{
    void ctor() {}
};

struct TextEditor : OrvaneObject
{
    OrvaneObject* keyboardOnScreen;
    int32_t controlID;
    GUIStyle* style;
    bool multiline;
    bool isPasswordField;
    Vector2 scrollOffset;
    GUIContent* m_Content;
    int32_t m_CursorIndex;
    int32_t m_SelectIndex;
    bool m_RevealCursor;
    int32_t m_AltCursorPosition;  // -1 while no vertical move is remembered

    // Style none, an empty content, everything else zero.
    void ctor();
};
}
