/*
 * Lets managed code drive a native NavMeshAgent. Each thunk turns the managed self into the native
 * agent with GetNativeSelfOrThrow, which raises the managed exception when there is none, and
 * forwards the call. The registration functions enter the thunks under their full managed names,
 * and have to run before those names are looked up.
 */
#include "Modules/AI/NavMeshBindings.h"

#include "Modules/AI/NavMeshAgent.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"

namespace
{
// Vectors arrive by address and are read during the call, so target has to point to a live
// Vector3f.
bool NavMeshAgent_INTERNAL_set_destination(ScriptingObjectPtr self, const Vector3f* target)
{
    return GetNativeSelfOrThrow<NavMeshAgent>(self)->SetDestination(*target);
}

float NavMeshAgent_get_remainingDistance(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<NavMeshAgent>(self)->GetRemainingDistance();
}

bool NavMeshAgent_INTERNAL_CALL_Warp(ScriptingObjectPtr self, const Vector3f* position)
{
    return GetNativeSelfOrThrow<NavMeshAgent>(self)->Warp(*position);
}

bool NavMeshAgent_get_isOnNavMesh(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<NavMeshAgent>(self)->IsOnNavMesh();
}
}

void RegisterIcall_VorelEngine_AI_NavMeshAgent_INTERNAL_set_destination()
{
    // The cast drops the signature, so the compiler cannot check it: a change to the thunk's
    // parameters or return type has to be made in the managed declaration too.
    RegisterInternalCall("VorelEngine.AI.NavMeshAgent::INTERNAL_set_destination", reinterpret_cast<const void*>(&NavMeshAgent_INTERNAL_set_destination));
}

void RegisterIcall_VorelEngine_AI_NavMeshAgent_get_remainingDistance()
{
    RegisterInternalCall("VorelEngine.AI.NavMeshAgent::get_remainingDistance", reinterpret_cast<const void*>(&NavMeshAgent_get_remainingDistance));
}

void RegisterIcall_VorelEngine_AI_NavMeshAgent_INTERNAL_CALL_Warp()
{
    RegisterInternalCall("VorelEngine.AI.NavMeshAgent::INTERNAL_CALL_Warp", reinterpret_cast<const void*>(&NavMeshAgent_INTERNAL_CALL_Warp));
}

void RegisterIcall_VorelEngine_AI_NavMeshAgent_get_isOnNavMesh()
{
    RegisterInternalCall("VorelEngine.AI.NavMeshAgent::get_isOnNavMesh", reinterpret_cast<const void*>(&NavMeshAgent_get_isOnNavMesh));
}

void RegisterNavMeshAgentBindings()
{
    RegisterIcall_VorelEngine_AI_NavMeshAgent_INTERNAL_set_destination();
    RegisterIcall_VorelEngine_AI_NavMeshAgent_get_remainingDistance();
    RegisterIcall_VorelEngine_AI_NavMeshAgent_INTERNAL_CALL_Warp();
    RegisterIcall_VorelEngine_AI_NavMeshAgent_get_isOnNavMesh();
}
