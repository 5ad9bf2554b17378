#pragma once

#include "Modules/Audio/Public/AudioBehaviour.h"

// The ears of the scene.
class AudioListener : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)
public:
    explicit AudioListener(MemLabelId label) : AudioBehaviour(label) {}

    // Hangs the script filters of the game object on the manager's "FX_IgnoreVol" group.
    void ApplyFilters();
    // Releases the script filters' DSPs (kit shutdown).
    void ReleaseFilters();
};

void RegisterAudioListenerType();
