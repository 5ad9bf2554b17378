/*
 * Plain arithmetic on times in seconds: the caller carries the previous step and the remaining
 * delay from call to call.
 */
#include "Runtime/ParticleSystem/Update/ParticleUpdateTiming.h"

#include <algorithm>
#include <cmath>

namespace ParticleUpdateTiming
{
float GetMaxStep(bool fixedSteps, float fixedTimestep, float delta, float maxParticleTimestep)
{
    if (fixedSteps)
        return fixedTimestep;
    // Rounding the count up keeps each step within the limit: 0.1 over 0.03 gives 4 steps of
    // 0.025.
    if (delta > maxParticleTimestep)
        return delta / std::ceil(delta / maxParticleTimestep);
    return delta;
}

void ConsumeStartDelay(float& delay, float& step)
{
    if (delay <= 0.0f)
        return;
    delay -= step;
    if (delay > 0.0f)
    {
        step = 0.0f;
        return;
    }
    // The delay is now minus the overshoot.
    step = -delay;
    delay = 0.0f;
}

float NextStepLength(float pending, float previous, float duration, float stepLimit)
{
    if (pending > 10.0f)
        return previous > 1.0f ? previous : std::min(duration, 1.0f);
    if (pending > 5.0f)
        return previous > 0.2f ? previous : std::min(duration, 0.2f);
    return std::min(pending, stepLimit);
}
}
