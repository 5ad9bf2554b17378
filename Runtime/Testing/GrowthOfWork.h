#pragma once

#include <algorithm>
#include <ctime>

// How much more CPU time work(large) takes than work(small): the calling thread's own CPU time,
// which a busy machine or other threads barely change, the fastest of three runs of each. For
// tests that tell work linear in its input from quadratic work by the ratio alone, whatever the
// machine's speed or a sanitizer's slow-down.
template<class Work>
double GrowthOfWork(Work&& work, int small, int large)
{
    auto threadSeconds = [] {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    auto fastest = [&](int size) {
        double best = 1e9;
        for (int run = 0; run < 3; ++run)
        {
            const double start = threadSeconds();
            work(size);
            best = std::min(best, threadSeconds() - start);
        }
        return std::max(best, 1e-6);
    };
    const double smallSeconds = fastest(small);
    return fastest(large) / smallSeconds;
}
