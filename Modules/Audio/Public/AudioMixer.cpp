#include "Modules/Audio/Public/AudioMixer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioMixer::s_TypeRecord {};

// No graph is built yet, so there is nothing to advance or release.
void AudioMixer::Update(float)
{
}

void AudioMixer::ReleaseRuntime()
{
}

void RegisterAudioMixerType()
{
    RegisterObjectClass<AudioMixer>({ "AudioMixer", "", "Audio", 240, kConcreteClass });
}
