/*
 * Plays clips whose samples come from a script delegate and checks the mixed output, then checks
 * the byte queue of a streamed clip. The fixture installs ScriptReader in the clip's managed
 * wrapper. Two atomics link the test with the audio thread: one counts the reads, the other makes
 * the reader raise.
 */
#include "Modules/Audio/Public/AudioClip.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/components/AudioSceneTestFixture.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "managed/engine-api/audio/AudioClip.h"

namespace
{
// The script reader, run on the audio thread: fills every sample with 0.25, or scribbles and raises.
std::atomic<int32_t> s_PCMReads { 0 };
std::atomic<bool> s_PCMReaderThrows { false };

void ScriptReader(OrvaneArrayOf<float>* data)
{
    ++s_PCMReads;
    // Read once per call, so a block is filled with one value throughout even if the switch
    // changes meanwhile.
    const bool throws = s_PCMReaderThrows.load();
    for (int64_t i = 0; i < data->length; ++i)
        data->Elements()[i] = throws ? 42.0f : 0.25f;
    // Raised after the samples are written, so the 42s would be heard if the engine kept a failed
    // block.
    if (throws)
        System::RaiseNew<System::InvalidOperationException>("reader failed");
}

class AudioScriptClipTest : public AudioSceneTest
{
protected:
    AudioClip& ScriptClip(bool stream)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName("Generated");
        clip->SetScriptReader(4096, 1, 48000, stream);
        objects.push_back(clip);
        auto* wrapper = reinterpret_cast<VorelEngine::AudioClip*>(GetOrCreateScriptingWrapper(clip));
        // The target is null because ScriptReader is a free function.
        wrapper->m_PCMReaderCallback = OrvaneNewDelegate<VorelEngine::AudioClip::PCMReaderCallback>(nullptr, &ScriptReader);
        return *clip;
    }
};
}

TEST_F(AudioScriptClipTest, AScriptClipPlaysWhatItsReaderWroteAndSilenceAfterTheReaderThrows)
{
    const struct
    {
        bool throws;
        bool stream;
        float expected;
    } kCases[] = {
        { false, true, 0.25f },
        { false, false, 0.25f },
        { true, true, 0.0f },
        { true, false, 0.0f },
    };
    for (const auto& test : kCases)
    {
        s_PCMReads = 0;
        s_PCMReaderThrows = test.throws;
        AudioSource& source = Source(Vector3f::zero);
        // Replaces the pan curve with a single key of value 0, which matches the PanGains(0) used
        // for the expected level below.
        AnimationCurve& pan = source.GetCustomCurve(1);
        pan.m_Curve.clear();
        pan.AddKey(Keyframe(0.0f, 0.0f));
        AudioClip& clip = ScriptClip(test.stream);
        source.SetClip(&clip);
        LogRecorder log;
        source.Play(0.0);
        Manager().Update();
        const std::vector<float> out = Pump(2);
        EXPECT_GT(s_PCMReads.load(), 0) << test.throws << test.stream;
        EXPECT_EQ(test.throws, !log.OfType(kLogTypeException).empty());
        float left, right;
        AudioKit::PanGains(0.0f, &left, &right);
        // The output interleaves left and right, so frame 3 has its left sample at index 6. The
        // expected level is 0.25 times the left gain, or 0 when the reader raised.
        for (uint32_t frame = 0; frame < 2 * kBlock; ++frame)
            ASSERT_NEAR(test.expected * left, out[frame * 2], 1e-5f) << "throws " << test.throws << ", stream " << test.stream << ", frame " << frame;
        source.Stop(true);
    }
    // The switch is global, so it is put back for later tests.
    s_PCMReaderThrows = false;
}

// With 8 bytes queued, a request for 16 fails and writes nothing, one for 8 takes them all, and
// one for a single byte then finds the queue empty.
TEST_F(AudioScriptClipTest, QueuedBytesLeaveOnlyWhenAsManyAsAskedAreQueued)
{
    AudioClip& clip = ScriptClip(true);
    const uint8_t bytes[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    clip.QueueAudioData(bytes, sizeof(bytes));
    uint8_t out[16] = {};
    void* destination = out;
    EXPECT_FALSE(clip.GetQueuedAudioData(&destination, 16));
    EXPECT_EQ(out[0], 0);
    ASSERT_TRUE(clip.GetQueuedAudioData(&destination, 8)) << "the queue was kept";
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(bytes, bytes + 8));
    EXPECT_FALSE(clip.GetQueuedAudioData(&destination, 1));

    LogRecorder log;
    // An ordinary clip has no such queue: the request fails and logs one message.
    EXPECT_FALSE(Clip().GetQueuedAudioData(&destination, 1));
    EXPECT_EQ(log.WithPrefix("Trying to call bool AudioClip::GetQueuedAudioData(void **, unsigned int) on non-legacy AudioClip!").size(), 1u);
}
