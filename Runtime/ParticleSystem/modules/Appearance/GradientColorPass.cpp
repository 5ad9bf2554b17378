/*
 * Multiplies packed particle colours by a module's gradient, four particles at a time. The
 * constructor builds the key tables and picks a kernel; Apply then runs that kernel over the
 * arrays, looking up four module colours per group and combining them with the stored ones in
 * integer byte arithmetic. Modes without key tables go through the general four-lane evaluator
 * instead. MultiplyColorByGradient does the job for a single colour with a cheaper rounding, so
 * its result can differ from Apply's by one step.
 */
#include "Runtime/ParticleSystem/modules/Appearance/GradientColorPass.h"

#include <algorithm>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"

namespace
{
// Copies the bytes as they lie in memory, which gives the same layout as the colour words that
// Combine4 loads.
uint32_t Word(const PackedColorRGBA& color)
{
    uint32_t word;
    __builtin_memcpy(&word, &color, sizeof(word));
    return word;
}

// Per byte of four packed colours, low + ((weight (high - low) + 128) >> 8), the shift flooring.
UInt4 BlendBytes4(UInt4 low, UInt4 high, Int4 weight)
{
    UInt4 result = { 0, 0, 0, 0 };
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Signed lanes are needed because high may be below low: from 200 to 100 at weight 128,
        // (-12800 + 128) >> 8 floors to -50 and gives 150.
        const Int4 a = (Int4)((low >> shift) & 0xFFu);
        const Int4 b = (Int4)((high >> shift) & 0xFFu);
        result |= (UInt4)((a + ((weight * (b - a) + 128) >> 8)) & 0xFF) << shift;
    }
    return result;
}

// Per byte of four packed colours, a b / 255 rounded to nearest.
UInt4 MultiplyBytes4(UInt4 a, UInt4 b)
{
    UInt4 result = { 0, 0, 0, 0 };
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Divides by 255 without a division: 255 * 255 + 128 = 65153, plus its own high byte 254
        // is 65407, and the shift gives 255. The sums stay below 65536.
        const UInt4 x = ((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) + 128u;
        result |= ((x + (x >> 8)) >> 8) << shift;
    }
    return result;
}

// The first key index from which a lookup of any of the four times may start: the key that
// bounds the smallest of them.
int FirstKeyOfGroup(const GradientEvaluationData& table, bool stepped, Float4 t)
{
    const float smallest = std::min(std::min(t[0], t[1]), std::min(t[2], t[3]));
    // A blended lookup needs the key before it as well, so it starts at 1; a stepped one can use
    // key 0.
    int key = stepped ? 0 : 1;
    // With keys at 0, 0.5 and 1 and a smallest time of 0.6, the walk passes 0.5 and stops at key
    // 2. Key times ascend, so no later time in the group can need an earlier key. The last key
    // ends the walk even if it is not after the time.
    while (key < table.count - 1 && !(table.times[key] > smallest))
        ++key;
    return key;
}

// Four colours of a key table: each lane walks on from the group's first key to its own, then
// blended (or a stepped table's key taken) for all four at once.
template<bool Stepped>
UInt4 LookUp4(const GradientEvaluationData& table, Float4 t)
{
    if (!Stepped && table.count < 2)
        return UInt4 { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
    const int first = FirstKeyOfGroup(table, Stepped, t);
    const int last = table.count - 1;
    UInt4 low = { 0, 0, 0, 0 }, high = low;
    Int4 weight = { 0, 0, 0, 0 };
    for (int lane = 0; lane < 4; ++lane)
    {
        int key = first;
        while (key < last && !(table.times[key] > t[lane]))
            ++key;
        if (Stepped)
        {
            high[lane] = Word(table.colors[key < 0 ? 0 : key]);
            continue;
        }
        // A time before the segment's first key gives weight 0. With keys at 0 and 0.5 the inverse
        // is 2, so time 0.25 gives 0.25 * 2 * 255 = 127.5, cut to 127.
        const float width = t[lane] - table.times[key - 1];
        const float clamped = width > 0.0f ? (width < 1.0f ? width : 1.0f) : 0.0f;
        const float inverse = table.inverseDeltas[key];
        // A zero-width segment (two keys at one time) takes no weight.
        weight[lane] = inverse < __builtin_huge_valf() ? int32_t(clamped * inverse * 255.0f) : 0;
        low[lane] = Word(table.colors[key - 1]);
        high[lane] = Word(table.colors[key]);
    }
    return Stepped ? high : BlendBytes4(low, high, weight);
}

// Reads and writes four whole words, and the copies make no demand on the pointer's alignment.
void Combine4(uint32_t* colors, UInt4 module)
{
    UInt4 stored;
    __builtin_memcpy(&stored, colors, sizeof(stored));
    const UInt4 combined = MultiplyBytes4(stored, module);
    __builtin_memcpy(colors, &combined, sizeof(combined));
}

template<bool Stepped>
void ApplyOneGradient(const GradientEvaluationData& table, const float* times, uint32_t* colors, size_t count)
{
    // The last group is handled in full, which is why count must be a multiple of 4: a count of 6
    // would touch entries 6 and 7 too.
    for (size_t group = 0; group < count; group += 4)
        Combine4(colors + group, LookUp4<Stepped>(table, LoadFloat4(times + group)));
}

template<bool MaxStepped, bool MinStepped>
void ApplyTwoGradients(const GradientEvaluationData& maxTable, const GradientEvaluationData& minTable, const float* times,
    const uint32_t* seeds, uint32_t salt, uint32_t* colors, size_t count)
{
    for (size_t group = 0; group < count; group += 4)
    {
        const Float4 t = LoadFloat4(times + group);
        const UInt4 high = LookUp4<MaxStepped>(maxTable, t);
        const UInt4 low = LookUp4<MinStepped>(minTable, t);
        // Random value 0 gives the minimum gradient's colour, and 0.5 a weight of 127. The draw
        // comes from seed and salt alone, so a particle keeps its place between the gradients on
        // every pass.
        const Int4 weight = __builtin_convertvector(ParticleSeedRandom4(seeds + group, salt) * 255.0f, Int4);
        Combine4(colors + group, BlendBytes4(low, high, weight));
    }
}

// A missing gradient counts as blended.
bool IsStepped(const Gradient* gradient)
{
    return gradient != nullptr && gradient->m_Mode == kGradientModeFixed;
}
}

GradientColorPass::GradientColorPass(MinMaxGradient& gradient)
    : m_Gradient(gradient), m_Kernel(kKernelGeneric), m_MaxStepped(false), m_MinStepped(false), m_MaxTable(), m_MinTable()
{
    // The other modes keep the generic kernel and leave both tables empty.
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
    // A single colour needs no draw, so the seeds are not read in that mode.
    const bool random = m_Gradient.minMaxState != kMinMaxGradientSingleColor;
    for (size_t group = 0; group < count; group += 4)
    {
        PackedColorRGBA module[4];
        const Float4 r = random ? ParticleSeedRandom4(seeds + group, salt) : SplatFloat4(0.0f);
        evaluate(m_Gradient, LoadFloat4(times + group), r, module);
        UInt4 words;
        __builtin_memcpy(&words, module, sizeof(words));
        Combine4(colors + group, words);
    }
}

uint32_t GradientColorPass::LookUp(const GradientEvaluationData& table, bool stepped, float t)
{
    // Runs the same four-lane code on one repeated time and takes the first lane, so the result
    // matches what the kernels look up.
    return stepped ? LookUp4<true>(table, SplatFloat4(t))[0] : LookUp4<false>(table, SplatFloat4(t))[0];
}

uint32_t MultiplyColorByGradient(const MinMaxGradient& gradient, float t, float r, uint32_t color)
{
    PackedColorRGBA module[4];
    SelectMinMaxGradientEvaluator(gradient)(gradient, SplatFloat4(t), SplatFloat4(r), module);
    const uint32_t factor = Word(module[0]);
    uint32_t result = 0;
    // Adding 1 to the factor lets 255 leave a channel unchanged: 200 * 256 >> 8 = 200. Rounding
    // down shows with 3 times 230, which gives 2 here and 3 in Apply.
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((((color >> shift) & 0xFF) * (((factor >> shift) & 0xFF) + 1)) >> 8) << shift;
    return result;
}
