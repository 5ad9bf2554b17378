#pragma once

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Float4.h"

class ConstraintBehaviour;
class Component;
struct ConstraintJobRecord;
struct TransformHierarchy;

// Evaluates every enabled constraint once a frame, in "PreLateUpdate/ConstraintManagerUpdate":
// constraints that move another's sources, and those above another in the hierarchy, go first.
// Each group of equal order is captured, evaluated as one parallel job and written back before
// the next group is captured. Constraints join through their own add-to-manager. Main thread.
class ConstraintManager : public BaseBehaviourManager
{
public:
    // Installs the player-loop step; the destructor takes it out.
    ConstraintManager();
    ~ConstraintManager() override;

    void Update() override;

private:
    JobFence m_Fence;   // the group being evaluated; empty between frames
};

// Created by the engine's start-up pass (or the first call) and destroyed at shutdown.
ConstraintManager& GetConstraintManager();
ConstraintManager* GetConstraintManagerIfExists();

// A live constraint component that is active and has sources.
bool IsUsableConstraint(Component& component);
// Fills record (default-made, its source lists empty) with the constraint's inputs for the
// evaluation job; kind stays 0 for a constraint of no known kind.
void BuildConstraintJobRecord(ConstraintBehaviour& constraint, ConstraintJobRecord& record);
// Stores the local values (the rotation normalised, identity when too short); false when nothing
// changed, else marks the transform and its descendants for the interested change systems.
bool SetLocalTRSAndMarkChanged(TransformHierarchy& hierarchy, uint32_t index, Float4 position, Float4 rotation, Float4 scale);
