#include "managed/engine-api/math/Mathf.h"

#include <cmath>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
// The first operand only when it is strictly greater, so NaN falls through to the second.
float Max(float a, float b) { return a > b ? a : b; }
}

namespace VorelEngine
{
const float Mathf::Epsilon = 1.17549435e-38f;

bool Mathf::Approximately(float a, float b)
{
    return std::fabs(b - a) < Max(0.000001f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Mathf::Clamp01(float value)
{
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}
}

ORVANE_CLASS(VorelEngine::Mathf, "VorelEngine", "Mathf", kCoreModule, System::Object)
{
    ORVANE_STATIC_FIELD(Epsilon, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_METHOD("Approximately", &VorelEngine::Mathf::Approximately, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Clamp01", &VorelEngine::Mathf::Clamp01, kOrvaneStatic, kOrvaneNotVirtual);
}
