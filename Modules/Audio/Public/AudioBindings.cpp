/*
 * Connects managed audio methods to the native objects through a table of names and function
 * addresses, which RegisterAudioBindings hands to the scripting runtime. A typical call receives
 * the managed wrapper, resolves it with GetNativeSelfOrThrow and forwards to the native method; a
 * null or destroyed wrapper raises a managed NullReferenceException there. Arguments that may be
 * absent, and the contexts of warnings, go through NativeOf instead, which yields null without
 * raising. Several functions do work before resolving self, and scripts can observe that order.
 */
#include "Modules/Audio/Public/AudioBindings.h"

#include <cmath>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/components/AudioListener.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerSnapshot.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace
{
// The plug-in's name as a new managed string; "" without a match.
ScriptingStringPtr PluginName(EffectPluginHolder* holder)
{
    // A missing holder and a holder without a wrapper both give the empty string, so callers need
    // no check of their own.
    return CreateScriptingString(holder != nullptr && holder->wrapper != nullptr ? holder->wrapper->descriptor.name : "");
}

// The native object of an argument wrapper; null for a null or destroyed one.
template<class T>
T* NativeOf(ScriptingObjectPtr wrapper)
{
    // The cast is unchecked: T has to be the native class behind the managed parameter's type.
    return wrapper != nullptr ? static_cast<T*>(GetCachedPtrFromScriptingWrapper(wrapper)) : nullptr;
}

// The source's instance id for a warning's context, 0 when the wrapper has no native object.
int32_t ContextOf(ScriptingObjectPtr self)
{
    // It must not raise, because the warnings that use it are logged before the source itself is
    // checked.
    AudioSource* source = NativeOf<AudioSource>(self);
    return source != nullptr ? source->GetInstanceID() : 0;
}

void WarnFromScript(const char* message, int32_t context)
{
    LogString(core::string(message), 0, __FILE__, __LINE__, kLogModeScriptingWarning, context);
}

ScriptingStringPtr AudioSettings_GetSpatializerPluginName()
{
    return PluginName(FindSpatializerPlugin());
}

ScriptingStringPtr AudioSettings_GetAmbisonicDecoderPluginName()
{
    return PluginName(FindAmbisonicDecoderPlugin(kEffectPluginAmbisonicDecoder));
}

ScriptingObjectPtr AudioExtensionManager_GetAudioListener()
{
    // Null reaches the script both when there is no manager and when the manager has no current
    // listener.
    AudioManager* manager = GetAudioManagerPtr();
    Behaviour* listener = manager != nullptr ? manager->GetCurrentListener() : nullptr;
    return listener != nullptr ? GetOrCreateScriptingWrapper(listener) : nullptr;
}

float AudioClip_get_length(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<AudioClip>(self)->GetLength();
}

bool AudioClip_get_ambisonic(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<AudioClip>(self)->IsAmbisonic();
}

// Listeners and sources keep their extension properties alike.
template<class T>
int32_t GetNumExtensionProperties(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<T>(self)->GetNumExtensionProperties();
}

// Extension names cross the boundary as 32-bit ids, not strings, and the result goes through the
// pointer. An index past the last property yields 0: with two properties, index 2 writes 0.
template<class T>
void ReadExtensionName(ScriptingObjectPtr self, int32_t index, int32_t* name)
{
    *name = GetNativeSelfOrThrow<T>(self)->ReadExtensionName(index);
}

// Like ReadExtensionName, but for the id of the property itself; one extension may own several
// properties.
template<class T>
void ReadExtensionPropertyName(ScriptingObjectPtr self, int32_t index, int32_t* name)
{
    *name = GetNativeSelfOrThrow<T>(self)->ReadExtensionPropertyName(index);
}

// The value is returned directly, unlike the two ids, so the managed declaration differs in shape
// from its neighbours.
template<class T>
float ReadExtensionPropertyValue(ScriptingObjectPtr self, int32_t index)
{
    return GetNativeSelfOrThrow<T>(self)->ReadExtensionPropertyValue(index);
}

// The id arrives by pointer and is only read. Every property stored under that extension name
// goes: with (5, 6) and (5, 7) stored, clearing 5 leaves none.
template<class T>
void ClearExtensionProperties(ScriptingObjectPtr self, const int32_t* name)
{
    GetNativeSelfOrThrow<T>(self)->ClearExtensionProperties(*name);
}

float AudioSource_get_volume(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<AudioSource>(self)->GetVolume();
}

void AudioSource_set_volume(ScriptingObjectPtr self, float volume)
{
    GetNativeSelfOrThrow<AudioSource>(self)->SetVolume(volume);
}

float AudioSource_get_pitch(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<AudioSource>(self)->GetPitch();
}

void AudioSource_set_pitch(ScriptingObjectPtr self, float pitch)
{
    // Both checks come before self is resolved, so a non-finite pitch on a destroyed source only
    // logs a warning, with context 0, and raises nothing. A finite pitch on the same source
    // raises.
    if (std::isinf(pitch))
    {
        WarnFromScript("Attempt to set pitch to infinite value from script ignored!", ContextOf(self));
        return;
    }
    if (std::isnan(pitch))
    {
        WarnFromScript("Attempt to set pitch to NaN value from script ignored!", ContextOf(self));
        // Returning here keeps the source's previous pitch.
        return;
    }
    GetNativeSelfOrThrow<AudioSource>(self)->SetPitch(pitch);
}

ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    AudioClip* clip = GetNativeSelfOrThrow<AudioSource>(self)->GetClip();
    // A source without a clip is an ordinary state and reads as null in the script.
    return clip != nullptr ? GetOrCreateScriptingWrapper(clip) : nullptr;
}

void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    // A null or destroyed clip is passed on as null instead of raising; only the source has to
    // exist.
    GetNativeSelfOrThrow<AudioSource>(self)->SetClip(NativeOf<AudioClip>(clip));
}

// The sample count becomes negative seconds: 44100 gives -1.0 and 22050 gives -0.5, whatever the
// output rate. A delay of 0 gives -0.0, which compares equal to 0 and so is not less than it.
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    // The warning precedes the check of self, so a delayed Play on a destroyed source logs first
    // and raises afterwards.
    if (delay != 0)
        WarnFromScript("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", ContextOf(self));
    // The delay counts samples at 44.1 kHz; a negative time is relative to now.
    GetNativeSelfOrThrow<AudioSource>(self)->Play(static_cast<double>(delay) * (-1.0 / 44100.0));
}

void AudioSource_Stop(ScriptingObjectPtr self)
{
    GetNativeSelfOrThrow<AudioSource>(self)->Stop(true);
}

bool AudioSource_get_isPlaying(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<AudioSource>(self)->GetIsPlaying();
}

void AudioSource_PlayOneShotHelper(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    // The clip is tested before the source: without a clip the call does nothing, even when the
    // source is null or destroyed. Swapping the two checks would make such calls raise.
    if (NativeOf<AudioClip>(clip) == nullptr)
        return;
    AudioSource* source = GetNativeSelfOrThrow<AudioSource>(self);
    // The clip was found non-null above, so from here only a missing source is expected to raise.
    source->PlayOneShotHelper(GetNativeSelfOrThrow<AudioClip>(clip), volumeScale);
}

void AudioSource_set_playOnAwake(ScriptingObjectPtr self, bool play)
{
    GetNativeSelfOrThrow<AudioSource>(self)->SetPlayOnAwake(play);
}

bool AudioSource_get_spatializeInternal(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<AudioSource>(self)->GetSpatializeInternal();
}

void AudioSource_set_rolloffMode(ScriptingObjectPtr self, int32_t mode)
{
    GetNativeSelfOrThrow<AudioSource>(self)->SetRolloffMode(mode);
}

bool AudioMixer_SetFloat(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    // The mixer is resolved before the name is converted, so a null mixer raises whatever the name
    // is.
    AudioMixer* mixer = GetNativeSelfOrThrow<AudioMixer>(self);
    // The converted name stays in a local because c_str() points into it and must remain valid
    // throughout the call.
    const core::string engineName = ScriptingStringToEngineString(name);
    return mixer->SetFloat(engineName.c_str(), value);
}

bool AudioMixer_GetFloat(ScriptingObjectPtr self, ScriptingStringPtr name, float* value)
{
    // Same order as in SetFloat: with both mixer and name null, the missing mixer is what the
    // script sees.
    AudioMixer* mixer = GetNativeSelfOrThrow<AudioMixer>(self);
    const core::string engineName = ScriptingStringToEngineString(name);
    return mixer->GetFloat(engineName.c_str(), value);
}

void AudioMixerSnapshot_TransitionTo(ScriptingObjectPtr self, float timeToReach)
{
    AudioMixerSnapshot* snapshot = GetNativeSelfOrThrow<AudioMixerSnapshot>(self);
    // The snapshot supplies its own mixer, so the script passes only the time.
    snapshot->TransitionTo(snapshot->GetAudioMixer(), timeToReach);
}

// One row of the table. The address has lost its type, so the compiler cannot compare a function's
// parameters with the managed declaration; changing a signature means changing both sides
// together.
struct Binding
{
    const char* name;
    const void* function;
};

// The macro splits its arguments at commas, so a template instance with two type arguments would
// need an alias first; the single-argument ones below fit.
#define AUDIO_BINDING(name, function) { name, reinterpret_cast<const void*>(&function) }

// Names hold namespace, class and method but no parameter list, so two overloads of a managed
// method could not be told apart here. A name must match the managed method exactly, including the
// INTERNAL_CALL_ prefix where there is one.
const Binding kBindings[] = {
    AUDIO_BINDING("VorelEngine.AudioSettings::GetSpatializerPluginName", AudioSettings_GetSpatializerPluginName),
    AUDIO_BINDING("VorelEngine.AudioSettings::GetAmbisonicDecoderPluginName", AudioSettings_GetAmbisonicDecoderPluginName),
    AUDIO_BINDING("VorelEngine.AudioExtensionManager::GetAudioListener", AudioExtensionManager_GetAudioListener),
    AUDIO_BINDING("VorelEngine.AudioClip::get_length", AudioClip_get_length),
    AUDIO_BINDING("VorelEngine.AudioClip::get_ambisonic", AudioClip_get_ambisonic),
    AUDIO_BINDING("VorelEngine.AudioListener::GetNumExtensionProperties", GetNumExtensionProperties<AudioListener>),
    AUDIO_BINDING("VorelEngine.AudioListener::INTERNAL_CALL_ReadExtensionName", ReadExtensionName<AudioListener>),
    AUDIO_BINDING("VorelEngine.AudioListener::INTERNAL_CALL_ReadExtensionPropertyName", ReadExtensionPropertyName<AudioListener>),
    AUDIO_BINDING("VorelEngine.AudioListener::ReadExtensionPropertyValue", ReadExtensionPropertyValue<AudioListener>),
    AUDIO_BINDING("VorelEngine.AudioListener::INTERNAL_CALL_ClearExtensionProperties", ClearExtensionProperties<AudioListener>),
    AUDIO_BINDING("VorelEngine.AudioSource::get_volume", AudioSource_get_volume),
    AUDIO_BINDING("VorelEngine.AudioSource::set_volume", AudioSource_set_volume),
    AUDIO_BINDING("VorelEngine.AudioSource::get_pitch", AudioSource_get_pitch),
    AUDIO_BINDING("VorelEngine.AudioSource::set_pitch", AudioSource_set_pitch),
    AUDIO_BINDING("VorelEngine.AudioSource::get_clip", AudioSource_get_clip),
    AUDIO_BINDING("VorelEngine.AudioSource::set_clip", AudioSource_set_clip),
    AUDIO_BINDING("VorelEngine.AudioSource::Play", AudioSource_Play),
    AUDIO_BINDING("VorelEngine.AudioSource::Stop", AudioSource_Stop),
    AUDIO_BINDING("VorelEngine.AudioSource::get_isPlaying", AudioSource_get_isPlaying),
    AUDIO_BINDING("VorelEngine.AudioSource::PlayOneShotHelper", AudioSource_PlayOneShotHelper),
    AUDIO_BINDING("VorelEngine.AudioSource::set_playOnAwake", AudioSource_set_playOnAwake),
    AUDIO_BINDING("VorelEngine.AudioSource::get_spatializeInternal", AudioSource_get_spatializeInternal),
    AUDIO_BINDING("VorelEngine.AudioSource::set_rolloffMode", AudioSource_set_rolloffMode),
    AUDIO_BINDING("VorelEngine.AudioSource::GetNumExtensionProperties", GetNumExtensionProperties<AudioSource>),
    AUDIO_BINDING("VorelEngine.AudioSource::INTERNAL_CALL_ReadExtensionName", ReadExtensionName<AudioSource>),
    AUDIO_BINDING("VorelEngine.AudioSource::INTERNAL_CALL_ReadExtensionPropertyName", ReadExtensionPropertyName<AudioSource>),
    AUDIO_BINDING("VorelEngine.AudioSource::ReadExtensionPropertyValue", ReadExtensionPropertyValue<AudioSource>),
    AUDIO_BINDING("VorelEngine.AudioSource::INTERNAL_CALL_ClearExtensionProperties", ClearExtensionProperties<AudioSource>),
    AUDIO_BINDING("VorelEngine.Audio.AudioMixer::SetFloat", AudioMixer_SetFloat),
    AUDIO_BINDING("VorelEngine.Audio.AudioMixer::GetFloat", AudioMixer_GetFloat),
    AUDIO_BINDING("VorelEngine.Audio.AudioMixerSnapshot::TransitionTo", AudioMixerSnapshot_TransitionTo),
    // Also called from the provider's finaliser thread: the id look-up takes only the registry's read lock.
    AUDIO_BINDING("VorelEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr", AudioSampleProvider::InternalSetScriptingPtr),
};
// Catches a row lost or added by accident; update the number with the table. It says nothing about
// whether the names are right.
static_assert(sizeof(kBindings) / sizeof(kBindings[0]) == 32, "32 internal calls");
}

// The names are string literals and the functions have static lifetime, so the registered pointers
// stay valid for the whole run.
void RegisterAudioBindings()
{
    for (const Binding& binding : kBindings)
        RegisterInternalCall(binding.name, binding.function);
}
