#include "Modules/Audio/Public/AudioListener.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioListener::s_TypeRecord {};

void RegisterAudioListenerType()
{
    RegisterObjectClass<AudioListener>({ "AudioListener", "", "Audio", 81, kConcreteClass });
}
