#include "managed/engine-api/physics/Rigidbody.h"

#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace
{
constexpr const char* kPhysicsModule = "VorelEngine.PhysicsModule.dll";

void (*s_MovePosition)(VorelEngine::Rigidbody*, VorelEngine::Vector3*) = nullptr;
void (*s_MoveRotation)(VorelEngine::Rigidbody*, VorelEngine::Quaternion*) = nullptr;
}

namespace VorelEngine
{
void Rigidbody::MovePosition(Vector3 position)
{
    OrvaneInternalCall(s_MovePosition, "VorelEngine.Rigidbody::MovePosition_Injected(VorelEngine.Vector3&)")(this, &position);
}
void Rigidbody::MoveRotation(Quaternion rotation)
{
    OrvaneInternalCall(s_MoveRotation, "VorelEngine.Rigidbody::MoveRotation_Injected(VorelEngine.Quaternion&)")(this, &rotation);
}
}

ORVANE_CLASS(VorelEngine::Rigidbody, "VorelEngine", "Rigidbody", kPhysicsModule, VorelEngine::Component)
{
    ORVANE_METHOD("MovePosition", &VorelEngine::Rigidbody::MovePosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MoveRotation", &VorelEngine::Rigidbody::MoveRotation, kOrvaneInstance, kOrvaneNotVirtual);
}
