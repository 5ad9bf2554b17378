/*
 * Passes volume, pitch, clip and playback calls from script on to the engine. Each accessor hands
 * its own function pointer and the full signature text to OrvaneInternalCall, then calls the
 * result with this as the first argument. A one-shot takes a detour first: an ambisonic clip gets
 * its decoder extension added and played before the engine hears of the clip. The
 * extension-property methods share one reader object, and the two extension fields are filled
 * through a common helper. The registration at the end ties the names scripts use to these
 * functions.
 */
#include "managed/engine-api/audio/AudioSource.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/audio/AudioExtensionManager.h"
#include "managed/engine-api/audio/AudioExtensionProperties.h"
#include "managed/engine-api/audio/SourceAudioExtension.h"

namespace
{
using VorelEngine::AudioClip;
using VorelEngine::AudioSource;

// These pointers start null and are assigned nowhere else in this file; each is only handed to
// OrvaneInternalCall beside its signature. The C++ type has to agree with that text, since the
// call is made with these argument types: the source comes first, then the listed parameters, so
// System.Single is a float and System.Boolean a bool.
float (*s_GetVolume)(AudioSource*) = nullptr;
void (*s_SetVolume)(AudioSource*, float) = nullptr;
float (*s_GetPitch)(AudioSource*) = nullptr;
void (*s_SetPitch)(AudioSource*, float) = nullptr;
AudioClip* (*s_GetClip)(AudioSource*) = nullptr;
void (*s_SetClip)(AudioSource*, AudioClip*) = nullptr;
void (*s_SetPlayOnAwake)(AudioSource*, bool) = nullptr;
void (*s_SetRolloffMode)(AudioSource*, VorelEngine::AudioRolloffMode) = nullptr;
bool (*s_GetIsPlaying)(AudioSource*) = nullptr;
bool (*s_GetSpatializeInternal)(AudioSource*) = nullptr;
// The delay is unsigned and 64 bits wide to match System.UInt64 in the signature; the overload
// without a delay passes 0.
void (*s_Play)(AudioSource*, uint64_t) = nullptr;
void (*s_Stop)(AudioSource*) = nullptr;
void (*s_PlayOneShot)(AudioSource*, AudioClip*, float) = nullptr;

// The entries stand in the same order as the five forwarding methods further down: count,
// extension name, property name, value, clear. The three that carry a PropertyName use the
// INTERNAL_CALL_ form, which takes the source as a written parameter and the name by reference;
// the other two list neither. Keep text and order together when changing one.
const char* const kExtensionPropertySignatures[5] = {
    "VorelEngine.AudioSource::GetNumExtensionProperties()",
    "VorelEngine.AudioSource::INTERNAL_CALL_ReadExtensionName(VorelEngine.AudioSource,System.Int32,VorelEngine.PropertyName&)",
    "VorelEngine.AudioSource::INTERNAL_CALL_ReadExtensionPropertyName(VorelEngine.AudioSource,System.Int32,VorelEngine.PropertyName&)",
    "VorelEngine.AudioSource::ReadExtensionPropertyValue(System.Int32)",
    "VorelEngine.AudioSource::INTERNAL_CALL_ClearExtensionProperties(VorelEngine.AudioSource,VorelEngine.PropertyName&)",
};
// One object serves every source. It is told which source is meant on each call, because the
// methods below pass this along.
VorelEngine::AudioExtensionProperties s_ExtensionProperties(kExtensionPropertySignatures);

// Play and PlayOneShot are overloaded, so their bare member addresses would be ambiguous in the
// registration. These plain functions give each overload a name of its own, with self standing in
// for this.
void PlayNow(AudioSource* self) { self->Play(); }
void PlayDelayedBySamples(AudioSource* self, uint64_t delay) { self->Play(delay); }
// Goes through the one-argument overload, which fills in a scale of 1.0 and so still reaches the
// ambisonic check.
void PlayOneShotFull(AudioSource* self, AudioClip* clip) { self->PlayOneShot(clip); }
void PlayOneShotScaled(AudioSource* self, AudioClip* clip, float volumeScale) { self->PlayOneShot(clip, volumeScale); }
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

void AudioSource::set_rolloffMode(AudioRolloffMode value)
{
    OrvaneInternalCall(s_SetRolloffMode, "VorelEngine.AudioSource::set_rolloffMode(VorelEngine.AudioRolloffMode)")(this, value);
}

bool AudioSource::get_isPlaying() { return OrvaneInternalCall(s_GetIsPlaying, "VorelEngine.AudioSource::get_isPlaying()")(this); }

// The public get_spatialize in the header only forwards to this call, so both registered names
// give the same answer.
bool AudioSource::get_spatializeInternal()
{
    return OrvaneInternalCall(s_GetSpatializeInternal, "VorelEngine.AudioSource::get_spatializeInternal()")(this);
}

// Talks to the engine alone: no extension is added or played here, unlike in PlayOneShot.
void AudioSource::Play(uint64_t delay) { OrvaneInternalCall(s_Play, "VorelEngine.AudioSource::Play(System.UInt64)")(this, delay); }
void AudioSource::Stop() { OrvaneInternalCall(s_Stop, "VorelEngine.AudioSource::Stop()")(this); }

// The bare engine call. Calling it directly skips the decoder step, so an ambisonic clip should
// come in through PlayOneShot.
void AudioSource::PlayOneShotHelper(AudioClip* clip, float volumeScale)
{
    OrvaneInternalCall(s_PlayOneShot, "VorelEngine.AudioSource::PlayOneShotHelper(VorelEngine.AudioClip,System.Single)")(this, clip, volumeScale);
}

// The engine ignores a null clip, so it is handed over all the same.
void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    // The inequality operator of Object is used instead of a pointer comparison so that a
    // destroyed clip counts as null too. It must stay on the left: the short circuit keeps
    // get_ambisonic from being called on a clip that is not there.
    if (Object::op_Inequality(clip, nullptr) && clip->get_ambisonic())
        AudioExtensionManager::PlayExtension(AudioExtensionManager::AddAmbisonicDecoderExtension(this));
    // Runs for every clip, ambisonic or not. With an ambisonic clip and a scale of 0.5, the
    // decoder extension is played first and the engine then starts the one-shot at 0.5.
    PlayOneShotHelper(clip, volumeScale);
}

int32_t AudioSource::GetNumExtensionProperties() { return s_ExtensionProperties.GetNumExtensionProperties(this); }
PropertyName AudioSource::ReadExtensionName(int32_t index) { return s_ExtensionProperties.ReadExtensionName(this, index); }
PropertyName AudioSource::ReadExtensionPropertyName(int32_t index) { return s_ExtensionProperties.ReadExtensionPropertyName(this, index); }
float AudioSource::ReadExtensionPropertyValue(int32_t index) { return s_ExtensionProperties.ReadExtensionPropertyValue(this, index); }
void AudioSource::ClearExtensionProperties(PropertyName extensionName) { s_ExtensionProperties.ClearExtensionProperties(this, extensionName); }

// Works on the spatializer field only. The two kinds of extension are held in separate fields, so
// a source can have one of each at the same time.
SourceAudioExtension* AudioSource::AddSpatializerExtension(System::Type* extensionType)
{
    return AddExtensionOfType(spatializerExtension, extensionType);
}

// The same helper on the other field; SourceAudioExtension::Shutdown later empties whichever field
// still refers to the extension.
SourceAudioExtension* AudioSource::AddAmbisonicExtension(System::Type* extensionType)
{
    return AddExtensionOfType(ambisonicExtension, extensionType);
}
}

// The body is empty because the enum registers no fields or methods here, only its name, module
// and base.
ORVANE_CLASS(VorelEngine::AudioRolloffMode, "VorelEngine", "AudioRolloffMode", kAudioModule, System::Enum) {}

ORVANE_CLASS(AudioSource, "VorelEngine", "AudioSource", kAudioModule, VorelEngine::Behaviour)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // Registered as private although the C++ members are public: SourceAudioExtension::Shutdown
    // writes both fields directly.
    ORVANE_FIELD(spatializerExtension, kOrvaneFieldPrivate);
    ORVANE_FIELD(ambisonicExtension, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_volume", &AudioSource::get_volume, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_volume", &AudioSource::set_volume, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_pitch", &AudioSource::get_pitch, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_pitch", &AudioSource::set_pitch, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_clip", &AudioSource::get_clip, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_clip", &AudioSource::set_clip, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_playOnAwake", &AudioSource::set_playOnAwake, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_rolloffMode", &AudioSource::set_rolloffMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_isPlaying", &AudioSource::get_isPlaying, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_spatialize", &AudioSource::get_spatialize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_spatializeInternal", &AudioSource::get_spatializeInternal, kOrvaneInstance, kOrvaneNotVirtual);
    // Two entries share the name Play, and PlayOneShot is doubled likewise; only the parameter
    // lists tell the overloads apart, so each entry needs its own wrapper function.
    ORVANE_METHOD("Play", &PlayNow, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Play", &PlayDelayedBySamples, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Stop", &AudioSource::Stop, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayOneShot", &PlayOneShotFull, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayOneShot", &PlayOneShotScaled, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayOneShotHelper", &AudioSource::PlayOneShotHelper, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetNumExtensionProperties", &AudioSource::GetNumExtensionProperties, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadExtensionName", &AudioSource::ReadExtensionName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadExtensionPropertyName", &AudioSource::ReadExtensionPropertyName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadExtensionPropertyValue", &AudioSource::ReadExtensionPropertyValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ClearExtensionProperties", &AudioSource::ClearExtensionProperties, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddSpatializerExtension", &AudioSource::AddSpatializerExtension, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddAmbisonicExtension", &AudioSource::AddAmbisonicExtension, kOrvaneInstance, kOrvaneNotVirtual);
}
