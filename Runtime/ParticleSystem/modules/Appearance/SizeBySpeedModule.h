#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct ParticleRecord;

// Scales particles by their speed, mapped from `range` onto the curves' time 0-1.
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    explicit SizeBySpeedModule(MemLabelId label);
    // Disabled, one axis, range (0, 1), every curve the rising line from 0 to 1.
    void Reset();

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    // Both range ends raised to at least 0 after every serializer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The size-after-modules attributes of [first, end), first a multiple of 4: the values the
    // size module wrote in this pass (`sizeModuleRan`), else the start sizes, times the curves.
    void Update(ParticleArrays& particles, size_t first, size_t end, bool sizeModuleRan);
    // `size` times the curves' values at the particle's exact speed: x alone, or all with `allAxes`.
    void EvaluateParticle(const ParticleRecord& particle, bool allAxes, Vector3f& size);

    MinMaxCurve x;  // stored as "curve"; every axis's without separateAxes
    MinMaxCurve y;
    MinMaxCurve z;
    Vector2f range = Vector2f(0.0f, 1.0f);  // speeds at curve time 0 and 1; never negative
    bool separateAxes = false;
};

// "enabled", the scalars of the three curves and the range ends.
extern const ModulePropertyTable<SizeBySpeedModule> kSizeBySpeedProperties;
using SizeBySpeedModulePropertyBindings = ModulePropertyBindings<SizeBySpeedModule, kSizeBySpeedProperties>;
