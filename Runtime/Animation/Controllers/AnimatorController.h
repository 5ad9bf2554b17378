#pragma once

#include "Runtime/Animation/Bindings/TOSMap.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourVectorDescription.h"

// The state machines, parameters and layers an animator plays: one ControllerConstant blob in
// the controller's own blob allocator, the names behind the blob's ids, the clips its states play
// and the behaviour scripts of its states. Awake builds, in the same allocator, the clip bindings
// every animator playing it shares. Blob, names, binding set and behaviour tables are read-only
// after load.
class AnimatorController : public RuntimeAnimatorController
{
    DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
public:
    explicit AnimatorController(MemLabelId label);
    ~AnimatorController() override;

    // Version 5, after the name: "m_ControllerSize", "m_Controller", "m_TOS", "m_AnimationClips",
    // "m_StateMachineBehaviourVectorDescription", "m_StateMachineBehaviours" and
    // "m_MultiThreadedStateMachine". A missing constant is made empty first, on read and write.
    DECLARE_OBJECT_SERIALIZE()

    static void InitializeClass();

    // Builds the binding set once, when there is a constant, after linking to the clips.
    void AwakeFromLoad(int32_t mode) override;
    // Back to the empty state (the name stays), then tells the users.
    void CleanupBeforeDestroy() override;

    ControllerConstant* GetControllerConstant(int32_t request) override;
    const ControllerBindingSet* GetBindingSet() override { return m_BindingSet; }
    const AnimationClipVector& GetAnimationClips() override;
    core::string StringFromID(uint32_t id) const override;
    const StateMachineBehaviourVector* GetStateMachineBehaviours() const override { return &m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override { return &m_StateMachineBehaviourVectorDescription; }
    bool GetMultiThreadedStateMachine() const override { return m_MultiThreadedStateMachine; }

    // For builders: the constant, which must live in GetAllocator(), with its blob size, and the
    // tables to fill before the controller is awoken or written.
    void SetControllerConstant(ControllerConstant* constant, uint32_t blobSize) { m_Controller = constant; m_ControllerSize = blobSize; }
    anvora::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    TOSMap& GetMutableTOS() { return m_TOS; }
    const TOSMap& GetTOS() const { return m_TOS; }
    AnimationClipVector& GetMutableAnimationClips() { return m_AnimationClips; }
    StateMachineBehaviourVector& GetMutableStateMachineBehaviours() { return m_StateMachineBehaviours; }
    StateMachineBehaviourVectorDescription& GetMutableStateMachineBehaviourVectorDescription() { return m_StateMachineBehaviourVectorDescription; }
    void SetMultiThreadedStateMachine(bool value) { m_MultiThreadedStateMachine = value; }

private:
    AnimationClipVector m_AnimationClips { kMemDynamicArray };
    anvora::memory::ChainedAllocator m_Allocator;   // the constant and the binding set
    ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    ControllerBindingSet* m_BindingSet = nullptr;   // null until awake, and without a constant
    TOSMap m_TOS;
    bool m_MultiThreadedStateMachine = true;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    StateMachineBehaviourVector m_StateMachineBehaviours { kMemDynamicArray };
};

void RegisterAnimatorControllerType();
