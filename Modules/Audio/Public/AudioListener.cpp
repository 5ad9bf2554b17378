#include "Modules/Audio/Public/AudioListener.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioListener::s_TypeRecord {};

// Script filters are not built yet, so a listener has none to hang or release.
void AudioListener::ApplyFilters()
{
}

void AudioListener::ReleaseFilters()
{
}

void RegisterAudioListenerType()
{
    RegisterObjectClass<AudioListener>({ "AudioListener", "", "Audio", 81, kConcreteClass });
}
