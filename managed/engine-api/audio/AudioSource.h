#pragma once
// An audio source component and the clips it plays.
#include "managed/engine-api/audio/AudioClip.h"

namespace VorelEngine
{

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
