#pragma once
// Six configurable event sounds of one scene object. Each has an enable flag, a clip and a delay;
// asking for event sound n plays its clip once on the object's own audio source, at once or after
// the delay. The openable objects ask for them at their transitions; the story's numbered cues are
// a separate mechanism. The audio source is looked up at every use, never kept.
#include "managed/game/GameScript.h"

namespace VorelEngine
{
struct AudioClip;
}

#define SOUND_PLAYER_NUMBERS(X) X(1) X(2) X(3) X(4) X(5) X(6)

struct SoundPlayer : VorelEngine::MonoBehaviour
{
#define SOUND_PLAYER_FIELDS(n)          \
    bool sound##n##Enabled;             \
    VorelEngine::AudioClip* sound##n##Clip;  /* may be null: the sound stays silent */ \
    float sound##n##Delay;              /* seconds; only a delay above 0 waits */
    SOUND_PLAYER_NUMBERS(SOUND_PLAYER_FIELDS)
#undef SOUND_PLAYER_FIELDS

    void ctor();
    void SetUp();
    // Adds an audio source with linear rolloff when the object has none; an existing one is kept as it is.
    void EnsureAudioSource();
    void PlayEventSound1();
    void PlayEventSound2();
    void PlayEventSound3();
    void PlayEventSound4();
    void PlayEventSound5();
    void PlayEventSound6();
    void PlayClip(VorelEngine::AudioClip* clip, float delay);
    void StopAfter(float delay);
    // Stops the source when event sound 6 is configured and the source is not playing.
    void EventHandler1();
    System::Collections::IEnumerator* Routine1(VorelEngine::AudioClip* clip, float delay);
    System::Collections::IEnumerator* Routine2(float delay);

private:
    void PlayEventSound(bool enabled, VorelEngine::AudioClip* clip, float delay, bool stopFirst);
};
