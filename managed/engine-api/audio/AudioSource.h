#pragma once
// An audio source component and the clips it plays.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
// A view of the audio module's clip class, which keeps the engine's sample callbacks: the class
// itself is found by name, so this view registers nothing.
struct AudioClip : Object
{
    // Seconds.
    float get_length();
    // The value as a clip: null stays null, anything else than a clip raises InvalidCastException.
    static AudioClip* Cast(OrvaneObject* value);
};

struct AudioSource : Behaviour
{
    float get_volume();
    void set_volume(float value);
    float get_pitch();
    void set_pitch(float value);
    // Null means no clip.
    AudioClip* get_clip();
    void set_clip(AudioClip* value);
    void set_playOnAwake(bool value);
    // Once at full volume beside whatever plays; a null clip only warns.
    void PlayOneShot(AudioClip* clip);
    void PlayOneShotHelper(AudioClip* clip, float volumeScale);
};
}
