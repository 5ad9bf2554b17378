#include "Runtime/Animation/Constraints/ConstraintManager.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Modules/XR/StaticServiceHolder.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Animation/Constraints/ConstraintBehaviour.h"
#include "Runtime/Animation/Constraints/ConstraintJob.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
typedef std::unordered_set<ConstraintBehaviour*, std::hash<ConstraintBehaviour*>, std::equal_to<ConstraintBehaviour*>, stl_allocator<ConstraintBehaviour*, kMemTempAlloc>> ConstraintSet;
template<class Key, class Value>
using TempMap = std::unordered_map<Key, Value, std::hash<Key>, std::equal_to<Key>, stl_allocator<std::pair<const Key, Value>, kMemTempAlloc>>;

struct OrderedConstraint
{
    int32_t order;
    ConstraintBehaviour* constraint;
};

struct ConstraintGroup
{
    int32_t order;
    dynamic_array<ConstraintBehaviour*> constraints { kMemTempAlloc };
};

StaticServiceHolder<ConstraintManager> s_Manager(kMemAnimation, 0);

void ConstraintManagerUpdateStep()
{
    if (ConstraintManager* manager = s_Manager.TryGet())
        manager->Update();
}

ConstraintBehaviour* AsUsableConstraint(Component& component)
{
    return IsUsableConstraint(component) ? static_cast<ConstraintBehaviour*>(&component) : nullptr;
}

void InsertUsableConstraints(GameObject& gameObject, ConstraintSet& set)
{
    if (!gameObject.IsActive())
        return;
    for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (ConstraintBehaviour* constraint = AsUsableConstraint(gameObject.GetComponentAtIndex(i)))
            set.insert(constraint);
}

void CollectConstraintsInSubtree(GameObject& gameObject, ConstraintSet& set)
{
    InsertUsableConstraints(gameObject, set);
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    for (uint32_t i = 0; i < transform->GetChildCount(); ++i)
        if (Transform* child = transform->GetChild(int32_t(i)); child != nullptr && child->GetGameObjectPtr() != nullptr)
            CollectConstraintsInSubtree(child->GetGameObject(), set);
}

void CollectConstraintsInAncestors(GameObject& gameObject, ConstraintSet& set)
{
    for (GameObject* level = &gameObject; level != nullptr;)
    {
        InsertUsableConstraints(*level, set);
        Transform* transform = level->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        level = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
}

// The constraints that move the constraint's sources, and theirs in turn; stops at constraints
// already found, so cycles end.
void CollectConstraintDependencies(ConstraintBehaviour& constraint, ConstraintSet& result)
{
    for (const ConstraintSource& source : constraint.GetConstraintSources())
    {
        Transform* transform = source.sourceTransform;
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            continue;
        ConstraintSet movers;
        CollectConstraintsInAncestors(transform->GetGameObject(), movers);
        for (ConstraintBehaviour* mover : movers)
            if (result.insert(mover).second)
                CollectConstraintDependencies(*mover, result);
    }
}

// Orders the usable constraints of the active lists and cuts them into groups, largest order first.
dynamic_array<ConstraintGroup> OrderIntoGroups(dynamic_array<OrderedConstraint>& entries)
{
    // Among constraints of one game object, the earlier in the list goes first.
    TempMap<GameObject*, int32_t> perObject;
    for (size_t i = entries.size(); i-- > 0;)
        entries[i].order = ++perObject[entries[i].constraint->GetGameObjectPtr()];

    // A constraint goes before those below it in the hierarchy.
    dynamic_array<int32_t> saved(kMemTempAlloc);
    saved.resize_uninitialized(entries.size());
    ConstraintSet below;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        GameObject* own = entries[i].constraint->GetGameObjectPtr();
        below.clear();
        CollectConstraintsInSubtree(*own, below);
        for (ConstraintBehaviour* constraint : below)
            if (constraint->GetGameObjectPtr() != own)
                ++entries[i].order;
        saved[i] = entries[i].order;
    }

    // A constraint that moves another's sources goes before it.
    TempMap<ConstraintBehaviour*, size_t> indexOf;
    for (size_t i = 0; i < entries.size(); ++i)
        indexOf[entries[i].constraint] = i;
    ConstraintSet movers;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        movers.clear();
        CollectConstraintDependencies(*entries[i].constraint, movers);
        for (ConstraintBehaviour* mover : movers)
            if (auto found = indexOf.find(mover); found != indexOf.end())
                entries[found->second].order += saved[i];
    }

    std::sort(entries.begin(), entries.end(), [](const OrderedConstraint& a, const OrderedConstraint& b) { return a.order > b.order; });
    dynamic_array<ConstraintGroup> groups(kMemTempAlloc);
    for (const OrderedConstraint& entry : entries)
    {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const ConstraintGroup& g) { return g.order == entry.order; });
        if (group == groups.end())
        {
            groups.emplace_back();
            group = groups.end() - 1;
            group->order = entry.order;
        }
        group->constraints.push_back(entry.constraint);
    }
    return groups;
}

void WriteBack(const ConstraintJobBatch& batch)
{
    for (size_t i = 0; i < batch.records.size(); ++i)
    {
        const int32_t flags = batch.flags[i];
        const TransformAccess& target = batch.records[i].target;
        if (flags == 0 || target.hierarchy == nullptr)
            continue;
        const TransformTRS& current = target.hierarchy->localTransforms[target.index];
        const ConstraintResult& result = batch.results[i];
        const Float4 position = (flags & kConstraintWrotePosition) != 0 ? result.position : current.position;
        const Float4 rotation = (flags & kConstraintWroteRotation) != 0 ? result.rotation : current.rotation;
        const Float4 scale = (flags & kConstraintWroteScale) != 0 ? result.scale : current.scale;
        if (SetLocalTRSAndMarkChanged(*target.hierarchy, target.index, position, rotation, scale))
            TransformChangeDispatch::QueueChangedHierarchy(*target.hierarchy);
    }
}

// The source lists of one group's records, carved out of four blocks instead of four
// allocations per record.
struct SourceStorage
{
    explicit SourceStorage(size_t count)
    {
        accesses.resize_uninitialized(count);
        weights.resize_uninitialized(count);
        translationOffsets.resize_uninitialized(count);
        rotationOffsets.resize_uninitialized(count);
    }

    void Lend(ConstraintJobRecord& record, size_t first, size_t count)
    {
        record.sources.assign_external(accesses.data() + first, count);
        record.sourceWeights.assign_external(weights.data() + first, count);
        record.sourceTranslationOffsets.assign_external(translationOffsets.data() + first, count);
        record.sourceRotationOffsets.assign_external(rotationOffsets.data() + first, count);
        record.sources.resize_uninitialized(0);
        record.sourceWeights.resize_uninitialized(0);
        record.sourceTranslationOffsets.resize_uninitialized(0);
        record.sourceRotationOffsets.resize_uninitialized(0);
    }

    dynamic_array<TransformAccess> accesses { kMemDynamicArray };
    dynamic_array<float> weights { kMemDynamicArray };
    dynamic_array<Vector3f> translationOffsets { kMemDynamicArray };
    dynamic_array<Vector3f> rotationOffsets { kMemDynamicArray };
};

void EvaluateGroup(const ConstraintGroup& group, JobFence& fence)
{
    const size_t count = group.constraints.size();
    size_t sourceCount = 0;
    for (ConstraintBehaviour* constraint : group.constraints)
        sourceCount += constraint->GetConstraintSources().size();
    SourceStorage storage(sourceCount);
    ConstraintJobBatch batch;
    // A constraint of no known kind keeps a record of kind 0, which the job leaves unwritten.
    batch.records.resize_initialized(count);
    for (size_t i = 0, first = 0; i < count; ++i)
    {
        const size_t sources = group.constraints[i]->GetConstraintSources().size();
        storage.Lend(batch.records[i], first, sources);
        first += sources;
        BuildConstraintJobRecord(*group.constraints[i], batch.records[i]);
    }
    batch.results.resize_initialized(count, ConstraintResult());
    batch.flags.resize_initialized(count, 0);
    const int32_t jobs = SplitWorkIntoRanges(batch.ranges, int32_t(count), 1);
    ScheduleParallelJob(fence, EvaluateConstraintsJob, &batch, jobs, nullptr, kJobSchedulePublishNow);
    if (fence.group != nullptr)
        CompleteJobFence(fence);
    WriteBack(batch);
}
}

ConstraintManager::ConstraintManager()
{
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepConstraintManagerUpdate] = ConstraintManagerUpdateStep;
}

ConstraintManager::~ConstraintManager()
{
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepConstraintManagerUpdate];
    if (step == ConstraintManagerUpdateStep)
        step = nullptr;
}

void ConstraintManager::Update()
{
    IntegrateLists();
    dynamic_array<OrderedConstraint> entries(kMemTempAlloc);
    ForEachActive([&entries](Behaviour* behaviour) {
        if (ConstraintBehaviour* constraint = AsUsableConstraint(*behaviour))
            entries.push_back(OrderedConstraint { 0, constraint });
    });
    if (entries.empty())
        return;
    const dynamic_array<ConstraintGroup> groups = OrderIntoGroups(entries);
    // Each group sees what the groups before it wrote.
    for (const ConstraintGroup& group : groups)
        EvaluateGroup(group, m_Fence);
}

ConstraintManager& GetConstraintManager()
{
    return s_Manager.Get();
}

ConstraintManager* GetConstraintManagerIfExists()
{
    return s_Manager.TryGet();
}

bool IsUsableConstraint(Component& component)
{
    if (!component.IsDerivedFrom(&ConstraintBehaviour::s_TypeRecord))
        return false;
    ConstraintBehaviour& constraint = static_cast<ConstraintBehaviour&>(component);
    return constraint.IsConstraintActive() && !constraint.GetConstraintSources().empty();
}

bool SetLocalTRSAndMarkChanged(TransformHierarchy& hierarchy, uint32_t index, Float4 position, Float4 rotation, Float4 scale)
{
    // Values a degenerate evaluation may leave are never stored.
    for (int lane = 0; lane < 4; ++lane)
        if (!__builtin_isfinite(position[lane]) || !__builtin_isfinite(rotation[lane]) || !__builtin_isfinite(scale[lane]))
            return false;
    rotation = DotFloat4(rotation, rotation)[0] > 1e-30f ? NormalizeFloat4(rotation) : Float4 { 0.0f, 0.0f, 0.0f, 1.0f };
    TransformTRS& trs = hierarchy.localTransforms[index];
    const bool positionChanged = trs.position[0] != position[0] || trs.position[1] != position[1] || trs.position[2] != position[2];
    const bool rotationChanged = AnyLaneSet(trs.rotation != rotation);
    const bool scaleChanged = AnyLaneSet(trs.scale != scale);
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return false;
    trs.position = position;
    trs.rotation = rotation;
    trs.scale = scale;
    if (scaleChanged)
        TransformHierarchy::UpdateScaleKind(hierarchy, index);
    const uint64_t positionSystems = hierarchy.kindSystemMasks[kKindMaskPosition];
    const uint64_t rotationSystems = hierarchy.kindSystemMasks[kKindMaskRotation];
    const uint64_t scaleSystems = hierarchy.kindSystemMasks[kKindMaskScale];
    const uint64_t changed = (positionChanged ? positionSystems : 0) | (rotationChanged ? rotationSystems : 0) | (scaleChanged ? scaleSystems : 0);
    // Below a turned or scaled transform, positions move too; below a scaled one, rotations may.
    const uint64_t descendants = changed | (rotationChanged || scaleChanged ? positionSystems : 0) | (scaleChanged ? rotationSystems : 0);
    TransformHierarchy::MarkChanged(hierarchy, index, hierarchy.kindSystemMasks[kKindMaskLocalTRS] | changed, descendants);
    return true;
}
