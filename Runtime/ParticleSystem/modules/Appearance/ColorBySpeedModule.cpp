/*
 * Multiplies packed particle colours by a gradient read at each particle's speed. The batch path
 * gathers gradient times in chunks and hands them to a colour pass, while the single-particle path
 * works from one record; both use the same range remap, 0-1 clamp and seed salt. The settings are
 * also reachable by row index, so the property table, getter and setter must agree on the
 * numbering.
 */
#include "Runtime/ParticleSystem/modules/Appearance/ColorBySpeedModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Update/ModuleSpaceTransforms.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/ParticleSystem/modules/Appearance/ColorModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/GradientColorPass.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// Differs from the salt in ColorModule, so the two modules do not share a draw for the same
// particle seed.
constexpr uint32_t kColorBySpeedSalt = 1089181156u;
// Rows 1 to 8 below this index are colour channels; the row after it is range.y.
constexpr int32_t kRangeX = 9;

const ModulePropertyRow kColorBySpeedRows[] = {
    { "ColorBySpeedModule.enabled", &PlainTypes::Bool, 0 },
    { "ColorBySpeedModule.gradient.minColor.r", &PlainTypes::Float, 1 },
    { "ColorBySpeedModule.gradient.minColor.g", &PlainTypes::Float, 2 },
    { "ColorBySpeedModule.gradient.minColor.b", &PlainTypes::Float, 3 },
    { "ColorBySpeedModule.gradient.minColor.a", &PlainTypes::Float, 4 },
    { "ColorBySpeedModule.gradient.maxColor.r", &PlainTypes::Float, 5 },
    { "ColorBySpeedModule.gradient.maxColor.g", &PlainTypes::Float, 6 },
    { "ColorBySpeedModule.gradient.maxColor.b", &PlainTypes::Float, 7 },
    { "ColorBySpeedModule.gradient.maxColor.a", &PlainTypes::Float, 8 },
    { "ColorBySpeedModule.range.x", &PlainTypes::Float, 9 },
    { "ColorBySpeedModule.range.y", &PlainTypes::Float, 10 },
};
constexpr int32_t kColorBySpeedRowCount = int32_t(sizeof(kColorBySpeedRows) / sizeof(kColorBySpeedRows[0]));
}

ColorBySpeedModule::ColorBySpeedModule(MemLabelId label)
{
    InitGradient(gradient, label);
    Reset();
}

void ColorBySpeedModule::Reset()
{
    enabled = false;
    gradient.Reset(kMinMaxGradientSingleGradient);
    range = Vector2f(0.0f, 1.0f);
}

template<class TransferFunction>
void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
    TransferSpeedRange(transfer, range, "range");
}

VOREL_INSTANTIATE_TRANSFERS(ColorBySpeedModule);

void ColorBySpeedModule::Update(const ParticleArrays& particles, uint32_t* colors)
{
    // Rounded up to whole groups of four: 5 particles give 8 lanes, so the particle arrays and
    // `colors` need room for the rounded count.
    const size_t count = (particles.Count() + 3) / 4 * 4;
    const RangeRemap remap = ComputeRangeRemap(range.x, range.y);
    const GradientColorPass pass(gradient);
    alignas(16) float times[kColorPassChunk];
    for (size_t start = 0; start < count; start += kColorPassChunk)
    {
        // Both the count and the chunk size are multiples of four, so a chunk never splits a
        // group: 300 lanes run as 256 and then 44.
        const size_t chunk = std::min(kColorPassChunk, count - start);
        // With range (2, 4) a speed of 3 lands at time 0.5, while speeds of 1 and 10 clamp to 0
        // and 1.
        for (size_t group = 0; group < chunk; group += 4)
            StoreFloat4(times + group, ClampUnit4(ParticleSpeed4(particles, start + group) * remap.scale + remap.offset));
        pass.Apply(times, particles.seed.data() + start, kColorBySpeedSalt, colors + start, chunk);
    }
}

void ColorBySpeedModule::EvaluateParticle(const ParticleRecord& particle, uint32_t& color)
{
    const RangeRemap remap = ComputeRangeRemap(range.x, range.y);
    // The velocities are added before the length is taken, so opposite parts cancel.
    const float speed = Magnitude(particle.velocity + particle.animatedVelocity);
    const float t = ClampNaNToLow(speed * remap.scale + remap.offset, 0.0f, 1.0f);
    color = MultiplyColorByGradient(gradient, t, ParticleSeedRandom(particle.seed, kColorBySpeedSalt), color);
}

namespace
{
float GetColorBySpeedProperty(ParticleSystem&, ColorBySpeedModule& module, int32_t index)
{
    if (index == 0)
        return PropertyBoolToValue(module.enabled);
    if (index == kRangeX || index == kRangeX + 1)
        return index == kRangeX ? module.range.x : module.range.y;
    // Rows 1 to 8 become channels 0 to 7; an index outside the table reads as 0 and does not reach
    // the gradient.
    return index > 0 && index < kRangeX ? GradientColorChannel(module.gradient, index - 1) : 0.0f;
}

void SetColorBySpeedProperty(ParticleSystem&, ColorBySpeedModule& module, int32_t index, float value)
{
    if (index == 0)
        module.enabled = PropertyValueToBool(value);
    else if (index < kRangeX)
        GradientColorChannel(module.gradient, index - 1) = value;
    else
    {
        (index == kRangeX ? module.range.x : module.range.y) = value;
        // Clamping after either end is written keeps the range from staying negative: setting x to
        // -3 leaves 0.
        ClampSpeedRange(module.range);
    }
}
}

const ModulePropertyTable<ColorBySpeedModule> kColorBySpeedProperties = {
    &ParticleSystemModules::colorBySpeed, kColorBySpeedRows, kColorBySpeedRowCount, 0, GetColorBySpeedProperty, SetColorBySpeedProperty,
};
