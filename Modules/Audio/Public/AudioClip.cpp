#include "Modules/Audio/Public/AudioClip.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioClip::s_TypeRecord {};

void RegisterAudioClipType()
{
    RegisterObjectClass<AudioClip>({ "AudioClip", "", "Audio", 83, kConcreteClass });
}
