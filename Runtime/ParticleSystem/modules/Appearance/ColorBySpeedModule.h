#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2f.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct ParticleRecord;

// Tints particles by a gradient over their speed, mapped from `range` onto 0-1.
class ColorBySpeedModule : public ParticleSystemModule
{
public:
    explicit ColorBySpeedModule(MemLabelId label);
    // Disabled, the default gradient in gradient mode, range (0, 1).
    void Reset();

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    // Both range ends raised to at least 0 after every serializer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // As ColorModule::Update, by each particle's speed.
    void Update(const ParticleArrays& particles, uint32_t* colors);
    void EvaluateParticle(const ParticleRecord& particle, uint32_t& color);

    MinMaxGradient gradient;
    Vector2f range = Vector2f(0.0f, 1.0f);  // speeds at gradient time 0 and 1; never negative
};

// "enabled", the gradient's constant colours and the range ends.
extern const ModulePropertyTable<ColorBySpeedModule> kColorBySpeedProperties;
using ColorBySpeedModulePropertyBindings = ModulePropertyBindings<ColorBySpeedModule, kColorBySpeedProperties>;
