#pragma once
// Immediate-mode controls at explicit rectangles (label, button, box), drawn and hit-tested by
// the engine; the current skin and the changed flag; window functions run for the engine.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Time/DateTime.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/math/Rect.h"

namespace VorelEngineInternal
{
struct ObjectStack;
}

namespace VorelEngine
{
struct GUIContent;
struct GUISkin;
struct GUIStyle;

struct GUI : OrvaneObject
{
    // Called with the window's id to lay out and draw its content.
    struct WindowFunction : System::MulticastDelegate
    {
        void Invoke(int32_t id);
        System::IAsyncResult* BeginInvoke(int32_t id, System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    static int32_t s_HotTextField;      // -1; kept for the engine's text fields
    static int32_t s_BoxHint;           // control-id hint of Box
    static int32_t s_RepeatButtonHint;
    static int32_t s_ToggleHint;
    static int32_t s_ButtonGridHint;
    static int32_t s_SliderHint;
    static int32_t s_BeginGroupHint;
    static int32_t s_ScrollviewHint;
    static GUISkin* s_Skin;             // null until the first pass
    static VorelEngineInternal::ObjectStack* s_ScrollViewStates;
    static System::DateTime nextScrollStepTime;

    static void cctor();
    static void EnsureStatics();
    static void set_nextScrollStepTime(System::DateTime value) { nextScrollStepTime = value; }

    static void set_changed(bool changed);
    // Both require a GUI pass; null (or a destroyed skin) selects the default skin.
    static GUISkin* get_skin();
    static void set_skin(GUISkin* skin);
    static void ApplySkin(GUISkin* skin);

    static void DoLabel(Rect position, GUIContent* content, void* style);
    static void DoLabel_Injected(Rect* position, GUIContent* content, void* style);
    static bool DoButton(Rect position, GUIContent* content, void* style);
    static bool DoButton_Injected(Rect* position, GUIContent* content, void* style);

    // A null style raises NullReferenceException before the engine is called.
    static void Label(Rect position, GUIContent* content, GUIStyle* style);
    // True in the event in which the button is clicked.
    static bool Button(Rect position, GUIContent* content, GUIStyle* style);
    // Takes a control id on every event; draws on repaint only.
    static void Box(Rect position, GUIContent* content, GUIStyle* style);

    // Called by the engine to run a window's function inside its own layout cache and skin.
    static void CallWindowDelegate(WindowFunction* function, int32_t id, int32_t instanceID, GUISkin* skin, int32_t forceRect,
        float width, float height, GUIStyle* style);
};
}
