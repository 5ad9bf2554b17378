/*
 * Exercises the sample provider from queueing to the mixed output. Interleaved samples go in on a
 * short-lived producer thread that is joined before the test thread reads them back, so results
 * don't depend on timing. The ring tests use a low rate to keep frame numbers small, and a
 * constant input level so that fades show up directly as gains. The last two tests play a provider
 * through a kit channel and measure the mix instead. The id counter and the overflow count outlive
 * a single test, so tests that depend on them set them first.
 */
#include "Modules/Audio/Public/AudioSampleProvider.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioMixerTestFixture.h"
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/LogRecorder.h"
#include "managed/engine-api/audio/AudioSampleProvider.h"

namespace
{
const uint16_t kChannels = 2;
const uint32_t kRate = 1000;   // a ring of 2,000 samples

// A provider of the registry, held by the test.
struct HeldProvider
{
    AudioSampleProvider* provider = nullptr;

    // Create yields an id and Acquire turns it into a pointer with a counted reference, which the
    // destructor gives back. EXPECT is used because gtest's fatal assertions cannot appear in a
    // constructor.
    explicit HeldProvider(uint16_t channels = kChannels, uint32_t rate = kRate)
    {
        EXPECT_TRUE(AudioSampleProvider::Acquire(AudioSampleProvider::Create(channels, rate), provider));
    }
    ~HeldProvider() { provider->Release(); }
    AudioSampleProvider* operator->() const { return provider; }
};

// At a level of 1.0 a sample read back equals the gain the provider applied to it.
std::vector<float> Ones(uint32_t frames)
{
    return std::vector<float>(static_cast<size_t>(frames) * kChannels, 1.0f);
}

// Queues on a producer thread of its own, as a video's audio tap would.
uint32_t QueueOnProducer(AudioSampleProvider* provider, const std::vector<float>& samples)
{
    uint32_t queued = 0;
    // QueueSampleFrames takes frames, so 600 interleaved samples are passed as 300. The join must
    // come before the return, as the lambda writes to a local by reference.
    std::thread producer([&] { queued = provider->QueueSampleFrames(samples.data(), static_cast<uint32_t>(samples.size() / kChannels)); });
    producer.join();
    return queued;
}

std::vector<float> Consume(AudioSampleProvider* provider, uint32_t frames, uint32_t* produced = nullptr)
{
    // The -1 fill tells frames the provider left untouched from silence it wrote as 0.
    std::vector<float> out(static_cast<size_t>(frames) * kChannels, -1.0f);
    // The request is counted in samples but the result in frames: 500 frames are asked for as
    // 1,000 samples and reported as 500.
    const uint32_t got = provider->ConsumeSampleFrames(out.data(), static_cast<uint32_t>(out.size()));
    if (produced != nullptr)
        *produced = got;
    return out;
}

class AudioSampleProviderTest : public AudioMixerFixture
{
};

using ManagedProvider = VorelEngine::Experimental::Audio::AudioSampleProvider;
// Atomic because the queue call that reports an overflow runs on the producer thread.
std::atomic<uint32_t> s_Overflowed { 0 };
void HearOverflow(ManagedProvider*, uint32_t frames) { s_Overflowed = frames; }
}

TEST_F(AudioSampleProviderTest, QueueingMoreThanTheRingKeepsOneSecondAndReportsTheRest)
{
    HeldProvider held;
    GetOrBuildAudioScriptingClasses();  // built on the main thread, as at domain load
    auto* wrapper = OrvaneNew<ManagedProvider>();
    wrapper->sampleFramesOverflow = OrvaneNewDelegate<ManagedProvider::SampleFramesHandler>(nullptr, &HearOverflow);
    s_Overflowed = 0;
    // The wrapper must be tied to the provider's id before anything is queued, or the overflow
    // would have no managed handler to reach.
    AudioSampleProvider::InternalSetScriptingPtr(held->GetId(), reinterpret_cast<ScriptingObjectPtr>(wrapper));
    LogRecorder log;
    // 1,500 frames go into a ring of 1,000: 1,000 are accepted and 500 discarded. The fill level
    // below is in samples, hence 2,000.
    EXPECT_EQ(kRate, QueueOnProducer(held.provider, Ones(kRate * 3 / 2)));
    EXPECT_EQ(uint64_t(kRate) * kChannels, held->GetQueuedSamples());
    EXPECT_EQ(1u, log.WithPrefix("AudioSampleProvider buffer overflow. 500 sample frames discarded.").size());
    EXPECT_EQ(500u, s_Overflowed.load()) << "the managed provider heard of the discarded frames";
    EXPECT_EQ(0u, held->QueueSampleFrames(nullptr, 10));
}

TEST_F(AudioSampleProviderTest, AShortQueueFadesItsEndAndPadsWithSilence)
{
    HeldProvider held;
    held->SetPadWithSilence(true);
    QueueOnProducer(held.provider, Ones(300));
    uint32_t produced = 0;
    // The 300 queued frames land at output frames 64 to 363 after the lead-in, so the fade-out
    // ends at 363 and frames 364 to 499 are padding that still counts as produced.
    const std::vector<float> out = Consume(held.provider, 500, &produced);
    EXPECT_EQ(500u, produced);
    // 64 frames of silence, a fade-in, the body, then a fade-out at the end of what was queued.
    EXPECT_EQ(0.0f, out[63 * kChannels]);
    EXPECT_EQ(0.0f, out[64 * kChannels]);
    EXPECT_GT(out[100 * kChannels], 0.5f);
    EXPECT_EQ(1.0f, out[200 * kChannels]);
    EXPECT_LT(out[363 * kChannels], 0.01f);
    for (uint32_t frame = 364; frame < 500; ++frame)
        EXPECT_EQ(0.0f, out[frame * kChannels]) << frame;
    EXPECT_TRUE(held->IsFadedOut());

    // Without padding the view ends after what was read.
    held->SetPadWithSilence(false);
    QueueOnProducer(held.provider, Ones(100));
    // After the fade-out a new start brings the 64 silent frames again, so 100 queued frames give
    // 164.
    Consume(held.provider, 500, &produced);
    EXPECT_EQ(164u, produced);
    EXPECT_EQ(0u, held->GetQueuedSamples());
    Consume(held.provider, 10, &produced);
    EXPECT_EQ(0u, produced);
}

TEST_F(AudioSampleProviderTest, DroppingFadesOutSixtyFourFramesAndSkipsWhatWasQueued)
{
    HeldProvider held;
    QueueOnProducer(held.provider, Ones(600));
    Consume(held.provider, 200);
    ASSERT_FALSE(held->IsFadedOut());
    held->DropQueuedFrames();
    QueueOnProducer(held.provider, Ones(300));
    uint32_t produced = 0;
    // The 364 frames are 64 of fade-out from the old audio plus the 300 queued after the drop. No
    // silent lead-in comes between them, so the new audio starts at frame 64.
    const std::vector<float> out = Consume(held.provider, 364, &produced);
    EXPECT_EQ(364u, produced);
    EXPECT_GT(out[0], 0.99f);
    EXPECT_LT(out[63 * kChannels], 0.01f);
    // What came after the drop fades in at once and then plays at full level.
    EXPECT_LT(out[64 * kChannels], 0.01f);
    EXPECT_EQ(1.0f, out[200 * kChannels]);
    EXPECT_EQ(0u, held->GetQueuedSamples());
}

TEST_F(AudioSampleProviderTest, IdZeroAndIdsInUseAreNeverIssuedAlsoAfterTheCounterWraps)
{
    const AudioSampleProvider::ProviderId first = AudioSampleProvider::Create(1, kRate);
    AudioSampleProvider* held = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(first, held));
    // Puts the counter one below an id still held, so the next candidate collides and has to be
    // skipped.
    SetAudioSampleProviderIdCounter(first - 1);
    EXPECT_NE(first, AudioSampleProvider::Create(1, kRate)) << "the first provider's id is in use";
    // The next id is the highest 32-bit value. The one after it would wrap to 0, which stands for
    // no provider and must be passed over.
    SetAudioSampleProviderIdCounter(0xFFFFFFFEu);
    const AudioSampleProvider::ProviderId last = AudioSampleProvider::Create(1, kRate);
    const AudioSampleProvider::ProviderId wrapped = AudioSampleProvider::Create(1, kRate);
    EXPECT_EQ(0xFFFFFFFFu, last);
    EXPECT_NE(0u, wrapped);
    AudioSampleProvider* again = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(first, again));
    EXPECT_EQ(held, again) << "the first provider keeps its id";
    again->Release();
    held->Release();
    AudioSampleProvider* none = nullptr;
    EXPECT_FALSE(AudioSampleProvider::Acquire(0, none));
    EXPECT_EQ(nullptr, AudioSampleProviderChannel::Create(0));
    // The counter outlives this test, so it is moved away from the wrap point.
    SetAudioSampleProviderIdCounter(0x10000);
}

TEST_F(AudioSampleProviderTest, AProviderChannelsQueuedSamplesComeOutOfTheMix)
{
    const AudioSampleProvider::ProviderId id = AudioSampleProvider::Create(2, 48000);
    AudioSampleProvider* provider = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, provider));
    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(id);
    ASSERT_NE(nullptr, channel);
    std::vector<float> samples(48000 * 2, 0.25f);
    std::thread producer([&] { provider->QueueSampleFrames(samples.data(), 48000); });
    producer.join();
    const std::vector<float> mixed = Pump(4);
    // The peak is taken from the last block because the first frames of a starting provider are
    // silence and a fade-in.
    EXPECT_NEAR(0.25f, LastBlockPeak(mixed), 1e-4f);
    AudioSampleProviderChannel::Destroy(channel);
    provider->Release();
}

TEST_F(AudioSampleProviderTest, AKitResetUnbindsEveryProviderChannelAndLeavesItAlive)
{
    const AudioSampleProvider::ProviderId id = AudioSampleProvider::Create(2, 48000);
    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(id);
    ASSERT_NE(nullptr, channel);
    std::vector<float> samples(48000 * 2, 0.25f);
    // The test acquires no reference itself and reaches the provider through the one the channel
    // holds.
    std::thread producer([&] { channel->GetProvider()->QueueSampleFrames(samples.data(), 48000); });
    producer.join();
    ASSERT_NEAR(0.25f, LastBlockPeak(Pump(4)), 1e-4f);

    // The reset closes the kit that owns the unit and kit channel, so both pointers must be
    // dropped while the provider reference stays until Destroy.
    Manager().ResetSoundSystem();
    ASSERT_NE(nullptr, Kit());
    EXPECT_EQ(nullptr, channel->GetDSP()) << "no unit of the closed kit is kept";
    EXPECT_FALSE(channel->GetChannel().IsValid());
    EXPECT_EQ(0.0f, LastBlockPeak(Pump(2)));
    EXPECT_NE(nullptr, channel->GetProvider()) << "the channel stays alive, holding its provider";
    AudioSampleProviderChannel::Destroy(channel);
}
