#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// A mixer asset of groups, effects and snapshots.
class AudioMixer : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioMixer, NamedObject)
public:
    explicit AudioMixer(MemLabelId label) : NamedObject(label) {}
};

void RegisterAudioMixerType();
