// Speed of one mixer step over value arrays: four inputs accumulated and completed against
// defaults, over 64 positions, 64 rotations, 64 scales and 64 floats. The kernels work on 16-byte
// lanes and normalise with the refined reciprocal-square-root estimate; the baseline is the same
// blend written with Vector3f and Quaternionf, normalising by a square root and a division.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
const int kValuesPerKind = 64;
const int kInputCount = 4;
// The weights add up to 0.75, less than one on purpose of the test: the remaining 0.25 has to come
// from the defaults, so the completing step has work to do.
const float kInputWeights[kInputCount] = {0.1f, 0.2f, 0.3f, 0.15f};

// The inputs as unit rotations and small vectors, the same numbers for both sides.
struct SourceData
{
    // The extra row, at index kInputCount, holds the defaults; rows 0 to 3 are the inputs.
    Vector3f positions[kInputCount + 1][kValuesPerKind];
    Quaternionf rotations[kInputCount + 1][kValuesPerKind];
    Vector3f scales[kInputCount + 1][kValuesPerKind];
    float floats[kInputCount + 1][kValuesPerKind];

    SourceData()
    {
        // A fixed seed gives the same numbers on each run, so timings from different runs compare
        // the same work.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (int input = 0; input <= kInputCount; ++input)
        {
            for (int i = 0; i < kValuesPerKind; ++i)
            {
                positions[input][i] = Vector3f(value(random), value(random), value(random));
                Quaternionf q(value(random), value(random), value(random), value(random));
                const float length = std::sqrt(Dot(q, q));
                rotations[input][i] = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
                // Only x varies, between 0.5 and 1.5; y and z stay at one.
                scales[input][i] = Vector3f(1.0f + 0.5f * value(random), 1.0f, 1.0f);
                floats[input][i] = value(random);
            }
        }
    }
};

const SourceData& Source()
{
    // Built on the first call and shared afterwards. Both benchmarks call Source before their
    // timed loop, so generating the numbers is not measured.
    static const SourceData data;
    return data;
}

// The contender: value arrays made by the engine, input kInputCount being the defaults.
struct KernelData
{
    // Declared first so that it is destroyed last; the destructor body still needs it to free the
    // arrays.
    anvora::memory::HeapAllocator allocator { kMemAnimation };
    ValueArrayConstant* constant = nullptr;
    ValueArray* inputs[kInputCount + 1] = {};
    ValueArrayMask* inputMask = nullptr;
    ValueArray* out = nullptr;
    ValueArrayMask* written = nullptr;
    ValueArrayWeight* weights = nullptr;

    KernelData()
    {
        constant = CreateValueArrayConstant(kLastType, 4 * kValuesPerKind, allocator);
        const uint32_t types[4] = {kPositionType, kQuaternionType, kScaleType, kFloatType};
        // The layout is four runs of 64 values, one run per type. Dividing by 64 picks the type
        // and the remainder is the position within it: i = 130 gives types[2], kScaleType, at
        // index 2.
        for (uint32_t i = 0; i < 4 * kValuesPerKind; ++i)
            constant->m_ValueArray[i] = ValueConstant { i, types[i / kValuesPerKind], i % kValuesPerKind };
        const SourceData& source = Source();
        for (int input = 0; input <= kInputCount; ++input)
        {
            ValueArray* values = CreateValueArray(constant, allocator);
            for (int i = 0; i < kValuesPerKind; ++i)
            {
                const Vector3f& p = source.positions[input][i];
                const Quaternionf& q = source.rotations[input][i];
                const Vector3f& s = source.scales[input][i];
                // Positions and scales have three components, so the fourth lane is filled with
                // zero. Quaternions use all four.
                values->m_PositionValues[i] = Float4{p.x, p.y, p.z, 0.0f};
                values->m_QuaternionValues[i] = Float4{q.x, q.y, q.z, q.w};
                values->m_ScaleValues[i] = Float4{s.x, s.y, s.z, 0.0f};
                values->m_FloatValues[i] = source.floats[input][i];
            }
            inputs[input] = values;
        }
        inputMask = CreateValueArrayMask(constant, allocator);
        // Lets all values through, matching the flags of one that VectorData sets, so neither side
        // skips work.
        ValueArrayMaskSet(*inputMask, true);
        out = CreateValueArray(constant, allocator);
        written = CreateValueArrayMask(constant, allocator);
        weights = CreateValueArrayWeight(constant, allocator);
    }

    // The arrays, masks and weights were created from the constant, so it is destroyed after them.
    ~KernelData()
    {
        for (ValueArray* values : inputs)
            DestroyValueArray(values, allocator);
        DestroyValueArray(out, allocator);
        DestroyValueArrayMask(inputMask, allocator);
        DestroyValueArrayMask(written, allocator);
        DestroyValueArrayWeight(weights, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }
};

// The baseline's arrays: the same values, flags and weights in engine vector types.
struct VectorData
{
    Vector3f positions[kValuesPerKind];
    Quaternionf rotations[kValuesPerKind];
    Vector3f scales[kValuesPerKind];
    float floats[kValuesPerKind];
    uint8_t inputMask[4][kValuesPerKind];
    uint8_t written[4][kValuesPerKind];
    float weights[4][kValuesPerKind];

    // Only the input mask needs a starting value. The written flags are cleared at the start of
    // each iteration, and the first accumulation into a slot resets its value and weight.
    VectorData()
    {
        for (auto& flags : inputMask)
            for (uint8_t& flag : flags)
                flag = 1;
    }
};

// Adds one weighted input to the running sums. The written flag marks whether a slot already holds
// a sum from this frame; if not, the slot and its weight are zeroed first, which spares clearing
// the arrays between frames. With the four inputs a slot's weight goes 0.1, 0.3, 0.6, 0.75.
void AccumulateVectors(const Vector3f* source, const uint8_t* mask, Vector3f* out, uint8_t* written, float* weights, float weight)
{
    for (int i = 0; i < kValuesPerKind; ++i)
    {
        // A masked slot is left untouched and its written flag stays as it was, so with no other
        // input the default blend passes over it as well.
        if (!mask[i])
            continue;
        if (!written[i])
        {
            weights[i] = 0.0f;
            out[i] = Vector3f(0.0f, 0.0f, 0.0f);
            written[i] = 1;
        }
        weights[i] += weight;
        out[i] += source[i] * weight;
    }
}

// Same scheme as AccumulateVectors, with a sign check added. The result is a plain weighted sum
// and not of unit length; BlendDefaultQuaternions normalises it once at the end.
void AccumulateQuaternions(const Quaternionf* source, const uint8_t* mask, Quaternionf* out, uint8_t* written, float* weights, float weight)
{
    for (int i = 0; i < kValuesPerKind; ++i)
    {
        if (!mask[i])
            continue;
        if (!written[i])
        {
            weights[i] = 0.0f;
            out[i] = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
            written[i] = 1;
        }
        weights[i] += weight;
        // q and -q are the same rotation, but adding opposite signs would cancel them out. The
        // source is flipped when it points away from the sum so far. For the first input the sum
        // is zero, the dot product is zero, and the source is kept as it is.
        const Quaternionf aligned = Dot(out[i], source[i]) < 0.0f ? -source[i] : source[i];
        out[i] = out[i] + aligned * weight;
    }
}

// The scalar form of AccumulateVectors, with the same first-write reset.
void AccumulateFloats(const float* source, const uint8_t* mask, float* out, uint8_t* written, float* weights, float weight)
{
    for (int i = 0; i < kValuesPerKind; ++i)
    {
        if (!mask[i])
            continue;
        if (!written[i])
        {
            weights[i] = 0.0f;
            out[i] = 0.0f;
            written[i] = 1;
        }
        weights[i] += weight;
        out[i] += source[i] * weight;
    }
}

// Fills up the missing weight from the defaults: at 0.75 accumulated, a quarter of the default is
// added. Slots at one or above are left as they are, without dividing by the weight, and unwritten
// slots are not touched.
void BlendDefaultVectors(const Vector3f* defaults, const uint8_t* written, const float* weights, Vector3f* out)
{
    for (int i = 0; i < kValuesPerKind; ++i)
    {
        if (written[i] && weights[i] < 1.0f)
            out[i] += defaults[i] * (1.0f - weights[i]);
    }
}

void BlendDefaultQuaternions(const Quaternionf* defaults, const uint8_t* written, const float* weights, Quaternionf* out)
{
    for (int i = 0; i < kValuesPerKind; ++i)
    {
        if (!written[i])
            continue;
        Quaternionf sum = out[i];
        // The default is aligned to the sum's sign before it is added, as for the inputs. Only
        // this part depends on the weight; the normalising below also runs for slots that are
        // already at full weight.
        if (weights[i] < 1.0f)
        {
            const Quaternionf aligned = Dot(sum, defaults[i]) < 0.0f ? -defaults[i] : defaults[i];
            sum = sum + aligned * (1.0f - weights[i]);
        }
        const float length = std::sqrt(Dot(sum, sum));
        // A zero sum has no direction to normalise, and dividing by its length would give NaN, so
        // it becomes the identity.
        out[i] = length == 0.0f ? Quaternionf::identity : Quaternionf(sum.x / length, sum.y / length, sum.z / length, sum.w / length);
    }
}

void BlendDefaultFloats(const float* defaults, const uint8_t* written, const float* weights, float* out)
{
    for (int i = 0; i < kValuesPerKind; ++i)
    {
        if (written[i] && weights[i] < 1.0f)
            out[i] += defaults[i] * (1.0f - weights[i]);
    }
}

void BlendVectorTypes(benchmark::State& state)
{
    const SourceData& source = Source();
    VectorData data;
    // Handing out the address makes the compiler assume the arrays can be seen from outside;
    // together with ClobberMemory in the loop this stops it from dropping the stores.
    benchmark::DoNotOptimize(&data);
    for (auto _ : state)
    {
        // Clearing the flags is what starts a new frame. Without it the sums and weights would
        // carry on growing from the previous iteration.
        for (auto& flags : data.written)
            for (uint8_t& flag : flags)
                flag = 0;
        for (int input = 0; input < kInputCount; ++input)
        {
            const float w = kInputWeights[input];
            AccumulateVectors(source.positions[input], data.inputMask[0], data.positions, data.written[0], data.weights[0], w);
            AccumulateQuaternions(source.rotations[input], data.inputMask[1], data.rotations, data.written[1], data.weights[1], w);
            AccumulateVectors(source.scales[input], data.inputMask[2], data.scales, data.written[2], data.weights[2], w);
            AccumulateFloats(source.floats[input], data.inputMask[3], data.floats, data.written[3], data.weights[3], w);
        }
        // The defaults come after all inputs, since the share they get depends on the final
        // weights.
        BlendDefaultVectors(source.positions[kInputCount], data.written[0], data.weights[0], data.positions);
        BlendDefaultQuaternions(source.rotations[kInputCount], data.written[1], data.weights[1], data.rotations);
        BlendDefaultVectors(source.scales[kInputCount], data.written[2], data.weights[2], data.scales);
        BlendDefaultFloats(source.floats[kInputCount], data.written[3], data.weights[3], data.floats);
        benchmark::ClobberMemory();
    }
    // Counts 256 blended values per iteration, the same as the kernel side, so the two item rates
    // can be compared.
    state.SetItemsProcessed(state.iterations() * 4 * kValuesPerKind);
}

void BlendValueArrayKernels(benchmark::State& state)
{
    KernelData data;
    benchmark::DoNotOptimize(&data);
    // Created after the data and therefore destroyed before it, so the watch covers the loop but
    // neither the creation nor the freeing of the arrays.
    AllocatorCounterWatch watch("BlendValueArrayKernels");
    for (auto _ : state)
    {
        // The counterpart of clearing the flags in BlendVectorTypes; the output and weights are
        // likewise not reset here.
        ValueArrayMaskClear(*data.written);
        for (int input = 0; input < kInputCount; ++input)
            ValueArrayAccumulate(*data.inputs[input], *data.inputMask, *data.out, *data.written, *data.weights, kInputWeights[input]);
        ValueArrayBlendDefault(data.inputs[kInputCount], *data.written, *data.weights, *data.out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4 * kValuesPerKind);
}

BENCHMARK(BlendVectorTypes);
BENCHMARK(BlendValueArrayKernels);

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("four inputs blended over 64 values of each kind", "BlendVectorTypes", "BlendValueArrayKernels");
    // The name has to be the one given to the AllocatorCounterWatch, since it is how the result is
    // looked up.
    std::printf("      allocator counters during the kernels: %s\n", AllocatorCountersMoved("BlendValueArrayKernels") ? "MOVED" : "unchanged");
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
