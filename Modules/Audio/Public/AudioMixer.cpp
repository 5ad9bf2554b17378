#include "Modules/Audio/Public/AudioMixer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioMixer::s_TypeRecord {};

void RegisterAudioMixerType()
{
    RegisterObjectClass<AudioMixer>({ "AudioMixer", "", "Audio", 240, kConcreteClass });
}
