/*
 * Evaluates particle parameters and bounds their values and integrals over the unit span. A
 * parameter is first sorted into an evaluation class; curves then run through polynomial forms
 * when the optimized flag is set, and otherwise through their keys or segment caches. Forms and
 * caches are private copies with scalar already multiplied in, and integrating changes them in
 * place, so each query initialises its own. The range queries collect candidates from segment ends
 * and stationary points, or from fixed samples for the double integral.
 */
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "Runtime/Math/Animation/CurveSegment.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"

namespace
{
typedef std::pair<float, float> Range;

// One unit above 2^-23, so that the largest 23-bit draw gives exactly 1.
const float kUnitFromBits = std::bit_cast<float>(0x34000001u);
// Must stay a multiple of four, since SampledRange takes four times per step.
constexpr int kDoubleIntegralSamples = 20;

// The inverted infinities are neutral for Add and Combine: the first value added becomes both
// bounds. A range that stays inverted means that nothing was added.
Range EmptyRange()
{
    return Range(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
}

Range Add(Range range, float value)
{
    return Range(std::min(range.first, value), std::max(range.second, value));
}

Range Combine(Range a, Range b)
{
    return Range(std::min(a.first, b.first), std::max(a.second, b.second));
}

Range OrderedPair(float a, float b)
{
    return Range(std::min(a, b), std::max(a, b));
}

// An integral starts at 0 when t is 0, so its bounds have to contain 0. An empty range turns into
// (0, 0) here.
Range IncludingZero(Range range)
{
    return Range(std::min(0.0f, range.first), std::max(0.0f, range.second));
}

Range Halved(Range range)
{
    return Range(range.first * 0.5f, range.second * 0.5f);
}

// Whether the segment caches can hold every curve the mode uses.
bool SegmentCachesFit(const MinMaxCurve& curve)
{
    const MinMaxCurveRecord* max = curve.FindMaxRecord();
    const MinMaxCurveRecord* min = curve.FindMinRecord();
    if (max == nullptr || CurveSegmentCache::GetSupport(max->curve) != kCurveSegmentCacheSupported)
        return false;
    // Outside TwoCurves the min curve is not looked at, so a missing min record does not matter.
    return !curve.UsesMinCurve() || (min != nullptr && CurveSegmentCache::GetSupport(min->curve) == kCurveSegmentCacheSupported);
}

// Integral range of one integrated form: its ends and the stationary points inside each segment.
Range IntegratedFormRange(const CurvePolynomialForm& form)
{
    Range range(0.0f, 0.0f);
    const float starts[2] = {0.0f, form.split};
    const float ends[2] = {form.split, 1.0f};
    for (int segment = 0; segment < 2; ++segment)
    {
        const float* c = form.segments[segment];
        double roots[3];
        // The integral within a segment is c0 x^4 + c1 x^3 + c2 x^2 + c3 x plus a constant, so its
        // derivative has the factors 4, 3, 2 and 1. The roots are where the curve crosses zero and
        // the integral may turn.
        const int count = SolveCubic(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
        for (int i = 0; i < count; ++i)
        {
            const float t = static_cast<float>(roots[i]) + starts[segment];
            // Roots count from the segment's start, hence the shift above. Those outside the
            // segment belong to the cubic's continuation and are dropped; the end itself is added
            // after the loop.
            if (starts[segment] <= t && t < ends[segment])
                range = Add(range, form.EvaluateIntegrated4(SplatFloat4(t))[0]);
        }
        range = Add(range, form.EvaluateIntegrated4(SplatFloat4(ends[segment]))[0]);
    }
    return range;
}

// Same method as IntegratedFormRange, but over as many segments as the cache holds, each ending at
// its own end time.
Range IntegratedCacheRange(const CurveSegmentCache& cache)
{
    Range range(0.0f, 0.0f);
    for (int segment = 0; segment < cache.segmentCount; ++segment)
    {
        const float start = cache.SegmentStart(segment);
        const float* c = cache.coefficients[segment];
        double roots[3];
        const int count = SolveCubic(4.0 * c[0], 3.0 * c[1], 2.0 * c[2], c[3], roots);
        for (int i = 0; i < count; ++i)
        {
            const float t = static_cast<float>(roots[i]) + start;
            if (start <= t && t < cache.endTimes[segment])
                range = Add(range, EvaluateIntegratedCurveSegments(cache, SplatFloat4(t))[0]);
        }
        range = Add(range, EvaluateIntegratedCurveSegments(cache, SplatFloat4(cache.endTimes[segment]))[0]);
    }
    return range;
}

template<class Sample>
Range SampledRange(Sample sample)
{
    Range range(0.0f, 0.0f);
    for (int i = 1; i <= kDoubleIntegralSamples; i += 4)
    {
        // With 20 samples the times run 0.05, 0.1, 0.15, 0.2 in the first step and end at exactly
        // the twentieth, t = 1. Time 0 needs no sample because the range starts as (0, 0).
        const Float4 times = Float4 {float(i), float(i + 1), float(i + 2), float(i + 3)} * (1.0f / kDoubleIntegralSamples);
        range = AccumulateRange4(range, sample(times));
    }
    return range;
}

// A leading coefficient near zero falls back to the linear equation, and a constant reports no
// root. A double root is returned twice: 1, -2, 1 gives 1 and 1 with a count of 2, which does no
// harm when the roots only widen a range.
int SolveQuadratic(double a, double b, double c, double roots[2])
{
    if (std::fabs(a) < 0.00001)
    {
        if (std::fabs(b) <= 0.00001)
            return 0;
        roots[0] = -c / b;
        return 1;
    }
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0)
        return 0;
    const double root = std::sqrt(discriminant);
    roots[0] = (-b + root) / (2.0 * a);
    roots[1] = (-b - root) / (2.0 * a);
    return 2;
}
}

float RandomBitsToUnitFloat(uint32_t draw)
{
    return static_cast<float>(draw & 0x7FFFFF) * kUnitFromBits;
}

float ParticleSeedRandom(uint32_t seed, uint32_t salt)
{
    return ParticleRandomValue(seed, salt, 1);
}

// The generator is seeded afresh on every call and stepped k times, so equal arguments give equal
// values without stored state. Seed and salt are simply added with unsigned wraparound, so
// swapping them changes nothing. A k below 1 draws nothing and returns 0.
float ParticleRandomValue(uint32_t seed, uint32_t salt, int k)
{
    RandomState random;
    random.SetSeed(seed + salt);
    uint32_t draw = 0;
    for (int index = 0; index < k; ++index)
        draw = random.Get();
    return RandomBitsToUnitFloat(draw);
}

MinMaxCurveEvalClass GetMinMaxCurveEvalClass(const MinMaxCurve& curve)
{
    // The constant modes are settled first, so the optimized flag matters only for curves.
    if (curve.minMaxState == kMinMaxCurveTwoScalars)
        return kMinMaxCurveEvalTwoConstants;
    if (curve.minMaxState == kMinMaxCurveScalar)
        return kMinMaxCurveEvalConstant;
    if (curve.minMaxState == kMinMaxCurveTwoCurves && curve.IsOptimized())
        return kMinMaxCurveEvalTwoOptimizedCurves;
    return curve.IsOptimized() ? kMinMaxCurveEvalOptimizedCurve : kMinMaxCurveEvalCurve;
}

void OptimizedMinMaxCurve::Init(const MinMaxCurve& curve)
{
    // The records are dereferenced unchecked: call this only for an optimized curve mode, where
    // BuildCurves has created them.
    max = curve.FindMaxRecord()->polynomial;
    // Repeating max as min lets users treat every curve mode as a pair: blending two equal forms
    // gives the max value for any random value, and combining their ranges changes nothing.
    min = curve.UsesMinCurve() ? curve.FindMinRecord()->polynomial : max;
}

void OptimizedMinMaxCurve::Integrate()
{
    max.Integrate();
    min.Integrate();
}

// Overwrites the forms like Integrate does, so start from a fresh Init rather than from forms
// already integrated.
void OptimizedMinMaxCurve::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

void MinMaxCurveEvalCache::Init(const MinMaxCurve& curve)
{
    // The scalar goes into the cache, so results read from it must not be multiplied again.
    CurveSegmentCache::Build(max, curve.FindMaxRecord()->curve, curve.scalar);
    if (curve.UsesMinCurve())
        CurveSegmentCache::Build(min, curve.FindMinRecord()->curve, curve.scalar);
    else
        min = max;
}

void MinMaxCurveEvalCache::Integrate()
{
    CurveSegmentCache::Integrate(max);
    CurveSegmentCache::Integrate(min);
}

void MinMaxCurveEvalCache::DoubleIntegrate()
{
    CurveSegmentCache::DoubleIntegrate(max);
    CurveSegmentCache::DoubleIntegrate(min);
}

Float4 EvaluateTwoConstants4(const MinMaxCurve& curve, Float4 r)
{
    // The random value 0 gives minScalar and 1 gives scalar; constants 2 and 4 at 0.5 give 2 + 2 *
    // 0.5 = 3.
    return curve.minScalar + (curve.scalar - curve.minScalar) * r;
}

Float4 EvaluateCurveByKeys4(MinMaxCurve& curve, Float4 t, Float4 r)
{
    // Asking for the curve creates a flat record if there is none, a further reason why the
    // parameter cannot be const.
    AnimationCurve& maxCurve = curve.GetMaxCurve();
    Float4 high;
    for (int lane = 0; lane < 4; ++lane)
        high[lane] = maxCurve.Evaluate(t[lane]) * curve.scalar;
    if (!curve.UsesMinCurve())
        return high;
    AnimationCurve& minCurve = curve.GetMinCurve();
    Float4 low;
    for (int lane = 0; lane < 4; ++lane)
        low[lane] = minCurve.Evaluate(t[lane]) * curve.scalar;
    return low + (high - low) * r;
}

// Fills all four lanes with the same input and returns lane 0. Forms are copied on each call for
// two optimized curves, which is costly in a loop.
float EvaluateMinMaxCurve(MinMaxCurve& curve, float t, float r)
{
    switch (GetMinMaxCurveEvalClass(curve))
    {
        case kMinMaxCurveEvalConstant:
            return curve.scalar;
        case kMinMaxCurveEvalTwoConstants:
            return EvaluateTwoConstants4(curve, SplatFloat4(r))[0];
        case kMinMaxCurveEvalTwoOptimizedCurves:
        {
            OptimizedMinMaxCurve forms;
            forms.Init(curve);
            return forms.EvaluateTwo4(SplatFloat4(t), SplatFloat4(r))[0];
        }
        case kMinMaxCurveEvalOptimizedCurve:
            return curve.FindMaxRecord()->polynomial.Evaluate(t);
        case kMinMaxCurveEvalCurve:
            break;
    }
    return EvaluateCurveByKeys4(curve, SplatFloat4(t), SplatFloat4(r))[0];
}

Range AccumulateRange4(Range range, Float4 values)
{
    for (int lane = 0; lane < 4; ++lane)
        range = Add(range, values[lane]);
    return range;
}

Range GetCurveValueRange(Range range, const AnimationCurve& curve)
{
    const dynamic_array<Keyframe>& keys = curve.m_Curve;
    if (keys.empty())
        return range;
    // The first key is added here and each segment adds only its end, so a curve with a single key
    // still yields its value.
    range = Add(range, keys[0].value);
    for (size_t key = 0; key + 1 < keys.size(); ++key)
    {
        CurveCacheTpl<float> cubic;
        ComputeCurveSegment(keys[key], keys[key + 1], cubic);
        const float width = keys[key + 1].time - keys[key].time;
        auto valueAt = [&cubic](float x) { return ((cubic.cubic * x + cubic.quadratic) * x + cubic.linear) * x + cubic.constant; };
        double roots[2];
        // These are the roots of the segment's derivative, the places where the curve has a peak
        // or a dip between its keys.
        const int count = SolveQuadratic(3.0 * cubic.cubic, 2.0 * cubic.quadratic, cubic.linear, roots);
        for (int i = 0; i < count; ++i)
        {
            const float x = static_cast<float>(roots[i]);
            if (x >= 0.0f && keys[key].time + x < keys[key + 1].time)
                range = Add(range, valueAt(x));
        }
        range = Add(range, valueAt(width));
    }
    return range;
}

int SolveCubic(double a, double b, double c, double d, double roots[3])
{
    // The steps below divide by a, so a nearly vanishing cubic term is dropped and the rest solved
    // as a quadratic.
    if (std::fabs(a) < 0.0001)
        return SolveQuadratic(b, c, d, roots);
    // Shifting by f removes the square term: with t = s - f the equation becomes s^3 + 3 g s + 2 q
    // = 0, and the sign of g^3 + q^2 tells how many real roots there are.
    const double f = b / (3.0 * a);
    const double g = c / (3.0 * a) - f * f;
    const double q = d / (2.0 * a) + f * f * f - c * f / (2.0 * a);
    const double discriminant = g * g * g + q * q;
    double root;
    if (discriminant > 0.0)
    {
        const double k = std::cbrt(std::sqrt(discriminant) - q);
        root = k - f - g / k;
    }
    else if (g == 0.0)
    {
        root = -f;  // a triple root
    }
    else
    {
        // Here g is negative, so all roots are real and follow from the cosine form; the clamp
        // keeps rounding from pushing the argument outside acos's domain. The largest of the three
        // is kept: for 1, -6, 11, -6, f is -2, g is -1/3 and q is 0, which gives 1 + 2 = 3.
        const double angle = std::acos(std::clamp(-q / std::sqrt(-g * g * g), -1.0, 1.0));
        const double scale = 2.0 * std::sqrt(-g);
        root = -std::numeric_limits<double>::infinity();
        for (int i = 0; i < 3; ++i)
            root = std::max(root, scale * std::cos((angle + 2.0 * std::numbers::pi * i) / 3.0) - f);
    }
    roots[0] = root;
    // The other roots are those of the quadratic left after dividing by (t - root).
    const double linear = a * root + b;
    // For 1, -6, 11, -6 with root 3 the remainder is t^2 - 3t + 2, whose roots are 2 and 1.
    const double constant = b * root + c + a * root * root;
    return 1 + SolveQuadratic(a, linear, constant, roots + 1);
}

Range MinMaxCurve::GetRange() const
{
    if (minMaxState == kMinMaxCurveTwoScalars)
        return OrderedPair(minScalar, scalar);
    if (minMaxState == kMinMaxCurveScalar)
        return IncludingZero(Range(scalar, scalar));
    Range range = EmptyRange();
    if (m_MaxCurve != nullptr)
        range = GetCurveValueRange(range, m_MaxCurve->curve);
    if (UsesMinCurve() && m_MinCurve != nullptr)
        range = GetCurveValueRange(range, m_MinCurve->curve);
    // Without keys the range is still inverted and goes back that way. Scaling and ordering it
    // would turn it into a seemingly valid range.
    if (range.first > range.second)
        return range;
    // A negative scalar swaps the bounds: (0, 1) times -2 has to become (-2, 0).
    return OrderedPair(range.first * scalar, range.second * scalar);
}

Range MinMaxCurve::GetIntegralRange() const
{
    if (minMaxState == kMinMaxCurveTwoScalars)
        return OrderedPair(minScalar, scalar);
    if (minMaxState == kMinMaxCurveScalar)
        return IncludingZero(Range(scalar, scalar));
    if (IsOptimized())
    {
        OptimizedMinMaxCurve forms;
        forms.Init(*this);
        forms.Integrate();
        return Combine(IntegratedFormRange(forms.max), IntegratedFormRange(forms.min));
    }
    // Curves the caches cannot hold are bounded by their values over the whole unit span.
    if (!SegmentCachesFit(*this))
        return IncludingZero(GetRange());
    MinMaxCurveEvalCache caches;
    caches.Init(*this);
    caches.Integrate();
    return Combine(IntegratedCacheRange(caches.max), IntegratedCacheRange(caches.min));
}

Range MinMaxCurve::GetDoubleIntegralRange() const
{
    if (minMaxState == kMinMaxCurveTwoScalars)
        return Halved(OrderedPair(minScalar, scalar));
    if (minMaxState == kMinMaxCurveScalar)
        return IncludingZero(Range(scalar * 0.5f, scalar * 0.5f));
    // The optimized and the cached path differ only in their source; both sample the double
    // integral instead of solving for its turning points.
    if (IsOptimized())
    {
        OptimizedMinMaxCurve forms;
        forms.Init(*this);
        forms.DoubleIntegrate();
        return Combine(SampledRange([&forms](Float4 t) { return forms.max.EvaluateDoubleIntegrated4(t); }),
                       SampledRange([&forms](Float4 t) { return forms.min.EvaluateDoubleIntegrated4(t); }));
    }
    // A constant v integrated twice over the unit span reaches v / 2, so half of the value bounds
    // is enough here.
    if (!SegmentCachesFit(*this))
        return Halved(IncludingZero(GetRange()));
    MinMaxCurveEvalCache caches;
    caches.Init(*this);
    caches.DoubleIntegrate();
    return Combine(SampledRange([&caches](Float4 t) { return EvaluateDoubleIntegratedCurveSegments(caches.max, t); }),
                   SampledRange([&caches](Float4 t) { return EvaluateDoubleIntegratedCurveSegments(caches.min, t); }));
}
