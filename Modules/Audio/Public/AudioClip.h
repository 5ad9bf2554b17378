#pragma once

#include "Modules/Audio/Public/SampleClip.h"

// Sound data that audio sources play.
class AudioClip : public SampleClip
{
    DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
public:
    explicit AudioClip(MemLabelId label) : SampleClip(label) {}
};

void RegisterAudioClipType();
