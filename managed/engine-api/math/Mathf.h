#pragma once
// Float helpers shared by managed code.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Mathf : OrvaneObject
{
    static const float Epsilon;  // the smallest normal positive float

    // Equal within a millionth of the larger magnitude; near zero, in practice exactly equal.
    static bool Approximately(float a, float b);
};
}
