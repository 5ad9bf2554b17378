/*
 * Reads and writes a mixer's exposed parameters by forwarding to two engine calls, and registers
 * the class. Each call has its own file-level function pointer, shared by all mixers, while the
 * mixer itself goes along as the first argument.
 */
#include "managed/engine-api/audio/AudioMixer.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "managed/engine-api/audio/AudioClip.h"

namespace
{
using VorelEngine::Audio::AudioMixer;

bool (*s_SetFloat)(AudioMixer*, OrvaneString*, float) = nullptr;
bool (*s_GetFloat)(AudioMixer*, OrvaneString*, float*) = nullptr;
}

namespace VorelEngine::Audio
{
bool AudioMixer::SetFloat(OrvaneString* name, float value)
{
    return OrvaneInternalCall(s_SetFloat, "VorelEngine.Audio.AudioMixer::SetFloat(System.String,System.Single)")(this, name, value);
}

bool AudioMixer::GetFloat(OrvaneString* name, float* value)
{
    // The result says whether value was filled; callers should check it before using the number.
    return OrvaneInternalCall(s_GetFloat, "VorelEngine.Audio.AudioMixer::GetFloat(System.String,System.Single&)")(this, name, value);
}
}

ORVANE_CLASS(AudioMixer, "VorelEngine.Audio", "AudioMixer", kAudioModule, VorelEngine::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("SetFloat", &AudioMixer::SetFloat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFloat", &AudioMixer::GetFloat, kOrvaneInstance, kOrvaneNotVirtual);
}
