#pragma once

#include <cstdint>

#include "Runtime/Animation/StateMachine/ControllerWorkspace.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Core/PlayableHandle.h"

class Animator;
class AnimationPlayable;
struct AnimationClipStateInfo;
struct StateMachineBehaviourVectorDescription;

// Behaviour message bits, as the state-machine outputs and the animator's masks use them.
enum StateMachineBehaviourMessage : uint32_t
{
    kStateEnterMessage = 1,
    kStateExitMessage = 2,
    kStateUpdateMessage = 4,
    kStateMoveMessage = 8,
    kStateIKMessage = 16,
    // kStateMachineEnterMessage = 32 and kStateMachineExitMessage = 64 (ControllerWorkspace.h)
};

// What a controller playable offers the dispatcher of its behaviour messages.
class IStateMachineBehaviourSender
{
public:
    // False once the controller lost its memory: dispatch and evaluation stop.
    virtual bool IsBound() const = 0;
    virtual bool HasBehaviours() const = 0;
    // Instance ids of this controller instance's behaviours.
    virtual const dynamic_array<InstanceID>& GetBehaviours() const = 0;
    // Which behaviours belong to which (state or state machine, layer); null without.
    virtual const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

// Turns a controller's state and state-machine reports into calls of the matching methods of the
// enabled behaviours of that state, with the arguments each method asks for.
class StateMachineMessageDispatcher final : public StateMachineBehaviourPlayer
{
public:
    explicit StateMachineMessageDispatcher(IStateMachineBehaviourSender* sender) : m_Sender(sender) {}

    bool CanContinue() const override;
    bool WantsStateMachineMessages() const override;
    void SendStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, uint32_t message) override;

    // True when some behaviour method ran without a managed exception.
    bool SendStateMessage(const AnimationClipStateInfo& state, int32_t layerIndex, uint32_t message);
    bool DispatchStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, uint32_t message);

    void SetAnimator(Animator* animator) { m_Animator = animator; }
    Animator* GetAnimator() const { return m_Animator; }
    // The controller playable handed to methods that take one.
    void SetPlayable(AnimationPlayable* playable) { m_Playable = playable; }

private:
    bool Dispatch(uint32_t keyID, int32_t layerIndex, void* const* arguments, int32_t argumentCount, uint32_t message, bool stateMessage);

    Animator* m_Animator = nullptr;
    AnimationPlayable* m_Playable = nullptr;
    IStateMachineBehaviourSender* m_Sender;
};

// The script-message slot of a behaviour message bit; -1 for any other value.
int32_t StateMachineMessageSlot(uint32_t message);

// Enters the seven behaviour messages into the script-message table with their signature checks.
void RegisterStateMachineBehaviourMessages();
