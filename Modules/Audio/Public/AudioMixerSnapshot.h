#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// A stored set of mixer parameter values.
class AudioMixerSnapshot : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioMixerSnapshot, NamedObject)
public:
    explicit AudioMixerSnapshot(MemLabelId label) : NamedObject(label) {}
};

void RegisterAudioMixerSnapshotType();
