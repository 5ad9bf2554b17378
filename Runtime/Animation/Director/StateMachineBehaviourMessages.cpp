/*
 * Connects the state machine of a controller to script methods on its behaviours. Registration
 * enters seven messages into the script-message table, each with a check that finds and verifies
 * the method for a class. At run time a state or state-machine report is packed into an argument
 * array, and Dispatch looks up the behaviours for that path and layer, maps the message bit to its
 * slot and invokes the method found there. Callbacks can destroy the playable or unbind the
 * controller, so Dispatch tests both again before each behaviour.
 */
#include "Runtime/Animation/Director/StateMachineBehaviourMessages.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourVectorDescription.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"

namespace
{
// Script-message slots of the seven messages, in bit order.
constexpr int32_t kFirstBehaviourMessageSlot = 20;
// The order is fixed by the message bits: entry i belongs to bit i and to slot 20 + i, so
// OnStateIK, entry 4, answers to message 16.
const char* const kBehaviourMessageNames[] = {
    "OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK", "OnStateMachineEnter", "OnStateMachineExit",
};
// The first five names are the state messages; the two after them go to state machines and have a
// different signature.
constexpr int32_t kStateMessageCount = 5;
// Arguments the engine always hands over; a method may take the controller playable besides.
constexpr int32_t kStateMessageArguments = 3;
// Animator and path hash; unlike state messages, these don't hand the layer to the method.
constexpr int32_t kStateMachineMessageArguments = 2;

ScriptingClassPtr AnimationClass(uint32_t slot)
{
    return GetAnimationScriptingClasses().Class(slot);
}

// The method of the behaviour's own classes; StateMachineBehaviour's own methods never count.
ScriptingMethodPtr FindBehaviourMethod(ScriptingMethodPtr method, ScriptingClassPtr klass)
{
    if (method == nullptr || klass == nullptr)
        return nullptr;
    return FindScriptingMethodBelowClass(GetScriptingMethodName(method), klass, AnimationClass(kStateMachineBehaviourSlot));
}

// Swaps the method found for the one below StateMachineBehaviour, then compares its parameters
// with the list for its kind of message. Null means that the class doesn't take part in this
// message.
ScriptingMethodPtr CheckBehaviourMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* object, bool stateMessage)
{
    method = FindBehaviourMethod(method, klass);
    if (method == nullptr)
        return nullptr;
    const ScriptingClassPtr animator = AnimationClass(kAnimatorSlot);
    const ScriptingClassPtr playable = AnimationClass(kAnimatorControllerPlayableSlot);
    const ScriptingClassPtr int32 = GetCommonScriptingClasses().int32;
    const int32_t count = GetScriptingMethodParameterCount(method);
    if (stateMessage && (count == 3 || count == 4))
    {
        // The optional playable stands last, so one array serves both lengths: count is 3 without
        // it and 4 with it.
        const ScriptingClassPtr expected[4] = {animator, AnimationClass(kAnimatorStateInfoSlot), int32, playable};
        return CheckScriptMethodSignature(method, klass, expected, count, object) ? method : nullptr;
    }
    if (!stateMessage && (count == 2 || count == 3))
    {
        const ScriptingClassPtr expected[3] = {animator, int32, playable};
        return CheckScriptMethodSignature(method, klass, expected, count, object) ? method : nullptr;
    }
    return method;
}

ScriptingMethodPtr CheckStateMessageMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* object)
{
    return CheckBehaviourMethod(method, klass, object, true);
}

ScriptingMethodPtr CheckStateMachineMessageMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* object)
{
    return CheckBehaviourMethod(method, klass, object, false);
}

// The managed instance is required because Dispatch invokes the method on it.
bool IsEnabledBehaviour(const MonoBehaviour& behaviour)
{
    return behaviour.GetEnabled() && behaviour.GetInstance() != nullptr && !behaviour.IsBeingDestroyed();
}
}

// Accepts exactly one bit: 4 is 1 << 2 and gives slot 22, 64 gives 26, while a combination such as
// 3 matches no bit and gives -1.
int32_t StateMachineMessageSlot(uint32_t message)
{
    for (int32_t bit = 0; bit < 7; ++bit)
        if (message == (1u << bit))
            return kFirstBehaviourMessageSlot + bit;
    return -1;
}

void RegisterStateMachineBehaviourMessages()
{
    // Indices 0 to 4 get the state check, 5 and 6 the state-machine check.
    for (int32_t i = 0; i < 7; ++i)
        RegisterScriptMessage(kFirstBehaviourMessageSlot + i, i < kStateMessageCount ? CheckStateMessageMethod : CheckStateMachineMessageMethod, kBehaviourMessageNames[i]);
}

bool StateMachineMessageDispatcher::CanContinue() const
{
    return m_Sender != nullptr && m_Sender->IsBound();
}

bool StateMachineMessageDispatcher::WantsStateMachineMessages() const
{
    return m_Sender != nullptr && m_Sender->HasBehaviours();
}

// The interface has no result to return, so whether a method ran is dropped here;
// DispatchStateMachineMessage reports it.
void StateMachineMessageDispatcher::SendStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, uint32_t message)
{
    DispatchStateMachineMessage(fullPathID, layerIndex, message);
}

bool StateMachineMessageDispatcher::SendStateMessage(const AnimationClipStateInfo& state, int32_t layerIndex, uint32_t message)
{
    ScriptingObjectPtr animator = m_Animator != nullptr ? GetOrCreateScriptingWrapper(m_Animator) : nullptr;
    // The argument array takes non-const pointers, hence the local copies. They stay alive until
    // Dispatch returns, which is as long as the array is used.
    AnimationClipStateInfo info = state;
    int32_t layer = layerIndex;
    void* arguments[] = {animator, &info, &layer};
    return Dispatch(state.m_FullPathID, layerIndex, arguments, kStateMessageArguments, message, true);
}

bool StateMachineMessageDispatcher::DispatchStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, uint32_t message)
{
    ScriptingObjectPtr animator = m_Animator != nullptr ? GetOrCreateScriptingWrapper(m_Animator) : nullptr;
    // Methods take the hash as a signed int, so the bits are kept but large values turn negative:
    // 0x80000001 arrives as -2147483647. The unsigned form still serves as the lookup key.
    int32_t path = int32_t(fullPathID);
    void* arguments[] = {animator, &path};
    return Dispatch(fullPathID, layerIndex, arguments, kStateMachineMessageArguments, message, false);
}

// Walks the slice of behaviour indices that belongs to the key and layer. Expects the animator
// object in arguments[0]; what the later entries point to depends on stateMessage. The result is
// true once a single method has run without an exception.
bool StateMachineMessageDispatcher::Dispatch(uint32_t keyID, int32_t layerIndex, void* const* arguments, int32_t argumentCount, uint32_t message, bool stateMessage)
{
    if (m_Sender == nullptr)
        return false;
    const StateMachineBehaviourVectorDescription* ranges = m_Sender->GetBehaviourRanges();
    const StateRange* range = ranges != nullptr ? ranges->FindRange(keyID, layerIndex) : nullptr;
    if (range == nullptr)
        return false;
    bool ran = false;
    HPlayable handle = m_Playable != nullptr ? m_Playable->GetHandle() : HPlayable();
    // Kept on the stack: a callback that destroys the playable takes this dispatcher with it.
    const bool ownedByPlayable = m_Playable != nullptr;
    // A range with start 3 and count 2 visits entries 3 and 4.
    const size_t end = size_t(range->m_StartIndex) + range->m_Count;
    for (size_t i = range->m_StartIndex; i < end; ++i)
    {
        // The handle has to be tested first: if the playable is gone, this dispatcher is gone too,
        // and the short circuit keeps m_Sender from being read. Without a playable only the sender
        // decides.
        if ((ownedByPlayable && !handle.IsValid()) || !m_Sender->IsBound())
            break;
        // The lists are read again at every step: a callback may have rebuilt them.
        const dynamic_array<InstanceID>& behaviours = m_Sender->GetBehaviours();
        // Past the end of the index list all later entries are missing as well, so the loop stops;
        // a position outside the behaviour list costs only that one entry.
        if (i >= ranges->m_StateMachineBehaviourIndices.size())
            break;
        const uint32_t position = ranges->m_StateMachineBehaviourIndices[i];
        if (position >= behaviours.size())
            continue;
        Object* object = Object::IDToPointer(behaviours[position]);
        // The type test is what makes the static_cast below valid, as an instance id alone doesn't
        // say what kind of object it names.
        if (object == nullptr || !object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
        if (!IsEnabledBehaviour(behaviour))
            continue;
        const int32_t slot = StateMachineMessageSlot(message);
        // A slot of -1 must not reach GetMethod. The warning is repeated for each enabled
        // behaviour in the range.
        if (slot < 0)
        {
            LogFormatted(kLogModeScriptingWarning, m_Animator != nullptr ? m_Animator->GetInstanceID() : 0, __LINE__, "Unknow Message ID: %x", message);
            continue;
        }
        ScriptingMethodPtr method = behaviour.GetMethod(slot);
        if (method == nullptr)
            continue;
        ScriptingInvocation invocation(behaviour.GetInstance(), method);
        invocation.arguments.AddObject(static_cast<ScriptingObjectPtr>(arguments[0]));
        // Must match the way the senders pack the array: state messages carry the state info and
        // the layer, state-machine messages only the path.
        if (stateMessage)
        {
            invocation.arguments.AddStruct(arguments[1]);
            invocation.arguments.AddInt(*static_cast<const int32_t*>(arguments[2]));
        }
        else
        {
            invocation.arguments.AddInt(*static_cast<const int32_t*>(arguments[1]));
        }
        // One parameter more than the engine's own arguments means that the method asks for the
        // playable: 4 for a state message, 3 for a state machine. Without a playable it receives a
        // default handle.
        if (GetScriptingMethodParameterCount(method) == argumentCount + 1)
            invocation.arguments.AddStruct(&handle);
        invocation.contextInstanceID = behaviour.GetInstanceID();
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // Once true it stays true; an exception in one behaviour neither clears it nor stops the
        // ones that follow.
        ran = ran || exception == nullptr;
    }
    return ran;
}
