#pragma once
// The cursor's visibility and lock mode, kept by the screen manager.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
enum CursorLockMode : int32_t
{
    CursorLockMode_None = 0,
    CursorLockMode_Locked = 1,
    CursorLockMode_Confined = 2,
};

struct Cursor : OrvaneObject
{
    static void set_visible(bool visible);
    // The mode last requested, whatever the platform applied.
    static CursorLockMode get_lockState();
    static void set_lockState(CursorLockMode mode);
};
}
