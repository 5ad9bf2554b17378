/*
 * Forwards a snapshot's transition to the engine and registers the class. The call hands over the
 * snapshot and the time; the blend itself advances with the mixer's updates, so parameters need
 * not have moved when it returns.
 */
#include "managed/engine-api/audio/AudioMixerSnapshot.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "managed/engine-api/audio/AudioClip.h"

namespace
{
using VorelEngine::Audio::AudioMixerSnapshot;

void (*s_TransitionTo)(AudioMixerSnapshot*, float) = nullptr;
}

namespace VorelEngine::Audio
{
void AudioMixerSnapshot::TransitionTo(float timeToReach)
{
    OrvaneInternalCall(s_TransitionTo, "VorelEngine.Audio.AudioMixerSnapshot::TransitionTo(System.Single)")(this, timeToReach);
}
}

ORVANE_CLASS(AudioMixerSnapshot, "VorelEngine.Audio", "AudioMixerSnapshot", kAudioModule, VorelEngine::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("TransitionTo", &AudioMixerSnapshot::TransitionTo, kOrvaneInstance, kOrvaneNotVirtual);
}
