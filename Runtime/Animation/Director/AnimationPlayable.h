#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Core/Playable.h"

class AnimationClip;
class AnimationClipPlayable;
class Animator;
class Object;
class UserList;
struct AvatarConstant;
struct ClipBindingIndices;
struct ControllerBindingSet;
struct EvaluationBuffer;
struct HumanPoseMask;
struct SkeletonValueIndex;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

// What the animator binds once per rebinding and every pass reads.
struct EvaluationContext
{
    int32_t m_BindingVersion = 1;                          // never 0 or -1
    const ValueArrayConstant* m_ValueLayout = nullptr;
    const ValueArray* m_DefaultValues = nullptr;           // the bound properties when nothing animates them
    const ControllerBindingSet* m_BindingSet = nullptr;
    const AvatarConstant* m_Avatar = nullptr;              // null without an avatar
    Animator* m_Animator = nullptr;                        // the animator bound; behaviour messages name it
    const SkeletonValueIndex* m_TransformSlots = nullptr;  // one per skeleton node
    uint32_t m_TransformSlotCount = 0;
    const ClipBindingIndices* m_ClipEntries = nullptr;     // one per bound clip
    uint32_t m_ClipEntryCount = 0;
    int32_t m_GravitySlot = -1;                            // float slot of "GravityWeight"
    int32_t m_DiscreteStride = -1;                         // bytes per entry of a discrete int table; -1 unbound
    int32_t m_RootPositionSlot = -1;
    int32_t m_RootRotationSlot = -1;
    int32_t m_RootScaleSlot = -1;
    bool m_RootBound = false;                              // some root slot is bound
    bool m_EntryCurveCounts = false;                       // clips sample only their entry's curve count
    bool m_RootMotion = false;
    bool m_Humanoid = false;
    bool m_SinglePose = false;
};

// Points the context at the set's value layout, clip entries, gravity slot and discrete stride,
// with defaults as the values of unanimated slots; the other members are left as they are.
void BindEvaluationContext(EvaluationContext& context, const ControllerBindingSet& set, const ValueArray* defaults);

// The animator's settings of one pass.
struct AnimatorPassSettings
{
    int32_t m_RootMotionNodeIndex = -1;
    float m_ReferenceNormalizedTime = 0.0f;
    bool m_KeepMotionScaled = false;
    bool m_PassWideInput = false;
};

// One pass of one animator; mixers hand their inputs a copy with their own changes.
struct EvaluationParams
{
    bool m_ExtraValues = false;                        // the motion pass also produces the requested floats
    const ValueArrayMask* m_RequestedMask = nullptr;   // null requests every slot
    const AnimatorPassSettings* m_Settings = nullptr;
    bool m_Additive = false;                           // deltas, no default fill
    const HumanPoseMask* m_HumanMask = nullptr;        // null: the full mask
    const ValueArray* m_DefaultOverride = nullptr;     // instead of the context's defaults when set
    const ValueArray* m_UnderlyingValues = nullptr;    // the layers below; null for none
    int32_t m_AnimatorWords[2] = {0, 0};               // passed through unchanged
};

// The params' human mask, the full mask when they name none.
const HumanPoseMask& EffectiveHumanMask(const EvaluationParams& params);

struct EvaluationTarget
{
    EvaluationBuffer* m_Buffer = nullptr;
    uint8_t m_Flags = 0;   // the leaves OR their IK-on-feet byte into it
};

// The state a clip plays in, as the state machine last set it; handed on with the clip's events.
struct AnimationClipStateInfo
{
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    float m_NormalizedTime = 0.0f;
    float m_DurationScale = 0.0f;
    float m_Speed = 0.0f;              // the state's own speed
    float m_SpeedMultiplier = 0.0f;    // the state's speed-parameter value
    uint32_t m_TagID = 0;
    uint32_t m_Loop = 0;
};

// One clip's event range since the previous frame, gathered for the animator to fire.
struct AnimationClipEventInfo
{
    AnimationClip* m_Clip = nullptr;
    float m_CurrentTime = 0.0f;
    float m_PreviousTime = 0.0f;
    AnimationClipStateInfo m_State;
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;
    float m_EffectiveSpeed = 0.0f;
    bool m_EndInclusive = true;
};

typedef dynamic_array<AnimationClipEventInfo> AnimationClipEventList;

// A node of a playable graph that produces animation. The passes walk effective inputs: a source
// of output kind 0 is itself the input, any other source is passed through to its own input at
// the port it feeds from. Evaluation memory is per playable and sized from the context.
class AnimationPlayable : public Playable
{
public:
    explicit AnimationPlayable(int32_t outputKind = 0);
    ~AnimationPlayable() override = default;

    bool IsOfType(ScriptingClassPtr klass) const override;
    void Destroy() override;
    // The connection, then topology changed, whatever the core answered.
    bool SetInput(Playable* source, int32_t inputIndex, int32_t sourcePort) override;

    void SetupMemory(const EvaluationContext& context) { AllocateMemory(context); }
    virtual void EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target);
    virtual void EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target);
    virtual void CollectClips(dynamic_array<AnimationClip*>& clips);
    virtual void RefreshBindings(const EvaluationContext& context, EvaluationBuffer* buffer);
    virtual void CollectEvents(AnimationClipEventList& events, float weight);
    virtual void CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables);
    virtual void CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& playables);
    virtual void RegisterUsers(UserList& users);
    virtual void AllocateMemory(const EvaluationContext& context);
    virtual void FreeMemory();
    virtual Object* GetSourceAsset() { return nullptr; }
    virtual void SetEventWeight(float) {}

    // Own topology flag or any effective input's.
    bool HasTopologyChanged() const;
    bool QueryInputFlag() const;

    bool m_TopologyChanged = false;
    bool m_RefreshBindings = false;            // the next evaluation refreshes the bindings first
    bool m_MemoryStale = false;
    bool m_SubtreeNeedsReallocation = false;   // set on the root of a mix chain
    bool m_MemoryAllocated = false;
    uint32_t m_Name = 0;                       // interned name id; 0 for none

protected:
    // The core's type test: the plain playable class.
    bool IsOfCoreType(ScriptingClassPtr klass) const;
    anvora::memory::HeapAllocator m_Allocator;
};

// The playable as T when it is one, else null. For the final playable classes the passes test
// on every frame: an exact type test is far cheaper than a cast search.
template<class T>
T* AnimationPlayableAs(Playable* playable)
{
    static_assert(std::is_final_v<T>, "only a class without subclasses is known by its exact type");
    return playable != nullptr && typeid(*playable) == typeid(T) ? static_cast<T*>(playable) : nullptr;
}

// The animator's walks over the evaluation memory of a graph: each visits a node, then its
// effective inputs in port order, then clears the node's subtree flag. Update reallocates only
// nodes whose memory is stale or not allocated.
enum AnimationMemoryTraversal
{
    kAllocateAnimationMemory,
    kReallocateAnimationMemory,
    kFreeAnimationMemory,
    kUpdateAnimationMemory,
};
void TraverseAnimationMemory(AnimationPlayable& playable, const EvaluationContext& context, AnimationMemoryTraversal traversal);
// Whether a pass from this source must run the update traversal first.
bool NeedsMemoryUpdate(const AnimationPlayable& source);

// The effective input behind port index of playable, or null. Inline: the passes resolve every
// input of every mixer each frame, and the port is nearly always an animation playable itself.
inline AnimationPlayable* ResolveAnimationInput(const Playable* playable, int32_t index)
{
    while (playable != nullptr && index >= 0 && index < playable->GetInputCount())
    {
        const PlayableInput& port = playable->GetInput(index);
        if (port.source == nullptr)
            return nullptr;
        if (port.source->GetOutputKind() == 0)
            return static_cast<AnimationPlayable*>(port.source);
        playable = port.source;
        index = port.sourcePort;
    }
    return nullptr;
}
void MarkMemoryStale(AnimationPlayable& playable);
// The root of the chain of nodes of the given output kind above playable; null where a node has
// more than one output.
Playable* FindMixChainRoot(Playable* playable, int32_t outputKind);
// Wires a sub-graph a playable builds itself without reporting a topology change on either end.
bool ConnectInternal(AnimationPlayable* source, AnimationPlayable* destination, int32_t sourcePort, int32_t destinationPort);
// The managed class in the given slot of the animation module's class table.
ScriptingClassPtr AnimationManagedClass(uint32_t slot);
