#pragma once

// A first-in first-out queue of interleaved float samples between a producer thread (a video's
// audio track) and the kit's mixer thread. One preallocated second of ring; lock-free on both
// sides, single producer and single consumer. Output fades in and out over 64 frames whenever
// the stream starts, starves or drops what was queued, so gaps never click. Providers are found
// by id in a registry that keeps them until the audio module ends.

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AudioSampleProvider : public ThreadSharedObject<AudioSampleProvider>
{
public:
    typedef uint32_t ProviderId;
    static constexpr uint32_t kFadeFrames = 64;

    // A new provider in the registry; its id, never 0.
    static ProviderId Create(uint16_t channelCount, uint32_t sampleRate);
    // Holder drops what it held and takes a reference to the provider of id; false for an
    // unknown id (holder untouched).
    static bool Acquire(ProviderId id, AudioSampleProvider*& holder);
    // Binds the managed wrapper of id (null unbinds); nothing for an unknown id.
    static void InternalSetScriptingPtr(ProviderId id, ScriptingObjectPtr wrapper);

    // Producer thread: queues frames, answering how many fitted; the rest is reported.
    uint32_t QueueSampleFrames(const float* samples, uint32_t frameCount);
    // Producer thread: the frames queued now are faded out and skipped by the consumer.
    void DropQueuedFrames();
    // Consumer thread: fills up to samples floats; answers the frames produced. Never allocates.
    uint32_t ConsumeSampleFrames(float* buffer, uint32_t samples);

    void SetConsumptionEnabled(bool enabled) { m_ConsumptionEnabled.store(enabled, std::memory_order_relaxed); }
    // Whether the consumer wants full buffers (missing samples become zeros); answers the old setting.
    bool SetPadWithSilence(bool pad);
    bool IsFadedOut() const { return m_FadedOut != 0; }
    // Before a consumer starts: its first samples fade in.
    void MarkFadedOut() { m_FadedOut = 1; }

    ProviderId GetId() const { return m_Id; }
    uint16_t GetChannelCount() const { return m_ChannelCount; }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    uint64_t GetQueuedSamples() const;

    AudioSampleProvider(uint16_t channelCount, uint32_t sampleRate, MemLabelId label);
    ~AudioSampleProvider() override;

private:
    // Ring copies; each answers the samples moved and advances its own position.
    uint32_t WriteRing(const float* samples, uint32_t count);
    uint32_t ReadRing(float* samples, uint32_t count);
    uint32_t SkipRing(uint32_t count);
    void FadeIn(float* samples, uint32_t frames);
    void FadeOut(float* samples, uint32_t frames);

    ProviderId m_Id;
    uint16_t m_ChannelCount;
    uint32_t m_SampleRate;
    ScriptingGCHandle m_Wrapper;                  // weak; none until bound
    ScriptingDomainPtr m_Domain;                  // current when the wrapper was bound
    std::atomic<int32_t> m_FramesToDrop;
    alignas(64) std::atomic<uint64_t> m_ReadPosition;
    alignas(64) std::atomic<uint64_t> m_WritePosition;
    alignas(64) dynamic_array<float> m_Storage;   // one second: channels x rate samples
    bool m_PadWithSilence;
    uint8_t m_FadedOut;                           // consumer only
    std::atomic<bool> m_ConsumptionEnabled;
};

// Frees every provider of the registry; called when the audio module ends.
void FreeAudioSampleProviders();
// Sets the id counter, so that tests can reach its wrap.
void SetAudioSampleProviderIdCounter(uint32_t value);
