/*
 * Registers three audio playable value types with the managed runtime. Each registers a single
 * private field, the handle of its engine node, and no methods, so a copy of the struct refers to
 * the same node.
 */
#include "managed/engine-api/audio/AudioPlayables.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/audio/AudioClip.h"

using namespace VorelEngine::Audio;

ORVANE_CLASS(AudioClipPlayable, "VorelEngine.Audio", "AudioClipPlayable", kAudioModule, System::ValueType)
{
    ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);
}

ORVANE_CLASS(AudioMixerPlayable, "VorelEngine.Audio", "AudioMixerPlayable", kAudioModule, System::ValueType)
{
    ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);
}

ORVANE_CLASS(AudioPlayableOutput, "VorelEngine.Audio", "AudioPlayableOutput", kAudioModule, System::ValueType)
{
    ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);
}
