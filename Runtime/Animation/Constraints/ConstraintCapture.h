#pragma once

// How the capture reads a constraint component's settings, shared by the record capture and the
// constraint manager's capture of position constraints. Main thread.
#include <algorithm>

#include "Runtime/Animation/Constraints/ConstraintBehaviour.h"
#include "Runtime/Animation/Constraints/ConstraintJob.h"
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
    explicit CaptureMode(const ConstraintBehaviour& constraint)
        : mode(constraint.GetEvaluationMode())
        , normal(mode == kConstraintEvaluateNormal)
        , offsets((constraint.IsConstraintLocked() && normal) || mode == kConstraintEvaluateWithOffsets)
        , ownAxes(constraint.IsConstraintLocked() && normal && constraint.IsConstraintActive())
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

// What BuildConstraintJobRecord captures of a position constraint, into inputs for
// EvaluatePositionConstraint instead of a record: the kept sources' world positions are read as
// they are captured (nothing writes a transform between the capture and the evaluation), and
// evaluating the inputs gives the result and flags the job gives for that record.
// sourceTransforms has one entry per entry of the source list (null: skipped); sourcePositions
// and sourceWeights have room for as many, and the kept sources are written to their front.
// False when the target has no hierarchy: the record would be left of kind 0, with nothing to
// evaluate.
inline bool CapturePositionConstraint(PositionConstraint& constraint, Transform* target, Transform* const* sourceTransforms,
    Float4* sourcePositions, float* sourceWeights, PositionConstraintInputs& inputs)
{
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    const CaptureMode capture(constraint);
    inputs.restT = capture.normal ? constraint.m_TranslationAtRest : zero;
    inputs.offsetT = capture.offsets ? constraint.m_TranslationOffset : zero;
    inputs.weight = capture.weight;
    inputs.axesT = capture.Axes(constraint.GetAxesMask());
    inputs.target = AccessOf(target);
    if (inputs.target.hierarchy == nullptr)
        return false;
    const dynamic_array<ConstraintSource>& sources = constraint.GetConstraintSources();
    size_t kept = 0;
    float total = 0.0f;
    for (size_t j = 0; j < sources.size(); ++j)
    {
        if (Transform* transform = sourceTransforms[j])
        {
            const TransformAccess access = AccessOf(transform);
            sourcePositions[kept] = ComputeWorldPosition(*access.hierarchy, access.index);
            sourceWeights[kept] = sources[j].weight;
            total += sources[j].weight;
            ++kept;
        }
    }
    inputs.sourcePositions = sourcePositions;
    inputs.sourceWeights = sourceWeights;
    inputs.sourceCount = kept;
    inputs.totalWeight = total;
    return true;
}
}
