#pragma once
// The camera component that draws legacy GUI elements, and finds the one under a screen point.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct GUILayer : Behaviour
{
    // The GUI element under the position (z ignored), or null.
    Behaviour* HitTest(Vector3 screenPosition);
    Behaviour* HitTest(Vector2 screenPosition) { return HitTest_Injected(&screenPosition); }
    Behaviour* HitTest_Injected(Vector2* screenPosition);
};
}
