/*
 * Connects the managed ParticleSystem and ParticleSystemRenderer to their native objects. Each
 * bound function turns the managed self into a native pointer, which raises when there is none,
 * and forwards the call. Calls on a system go through SyncedSelf, so no pending update is still at
 * work on the particles that are about to be cleared or added to. The renderer's mesh count is
 * read without that wait.
 */
#include "Runtime/ParticleSystem/ParticleSystemBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A null or destroyed system raises; otherwise its pending update finishes first.
ParticleSystem* SyncedSelf(ScriptingObjectPtr self)
{
    ParticleSystem* system = GetNativeSelfOrThrow<ParticleSystem>(self);
    system->SyncJobs(true);
    return system;
}

void ParticleSystem_Clear(ScriptingObjectPtr self, bool withChildren)
{
    ParticleSystem* system = SyncedSelf(self);
    GameObject* gameObject = system->GetGameObjectPtr();
    // A system without a game object or a Transform has no hierarchy to walk, so the call returns
    // and clears nothing.
    Component* transform = gameObject != nullptr ? gameObject->QueryComponentByType(&Transform::s_TypeRecord) : nullptr;
    if (transform == nullptr)
        return;
    dynamic_array<ParticleSystem*> systems(kMemTempAlloc);
    // 32 is only the starting capacity, not a limit on the hierarchy.
    systems.reserve(32);
    ParticleSystem::ClearHierarchy(*static_cast<Transform*>(transform), withChildren, systems);
}

void ParticleSystem_INTERNAL_CALL_Emit(ScriptingObjectPtr self, int32_t count) { SyncedSelf(self)->EmitCount(count); }
void ParticleSystem_Internal_EmitOld(ScriptingObjectPtr self, ParticleRecord* particle) { SyncedSelf(self)->EmitOld(*particle); }

void ParticleSystem_Internal_Emit(ScriptingObjectPtr self, const EmitParams* params, int32_t count)
{
    SyncedSelf(self)->EmitWithParams(*params, count);
}

int32_t ParticleSystemRenderer_Internal_GetMeshCount(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<ParticleSystemRenderer>(self)->GetMeshCount();
}
}

void RegisterParticleSystemBindings()
{
    // The string is what managed code binds by, so renaming either side alone breaks the call.
    RegisterInternalCall("VorelEngine.ParticleSystem::Clear", &ParticleSystem_Clear);
    RegisterInternalCall("VorelEngine.ParticleSystem::INTERNAL_CALL_Emit", &ParticleSystem_INTERNAL_CALL_Emit);
    RegisterInternalCall("VorelEngine.ParticleSystem::Internal_EmitOld", &ParticleSystem_Internal_EmitOld);
    RegisterInternalCall("VorelEngine.ParticleSystem::Internal_Emit", &ParticleSystem_Internal_Emit);
    RegisterInternalCall("VorelEngine.ParticleSystemRenderer::Internal_GetMeshCount", &ParticleSystemRenderer_Internal_GetMeshCount);
}
