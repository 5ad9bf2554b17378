#pragma once
// Script behaviours that an animator controller attaches to its states. The engine calls a
// subclass's "OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove" and "OnStateIK" with
// (Animator, AnimatorStateInfo, int layer) or, when the method takes one more parameter, the
// controller playable besides; the methods declared here do nothing and are never called.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/animation/AnimationEvent.h"
#include "managed/engine-api/animation/AnimationPlayables.h"
#include "managed/engine-api/animation/Animator.h"

namespace VorelEngine
{
struct StateMachineBehaviour : ScriptableObject
{
    void OnStateEnter(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateExit(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateMove(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateIK(Animator*, AnimatorStateInfo, int32_t) {}
    // The state machine's full path hash in place of the state info.
    void OnStateMachineEnter(Animator*, int32_t) {}
    void OnStateMachineExit(Animator*, int32_t) {}
};

// A behaviour class carrying this is used by every animator as it is; any other is cloned for
// each animator that plays its controller.
struct SharedBetweenAnimatorsAttribute : System::Attribute
{
    void ctor() {}
};
}
