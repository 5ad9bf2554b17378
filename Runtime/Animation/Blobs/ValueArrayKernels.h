#pragma once

#include <cstdint>

#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/Xform.h"

// Copies, masks and blend kernels over value arrays. Stateless and allocation-free; counts are
// trusted (arrays paired with a kernel are made from the same constant). Root variants work on one
// position t, one rotation q and one scale s, each skipped when -1.

void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
void ValueArrayCopyFloats(const ValueArray& source, ValueArray& destination);
// Where the flag is set; bools are never copied.
void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
void ValueArrayCopyFloatsMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// For each destination entry i with map[i] != -1, the source entry map[i]'s value when both have
// the same type.
void ValueArrayCopyByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
// The same with map indexed by source entry.
void ValueArrayReverseCopyByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
void RootMotionValuesCopy(int32_t t, int32_t q, int32_t s, const ValueArray& source, ValueArray& destination);

void ValueArrayMaskSet(ValueArrayMask& mask, bool value);
void ValueArrayMaskClear(ValueArrayMask& mask);
void ValueArrayMaskSetFloats(ValueArrayMask& mask, bool value);
void ValueArrayMaskClearFloats(ValueArrayMask& mask);
void ValueArrayMaskCopy(const ValueArrayMask& source, ValueArrayMask& destination);
void ValueArrayMaskCopyFloats(const ValueArrayMask& source, ValueArrayMask& destination);
void ValueArrayMaskOr(const ValueArrayMask& source, ValueArrayMask& destination);
void ValueArrayMaskOrFloats(const ValueArrayMask& source, ValueArrayMask& destination);
void ValueArrayMaskAnd(const ValueArrayMask& source, ValueArrayMask& destination);
void ValueArrayMaskInvert(ValueArrayMask& mask);
void RootMotionMaskSet(int32_t t, int32_t q, int32_t s, ValueArrayMask& mask, bool value);
void RootMotionMaskClear(int32_t t, int32_t q, int32_t s, ValueArrayMask& mask);
void RootMotionMaskCopy(int32_t t, int32_t q, int32_t s, const ValueArrayMask& source, ValueArrayMask& destination);

// Adds one input of weight w into out: a value first written here starts from zero; rotations are
// sign-aligned to the sum; the int of the largest weight wins, ties keeping the earlier input.
void ValueArrayAccumulate(const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& out, ValueArrayMask& written, ValueArrayWeight& weights, float weight);
void ValueArrayAccumulateFloats(const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& out, ValueArrayMask& written, ValueArrayWeight& weights, float weight);
void RootMotionAccumulate(int32_t t, int32_t q, int32_t s, const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& out, ValueArrayMask& written, ValueArrayWeight& weights, float weight);

// Completes an accumulation: the missing weight filled from defaults (may be null), rotations
// normalised (a zero sum becomes the identity).
void ValueArrayBlendDefault(const ValueArray* defaults, const ValueArrayMask& written, const ValueArrayWeight& weights, ValueArray& out);
void ValueArrayBlendDefaultFloats(const ValueArray* defaults, const ValueArrayMask& written, const ValueArrayWeight& weights, ValueArray& out);
void RootMotionBlendDefault(int32_t t, int32_t q, int32_t s, const ValueArray* defaults, const ValueArrayMask& written, const ValueArrayWeight& weights, ValueArray& out);

// One layer of weight w, override or additive, over lower layers already in out (defaults where
// out is not written). Ints follow the layer above weight 0.5 and fall back to the base otherwise.
void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& out, ValueArrayMask& written, float weight);
void ValueArrayLayerBlendFloats(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& out, ValueArrayMask& written, float weight);
void RootMotionLayerBlend(int32_t t, int32_t q, int32_t s, const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& out, ValueArrayMask& written, float weight);

// values turned into deltas against reference where masked.
void ValueArraySubtract(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values);
void ValueArraySubtractFloats(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values);
void RootMotionSubtractX(int32_t t, int32_t q, int32_t s, const xform& x, ValueArray& values);

// out plus w times the difference a - b where masked.
void ValueArrayAddDelta(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& out, float weight);
void ValueArrayAddDeltaFloats(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& out, float weight);
void RootMotionAddDeltaX(int32_t t, int32_t q, int32_t s, const xform& a, const xform& b, ValueArray& out, float weight);
