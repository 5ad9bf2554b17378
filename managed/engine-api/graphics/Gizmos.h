#pragma once
// Editor-style debug lines; in the player they draw nothing.
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Vector3.h"

namespace VorelEngine
{
struct Gizmos : OrvaneObject
{
    static void set_color(Color value);
    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawWireSphere(Vector3 center, float radius);
};
}
