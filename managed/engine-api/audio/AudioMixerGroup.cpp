/*
 * Registers the mixer group class without fields or methods of its own.
 */
#include "managed/engine-api/audio/AudioMixerGroup.h"

#include "managed/engine-api/audio/AudioClip.h"

ORVANE_CLASS(VorelEngine::Audio::AudioMixerGroup, "VorelEngine.Audio", "AudioMixerGroup", kAudioModule, VorelEngine::Object) {}
