#pragma once
// The pointer and buttons as the engine's input state reports them.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/ValueTypes.h"

namespace VorelEngine
{
struct Input : OrvaneObject
{
    // Held, or pressed this frame; buttons 0-6, others raise ArgumentException.
    static bool GetMouseButton(int32_t button);
    // Pressed this frame only.
    static bool GetMouseButtonDown(int32_t button);
    // Pixels from the bottom-left corner; z is 0.
    static Vector3 get_mousePosition();
    static void INTERNAL_get_mousePosition(Vector3* value);
};
}
