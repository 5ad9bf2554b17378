#include "Runtime/Animation/Constraints/ConstraintManager.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Modules/XR/StaticServiceHolder.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Animation/Constraints/ConstraintBehaviour.h"
#include "Runtime/Animation/Constraints/ConstraintCapture.h"
#include "Runtime/Animation/Constraints/ConstraintJob.h"
#include "Runtime/Animation/Constraints/ConstraintMath.h"
#include "Runtime/BaseClasses/SceneStructureVersion.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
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

StaticServiceHolder<ConstraintManager> s_Manager(kMemAnimation, 0);

void ConstraintManagerUpdateStep()
{
    if (ConstraintManager* manager = s_Manager.TryGet())
        manager->Update();
}

// The walks that order the constraints. Every constraint component they look at is remembered,
// usable or not: the ordering holds only while none of them changes.
class OrderingWalk
{
public:
    ConstraintBehaviour* AsUsableConstraint(Component& component)
    {
        if (!component.IsDerivedFrom(&ConstraintBehaviour::s_TypeRecord))
            return nullptr;
        ConstraintBehaviour* constraint = static_cast<ConstraintBehaviour*>(&component);
        if (m_Seen.insert(constraint).second)
            m_SeenInOrder.push_back(constraint);
        return IsUsableConstraint(component) ? constraint : nullptr;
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

    // The constraints that move the constraint's sources, and theirs in turn; stops at
    // constraints already found, so cycles end.
    void CollectConstraintDependencies(ConstraintBehaviour& constraint, ConstraintSet& result)
    {
        for (const ConstraintSource& source : constraint.GetConstraintSources())
        {
            Transform* transform = source.sourceTransform;
            if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
                continue;
            dynamic_array<ConstraintBehaviour*> movers(kMemTempAlloc);
            CollectConstraintsInAncestors(transform->GetGameObject(), movers);
            for (ConstraintBehaviour* mover : movers)
                if (result.insert(mover).second)
                    CollectConstraintDependencies(*mover, result);
        }
    }

    const dynamic_array<ConstraintBehaviour*>& Seen() const { return m_SeenInOrder; }

private:
    void InsertUsableConstraints(GameObject& gameObject, ConstraintSet& set)
    {
        if (!gameObject.IsActive())
            return;
        for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            if (ConstraintBehaviour* constraint = AsUsableConstraint(gameObject.GetComponentAtIndex(i)))
                set.insert(constraint);
    }

    // Each usable constraint of the game object and its ancestors, once.
    void CollectConstraintsInAncestors(GameObject& gameObject, dynamic_array<ConstraintBehaviour*>& movers)
    {
        for (GameObject* level = &gameObject; level != nullptr;)
        {
            if (level->IsActive())
                for (uint32_t i = 0; i < level->GetComponentCount(); ++i)
                    if (ConstraintBehaviour* constraint = AsUsableConstraint(level->GetComponentAtIndex(i)))
                        movers.push_back(constraint);
            Transform* transform = level->QueryTransform();
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            level = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        }
    }

    ConstraintSet m_Seen;
    dynamic_array<ConstraintBehaviour*> m_SeenInOrder { kMemTempAlloc };
};

// Orders the collected constraints and cuts them into groups, largest order first; each group
// is the list of its constraints.
dynamic_array<dynamic_array<ConstraintBehaviour*>> OrderIntoGroups(dynamic_array<OrderedConstraint>& entries, OrderingWalk& walk)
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
        walk.CollectConstraintsInSubtree(*own, below);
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
        walk.CollectConstraintDependencies(*entries[i].constraint, movers);
        for (ConstraintBehaviour* mover : movers)
            if (auto found = indexOf.find(mover); found != indexOf.end())
                entries[found->second].order += saved[i];
    }

    std::sort(entries.begin(), entries.end(), [](const OrderedConstraint& a, const OrderedConstraint& b) { return a.order > b.order; });
    dynamic_array<dynamic_array<ConstraintBehaviour*>> groups(kMemTempAlloc);
    dynamic_array<int32_t> groupOrders(kMemTempAlloc);
    for (const OrderedConstraint& entry : entries)
    {
        size_t group = std::find(groupOrders.begin(), groupOrders.end(), entry.order) - groupOrders.begin();
        if (group == groupOrders.size())
        {
            groupOrders.push_back(entry.order);
            groups.emplace_back(kMemTempAlloc);
        }
        groups[group].push_back(entry.constraint);
    }
    return groups;
}

// The stores and change marks of SetLocalTRSAndMarkChanged, once it found a change.
__attribute__((noinline)) void StoreLocalTRSAndMarkChanged(TransformHierarchy& hierarchy, uint32_t index, Float4 position, Float4 rotation, Float4 scale,
    bool positionChanged, bool rotationChanged, bool scaleChanged)
{
    TransformTRS& trs = hierarchy.localTransforms[index];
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
}

// Values a degenerate evaluation may leave are never stored: x - x is 0 for finite x only, and
// a lane that is not a number stays one through the sums.
inline bool AllFinite(Float4 position, Float4 rotation, Float4 scale)
{
    const Float4 zero = { 0.0f, 0.0f, 0.0f, 0.0f };
    return !AnyLaneSet(((position - position) + (rotation - rotation) + (scale - scale)) != zero);
}

// The rotation as stored: normalized, the identity when too short.
inline Float4 NormalizedForStore(Float4 rotation)
{
    const Float4 squaredLength = DotFloat4(rotation, rotation);
    return squaredLength[0] > 1e-30f ? rotation * RsqrtFloat4(squaredLength) : Float4 { 0.0f, 0.0f, 0.0f, 1.0f };
}

inline bool PositionDiffers(Float4 a, Float4 b)
{
    return (LaneBits(a != b) & 7) != 0;
}

// SetLocalTRSAndMarkChanged with its comparisons inline: the write-back mostly finds nothing changed.
inline bool SetLocalTRSIfChanged(TransformHierarchy& hierarchy, uint32_t index, Float4 position, Float4 rotation, Float4 scale)
{
    if (!AllFinite(position, rotation, scale))
        return false;
    rotation = NormalizedForStore(rotation);
    const TransformTRS& trs = hierarchy.localTransforms[index];
    const bool positionChanged = PositionDiffers(trs.position, position);
    const bool rotationChanged = AnyLaneSet(trs.rotation != rotation);
    const bool scaleChanged = AnyLaneSet(trs.scale != scale);
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return false;
    StoreLocalTRSAndMarkChanged(hierarchy, index, position, rotation, scale, positionChanged, rotationChanged, scaleChanged);
    return true;
}

// NormalizedForStore of the last rotation stored, kept: the targets of the position constraints
// of one frame keep their rotations, and mostly share one (the identity).
class StoredRotation
{
public:
    // Whether rotation is the last one stored, bit for bit, and if so its stored form.
    bool Find(Float4 rotation, Float4& stored) const
    {
        stored = m_Stored;
        return LaneBits((Int4)rotation == (Int4)m_Rotation) == 15;
    }

    Float4 Store(Float4 rotation)
    {
        m_Rotation = rotation;
        m_Stored = NormalizedForStore(rotation);
        return m_Stored;
    }

private:
    // Not a number: a rotation of these bits, found before the first is stored, is refused by
    // the finite test of the write.
    Float4 m_Rotation = { __builtin_nanf(""), __builtin_nanf(""), __builtin_nanf(""), __builtin_nanf("") };
    Float4 m_Stored = m_Rotation;
};

// The write-back of a result that holds only a position: what SetLocalTRSIfChanged does with the
// current rotation and scale, whose scale then never differs.
inline void WritePositionBack(const TransformAccess& target, Float4 position, StoredRotation& storedRotation)
{
    TransformHierarchy& hierarchy = *target.hierarchy;
    const TransformTRS& trs = hierarchy.localTransforms[target.index];
    const Float4 rotation = trs.rotation;
    const Float4 scale = trs.scale;
    // The rotation asked last passed the test below already.
    Float4 stored;
    if (!storedRotation.Find(rotation, stored))
    {
        if (!AllFinite(position, rotation, scale))
            return;
        stored = storedRotation.Store(rotation);
    }
    const bool positionChanged = PositionDiffers(trs.position, position);
    const bool rotationChanged = AnyLaneSet(rotation != stored);
    if (!positionChanged && !rotationChanged)
        return;
    // Tested once a change is found: storing nothing needs no test, and mostly nothing changed.
    if (!AllFinite(position, stored, scale))
        return;
    StoreLocalTRSAndMarkChanged(hierarchy, target.index, position, stored, scale, positionChanged, rotationChanged, false);
    TransformChangeDispatch::QueueChangedHierarchy(hierarchy);
}

inline void WriteBackValues(const TransformAccess& target, int32_t flags, const ConstraintResult& result)
{
    if (flags == 0 || target.hierarchy == nullptr)
        return;
    const TransformTRS& current = target.hierarchy->localTransforms[target.index];
    const Float4 position = (flags & kConstraintWrotePosition) != 0 ? result.position : current.position;
    const Float4 rotation = (flags & kConstraintWroteRotation) != 0 ? result.rotation : current.rotation;
    const Float4 scale = (flags & kConstraintWroteScale) != 0 ? result.scale : current.scale;
    if (SetLocalTRSIfChanged(*target.hierarchy, target.index, position, rotation, scale))
        TransformChangeDispatch::QueueChangedHierarchy(*target.hierarchy);
}

// The source lists of one group's records, carved out of four blocks instead of four
// allocations per record.
struct SourceStorage
{
    void Allocate(size_t count)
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
    }

    dynamic_array<TransformAccess> accesses { kMemDynamicArray };
    dynamic_array<float> weights { kMemDynamicArray };
    dynamic_array<Vector3f> translationOffsets { kMemDynamicArray };
    dynamic_array<Vector3f> rotationOffsets { kMemDynamicArray };
};

// A constraint component the ordering looked at, and what of it the ordering read.
struct WatchedConstraint
{
    ConstraintBehaviour* constraint;
    bool usable;
    uint32_t firstSource;   // into the plan's source lists; usable constraints only
    uint32_t sourceCount;
};

// One constraint of a group.
struct PlannedConstraint
{
    ConstraintBehaviour* constraint;
    Transform* target;
    uint32_t firstSource;   // its resolved sources in the plan, one per source list entry
    uint32_t sourceCount;
    uint32_t groupSource;   // its first entry in the group's source storage
    int32_t record;         // its record in the group's batch; kNoRecord for a position constraint
};

const int32_t kNoRecord = -1;

// What a position constraint evaluated as it is captured leaves for the write-back: a null
// target hierarchy when nothing is written.
struct CapturedPosition
{
    TransformAccess target;
    Float4 position;
};

}

// One group of equal order. Position constraints are evaluated as they are captured (their
// evaluation reads what the capture just read, and a job would only add its start-up); the
// others are captured into the batch every frame and evaluated by the job.
struct PlannedGroup
{
    // Only position constraints, none of which reads what another writes (its target, or a
    // transform above a source or above its own target): each is written back as soon as it is
    // evaluated, with the same result as after the whole group.
    bool writesAsCaptured = false;
    bool allTwoSources = false;   // every constraint has two sources
    dynamic_array<PlannedConstraint> constraints { kMemAnimation };
    dynamic_array<CapturedPosition> positions { kMemAnimation };   // one per constraint, for position constraints; empty when written as captured
    SourceStorage storage;
    ConstraintJobBatch batch;
};

namespace
{
// Whether no position constraint of the group reads what another writes: the other's target
// being its own target, above its target, or a source or above one. A kept plan keeps the
// answer: the transform tree, the sources and the targets are the same.
bool NoneReadsAnothersTarget(const dynamic_array<PlannedConstraint>& constraints, const dynamic_array<Transform*>& sourceTransforms)
{
    TempMap<Transform*, size_t> writer;
    for (size_t i = 0; i < constraints.size(); ++i)
        if (!writer.emplace(constraints[i].target, i).second)
            return false;
    auto writtenByOther = [&writer](Transform* transform, size_t self) {
        const auto found = writer.find(transform);
        return found != writer.end() && found->second != self;
    };
    for (size_t i = 0; i < constraints.size(); ++i)
    {
        const PlannedConstraint& planned = constraints[i];
        for (Transform* above = planned.target != nullptr ? planned.target->GetParent() : nullptr; above != nullptr; above = above->GetParent())
            if (writtenByOther(above, i))
                return false;
        for (uint32_t j = 0; j < planned.sourceCount; ++j)
            for (Transform* read = sourceTransforms[planned.firstSource + j]; read != nullptr; read = read->GetParent())
                if (writtenByOther(read, i))
                    return false;
    }
    return true;
}

// Whether the constraint is active with sourceCount sources of these ids, in order.
inline bool HasSameSourceIds(ConstraintBehaviour& constraint, const InstanceID* ids, uint32_t sourceCount)
{
    const dynamic_array<ConstraintSource>& sources = constraint.GetConstraintSources();
    // One test for both: the ids are read only when the counts match.
    if (!(constraint.IsConstraintActive() & (sources.size() == sourceCount)))
        return false;
    const ConstraintSource* source = sources.data();
    // Mostly two: compared without a loop.
    if (sourceCount == 2)
        return ((source[0].sourceTransform.GetInstanceID() ^ ids[0]) | (source[1].sourceTransform.GetInstanceID() ^ ids[1])) == 0;
    for (uint32_t j = 0; j < sourceCount; ++j)
        if (source[j].sourceTransform.GetInstanceID() != ids[j])
            return false;
    return true;
}

// Jobs wake workers and hand records over; below this many records the calling thread runs the
// ranges itself, sooner than a worker would have started.
const size_t kMinimumRecordsForWorkers = 32;

void EvaluateBatch(ConstraintJobBatch& batch, JobFence& fence)
{
    const int32_t jobs = SplitWorkIntoRanges(batch.ranges, int32_t(batch.records.size()), 1);
    if (batch.records.size() < kMinimumRecordsForWorkers)
    {
        for (int32_t job = 0; job < jobs; ++job)
            EvaluateConstraintsJob(&batch, uint32_t(job));
        return;
    }
    ScheduleParallelJob(fence, EvaluateConstraintsJob, &batch, jobs, nullptr, kJobSchedulePublishNow);
    if (fence.group != nullptr)
        CompleteJobFence(fence);
}

// A position constraint evaluated as it is captured, its target's access taken (a target without
// a hierarchy would leave the record of kind 0, with nothing to write). The sources are read
// first, so that no setting is kept across their reads.
// With TwoSources the source list has two entries, as the kept ordering's check or the ordering
// just made found this frame.
template<bool AllResolved, bool TwoSources = false>
inline Float4 EvaluatePosition(const PlannedConstraint& planned, const TransformAccess& target, Transform* const* sources)
{
    PositionConstraint& constraint = static_cast<PositionConstraint&>(*planned.constraint);
    const dynamic_array<ConstraintSource>& list = constraint.GetConstraintSources();
    Float4 sum = ConstraintMath::kZero;
    const ConstraintCapture::CapturedPositionSources<AllResolved, TwoSources ? 2 : 0> captured { list.data(), sources, TwoSources ? 2 : list.size() };
    const bool weighted = ConstraintMath::WeightedSourcePosition(captured, sum);
    ConstraintResult result;
    // The common case finished on its own, with its settings known to the compiler.
    if (ConstraintCapture::IsPlainPositionConstraint(constraint))
    {
        const PositionConstraintInputs inputs = ConstraintCapture::PlainPositionSettings(constraint, target);
        if (!weighted) [[unlikely]]
            return inputs.restT;
        // Its zero offset is not added: that changes only the sign of a zero lane, which the blend
        // with the rest value drops (x - rest is the same for +0 and -0 but when rest is +0, and
        // then its product with the weight is a zero whose sum with +0 is +0).
        ConstraintMath::FinishTranslation(inputs.restT, inputs.weight, inputs.axesT, target, ConstraintMath::PointToParentSpace(target, sum), result);
        return result.position;
    }
    PositionConstraintInputs inputs;
    ConstraintCapture::CapturePositionSettings(constraint, target, inputs);
    ConstraintMath::FinishPositionConstraint(inputs, weighted, sum, result);
    return result.position;
}

// A group of position constraints none of which reads what another writes: each is written back
// as soon as it is evaluated.
template<bool AllResolved, bool TwoSources = false>
void CaptureAndWritePositions(const PlannedGroup& group, Transform* const* resolved)
{
    StoredRotation storedRotation;
    for (const PlannedConstraint& planned : group.constraints)
    {
        const TransformAccess target = ConstraintCapture::AccessOf(planned.target);
        if (target.hierarchy != nullptr)
            WritePositionBack(target, EvaluatePosition<AllResolved, TwoSources>(planned, target, resolved + planned.firstSource), storedRotation);
    }
}

// In group order, as one list, so that constraints sharing a target write in that order.
void WriteBack(const PlannedGroup& group)
{
    const ConstraintJobBatch& batch = group.batch;
    StoredRotation storedRotation;
    for (size_t i = 0; i < group.constraints.size(); ++i)
    {
        const int32_t record = group.constraints[i].record;
        if (record == kNoRecord)
        {
            const CapturedPosition& captured = group.positions[i];
            if (captured.target.hierarchy != nullptr)
                WritePositionBack(captured.target, captured.position, storedRotation);
        }
        else
            WriteBackValues(batch.records[record].target, batch.flags[record], batch.results[record]);
    }
}
}

// The ordering of the constraints, kept while nothing it was made from changes, and the records
// of each group, refilled every frame.
struct ConstraintPlan
{
    ~ConstraintPlan()
    {
        for (PlannedGroup* group : groups)
            DeleteObjectWithLabel(group, kMemAnimation);
    }

    uint64_t listVersion = 0;
    uint64_t structureVersion = 0;
    uint64_t removedObjects = 0;
    bool reusable = false;   // false when a source did not resolve: a later object may take its id
    dynamic_array<WatchedConstraint> watched { kMemAnimation };   // those the groups do not check themselves
    dynamic_array<InstanceID> sourceIds { kMemAnimation };
    dynamic_array<Transform*> sourceTransforms { kMemAnimation };   // null: did not resolve
    dynamic_array<PlannedGroup*> groups { kMemAnimation };
};

ConstraintManager::ConstraintManager()
{
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepConstraintManagerUpdate] = ConstraintManagerUpdateStep;
}

ConstraintManager::~ConstraintManager()
{
    DeleteObjectWithLabel(m_Plan, kMemAnimation);
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepConstraintManagerUpdate];
    if (step == ConstraintManagerUpdateStep)
        step = nullptr;
}

void ConstraintManager::Update()
{
    IntegrateLists();
    // A kept ordering is checked against every constraint before the first transform is written.
    const bool kept = IsPlanCurrent() && GroupsHaveSameSources();
    if (!kept)
        BuildPlan();
    // Each group is captured after the groups before it were written back, so it sees their results.
    for (PlannedGroup* group : m_Plan->groups)
    {
        CaptureGroup(*group, kept);
        if (!group->batch.records.empty())
            EvaluateBatch(group->batch, m_Fence);
        if (!group->writesAsCaptured)
            WriteBack(*group);
    }
}

void ConstraintManager::CaptureGroup(PlannedGroup& group, bool keptPlan)
{
    ConstraintPlan& plan = *m_Plan;
    Transform* const* resolved = plan.sourceTransforms.data();
    if (group.writesAsCaptured)
    {
        // Every source of a plan that can be kept resolved.
        if (plan.reusable && group.allTwoSources)
            CaptureAndWritePositions<true, true>(group, resolved);
        else if (plan.reusable)
            CaptureAndWritePositions<true>(group, resolved);
        else
            CaptureAndWritePositions<false>(group, resolved);
        return;
    }
    ConstraintJobBatch& batch = group.batch;
    for (size_t i = 0; i < group.constraints.size(); ++i)
    {
        const PlannedConstraint& planned = group.constraints[i];
        Transform* const* sources = resolved + planned.firstSource;
        if (planned.record == kNoRecord)
        {
            // Evaluated here: nothing writes a transform the group reads before the group's write-back.
            const TransformAccess target = ConstraintCapture::AccessOf(planned.target);
            group.positions[i] = CapturedPosition { target, target.hierarchy != nullptr ? EvaluatePosition<false>(planned, target, sources) : Float4 {} };
            continue;
        }
        // A constraint of no known kind keeps a record of kind 0, which the job leaves unwritten.
        // Records of a kept plan were captured from the same constraints and sources before.
        if (keptPlan)
            RefreshConstraintJobRecord(*planned.constraint, batch.records[planned.record], planned.target, sources);
        else
            BuildConstraintJobRecord(*planned.constraint, batch.records[planned.record], planned.target, sources);
        // The job writes every record's flags and the results they name; results it leaves
        // are never read, so they are reset only when the group is made.
        batch.flags[planned.record] = 0;
    }
}

bool ConstraintManager::GroupsHaveSameSources() const
{
    const InstanceID* ids = m_Plan->sourceIds.data();
    for (const PlannedGroup* group : m_Plan->groups)
    {
        // The count the group was made with, known: one loop without a test of it.
        if (group->allTwoSources)
        {
            for (const PlannedConstraint& planned : group->constraints)
                if (!HasSameSourceIds(*planned.constraint, ids + planned.firstSource, 2))
                    return false;
            continue;
        }
        for (const PlannedConstraint& planned : group->constraints)
            if (!HasSameSourceIds(*planned.constraint, ids + planned.firstSource, planned.sourceCount))
                return false;
    }
    return true;
}

bool ConstraintManager::HasSameSources(ConstraintBehaviour& constraint, uint32_t firstSource, uint32_t sourceCount) const
{
    return HasSameSourceIds(constraint, m_Plan->sourceIds.data() + firstSource, sourceCount);
}

bool ConstraintManager::IsPlanCurrent() const
{
    const ConstraintPlan* plan = m_Plan;
    // Checked first: while no object went away, every pointer the plan holds is live.
    if (plan == nullptr || !plan->reusable || plan->removedObjects != Object::GetRemovedFromMapsCount())
        return false;
    if (plan->listVersion != m_ListVersion || plan->structureVersion != GetSceneStructureVersion())
        return false;
    // The constraints of the groups are checked as their records are captured.
    for (const WatchedConstraint& watched : plan->watched)
    {
        if (!watched.usable)
        {
            if (IsUsableConstraint(*watched.constraint))
                return false;
        }
        else if (!HasSameSources(*watched.constraint, watched.firstSource, watched.sourceCount))
            return false;
    }
    return true;
}

void ConstraintManager::BuildPlan()
{
    DeleteObjectWithLabel(m_Plan, kMemAnimation);
    m_Plan = NewObjectWithLabel<ConstraintPlan>(kMemAnimation);
    ConstraintPlan& plan = *m_Plan;
    plan.listVersion = m_ListVersion;
    plan.structureVersion = GetSceneStructureVersion();
    plan.removedObjects = Object::GetRemovedFromMapsCount();
    plan.reusable = true;

    OrderingWalk walk;
    dynamic_array<OrderedConstraint> entries(kMemTempAlloc);
    ForEachActive([&entries, &walk](Behaviour* behaviour) {
        if (ConstraintBehaviour* constraint = walk.AsUsableConstraint(*behaviour))
            entries.push_back(OrderedConstraint { 0, constraint });
    });
    // With nothing collected there are no groups, but the constraints looked at are still
    // watched: one of them may become usable.
    const dynamic_array<dynamic_array<ConstraintBehaviour*>> groups = OrderIntoGroups(entries, walk);

    // What the walks read of each constraint they met, and the sources resolved once.
    ConstraintSet planned(entries.size());
    for (const OrderedConstraint& entry : entries)
        planned.insert(entry.constraint);
    TempMap<ConstraintBehaviour*, uint32_t> firstSourceOf;
    for (ConstraintBehaviour* constraint : walk.Seen())
    {
        WatchedConstraint watched { constraint, IsUsableConstraint(*constraint), uint32_t(plan.sourceIds.size()), 0 };
        if (watched.usable)
        {
            for (const ConstraintSource& source : constraint->GetConstraintSources())
            {
                // A transform not in a hierarchy yet has no world values to read: it is left out
                // like a source that does not resolve, and the plan is made again next frame.
                Transform* transform = source.sourceTransform;
                if (transform != nullptr && !transform->HasHierarchy())
                    transform = nullptr;
                plan.reusable = plan.reusable && transform != nullptr;
                plan.sourceIds.push_back(source.sourceTransform.GetInstanceID());
                plan.sourceTransforms.push_back(transform);
            }
            watched.sourceCount = uint32_t(plan.sourceIds.size()) - watched.firstSource;
            firstSourceOf[constraint] = watched.firstSource;
        }
        if (planned.count(constraint) == 0)
            plan.watched.push_back(watched);
    }

    for (const dynamic_array<ConstraintBehaviour*>& constraints : groups)
    {
        PlannedGroup& group = *NewObjectWithLabel<PlannedGroup>(kMemAnimation);
        plan.groups.push_back(&group);
        group.constraints.reserve(constraints.size());
        size_t sourceCount = 0;
        size_t recordCount = 0;
        group.allTwoSources = true;
        for (ConstraintBehaviour* constraint : constraints)
        {
            const bool position = constraint->IsDerivedFrom(&PositionConstraint::s_TypeRecord);
            const uint32_t sources = uint32_t(constraint->GetConstraintSources().size());
            group.constraints.push_back(PlannedConstraint { constraint, constraint->GetGameObject().QueryTransform(), firstSourceOf[constraint], sources,
                uint32_t(sourceCount), position ? kNoRecord : int32_t(recordCount) });
            sourceCount += sources;
            group.allTwoSources = group.allTwoSources && sources == 2;
            recordCount += position ? 0 : 1;
        }
        group.storage.Allocate(sourceCount);
        group.writesAsCaptured = recordCount == 0 && NoneReadsAnothersTarget(group.constraints, plan.sourceTransforms);
        if (!group.writesAsCaptured)
            group.positions.resize_uninitialized(constraints.size());
        ConstraintJobBatch& batch = group.batch;
        batch.records.resize_initialized(recordCount);
        batch.results.resize_initialized(recordCount, ConstraintResult());
        batch.flags.resize_initialized(recordCount, 0);
        for (const PlannedConstraint& planned : group.constraints)
            if (planned.record != kNoRecord)
                group.storage.Lend(batch.records[planned.record], planned.groupSource, planned.sourceCount);
    }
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
    return SetLocalTRSIfChanged(hierarchy, index, position, rotation, scale);
}
