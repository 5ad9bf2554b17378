#pragma once

#include "Runtime/Allocator/MemoryLabels.h"

class MinMaxCurve;
class MinMaxGradient;

// Root of the particle module classes; only its destructors are virtual.
class IParticleSystemProperties
{
public:
    virtual ~IParticleSystemProperties() = default;
};

// One module of a particle system: its switch, then the subclass's own settings. Modules live by
// value in the system's module block and are built and destroyed only with it.
class ParticleSystemModule : public IParticleSystemProperties
{
public:
    bool enabled = false;

    // "enabled" (one byte) and the alignment after it; the converting read leaves the flag as it
    // is when the field is absent.
    template<class TransferFunction>
    void TransferEnabled(TransferFunction& transfer);

protected:
    // A curve under `label`, constant `value`; a gradient under `label` in its first mode.
    static void InitCurve(MinMaxCurve& curve, MemLabelId label, float value = 1.0f);
    static void InitGradient(MinMaxGradient& gradient, MemLabelId label);
};

// Both scalars of `curve` kept within [low, high] (a value beyond a bound becomes the bound), then
// its polynomial form rebuilt.
void ClampCurveScalarsBounded(MinMaxCurve& curve, float low, float high);

// The ranges module curves are held in.
constexpr float kUnboundedCurveValue = __builtin_huge_valf();
constexpr float kCurveValueLimit = 100000.0f;
constexpr float kCurveRotationLimit = 1745.3292f;  // 100000 degrees in radians
