#include "Modules/Audio/Public/AudioSource.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioSource::s_TypeRecord {};

void RegisterAudioSourceType()
{
    RegisterObjectClass<AudioSource>({ "AudioSource", "", "Audio", 82, kConcreteClass });
}
