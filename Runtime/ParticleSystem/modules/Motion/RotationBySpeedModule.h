#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;

// Spins particles by an angular speed over their speed, mapped from `range` onto the curves' time
// 0-1; otherwise as RotationModule. It runs after the velocity-changing modules of the step.
class RotationBySpeedModule : public ParticleSystemModule
{
public:
    explicit RotationBySpeedModule(MemLabelId label);
    // Disabled, one axis, x and y 0, curve pi / 4, range (0, 1).
    void Reset();

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    // Both range ends raised to at least 0 after every serializer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // As RotationModule::Update, by each particle's speed; the constant variants read no speed.
    void Update(ParticleArrays& particles, Float4 flip, size_t first, size_t end);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;  // about z
    bool separateAxes = false;
    Vector2f range = Vector2f(0.0f, 1.0f);  // speeds at curve time 0 and 1; never negative
};

// "enabled", the scalars of x, y and curve, and the range ends.
extern const ModulePropertyTable<RotationBySpeedModule> kRotationBySpeedProperties;
using RotationBySpeedModulePropertyBindings = ModulePropertyBindings<RotationBySpeedModule, kRotationBySpeedProperties>;
