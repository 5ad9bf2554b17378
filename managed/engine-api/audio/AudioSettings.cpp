/*
 * Carries audio events from the engine to managed code and offers the names of the selected
 * plug-ins. Configuration changes go to a static event that scripts add to and remove from;
 * manager updates go on to the extension manager. When a source starts playing, its spatializer
 * and, for ambisonic clips, its decoder extension are added and started. The plug-in names come
 * straight from engine calls.
 */
#include "managed/engine-api/audio/AudioSettings.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/DelegateRegistration.h"
#include "managed/engine-api/audio/AudioExtensionManager.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/audio/SourceAudioExtension.h"

namespace
{
using VorelEngine::AudioSettings;
using Handler = AudioSettings::ConfigurationChangedHandler;

OrvaneString* (*s_GetSpatializerPluginName)() = nullptr;
OrvaneString* (*s_GetAmbisonicDecoderPluginName)() = nullptr;
}

namespace VorelEngine
{
// All listeners are combined in this one delegate; null means there are none.
AudioSettings::ConfigurationChangedHandler* AudioSettings::OnAudioConfigurationChanged = nullptr;

void Handler::Invoke(bool deviceWasChanged) { OrvaneDelegateInvoke<void>(this, deviceWasChanged); }

System::IAsyncResult* Handler::BeginInvoke(bool deviceWasChanged, System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state, deviceWasChanged);
}

void Handler::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

// Delegates are not changed in place: the exchange puts the combination of the current delegate
// and the listener into the static field.
void AudioSettings::add_OnAudioConfigurationChanged(ConfigurationChangedHandler* listener)
{
    OrvaneEventExchange(OnAudioConfigurationChanged, listener, &OrvaneDelegateCombine);
}

void AudioSettings::remove_OnAudioConfigurationChanged(ConfigurationChangedHandler* listener)
{
    // Same exchange with removal as the operation, so the field may become null once the last
    // listener is gone.
    OrvaneEventExchange(OnAudioConfigurationChanged, listener, &OrvaneDelegateRemove);
}

OrvaneString* AudioSettings::GetSpatializerPluginName()
{
    return OrvaneInternalCall(s_GetSpatializerPluginName, "VorelEngine.AudioSettings::GetSpatializerPluginName()")();
}

OrvaneString* AudioSettings::GetAmbisonicDecoderPluginName()
{
    return OrvaneInternalCall(s_GetAmbisonicDecoderPluginName, "VorelEngine.AudioSettings::GetAmbisonicDecoderPluginName()")();
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    // One read into a local keeps the null test and the call on the same delegate, even if a
    // listener removes itself or another during the event.
    if (ConfigurationChangedHandler* listeners = OnAudioConfigurationChanged)
        listeners->Invoke(deviceWasChanged);
}

void AudioSettings::InvokeOnAudioManagerUpdate() { AudioExtensionManager::Update(); }

// Works in two independent steps. A source with no clip, or with an ordinary one, gets at most the
// spatializer; a source with an ambisonic clip can get both extensions. A missing spatializer
// doesn't stop the decoder from being tried.
void AudioSettings::InvokeOnAudioSourcePlay(AudioSource* source)
{
    SourceAudioExtension* spatializer = AudioExtensionManager::AddSpatializerExtension(source);
    // Uses the engine objects' own comparison with null instead of testing the raw pointer. Null
    // here means that no spatializer extension applies to this source.
    if (Object::op_Inequality(spatializer, nullptr))
        AudioExtensionManager::PlayExtension(spatializer);
    AudioClip* clip = source->get_clip();
    // The null test has to come first, as the clip is asked for its ambisonic flag right after it.
    if (Object::op_Equality(clip, nullptr) || !clip->get_ambisonic())
        return;
    SourceAudioExtension* decoder = AudioExtensionManager::AddAmbisonicDecoderExtension(source);
    if (Object::op_Inequality(decoder, nullptr))
        AudioExtensionManager::PlayExtension(decoder);
}
}

ORVANE_CLASS(Handler, "", "ConfigurationChangedHandler", kAudioModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(AudioSettings);
    DescribeDelegateInvokes(builder);
}

ORVANE_CLASS(AudioSettings, "VorelEngine", "AudioSettings", kAudioModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // Registered as a static field so that the runtime knows of the delegate it holds.
    ORVANE_STATIC_FIELD(OnAudioConfigurationChanged, kOrvaneFieldPrivate);
    ORVANE_METHOD("add_OnAudioConfigurationChanged", &AudioSettings::add_OnAudioConfigurationChanged, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_OnAudioConfigurationChanged", &AudioSettings::remove_OnAudioConfigurationChanged, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetSpatializerPluginName", &AudioSettings::GetSpatializerPluginName, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetAmbisonicDecoderPluginName", &AudioSettings::GetAmbisonicDecoderPluginName, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InvokeOnAudioConfigurationChanged", &AudioSettings::InvokeOnAudioConfigurationChanged, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InvokeOnAudioManagerUpdate", &AudioSettings::InvokeOnAudioManagerUpdate, kOrvaneStatic, kOrvaneNotVirtual);
    // Static like the other entry points: the source comes in as an argument, and no AudioSettings
    // object is involved.
    ORVANE_METHOD("InvokeOnAudioSourcePlay", &AudioSettings::InvokeOnAudioSourcePlay, kOrvaneStatic, kOrvaneNotVirtual);
}
