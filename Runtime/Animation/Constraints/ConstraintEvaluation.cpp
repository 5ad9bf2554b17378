/*
 * Evaluates constraint job records into results, with flags that tell which of position, rotation
 * and scale were produced. Position records go through the evaluation shared with the manager's
 * direct capture; for the other kinds the source weights are summed, and an empty list or a zero
 * total gives the rest values. Otherwise the sources are combined, brought into the target's
 * parent space, offset, blended with the rest value by the constraint's weight and limited to the
 * driven axes. Transforms are only read here: the outcome goes into the result. The job entry
 * point runs this over one range of a batch.
 */
#include "Runtime/Animation/Constraints/ConstraintMath.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Float4Trig.h"
#include "Runtime/Math/Quaternionf.h"

using namespace ConstraintMath;

namespace
{
// Polynomial base-2 logarithm of x ≥ 0 from its exponent and mantissa (log2 of 0 is taken as −127).
Float4 Log2Approx(Float4 x)
{
    // The float's bits are reinterpreted, not converted. For 8 the exponent field gives 3 and the
    // mantissa part is 0, so the result is 3. The polynomial's coefficients add up to about 1, so
    // the curve joins up at the next power of two.
    const Int4 bits = (Int4)x;
    const Float4 exponent = __builtin_convertvector(((bits >> 23) & 0xFF) - 127, Float4);
    const Float4 mantissa = (Float4)((bits & 0x7FFFFF) | 0x3F800000) - 1.0f;
    return exponent + mantissa * (1.4379071f + mantissa * (-0.63228822f + mantissa * 0.19438113f));
}

// Polynomial 2^y, the integer part built straight into the exponent bits.
Float4 Exp2Approx(Float4 y)
{
    // The limits keep the exponent field within 0 to 255: −127 gives a power of 0 and 128 gives
    // infinity, which EvaluateScale later replaces.
    y = y < -127.0f ? SplatFloat4(-127.0f) : y;
    y = y > 128.0f ? SplatFloat4(128.0f) : y;
    const Float4 whole = FloorFloat4(y);
    const Float4 fraction = y - whole;
    const Float4 power = (Float4)((__builtin_convertvector(whole, Int4) + 127) << 23);
    return (1.0f + fraction * (0.68227011f + fraction * 0.31772992f)) * power;
}

Float4 Sign(Float4 x)
{
    // The comparison masks pick the bits of 1.0 or nothing, so a lane holding 0 gives 0.
    return (Float4)((Int4)(x > 0.0f) & (Int4)SplatFloat4(1.0f)) - (Float4)((Int4)(x < 0.0f) & (Int4)SplatFloat4(1.0f));
}

// sign(x) × |x|^y per lane.
Float4 SignedPower(Float4 x, Float4 y)
{
    // For x = −8 and y = 1/3: log2 of 8 is 3, times 1/3 is 1, 2^1 is 2, and the sign makes it −2.
    // A negative base therefore keeps its sign whatever the power.
    return Sign(x) * Exp2Approx(y * Log2Approx(AbsFloat4(x)));
}

// The diagonal of R(world rotation)ᵀ × (the rotation-and-scale matrices from the root down).
Float4 LossyWorldScale(const TransformAccess& access)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    TransformAffineColumns matrix = LevelColumns(hierarchy.localTransforms[access.index]);
    // Ancestors multiply from the left because a parent's matrix applies after its child's; the
    // walk ends at the root, whose parent index is −1.
    for (int32_t ancestor = hierarchy.parentIndices[access.index]; ancestor != -1; ancestor = hierarchy.parentIndices[ancestor])
        matrix = MultiplyColumns(LevelColumns(hierarchy.localTransforms[ancestor]), matrix);
    const Float4 rotation = ComputeWorldRotation(hierarchy, access.index);
    Float4 scale = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int axis = 0; axis < 3; ++axis)
    {
        Float4 unit = kZero;
        unit[axis] = 1.0f;
        // Rotating the unit vector gives one column of the world rotation. Its dot product with
        // the same matrix column is one diagonal element, so skew off the diagonal is dropped.
        const Float4 column = RotateFloat4(rotation, unit);
        const Float4 product = column * matrix.column[axis];
        scale[axis] = product[0] + product[1] + product[2];
    }
    return scale;
}

// s divided by the local scale of every ancestor of the target; a component of an ancestor
// scale too close to 0 makes that component 0.
Float4 DivideByAncestorScales(const TransformAccess& target, Float4 s)
{
    const TransformHierarchy& hierarchy = *target.hierarchy;
    // Starts at the parent, so the target's own scale is not divided out. A value of 6 under
    // ancestors scaled 2 and 1.5 becomes 2.
    for (int32_t ancestor = hierarchy.parentIndices[target.index]; ancestor != -1; ancestor = hierarchy.parentIndices[ancestor])
    {
        const Float4 divisor = hierarchy.localTransforms[ancestor].scale;
        for (int axis = 0; axis < 3; ++axis)
            s[axis] = __builtin_fabsf(divisor[axis]) < 1e-9f ? 0.0f : s[axis] / divisor[axis];
    }
    return s;
}

// Gives the plain rest values: neither the constraint's weight nor its axis mask is applied on
// this path.
int32_t RestPath(const ConstraintJobRecord& record, ConstraintResult& result)
{
    switch (record.kind)
    {
        case kConstraintPosition:
            result.position = Load3(record.restT);
            return kConstraintWrotePosition;
        case kConstraintRotation:
        case kConstraintAim:
            result.rotation = EulerQ(record.restR);
            return kConstraintWroteRotation;
        case kConstraintScale:
            result.scale = Load3(record.restS);
            return kConstraintWroteScale;
        case kConstraintParent:
            result.position = Load3(record.restT);
            result.rotation = EulerQ(record.restR);
            return kConstraintWrotePosition | kConstraintWroteRotation;
        default:
            return 0;
    }
}

int32_t EvaluateRotation(const ConstraintJobRecord& record, const EffectiveWeights& weights, ConstraintResult& result)
{
    Float4 accumulated = kIdentityRotation;
    bool first = true;
    for (size_t j = 0; j < record.sources.size(); ++j)
    {
        // Also skips negative weights. If every source is skipped, the accumulated rotation stays
        // the identity.
        if (weights[j] < 1e-6f)
            continue;
        // A quaternion and its negative are the same rotation; aligning the signs makes the blend
        // take the short way.
        const Float4 rotation = QuaternionAlignFloat4(accumulated, WorldRotation(record.sources[j]));
        // The first source counts in full and each later one pulls the result toward itself by its
        // weight. Weights 0.25 and 0.75 start at the first rotation and go three quarters of the
        // way to the second; with more sources their order matters.
        accumulated = NormalizeFloat4(accumulated + (rotation - accumulated) * (first ? 1.0f : weights[j]));
        first = false;
    }
    accumulated = NormalizedOr(accumulated, kIdentityRotation);
    const Float4 local = RotationToParentSpace(record.target, accumulated);
    // The offset is multiplied on the right, so it turns about the constrained object's own axes.
    return FinishRotation(record, QuaternionMultiplyFloat4(local, EulerQ(record.offsetR)), result);
}

// The sources of a position record, all kept.
struct RecordSources
{
    // Offers the same methods as CapturedPositionSources, so EvaluatePositionConstraint can take
    // either.
    float TotalWeight(size_t& count) const
    {
        count = record.sources.size();
        float total = 0.0f;
        for (size_t j = 0; j < count; ++j)
            total += record.sourceWeights[j];
        return total;
    }

    template<class Fn>
    void ForEachSource(Fn&& fn) const
    {
        for (size_t j = 0; j < record.sources.size(); ++j)
            fn(WorldPosition(record.sources[j]), record.sourceWeights[j]);
    }

    // Nothing to do: the accesses were already taken when the record was built.
    void SkipPositions() const {}

    const ConstraintJobRecord& record;
};

int32_t EvaluatePositionRecord(const ConstraintJobRecord& record, ConstraintResult& result)
{
    const PositionConstraintInputs inputs { Load3(record.restT), Load3(record.offsetT), record.weight, record.axesT, record.target };
    return EvaluatePositionConstraint(inputs, RecordSources { record }, result);
}

int32_t EvaluateScale(const ConstraintJobRecord& record, float total, ConstraintResult& result)
{
    Float4 scale = {1.0f, 1.0f, 1.0f, 1.0f};
    // A weighted geometric mean: source scales 2 and 8 with equal weights give about 4. Shares are
    // computed from the raw weights here, so a single source has a share of 1.
    for (size_t j = 0; j < record.sources.size(); ++j)
        scale *= SignedPower(LossyWorldScale(record.sources[j]), SplatFloat4(record.sourceWeights[j] / total));
    if (record.target.hierarchy->parentIndices[record.target.index] != -1)
        scale = DivideByAncestorScales(record.target, scale);
    const float count = float(record.sources.size());
    const Float4 offset = Load3(record.offsetS);
    // The offset counts once per source, each time to the power 1 / total. Two sources of weight 1
    // apply it once, two of weight 0.5 apply it squared.
    Float4 factor = Exp2Approx(SplatFloat4(count / total) * Log2Approx(AbsFloat4(offset)));
    // An even number of sources cancels a negative sign.
    if ((record.sources.size() & 1) != 0)
        factor *= Sign(offset);
    scale *= factor;
    // Overflowed or undefined lanes fall back to 1 before the blend, so they cannot spread into
    // the target's scale.
    for (int axis = 0; axis < 4; ++axis)
        if (!__builtin_isfinite(scale[axis]))
            scale[axis] = 1.0f;
    const Float4 rest = Load3(record.restS);
    scale = rest + (scale - rest) * record.weight;
    // Axes that are not driven keep the target's current local scale.
    result.scale = SelectAxes(record.axesS, scale, record.target.hierarchy->localTransforms[record.target.index].scale);
    return kConstraintWroteScale;
}
}

namespace ConstraintMath
{
EffectiveWeights::EffectiveWeights(const ConstraintJobRecord& record, float total) : m_Weights(m_Inline)
{
    const size_t count = record.sourceWeights.size();
    if (count > kInlineCount)
        m_Weights = static_cast<float*>(AllocateWithLabel(count * sizeof(float), alignof(float), kMemDynamicArray, 0, __FILE__, __LINE__));
    // A lone source keeps its raw weight: 0.5 stays 0.5 instead of becoming 1.
    if (count == 1)
    {
        m_Weights[0] = record.sourceWeights[0];
        return;
    }
    // The same sum over the same order as the caller's: a non-number makes every weight 0.
    const bool usable = total != 0.0f && total == total;
    // Weights 1 and 3 become 0.25 and 0.75.
    for (size_t j = 0; j < count; ++j)
        m_Weights[j] = usable ? record.sourceWeights[j] / total : 0.0f;
}

EffectiveWeights::~EffectiveWeights()
{
    // The pointer itself records ownership: it differs from the inline buffer only when the
    // constructor allocated.
    if (m_Weights != m_Inline)
        FreeWithLabel(m_Weights, kMemDynamicArray);
}

Float4 WorldRotation(const TransformAccess& access)
{
    return ComputeWorldRotation(*access.hierarchy, access.index);
}

Float4 WeightedSourcePosition(const ConstraintJobRecord& record, const EffectiveWeights& weights)
{
    Float4 sum = kZero;
    for (size_t j = 0; j < record.sources.size(); ++j)
        sum += WorldPosition(record.sources[j]) * weights[j];
    return sum;
}

Float4 PointToParentOf(TransformHierarchy* hierarchy, int32_t parent, Float4 point)
{
    const Vector3f local = TransformAccess::InverseTransformPoint(TransformAccess { hierarchy, uint32_t(parent) }, Vector3f(point[0], point[1], point[2]));
    return Float4 { local.x, local.y, local.z, point[3] };
}

Float4 RotationToParentSpace(const TransformAccess& target, Float4 rotation)
{
    // A target without a parent is already in world space. The check must precede the cast below,
    // which would turn −1 into a huge index.
    const int32_t parent = target.index != 0 ? target.hierarchy->parentIndices[target.index] : -1;
    if (parent < 0)
        return rotation;
    const Quaternionf local = TransformAccess::InverseTransformRotation(TransformAccess { target.hierarchy, uint32_t(parent) },
        Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]));
    return Float4 { local.x, local.y, local.z, local.w };
}

int32_t FinishTranslation(const ConstraintJobRecord& record, Float4 position, ConstraintResult& result)
{
    return FinishTranslation(Load3(record.restT), record.weight, record.axesT, record.target, position, result);
}


int32_t FinishRotation(const ConstraintJobRecord& record, Float4 rotation, ConstraintResult& result)
{
    const Float4 rest = EulerQ(record.restR);
    // The blend is linear and normalized afterwards, so the signs must agree with the rest
    // rotation first.
    rotation = QuaternionAlignFloat4(rest, rotation);
    const Float4 blended = NormalizeFloat4(rest + (rotation - rest) * record.weight);
    const Float4 current = record.target.hierarchy->localTransforms[record.target.index].rotation;
    // The mask works on Euler angles: with axesR 2, y comes from the blend and x and z from the
    // target's current rotation. All conversions must use the same order, or the angles would not
    // match up.
    const Float4 angles = SelectAxes(record.axesR, QuaternionToEulerSimd(blended, kEulerOrderZXY), QuaternionToEulerSimd(current, kEulerOrderZXY));
    const Float4 mixed = EulerToQuaternionSimd(angles, kEulerOrderZXY);
    // Degenerate inputs (a zero axis, sources on the target) give no direction: nothing is written.
    if (!IsFinite4(mixed))
        return 0;
    result.rotation = mixed;
    return kConstraintWroteRotation;
}
}

int32_t EvaluateConstraintRecord(const ConstraintJobRecord& record, ConstraintResult& result)
{
    // Handled before the sum because the position evaluation totals the weights of its sources
    // itself.
    if (record.kind == kConstraintPosition)
        return EvaluatePositionRecord(record, result);
    float total = 0.0f;
    for (float weight : record.sourceWeights)
        total += weight;
    // Weights that cancel out, such as 1 and −1, also end here, which keeps the divisions by the
    // total below from dividing by zero.
    if (record.sources.empty() || total == 0.0f)
        return RestPath(record, result);
    const EffectiveWeights weights(record, total);
    switch (record.kind)
    {
        case kConstraintRotation:
            return EvaluateRotation(record, weights, result);
        case kConstraintScale:
            return EvaluateScale(record, total, result);
        case kConstraintParent:
            return EvaluateParent(record, weights, result);
        case kConstraintAim:
            return EvaluateAim(record, weights, result);
        default:
            return 0;
    }
}

void EvaluateConstraintsJob(void* userData, uint32_t jobIndex)
{
    ConstraintJobBatch& batch = *static_cast<ConstraintJobBatch*>(userData);
    const WorkRange& range = batch.ranges[jobIndex];
    // Records, results and flags share one index, and a job writes only inside its own range, so
    // ranges running at the same time must not overlap.
    for (int64_t i = range.startIndex; i < range.startIndex + range.itemCount; ++i)
        batch.flags[i] = EvaluateConstraintRecord(batch.records[i], batch.results[i]);
}
