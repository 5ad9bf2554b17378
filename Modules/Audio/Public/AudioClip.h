#pragma once

#include "Modules/Audio/Public/SampleClip.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"

// Sound data that audio sources play.
class AudioClip : public SampleClip
{
    DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
public:
    explicit AudioClip(MemLabelId label) : SampleClip(label) {}

    // The sound the clip plays; released when a streamed play ends, so the next play reopens it.
    SoundHandle& GetSoundHandle() { return m_Sound; }

private:
    SoundHandle m_Sound;
};

void RegisterAudioClipType();
