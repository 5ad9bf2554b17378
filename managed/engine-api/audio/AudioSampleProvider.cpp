/*
 * Connects a managed sample provider to an engine provider by id and passes the engine's frame
 * notices to script delegates. The engine calls the two Invoke methods, which forward to a handler
 * if one is set. Binding and unbinding both go through InternalSetScriptingPtr; Dispose and the
 * finaliser share Release, which unbinds and clears the id. The rest implements the two nested
 * delegate types and registers all three classes.
 */
#include "managed/engine-api/audio/AudioSampleProvider.h"

#include <cstddef>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/DelegateRegistration.h"
#include "managed/engine-api/audio/AudioClip.h"

namespace
{
using VorelEngine::Experimental::Audio::AudioSampleProvider;

void (*s_SetScriptingPtr)(uint32_t, AudioSampleProvider*) = nullptr;
}

namespace VorelEngine::Experimental::Audio
{
// With a 16-byte base the id ends at byte 20 and the unused bytes at 36; pointer alignment then
// moves the first handler to 40. Changing a field before it would break this fixed layout.
static_assert(offsetof(AudioSampleProvider, sampleFramesAvailable) == 40, "the id, 16 unused bytes, then the handlers");

using Handler = AudioSampleProvider::SampleFramesHandler;
using FrameFunction = AudioSampleProvider::NativeFrameFunction;

void Handler::Invoke(AudioSampleProvider* provider, uint32_t sampleFrameCount) { OrvaneDelegateInvoke<void>(this, provider, sampleFrameCount); }

System::IAsyncResult* Handler::BeginInvoke(AudioSampleProvider* provider, uint32_t sampleFrameCount, System::AsyncCallback* callback, OrvaneObject* state)
{
    // The callback and state move ahead of the delegate's own arguments here, unlike in the
    // managed signature.
    return OrvaneDelegateBeginInvoke<void>(this, callback, state, provider, sampleFrameCount);
}

void Handler::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

uint32_t FrameFunction::Invoke(uint32_t providerId, void* sampleFrames, uint32_t sampleFrameCount)
{
    return OrvaneDelegateInvoke<uint32_t>(this, providerId, sampleFrames, sampleFrameCount);
}

System::IAsyncResult* FrameFunction::BeginInvoke(uint32_t providerId, void* sampleFrames, uint32_t sampleFrameCount, System::AsyncCallback* callback,
    OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<uint32_t>(this, callback, state, providerId, sampleFrames, sampleFrameCount);
}

uint32_t FrameFunction::EndInvoke(System::IAsyncResult* result) { return OrvaneDelegateEndInvoke<uint32_t>(result); }

// A null provider removes the binding of that id, which is how Release uses it.
void AudioSampleProvider::InternalSetScriptingPtr(uint32_t providerId, AudioSampleProvider* provider)
{
    OrvaneInternalCall(s_SetScriptingPtr,
        "VorelEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr(System.UInt32,VorelEngine.Experimental.Audio.AudioSampleProvider)")(
        providerId, provider);
}

void AudioSampleProvider::Release()
{
    // An id of 0 means already released. Without this check a second release could unbind another
    // managed provider that has since been bound to the same engine id.
    if (m_Id == 0)
        return;
    InternalSetScriptingPtr(m_Id, nullptr);
    // Cleared after the call, so if unbinding raises, the id is kept and a later release can try
    // again.
    m_Id = 0;
}

void AudioSampleProvider::Dispose()
{
    Release();
    // Comes after Release on purpose: if that raises, the finaliser stays due and gets another
    // chance to unbind.
    System::GC::SuppressFinalize(this);
}

// Runs on the finaliser thread. The base finaliser does nothing, so a raising release leaves
// nothing else undone.
void AudioSampleProvider::Finalize() { Release(); }

void AudioSampleProvider::InvokeSampleFramesAvailable(int32_t sampleFrameCount)
{
    // The field is read once into a local, so the pointer tested is the one invoked even if a
    // script changes the handler while the queueing thread is here.
    if (SampleFramesHandler* handler = sampleFramesAvailable)
        handler->Invoke(this, static_cast<uint32_t>(sampleFrameCount));
}

void AudioSampleProvider::InvokeSampleFramesOverflow(int32_t droppedSampleFrameCount)
{
    // Same single read as for available frames. The count is that of the discarded frames, so a
    // 1500-frame write into an empty 1000-frame ring reports 500.
    if (SampleFramesHandler* handler = sampleFramesOverflow)
        handler->Invoke(this, static_cast<uint32_t>(droppedSampleFrameCount));
}
}

using Handler = AudioSampleProvider::SampleFramesHandler;
using FrameFunction = AudioSampleProvider::NativeFrameFunction;

// The namespace is empty because a nested class is found through its declaring type, set below.
ORVANE_CLASS(Handler, "", "SampleFramesHandler", kAudioModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(AudioSampleProvider);
    DescribeDelegateInvokes(builder);
}

ORVANE_CLASS(FrameFunction, "", "NativeFrameFunction", kAudioModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(AudioSampleProvider);
    DescribeDelegateInvokes(builder);
}

ORVANE_CLASS(AudioSampleProvider, "VorelEngine.Experimental.Audio", "AudioSampleProvider", kAudioModule, System::Object)
{
    ORVANE_FIELD(m_Id, kOrvaneFieldPrivate);
    ORVANE_FIELD(sampleFramesAvailable, kOrvaneFieldPrivate);
    ORVANE_FIELD(sampleFramesOverflow, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_id", &AudioSampleProvider::get_id, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_id", &AudioSampleProvider::set_id, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &AudioSampleProvider::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    // Placed in the base object's finaliser slot so that the collector's virtual call reaches it;
    // a non-virtual entry would never be run by the collector.
    ORVANE_METHOD("Finalize", &AudioSampleProvider::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("InvokeSampleFramesAvailable", &AudioSampleProvider::InvokeSampleFramesAvailable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("InvokeSampleFramesOverflow", &AudioSampleProvider::InvokeSampleFramesOverflow, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("InternalSetScriptingPtr", &AudioSampleProvider::InternalSetScriptingPtr, kOrvaneStatic, kOrvaneNotVirtual);
}
