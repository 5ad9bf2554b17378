/*
 * Fills up to two per-particle streams of four floats, each with either curve values or a colour.
 * Update skips a stream that the particle arrays do not use or whose mode is 0; mode 1 evaluates
 * one curve per component and mode 2 evaluates a colour or gradient into all four arrays. Random
 * draws come from the particle seed with a separate salt for each component and colour stream, so
 * a particle keeps its draws between updates. Curve variants and gradient modes are resolved
 * before the loops, which work on groups of four. The property rows follow a fixed numbering that
 * the accessors decode by arithmetic.
 */
#include "Runtime/ParticleSystem/modules/Appearance/CustomDataModule.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/GradientEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// The vector salts run from this value up to 7 above it and the two colour salts lie just below,
// so none of the ten draws shares a salt with another.
constexpr uint32_t kCustomVectorSalt = 1940387771u;  // plus 4 x stream + component
constexpr uint32_t kCustomColorSalt = 1940387770u;   // minus the stream

const char* const kModeNames[] = { "mode0", "mode1" };
const char* const kComponentCountNames[] = { "vectorComponentCount0", "vectorComponentCount1" };
const char* const kColorNames[] = { "color0", "color1" };
// Indexed by stream and then component; the same names appear inside the property paths below.
const char* const kVectorNames[2][4] = {
    { "vector0_0", "vector0_1", "vector0_2", "vector0_3" },
    { "vector1_0", "vector1_1", "vector1_2", "vector1_3" },
};

// After `enabled`, rows 1 to 16 pair scalar (odd) and minScalar (even) for eight curves, and rows
// 17 to 32 hold eight channels for each of two colours. The accessors compute the target from the
// row number, so inserting or reordering rows means changing their arithmetic too.
const ModulePropertyRow kCustomDataRows[] = {
    { "CustomDataModule.enabled", &PlainTypes::Bool, 0 },
    { "CustomDataModule.vector0_0.scalar", &PlainTypes::Float, 1 },
    { "CustomDataModule.vector0_0.minScalar", &PlainTypes::Float, 2 },
    { "CustomDataModule.vector0_1.scalar", &PlainTypes::Float, 3 },
    { "CustomDataModule.vector0_1.minScalar", &PlainTypes::Float, 4 },
    { "CustomDataModule.vector0_2.scalar", &PlainTypes::Float, 5 },
    { "CustomDataModule.vector0_2.minScalar", &PlainTypes::Float, 6 },
    { "CustomDataModule.vector0_3.scalar", &PlainTypes::Float, 7 },
    { "CustomDataModule.vector0_3.minScalar", &PlainTypes::Float, 8 },
    { "CustomDataModule.vector1_0.scalar", &PlainTypes::Float, 9 },
    { "CustomDataModule.vector1_0.minScalar", &PlainTypes::Float, 10 },
    { "CustomDataModule.vector1_1.scalar", &PlainTypes::Float, 11 },
    { "CustomDataModule.vector1_1.minScalar", &PlainTypes::Float, 12 },
    { "CustomDataModule.vector1_2.scalar", &PlainTypes::Float, 13 },
    { "CustomDataModule.vector1_2.minScalar", &PlainTypes::Float, 14 },
    { "CustomDataModule.vector1_3.scalar", &PlainTypes::Float, 15 },
    { "CustomDataModule.vector1_3.minScalar", &PlainTypes::Float, 16 },
    { "CustomDataModule.color0.minColor.r", &PlainTypes::Float, 17 },
    { "CustomDataModule.color0.minColor.g", &PlainTypes::Float, 18 },
    { "CustomDataModule.color0.minColor.b", &PlainTypes::Float, 19 },
    { "CustomDataModule.color0.minColor.a", &PlainTypes::Float, 20 },
    { "CustomDataModule.color0.maxColor.r", &PlainTypes::Float, 21 },
    { "CustomDataModule.color0.maxColor.g", &PlainTypes::Float, 22 },
    { "CustomDataModule.color0.maxColor.b", &PlainTypes::Float, 23 },
    { "CustomDataModule.color0.maxColor.a", &PlainTypes::Float, 24 },
    { "CustomDataModule.color1.minColor.r", &PlainTypes::Float, 25 },
    { "CustomDataModule.color1.minColor.g", &PlainTypes::Float, 26 },
    { "CustomDataModule.color1.minColor.b", &PlainTypes::Float, 27 },
    { "CustomDataModule.color1.minColor.a", &PlainTypes::Float, 28 },
    { "CustomDataModule.color1.maxColor.r", &PlainTypes::Float, 29 },
    { "CustomDataModule.color1.maxColor.g", &PlainTypes::Float, 30 },
    { "CustomDataModule.color1.maxColor.b", &PlainTypes::Float, 31 },
    { "CustomDataModule.color1.maxColor.a", &PlainTypes::Float, 32 },
};
constexpr int32_t kCustomDataRowCount = int32_t(sizeof(kCustomDataRows) / sizeof(kCustomDataRows[0]));

// Gives the first of the stream's four component arrays, or null when the particles do not carry
// that stream, which Update takes as a reason to skip it.
ParticleFloats* CustomDataStreamArrays(ParticleArrays& particles, int stream)
{
    const bool uses = stream == 0 ? particles.usesCustomData1 : particles.usesCustomData2;
    if (!uses)
        return nullptr;
    return stream == 0 ? particles.customData1 : particles.customData2;
}

// A draw of 0 gives `low` and 1 gives `high`: 0.25 between 2 and 6 is 3.
inline Float4 BlendLanes(Float4 low, Float4 high, Float4 r) { return low + r * (high - low); }

// Red, green, blue and alpha go to component arrays 0 to 3, so a colour stream fills all four
// whatever its vector component count is. `group` is the index of the first of four particles.
void StoreStreamColor(ParticleFloats* arrays, size_t group, const ColorRGBAf4& color)
{
    StoreFloat4(arrays[0].data() + group, color.r);
    StoreFloat4(arrays[1].data() + group, color.g);
    StoreFloat4(arrays[2].data() + group, color.b);
    StoreFloat4(arrays[3].data() + group, color.a);
}

// The choice is a template argument, so the loops in WriteColors do not test the gradient mode for
// each group.
template<bool Stepped>
ColorRGBAf4 GradientAt(const Gradient& gradient, Float4 t)
{
    return Stepped ? EvaluateGradientFixed4(gradient, t) : EvaluateGradient4(gradient, t);
}

// The colours of every particle in floating point, one loop per mode and gradient form.
template<bool MaxStepped, bool MinStepped>
void WriteColors(const MinMaxGradient& color, ParticleArrays& particles, uint32_t salt, ParticleFloats* arrays)
{
    // Each loop steps by whole groups, so the last one can pass the count: 5 particles write lanes
    // 0 to 7, and the arrays need room for that.
    const size_t end = particles.Count();
    // Dereferenced without a check, as is the min gradient below: UpdateColorStream must have sent
    // missing gradients to WriteConstantColors already.
    const Gradient& maxGradient = *color.FindMaxGradient();
    switch (color.minMaxState)
    {
        case kMinMaxGradientSingleGradient:
            for (size_t group = 0; group < end; group += 4)
                StoreStreamColor(arrays, group, GradientAt<MaxStepped>(maxGradient, LoadFloat4(particles.agePercent.data() + group) * 0.01f));
            return;
        case kMinMaxGradientTwoGradients:
        {
            const Gradient& minGradient = *color.FindMinGradient();
            for (size_t group = 0; group < end; group += 4)
            {
                const Float4 t = LoadFloat4(particles.agePercent.data() + group) * 0.01f;
                // The draw depends on the seed and salt but not on age, so a particle keeps its
                // place between the two gradients while both are read at its current age.
                const Float4 r = ParticleSeedRandom4(particles.seed.data() + group, salt);
                const ColorRGBAf4 low = GradientAt<MinStepped>(minGradient, t);
                const ColorRGBAf4 high = GradientAt<MaxStepped>(maxGradient, t);
                StoreStreamColor(arrays, group, { BlendLanes(low.r, high.r, r), BlendLanes(low.g, high.g, r), BlendLanes(low.b, high.b, r), BlendLanes(low.a, high.a, r) });
            }
            return;
        }
        default:  // a random colour of the gradient, fixed for the particle's life
            for (size_t group = 0; group < end; group += 4)
            {
                // The draw takes the place of the age as gradient time: a draw of 0.3 reads the
                // gradient at 0.3 however old the particle is.
                const Float4 r = ParticleSeedRandom4(particles.seed.data() + group, salt);
                StoreStreamColor(arrays, group, maxGradient.m_Mode == kGradientModeFixed ? EvaluateGradientFixed4(maxGradient, r) : EvaluateGradient4(maxGradient, r));
            }
            return;
    }
}

// A single colour is written to every particle as it is. Any other state blends from minColor to
// maxColor by the particle's draw, which includes gradient states that end up here because a
// gradient is missing.
void WriteConstantColors(const MinMaxGradient& color, ParticleArrays& particles, uint32_t salt, ParticleFloats* arrays)
{
    const size_t end = particles.Count();
    const ColorRGBAf& high = color.maxColor;
    if (color.minMaxState == kMinMaxGradientSingleColor)
    {
        const ColorRGBAf4 constant = { SplatFloat4(high.r), SplatFloat4(high.g), SplatFloat4(high.b), SplatFloat4(high.a) };
        for (size_t group = 0; group < end; group += 4)
            StoreStreamColor(arrays, group, constant);
        return;
    }
    const ColorRGBAf& low = color.minColor;
    for (size_t group = 0; group < end; group += 4)
    {
        const Float4 r = ParticleSeedRandom4(particles.seed.data() + group, salt);
        StoreStreamColor(arrays, group, { BlendLanes(SplatFloat4(low.r), SplatFloat4(high.r), r), BlendLanes(SplatFloat4(low.g), SplatFloat4(high.g), r),
            BlendLanes(SplatFloat4(low.b), SplatFloat4(high.b), r), BlendLanes(SplatFloat4(low.a), SplatFloat4(high.a), r) });
    }
}

// A missing gradient counts as not fixed, so callers can pass the result of a find directly.
bool IsFixedGradient(const Gradient* gradient)
{
    return gradient != nullptr && gradient->m_Mode == kGradientModeFixed;
}

void UpdateColorStream(const MinMaxGradient& color, ParticleArrays& particles, uint32_t salt, ParticleFloats* arrays)
{
    // Gradient evaluation needs each gradient that the state uses to exist; otherwise the constant
    // colours are written, which keeps WriteColors from dereferencing null.
    if (!color.UsesMaxGradient() || color.FindMaxGradient() == nullptr || (color.UsesMinGradient() && color.FindMinGradient() == nullptr))
    {
        WriteConstantColors(color, particles, salt, arrays);
        return;
    }
    const bool maxFixed = IsFixedGradient(color.FindMaxGradient());
    // The min gradient matters only when two gradients are blended. In the other states its mode
    // is ignored, and the variant with a blended min is used.
    const bool minFixed = color.minMaxState == kMinMaxGradientTwoGradients && IsFixedGradient(color.FindMinGradient());
    // Turns the two run-time modes into template arguments once per update: a fixed max with a
    // blended min runs WriteColors<true, false>.
    if (!maxFixed)
        minFixed ? WriteColors<false, true>(color, particles, salt, arrays) : WriteColors<false, false>(color, particles, salt, arrays);
    else
        minFixed ? WriteColors<true, true>(color, particles, salt, arrays) : WriteColors<true, false>(color, particles, salt, arrays);
}

// Evaluates one curve into one component array. The dispatch calls the lambda with the curve's
// variant as a template argument, so the choice is made once and the loop is compiled for that
// variant.
void UpdateVectorComponent(MinMaxCurve& curve, ParticleArrays& particles, size_t first, size_t end, uint32_t salt, ParticleFloats& array)
{
    const ModuleCurveLanes lanes(curve);
    float* out = array.data();
    DispatchCurveVariant(lanes.variant, [&]<MinMaxCurveEvalClass V>() {
        // Groups are counted from `first` and the last one may pass `end`: 4 to 10 runs the groups
        // at 4 and 8 and writes lanes 4 to 11.
        for (size_t group = first; group < end; group += 4)
        {
            // Ages and seeds are loaded only for variants that read them; the others get zeros,
            // which they do not use.
            const Float4 t = VariantReadsTime(V) ? LoadFloat4(particles.agePercent.data() + group) * 0.01f : SplatFloat4(0.0f);
            const Float4 r = VariantReadsRandom(V) ? ParticleSeedRandom4(particles.seed.data() + group, salt) : SplatFloat4(0.0f);
            StoreFloat4(out + group, lanes.template Evaluate4<V>(t, r));
        }
    });
}
}

CustomDataModule::CustomDataModule(MemLabelId label)
{
    for (int stream = 0; stream < kStreamCount; ++stream)
    {
        for (MinMaxCurve& curve : vector[stream])
            InitCurve(curve, label);
        InitGradient(color[stream], label);
    }
    // Reset works on the curves and gradients set up above, so it comes last.
    Reset();
}

void CustomDataModule::Reset()
{
    enabled = false;
    for (int stream = 0; stream < kStreamCount; ++stream)
    {
        // Mode 0 makes Update leave the stream alone, 1 writes curve components and 2 writes a
        // colour.
        mode[stream] = 0;
        vectorComponentCount[stream] = kComponentCount;
        color[stream].Reset(kMinMaxGradientSingleColor);
        for (MinMaxCurve& curve : vector[stream])
            curve.Reset(kMinMaxCurveScalar, 0.0f);
    }
}

template<class TransferFunction>
void CustomDataModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    for (int stream = 0; stream < kStreamCount; ++stream)
    {
        transfer.Transfer(mode[stream], kModeNames[stream]);
        // Clamped right after the transfer, so a loaded 5 becomes 2 and -1 becomes 0, and Update
        // has only three modes to tell apart.
        mode[stream] = std::clamp(mode[stream], 0, 2);
        transfer.Transfer(vectorComponentCount[stream], kComponentCountNames[stream]);
        // At least one component remains: a loaded 0 becomes 1.
        vectorComponentCount[stream] = std::clamp(vectorComponentCount[stream], 1, kComponentCount);
        transfer.Transfer(color[stream], kColorNames[stream]);
        for (int component = 0; component < kComponentCount; ++component)
            TransferMinMaxCurveField(transfer, vector[stream][component], kVectorNames[stream][component]);
    }
}

VOREL_INSTANTIATE_TRANSFERS(CustomDataModule);

void CustomDataModule::Update(ParticleArrays& particles, size_t first, size_t end)
{
    for (int stream = 0; stream < kStreamCount; ++stream)
    {
        ParticleFloats* arrays = CustomDataStreamArrays(particles, stream);
        // A skipped stream is not cleared; its arrays keep the values they had.
        if (arrays == nullptr || mode[stream] == 0)
            continue;
        if (mode[stream] == 2)
        {
            // Colour streams do not take `first` and `end`: every particle is written on each
            // call, while vector components cover only the given range.
            UpdateColorStream(color[stream], particles, kCustomColorSalt - uint32_t(stream), arrays);
            continue;
        }
        // Clamped here as well as in Transfer, so a count set in another way still cannot index
        // past the component arrays.
        const int components = std::clamp(vectorComponentCount[stream], 1, kComponentCount);
        // Arrays beyond the count are not written. Each component has its own salt, so random
        // components vary independently: stream 1, component 2 adds 6.
        for (int component = 0; component < components; ++component)
            UpdateVectorComponent(vector[stream][component], particles, first, end, kCustomVectorSalt + uint32_t(4 * stream + component), arrays[component]);
    }
}

namespace
{
// Rows 1-16: stream, component and scalar or minScalar from the row.
MinMaxCurve& CustomDataCurveOfRow(CustomDataModule& module, int32_t index)
{
    // Two rows belong to each curve, four curves to each stream: row 12 gives curve 5, which is
    // stream 1, component 1.
    const int32_t curve = (index - 1) / 2;
    return module.vector[curve / 4][curve % 4];
}
// Valid for rows 17 to 32 only: 17 to 24 belong to the first colour and 25 to 32 to the second.
MinMaxGradient& CustomDataGradientOfRow(CustomDataModule& module, int32_t index)
{
    return module.color[index < 25 ? 0 : 1];
}

float GetCustomDataProperty(ParticleSystem&, CustomDataModule& module, int32_t index)
{
    if (index == 0)
        return PropertyBoolToValue(module.enabled);
    // Odd rows hold the scalar and even rows the minScalar of the same curve, so rows 11 and 12
    // read the two values of one curve.
    if (index >= 1 && index <= 16)
        return index % 2 == 1 ? CustomDataCurveOfRow(module, index).scalar : CustomDataCurveOfRow(module, index).minScalar;
    // The remainder restarts the channels for the second colour: row 30 gives 13 % 8 = 5, the
    // green of maxColor.
    return GradientColorChannel(CustomDataGradientOfRow(module, index), (index - 17) % 8);
}

void SetCustomDataProperty(ParticleSystem&, CustomDataModule& module, int32_t index, float value)
{
    // The branches rely on their order: the second curve test sees only even rows because odd ones
    // are already taken, and what remains above 16 is a colour channel.
    if (index == 0)
        module.enabled = PropertyValueToBool(value);
    else if (index <= 16 && index % 2 == 1)
        SetCurveScalarProperty(CustomDataCurveOfRow(module, index), value, -kUnboundedCurveValue, kUnboundedCurveValue);
    else if (index <= 16)
        SetCurveMinScalarProperty(CustomDataCurveOfRow(module, index), value, -kUnboundedCurveValue, kUnboundedCurveValue);
    else
        GradientColorChannel(CustomDataGradientOfRow(module, index), (index - 17) % 8) = value;  // unclamped
}
}

// Joins the rows to the customData module and its accessors; the row count comes from the array's
// size, so it follows when rows are added.
const ModulePropertyTable<CustomDataModule> kCustomDataProperties = {
    &ParticleSystemModules::customData, kCustomDataRows, kCustomDataRowCount, 0, GetCustomDataProperty, SetCustomDataProperty,
};
