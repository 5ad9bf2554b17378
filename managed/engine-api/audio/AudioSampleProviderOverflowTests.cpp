/*
 * Overfills an engine sample queue from a producer thread and checks that the surplus is dropped,
 * logged and reported to a managed overflow handler.
 */
#include "Modules/Audio/Public/AudioSampleProviderTestSupport.h"

#include "managed/engine-api/audio/AudioSampleProvider.h"

namespace
{
using ManagedProvider = VorelEngine::Experimental::Audio::AudioSampleProvider;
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
    // Binding must come before the queueing, or the notice would have no managed object to reach.
    AudioSampleProvider::InternalSetScriptingPtr(held->GetId(), reinterpret_cast<ScriptingObjectPtr>(wrapper));
    LogRecorder log;
    // One and a half seconds go in and one second fits: with a kRate of 1000, 1500 frames are
    // offered, 1000 accepted and 500 discarded.
    EXPECT_EQ(kRate, QueueOnProducer(held.provider, Ones(kRate * 3 / 2)));
    EXPECT_EQ(uint64_t(kRate) * kChannels, held->GetQueuedSamples());
    EXPECT_EQ(1u, log.WithPrefix("AudioSampleProvider buffer overflow. 500 sample frames discarded.").size());
    EXPECT_EQ(500u, s_Overflowed.load()) << "the managed provider heard of the discarded frames";
    EXPECT_EQ(0u, held->QueueSampleFrames(nullptr, 10));
}
