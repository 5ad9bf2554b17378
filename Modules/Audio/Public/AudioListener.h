#pragma once

#include "Modules/Audio/Public/AudioBehaviour.h"

// The ears of the scene.
class AudioListener : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)
public:
    explicit AudioListener(MemLabelId label) : AudioBehaviour(label) {}
};

void RegisterAudioListenerType();
