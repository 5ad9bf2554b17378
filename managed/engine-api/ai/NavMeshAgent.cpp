/*
 * Forwards the navigation agent's members to engine functions that are looked up by their full
 * managed signature. Each wrapper pairs one static function pointer with one name, and vectors
 * cross the boundary by address.
 */
#include "managed/engine-api/ai/NavMeshAgent.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace
{
using VorelEngine::Vector3;
using VorelEngine::AI::NavMeshAgent;

// One slot for each internal call, null at first. The pointer type fixes how arguments are passed,
// so it must match the function registered under the name used with it.
bool (*s_SetDestination)(NavMeshAgent*, Vector3*) = nullptr;
float (*s_GetRemainingDistance)(NavMeshAgent*) = nullptr;
bool (*s_Warp)(NavMeshAgent*, Vector3*) = nullptr;
bool (*s_GetIsOnNavMesh)(NavMeshAgent*) = nullptr;
}

namespace VorelEngine::AI
{
bool NavMeshAgent::INTERNAL_set_destination(Vector3& target)
{
    // The name includes the parameter list, with & for the vector passed by reference. The result
    // reaches only direct callers, as set_destination drops it.
    return OrvaneInternalCall(s_SetDestination, "VorelEngine.AI.NavMeshAgent::INTERNAL_set_destination(VorelEngine.Vector3&)")(this, &target);
}

float NavMeshAgent::get_remainingDistance()
{
    return OrvaneInternalCall(s_GetRemainingDistance, "VorelEngine.AI.NavMeshAgent::get_remainingDistance()")(this);
}

bool NavMeshAgent::INTERNAL_CALL_Warp(NavMeshAgent* self, Vector3& newPosition)
{
    // Static on the managed side, so the agent is an ordinary first argument and also appears in
    // the signature text.
    return OrvaneInternalCall(s_Warp, "VorelEngine.AI.NavMeshAgent::INTERNAL_CALL_Warp(VorelEngine.AI.NavMeshAgent,VorelEngine.Vector3&)")(self, &newPosition);
}

bool NavMeshAgent::get_isOnNavMesh()
{
    return OrvaneInternalCall(s_GetIsOnNavMesh, "VorelEngine.AI.NavMeshAgent::get_isOnNavMesh()")(this);
}
}

ORVANE_CLASS(VorelEngine::AI::NavMeshAgent, "VorelEngine.AI", "NavMeshAgent", kAIModule, VorelEngine::Behaviour)
{
    using VorelEngine::AI::NavMeshAgent;
    // The by-value members are registered beside the by-reference ones they call, so managed code
    // can find either by name.
    ORVANE_METHOD("set_destination", &NavMeshAgent::set_destination, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("INTERNAL_set_destination", &NavMeshAgent::INTERNAL_set_destination, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_remainingDistance", &NavMeshAgent::get_remainingDistance, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Warp", &NavMeshAgent::Warp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("INTERNAL_CALL_Warp", &NavMeshAgent::INTERNAL_CALL_Warp, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isOnNavMesh", &NavMeshAgent::get_isOnNavMesh, kOrvaneInstance, kOrvaneNotVirtual);
}
