#pragma once

// The steps the constraint kinds share: weights, conversion into the parent's space and the
// finishes that blend with the rest value and pick the driven axes. Used by the evaluation job,
// and by the constraint manager for the position constraints it evaluates as it captures them.
#include "Runtime/Animation/Constraints/ConstraintJob.h"
#include "Runtime/Math/EulerAngles.h"

namespace ConstraintMath
{
constexpr Float4 kIdentityRotation = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr Float4 kZero = {0.0f, 0.0f, 0.0f, 0.0f};

inline Float4 Load3(const Vector3f& v)
{
    return Float4 { v.x, v.y, v.z, 0.0f };
}

// v scaled to unit length over all four lanes, or fallback when it is too short.
inline Float4 NormalizedOr(Float4 v, Float4 fallback)
{
    return DotFloat4(v, v)[0] > 1e-30f ? NormalizeFloat4(v) : fallback;
}

// The same over x, y, z; lane 3 becomes 0.
inline Float4 Normalized3Or(Float4 v, Float4 fallback)
{
    v[3] = 0.0f;
    return NormalizedOr(v, fallback);
}

// Rotation of Euler degrees, z applied first, then x, then y.
inline Float4 EulerQ(const Vector3f& degrees)
{
    return EulerToQuaternionSimd(Load3(degrees) * 0.017453292f, kEulerOrderZXY);
}

inline bool IsFinite4(Float4 v)
{
    return __builtin_isfinite(v[0]) && __builtin_isfinite(v[1]) && __builtin_isfinite(v[2]) && __builtin_isfinite(v[3]);
}

// The normalized source weights; at most one allocation, only for records of many sources.
class EffectiveWeights
{
public:
    // total is the sum of the record's weights in their order, not 0.
    EffectiveWeights(const ConstraintJobRecord& record, float total);
    ~EffectiveWeights();
    EffectiveWeights(const EffectiveWeights&) = delete;
    EffectiveWeights& operator=(const EffectiveWeights&) = delete;

    float operator[](size_t index) const { return m_Weights[index]; }

private:
    enum { kInlineCount = 16 };
    float m_Inline[kInlineCount];
    float* m_Weights;
};

// Picks each axis whose bit is set in axes from value, the others from current (lane 3 too).
inline Float4 SelectAxes(int32_t axes, Float4 value, Float4 current)
{
    const Int4 take = (Int4 { axes, axes, axes, axes } & Int4 { 1, 2, 4, 0 }) != 0;
    return (Float4)((take & (Int4)value) | (~take & (Int4)current));
}

inline Float4 WorldPosition(const TransformAccess& access)
{
    return ComputeWorldPosition(*access.hierarchy, access.index);
}
Float4 WorldRotation(const TransformAccess& access);
// Σ ŵ_j × world position of source j.
Float4 WeightedSourcePosition(const ConstraintJobRecord& record, const EffectiveWeights& weights);
// A world point into the space of the slot parent of hierarchy.
Float4 PointToParentOf(TransformHierarchy* hierarchy, int32_t parent, Float4 point);
// World values into the space of the target's parent; unchanged for a hierarchy's root.
inline Float4 PointToParentSpace(const TransformAccess& target, Float4 point)
{
    const int32_t parent = target.index != 0 ? target.hierarchy->parentIndices[target.index] : -1;
    return parent < 0 ? point : PointToParentOf(target.hierarchy, parent, point);
}
Float4 RotationToParentSpace(const TransformAccess& target, Float4 rotation);
// Rest blend, axes selection against the target's local value, written into the result.
int32_t FinishTranslation(const ConstraintJobRecord& record, Float4 position, ConstraintResult& result);
inline int32_t FinishTranslation(Float4 rest, float weight, int32_t axesT, const TransformAccess& target, Float4 position, ConstraintResult& result)
{
    position = rest + (position - rest) * weight;
    const Float4 current = target.hierarchy->localTransforms[target.index].position;
    // Mostly every axis: the same selection from a constant mask.
    constexpr Int4 kXYZ = { -1, -1, -1, 0 };
    result.position = axesT == 7 ? (Float4)(((Int4)position & kXYZ) | ((Int4)current & ~kXYZ)) : SelectAxes(axesT, position, current);
    return kConstraintWrotePosition;
}
int32_t FinishRotation(const ConstraintJobRecord& record, Float4 rotation, ConstraintResult& result);

int32_t EvaluateParent(const ConstraintJobRecord& record, const EffectiveWeights& weights, ConstraintResult& result);
int32_t EvaluateAim(const ConstraintJobRecord& record, const EffectiveWeights& weights, ConstraintResult& result);
// The rotation turning direction a into direction b.
Float4 ConstraintFromToRotation(Float4 a, Float4 b);

// The first step of the position kind: the weighted world position of the kept sources, the
// normalized weights those of EffectiveWeights, computed as they are used (no array). Sources is
// read in two passes over the kept sources in their order: TotalWeight(count) gives the sum of
// their weights in that order and their count, ForEachSource(fn) calls fn(world position, weight)
// for each. False on the rest path (no kept source, or weights summing to exactly 0), where only
// SkipPositions() is called after the first pass.
template<class Sources>
inline bool WeightedSourcePosition(const Sources& sources, Float4& sum)
{
    size_t count = 0;
    const float total = sources.TotalWeight(count);
    if (count == 0 || total == 0.0f)
    {
        sources.SkipPositions();
        return false;
    }
    // One source keeps its weight as given; more are divided by the total, unless it is not a
    // number. One loop per case, so that none tests the case per source.
    Float4 weighted = kZero;
    if (count == 1)
        sources.ForEachSource([&weighted](Float4 position, float weight) { weighted += position * weight; });
    else if (total == total)
        sources.ForEachSource([&weighted, total](Float4 position, float weight) { weighted += position * (weight / total); });
    else
        sources.ForEachSource([&weighted](Float4 position, float) { weighted += position * 0.0f; });
    sum = weighted;
    return true;
}

// The rest of the position kind over plain inputs: the weighted position in the target's parent
// space, plus the offset, then the translation finish; restT alone on the rest path.
inline int32_t FinishPositionConstraint(const PositionConstraintInputs& inputs, bool weighted, Float4 sum, ConstraintResult& result)
{
    if (!weighted)
    {
        result.position = inputs.restT;
        return kConstraintWrotePosition;
    }
    const Float4 target = PointToParentSpace(inputs.target, sum);
    return FinishTranslation(inputs.restT, inputs.weight, inputs.axesT, inputs.target, target + inputs.offsetT, result);
}

// The position kind. Inline: the constraint manager evaluates position constraints one after
// another as it captures them.
template<class Sources>
inline int32_t EvaluatePositionConstraint(const PositionConstraintInputs& inputs, const Sources& sources, ConstraintResult& result)
{
    Float4 sum = kZero;
    const bool weighted = WeightedSourcePosition(sources, sum);
    return FinishPositionConstraint(inputs, weighted, sum, result);
}
}
