/*
 * Builds, edits and reshapes the key array of a float curve. Bulk input passes through Assign,
 * which copies the range and drops non-finite keys; CreateFromKeys then sorts, while direct
 * callers of Assign must supply sorted keys. The slope routines read neighbouring times and values
 * and write tangents. Evaluation results are cached beside the keys, so an edit must end in
 * InvalidateCaches, which RecalculateLinearSlopes leaves to its caller.
 */
#include "Runtime/Math/Animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"

namespace
{
// Public wrap-mode numbers by internal mode; invalid internal modes read as clamp.
constexpr int32_t kExternalWrapModes[] = {4, 2, 8, 0};
constexpr int32_t kExternalWrapModeClamp = 8;
constexpr float kSplineSlopeMinimumWidth = 0.00001f;

int32_t ToExternalWrapMode(int32_t internalMode)
{
    // The table covers 0 to kInternalWrapModeDefault, so this check must run before indexing; -1
    // or 7 gives 8.
    if (internalMode < 0 || internalMode > kInternalWrapModeDefault)
        return kExternalWrapModeClamp;
    return kExternalWrapModes[internalMode];
}

// Slopes are not examined: an infinite slope is legal and makes a segment hold its left value.
bool IsValidKey(const Keyframe& key)
{
    return std::isfinite(key.time) && std::isfinite(key.value);
}
}

AnimationCurve* AnimationCurve::CreateFromKeys(const Keyframe* keys, int count)
{
    AnimationCurve* curve = NewObjectWithLabel<AnimationCurve>(kMemAnimation);
    if (curve == nullptr)
        return nullptr;
    if (keys != nullptr && count > 0)
        curve->Assign(keys, keys + count);
    // Sorting must follow Assign, because a NaN time would break the strict ordering std::sort
    // requires.
    std::sort(curve->m_Curve.begin(), curve->m_Curve.end(), [](const Keyframe& left, const Keyframe& right) { return left.time < right.time; });
    curve->InvalidateCaches();
    return curve;
}

void AnimationCurve::Delete(AnimationCurve* curve)
{
    DeleteObjectWithLabel(curve, kMemAnimation);
}

void AnimationCurve::Assign(const Keyframe* begin, const Keyframe* end)
{
    const size_t count = begin != nullptr && end > begin ? static_cast<size_t>(end - begin) : 0;
    // A range inside the array needs no growth, so it stays valid until it is moved below.
    m_Curve.resize_uninitialized(count);
    // A resize that fell short leaves the curve empty instead of partly filled with uninitialized
    // keys.
    if (m_Curve.size() != count)
        m_Curve.clear();
    else if (count != 0)
        memmove(static_cast<void*>(m_Curve.data()), static_cast<const void*>(begin), count * sizeof(Keyframe));
    RemoveInvalidKeys();
    InvalidateCaches();
}

void AnimationCurve::RemoveInvalidKeys()
{
    Keyframe* kept = std::remove_if(m_Curve.begin(), m_Curve.end(), [](const Keyframe& key) { return !IsValidKey(key); });
    m_Curve.erase(kept, m_Curve.end());
}

void AnimationCurve::RemoveKeys(const Keyframe* first, const Keyframe* last)
{
    if (first < m_Curve.begin() || last > m_Curve.end() || first > last)
        return;
    m_Curve.erase(first, last);
    InvalidateCaches();
}

void AnimationCurve::ScaleTime(float factor)
{
    for (Keyframe& key : m_Curve)
    {
        // Dividing the slopes keeps the values reached: with factor 2, a slope of 3 becomes 1.5
        // over twice the time.
        key.time *= factor;
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    InvalidateCaches();
}

int32_t AnimationCurve::GetPreWrapModeExternal() const
{
    return ToExternalWrapMode(m_PreInfinity);
}

int32_t AnimationCurve::GetPostWrapModeExternal() const
{
    return ToExternalWrapMode(m_PostInfinity);
}

void AnimationCurve::RecalculateSplineSlope(int index, float bias)
{
    const int count = static_cast<int>(m_Curve.size());
    if (count < 2 || index < 0 || index >= count)
        return;

    Keyframe& key = m_Curve[index];
    if (index == 0)
    {
        const Keyframe& next = m_Curve[1];
        const float slope = (next.value - key.value) / (next.time - key.time);
        key.inSlope = slope;
        key.outSlope = slope;
        key.outWeight = kDefaultTangentWeight;
    }
    else if (index == count - 1)
    {
        const Keyframe& previous = m_Curve[index - 1];
        const float slope = (key.value - previous.value) / (key.time - previous.time);
        key.inSlope = slope;
        key.outSlope = slope;
        key.inWeight = kDefaultTangentWeight;
    }
    else
    {
        const Keyframe& previous = m_Curve[index - 1];
        const Keyframe& next = m_Curve[index + 1];
        const float leftWidth = key.time - previous.time;
        const float rightWidth = next.time - key.time;
        // A neighbour at nearly the same time counts as slope 0, which avoids a huge quotient, but
        // it keeps its share of the blend.
        const float leftSlope = std::fabs(leftWidth) > kSplineSlopeMinimumWidth ? (key.value - previous.value) / leftWidth : 0.0f;
        const float rightSlope = std::fabs(rightWidth) > kSplineSlopeMinimumWidth ? (next.value - key.value) / rightWidth : 0.0f;
        // Bias 1 takes the left slope alone and -1 the right. With slopes 1 and 2, bias 0.5 gives
        // 0.75 * 1 + 0.25 * 2 = 1.25.
        const float slope = (1.0f + bias) * 0.5f * leftSlope + (1.0f - bias) * 0.5f * rightSlope;
        key.inSlope = slope;
        key.outSlope = slope;
        key.inWeight = kDefaultTangentWeight;
        key.outWeight = kDefaultTangentWeight;
    }
    InvalidateCaches();
}

void AnimationCurve::SmoothTangents()
{
    const int count = static_cast<int>(m_Curve.size());
    // Order does not matter here, since each step reads only times and values and writes only
    // tangents and weights.
    for (int index = 0; index < count; ++index)
        RecalculateSplineSlope(index, 0.0f);
}

void AnimationCurve::RecalculateLinearSlopes()
{
    const int count = static_cast<int>(m_Curve.size());
    // An interior key gets its in-slope from one pass and its out-slope from the next, so it may
    // form a corner.
    for (int index = 0; index + 1 < count; ++index)
        SetLinearSlope(index);
}
