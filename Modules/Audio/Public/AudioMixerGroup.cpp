/*
 * Supplies the static type record and the registration call that make this a concrete class.
 */
#include "Modules/Audio/Public/AudioMixerGroup.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioMixerGroup::s_TypeRecord {};

void RegisterAudioMixerGroupType()
{
    RegisterObjectClass<AudioMixerGroup>({ "AudioMixerGroup", "", "Audio", 273, kConcreteClass });
}
