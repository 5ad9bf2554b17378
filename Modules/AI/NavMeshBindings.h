#pragma once

// Registers the internal calls of the managed NavMeshAgent.
void RegisterIcall_VorelEngine_AI_NavMeshAgent_INTERNAL_set_destination();
void RegisterIcall_VorelEngine_AI_NavMeshAgent_get_remainingDistance();
void RegisterIcall_VorelEngine_AI_NavMeshAgent_INTERNAL_CALL_Warp();
void RegisterIcall_VorelEngine_AI_NavMeshAgent_get_isOnNavMesh();
void RegisterNavMeshAgentBindings();
