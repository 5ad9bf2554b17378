#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;

// Spins particles by an angular speed over their normalized age (radians per second): z from
// `curve`, and x and y too with separateAxes. The step adds the speed to the angular velocity the
// gravity step cleared; rotations are integrated by the core.
class RotationModule : public ParticleSystemModule
{
public:
    explicit RotationModule(MemLabelId label);
    // Disabled, one axis, x and y 0, curve pi / 4.
    void Reset();

    static const char* GetTypeString() { return "RotationModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Adds the angular speeds to the angular velocity of [first, end), first a multiple of 4,
    // negated for particles whose start rotation was (`flip`, the share turning the other way).
    // Nothing without angular velocity arrays.
    void Update(ParticleArrays& particles, Float4 flip, size_t first, size_t end);
    // Every particle's rotation advanced by the angular speed's integral over its age, at once.
    // A particle without a finite lifetime (inverse lifetime 0) gains nothing.
    void IntegrateAgedParticles(ParticleArrays& particles, Float4 flip);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;  // about z
    bool separateAxes = false;
};

// "enabled" and the scalars of x, y and curve, stored as given (radians per second).
extern const ModulePropertyTable<RotationModule> kRotationProperties;
using RotationModulePropertyBindings = ModulePropertyBindings<RotationModule, kRotationProperties>;
