#pragma once
// The managed face of the engine's navigation agent: the members that walk a character and ask
// how far it still has to go. Each goes through one internal call.
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/math/Vector3.h"

constexpr const char* kAIModule = "VorelEngine.AIModule.dll";

namespace VorelEngine::AI
{
struct NavMeshAgent : Behaviour
{
    // The by-value members hand the engine the address of their own stack copy.
    // Starts a walk; an agent off the mesh logs and keeps standing.
    void set_destination(Vector3 value) { INTERNAL_set_destination(value); }
    bool INTERNAL_set_destination(Vector3& target);
    // +infinity while the agent is off the mesh or the distance is not known yet.
    float get_remainingDistance();
    // Moves the agent at once; false when no mesh lies near the new position.
    bool Warp(Vector3 newPosition) { return INTERNAL_CALL_Warp(this, newPosition); }
    static bool INTERNAL_CALL_Warp(NavMeshAgent* self, Vector3& newPosition);
    bool get_isOnNavMesh();
};
}
