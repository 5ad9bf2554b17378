/*
 * Blends animated values: weighted sums of sources, completion with defaults, layers, differences,
 * copies and flag arithmetic over the arrays of a ValueArray. A blend needs the written flags
 * cleared first, then one accumulate call per source, then one default pass. The written flags,
 * not the stored numbers, tell whether an output and its weight hold anything, so both may start
 * with old contents. Whole-array, floats-only and root-only functions share the same loops and
 * differ in the ranges they pass. Except in ValueArrayCopy, loops over whole arrays run to the
 * destination's counts, so the other arrays must be at least that long.
 */
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"

#include <algorithm>
#include <cstring>

namespace
{
// The indices a kernel visits: a whole array, or the one root index (none for -1).
struct Range
{
    // begin is visited and end is not, so equal bounds visit nothing. The loops compare neither
    // with an array's count.
    uint32_t begin;
    uint32_t end;
};

// A count of 0 gives an empty range, so a null array behind it is not read.
Range All(uint32_t count)
{
    return Range { 0, count };
}

// The sign is tested before the cast, which would turn -1 into 4294967295. Index 5 gives the range
// 5 to 6. One value is less than a flag block, so root values take the per-value path.
Range One(int32_t index)
{
    return index < 0 ? Range { 0, 0 } : Range { uint32_t(index), uint32_t(index) + 1 };
}

template<class T>
T Zero()
{
    return T();
}

// w starts at 0 as well, so positions and scales with w 0 still have w 0 after summing.
template<>
Float4 Zero<Float4>()
{
    return Float4{0.0f, 0.0f, 0.0f, 0.0f};
}

// A rotation sum normalised; an exact zero (nothing with weight) becomes the identity instead of
// non-numbers.
Float4 NormalizeRotationSum(Float4 q)
{
    const Float4 lengthSquared = DotFloat4(q, q);
    // A sum of (0, 0, 0, 0.25) has length squared 0.0625, whose reciprocal root of about 4 brings
    // it back to (0, 0, 0, 1).
    return lengthSquared[0] == 0.0f ? kIdentityQuaternion : q * RsqrtFloat4(lengthSquared);
}

// Copies raw bytes, so T must be plain data and the two arrays must not overlap.
template<class T>
void CopyRange(const T* source, T* destination, uint32_t count)
{
    // An array without values can be null, which memcpy need not accept even for zero bytes.
    if (count != 0)
        memcpy(destination, source, sizeof(T) * count);
}

template<class T>
void CopyMaskedRange(const T* source, T* destination, const uint8_t* mask, Range range)
{
    // A non-zero flag takes the source value. A clear one stores the destination's own value back,
    // so the array is written at each index of the range.
    for (uint32_t i = range.begin; i < range.end; ++i)
        destination[i] = mask[i] ? source[i] : destination[i];
}

// --- accumulation

// Flags are 0 or 1; eight at a time decide whether a block of values takes the plain path.
const uint64_t kEightSet = 0x0101010101010101ull;
// Must equal sizeof(uint64_t), because LoadFlags reads that many flags and a first write stores
// one kEightSet over them. It must also be a multiple of 4 for the loops that step by lanes.
const uint32_t kFlagBlock = 8;

// memcpy is used because flags can start at any address. Eight bytes must remain in the array,
// which ForFlagBlocks ensures by testing the block's end. Byte order does not matter, as the
// result is compared only with patterns whose bytes are all equal.
uint64_t LoadFlags(const uint8_t* flags)
{
    uint64_t block;
    memcpy(&block, flags, sizeof(block));
    return block;
}

// The values' blocks of eight: whole(first) for a block whose source flags are all set and whose
// written flags are all set (sum) or all clear (first write), each(range) for any other block and
// the tail. Mixed blocks are rare: inputs flag whole kinds.
template<class Whole, class Each>
void ForFlagBlocks(const uint8_t* sourceMask, const uint8_t* written, Range range, Whole whole, Each each)
{
    // All(20) gives blocks at 0 and 8 and the tail 16 to 20.
    uint32_t i = range.begin;
    for (; i + kFlagBlock <= range.end; i += kFlagBlock)
    {
        // A null source mask counts as all set, so the written flags alone choose the path. The
        // default pass uses this.
        const uint64_t take = sourceMask != nullptr ? LoadFlags(sourceMask + i) : kEightSet;
        const uint64_t kept = LoadFlags(written + i);
        // Compares whole bytes with 1, so flags must be exactly 0 or 1 to get the block path. A
        // block whose source flags are all clear also goes to each, which skips its values one by
        // one.
        if (take == kEightSet && (kept == kEightSet || kept == 0))
            whole(i, kept != 0);
        else
            each(Range { i, i + kFlagBlock });
    }
    // Also called when nothing is left over, so each must accept an empty range.
    each(Range { i, range.end });
}

// Four floats at any 4-aligned address as one lane vector.
Float4 LoadLanes(const float* floats)
{
    Float4 lanes;
    memcpy(&lanes, floats, sizeof(lanes));
    return lanes;
}

void StoreLanes(float* floats, Float4 lanes)
{
    memcpy(floats, &lanes, sizeof(lanes));
}

// The weights of a block of eight: += weight when summing, else = weight.
void AccumulateBlockWeights(float* weights, float weight, bool summing)
{
    // The same weight fills four lanes, so two steps cover the block. When not summing, the old
    // weights are overwritten unread.
    const Float4 added = SplatFloat4(weight);
    for (uint32_t lane = 0; lane < kFlagBlock; lane += 4)
        StoreLanes(weights + lane, summing ? LoadLanes(weights + lane) + added : added);
}

// out (+)= weight * source over a block of eight values.
void AccumulateBlockValues(const Float4* source, Float4* out, float weight, bool summing)
{
    for (uint32_t i = 0; i < kFlagBlock; ++i)
        out[i] = summing ? out[i] + weight * source[i] : weight * source[i];
}

// Floats go four to a vector, two steps per block, whereas the Float4 form above uses one vector
// per value.
void AccumulateBlockValues(const float* source, float* out, float weight, bool summing)
{
    for (uint32_t lane = 0; lane < kFlagBlock; lane += 4)
    {
        const Float4 added = weight * LoadLanes(source + lane);
        StoreLanes(out + lane, summing ? LoadLanes(out + lane) + added : added);
    }
}

template<class T>
void AccumulateLinearEach(const T* source, const uint8_t* sourceMask, T* out, uint8_t* written, float* weights, float weight, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        // An unflagged value gains neither value nor weight, so totals can differ within one
        // array. With sources at 0.6 and 0.4 of which only the first is flagged, the total stays
        // 0.6 and the default pass supplies the other 0.4.
        if (!sourceMask[i])
            continue;
        // A fresh entry ignores what out and weights hold. Value 10 at weight 0.25 leaves 2.5, and
        // 20 at 0.75 then brings it to 17.5 with a total weight of 1.
        const bool fresh = written[i] == 0;
        weights[i] = (fresh ? 0.0f : weights[i]) + weight;
        out[i] = (fresh ? Zero<T>() : out[i]) + weight * source[i];
        written[i] = 1;
    }
}

// The flags decide whether a value goes through the block code or AccumulateLinearEach, so a
// change to the arithmetic of one has to be made in the other too.
template<class T>
void AccumulateLinear(const T* source, const uint8_t* sourceMask, T* out, uint8_t* written, float* weights, float weight, Range range)
{
    ForFlagBlocks(sourceMask, written, range, [=](uint32_t first, bool summing) {
        AccumulateBlockWeights(weights + first, weight, summing);
        AccumulateBlockValues(source + first, out + first, weight, summing);
        if (!summing)
            memcpy(written + first, &kEightSet, kFlagBlock);
    }, [=](Range each) { AccumulateLinearEach(source, sourceMask, out, written, weights, weight, each); });
}

// Sums weighted quaternions lane by lane and leaves them unnormalised. out holds no usable
// rotation until CompleteRotation has run on it.
void AccumulateRotationsEach(const Float4* source, const uint8_t* sourceMask, Float4* out, uint8_t* written, float* weights, float weight, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        if (!sourceMask[i])
            continue;
        const bool fresh = written[i] == 0;
        weights[i] = (fresh ? 0.0f : weights[i]) + weight;
        const Float4 sum = fresh ? Zero<Float4>() : out[i];
        // q and -q are the same rotation, so each addend is first turned to the side of the sum so
        // far. Otherwise equal halves of q and -q would cancel to zero instead of giving q. As the
        // side comes from the running sum, the order of the sources can affect the result.
        out[i] = sum + weight * QuaternionAlignFloat4(sum, source[i]);
        written[i] = 1;
    }
}

void AccumulateRotations(const Float4* source, const uint8_t* sourceMask, Float4* out, uint8_t* written, float* weights, float weight, Range range)
{
    ForFlagBlocks(sourceMask, written, range, [=](uint32_t first, bool summing) {
        AccumulateBlockWeights(weights + first, weight, summing);
        // A zero sum never flips its first addend.
        for (uint32_t i = first; i < first + kFlagBlock; ++i)
            out[i] = summing ? out[i] + weight * QuaternionAlignFloat4(out[i], source[i]) : weight * source[i];
        // A summing block already has its eight flags set, so only a first write stores them.
        if (!summing)
            memcpy(written + first, &kEightSet, kFlagBlock);
    }, [=](Range each) { AccumulateRotationsEach(source, sourceMask, out, written, weights, weight, each); });
}

// Ints are not averaged: the source with the largest weight supplies the whole value. Here weights
// holds that largest weight, not a total.
void AccumulateInts(const int32_t* source, const uint8_t* sourceMask, int32_t* out, uint8_t* written, float* weights, float weight, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        if (!sourceMask[i])
            continue;
        if (!written[i])
        {
            // Lies below a weight of 0, so the first flagged source is taken even at weight 0.
            // Starting from 0 would leave the value at 0 instead.
            weights[i] = -1.0f;
            out[i] = 0;
            written[i] = 1;
        }
        // A tie keeps the earlier source: weights 0.3, 0.5 and 0.5 end with the second source's
        // value.
        if (weight > weights[i])
        {
            weights[i] = weight;
            out[i] = source[i];
        }
    }
}

void AccumulateFloats(const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& out, ValueArrayMask& written, ValueArrayWeight& weights, float weight)
{
    AccumulateLinear(source.m_FloatValues.Get(), sourceMask.m_FloatValues.Get(), out.m_FloatValues.Get(), written.m_FloatValues.Get(), weights.m_FloatValues.Get(), weight, All(out.m_FloatCount));
}

// The three ranges are separate because the counts of the kinds, and the root's index in each, can
// differ.
void AccumulateTransforms(Range t, Range q, Range s, const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& out, ValueArrayMask& written, ValueArrayWeight& weights, float weight)
{
    AccumulateLinear(source.m_PositionValues.Get(), sourceMask.m_PositionValues.Get(), out.m_PositionValues.Get(), written.m_PositionValues.Get(), weights.m_PositionValues.Get(), weight, t);
    AccumulateRotations(source.m_QuaternionValues.Get(), sourceMask.m_QuaternionValues.Get(), out.m_QuaternionValues.Get(), written.m_QuaternionValues.Get(), weights.m_QuaternionValues.Get(), weight, q);
    AccumulateLinear(source.m_ScaleValues.Get(), sourceMask.m_ScaleValues.Get(), out.m_ScaleValues.Get(), written.m_ScaleValues.Get(), weights.m_ScaleValues.Get(), weight, s);
}

// --- completion

// The share of the default that completes a weight: 1 - weight below 1, else nothing.
float MissingWeight(float weight)
{
    // Without the limit, a total weight of 1.25 would give -0.25 and take a quarter of the default
    // away.
    return weight < 1.0f ? 1.0f - weight : 0.0f;
}

template<class T>
void FillDefaultLinearEach(const T* defaults, const uint8_t* written, const float* weights, T* out, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        // The flag is tested first because the weight of an unwritten value may be left from an
        // earlier blend. Unwritten values do not become the default here. A written sum of 6 with
        // weight 0.75 and default 4 becomes 7.
        if (written[i] && weights[i] < 1.0f)
            out[i] += (1.0f - weights[i]) * defaults[i];
    }
}

// Tests no flags, so it may be called only for a block whose eight values are all written.
void FillDefaultBlock(const Float4* defaults, const float* weights, Float4* out)
{
    for (uint32_t i = 0; i < kFlagBlock; ++i)
        out[i] += MissingWeight(weights[i]) * defaults[i];
}

void FillDefaultBlock(const float* defaults, const float* weights, float* out)
{
    const Float4 zero = SplatFloat4(0.0f);
    for (uint32_t lane = 0; lane < kFlagBlock; lane += 4)
    {
        // The comparison below selects lane by lane, giving the same limit at 0 as MissingWeight
        // for four weights at once.
        const Float4 missing = 1.0f - LoadLanes(weights + lane);
        StoreLanes(out + lane, LoadLanes(out + lane) + (missing > zero ? missing : zero) * LoadLanes(defaults + lane));
    }
}

template<class T>
void FillDefaultLinear(const T* defaults, const uint8_t* written, const float* weights, T* out, Range range)
{
    // Without defaults an incomplete sum is left as it is: 10 at a total weight of 0.5 stays 5 and
    // is not scaled back up to 10.
    if (defaults == nullptr)
        return;
    ForFlagBlocks(nullptr, written, range, [=](uint32_t first, bool allWritten) {
        // When allWritten is false, none of the eight flags is set and there is nothing to
        // complete. Mixed blocks go to the other function.
        if (allWritten)
            FillDefaultBlock(defaults + first, weights + first, out + first);
    }, [=](Range each) { FillDefaultLinearEach(defaults, written, weights, out, each); });
}

// defaults points at the default of this one rotation, not at the start of the array, or is null.
Float4 CompleteRotation(const Float4* defaults, float weight, Float4 sum)
{
    // The default is turned to the sum's side, as the sources were, so that it fills the gap
    // instead of cancelling part of the sum. Without a default, normalising alone makes up for the
    // missing weight.
    if (defaults != nullptr)
        sum += MissingWeight(weight) * QuaternionAlignFloat4(sum, *defaults);
    // Needed even at a total weight of 1, because weighted parts of two different rotations add up
    // to less than unit length.
    return NormalizeRotationSum(sum);
}

// Does not return early on null defaults as FillDefaultLinear does, since the written sums still
// have to be normalised. Unwritten rotations are left alone.
void FillDefaultRotations(const Float4* defaults, const uint8_t* written, const float* weights, Float4* out, Range range)
{
    ForFlagBlocks(nullptr, written, range, [=](uint32_t first, bool allWritten) {
        if (!allWritten)
            return;
        for (uint32_t i = first; i < first + kFlagBlock; ++i)
            out[i] = CompleteRotation(defaults != nullptr ? defaults + i : nullptr, weights[i], out[i]);
    }, [=](Range each) {
        for (uint32_t i = each.begin; i < each.end; ++i)
        {
            if (written[i])
                out[i] = CompleteRotation(defaults != nullptr ? defaults + i : nullptr, weights[i], out[i]);
        }
    });
}

// The pointer to member lets one helper serve arrays of different types. Null defaults give a null
// array, which the fill functions accept.
template<class T>
const T* DefaultValues(const ValueArray* defaults, OffsetPtr<T> ValueArray::*array)
{
    return defaults != nullptr ? (defaults->*array).Get() : nullptr;
}

// Reads the weights without updating them, so it has to run once per blend, after the last source.
// A second run would add the missing share of the default again.
void BlendDefaultTransforms(Range t, Range q, Range s, const ValueArray* defaults, const ValueArrayMask& written, const ValueArrayWeight& weights, ValueArray& out)
{
    FillDefaultLinear(DefaultValues(defaults, &ValueArray::m_PositionValues), written.m_PositionValues.Get(), weights.m_PositionValues.Get(), out.m_PositionValues.Get(), t);
    FillDefaultRotations(DefaultValues(defaults, &ValueArray::m_QuaternionValues), written.m_QuaternionValues.Get(), weights.m_QuaternionValues.Get(), out.m_QuaternionValues.Get(), q);
    FillDefaultLinear(DefaultValues(defaults, &ValueArray::m_ScaleValues), written.m_ScaleValues.Get(), weights.m_ScaleValues.Get(), out.m_ScaleValues.Get(), s);
}

// --- layers

template<class T>
void LayerLinear(const T* defaults, const T* layer, const uint8_t* layerMask, bool additive, T* out, uint8_t* written, float weight, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        if (!layerMask[i])
            continue;
        // The first layer to reach a value blends from the default, and a later one from the
        // result so far, so layers must be applied in order from the lowest.
        const T base = written[i] ? out[i] : defaults[i];
        // With base 10, layer 20 and weight 0.25, adding gives 15 and blending gives 12.5. A
        // blended layer at weight 1 or more is copied as it is, which keeps its exact value and
        // never goes beyond it.
        if (additive)
            out[i] = weight * layer[i] + base;
        else if (weight < 1.0f)
            out[i] = base + weight * (layer[i] - base);
        else
            out[i] = layer[i];
        written[i] = 1;
    }
}

void LayerRotations(const Float4* defaults, const Float4* layer, const uint8_t* layerMask, bool additive, Float4* out, uint8_t* written, float weight, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        if (!layerMask[i])
            continue;
        const Float4 base = written[i] ? out[i] : defaults[i];
        // The weighted layer is multiplied on the right, to match SubtractRotation: the reference
        // times its delta gives the original rotation. Swapping the factors would turn about the
        // wrong axes.
        if (additive)
            out[i] = QuaternionMultiplyFloat4(base, QuaternionWeightFloat4(layer[i], weight));
        else if (weight < 1.0f)
            out[i] = QuaternionBlendFloat4(base, layer[i], weight);
        else
            out[i] = layer[i];
        written[i] = 1;
    }
}

// There is no additive flag: an int comes whole from the layer or from the base, even when the
// rest of the layer is additive.
void LayerInts(const int32_t* defaults, const int32_t* layer, const uint8_t* layerMask, int32_t* out, uint8_t* written, float weight, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        if (!layerMask[i])
            continue;
        const int32_t base = written[i] ? out[i] : defaults[i];
        // A weight of exactly 0.5 stays with the base.
        const bool layerWins = weight > 0.5f;
        out[i] = layerWins ? layer[i] : base;
        written[i] = layerWins ? 1 : 0;
    }
}

// additive covers scales too, so an additive layer's scales are added as differences and not
// multiplied in.
void LayerTransforms(Range t, Range q, Range s, const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& out, ValueArrayMask& written, float weight)
{
    LayerLinear(defaults.m_PositionValues.Get(), layer.m_PositionValues.Get(), layerMask.m_PositionValues.Get(), additive, out.m_PositionValues.Get(), written.m_PositionValues.Get(), weight, t);
    LayerRotations(defaults.m_QuaternionValues.Get(), layer.m_QuaternionValues.Get(), layerMask.m_QuaternionValues.Get(), additive, out.m_QuaternionValues.Get(), written.m_QuaternionValues.Get(), weight, q);
    LayerLinear(defaults.m_ScaleValues.Get(), layer.m_ScaleValues.Get(), layerMask.m_ScaleValues.Get(), additive, out.m_ScaleValues.Get(), written.m_ScaleValues.Get(), weight, s);
}

void LayerFloats(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& out, ValueArrayMask& written, float weight)
{
    LayerLinear(defaults.m_FloatValues.Get(), layer.m_FloatValues.Get(), layerMask.m_FloatValues.Get(), additive, out.m_FloatValues.Get(), written.m_FloatValues.Get(), weight, All(out.m_FloatCount));
}

// --- deltas

template<class T>
void SubtractLinear(const T* reference, const uint8_t* mask, T* values, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        // Works in place, so a second call would subtract the reference again. Unflagged values
        // stay full values and do not become differences.
        if (mask[i])
            values[i] -= reference[i];
    }
}

// Gives the delta d for which reference * d is value. The conjugate is the inverse only of a unit
// quaternion, so the reference must have unit length. Equal inputs give the identity.
Float4 SubtractRotation(Float4 reference, Float4 value)
{
    return NormalizeFloat4(QuaternionMultiplyFloat4(QuaternionConjugateFloat4(reference), value));
}

void SubtractRotations(const Float4* reference, const uint8_t* mask, Float4* values, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        if (mask[i])
            values[i] = SubtractRotation(reference[i], values[i]);
    }
}

template<class T>
void AddDeltaLinear(const T* a, const T* b, const uint8_t* mask, T* out, float weight, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        // Changes out relative to what it holds, so out needs a valid value beforehand. With out
        // 3, a 8, b 6 and weight 0.5 the result is 4.
        if (mask[i])
            out[i] += weight * (a[i] - b[i]);
    }
}

// out followed by w times the rotation from b to a.
Float4 AddDeltaRotation(Float4 a, Float4 b, Float4 out, float weight)
{
    // b * delta gives a, the same order as in SubtractRotation, which is why the delta goes on the
    // right of out below.
    const Float4 delta = QuaternionMultiplyFloat4(QuaternionConjugateFloat4(b), a);
    // Normalising keeps small length errors from building up when deltas are applied to the same
    // rotation repeatedly.
    return NormalizeFloat4(QuaternionMultiplyFloat4(out, QuaternionWeightFloat4(delta, weight)));
}

void AddDeltaRotations(const Float4* a, const Float4* b, const uint8_t* mask, Float4* out, float weight, Range range)
{
    for (uint32_t i = range.begin; i < range.end; ++i)
    {
        if (mask[i])
            out[i] = AddDeltaRotation(a[i], b[i], out[i], weight);
    }
}

// --- masks

// The five flag arrays of a mask with their counts.
struct FlagArray
{
    // Points into the mask's own storage and owns nothing. It can be null when count is 0.
    uint8_t* flags;
    uint32_t count;
};

// Other code relies on this order: ForEachFlag takes index 3 as the floats, and FlagRun expects
// the arrays in this order in memory. The pointers allow writing even though mask is const.
void FlagArrays(const ValueArrayMask& mask, FlagArray arrays[5])
{
    arrays[0] = FlagArray { mask.m_PositionValues.Get(), mask.m_PositionCount };
    arrays[1] = FlagArray { mask.m_QuaternionValues.Get(), mask.m_QuaternionCount };
    arrays[2] = FlagArray { mask.m_ScaleValues.Get(), mask.m_ScaleCount };
    arrays[3] = FlagArray { mask.m_FloatValues.Get(), mask.m_FloatCount };
    arrays[4] = FlagArray { mask.m_IntValues.Get(), mask.m_IntCount };
}

// function(destination flag, source flag) over every flag, destination counts.
template<class Function>
void ForEachFlag(const ValueArrayMask& source, ValueArrayMask& destination, bool floatsOnly, Function function)
{
    // Setting and inverting pass the same mask as source and destination. This works because each
    // source flag is passed by value, before the function writes the destination.
    FlagArray sourceArrays[5], destinationArrays[5];
    FlagArrays(source, sourceArrays);
    FlagArrays(destination, destinationArrays);
    // Floats only visits kind 3 and nothing else.
    for (int kind = floatsOnly ? 3 : 0; kind < (floatsOnly ? 4 : 5); ++kind)
    {
        // The destination's count is the only bound, so the source needs at least as many flags of
        // each visited kind.
        for (uint32_t i = 0; i < destinationArrays[kind].count; ++i)
            function(destinationArrays[kind].flags[i], sourceArrays[kind].flags[i]);
    }
}

// The flags of a mask whose non-empty arrays lie end to end in kind order (one block, as masks are
// allocated) as a single run; false for any other layout.
bool FlagRun(const FlagArray arrays[5], uint8_t*& first, uint32_t& total)
{
    first = nullptr;
    total = 0;
    for (int kind = 0; kind < 5; ++kind)
    {
        // An empty kind takes no bytes and its pointer may be null, so it must not count as a
        // break in the run.
        if (arrays[kind].count == 0)
            continue;
        // With counts 3, 2, 0, 4 and 1, the non-empty arrays must start at offsets 0, 3, 5 and 9,
        // and the total is 10.
        if (first == nullptr)
            first = arrays[kind].flags;
        else if (arrays[kind].flags != first + total)
            return false;
        total += arrays[kind].count;
    }
    // A mask without any values also ends here, with first null and total 0, so callers test total
    // before they use first. After a false result neither output may be used.
    return true;
}

// The three root flags; -1 skipped.
template<class Function>
void ForEachRootFlag(int32_t t, int32_t q, int32_t s, const ValueArrayMask& source, ValueArrayMask& destination, Function function)
{
    // One index serves both masks, so they must keep the root values at the same positions.
    if (t >= 0)
        function(destination.m_PositionValues[t], source.m_PositionValues[t]);
    if (q >= 0)
        function(destination.m_QuaternionValues[q], source.m_QuaternionValues[q]);
    if (s >= 0)
        function(destination.m_ScaleValues[s], source.m_ScaleValues[s]);
}

// The bytes of one typed value and its size; null for types without storage.
uint8_t* ValueBytes(const ValueArray& values, uint32_t type, uint32_t index, size_t& size)
{
    // index is not compared with the count of its array, so the entry has to belong to a constant
    // that matches these values.
    switch (type)
    {
        case kFloatType: size = 4; return reinterpret_cast<uint8_t*>(values.m_FloatValues.Get() + index);
        case kIntType: size = 4; return reinterpret_cast<uint8_t*>(values.m_IntValues.Get() + index);
        case kBoolType:
        case kTriggerType: size = 1; return values.m_BoolValues.Get() + index;
        case kPositionType: size = 16; return reinterpret_cast<uint8_t*>(values.m_PositionValues.Get() + index);
        case kQuaternionType: size = 16; return reinterpret_cast<uint8_t*>(values.m_QuaternionValues.Get() + index);
        case kScaleType: size = 16; return reinterpret_cast<uint8_t*>(values.m_ScaleValues.Get() + index);
        default: size = 0; return nullptr;
    }
}

// Types must be equal, so nothing is converted, and a bool is not copied to a trigger even though
// both live in the bool array.
void CopyEntry(const ValueConstant& sourceEntry, const ValueArray& source, const ValueConstant& destinationEntry, ValueArray& destination)
{
    if (sourceEntry.m_Type != destinationEntry.m_Type)
        return;
    // Both calls below set the same size, because the types are known to be equal by then.
    size_t size = 0;
    const uint8_t* from = ValueBytes(source, sourceEntry.m_Type, sourceEntry.m_Index, size);
    uint8_t* to = ValueBytes(destination, destinationEntry.m_Type, destinationEntry.m_Index, size);
    if (from != nullptr && to != nullptr)
        memcpy(to, from, size);
}
}

// Each kind copies the shorter of the two counts, and the rest of a longer destination keeps its
// values. Bools are included here, unlike in the masked copy.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    CopyRange(source.m_PositionValues.Get(), destination.m_PositionValues.Get(), std::min(source.m_PositionCount, destination.m_PositionCount));
    CopyRange(source.m_QuaternionValues.Get(), destination.m_QuaternionValues.Get(), std::min(source.m_QuaternionCount, destination.m_QuaternionCount));
    CopyRange(source.m_ScaleValues.Get(), destination.m_ScaleValues.Get(), std::min(source.m_ScaleCount, destination.m_ScaleCount));
    ValueArrayCopyFloats(source, destination);
    CopyRange(source.m_IntValues.Get(), destination.m_IntValues.Get(), std::min(source.m_IntCount, destination.m_IntCount));
    CopyRange(source.m_BoolValues.Get(), destination.m_BoolValues.Get(), std::min(source.m_BoolCount, destination.m_BoolCount));
}

void ValueArrayCopyFloats(const ValueArray& source, ValueArray& destination)
{
    CopyRange(source.m_FloatValues.Get(), destination.m_FloatValues.Get(), std::min(source.m_FloatCount, destination.m_FloatCount));
}

// Bools are left alone, as a mask has no flags for them.
void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyMaskedRange(source.m_PositionValues.Get(), destination.m_PositionValues.Get(), mask.m_PositionValues.Get(), All(destination.m_PositionCount));
    CopyMaskedRange(source.m_QuaternionValues.Get(), destination.m_QuaternionValues.Get(), mask.m_QuaternionValues.Get(), All(destination.m_QuaternionCount));
    CopyMaskedRange(source.m_ScaleValues.Get(), destination.m_ScaleValues.Get(), mask.m_ScaleValues.Get(), All(destination.m_ScaleCount));
    ValueArrayCopyFloatsMasked(source, destination, mask);
    CopyMaskedRange(source.m_IntValues.Get(), destination.m_IntValues.Get(), mask.m_IntValues.Get(), All(destination.m_IntCount));
}

void ValueArrayCopyFloatsMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyMaskedRange(source.m_FloatValues.Get(), destination.m_FloatValues.Get(), mask.m_FloatValues.Get(), All(destination.m_FloatCount));
}

// map has one element per destination entry, holding a source position or -1. With {2, -1, 0},
// destination 0 takes source 2, destination 1 keeps its value and destination 2 takes source 0.
void ValueArrayCopyByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    for (uint32_t i = 0; i < destinationConstant.m_Count; ++i)
    {
        if (map[i] != -1)
            CopyEntry(sourceConstant.m_ValueArray[map[i]], source, destinationConstant.m_ValueArray[i], destination);
    }
}

// Here map has one element per source entry, holding a destination position, so the map of a
// forward copy also serves to copy the values back. If two sources name the same destination, the
// later one wins.
void ValueArrayReverseCopyByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
    {
        if (map[i] != -1)
            CopyEntry(sourceConstant.m_ValueArray[i], source, destinationConstant.m_ValueArray[map[i]], destination);
    }
}

// Moves values only. RootMotionMaskCopy does the same for their flags.
void RootMotionValuesCopy(int32_t t, int32_t q, int32_t s, const ValueArray& source, ValueArray& destination)
{
    if (t >= 0)
        destination.m_PositionValues[t] = source.m_PositionValues[t];
    if (q >= 0)
        destination.m_QuaternionValues[q] = source.m_QuaternionValues[q];
    if (s >= 0)
        destination.m_ScaleValues[s] = source.m_ScaleValues[s];
}

void ValueArrayMaskSet(ValueArrayMask& mask, bool value)
{
    FlagArray arrays[5];
    FlagArrays(mask, arrays);
    uint8_t* first;
    uint32_t total;
    // One fill covers a mask laid out as a single run. Other layouts go flag by flag below, with
    // the same result.
    if (FlagRun(arrays, first, total))
    {
        if (total != 0)
            memset(first, value ? 1 : 0, total);
        return;
    }
    ForEachFlag(mask, mask, false, [value](uint8_t& d, uint8_t) { d = value ? 1 : 0; });
}

// Clearing the written flags is enough to start a new blend, because the first source then
// replaces the old values and weights.
void ValueArrayMaskClear(ValueArrayMask& mask)
{
    ValueArrayMaskSet(mask, false);
}

// The other kinds keep their flags, so a floats-only blend can start again without losing what was
// recorded for transforms and ints.
void ValueArrayMaskSetFloats(ValueArrayMask& mask, bool value)
{
    ForEachFlag(mask, mask, true, [value](uint8_t& d, uint8_t) { d = value ? 1 : 0; });
}

void ValueArrayMaskClearFloats(ValueArrayMask& mask)
{
    ValueArrayMaskSetFloats(mask, false);
}

void ValueArrayMaskCopy(const ValueArrayMask& source, ValueArrayMask& destination)
{
    // Two single-block masks of the same counts copy as one run.
    FlagArray sourceArrays[5], destinationArrays[5];
    FlagArrays(source, sourceArrays);
    FlagArrays(destination, destinationArrays);
    // Counts are compared kind by kind because equal totals are not enough: 3 positions and 1
    // rotation copied onto 1 and 3 would put flags on the wrong kind.
    bool sameCounts = true;
    for (int kind = 0; kind < 5; ++kind)
        sameCounts = sameCounts && sourceArrays[kind].count == destinationArrays[kind].count;
    uint8_t* from;
    uint8_t* to;
    uint32_t total;
    if (sameCounts && FlagRun(sourceArrays, from, total) && FlagRun(destinationArrays, to, total))
    {
        // memmove also allows source and destination to be the same mask.
        if (total != 0)
            memmove(to, from, total);
        return;
    }
    // Reached when counts or layouts differ. The destination's counts then apply, so further
    // source flags are ignored.
    ForEachFlag(source, destination, false, [](uint8_t& d, uint8_t s) { d = s; });
}

void ValueArrayMaskCopyFloats(const ValueArrayMask& source, ValueArrayMask& destination)
{
    ForEachFlag(source, destination, true, [](uint8_t& d, uint8_t s) { d = s; });
}

// Bitwise operations on flags of 0 and 1 give 0 or 1 again, which the block test in ForFlagBlocks
// depends on.
void ValueArrayMaskOr(const ValueArrayMask& source, ValueArrayMask& destination)
{
    ForEachFlag(source, destination, false, [](uint8_t& d, uint8_t s) { d = d | s; });
}

void ValueArrayMaskOrFloats(const ValueArrayMask& source, ValueArrayMask& destination)
{
    ForEachFlag(source, destination, true, [](uint8_t& d, uint8_t s) { d = d | s; });
}

void ValueArrayMaskAnd(const ValueArrayMask& source, ValueArrayMask& destination)
{
    ForEachFlag(source, destination, false, [](uint8_t& d, uint8_t s) { d = d & s; });
}

// Flipping the lowest bit inverts only flags that are 0 or 1: a 2 would become 3 and still count
// as set.
void ValueArrayMaskInvert(ValueArrayMask& mask)
{
    ForEachFlag(mask, mask, false, [](uint8_t& d, uint8_t) { d = d ^ 1; });
}

void RootMotionMaskSet(int32_t t, int32_t q, int32_t s, ValueArrayMask& mask, bool value)
{
    ForEachRootFlag(t, q, s, mask, mask, [value](uint8_t& d, uint8_t) { d = value ? 1 : 0; });
}

void RootMotionMaskClear(int32_t t, int32_t q, int32_t s, ValueArrayMask& mask)
{
    RootMotionMaskSet(t, q, s, mask, false);
}

void RootMotionMaskCopy(int32_t t, int32_t q, int32_t s, const ValueArrayMask& source, ValueArrayMask& destination)
{
    ForEachRootFlag(t, q, s, source, destination, [](uint8_t& d, uint8_t from) { d = from; });
}

// Called once per source. Weights may total less than 1, which ValueArrayBlendDefault completes. A
// total above 1 is not scaled back for positions, scales and floats. Bools take no part.
void ValueArrayAccumulate(const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& out, ValueArrayMask& written, ValueArrayWeight& weights, float weight)
{
    AccumulateTransforms(All(out.m_PositionCount), All(out.m_QuaternionCount), All(out.m_ScaleCount), source, sourceMask, out, written, weights, weight);
    AccumulateFloats(source, sourceMask, out, written, weights, weight);
    AccumulateInts(source.m_IntValues.Get(), sourceMask.m_IntValues.Get(), out.m_IntValues.Get(), written.m_IntValues.Get(), weights.m_IntValues.Get(), weight, All(out.m_IntCount));
}

void ValueArrayAccumulateFloats(const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& out, ValueArrayMask& written, ValueArrayWeight& weights, float weight)
{
    AccumulateFloats(source, sourceMask, out, written, weights, weight);
}

// Floats and ints are not touched, and neither are positions, rotations and scales other than the
// root's.
void RootMotionAccumulate(int32_t t, int32_t q, int32_t s, const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& out, ValueArrayMask& written, ValueArrayWeight& weights, float weight)
{
    AccumulateTransforms(One(t), One(q), One(s), source, sourceMask, out, written, weights, weight);
}

// Ints need no completion, since each written one already holds a single source's whole value.
void ValueArrayBlendDefault(const ValueArray* defaults, const ValueArrayMask& written, const ValueArrayWeight& weights, ValueArray& out)
{
    BlendDefaultTransforms(All(out.m_PositionCount), All(out.m_QuaternionCount), All(out.m_ScaleCount), defaults, written, weights, out);
    ValueArrayBlendDefaultFloats(defaults, written, weights, out);
}

void ValueArrayBlendDefaultFloats(const ValueArray* defaults, const ValueArrayMask& written, const ValueArrayWeight& weights, ValueArray& out)
{
    FillDefaultLinear(DefaultValues(defaults, &ValueArray::m_FloatValues), written.m_FloatValues.Get(), weights.m_FloatValues.Get(), out.m_FloatValues.Get(), All(out.m_FloatCount));
}

// Completes what RootMotionAccumulate summed. Running it and ValueArrayBlendDefault on the same
// root values would complete them twice.
void RootMotionBlendDefault(int32_t t, int32_t q, int32_t s, const ValueArray* defaults, const ValueArrayMask& written, const ValueArrayWeight& weights, ValueArray& out)
{
    BlendDefaultTransforms(One(t), One(q), One(s), defaults, written, weights, out);
}

// Applies one layer per call. A value the layer does not flag keeps both its contents and its
// written flag, so one that no layer flags is never filled from the defaults here.
void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& out, ValueArrayMask& written, float weight)
{
    LayerTransforms(All(out.m_PositionCount), All(out.m_QuaternionCount), All(out.m_ScaleCount), defaults, layer, layerMask, additive, out, written, weight);
    LayerFloats(defaults, layer, layerMask, additive, out, written, weight);
    LayerInts(defaults.m_IntValues.Get(), layer.m_IntValues.Get(), layerMask.m_IntValues.Get(), out.m_IntValues.Get(), written.m_IntValues.Get(), weight, All(out.m_IntCount));
}

void ValueArrayLayerBlendFloats(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& out, ValueArrayMask& written, float weight)
{
    LayerFloats(defaults, layer, layerMask, additive, out, written, weight);
}

void RootMotionLayerBlend(int32_t t, int32_t q, int32_t s, const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& out, ValueArrayMask& written, float weight)
{
    LayerTransforms(One(t), One(q), One(s), defaults, layer, layerMask, additive, out, written, weight);
}

// Turns values into differences from reference, the form that an additive ValueArrayLayerBlend
// adds back. Ints and bools stay as they are.
void ValueArraySubtract(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values)
{
    SubtractLinear(reference.m_PositionValues.Get(), mask.m_PositionValues.Get(), values.m_PositionValues.Get(), All(values.m_PositionCount));
    SubtractRotations(reference.m_QuaternionValues.Get(), mask.m_QuaternionValues.Get(), values.m_QuaternionValues.Get(), All(values.m_QuaternionCount));
    SubtractLinear(reference.m_ScaleValues.Get(), mask.m_ScaleValues.Get(), values.m_ScaleValues.Get(), All(values.m_ScaleCount));
    ValueArraySubtractFloats(reference, mask, values);
}

void ValueArraySubtractFloats(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values)
{
    SubtractLinear(reference.m_FloatValues.Get(), mask.m_FloatValues.Get(), values.m_FloatValues.Get(), All(values.m_FloatCount));
}

// Takes no mask: a non-negative index alone means that the value is changed.
void RootMotionSubtractX(int32_t t, int32_t q, int32_t s, const xform& x, ValueArray& values)
{
    if (t >= 0)
        values.m_PositionValues[t] -= x.t;
    if (q >= 0)
        values.m_QuaternionValues[q] = SubtractRotation(x.q, values.m_QuaternionValues[q]);
    if (s >= 0)
        values.m_ScaleValues[s] -= x.s;
}

// Unlike layering, this reads no written flags and no defaults: flagged values move from wherever
// out stands now. Ints and bools are not changed.
void ValueArrayAddDelta(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& out, float weight)
{
    AddDeltaLinear(a.m_PositionValues.Get(), b.m_PositionValues.Get(), mask.m_PositionValues.Get(), out.m_PositionValues.Get(), weight, All(out.m_PositionCount));
    AddDeltaRotations(a.m_QuaternionValues.Get(), b.m_QuaternionValues.Get(), mask.m_QuaternionValues.Get(), out.m_QuaternionValues.Get(), weight, All(out.m_QuaternionCount));
    AddDeltaLinear(a.m_ScaleValues.Get(), b.m_ScaleValues.Get(), mask.m_ScaleValues.Get(), out.m_ScaleValues.Get(), weight, All(out.m_ScaleCount));
    ValueArrayAddDeltaFloats(a, b, mask, out, weight);
}

void ValueArrayAddDeltaFloats(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& out, float weight)
{
    AddDeltaLinear(a.m_FloatValues.Get(), b.m_FloatValues.Get(), mask.m_FloatValues.Get(), out.m_FloatValues.Get(), weight, All(out.m_FloatCount));
}

// The same arithmetic as ValueArrayAddDelta for the root alone, with a and b given as single
// transforms. When they are equal, the position and scale stay unchanged.
void RootMotionAddDeltaX(int32_t t, int32_t q, int32_t s, const xform& a, const xform& b, ValueArray& out, float weight)
{
    if (t >= 0)
        out.m_PositionValues[t] += weight * (a.t - b.t);
    if (q >= 0)
        out.m_QuaternionValues[q] = AddDeltaRotation(a.q, b.q, out.m_QuaternionValues[q], weight);
    if (s >= 0)
        out.m_ScaleValues[s] += weight * (a.s - b.s);
}
