#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Graphics/Mesh/Compression/PackedBitVector.h"
#include "Runtime/Math/Animation/AnimationCurveTpl.h"

// A rotation curve in its compact stored form: key times as steps in hundredths of a second, key
// values as packed rotations and slopes quantised to a few bits. Weights, weighted modes and the
// rotation order are not kept.
struct CompressedAnimationCurve
{
    PackedBitVectorOfInts m_Times;
    PackedBitVectorOfRotations m_Values;
    PackedBitVectorOfFloats m_Slopes;  // in-slopes of every key, then out-slopes when stored
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
    core::string m_Path;

    // Times are stored relative to the smaller of 0 and the first key time, so negative key
    // times come back shifted to start at 0. Out-slopes are stored only when some in-slope has a
    // NaN component; otherwise they come back equal to the in-slopes.
    void CompressQuaternionCurve(const AnimationCurveQuat& curve, const core::string& path);
    // Replaces the curve's keys and wrap modes and the path. Data whose time, value and slope
    // counts disagree logs an error and gives a curve without keys; false then.
    bool DecompressQuaternionCurve(AnimationCurveQuat& curve, core::string& path) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
