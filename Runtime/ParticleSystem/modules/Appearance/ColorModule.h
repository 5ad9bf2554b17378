#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct ParticleRecord;

// Tints particles by a gradient over their normalized age. The stored particle colours are never
// changed: the renderer's copy of them is.
class ColorModule : public ParticleSystemModule
{
public:
    explicit ColorModule(MemLabelId label);
    // Disabled, the gradient the default one in gradient mode with white colours.
    void Reset();

    static const char* GetTypeString() { return "ColorModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The renderer's colours of every particle, one packed word each (the count rounded up to
    // four), multiplied by the gradient's colour at each particle's age.
    void Update(const ParticleArrays& particles, uint32_t* colors);
    // One particle's colour multiplied by its gradient colour (the single-particle rounding).
    void EvaluateParticle(const ParticleRecord& particle, uint32_t& color);

    MinMaxGradient gradient;
};

// "enabled" and the gradient's two constant colours.
extern const ModulePropertyTable<ColorModule> kColorProperties;
using ColorModulePropertyBindings = ModulePropertyBindings<ColorModule, kColorProperties>;

// The age or speed times of the colour modules' batch pass, gathered into a buffer of whole
// groups before the gradient is applied.
constexpr size_t kColorPassChunk = 256;
