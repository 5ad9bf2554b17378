#pragma once
// An audio clip, and the two script callbacks through which the engine pulls samples of a
// script-filled clip. Both callbacks run on the audio kit's thread and take no lock.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "managed/engine-api/EngineObjects.h"

constexpr const char* kAudioModule = "VorelEngine.AudioModule.dll";

namespace VorelEngine
{
struct AudioClip : Object
{
    struct PCMReaderCallback : System::MulticastDelegate
    {
        void Invoke(OrvaneArrayOf<float>* data);
        System::IAsyncResult* BeginInvoke(OrvaneArrayOf<float>* data, System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };
    struct PCMSetPositionCallback : System::MulticastDelegate
    {
        void Invoke(int32_t position);
        System::IAsyncResult* BeginInvoke(int32_t position, System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    PCMReaderCallback* m_PCMReaderCallback;            // may be null
    PCMSetPositionCallback* m_PCMSetPositionCallback;  // may be null

    void ctor();
    // Seconds.
    float get_length();
    bool get_ambisonic();
    // Called by the engine from the audio thread: the reader fills the array; without one the
    // array is left as it is.
    void InvokePCMReaderCallback_Internal(OrvaneArrayOf<float>* data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);

    // The value as a clip: null stays null, anything else than a clip raises InvalidCastException.
    static AudioClip* Cast(OrvaneObject* value);
};
}
