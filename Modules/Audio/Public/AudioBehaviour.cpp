/*
 * Holds the class's type record and registers it as abstract, under its own name.
 */
#include "Modules/Audio/Public/AudioBehaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioBehaviour::s_TypeRecord {};

void RegisterAudioBehaviourType()
{
    RegisterObjectClass<AudioBehaviour>({ "AudioBehaviour", "", "Audio", 180, kAbstractClass });
}
