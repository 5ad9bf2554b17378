/*
 * Multiplies packed particle colors in place by colors looked up in a gradient, four particles at
 * a time. The constructor picks the kernel once: a single gradient or a pair is read from
 * evaluation tables by templated loops, and every other state goes through an evaluator function.
 * With two gradients, both are looked up at the same times and blended by a random factor per
 * particle before the multiply. All loops advance in whole groups, so the arrays they use must
 * extend to count rounded up to a multiple of four.
 */
#include "Runtime/ParticleSystem/modules/GradientColorPass.h"

#include <algorithm>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"
#include "Runtime/ParticleSystem/modules/ShapeTextureSampler.h"

namespace
{
uint32_t Word(const PackedColorRGBA& color)
{
    uint32_t word;
    // Copying the bytes reads the color as one word without breaking aliasing rules; it relies on
    // the color being four bytes.
    __builtin_memcpy(&word, &color, sizeof(word));
    return word;
}

// Per byte, low + ((weight (high - low) + 128) >> 8), the shift flooring.
uint32_t BlendBytes(uint32_t low, uint32_t high, int32_t weight)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int32_t a = int32_t((low >> shift) & 0xFF);
        const int32_t b = int32_t((high >> shift) & 0xFF);
        // From 0 to 255, weight 128 gives 128 and the top weight of 255 gives 254, so a full
        // weight can stop one short of high. The difference may be negative, hence signed
        // arithmetic.
        result |= uint32_t((a + ((weight * (b - a) + 128) >> 8)) & 0xFF) << shift;
    }
    return result;
}

// The first key index from which a lookup of any of the four times may start: the key that
// bounds the smallest of them.
int FirstKeyOfGroup(const GradientEvaluationData& table, bool stepped, Float4 t)
{
    const float smallest = std::min(std::min(t[0], t[1]), std::min(t[2], t[3]));
    // Blending reads the key before this one, so its search must not begin at 0. Because key times
    // ascend, no later time in the group can be bounded by an earlier key.
    int key = stepped ? 0 : 1;
    while (key < table.count - 1 && !(table.times[key] > smallest))
        ++key;
    return key;
}

// Stops at the first key whose time lies above t, or at the last key. Stepped mode takes that
// key's color as it is; otherwise the result lies between it and the key before.
uint32_t LookUpFrom(const GradientEvaluationData& table, bool stepped, float t, int key)
{
    const int last = table.count - 1;
    while (key < last && !(table.times[key] > t))
        ++key;
    if (stepped)
        return Word(table.colors[key < 0 ? 0 : key]);
    const float width = t - table.times[key - 1];
    // A time before the first key gives a negative width, which becomes 0 and yields the first
    // key's color. NaN becomes 0 too.
    const float clamped = width > 0.0f ? (width < 1.0f ? width : 1.0f) : 0.0f;
    // For keys at 0.25 and 0.75 this is 2, so t = 0.5 gives 0.25 x 2 x 255 = 127.5 and a weight of
    // 127. It is infinite when both keys share a time; the test below keeps 0 x infinity, a NaN,
    // from being converted to an integer.
    const float inverse = table.inverseDeltas[key];
    // A zero-width segment (two keys at one time) takes no weight.
    const int32_t weight = inverse < __builtin_huge_valf() ? int32_t(clamped * inverse * 255.0f) : 0;
    return BlendBytes(Word(table.colors[key - 1]), Word(table.colors[key]), weight);
}

template<bool Stepped>
void LookUp4(const GradientEvaluationData& table, Float4 t, uint32_t* colors)
{
    // Blending needs two keys; with fewer there is no segment to read, and the result is opaque
    // white.
    if (!Stepped && table.count < 2)
    {
        for (int lane = 0; lane < 4; ++lane)
            colors[lane] = 0xFFFFFFFFu;
        return;
    }
    // One scan for the smallest time serves the whole group, and each lane only walks on from
    // there.
    const int key = FirstKeyOfGroup(table, Stepped, t);
    for (int lane = 0; lane < 4; ++lane)
        colors[lane] = LookUpFrom(table, Stepped, t[lane], key);
}

void Combine4(uint32_t* colors, const uint32_t* module)
{
    for (int lane = 0; lane < 4; ++lane)
        colors[lane] = MultiplyPackedColors(colors[lane], module[lane]);
}

template<bool Stepped>
void ApplyOneGradient(const GradientEvaluationData& table, const float* times, uint32_t* colors, size_t count)
{
    for (size_t group = 0; group < count; group += 4)
    {
        uint32_t module[4];
        LookUp4<Stepped>(table, LoadFloat4(times + group), module);
        Combine4(colors + group, module);
    }
}

template<bool MaxStepped, bool MinStepped>
void ApplyTwoGradients(const GradientEvaluationData& maxTable, const GradientEvaluationData& minTable, const float* times,
    const uint32_t* seeds, uint32_t salt, uint32_t* colors, size_t count)
{
    for (size_t group = 0; group < count; group += 4)
    {
        const Float4 t = LoadFloat4(times + group);
        uint32_t high[4], low[4], module[4];
        LookUp4<MaxStepped>(maxTable, t, high);
        LookUp4<MinStepped>(minTable, t, low);
        // The factor comes from each particle's seed and the salt rather than from a running
        // generator, so it does not depend on the order in which groups are processed.
        const Float4 r = ParticleSeedRandom4(seeds + group, salt);
        for (int lane = 0; lane < 4; ++lane)
            module[lane] = BlendBytes(low[lane], high[lane], int32_t(r[lane] * 255.0f));
        Combine4(colors + group, module);
    }
}

bool IsStepped(const Gradient* gradient)
{
    // A null gradient counts as blended, so callers may pass the result of a lookup that found
    // none.
    return gradient != nullptr && gradient->m_Mode == kGradientModeFixed;
}
}

GradientColorPass::GradientColorPass(MinMaxGradient& gradient)
    : m_Gradient(gradient), m_Kernel(kKernelGeneric), m_MaxStepped(false), m_MinStepped(false), m_MaxTable(), m_MinTable()
{
    // Other states leave the kernel generic and the tables empty; Apply then never reads the
    // tables.
    if (gradient.minMaxState != kMinMaxGradientSingleGradient && gradient.minMaxState != kMinMaxGradientTwoGradients)
        return;
    gradient.BuildEvaluationData(m_MaxTable, m_MinTable);
    m_MaxStepped = IsStepped(gradient.FindMaxGradient());
    m_MinStepped = IsStepped(gradient.FindMinGradient());
    m_Kernel = gradient.minMaxState == kMinMaxGradientSingleGradient ? kKernelOneGradient : kKernelTwoGradients;
}

void GradientColorPass::Apply(const float* times, const uint32_t* seeds, uint32_t salt, uint32_t* colors, size_t count) const
{
    switch (m_Kernel)
    {
        case kKernelOneGradient:
            if (m_MaxStepped)
                ApplyOneGradient<true>(m_MaxTable, times, colors, count);
            else
                ApplyOneGradient<false>(m_MaxTable, times, colors, count);
            return;
        case kKernelTwoGradients:
            // Each table's mode is a template argument, so the two flags select one of four loops
            // before any particle is handled.
            if (m_MaxStepped)
                m_MinStepped ? ApplyTwoGradients<true, true>(m_MaxTable, m_MinTable, times, seeds, salt, colors, count)
                             : ApplyTwoGradients<true, false>(m_MaxTable, m_MinTable, times, seeds, salt, colors, count);
            else
                m_MinStepped ? ApplyTwoGradients<false, true>(m_MaxTable, m_MinTable, times, seeds, salt, colors, count)
                             : ApplyTwoGradients<false, false>(m_MaxTable, m_MinTable, times, seeds, salt, colors, count);
            return;
        case kKernelGeneric:
            break;
    }
    const MinMaxGradientEvaluator evaluate = SelectMinMaxGradientEvaluator(m_Gradient);
    // A single color needs no random factor, and seeds is not read in that state.
    const bool random = m_Gradient.minMaxState != kMinMaxGradientSingleColor;
    for (size_t group = 0; group < count; group += 4)
    {
        PackedColorRGBA module[4];
        const Float4 r = random ? ParticleSeedRandom4(seeds + group, salt) : SplatFloat4(0.0f);
        evaluate(m_Gradient, LoadFloat4(times + group), r, module);
        uint32_t words[4];
        __builtin_memcpy(words, module, sizeof(words));
        Combine4(colors + group, words);
    }
}

// Spreads one time over all four lanes so that a single lookup runs the same code as Apply.
uint32_t GradientColorPass::LookUp(const GradientEvaluationData& table, bool stepped, float t)
{
    uint32_t colors[4];
    if (stepped)
        LookUp4<true>(table, SplatFloat4(t), colors);
    else
        LookUp4<false>(table, SplatFloat4(t), colors);
    return colors[0];
}

uint32_t MultiplyColorByGradient(const MinMaxGradient& gradient, float t, float r, uint32_t color)
{
    PackedColorRGBA module[4];
    SelectMinMaxGradientEvaluator(gradient)(gradient, SplatFloat4(t), SplatFloat4(r), module);
    const uint32_t factor = Word(module[0]);
    uint32_t result = 0;
    // Adding 1 to the factor makes 255 leave a channel unchanged: 200 x 256 >> 8 is 200, while a
    // factor of 127 gives 100. The largest product still fits in a byte.
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((((color >> shift) & 0xFF) * (((factor >> shift) & 0xFF) + 1)) >> 8) << shift;
    return result;
}
