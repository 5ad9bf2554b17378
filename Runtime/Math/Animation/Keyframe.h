#pragma once

#include <cstdint>

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

// Bits of a key's weightedMode: which of its tangents carry a weight of their own.
enum KeyframeWeightedMode : int32_t
{
    kWeightedModeNone = 0,
    kWeightedModeIn = 1,
    kWeightedModeOut = 2,
    kWeightedModeBoth = 3,
};

// The default tangent weight: a third of the segment's width, which makes a weighted segment the
// plain Hermite segment.
constexpr float kDefaultTangentWeight = 1.0f / 3.0f;

// A curve value with every component set to the same number.
template<class T> T MakeUniformCurveValue(float component);
template<> inline float MakeUniformCurveValue<float>(float component) { return component; }
template<> inline Vector3f MakeUniformCurveValue<Vector3f>(float component) { return Vector3f(component, component, component); }
template<> inline Quaternionf MakeUniformCurveValue<Quaternionf>(float component) { return Quaternionf(component, component, component, component); }

// One key of an animation curve. Slopes are value per unit time; weights are fractions of the
// width of the segment the tangent reaches into. The layout is stored as it stands.
template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;
    int32_t weightedMode;  // KeyframeWeightedMode bits
    T inWeight;
    T outWeight;

    KeyframeTpl() = default;
    // Flat tangents, not weighted, default weights.
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime)
        , value(inValue)
        , inSlope(MakeUniformCurveValue<T>(0.0f))
        , outSlope(MakeUniformCurveValue<T>(0.0f))
        , weightedMode(kWeightedModeNone)
        , inWeight(MakeUniformCurveValue<T>(kDefaultTangentWeight))
        , outWeight(MakeUniformCurveValue<T>(kDefaultTangentWeight))
    {
    }

    static const char* GetTypeString() { return "Keyframe"; }

    // Fields read one by one keep their values when absent from older data (no weights).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
        transfer.Transfer(weightedMode, "weightedMode");
        transfer.Transfer(inWeight, "inWeight");
        transfer.Transfer(outWeight, "outWeight");
    }
};

typedef KeyframeTpl<float> Keyframe;
typedef KeyframeTpl<Vector3f> KeyframeVec3;
typedef KeyframeTpl<Quaternionf> KeyframeQuat;

static_assert(sizeof(Keyframe) == 28, "seven 32-bit fields");
static_assert(sizeof(KeyframeVec3) == 68, "time, three vectors, mode, two vectors");
static_assert(sizeof(KeyframeQuat) == 88, "time, three quaternions, mode, two quaternions");
