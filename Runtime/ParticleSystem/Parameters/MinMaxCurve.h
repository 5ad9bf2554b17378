#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/ParticleSystem/Parameters/CurvePolynomialForm.h"

// What a MinMaxCurve's value is (stored as "minMaxState").
enum MinMaxCurveMode : uint16_t
{
    kMinMaxCurveScalar = 0,       // scalar
    kMinMaxCurveSingleCurve = 1,  // max curve at t, times scalar
    kMinMaxCurveTwoCurves = 2,    // random between min and max curve at t, both times scalar
    kMinMaxCurveTwoScalars = 3,   // random between minScalar and scalar
};

// A curve owned by a MinMaxCurve together with its polynomial form; one 16-byte-aligned block
// under the owner's label, its keys under the same label.
struct alignas(16) MinMaxCurveRecord
{
    explicit MinMaxCurveRecord(MemLabelId label);

    AnimationCurve curve;
    CurvePolynomialForm polynomial;  // valid while the owner's isOptimized is set
};

// The parameter record of the particle modules: a constant, a curve over 0-1, a random value
// between two constants or between two curves. Curve records are created only when a mode or a
// caller needs them and then live as long as the record. Every change of keys, mode or scalar is
// followed by SetOptimized(BuildCurves()).
class MinMaxCurve
{
public:
    MinMaxCurve();
    ~MinMaxCurve();
    MinMaxCurve(const MinMaxCurve&) = delete;
    MinMaxCurve& operator=(const MinMaxCurve&) = delete;

    // Mode and both scalars; curve modes install the unit ramp; rebuilds the polynomial forms.
    void Reset(MinMaxCurveMode mode, float value);

    // Created on first request, flat at 1 (or at 0 when the matching scalar is about zero).
    AnimationCurve& GetMaxCurve() { return GetMaxRecord().curve; }
    AnimationCurve& GetMinCurve() { return GetMinRecord().curve; }
    MinMaxCurveRecord& GetMaxRecord();
    MinMaxCurveRecord& GetMinRecord();
    // Null while not created.
    const MinMaxCurveRecord* FindMaxRecord() const { return m_MaxCurve; }
    const MinMaxCurveRecord* FindMinRecord() const { return m_MinCurve; }

    // Frees both curve records; mode and scalars stay. The next request creates them anew.
    void ReleaseCurves();

    // Rebuilds the polynomial forms of the curves the mode uses; whether they can be used.
    // False for the constant modes.
    bool BuildCurves();

    MinMaxCurveMode GetMode() const { return static_cast<MinMaxCurveMode>(minMaxState); }
    bool IsOptimized() const { return (flags & kOptimizedFlag) != 0; }
    void SetOptimized(bool optimized) { flags = optimized ? uint8_t(flags | kOptimizedFlag) : uint8_t(flags & ~kOptimizedFlag); }
    bool UsesMaxCurve() const { return minMaxState == kMinMaxCurveSingleCurve || minMaxState == kMinMaxCurveTwoCurves; }
    bool UsesMinCurve() const { return minMaxState == kMinMaxCurveTwoCurves; }

    // Bounds over t in 0-1 of the value, of its integral from 0 and of its double integral.
    std::pair<float, float> GetRange() const;
    std::pair<float, float> GetIntegralRange() const;
    std::pair<float, float> GetDoubleIntegralRange() const;

    static const char* GetTypeString() { return "MinMaxCurve"; }
    // Version 2: "minMaxState", "scalar", "minScalar", "maxCurve", "minCurve"; both curves are
    // always stored, an unused one as an empty curve. Reads rebuild the polynomial forms.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static constexpr uint8_t kOptimizedFlag = 1;

    MemLabelId label;      // of the curve records; set by the owner before first use
    uint16_t minMaxState;  // MinMaxCurveMode
    uint8_t flags;         // kOptimizedFlag
    float minScalar;       // lower constant of TwoScalars
    float scalar;          // the constant, upper constant, or multiplier of both curves

private:
    MinMaxCurveRecord* CreateRecord(float flatSource);
    template<class TransferFunction>
    void TransferCurve(TransferFunction& transfer, const char* name, bool used, bool isMax);

    MinMaxCurveRecord* m_MinCurve;
    MinMaxCurveRecord* m_MaxCurve;
};
