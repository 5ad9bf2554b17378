#pragma once
// Runs managed OnGUI code the way the engine's GUI manager drives a behaviour on display 0:
// the master event made current and filled, BeginGUI, OnGUI, then EndGUI or, when OnGUI raised,
// EndGUIFromException, all through the engine's by-name entry points. The built-in skin is a test
// skin with a label and a button style.
#include <functional>
#include <string>

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Vector2f.h"

namespace VorelEngine
{
struct GUISkin;
}

// The fixed sizes of the test skin's label and button styles.
const Vector2f kGUIPassLabelSize(80.0f, 20.0f);
const Vector2f kGUIPassButtonSize(60.0f, 30.0f);

// Registers the internal calls once and puts the test skin behind the default-skin binding;
// bindings are cached on first use, so this runs before any GUI code resolves them.
void InstallGUIPassBindings();
VorelEngine::GUISkin* GUIPassTestSkin();
// How often the engine's end-of-pass hook ran.
int32_t GUIPassExitCount();

struct GUIPassResult
{
    bool raised = false;         // OnGUI or EndGUI raised
    bool quiet = false;          // EndGUIFromException's answer
    std::string exceptionClass;  // of what was raised; empty when nothing was
    std::string message;
};

// One behaviour pass for an event of the type: with automatic layout a layout pass runs first,
// as the engine does. The event's record is the master event's.
GUIPassResult RunGUIPass(int32_t instanceID, int32_t type, const std::function<void()>& onGUI, bool useLayout = true,
    Vector2f mouse = Vector2f(0.0f, 0.0f));
// A single BeginGUI / OnGUI / EndGUI for the event as it stands, with the layout flag given.
GUIPassResult RunGUICall(int32_t instanceID, const InputEvent& event, const std::function<void()>& onGUI, int32_t layoutFlag);
