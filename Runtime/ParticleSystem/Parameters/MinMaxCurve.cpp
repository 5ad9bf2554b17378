/*
 * Owns the two optional curve records of a particle parameter and keeps their polynomial forms in
 * step with keys, mode and scalar. Records appear on first request through GetMaxRecord and
 * GetMinRecord, which Reset, BuildCurves and Transfer all go through. BuildCurves folds scalar
 * into the forms, and its result goes into the optimized flag, so a new key, mode or scalar takes
 * effect there only after another build.
 */
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"

#include <cmath>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// Scalars within this distance of zero count as zero when the value of a flat curve is chosen.
constexpr float kZeroScalar = 0.000001f;

void AssignFlat(AnimationCurve& curve, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
}

void AssignUnitRamp(AnimationCurve& curve)
{
    Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    keys[0].outSlope = 1.0f;
    keys[1].inSlope = 1.0f;
    curve.Assign(keys, keys + 2);
}

// The curve is later multiplied by the scalar, so a flat 1 reproduces it: 2.5 gives 1 * 2.5. For a
// scalar of about zero the curve itself is 0.
float FlatValueFor(float scalar)
{
    return std::fabs(scalar) > kZeroScalar ? 1.0f : 0.0f;
}

float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.m_Curve.empty() ? 0.0f : curve.m_Curve[0].value;
}

void DestroyRecord(MinMaxCurveRecord*& record, MemLabelId label)
{
    DeleteObjectWithLabel(record, label);
    // The null pointer is what makes the next GetMaxRecord or GetMinRecord create a record again.
    record = nullptr;
}
}

MinMaxCurveRecord::MinMaxCurveRecord(MemLabelId label)
{
    // The keys live under the owner's label, which the default array does not carry.
    curve.m_Curve.~dynamic_array();
    new (&curve.m_Curve) dynamic_array<Keyframe>(label);
}

MinMaxCurve::MinMaxCurve()
    : label(kMemParticles)
    , minMaxState(kMinMaxCurveScalar)
    , flags(0)
    , minScalar(1.0f)
    , scalar(1.0f)
    , m_MinCurve(nullptr)
    , m_MaxCurve(nullptr)
{
    Reset(kMinMaxCurveScalar, 1.0f);
}

MinMaxCurve::~MinMaxCurve()
{
    DestroyRecord(m_MinCurve, label);
    DestroyRecord(m_MaxCurve, label);
}

void MinMaxCurve::ReleaseCurves()
{
    DestroyRecord(m_MinCurve, label);
    DestroyRecord(m_MaxCurve, label);
}

MinMaxCurveRecord* MinMaxCurve::CreateRecord(float flatSource)
{
    // The first label is for the record's own block, the second is the constructor argument that
    // its keys are allocated under.
    MinMaxCurveRecord* record = NewObjectWithLabel<MinMaxCurveRecord>(label, label);
    AssignFlat(record->curve, FlatValueFor(flatSource));
    return record;
}

MinMaxCurveRecord& MinMaxCurve::GetMaxRecord()
{
    if (m_MaxCurve == nullptr)
        m_MaxCurve = CreateRecord(scalar);
    return *m_MaxCurve;
}

MinMaxCurveRecord& MinMaxCurve::GetMinRecord()
{
    if (m_MinCurve == nullptr)
        m_MinCurve = CreateRecord(minScalar);
    return *m_MinCurve;
}

void MinMaxCurve::Reset(MinMaxCurveMode mode, float value)
{
    minMaxState = mode;
    SetOptimized(false);
    // Both scalars are set before any curve work, because the flat values below and the forms
    // built at the end are derived from them.
    minScalar = scalar = value;
    // Records left from an earlier mode are flattened even if the new mode ignores them; those it
    // does use are then overwritten with the ramp.
    if (m_MinCurve != nullptr)
        AssignFlat(m_MinCurve->curve, FlatValueFor(minScalar));
    if (m_MaxCurve != nullptr)
        AssignFlat(m_MaxCurve->curve, FlatValueFor(scalar));
    if (UsesMaxCurve())
        AssignUnitRamp(GetMaxCurve());
    if (UsesMinCurve())
        AssignUnitRamp(GetMinCurve());
    SetOptimized(BuildCurves());
}

bool MinMaxCurve::BuildCurves()
{
    if (!UsesMaxCurve())
        return false;
    MinMaxCurveRecord& max = GetMaxRecord();
    // The multiplier is baked into the form here, and the min curve takes the same scalar, not
    // minScalar.
    bool ok = CurvePolynomialForm::Build(max.polynomial, max.curve, scalar);
    if (UsesMinCurve())
    {
        // The min record is created even when the max curve did not build, but its form is then
        // left as it was.
        MinMaxCurveRecord& min = GetMinRecord();
        if (ok)
            ok = CurvePolynomialForm::Build(min.polynomial, min.curve, scalar);
    }
    return ok;
}

// A curve the mode uses goes through its record (created if absent); any other is written as an
// empty curve, or read into a temporary and dropped, so no record is made for it.
template<class TransferFunction>
void MinMaxCurve::TransferCurve(TransferFunction& transfer, const char* name, bool used, bool isMax)
{
    if (used)
    {
        transfer.Transfer(isMax ? GetMaxCurve() : GetMinCurve(), name);
        return;
    }
    AnimationCurve unused;
    transfer.Transfer(unused, name);
}

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // This pass only makes sure that the records the mode needs exist; no field is
        // transferred.
        if (UsesMaxCurve())
            GetMaxRecord();
        if (UsesMinCurve())
            GetMinRecord();
        return;
    }
    else
    {
        transfer.SetVersion(2);
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(minScalar, "minScalar");
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Older data kept the two constants of TwoScalars as the first keys of the curves.
            if (transfer.IsStoredVersionAtMost(1) && minMaxState == kMinMaxCurveTwoScalars)
            {
                AnimationCurve stored;
                transfer.Transfer(stored, "minCurve");
                // Both constants are scaled by the scalar as stored, before it is replaced: with
                // scalar 4 and first keys 0.5 and 1, minScalar becomes 2 and scalar 4.
                const float storedScalar = scalar;
                minScalar = FirstKeyValue(stored) * storedScalar;
                stored.m_Curve.clear_dealloc();
                transfer.Transfer(stored, "maxCurve");
                scalar = FirstKeyValue(stored) * storedScalar;
            }
        }
        TransferCurve(transfer, "maxCurve", UsesMaxCurve(), true);
        TransferCurve(transfer, "minCurve", UsesMinCurve(), false);
        // The flag is not part of the stored data, so it is derived again from the keys just read.
        if constexpr (TransferFunction::IsReading())
            SetOptimized(BuildCurves());
    }
}

VOREL_INSTANTIATE_TRANSFERS(MinMaxCurve);
