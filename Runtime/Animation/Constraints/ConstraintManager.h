#pragma once

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Float4.h"

class ConstraintBehaviour;
class Component;
class Transform;
struct ConstraintJobRecord;
struct ConstraintPlan;
struct PlannedGroup;
struct TransformHierarchy;

// Evaluates every enabled constraint once a frame, in "PreLateUpdate/ConstraintManagerUpdate":
// constraints that move another's sources, and those above another in the hierarchy, go first.
// Each group of equal order is evaluated as one parallel job (its position constraints on the
// calling thread as they are captured, small groups there too) and written back before the next
// group runs. Constraints join through their own add-to-manager. Main thread.
// The ordering is kept from frame to frame and made again only when the constraint lists, a
// constraint's activity or sources, the scene's structure or the set of live objects change.
class ConstraintManager : public BaseBehaviourManager
{
public:
    // Installs the player-loop step; the destructor takes it out.
    ConstraintManager();
    ~ConstraintManager() override;

    void Update() override;
    // A constraint joined or left the lists: the next frame orders again.
    void ConstraintListChanged() { ++m_ListVersion; }

private:
    bool IsPlanCurrent() const;
    void BuildPlan();
    // Captures one group: fills its records for the job (in place when the plan was kept) and
    // evaluates its position constraints at once.
    void CaptureGroup(PlannedGroup& group, bool keptPlan);
    // Whether every constraint of the groups still has the activity and sources the ordering saw.
    bool GroupsHaveSameSources() const;
    bool HasSameSources(ConstraintBehaviour& constraint, uint32_t firstSource, uint32_t sourceCount) const;

    JobFence m_Fence;                  // the group being evaluated; empty between frames
    ConstraintPlan* m_Plan = nullptr;  // the ordering of the last frame; null until the first
    uint64_t m_ListVersion = 0;
};

// Created by the engine's start-up pass (or the first call) and destroyed at shutdown.
ConstraintManager& GetConstraintManager();
ConstraintManager* GetConstraintManagerIfExists();

// A live constraint component that is active and has sources.
bool IsUsableConstraint(Component& component);
// Fills record with the constraint's inputs for the evaluation job, resetting what an earlier
// capture left (its source lists keep their storage); kind stays 0 for a constraint of no known
// kind.
void BuildConstraintJobRecord(ConstraintBehaviour& constraint, ConstraintJobRecord& record);
// The same with the constrained transform and the sources already resolved, one per entry of the
// constraint's source list (null: skipped).
void BuildConstraintJobRecord(ConstraintBehaviour& constraint, ConstraintJobRecord& record, Transform* target, Transform* const* sourceTransforms);
// The same as the call above for a record that call filled for this constraint, its target and
// sources resolving the same way, but reading again only what may have changed since: the
// settings of the constraint's own kind, the weights and the transform accesses.
void RefreshConstraintJobRecord(ConstraintBehaviour& constraint, ConstraintJobRecord& record, Transform* target, Transform* const* sourceTransforms);
// Stores the local values (the rotation normalised, identity when too short); false when nothing
// changed, else marks the transform and its descendants for the interested change systems.
bool SetLocalTRSAndMarkChanged(TransformHierarchy& hierarchy, uint32_t index, Float4 position, Float4 rotation, Float4 scale);
