#pragma once

// The steps the constraint kinds share: weights, conversion into the parent's space and the
// finishes that blend with the rest value and pick the driven axes. Used by the evaluation job only.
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

Float4 WorldPosition(const TransformAccess& access);
Float4 WorldRotation(const TransformAccess& access);
// Σ ŵ_j × world position of source j.
Float4 WeightedSourcePosition(const ConstraintJobRecord& record, const EffectiveWeights& weights);
// World values into the space of the target's parent; unchanged for a hierarchy's root.
Float4 PointToParentSpace(const TransformAccess& target, Float4 point);
Float4 RotationToParentSpace(const TransformAccess& target, Float4 rotation);
// Rest blend, axes selection against the target's local value, written into the result.
int32_t FinishTranslation(const ConstraintJobRecord& record, Float4 position, ConstraintResult& result);
int32_t FinishRotation(const ConstraintJobRecord& record, Float4 rotation, ConstraintResult& result);

int32_t EvaluateParent(const ConstraintJobRecord& record, const EffectiveWeights& weights, ConstraintResult& result);
int32_t EvaluateAim(const ConstraintJobRecord& record, const EffectiveWeights& weights, ConstraintResult& result);
// The rotation turning direction a into direction b.
Float4 ConstraintFromToRotation(Float4 a, Float4 b);
}
