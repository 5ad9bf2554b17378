/*
 * Adds only the class declaration to Behaviour; the constructor hands its memory label straight
 * on.
 */
#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// Base of the audio components.
class AudioBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    explicit AudioBehaviour(MemLabelId label) : Behaviour(label) {}
};

void RegisterAudioBehaviourType();
