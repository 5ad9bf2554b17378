#include "managed/engine-api/audio/AudioSource.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exception.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/services/Debug.h"

namespace
{
float (*s_GetVolume)(VorelEngine::AudioSource*) = nullptr;
void (*s_SetVolume)(VorelEngine::AudioSource*, float) = nullptr;
float (*s_GetPitch)(VorelEngine::AudioSource*) = nullptr;
void (*s_SetPitch)(VorelEngine::AudioSource*, float) = nullptr;
VorelEngine::AudioClip* (*s_GetClip)(VorelEngine::AudioSource*) = nullptr;
void (*s_SetClip)(VorelEngine::AudioSource*, VorelEngine::AudioClip*) = nullptr;
void (*s_SetPlayOnAwake)(VorelEngine::AudioSource*, bool) = nullptr;
void (*s_PlayOneShot)(VorelEngine::AudioSource*, VorelEngine::AudioClip*, float) = nullptr;
}

namespace VorelEngine
{
float AudioSource::get_volume() { return OrvaneInternalCall(s_GetVolume, "VorelEngine.AudioSource::get_volume()")(this); }
void AudioSource::set_volume(float value) { OrvaneInternalCall(s_SetVolume, "VorelEngine.AudioSource::set_volume(System.Single)")(this, value); }
float AudioSource::get_pitch() { return OrvaneInternalCall(s_GetPitch, "VorelEngine.AudioSource::get_pitch()")(this); }
void AudioSource::set_pitch(float value) { OrvaneInternalCall(s_SetPitch, "VorelEngine.AudioSource::set_pitch(System.Single)")(this, value); }
AudioClip* AudioSource::get_clip() { return OrvaneInternalCall(s_GetClip, "VorelEngine.AudioSource::get_clip()")(this); }
void AudioSource::set_clip(AudioClip* value) { OrvaneInternalCall(s_SetClip, "VorelEngine.AudioSource::set_clip(VorelEngine.AudioClip)")(this, value); }
void AudioSource::set_playOnAwake(bool value)
{
    OrvaneInternalCall(s_SetPlayOnAwake, "VorelEngine.AudioSource::set_playOnAwake(System.Boolean)")(this, value);
}
void AudioSource::PlayOneShotHelper(AudioClip* clip, float volumeScale)
{
    OrvaneInternalCall(s_PlayOneShot, "VorelEngine.AudioSource::PlayOneShotHelper(VorelEngine.AudioClip,System.Single)")(this, clip, volumeScale);
}
void AudioSource::PlayOneShot(AudioClip* clip)
{
    if (clip == nullptr)
    {
        Debug::LogWarning(OrvaneNewString("PlayOneShot was called with a null AudioClip."));
        return;
    }
    PlayOneShotHelper(clip, 1.0f);
}
}

ORVANE_CLASS(VorelEngine::AudioSource, "VorelEngine", "AudioSource", kAudioModule, VorelEngine::Behaviour)
{
    ORVANE_METHOD("get_volume", &VorelEngine::AudioSource::get_volume, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_volume", &VorelEngine::AudioSource::set_volume, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_pitch", &VorelEngine::AudioSource::get_pitch, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_pitch", &VorelEngine::AudioSource::set_pitch, kOrvaneInstance, kOrvaneNotVirtual);
}
