#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The project's audio settings and the audio system.
class AudioManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
public:
    explicit AudioManager(MemLabelId label) : GlobalGameManager(label) {}
};

void RegisterAudioManagerType();
