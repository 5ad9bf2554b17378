/*
 * Supplies the default behaviour of an animation node: passes, collectors and queries are handed
 * on to the effective inputs, so a subclass overrides only what it does differently. Two kinds of
 * change are tracked by flags. SetInput raises the topology flag, HasTopologyChanged looks for it
 * down the tree and RefreshBindings lowers it on the way down. MarkMemoryStale flags a node and
 * the root of its chain, NeedsMemoryUpdate reads the flags at the source, and
 * TraverseAnimationMemory then frees, allocates and clears them.
 */
#include "Runtime/Animation/Director/AnimationPlayable.h"

#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/HumanPose.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"

namespace
{
// Calls visit on every effective input in port order, skipping empty ports.
template<class Visit>
void ForEachAnimationInput(const Playable* playable, Visit visit)
{
    // The port handed to visit is the one on playable itself, even when the effective input lies
    // behind pass-through nodes; CollectEvents needs it to find the weight.
    const int32_t count = playable->GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* input = ResolveAnimationInput(playable, i))
            visit(*input, i);
}
}

const HumanPoseMask& EffectiveHumanMask(const EvaluationParams& params)
{
    // Built on the first call and kept for the whole run, so the fallback reference stays valid;
    // the other one lives only as long as the mask in params.
    static const HumanPoseMask full = FullHumanPoseMask();
    return params.m_HumanMask != nullptr ? *params.m_HumanMask : full;
}

void MarkMemoryStale(AnimationPlayable& playable)
{
    playable.m_MemoryStale = true;
    // The mark on the root lets a check at the source notice a stale node far below without a
    // walk. Where the chain branches there is no root and only the node's own flag is set. The
    // cast holds because a root other than the start is of output kind 0.
    Playable* root = FindMixChainRoot(&playable, 0);
    if (root != nullptr && root != &playable)
        static_cast<AnimationPlayable*>(root)->m_SubtreeNeedsReallocation = true;
}

Playable* FindMixChainRoot(Playable* playable, int32_t outputKind)
{
    Playable* node = playable;
    while (node != nullptr)
    {
        // A node feeding several outputs belongs to no single chain, and this holds for the
        // starting node too.
        if (node->GetOutputCount() > 1)
            return nullptr;
        Playable* parent = node->GetOutputCount() == 1 ? node->GetOutput(0) : nullptr;
        // Top of the graph. Nodes reached by climbing had their kind checked below, so this test
        // matters only for the starting node.
        if (parent == nullptr)
            return node->GetOutputKind() == outputKind ? node : nullptr;
        // The chain ends under a parent of another kind: a clip under mixer A under mixer B that
        // feeds a node of kind 1 gives B.
        if (parent->GetOutputKind() != outputKind)
            return node;
        node = parent;
    }
    return nullptr;
}

bool ConnectInternal(AnimationPlayable* source, AnimationPlayable* destination, int32_t sourcePort, int32_t destinationPort)
{
    const bool connected = PlayableGraph::Connect(source, sourcePort, destination, destinationPort);
    // Cleared after connecting, since SetInput raises the flag. It is lowered whatever raised it,
    // and also when the connection was refused.
    if (source != nullptr)
        source->m_TopologyChanged = false;
    if (destination != nullptr)
        destination->m_TopologyChanged = false;
    return connected;
}

void TraverseAnimationMemory(AnimationPlayable& playable, const EvaluationContext& context, AnimationMemoryTraversal traversal)
{
    const bool stale = playable.m_MemoryStale || !playable.m_MemoryAllocated;
    // Reallocate and update also reach nodes that hold no memory, so a FreeMemory override must
    // cope with having nothing to free.
    if (traversal == kReallocateAnimationMemory || traversal == kFreeAnimationMemory || (traversal == kUpdateAnimationMemory && stale))
        playable.FreeMemory();
    if (traversal == kAllocateAnimationMemory || traversal == kReallocateAnimationMemory || (traversal == kUpdateAnimationMemory && stale))
        playable.AllocateMemory(context);
    // The walk goes on below a node that is up to date, as a stale one may sit under it.
    ForEachAnimationInput(&playable, [&](AnimationPlayable& input, int32_t) { TraverseAnimationMemory(input, context, traversal); });
    playable.m_SubtreeNeedsReallocation = false;
}

void BindEvaluationContext(EvaluationContext& context, const ControllerBindingSet& set, const ValueArray* defaults)
{
    context.m_DefaultValues = defaults;
    // The context keeps the address, so the set must outlive its use. This and the defaults are
    // stored even when the set has no table.
    context.m_BindingSet = &set;
    const ClipBindingTable* table = set.table;
    if (table == nullptr)
        return;
    context.m_ValueLayout = table->values;
    context.m_ClipEntries = table->clips;
    context.m_ClipEntryCount = table->clipCount;
    context.m_DiscreteStride = table->discreteStride;
    // Two steps: the table's index finds the entry in the value list, and that entry's m_Index is
    // the float slot. A negative index leaves the context's slot as it was.
    if (table->gravityWeightIndex >= 0 && table->values != nullptr)
        context.m_GravitySlot = int32_t(table->values->m_ValueArray[table->gravityWeightIndex].m_Index);
}

bool NeedsMemoryUpdate(const AnimationPlayable& source)
{
    return source.m_MemoryStale || source.m_SubtreeNeedsReallocation || !source.m_MemoryAllocated;
}

ScriptingClassPtr AnimationManagedClass(uint32_t slot)
{
    return GetAnimationScriptingClasses().Class(slot);
}

AnimationPlayable::AnimationPlayable(int32_t outputKind)
    : Playable(outputKind)
    , m_Allocator(kMemAnimation)
{
}

bool AnimationPlayable::IsOfCoreType(ScriptingClassPtr klass) const
{
    const CoreScriptingClasses* classes = PeekCoreScriptingClasses();
    return klass != nullptr && classes != nullptr && klass == classes->Class(kCorePlayable);
}

bool AnimationPlayable::IsOfType(ScriptingClassPtr klass) const
{
    return IsOfCoreType(klass);
}

void AnimationPlayable::Destroy()
{
    // Done here and not in the destructor, where the virtual call would no longer reach a
    // subclass's override.
    FreeMemory();
    Playable::Destroy();
}

bool AnimationPlayable::SetInput(Playable* source, int32_t inputIndex, int32_t sourcePort)
{
    const bool connected = Playable::SetInput(source, inputIndex, sourcePort);
    m_TopologyChanged = true;
    return connected;
}

void AnimationPlayable::EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    // The inputs share one target in port order and no weight is applied; blending is left to
    // overrides such as the mixer's.
    ForEachAnimationInput(this, [&](AnimationPlayable& input, int32_t) { input.EvaluateMotionPass(context, params, target); });
}

void AnimationPlayable::EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    ForEachAnimationInput(this, [&](AnimationPlayable& input, int32_t) { input.EvaluatePosePass(context, params, target); });
}

void AnimationPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    ForEachAnimationInput(this, [&](AnimationPlayable& input, int32_t) { input.CollectClips(clips); });
}

void AnimationPlayable::RefreshBindings(const EvaluationContext& context, EvaluationBuffer* buffer)
{
    m_TopologyChanged = false;
    ForEachAnimationInput(this, [&](AnimationPlayable& input, int32_t) { input.RefreshBindings(context, buffer); });
}

void AnimationPlayable::CollectEvents(AnimationClipEventList& events, float weight)
{
    // Weights multiply on the way down: a weight of 0.5 through a port of 0.5 arrives as 0.25.
    // Inputs at weight 0 are still visited.
    ForEachAnimationInput(this, [&](AnimationPlayable& input, int32_t port) { input.CollectEvents(events, weight * GetInput(port).weight); });
}

void AnimationPlayable::CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    ForEachAnimationInput(this, [&](AnimationPlayable& input, int32_t) { input.CollectControllerPlayables(playables); });
}

void AnimationPlayable::CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& playables)
{
    ForEachAnimationInput(this, [&](AnimationPlayable& input, int32_t) { input.CollectClipPlayables(playables); });
}

void AnimationPlayable::RegisterUsers(UserList& users)
{
    ForEachAnimationInput(this, [&](AnimationPlayable& input, int32_t) { input.RegisterUsers(users); });
}

void AnimationPlayable::AllocateMemory(const EvaluationContext&)
{
    // An override has to leave both flags like this, or the update traversal reallocates the node
    // each time it runs.
    m_MemoryAllocated = true;
    m_MemoryStale = false;
}

void AnimationPlayable::FreeMemory()
{
    m_MemoryAllocated = false;
}

bool AnimationPlayable::HasTopologyChanged() const
{
    if (m_TopologyChanged)
        return true;
    bool changed = false;
    // Once a change is found, the short circuit spares the remaining inputs their walk.
    ForEachAnimationInput(this, [&](AnimationPlayable& input, int32_t) { changed = changed || input.HasTopologyChanged(); });
    return changed;
}

bool AnimationPlayable::QueryInputFlag() const
{
    bool flag = false;
    ForEachAnimationInput(this, [&](AnimationPlayable& input, int32_t) { flag = flag || input.QueryInputFlag(); });
    return flag;
}
