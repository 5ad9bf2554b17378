#include "Modules/Audio/Public/AudioSource.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioSource::s_TypeRecord {};

// Playback is not built yet, so a source holds no channel to release or pause.
void AudioSource::Cleanup()
{
}

void AudioSource::ApplyPauseState()
{
}

void RegisterAudioSourceType()
{
    RegisterObjectClass<AudioSource>({ "AudioSource", "", "Audio", 82, kConcreteClass });
}
