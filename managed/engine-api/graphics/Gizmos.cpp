/*
 * Passes gizmo colour, line and wire sphere requests from managed code to the engine. Each method
 * takes its arguments by value and hands structures on by address, as the Injected signatures
 * expect.
 */
#include "managed/engine-api/graphics/Gizmos.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
void (*s_SetColor)(VorelEngine::Color*) = nullptr;
void (*s_DrawLine)(VorelEngine::Vector3*, VorelEngine::Vector3*) = nullptr;
void (*s_DrawWireSphere)(VorelEngine::Vector3*, float) = nullptr;
}

namespace VorelEngine
{
// The address is that of the by-value parameter, so it is valid only until this method returns.
void Gizmos::set_color(Color value) { OrvaneInternalCall(s_SetColor, "VorelEngine.Gizmos::set_color_Injected(VorelEngine.Color&)")(&value); }
void Gizmos::DrawLine(Vector3 from, Vector3 to)
{
    OrvaneInternalCall(s_DrawLine, "VorelEngine.Gizmos::DrawLine_Injected(VorelEngine.Vector3&,VorelEngine.Vector3&)")(&from, &to);
}
void Gizmos::DrawWireSphere(Vector3 center, float radius)
{
    // The centre goes by address but the radius by value, matching the & on only the first type in
    // the signature.
    OrvaneInternalCall(s_DrawWireSphere, "VorelEngine.Gizmos::DrawWireSphere_Injected(VorelEngine.Vector3&,System.Single)")(&center, radius);
}
}

ORVANE_CLASS(VorelEngine::Gizmos, "VorelEngine", "Gizmos", kCoreModule, System::Object)
{
    // Static methods, so no object is passed along with the arguments.
    ORVANE_METHOD("set_color", &VorelEngine::Gizmos::set_color, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DrawLine", &VorelEngine::Gizmos::DrawLine, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DrawWireSphere", &VorelEngine::Gizmos::DrawWireSphere, kOrvaneStatic, kOrvaneNotVirtual);
}
