/*
 * Forwards the cursor's visibility and lock mode to the engine's native functions and registers
 * the class and its enum with the managed runtime. It keeps no cursor state of its own, so a mode
 * that is read back comes from the engine.
 */
#include "managed/engine-api/services/display-and-input/Cursor.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
// One slot per native function, null at first. OrvaneInternalCall gets the slot together with the
// managed signature that names the function.
void (*s_SetVisible)(bool) = nullptr;
VorelEngine::CursorLockMode (*s_GetLockState)() = nullptr;
void (*s_SetLockState)(VorelEngine::CursorLockMode) = nullptr;
}

namespace VorelEngine
{
void Cursor::set_visible(bool visible) { OrvaneInternalCall(s_SetVisible, "VorelEngine.Cursor::set_visible(System.Boolean)")(visible); }
CursorLockMode Cursor::get_lockState() { return OrvaneInternalCall(s_GetLockState, "VorelEngine.Cursor::get_lockState()")(); }

void Cursor::set_lockState(CursorLockMode mode)
{
    // The mode is passed on without a check against the enum's values.
    OrvaneInternalCall(s_SetLockState, "VorelEngine.Cursor::set_lockState(VorelEngine.CursorLockMode)")(mode);
}
}

ORVANE_CLASS(VorelEngine::CursorLockMode, "VorelEngine", "CursorLockMode", kCoreModule, System::Enum) {}
ORVANE_CLASS(VorelEngine::Cursor, "VorelEngine", "Cursor", kCoreModule, System::Object)
{
    ORVANE_METHOD("set_visible", &VorelEngine::Cursor::set_visible, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_lockState", &VorelEngine::Cursor::get_lockState, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("set_lockState", &VorelEngine::Cursor::set_lockState, kOrvaneStatic, kOrvaneNotVirtual);
}
