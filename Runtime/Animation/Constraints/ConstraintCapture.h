#pragma once

// How the capture reads a constraint component's settings, shared by the record capture and the
// constraint manager's capture of position constraints. Main thread.
#include <algorithm>

#include "Runtime/Animation/Constraints/ConstraintBehaviour.h"
#include "Runtime/Animation/Constraints/ConstraintJob.h"
#include "Runtime/Animation/Constraints/ConstraintMath.h"
#include "Runtime/Transform/Transform.h"

namespace ConstraintCapture
{
const int32_t kAllAxes = 7;

// Transform::GetTransformAccess (empty for no transform), with the common case of no jobs in
// flight inline.
inline TransformAccess AccessOf(Transform* transform)
{
    if (transform == nullptr)
        return TransformAccess();
    const TransformAccess access = transform->GetTransformAccessNoSync();
    return access.hierarchy != nullptr && access.hierarchy->fence.group != nullptr ? transform->GetTransformAccess() : access;
}

// The settings every kind reads the same way.
struct CaptureMode
{
    // The flags are combined without branches: the manager reads them for every constraint.
    explicit CaptureMode(const ConstraintBehaviour& constraint)
        : mode(constraint.GetEvaluationMode())
        , normal(mode == kConstraintEvaluateNormal)
        , offsets((constraint.IsConstraintLocked() & normal) | (mode == kConstraintEvaluateWithOffsets))
        , ownAxes(constraint.IsConstraintLocked() & normal & constraint.IsConstraintActive())
        , weight(mode == kConstraintEvaluateFullWeight ? 1.0f : std::clamp(constraint.GetConstraintWeight(), 0.0f, 1.0f))
    {
    }

    int32_t Axes(int32_t mask) const { return ownAxes ? mask : kAllAxes; }

    int32_t mode;
    bool normal;     // rest values are the component's own
    bool offsets;    // offsets apply
    bool ownAxes;    // the component's axes, else all
    float weight;
};

// The sources of a position constraint as BuildConstraintJobRecord keeps them, read straight from
// the component for EvaluatePositionConstraint: the kept sources' world positions are read as
// they are evaluated (nothing writes a transform between the capture and the evaluation).
// transforms has one entry per entry of the source list (null: skipped); with AllResolved none
// is null. FixedCount, when not 0, is the list's size known to the caller.
template<bool AllResolved, size_t FixedCount = 0>
struct CapturedPositionSources
{
    size_t Count() const { return FixedCount != 0 ? FixedCount : count; }

    float TotalWeight(size_t& kept) const
    {
        float total = 0.0f;
        if (AllResolved)
        {
            kept = Count();
            for (size_t j = 0; j < Count(); ++j)
                total += sources[j].weight;
            return total;
        }
        kept = 0;
        for (size_t j = 0; j < Count(); ++j)
        {
            if (transforms[j] != nullptr)
            {
                total += sources[j].weight;
                ++kept;
            }
        }
        return total;
    }

    template<class Fn>
    void ForEachSource(Fn&& fn) const
    {
        for (size_t j = 0; j < Count(); ++j)
        {
            if (AllResolved || transforms[j] != nullptr)
                fn(WorldPositionOf(transforms[j]), sources[j].weight);
        }
    }

    // A kept source is in a hierarchy: the plan leaves out those that are not.
    static Float4 WorldPositionOf(Transform* transform)
    {
        TransformAccess access = transform->GetTransformAccessNoSync();
        if (access.hierarchy->fence.group != nullptr)
            access = transform->GetTransformAccess();
        return ComputeWorldPosition(*access.hierarchy, access.index);
    }

    // The capture takes every kept source's access, which waits for its hierarchy's jobs, also
    // when the rest path does not read it.
    void SkipPositions() const
    {
        for (size_t j = 0; j < Count(); ++j)
            AccessOf(transforms[j]);
    }

    const ConstraintSource* sources;
    Transform* const* transforms;
    size_t count;   // read through Count()
};

// What BuildConstraintJobRecord captures of a position constraint's settings, with its target's
// access, into inputs for the position kind instead of a record; with the constraint's
// CapturedPositionSources, evaluating them gives the result and flags the job gives for that
// record.
inline void CapturePositionSettings(const PositionConstraint& constraint, const TransformAccess& target, PositionConstraintInputs& inputs)
{
    const CaptureMode capture(constraint);
    inputs.restT = capture.normal ? ConstraintMath::Load3(constraint.m_TranslationAtRest) : ConstraintMath::kZero;
    inputs.offsetT = capture.offsets ? ConstraintMath::Load3(constraint.m_TranslationOffset) : ConstraintMath::kZero;
    inputs.weight = capture.weight;
    inputs.axesT = capture.Axes(constraint.GetAxesMask());
    inputs.target = target;
}

// Whether the constraint is evaluated normally and not locked, the common case: the rest value
// applies, no offset, every axis; CapturePositionSettings then gives PlainPositionSettings.
inline bool IsPlainPositionConstraint(const PositionConstraint& constraint)
{
    return (constraint.GetEvaluationMode() | int32_t(constraint.IsConstraintLocked())) == 0;
}

inline PositionConstraintInputs PlainPositionSettings(const PositionConstraint& constraint, const TransformAccess& target)
{
    return PositionConstraintInputs { ConstraintMath::Load3(constraint.m_TranslationAtRest), ConstraintMath::kZero,
        std::clamp(constraint.GetConstraintWeight(), 0.0f, 1.0f), kAllAxes, target };
}
}
