#pragma once

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"

// One replacement: where the base controller plays m_OriginalClip, play m_OverrideClip.
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

// A controller that plays another controller (its base) with some of the base's clips replaced.
// Every query goes to the base except the clip list, which the override table rewrites, and the
// binding set, built here from the rewritten list. It is linked into the base's users, and passes
// every change of the base or of a clip on to its own users.
class AnimatorOverrideController : public RuntimeAnimatorController
{
    DECLARE_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
public:
    explicit AnimatorOverrideController(MemLabelId label);
    ~AnimatorOverrideController() override;

    // After the name: "m_Controller" and "m_Clips" (aligned after).
    DECLARE_OBJECT_SERIALIZE()

    static void InitializeClass();

    // Links to the base, tells the users, and builds the binding set when there is none.
    void AwakeFromLoad(int32_t mode) override;
    // Unlinks from the base, then tells the users.
    void CleanupBeforeDestroy() override;

    ControllerConstant* GetControllerConstant(int32_t request) override;
    // Built on first use after every change.
    const ControllerBindingSet* GetBindingSet() override;
    // The base's clips with the replacements applied, in the base's order. A replacement whose
    // clip no longer exists falls back to the replaced clip.
    const AnimationClipVector& GetAnimationClips() override;
    core::string StringFromID(uint32_t id) const override;
    const StateMachineBehaviourVector* GetStateMachineBehaviours() const override;
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override;
    bool GetMultiThreadedStateMachine() const override;
    AnimationClipOverrideVector* GetOverrideTable() override { return &m_Clips; }
    // Per distinct base clip (ascending ids): the replacement of the first table entry for it,
    // whether or not that clip still exists, else 0.
    AnimationClipVector GetDependencyClips() override;

    // Drops the caches and the binding set, then builds the set from the effective clips when the
    // base has a constant. Without one no set is built and the table is kept, so the
    // replacements survive a base that is missing for now.
    void BuildBindingSet();
    // Drops both clip caches and the binding set.
    void ClearCaches();

    // For builders: the base, set before the controller is awoken.
    void SetController(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }
    PPtr<RuntimeAnimatorController> GetController() const { return m_Controller; }

private:
    RuntimeAnimatorController* GetBase() const { return m_Controller; }
    const dynamic_array<InstanceID>& GetBaseClipCache();

    PPtr<RuntimeAnimatorController> m_Controller;
    AnimationClipOverrideVector m_Clips;
    ControllerBindingSet* m_BindingSet = nullptr;
    anvora::memory::HeapAllocator m_BindingSetAllocator;
    UserListNode m_BaseUser;                      // links this controller into the base's users
    dynamic_array<InstanceID> m_BaseClipCache;    // the base's clips, ascending, without repeats
    AnimationClipVector m_EffectiveClipCache;     // the base's clips with the replacements
};

void RegisterAnimatorOverrideControllerType();
