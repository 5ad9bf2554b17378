#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Animation/CurveCache.h"
#include "Runtime/Math/Animation/Keyframe.h"

// How a curve continues before its first and after its last key (m_PreInfinity, m_PostInfinity).
// Code outside the curve sees other numbers for them; see AnimationCurve::GetPreWrapModeExternal.
enum InternalWrapMode : int32_t
{
    kInternalWrapModePingPong = 0,
    kInternalWrapModeRepeat = 1,
    kInternalWrapModeClamp = 2,
    kInternalWrapModeDefault = 3,
};

// A value over time: a list of keys sorted by time, joined by cubic segments. One design serves
// float, Vector3f and Quaternionf values (the latter evaluated component by component and not
// normalised). A key's +infinity out-slope, or the next key's +infinity in-slope, holds the left
// value over the whole segment: per component for float and Vector3f, for all four components at
// once for Quaternionf.
//
// Evaluation writes the cache it uses (the curve's own unless the caller passes one), so threads
// may share a curve only when each passes a cache of its own. Evaluation neither allocates, locks
// nor logs. Code that edits m_Curve directly empties the caches afterwards.
template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> KeyType;
    typedef CurveCacheTpl<T> Cache;

    // No keys, empty caches, clamped at both ends, rotation order 4.
    AnimationCurveTpl();

    // The value at time t under the wrap modes. Gives 0 for a curve without keys or whose first or
    // last key time is not finite.
    T Evaluate(float t, Cache* cache = nullptr);
    // As Evaluate, but holding the end values outside the keys whatever the wrap modes; uses
    // m_ClampCache unless a cache is given.
    T EvaluateClamped(float t, Cache* cache = nullptr);

    // First and last key time; (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    // Inserts the key in time order and returns its index; -1, and no change, when a key with
    // the same time exists. Empties both caches either way.
    int AddKey(const KeyType& key);

    // More than one key, and some key has a weighted tangent.
    bool HasWeightedKeys() const;

    // Appends to the empty destination a copy of this curve whose weighted segments are replaced
    // by plain keys sampled at sampleRate, with linear slopes between them. False, leaving the
    // destination untouched, when no segment is weighted or the curve cannot be sampled at that
    // rate (fewer than two keys, a rate or sample index that is not a finite 32-bit number).
    bool BakeWeightedSegments(AnimationCurveTpl& destination, float sampleRate);

    // The straight line between key index and the next one becomes the out-slope of the first
    // and the in-slope of the second. Leaves the caches as they are; for curves being built.
    void SetLinearSlope(int index);

    void InvalidateCaches();

    static const char* GetTypeString() { return "AnimationCurve"; }
    // "m_Curve" (keys), then the wrap modes and the rotation order. Every read empties the caches;
    // keys added by a read start flat with default weights.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Cache m_Cache;
    Cache m_ClampCache;
    dynamic_array<KeyType> m_Curve;  // sorted by time; equal times allowed
    int32_t m_PreInfinity;           // InternalWrapMode before the first key
    int32_t m_PostInfinity;          // InternalWrapMode after the last key
    int32_t m_RotationOrder;         // Euler order 0-5 of rotation curves; unused by the curve itself

private:
    T EvaluateWithoutCache(float t, int hint) const;
    float WrapTime(float t) const;
    void FindSegment(float t, int hint, int* lhs, int* rhs) const;
    bool IsWeightedSegment(int lhs, int rhs) const;
};

typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
