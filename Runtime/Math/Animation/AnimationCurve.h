#pragma once

#include <cstdint>

#include "Runtime/Math/Animation/AnimationCurveTpl.h"

// The float curve: what animation clips, particle modules, audio roll-off and scripts hold. Adds
// to the shared curve operations the editing and tangent operations that only float curves offer.
class AnimationCurve : public AnimationCurveTpl<float>
{
public:
    // A new heap curve holding the finite ones of the given keys, sorted by time (the order of
    // equal times is not defined). Freed with Delete, which ignores null.
    static AnimationCurve* CreateFromKeys(const Keyframe* keys, int count);
    static void Delete(AnimationCurve* curve);

    // The keys become exactly [begin, end) less the non-finite ones; the caller supplies them
    // sorted. The range may lie inside this curve's own keys.
    void Assign(const Keyframe* begin, const Keyframe* end);
    // Drops, keeping order, every key whose time or value is infinite or NaN.
    void RemoveInvalidKeys();
    // Erases the keys in [first, last) of m_Curve; a range outside the keys changes nothing.
    void RemoveKeys(const Keyframe* first, const Keyframe* last);
    // Stretches the curve in time: times multiplied by factor, slopes divided by it.
    void ScaleTime(float factor);

    // The wrap modes as code outside the curve numbers them.
    int32_t GetPreWrapModeExternal() const;
    int32_t GetPostWrapModeExternal() const;

    // Smooth tangent at key index: the slopes towards its neighbours blended by bias (-1 all from
    // the left, 1 all from the right), default weights. Ends take the slope of their segment.
    void RecalculateSplineSlope(int index, float bias);
    // RecalculateSplineSlope with bias 0 at every key.
    void SmoothTangents();
    // SetLinearSlope for every pair of neighbouring keys; leaves the caches as they are.
    void RecalculateLinearSlopes();
};
