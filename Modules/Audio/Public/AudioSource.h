#pragma once

#include "Modules/Audio/Public/AudioBehaviour.h"

// Plays audio clips in the scene.
class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
public:
    explicit AudioSource(MemLabelId label) : AudioBehaviour(label) {}
};

void RegisterAudioSourceType();
