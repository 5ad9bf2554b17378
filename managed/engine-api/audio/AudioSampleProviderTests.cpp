/*
 * Tests how managed sample providers bind to and unbind from an engine provider, and how clip
 * callbacks reach scripts from another thread. Overflowing the engine's ring serves as the probe:
 * ten frames reported mean a managed provider is bound, zero means none heard. The handlers write
 * to file-level atomics, since they may run on a different thread from the test's checks.
 */
#include "managed/engine-api/audio/AudioSampleProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Modules/Audio/Public/AudioBindings.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/mixer/AudioMixerTestFixture.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/audio/AudioClip.h"

namespace
{
using ManagedProvider = VorelEngine::Experimental::Audio::AudioSampleProvider;
using ManagedClip = VorelEngine::AudioClip;

std::atomic<uint32_t> s_Overflowed { 0 };
std::atomic<int32_t> s_Position { -1 };
// Adds instead of storing, so a notice delivered twice would show as 20 where 10 is expected.
void HearOverflow(ManagedProvider*, uint32_t frames) { s_Overflowed += frames; }
void HearPosition(int32_t position) { s_Position = position; }
void FillHalves(OrvaneArrayOf<float>* data)
{
    for (int64_t i = 0; i < data->length; ++i)
        data->Elements()[i] = 0.5f;
}

// An engine provider bound to a managed one that counts the frames it hears were discarded.
class ManagedSampleProviderTest : public AudioMixerFixture
{
protected:
    ManagedSampleProviderTest()
    {
        RegisterAudioBindings();
        s_Overflowed = 0;
        // Acquire fills engine with a reference, which the destructor gives back.
        EXPECT_TRUE(AudioSampleProvider::Acquire(AudioSampleProvider::Create(1, 100), engine));
    }
    ~ManagedSampleProviderTest() override { engine->Release(); }

    ManagedProvider* Bound()
    {
        auto* provider = OrvaneNew<ManagedProvider>();
        provider->sampleFramesOverflow = OrvaneNewDelegate<ManagedProvider::SampleFramesHandler>(nullptr, &HearOverflow);
        // Both steps are needed: the id lets the managed side unbind later, and the call below
        // lets the engine find the managed object.
        provider->set_id(engine->GetId());
        ManagedProvider::InternalSetScriptingPtr(engine->GetId(), provider);
        return provider;
    }
    // Overflows the one-second ring by ten frames; answers the frames the managed side heard of.
    uint32_t Overflow()
    {
        s_Overflowed = 0;
        // Starts from an empty ring. Frames left from before would take up room and make more than
        // ten of the 110 overflow.
        engine->DropQueuedFrames();
        std::vector<float> samples(110, 1.0f);
        // Takes in the overflow message, which these tests don't check.
        LogRecorder quiet;
        engine->QueueSampleFrames(samples.data(), 110);
        // Empties the ring again; the same buffer is reused, as its contents no longer matter.
        engine->ConsumeSampleFrames(samples.data(), 110);
        return s_Overflowed.load();
    }

    AudioSampleProvider* engine = nullptr;
};
}

TEST_F(ManagedSampleProviderTest, DisposingTwiceUnbindsOnce)
{
    ManagedProvider* first = Bound();
    EXPECT_EQ(10u, Overflow());
    first->Dispose();
    EXPECT_EQ(0u, first->get_id());
    EXPECT_EQ(0u, Overflow()) << "unbound";

    // A second provider takes the id; disposing the first again must not unbind it.
    Bound();
    // The first provider's id is 0 by now, so this returns before any engine call. Had it kept the
    // old id, it would cut off the second provider and the next overflow would report 0.
    first->Dispose();
    EXPECT_EQ(10u, Overflow());
}

TEST_F(ManagedSampleProviderTest, TheFinaliserUnbindsFromAnotherThread)
{
    ManagedProvider* provider = Bound();
    // The finaliser is called directly here, on another attached thread, so the test doesn't
    // depend on when a collection happens.
    OnFinishedScriptingThread([&] { provider->Finalize(); });
    EXPECT_EQ(0u, provider->get_id());
    EXPECT_EQ(0u, Overflow());
    // Without handlers the engine's notifications do nothing.
    provider->sampleFramesOverflow = nullptr;
    EXPECT_EQ("", DescribeRaised([&] { provider->InvokeSampleFramesOverflow(3); provider->InvokeSampleFramesAvailable(3); }));
}

TEST_F(ManagedSampleProviderTest, ClipCallbacksOnAnAttachedThreadReachTheScriptOnlyWhenSet)
{
    auto* clip = OrvaneNew<ManagedClip>();
    clip->ctor();
    OrvaneArrayOf<float>* data = OrvaneNewArrayOf<float>(4);
    // Filled with -1 so that an untouched array differs both from a fresh one of zeros and from
    // the reader's 0.5.
    for (int64_t i = 0; i < data->length; ++i)
        data->Elements()[i] = -1.0f;
    s_Position = -1;
    // First pass, with neither callback set: both calls must return without raising or changing
    // anything.
    OnFinishedScriptingThread([&] {
        clip->InvokePCMReaderCallback_Internal(data);
        clip->InvokePCMSetPositionCallback_Internal(7);
    });
    EXPECT_EQ(-1.0f, data->Elements()[3]) << "no reader, the array is untouched";
    EXPECT_EQ(-1, s_Position.load());

    clip->m_PCMReaderCallback = OrvaneNewDelegate<ManagedClip::PCMReaderCallback>(nullptr, &FillHalves);
    clip->m_PCMSetPositionCallback = OrvaneNewDelegate<ManagedClip::PCMSetPositionCallback>(nullptr, &HearPosition);
    OnFinishedScriptingThread([&] {
        clip->InvokePCMReaderCallback_Internal(data);
        clip->InvokePCMSetPositionCallback_Internal(7);
    });
    // First and last element together show that the reader got the whole array of four.
    EXPECT_EQ(0.5f, data->Elements()[0]);
    EXPECT_EQ(0.5f, data->Elements()[3]);
    EXPECT_EQ(7, s_Position.load());
}
