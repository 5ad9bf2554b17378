/*
 * Supplies the snapshot class's static type record and registers it as a concrete object class.
 */
#include "Modules/Audio/Public/AudioMixerSnapshot.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AudioMixerSnapshot::s_TypeRecord {};

void RegisterAudioMixerSnapshotType()
{
    RegisterObjectClass<AudioMixerSnapshot>({ "AudioMixerSnapshot", "", "Audio", 272, kConcreteClass });
}
