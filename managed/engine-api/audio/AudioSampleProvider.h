#pragma once
// The managed end of an engine sample queue: told, on the queueing thread, when frames are
// available or were discarded, and passing that to script handlers.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::Experimental::Audio
{
struct AudioSampleProvider : OrvaneObject
{
    struct SampleFramesHandler : System::MulticastDelegate
    {
        void Invoke(AudioSampleProvider* provider, uint32_t sampleFrameCount);
        System::IAsyncResult* BeginInvoke(AudioSampleProvider* provider, uint32_t sampleFrameCount, System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };
    struct NativeFrameFunction : System::MulticastDelegate
    {
        uint32_t Invoke(uint32_t providerId, void* sampleFrames, uint32_t sampleFrameCount);
        System::IAsyncResult* BeginInvoke(uint32_t providerId, void* sampleFrames, uint32_t sampleFrameCount, System::AsyncCallback* callback, OrvaneObject* state);
        uint32_t EndInvoke(System::IAsyncResult* result);
    };

    uint32_t m_Id;                          // the engine provider; 0 once released
    uint8_t m_Unused[16];                   // kept for the layout only
    SampleFramesHandler* sampleFramesAvailable;  // may be null
    SampleFramesHandler* sampleFramesOverflow;   // may be null

    uint32_t get_id() { return m_Id; }
    void set_id(uint32_t value) { m_Id = value; }
    // Unbinds from the engine provider once; a second call does nothing.
    void Dispose();
    void Finalize();
    // Called by the engine from the queueing thread.
    void InvokeSampleFramesAvailable(int32_t sampleFrameCount);
    void InvokeSampleFramesOverflow(int32_t droppedSampleFrameCount);
    static void InternalSetScriptingPtr(uint32_t providerId, AudioSampleProvider* provider);

private:
    void Release();
};
}
