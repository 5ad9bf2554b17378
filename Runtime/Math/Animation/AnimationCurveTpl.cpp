/*
 * Evaluates, edits, bakes and serializes keyframed curves of float, Vector3f or Quaternionf
 * values. An evaluation first asks a cache whether it covers the time; if not, the time is wrapped
 * or clamped to the keys, the segment is searched for starting at the cache's last index, and its
 * cubic coefficients are stored for the next call. Segments with weighted tangents are no plain
 * cubic in time, so they are solved as Bezier curves and bypass the cache. Cached results derive
 * from keys and wrap modes, so a change to either must be followed by emptying the caches.
 */
#include "Runtime/Math/Animation/AnimationCurveTpl.h"

#include <cmath>

#include "Runtime/Math/Animation/CurveSegment.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
constexpr float kInfinity = __builtin_huge_valf();
// Keeps the divisions by the squared and cubed width in BuildSegmentCache finite when two keys
// share a time.
constexpr float kMinimumSegmentWidth = 0.0001f;
// A polynomial coefficient no larger than this counts as zero in SolveBezierParameter, which then
// solves the equation of the next lower degree instead of dividing by almost nothing.
constexpr float kNoBezierTerm = 0.001f;
constexpr float kThirdTurn = 2.0943952f;
// Segments tried in either direction from the hint before FindSegment falls back to a binary
// search.
constexpr int kHintSearchSteps = 3;

// Component access shared by the three value types.
template<class T> constexpr int kLaneCount = sizeof(T) / sizeof(float);
// The non-template overloads win for float, which has no operator[]; the lane is ignored because
// there is just one.
inline float& Lane(float& value, int) { return value; }
inline float Lane(const float& value, int) { return value; }
template<class V> inline float& Lane(V& value, int lane) { return value[lane]; }
template<class V> inline float Lane(const V& value, int lane) { return value[lane]; }

// Quaternion segments step as a whole so that the four components stay in step.
template<class T> constexpr bool kStepsWholeSegment = false;
template<> constexpr bool kStepsWholeSegment<Quaternionf> = true;

template<class T>
bool LaneSteps(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, int lane)
{
    return Lane(lhs.outSlope, lane) == kInfinity || Lane(rhs.inSlope, lane) == kInfinity;
}

template<class T>
bool AnyLaneSteps(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    for (int lane = 0; lane < kLaneCount<T>; ++lane)
        if (LaneSteps(lhs, rhs, lane))
            return true;
    return false;
}

// Replaces the stepping components of a segment's value by the left key's value.
template<class T>
T ApplySteps(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T result)
{
    // Decided at compile time: one infinite slope in any component makes a quaternion keep the
    // whole left value, while the other types go on to replace single lanes.
    if constexpr (kStepsWholeSegment<T>)
        return AnyLaneSteps(lhs, rhs) ? lhs.value : result;
    for (int lane = 0; lane < kLaneCount<T>; ++lane)
        if (LaneSteps(lhs, rhs, lane))
            Lane(result, lane) = Lane(lhs.value, lane);
    return result;
}

// Start time of the cycle-relative time t in a curve repeating from begin over span; begin itself
// when the curve has no span to repeat.
inline float RepeatTime(float t, float begin, float span)
{
    // Written as a negation so that a NaN span also returns begin instead of reaching the
    // division.
    if (!(span > 0.0f))
        return begin;
    const float fromBegin = t - begin;
    // Rounding down rather than towards zero makes times before begin wrap forwards too. With
    // begin 1 and span 2, t = 6 gives 1 + 5 - 2 * 2 = 2, and t = 0 gives 1 - 1 + 2 = 2.
    return begin + fromBegin - span * std::floor(fromBegin / span);
}

// Clamp that turns NaN into the lower bound.
inline float ClampTime(float t, float low, float high)
{
    if (!(t >= low))
        return low;
    return t > high ? high : t;
}

// Stores a flat stretch as a cubic with only its constant term, so it is evaluated like any
// segment. The cache's index is left alone and still serves as the next search hint.
template<class T>
void SetConstantCache(CurveCacheTpl<T>& cache, float start, float end, const T& value)
{
    const T zero = MakeUniformCurveValue<T>(0.0f);
    cache.time = start;
    cache.timeEnd = end;
    cache.cubic = zero;
    cache.quadratic = zero;
    cache.linear = zero;
    cache.constant = value;
}

// Turns the segment into a cubic in the time since its left key. For values 0 and 1, width 2 and
// flat slopes, cubic is -2 / 8 = -0.25 and quadratic is 3 / 4 = 0.75, which gives 0.5 after 1 time
// unit and 1 after 2. The offset shifts only the covered interval, not the coefficients, so a
// later repetition of the curve can reuse the same shape.
template<class T>
void BuildSegmentCache(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, int lhsIndex, float offset, CurveCacheTpl<T>& cache)
{
    cache.index = lhsIndex;
    cache.time = lhs.time + offset;
    cache.timeEnd = rhs.time + offset;

    const float width = std::fmax(rhs.time - lhs.time, kMinimumSegmentWidth);
    const float widthSquared = width * width;
    const float widthCubed = widthSquared * width;
    const bool wholeSegmentSteps = kStepsWholeSegment<T> && AnyLaneSteps(lhs, rhs);
    for (int lane = 0; lane < kLaneCount<T>; ++lane)
    {
        const float startValue = Lane(lhs.value, lane);
        Lane(cache.constant, lane) = startValue;
        // An infinite slope would turn the coefficients below into infinities or NaN, so a
        // stepping lane keeps just its constant.
        if (wholeSegmentSteps || LaneSteps(lhs, rhs, lane))
        {
            Lane(cache.cubic, lane) = 0.0f;
            Lane(cache.quadratic, lane) = 0.0f;
            Lane(cache.linear, lane) = 0.0f;
            continue;
        }
        const float rise = Lane(rhs.value, lane) - startValue;
        const float startSlope = Lane(lhs.outSlope, lane);
        const float endSlope = Lane(rhs.inSlope, lane);
        Lane(cache.cubic, lane) = (startSlope * width + endSlope * width - 2.0f * rise) / widthCubed;
        Lane(cache.quadratic, lane) = (3.0f * rise - 2.0f * startSlope * width - endSlope * width) / widthSquared;
        Lane(cache.linear, lane) = startSlope;
    }
}

// Evaluates an unweighted segment directly from its keys, for callers that cannot use the cache.
// The four basis factors blend the two values and the two slopes, the slopes scaled by the width
// because s runs from 0 to 1.
template<class T>
T HermiteInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    const float width = rhs.time - lhs.time;
    // With both keys at one time s is 0, which leaves a start factor of 1 and so returns the left
    // value.
    const float s = width != 0.0f ? (t - lhs.time) / width : 0.0f;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float startBasis = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float startTangentBasis = s3 - 2.0f * s2 + s;
    const float endTangentBasis = s3 - s2;
    const float endBasis = 3.0f * s2 - 2.0f * s3;

    T result = lhs.value;
    for (int lane = 0; lane < kLaneCount<T>; ++lane)
    {
        // A zero-width segment has no tangents (and an infinite slope must not meet a zero width).
        const float startTangent = width != 0.0f ? width * Lane(lhs.outSlope, lane) : 0.0f;
        const float endTangent = width != 0.0f ? width * Lane(rhs.inSlope, lane) : 0.0f;
        Lane(result, lane) = Lane(lhs.value, lane) * startBasis + startTangent * startTangentBasis
                           + endTangent * endTangentBasis + Lane(rhs.value, lane) * endBasis;
    }
    // Must come last: an infinite slope has made its lane infinite or NaN by now, and this
    // overwrites it with the left value.
    return ApplySteps(lhs, rhs, result);
}

// NaN fails both comparisons, so a root that could not be computed is rejected as well.
inline bool InUnitRange(float u)
{
    return u >= 0.0f && u <= 1.0f;
}

// The parameter u in [0, 1] at which the Bezier abscissa with control points 0, w1, 1 - w2, 1
// reaches x.
float SolveBezierParameter(float x, float startWeight, float endWeight)
{
    // Expanding the Bezier abscissa gives a*u^3 + b*u^2 + c*u = x. With both weights 1/3 this is a
    // = 0, b = 0, c = 1, so u is simply x.
    const float a = 3.0f * startWeight - 3.0f * (1.0f - endWeight) + 1.0f;
    const float b = 3.0f * (1.0f - endWeight) - 6.0f * startWeight;
    const float c = 3.0f * startWeight;

    if (std::fabs(a) > kNoBezierTerm)
    {
        // Cardano, on the cubic shifted to lose its quadratic term.
        const float shift = -b / (3.0f * a);
        const float q = shift * shift * shift + (b * c + 3.0f * a * x) / (6.0f * a * a);
        const float p = c / (3.0f * a) - shift * shift;
        const float discriminant = q * q + p * p * p;
        // Here one real root exists, or several that partly coincide, and the sum of two cube
        // roots yields it without trigonometry.
        if (discriminant >= 0.0f)
        {
            const float root = std::sqrt(discriminant);
            const float u = shift + std::cbrt(q + root) + std::cbrt(q - root);
            if (InUnitRange(u))
                return u;
        }
        else
        {
            // Three distinct real roots: they lie a third of a turn apart on a circle of the given
            // radius, so all three are computed and the first within [0, 1] is taken.
            const float angle = std::atan2(std::sqrt(-discriminant), q) / 3.0f;
            const float radius = std::cbrt(std::sqrt(q * q - discriminant));
            const float candidates[3] = {
                shift + 2.0f * radius * std::cos(angle),
                shift + 2.0f * radius * std::cos(angle + kThirdTurn),
                shift + 2.0f * radius * std::cos(angle - kThirdTurn),
            };
            for (float u : candidates)
                if (InUnitRange(u))
                    return u;
        }
    }
    else if (std::fabs(b) > kNoBezierTerm)
    {
        // Both solutions of b*u^2 + c*u - x = 0 are tried, since the sign of b decides which one
        // lies in range. Weights 0 and 2/3 give b = 1 and c = 0; for x = 0.25 the first root is
        // -0.5 and the second, 0.5, is returned.
        const float root = std::sqrt(c * c + 4.0f * b * x);
        const float first = (-c - root) / (2.0f * b);
        if (InUnitRange(first))
            return first;
        const float second = (root - c) / (2.0f * b);
        if (InUnitRange(second))
            return second;
    }
    else if (std::fabs(c) > kNoBezierTerm)
    {
        // For finite weights a, b and c add up to 1, so with a and b near zero c is close to 1.
        return x / c;
    }
    else
    {
        return 0.0f;
    }
    // Rounding can push a root just past the interval, such as 1.0000001 for x = 1; the end nearer
    // to x then stands in for it.
    return x < 0.5f ? 0.0f : 1.0f;
}

// Evaluates a segment with a weighted tangent as a two-dimensional Bezier curve. For every lane it
// first finds the parameter u at which the curve reaches the requested time, then evaluates the
// value polynomial at that u.
template<class T>
T WeightedInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    const float width = rhs.time - lhs.time;
    // The position x divides by the width, so keys at the same time return before it.
    if (width == 0.0f)
        return lhs.value;

    const float x = (t - lhs.time) / width;
    const bool startWeighted = (lhs.weightedMode & kWeightedModeOut) != 0;
    const bool endWeighted = (rhs.weightedMode & kWeightedModeIn) != 0;
    T result = lhs.value;
    for (int lane = 0; lane < kLaneCount<T>; ++lane)
    {
        // An end whose weighted flag is not set takes the default weight, whatever weight the key
        // stores.
        const float startWeight = startWeighted ? Lane(lhs.outWeight, lane) : kDefaultTangentWeight;
        const float endWeight = endWeighted ? Lane(rhs.inWeight, lane) : kDefaultTangentWeight;
        const float startValue = Lane(lhs.value, lane);
        const float endValue = Lane(rhs.value, lane);
        // The inner control points lie along the tangents, at a distance of weight times width.
        // From value 2 with slope 3, width 2 and weight 0.5 the start control is 2 + 0.5 * 6 = 5.
        const float startControl = startValue + startWeight * (width * Lane(lhs.outSlope, lane));
        const float endControl = endValue - endWeight * (width * Lane(rhs.inSlope, lane));

        // Solved per lane because each component has its own weights and may reach x at a
        // different u.
        const float u = SolveBezierParameter(x, startWeight, endWeight);
        const float v = 1.0f - u;
        Lane(result, lane) = v * v * v * startValue + 3.0f * u * v * v * startControl
                           + 3.0f * u * u * v * endControl + u * u * u * endValue;
    }
    return ApplySteps(lhs, rhs, result);
}

// The sample index nearest to time at rate; false when it is not a finite 32-bit number.
bool SampleIndex(float time, float sampleRate, int64_t* index)
{
    // Adding a half before rounding down picks the nearest index: time 0.24 at rate 10 gives
    // floor(2.9) = 2.
    const float nearest = std::floor(time * sampleRate + 0.5f);
    // The negated test also refuses NaN. The upper bound is exclusive because 2147483648 is one
    // more than a signed 32-bit number can hold.
    if (!(nearest >= -2147483648.0f && nearest < 2147483648.0f))
        return false;
    *index = static_cast<int64_t>(nearest);
    return true;
}
}

// Gives the cache of a lone key pair, in the keys' own time and with index 0, without needing a
// curve.
template<class T>
void ComputeCurveSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, CurveCacheTpl<T>& cache)
{
    BuildSegmentCache(lhs, rhs, 0, 0.0f, cache);
}

// The template body is visible only here, so another value type needs its own line in this list.
template void ComputeCurveSegment(const KeyframeTpl<float>&, const KeyframeTpl<float>&, CurveCacheTpl<float>&);
template void ComputeCurveSegment(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, CurveCacheTpl<Vector3f>&);
template void ComputeCurveSegment(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&, CurveCacheTpl<Quaternionf>&);

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_PreInfinity(kInternalWrapModeClamp)
    , m_PostInfinity(kInternalWrapModeClamp)
    , m_RotationOrder(4)
{
}

// Reaches the curve's own two caches only. A cache that a caller passes to Evaluate must be
// emptied by that caller when the curve changes.
template<class T>
void AnimationCurveTpl<T>::InvalidateCaches()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The inverted range is neutral when ranges are merged by minimum and maximum.
    if (m_Curve.empty())
        return std::pair<float, float>(kInfinity, -kInfinity);
    return std::pair<float, float>(m_Curve[0].time, m_Curve.back().time);
}

template<class T>
bool AnimationCurveTpl<T>::IsWeightedSegment(int lhs, int rhs) const
{
    // A segment uses the out-tangent of its left key and the in-tangent of its right key; the
    // other two tangents belong to the neighbouring segments.
    return (m_Curve[lhs].weightedMode & kWeightedModeOut) != 0 || (m_Curve[rhs].weightedMode & kWeightedModeIn) != 0;
}

// Finds the keys around t, which must already be wrapped, in a curve with at least one key.
// Playback usually moves little between calls, so the segments near the hint are tried first; a
// hint out of range, such as after keys were removed, is ignored.
template<class T>
void AnimationCurveTpl<T>::FindSegment(float t, int hint, int* lhs, int* rhs) const
{
    const int count = static_cast<int>(m_Curve.size());
    int found = -1;
    if (hint >= 0 && hint < count)
    {
        if (t > m_Curve[hint].time)
        {
            for (int step = 0; step < kHintSearchSteps && hint + step + 1 < count; ++step)
            {
                if (t < m_Curve[hint + step + 1].time)
                {
                    found = hint + step;
                    break;
                }
            }
        }
        else
        {
            for (int step = 0; step < kHintSearchSteps && hint - step >= 0; ++step)
            {
                if (t >= m_Curve[hint - step].time)
                {
                    found = hint - step;
                    break;
                }
            }
        }
    }
    if (found < 0)
    {
        // The first key later than t; times a rounding step before the first key use the first segment.
        int low = 0;
        // With keys at 0, 1, 2 and 5, t = 1.5 ends the search at low = 2 and so yields keys 1 and
        // 2. For t = 5 it ends at low = 4, and both results are the last key, an empty segment
        // holding that key's value.
        int high = count;
        while (low < high)
        {
            const int middle = low + (high - low) / 2;
            if (t < m_Curve[middle].time)
                high = middle;
            else
                low = middle + 1;
        }
        found = low > 0 ? low - 1 : 0;
    }
    *lhs = found;
    *rhs = found + 1 < count ? found + 1 : count - 1;
}

// Maps t into the key range by the wrap mode of the side it lies on. A time within the range, both
// ends included, comes back unchanged. Needs at least one key.
template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const float begin = m_Curve[0].time;
    const float end = m_Curve.back().time;
    int mode;
    if (t < begin)
        mode = m_PreInfinity;
    else if (t > end)
        mode = m_PostInfinity;
    else
        return t;

    const float span = end - begin;
    // A curve without extent has nothing to repeat or mirror, so it clamps in every mode.
    if (mode == kInternalWrapModeClamp || !(span > 0.0f))
        return t < begin ? begin : end;
    if (mode == kInternalWrapModePingPong)
    {
        const float fromBegin = t - begin;
        const float doubleSpan = 2.0f * span;
        // Folds t into one there-and-back cycle, measured from its turning point. With keys from 0
        // to 2 and t = 5 this is 5 - 4 - 2 = -1, and the result is 2 - 1 = 1, on the way up again.
        const float mirrored = fromBegin - doubleSpan * std::floor(fromBegin / doubleSpan) - span;
        return begin + span - std::fabs(mirrored);
    }
    // Every remaining mode number repeats, kInternalWrapModeDefault among them.
    return RepeatTime(t, begin, span);
}

// Wraps the time itself and writes no cache. Evaluate uses it for whatever one cached cubic cannot
// describe: weighted segments and wrap modes other than repeat and clamp.
template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t, int hint) const
{
    const int count = static_cast<int>(m_Curve.size());
    if (count == 0)
        return MakeUniformCurveValue<T>(0.0f);
    if (count == 1)
        return m_Curve[0].value;

    const float wrapped = WrapTime(t);
    int lhs, rhs;
    FindSegment(wrapped, hint, &lhs, &rhs);
    if (IsWeightedSegment(lhs, rhs))
        return WeightedInterpolate(m_Curve[lhs], m_Curve[rhs], wrapped);
    return HermiteInterpolate(m_Curve[lhs], m_Curve[rhs], wrapped);
}

template<class T>
T AnimationCurveTpl<T>::Evaluate(float t, Cache* cache)
{
    const int count = static_cast<int>(m_Curve.size());
    if (count == 1)
        return m_Curve[0].value;
    Cache& target = cache != nullptr ? *cache : m_Cache;
    // The cache answers before the keys are looked at, so one left over from before an edit would
    // return old values.
    if (target.Covers(t))
        return target.Evaluate(t);
    if (count == 0)
        return MakeUniformCurveValue<T>(0.0f);

    const float begin = m_Curve[0].time;
    const float end = m_Curve.back().time;
    // An infinite first or last key time would make the span and the offset below infinite or NaN.
    if (!IsFinite(begin) || !IsFinite(end))
        return MakeUniformCurveValue<T>(0.0f);

    // The offset moves the cached segment onto t's repetition, so later times of the same cycle hit it.
    float offset = 0.0f;
    float segmentTime = t;
    // The end itself counts as outside, so a repeating curve starts its next cycle exactly there.
    if (t >= end)
    {
        if (m_PostInfinity == kInternalWrapModeRepeat)
        {
            // With keys at 0, 1 and 2, t = 5.5 gives segmentTime 1.5 and offset 4, so the segment
            // from 1 to 2 is cached as 5 to 6. The clamp catches a result that rounding has moved
            // just outside the keys.
            segmentTime = ClampTime(RepeatTime(t, begin, end - begin), begin, end);
            offset = t - segmentTime;
        }
        else if (m_PostInfinity == kInternalWrapModeClamp)
        {
            SetConstantCache(target, end, kInfinity, m_Curve.back().value);
            return m_Curve.back().value;
        }
        else
        {
            // Passes t unwrapped because the callee does the wrapping; mirrored cycles run
            // backwards, which a shifted segment cannot express.
            return EvaluateWithoutCache(t, target.index);
        }
    }
    else if (t < begin)
    {
        if (m_PreInfinity == kInternalWrapModeRepeat)
        {
            segmentTime = RepeatTime(t, begin, end - begin);
            offset = t - segmentTime;
        }
        else if (m_PreInfinity == kInternalWrapModeClamp)
        {
            // The interval reaches back beyond t so that somewhat earlier times hit the cache too:
            // t = -5 with a first key at 0 caches -1005 to 0.
            SetConstantCache(target, t - 1000.0f, begin, m_Curve[0].value);
            return m_Curve[0].value;
        }
        else
        {
            return EvaluateWithoutCache(t, target.index);
        }
    }

    int lhs, rhs;
    FindSegment(segmentTime, target.index, &lhs, &rhs);
    // The cache is not rewritten here, so its index still names the last plain segment and remains
    // only a hint.
    if (IsWeightedSegment(lhs, rhs))
        return EvaluateWithoutCache(t, target.index);
    BuildSegmentCache(m_Curve[lhs], m_Curve[rhs], lhs, offset, target);
    return target.Evaluate(t);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateClamped(float t, Cache* cache)
{
    const int count = static_cast<int>(m_Curve.size());
    if (count == 1)
        return m_Curve[0].value;
    // Kept apart from m_Cache because the two functions can give different values for one time
    // outside the keys. A caller's cache should likewise serve only one of them.
    Cache& target = cache != nullptr ? *cache : m_ClampCache;
    if (target.Covers(t))
        return target.Evaluate(t);
    if (count == 0)
        return MakeUniformCurveValue<T>(0.0f);

    const float begin = m_Curve[0].time;
    const float end = m_Curve.back().time;
    if (!IsFinite(begin) || !IsFinite(end))
        return MakeUniformCurveValue<T>(0.0f);
    if (t > end)
    {
        SetConstantCache(target, end, kInfinity, m_Curve.back().value);
        return m_Curve.back().value;
    }
    if (t < begin)
    {
        SetConstantCache(target, t - 1000.0f, begin, m_Curve[0].value);
        return m_Curve[0].value;
    }

    int lhs, rhs;
    FindSegment(t, target.index, &lhs, &rhs);
    // t lies within the keys here, so the wrapping done by the callee leaves it as it is and the
    // wrap modes have no effect.
    if (IsWeightedSegment(lhs, rhs))
        return EvaluateWithoutCache(t, target.index);
    BuildSegmentCache(m_Curve[lhs], m_Curve[rhs], lhs, 0.0f, target);
    return target.Evaluate(t);
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const KeyType& key)
{
    InvalidateCaches();

    // Searches for the first key that is not earlier than the new one. Adding time 2 to keys at 0,
    // 1 and 3 ends at position 2, which keeps the list sorted as FindSegment requires.
    size_t position = 0;
    size_t high = m_Curve.size();
    while (position < high)
    {
        const size_t middle = position + (high - position) / 2;
        if (m_Curve[middle].time < key.time)
            position = middle + 1;
        else
            high = middle;
    }
    if (position < m_Curve.size() && m_Curve[position].time == key.time)
        return -1;

    const size_t countBefore = m_Curve.size();
    m_Curve.insert(m_Curve.begin() + position, key);
    // An insert that did not grow the array is reported like a refused key.
    if (m_Curve.size() == countBefore)
        return -1;
    return static_cast<int>(position);
}

template<class T>
bool AnimationCurveTpl<T>::HasWeightedKeys() const
{
    if (m_Curve.size() <= 1)
        return false;
    // Looks at any weighted tangent, including the first key's in-tangent and the last key's
    // out-tangent, which no segment uses. BakeWeightedSegments can therefore still return false
    // after this returns true.
    for (const KeyType& key : m_Curve)
        if (key.weightedMode != kWeightedModeNone)
            return true;
    return false;
}

template<class T>
void AnimationCurveTpl<T>::SetLinearSlope(int index)
{
    if (index < 0 || static_cast<size_t>(index) + 1 >= m_Curve.size())
        return;
    KeyType& left = m_Curve[index];
    KeyType& right = m_Curve[index + 1];
    // Both differences are taken left minus right, so their signs cancel: keys (1, 2) and (3, 8)
    // give -6 / -2 = 3.
    const float width = left.time - right.time;
    for (int lane = 0; lane < kLaneCount<T>; ++lane)
    {
        const float slope = (Lane(left.value, lane) - Lane(right.value, lane)) / width;
        Lane(left.outSlope, lane) = slope;
        Lane(right.inSlope, lane) = slope;
    }
}

template<class T>
bool AnimationCurveTpl<T>::BakeWeightedSegments(AnimationCurveTpl& destination, float sampleRate)
{
    const int count = static_cast<int>(m_Curve.size());
    // The source keys are read through references while the destination grows, so the two must be
    // different curves.
    if (count < 2 || &destination == this || !IsFinite(sampleRate))
        return false;

    // Every sample range is checked first, so that a refusal leaves the destination untouched.
    for (int index = 0; index + 1 < count; ++index)
    {
        int64_t first, last;
        if (IsWeightedSegment(index, index + 1)
            && (!SampleIndex(m_Curve[index].time, sampleRate, &first) || !SampleIndex(m_Curve[index + 1].time, sampleRate, &last)))
            return false;
    }

    dynamic_array<KeyType>& baked = destination.m_Curve;
    bool baking = false;
    for (int index = 0; index + 1 < count; ++index)
    {
        const KeyType& left = m_Curve[index];
        const KeyType& right = m_Curve[index + 1];
        // Nothing is copied until the first weighted segment turns up. From then on a plain
        // segment adds just its right key, since its left one is already there.
        if (!IsWeightedSegment(index, index + 1))
        {
            if (baking)
                baked.push_back(right);
            continue;
        }
        // The first weighted segment brings along all keys before its left one; that left key
        // follows as start.
        if (!baking)
            for (int earlier = 0; earlier < index; ++earlier)
                baked.push_back(m_Curve[earlier]);

        // The outer tangents keep the source's slopes, so the plain segments on either side
        // evaluate as they did.
        KeyType start(left.time, left.value);
        start.inSlope = left.inSlope;
        // Once an earlier segment has been baked, a key at this time is already present, so the
        // time then appears twice. FindSegment's binary search takes the later of the two as the
        // left key.
        baked.push_back(start);

        int64_t firstSample = 0;
        int64_t endSample = 0;
        // The results need no check, as the loop at the top has already refused every range that
        // would fail.
        SampleIndex(left.time, sampleRate, &firstSample);
        SampleIndex(right.time, sampleRate, &endSample);
        // Both end indices are left out, as the keys themselves stand there. From 0 to 1 at rate 4
        // the samples are 1, 2 and 3, at 0.25, 0.5 and 0.75; a rate of 0 yields none and leaves
        // one straight line.
        for (int64_t sample = firstSample + 1; sample < endSample; ++sample)
        {
            const float time = static_cast<float>(sample) / sampleRate;
            // Samples through this curve's own m_Cache, which is why baking cannot be const and
            // must not share the source with another thread using that cache.
            baked.push_back(KeyType(time, Evaluate(time)));
            destination.SetLinearSlope(static_cast<int>(baked.size()) - 2);
        }

        KeyType finish(right.time, right.value);
        finish.outSlope = right.outSlope;
        baked.push_back(finish);
        destination.SetLinearSlope(static_cast<int>(baked.size()) - 2);
        baking = true;
    }
    // SetLinearSlope and the direct pushes leave the destination's caches alone, so they are
    // emptied once at the end.
    if (baking)
        destination.InvalidateCaches();
    return baking;
}

template<class T>
template<class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    // A curve contains only numbers and no object references, so there is nothing to remap.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    const KeyType added(0.0f, MakeUniformCurveValue<T>(0.0f));
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // The key array is accepted whatever its stored type name; each key is read field by
        // field, at its stored position.
        if (transfer.BeginTransfer("m_Curve", "vector", nullptr, true) != kConvertingFieldAbsent)
        {
            int32_t count = 0;
            if (transfer.BeginArrayTransfer("Array", "Array", count))
            {
                // Every stored key takes at least one byte.
                if (count < 0 || static_cast<uint64_t>(count) > transfer.GetBytesLeft(transfer.GetStoredPosition()))
                {
                    // After reporting, the read goes on with an empty curve, so a bad count cannot
                    // drive the allocation below.
                    transfer.ReportCorrupted(transfer.GetStoredPosition());
                    count = 0;
                }
                m_Curve.resize_initialized(static_cast<size_t>(count), added);
                for (KeyType& key : m_Curve)
                    transfer.Transfer(key, "data");
                transfer.EndArrayTransfer();
            }
            transfer.EndTransfer();
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryStreamRead>)
    {
        // The keys are read as one block of raw memory, so the layout of KeyframeTpl is itself the
        // stream format: adding or reordering its fields changes what this branch and the write
        // branch below can exchange.
        int32_t count = 0;
        transfer.ReadArrayCount(count, sizeof(KeyType));
        m_Curve.resize_initialized(static_cast<size_t>(count), added);
        // Reads only if the array really got the requested size, so the block cannot run past its
        // end.
        if (count > 0 && m_Curve.size() == static_cast<size_t>(count))
            transfer.ReadDirect(m_Curve.data(), m_Curve.size() * sizeof(KeyType));
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryStreamWrite>)
    {
        int32_t count = static_cast<int32_t>(m_Curve.size());
        transfer.Transfer(count, "size");
        if (count > 0)
            transfer.WriteDirect(m_Curve.data(), m_Curve.size() * sizeof(KeyType));
    }
    else
    {
        transfer.Transfer(m_Curve, "m_Curve", 1);
    }
    // The key array is followed by alignment in all branches, and the three integers keep this
    // order, because binary streams find fields by position.
    transfer.Align();
    transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
    transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
    transfer.Transfer(m_RotationOrder, "m_RotationOrder", 1);
    if constexpr (TransferFunction::IsReading())
        InvalidateCaches();
}

// The serialization code is instantiated separately from the class below. A further value type
// needs a line in both lists and an extern declaration in the header.
VOREL_INSTANTIATE_TRANSFERS(AnimationCurveTpl<float>);
VOREL_INSTANTIATE_TRANSFERS(AnimationCurveTpl<Vector3f>);
VOREL_INSTANTIATE_TRANSFERS(AnimationCurveTpl<Quaternionf>);

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
