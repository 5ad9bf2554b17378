/*
 * Describes two classes of the animation module to the managed runtime: an abstract scriptable
 * object with seven state and state-machine callbacks, and a sealed attribute. It only registers
 * them and runs no callback itself.
 */
#include "managed/engine-api/animation/StateMachineBehaviour.h"

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

using VorelEngine::StateMachineBehaviour;

ORVANE_CLASS(StateMachineBehaviour, "VorelEngine", "StateMachineBehaviour", kAnimationModule, VorelEngine::ScriptableObject)
{
    // Being abstract, the class serves only as a base; instances are made from its subclasses.
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract);
    ORVANE_METHOD("OnStateEnter", &StateMachineBehaviour::OnStateEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateExit", &StateMachineBehaviour::OnStateExit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateUpdate", &StateMachineBehaviour::OnStateUpdate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateMove", &StateMachineBehaviour::OnStateMove, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateIK", &StateMachineBehaviour::OnStateIK, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateMachineEnter", &StateMachineBehaviour::OnStateMachineEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateMachineExit", &StateMachineBehaviour::OnStateMachineExit, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::SharedBetweenAnimatorsAttribute, "VorelEngine", "SharedBetweenAnimatorsAttribute", kAnimationModule, System::Attribute)
{
    // Only a constructor is described, with no fields, so the attribute works as a plain marker: a
    // class either carries it or does not.
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD(".ctor", &VorelEngine::SharedBetweenAnimatorsAttribute::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
