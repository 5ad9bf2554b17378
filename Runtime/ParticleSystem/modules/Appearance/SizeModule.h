#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct ParticleRecord;

// Scales particles over their normalized age: the size after the modules is the start size times
// the axis curve's value, cut at 0 below.
class SizeModule : public ParticleSystemModule
{
public:
    explicit SizeModule(MemLabelId label);
    // Disabled, one axis, every curve the rising line from 0 to 1.
    void Reset();

    static const char* GetTypeString() { return "SizeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The size-after-modules attributes of [first, end), first a multiple of 4, from the start
    // sizes.
    void Update(ParticleArrays& particles, size_t first, size_t end);
    // `size` times the curves' values for one particle: x alone, or all three with `allAxes`.
    void EvaluateParticle(const ParticleRecord& particle, bool allAxes, Vector3f& size);

    MinMaxCurve x;  // stored as "curve"; every axis's without separateAxes
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes = false;
};

// "enabled" and the scalars of the three curves.
extern const ModulePropertyTable<SizeModule> kSizeProperties;
using SizeModulePropertyBindings = ModulePropertyBindings<SizeModule, kSizeProperties>;
