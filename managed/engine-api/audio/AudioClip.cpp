/*
 * Implements the managed side of an audio clip. Its two queries forward to native functions found
 * by name, while the two sample callbacks rest in fields until the engine asks for them to be run.
 * The callback types leave synchronous and asynchronous calls to the runtime's delegate helpers.
 * The registrations at the end describe the classes to the runtime under their script names.
 */
#include "managed/engine-api/audio/AudioClip.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "managed/engine-api/DelegateRegistration.h"

namespace
{
using VorelEngine::AudioClip;

// Both start null and are handed to OrvaneInternalCall together with the call's full name; it
// returns the function to call.
float (*s_GetLength)(AudioClip*) = nullptr;
bool (*s_GetAmbisonic)(AudioClip*) = nullptr;
}

namespace VorelEngine
{
void AudioClip::PCMReaderCallback::Invoke(OrvaneArrayOf<float>* data) { OrvaneDelegateInvoke<void>(this, data); }

System::IAsyncResult* AudioClip::PCMReaderCallback::BeginInvoke(OrvaneArrayOf<float>* data, System::AsyncCallback* callback, OrvaneObject* state)
{
    // The helper takes the callback and the state before the delegate's own arguments, the reverse
    // of the order in BeginInvoke.
    return OrvaneDelegateBeginInvoke<void>(this, callback, state, data);
}

void AudioClip::PCMReaderCallback::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

void AudioClip::PCMSetPositionCallback::Invoke(int32_t position) { OrvaneDelegateInvoke<void>(this, position); }

System::IAsyncResult* AudioClip::PCMSetPositionCallback::BeginInvoke(int32_t position, System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state, position);
}

void AudioClip::PCMSetPositionCallback::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

// A new clip has neither callback, so both Invoke methods below do nothing until a script sets
// one.
void AudioClip::ctor()
{
    m_PCMReaderCallback = nullptr;
    m_PCMSetPositionCallback = nullptr;
}

float AudioClip::get_length() { return OrvaneInternalCall(s_GetLength, "VorelEngine.AudioClip::get_length()")(this); }
bool AudioClip::get_ambisonic() { return OrvaneInternalCall(s_GetAmbisonic, "VorelEngine.AudioClip::get_ambisonic()")(this); }

void AudioClip::InvokePCMReaderCallback_Internal(OrvaneArrayOf<float>* data)
{
    // The field is read once, so the null test and the call work on the same delegate.
    if (PCMReaderCallback* reader = m_PCMReaderCallback)
        reader->Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    // Without a callback the new position is simply dropped.
    if (PCMSetPositionCallback* setPosition = m_PCMSetPositionCallback)
        setPosition->Invoke(position);
}

AudioClip* AudioClip::Cast(OrvaneObject* value)
{
    if (value == nullptr)
        return nullptr;
    // This has to come before the static_cast, which checks nothing itself. The error names both
    // the value's actual class and the expected one.
    if (!OrvaneIsInstance(value, OrvaneClassOf<AudioClip>()))
        OrvaneRaiseInvalidCast(value->klass, OrvaneClassOf<AudioClip>());
    return static_cast<AudioClip*>(value);
}
}

// The namespace is empty because a nested class is identified through the class that encloses it.
ORVANE_CLASS(AudioClip::PCMReaderCallback, "", "PCMReaderCallback", kAudioModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(AudioClip);
    DescribeDelegateInvokes(builder);
}

ORVANE_CLASS(AudioClip::PCMSetPositionCallback, "", "PCMSetPositionCallback", kAudioModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(AudioClip);
    DescribeDelegateInvokes(builder);
}

ORVANE_CLASS(AudioClip, "VorelEngine", "AudioClip", kAudioModule, VorelEngine::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_PCMReaderCallback, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PCMSetPositionCallback, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &AudioClip::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_length", &AudioClip::get_length, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ambisonic", &AudioClip::get_ambisonic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("InvokePCMReaderCallback_Internal", &AudioClip::InvokePCMReaderCallback_Internal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("InvokePCMSetPositionCallback_Internal", &AudioClip::InvokePCMSetPositionCallback_Internal, kOrvaneInstance, kOrvaneNotVirtual);
}
