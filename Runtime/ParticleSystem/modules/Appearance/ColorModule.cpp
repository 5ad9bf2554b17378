/*
 * Multiplies packed particle colours by a gradient read at each particle's normalized age. The
 * batch path takes the age from the stored percentage and runs in chunks, while the
 * single-particle path derives it from the two lifetimes. Both clamp the time to 0-1 and use the
 * same seed salt, but they round differently, so a channel can differ by one between them. The
 * settings are also reachable by row index through the property table.
 */
#include "Runtime/ParticleSystem/modules/Appearance/ColorModule.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/ParticleSystem/modules/Appearance/GradientColorPass.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
constexpr uint32_t kColorSalt = 1494990940u;

const ModulePropertyRow kColorRows[] = {
    { "ColorModule.enabled", &PlainTypes::Bool, 0 },
    { "ColorModule.gradient.minColor.r", &PlainTypes::Float, 1 },
    { "ColorModule.gradient.minColor.g", &PlainTypes::Float, 2 },
    { "ColorModule.gradient.minColor.b", &PlainTypes::Float, 3 },
    { "ColorModule.gradient.minColor.a", &PlainTypes::Float, 4 },
    { "ColorModule.gradient.maxColor.r", &PlainTypes::Float, 5 },
    { "ColorModule.gradient.maxColor.g", &PlainTypes::Float, 6 },
    { "ColorModule.gradient.maxColor.b", &PlainTypes::Float, 7 },
    { "ColorModule.gradient.maxColor.a", &PlainTypes::Float, 8 },
};
constexpr int32_t kColorRowCount = int32_t(sizeof(kColorRows) / sizeof(kColorRows[0]));
}

ColorModule::ColorModule(MemLabelId label)
{
    InitGradient(gradient, label);
    Reset();
}

void ColorModule::Reset()
{
    enabled = false;
    gradient.Reset(kMinMaxGradientSingleGradient);
}

template<class TransferFunction>
void ColorModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
}

VOREL_INSTANTIATE_TRANSFERS(ColorModule);

void ColorModule::Update(const ParticleArrays& particles, uint32_t* colors)
{
    // Whole groups of four are processed, so `colors` is read and written up to the rounded count,
    // even in lanes without a particle.
    const size_t count = (particles.Count() + 3) / 4 * 4;
    const GradientColorPass pass(gradient);
    alignas(16) float times[kColorPassChunk];
    for (size_t start = 0; start < count; start += kColorPassChunk)
    {
        const size_t chunk = std::min(kColorPassChunk, count - start);
        // The age runs from 0 to 100, so 50 becomes gradient time 0.5.
        for (size_t group = 0; group < chunk; group += 4)
            StoreFloat4(times + group, ClampUnit4(LoadFloat4(particles.agePercent.data() + start + group) * 0.01f));
        // Seeds and colours advance with the chunk, while `times` is refilled from its beginning.
        pass.Apply(times, particles.seed.data() + start, kColorSalt, colors + start, chunk);
    }
}

void ColorModule::EvaluateParticle(const ParticleRecord& particle, uint32_t& color)
{
    const float lived = particle.startLifetime - particle.remainingLifetime;
    // A particle with 5 s of lifetime and 2 s remaining has lived 3 s, so its time is 0.6. A start
    // lifetime of 0 reads the gradient's beginning instead of dividing by zero.
    const float t = particle.startLifetime != 0.0f ? lived / particle.startLifetime : 0.0f;
    color = MultiplyColorByGradient(gradient, ClampNaNToLow(t, 0.0f, 1.0f), ParticleSeedRandom(particle.seed, kColorSalt), color);
}

namespace
{
float GetColorProperty(ParticleSystem&, ColorModule& module, int32_t index)
{
    if (index == 0)
        return PropertyBoolToValue(module.enabled);
    // Row 1 is channel 0, the red of minColor, and row 5 is channel 4, the red of maxColor.
    return GradientColorChannel(module.gradient, index - 1);
}

void SetColorProperty(ParticleSystem&, ColorModule& module, int32_t index, float value)
{
    if (index == 0)
        module.enabled = PropertyValueToBool(value);
    else
        GradientColorChannel(module.gradient, index - 1) = value;
}
}

const ModulePropertyTable<ColorModule> kColorProperties = {
    &ParticleSystemModules::color, kColorRows, kColorRowCount, 0, GetColorProperty, SetColorProperty,
};
