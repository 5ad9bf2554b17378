/*
 * Evaluates the constraints that carry a target along with its sources and those that aim one of
 * its axes at them. Both work in world space with the weights they are handed, convert the outcome
 * into the space of the target's parent and leave the rest blend to the Finish functions. The
 * returned flags tell what was written; an aim that finds no usable rotation returns 0 and leaves
 * the result untouched.
 */
#include "Runtime/Animation/Constraints/ConstraintMath.h"

namespace ConstraintMath
{
namespace
{
float Dot3(Float4 a, Float4 b)
{
    const Float4 product = a * b;
    return product[0] + product[1] + product[2];
}

// Has no fallback for a zero vector, unlike Normalized3Or, so EvaluateAim tests the rotations
// built on it for finite values.
Float4 Normalize3(Float4 v)
{
    v[3] = 0.0f;
    return NormalizeFloat4(v);
}

Float4 WorldUpDirection(const ConstraintJobRecord& record, Float4 targetPosition)
{
    const bool hasObject = record.upReferenceObject.hierarchy != nullptr;
    switch (record.upReferenceMode)
    {
        case kUpReferenceTowardObject:
            // Without an object the world origin stands in: a target at (0, 2, 0) gets (0, -2, 0).
            return (hasObject ? WorldPosition(record.upReferenceObject) : kZero) - targetPosition;
        case kUpReferenceObjectAxis:
            return hasObject ? RotateFloat4(NormalizedOr(WorldRotation(record.upReferenceObject), kIdentityRotation), record.upReferenceVector) : record.upReferenceVector;
        case kUpReferenceVector:
            return record.upReferenceVector;
        case kUpReferenceNone:
            return kZero;
        default:
            return Float4 { 0.0f, 1.0f, 0.0f, 0.0f };
    }
}

// (v × d) × d, each product normalized with fallback 0: v's part perpendicular to d, up to length.
Float4 ProjectedUp(Float4 v, Float4 d)
{
    // The sign comes out reversed: v = y and d = z give y × z = x, then x × z = -y. EvaluateAim
    // passes both up vectors through here, so the reversal cancels.
    return Normalized3Or(CrossFloat4(Normalized3Or(CrossFloat4(v, d), kZero), d), kZero);
}
}

Float4 ConstraintFromToRotation(Float4 a, Float4 b)
{
    a = Normalize3(a);
    b = Normalize3(b);
    const float d = Dot3(a, b);
    if (d >= 1.0f)
        return kIdentityRotation;
    // Nearly opposite vectors have a cross product too short to give an axis. Any axis
    // perpendicular to a serves for the half turn: x × a, or y × a when a lies along x.
    if (d <= -0.999999f)
    {
        Float4 axis = CrossFloat4(Float4 { 1.0f, 0.0f, 0.0f, 0.0f }, a);
        axis[3] = 0.0f;
        if (Dot3(axis, axis) <= 1e-6f)
            axis = CrossFloat4(Float4 { 0.0f, 1.0f, 0.0f, 0.0f }, a);
        return NormalizedOr(Normalize3(axis), kIdentityRotation);
    }
    Float4 rotation = CrossFloat4(a, b);
    // Adding 1 to the cosine yields the half angle once normalized: x to y gives (0, 0, 1, 1),
    // then (0, 0, 0.707, 0.707), 90 degrees about z.
    rotation[3] = d + __builtin_sqrtf(Dot3(a, a) * Dot3(b, b));
    return NormalizeFloat4(rotation);
}

int32_t EvaluateParent(const ConstraintJobRecord& record, const EffectiveWeights& weights, ConstraintResult& result)
{
    Float4 position = kZero;
    Float4 accumulated = kIdentityRotation;
    bool first = true;
    for (size_t j = 0; j < record.sources.size(); ++j)
    {
        // Offsets are turned with the source, never scaled by it.
        const Float4 rotation = NormalizedOr(WorldRotation(record.sources[j]), kIdentityRotation);
        // Sources too light to count for the rotation below still add to the position.
        position += (WorldPosition(record.sources[j]) + RotateFloat4(rotation, Load3(record.sourceTranslationOffsets[j]))) * weights[j];
        if (weights[j] < 1e-6f)
            continue;
        const Float4 offset = NormalizedOr(EulerQ(record.sourceRotationOffsets[j]), kIdentityRotation);
        const Float4 turned = QuaternionAlignFloat4(accumulated, QuaternionMultiplyFloat4(rotation, offset));
        // The first kept source is taken whole and later ones pull by their weight, so order
        // matters: 0.2, 0.3, 0.5 blend in shares of about 0.35, 0.15, 0.5.
        accumulated = NormalizeFloat4(accumulated + (turned - accumulated) * (first ? 1.0f : weights[j]));
        first = false;
    }
    accumulated = NormalizedOr(accumulated, kIdentityRotation);
    int32_t flags = FinishTranslation(record, PointToParentSpace(record.target, position), result);
    flags |= FinishRotation(record, RotationToParentSpace(record.target, accumulated), result);
    return flags;
}

int32_t EvaluateAim(const ConstraintJobRecord& record, const EffectiveWeights& weights, ConstraintResult& result)
{
    const Float4 origin = WorldPosition(record.target);
    const Float4 direction = Normalized3Or(WeightedSourcePosition(record, weights) - origin, kZero);
    const Float4 aim = Normalized3Or(record.aimAxis, kZero);
    const Float4 up = Normalized3Or(record.upAxis, kZero);
    const Float4 worldUp = Normalized3Or(WorldUpDirection(record, origin), kZero);

    const Float4 aligned = ConstraintFromToRotation(aim, direction);
    const Float4 turnedUp = Normalize3(RotateFloat4(aligned, up));
    const Float4 worldUpProjected = ProjectedUp(worldUp, direction);
    const Float4 upProjected = ProjectedUp(turnedUp, direction);
    Float4 twist = kIdentityRotation;
    // With no up reference, or a world up along the direction, the projection is zero and the
    // twist stays identity.
    if (Dot3(worldUpProjected, worldUpProjected) > 1e-12f)
        twist = ConstraintFromToRotation(upProjected, worldUpProjected);
    // A zero aim or up axis, or sources centred on the target, leave no direction to turn to.
    if (!IsFinite4(aligned) || !IsFinite4(twist))
        return 0;
    // A half turn is made about the aim direction.
    if (__builtin_fabsf(twist[3]) <= 1e-6f)
        twist = Float4 { direction[0], direction[1], direction[2], twist[3] };
    // The twist follows the aim and must turn about the direction alone, or it would tilt the aim
    // away. ConstraintFromToRotation picks a half turn's axis without knowing the direction, hence
    // the replacement above.
    const Float4 rotation = NormalizedOr(QuaternionMultiplyFloat4(twist, aligned), kIdentityRotation);
    const Float4 local = NormalizedOr(QuaternionMultiplyFloat4(RotationToParentSpace(record.target, rotation), EulerQ(record.offsetR)), kIdentityRotation);
    return FinishRotation(record, local, result);
}
}
