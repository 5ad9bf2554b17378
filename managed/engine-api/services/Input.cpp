/*
 * Forwards mouse queries to the engine through internal calls identified by their managed
 * signatures. Each wrapper hands its own function pointer and signature to OrvaneInternalCall and
 * then calls what comes back. The registration at the end exposes the three public methods to the
 * managed runtime by name.
 */
#include "managed/engine-api/services/Input.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
// The pointer's C++ type fixes how the engine function is called, so it must change together with
// the signature string used below.
bool (*s_GetMouseButton)(int32_t) = nullptr;
bool (*s_GetMouseButtonDown)(int32_t) = nullptr;
void (*s_GetMousePosition)(VorelEngine::Vector3*) = nullptr;
}

namespace VorelEngine
{
bool Input::GetMouseButton(int32_t button)
{
    return OrvaneInternalCall(s_GetMouseButton, "VorelEngine.Input::GetMouseButton(System.Int32)")(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return OrvaneInternalCall(s_GetMouseButtonDown, "VorelEngine.Input::GetMouseButtonDown(System.Int32)")(button);
}

void Input::INTERNAL_get_mousePosition(Vector3* value)
{
    OrvaneInternalCall(s_GetMousePosition, "VorelEngine.Input::INTERNAL_get_mousePosition(VorelEngine.Vector3&)")(value);
}

Vector3 Input::get_mousePosition()
{
    // The engine writes the vector through a pointer instead of returning it, so a zeroed local
    // receives it and is returned by value.
    Vector3 position {};
    INTERNAL_get_mousePosition(&position);
    return position;
}
}

ORVANE_CLASS(VorelEngine::Input, "VorelEngine", "Input", kCoreModule, System::Object)
{
    ORVANE_METHOD("GetMouseButton", &VorelEngine::Input::GetMouseButton, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMouseButtonDown", &VorelEngine::Input::GetMouseButtonDown, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_mousePosition", &VorelEngine::Input::get_mousePosition, kOrvaneStatic, kOrvaneNotVirtual);
}
