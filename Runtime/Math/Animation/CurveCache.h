#pragma once

#include <cstdint>

// One segment of a curve as a cubic polynomial over the time range [time, timeEnd): the value
// at t is constant + d * (linear + d * (quadratic + d * cubic)) with d = t - time. A cache
// whose time is +infinity is empty and covers nothing.
template<class T>
struct CurveCacheTpl
{
    int32_t index;   // left key of the cached segment, a search hint; -1 for no hint
    float time;      // start of the covered range
    float timeEnd;   // end of the covered range, exclusive
    T cubic;
    T quadratic;
    T linear;
    T constant;

    CurveCacheTpl() : index(0), time(__builtin_huge_valf()), timeEnd(0.0f), cubic(), quadratic(), linear(), constant() {}

    void Invalidate()
    {
        index = 0;
        time = __builtin_huge_valf();
    }

    bool Covers(float t) const { return time <= t && t < timeEnd; }

    T Evaluate(float t) const
    {
        const float d = t - time;
        return constant + (linear + (quadratic + cubic * d) * d) * d;
    }
};
