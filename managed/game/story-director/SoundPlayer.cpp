/*
 * Plays configured clips as one-shots on the audio source of the same object, at once or from a
 * coroutine after a delay. A request passes its flag, clip and delay to PlayEventSound, which
 * drops disabled or clipless ones and goes on to PlayClip; event sound 1 first has StopAfter
 * silence the source. SetUp must have run, or the object must already have a source, since a play
 * or stop without one raises the null-reference error.
 */
#include "managed/game/story-director/SoundPlayer.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/audio/AudioClip.h"
#include "managed/engine-api/audio/AudioSource.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
AudioSource* SourceOf(SoundPlayer* self)
{
    return Need(self->GetComponent<AudioSource>());
}

// The clip is fixed at the request, but the source is looked up after the wait, so one removed
// meanwhile raises the error in the coroutine and not at the caller.
OrvaneCoroutine PlayAfter(SoundPlayer* self, AudioClip* clip, float delay)
{
    co_yield Game::Seconds(delay);
    SourceOf(self)->PlayOneShot(clip, 1.0f);
}

OrvaneCoroutine StopLater(SoundPlayer* self, float delay)
{
    co_yield Game::Seconds(delay);
    SourceOf(self)->Stop();
}
}

void SoundPlayer::ctor()
{
    // Delays 2 to 5 are not set here; the tests expect them to be 0, so those sounds play inside
    // the request.
    sound1Enabled = true;
    sound1Delay = 0.25f;
    sound2Enabled = true;
    sound3Enabled = true;
    sound4Enabled = true;
    sound5Enabled = true;
    sound6Enabled = true;
    sound6Delay = 0.25f;
}

void SoundPlayer::SetUp()
{
    EnsureAudioSource();
}

void SoundPlayer::EnsureAudioSource()
{
    if (GetComponent<AudioSource>() != nullptr)
        return;
    Need(get_gameObject()->AddComponent<AudioSource>())->set_rolloffMode(AudioRolloffMode_Linear);
}

void SoundPlayer::PlayEventSound(bool enabled, AudioClip* clip, float delay, bool stopsSource)
{
    if (!enabled || !Game::Alive(clip))
        return;
    // The stop must be asked for before the clip. With the delay 0.25 the source stops at 0.125 s
    // and the clip starts at 0.25 s; with 0 or less both happen in this call, and the other order
    // would cut off the new clip.
    if (stopsSource)
        StopAfter(delay * 0.5f);
    PlayClip(clip, delay);
}

void SoundPlayer::PlayEventSound1() { PlayEventSound(sound1Enabled, sound1Clip, sound1Delay, true); }
void SoundPlayer::PlayEventSound2() { PlayEventSound(sound2Enabled, sound2Clip, sound2Delay, false); }
void SoundPlayer::PlayEventSound3() { PlayEventSound(sound3Enabled, sound3Clip, sound3Delay, false); }
void SoundPlayer::PlayEventSound4() { PlayEventSound(sound4Enabled, sound4Clip, sound4Delay, false); }
void SoundPlayer::PlayEventSound5() { PlayEventSound(sound5Enabled, sound5Clip, sound5Delay, false); }
void SoundPlayer::PlayEventSound6() { PlayEventSound(sound6Enabled, sound6Clip, sound6Delay, false); }

void SoundPlayer::PlayClip(AudioClip* clip, float delay)
{
    // Tested again because the method is registered and can be called without PlayEventSound.
    if (!Game::Alive(clip))
        return;
    if (delay > 0.0f)
    {
        StartCoroutine(Routine1(clip, delay));
        return;
    }
    SourceOf(this)->PlayOneShot(clip, 1.0f);
}

void SoundPlayer::StopAfter(float delay)
{
    if (delay > 0.0f)
    {
        StartCoroutine(Routine2(delay));
        return;
    }
    SourceOf(this)->Stop();
}

void SoundPlayer::EventHandler1()
{
    // The source is looked up after this test, so without a usable sound 6 a missing source raises
    // nothing.
    if (!sound6Enabled || !Game::Alive(sound6Clip))
        return;
    AudioSource* source = SourceOf(this);
    if (!source->get_isPlaying())
        source->Stop();
}

System::Collections::IEnumerator* SoundPlayer::Routine1(AudioClip* clip, float delay) { return PlayAfter(this, clip, delay); }
System::Collections::IEnumerator* SoundPlayer::Routine2(float delay) { return StopLater(this, delay); }

// The per-frame message is empty, so it is no engine message and costs no frame.
ORVANE_CLASS(SoundPlayer, "", "SoundPlayer", Game::kGameImage, VorelEngine::MonoBehaviour)
{
#define SOUND_PLAYER_REGISTRATION(n)                     \
    ORVANE_FIELD(sound##n##Enabled, kOrvaneFieldPublic); \
    ORVANE_FIELD(sound##n##Clip, kOrvaneFieldPublic);    \
    ORVANE_FIELD(sound##n##Delay, kOrvaneFieldPublic);
    SOUND_PLAYER_REGISTRATION(1)
    SOUND_PLAYER_REGISTRATION(2)
    SOUND_PLAYER_REGISTRATION(3)
    SOUND_PLAYER_REGISTRATION(4)
    SOUND_PLAYER_REGISTRATION(5)
    SOUND_PLAYER_REGISTRATION(6)
#undef SOUND_PLAYER_REGISTRATION
    ORVANE_METHOD(".ctor", &SoundPlayer::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Registered under the engine's message name, which is how SetUp gets called when the object
    // wakes; a changed string would leave new objects without a source.
    ORVANE_METHOD("Awake", &SoundPlayer::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EnsureAudioSource", &SoundPlayer::EnsureAudioSource, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayEventSound1", &SoundPlayer::PlayEventSound1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayEventSound2", &SoundPlayer::PlayEventSound2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayEventSound3", &SoundPlayer::PlayEventSound3, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayEventSound4", &SoundPlayer::PlayEventSound4, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayEventSound5", &SoundPlayer::PlayEventSound5, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayEventSound6", &SoundPlayer::PlayEventSound6, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayClip", &SoundPlayer::PlayClip, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("StopAfter", &SoundPlayer::StopAfter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler1", &SoundPlayer::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &SoundPlayer::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine2", &SoundPlayer::Routine2, kOrvaneInstance, kOrvaneNotVirtual);
}
