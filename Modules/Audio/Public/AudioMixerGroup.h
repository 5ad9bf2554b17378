#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// A group of a mixer through which sources are routed.
class AudioMixerGroup : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioMixerGroup, NamedObject)
public:
    explicit AudioMixerGroup(MemLabelId label) : NamedObject(label) {}
};

void RegisterAudioMixerGroupType();
