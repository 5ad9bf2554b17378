#include "Modules/Audio/Public/AudioManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioManager::s_TypeRecord {};

void RegisterAudioManagerType()
{
    RegisterObjectClass<AudioManager>({ "AudioManager", "", "Audio", 11, kConcreteClass });
}
