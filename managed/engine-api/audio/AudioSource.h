#pragma once
// An audio source component: playback, one-shots, volume, pitch, its clip and the plug-in
// extensions made for it when it plays.
#include <cstdint>

#include "managed/engine-api/audio/AudioClip.h"

namespace VorelEngine
{
struct SourceAudioExtension;

enum AudioRolloffMode : int32_t
{
    AudioRolloffMode_Logarithmic = 0,
    AudioRolloffMode_Linear = 1,
    AudioRolloffMode_Custom = 2,
};

struct AudioSource : Behaviour
{
    SourceAudioExtension* spatializerExtension;  // may be null; made at the first spatialized play
    SourceAudioExtension* ambisonicExtension;    // may be null; made at the first ambisonic play

    float get_volume();
    void set_volume(float value);
    // The engine refuses a NaN or infinite pitch with a warning.
    float get_pitch();
    void set_pitch(float value);
    // Null means no clip.
    AudioClip* get_clip();
    void set_clip(AudioClip* value);
    void set_playOnAwake(bool value);
    void set_rolloffMode(AudioRolloffMode value);
    bool get_isPlaying();
    bool get_spatialize() { return get_spatializeInternal(); }
    bool get_spatializeInternal();

    void Play() { Play(uint64_t(0)); }
    // The delay counts samples at 44.1 kHz; any delay also logs that it is deprecated.
    void Play(uint64_t delay);
    void Stop();
    // Once with full volume beside whatever plays; a null or destroyed clip plays nothing.
    void PlayOneShot(AudioClip* clip) { PlayOneShot(clip, 1.0f); }
    void PlayOneShot(AudioClip* clip, float volumeScale);
    void PlayOneShotHelper(AudioClip* clip, float volumeScale);

    // The plug-in properties the engine collected for this source.
    int32_t GetNumExtensionProperties();
    PropertyName ReadExtensionName(int32_t index);
    PropertyName ReadExtensionPropertyName(int32_t index);
    float ReadExtensionPropertyValue(int32_t index);
    void ClearExtensionProperties(PropertyName extensionName);

    // The extension of that class, made once; null when the class makes no source extension.
    SourceAudioExtension* AddSpatializerExtension(System::Type* extensionType);
    SourceAudioExtension* AddAmbisonicExtension(System::Type* extensionType);
};
}
