#pragma once

// Providers of the registry held by a test, fed from a producer thread of their own.

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/mixer/AudioMixerTestFixture.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/LogRecorder.h"

const uint16_t kChannels = 2;
const uint32_t kRate = 1000;   // a ring of 2,000 samples

// A provider of the registry, held by the test.
struct HeldProvider
{
    AudioSampleProvider* provider = nullptr;

    explicit HeldProvider(uint16_t channels = kChannels, uint32_t rate = kRate)
    {
        EXPECT_TRUE(AudioSampleProvider::Acquire(AudioSampleProvider::Create(channels, rate), provider));
    }
    ~HeldProvider() { provider->Release(); }
    AudioSampleProvider* operator->() const { return provider; }
};

inline std::vector<float> Ones(uint32_t frames)
{
    return std::vector<float>(static_cast<size_t>(frames) * kChannels, 1.0f);
}

// Queues on a producer thread of its own, as a video's audio tap would.
inline uint32_t QueueOnProducer(AudioSampleProvider* provider, const std::vector<float>& samples)
{
    uint32_t queued = 0;
    std::thread producer([&] { queued = provider->QueueSampleFrames(samples.data(), static_cast<uint32_t>(samples.size() / kChannels)); });
    producer.join();
    return queued;
}

inline std::vector<float> Consume(AudioSampleProvider* provider, uint32_t frames, uint32_t* produced = nullptr)
{
    std::vector<float> out(static_cast<size_t>(frames) * kChannels, -1.0f);
    const uint32_t got = provider->ConsumeSampleFrames(out.data(), static_cast<uint32_t>(out.size()));
    if (produced != nullptr)
        *produced = got;
    return out;
}

class AudioSampleProviderTest : public AudioMixerFixture
{
};
