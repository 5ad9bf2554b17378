#pragma once
// The audio entry points the engine calls by name: configuration changes, the end of every audio
// update and every start of a source, with the plug-in names the extension machinery matches.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct AudioSource;

struct AudioSettings : OrvaneObject
{
    struct ConfigurationChangedHandler : System::MulticastDelegate
    {
        void Invoke(bool deviceWasChanged);
        System::IAsyncResult* BeginInvoke(bool deviceWasChanged, System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    static ConfigurationChangedHandler* OnAudioConfigurationChanged;  // null while nobody listens

    static void add_OnAudioConfigurationChanged(ConfigurationChangedHandler* listener);
    static void remove_OnAudioConfigurationChanged(ConfigurationChangedHandler* listener);
    // "" when none is configured.
    static OrvaneString* GetSpatializerPluginName();
    static OrvaneString* GetAmbisonicDecoderPluginName();

    // Called by the engine on the main thread.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
    static void InvokeOnAudioManagerUpdate();
    // Gives a spatialized source its spatializer extension, and a source playing an ambisonic
    // clip its decoder extension, and plays them. A null source raises NullReferenceException.
    static void InvokeOnAudioSourcePlay(AudioSource* source);
};
}
