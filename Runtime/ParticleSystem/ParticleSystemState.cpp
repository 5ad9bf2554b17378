/*
 * Seeds the random state with 0 and resets the emission count, then moves the playback clock on: a
 * looping system carries its overshoot into the next pass, others stop at the duration.
 */
#include "Runtime/ParticleSystem/ParticleSystemState.h"

#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"

ParticleSystemState::ParticleSystemState(MemLabelId label) : steps(label), m_ColliderForces(label)
{
    m_Random.SetSeed(0);
    emission.Reset(0);
}

void ParticleSystemState::AdvancePlaybackTime(const ParticleSystemMainSettings& settings, float time)
{
    playbackTime += time;
    if (!settings.looping)
    {
        if (playbackTime > settings.lengthInSec)
            playbackTime = settings.lengthInSec;
        return;
    }
    if (playbackTime > settings.lengthInSec)
    {
        playbackTime -= settings.lengthInSec;
        ++loopCount;
    }
}
