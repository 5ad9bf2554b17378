/*
 * Checks script clips from reader to mixed output, and the byte queue used for movie audio. The
 * playback test drives a managed reader that returns a constant or throws, then compares the
 * rendered samples; the queue test calls the clip directly without playing it.
 */
#include "Modules/Audio/Public/AudioClip.h"

#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioSceneTestFixture.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
class AudioScriptClipTest : public AudioSceneTest
{
protected:
    AudioClip& ScriptClip(bool stream)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName("Generated");
        // 4096 mono frames at 48000 Hz last about 85 ms.
        clip->SetScriptReader(4096, 1, 48000, stream);
        objects.push_back(clip);
        return *clip;
    }
};
}

TEST_F(AudioScriptClipTest, AScriptClipPlaysWhatItsReaderWroteAndSilenceAfterTheReaderThrows)
{
    // Each outcome is tried both as a stream and as a decoded sample. A throwing reader must give
    // exactly silence because the read callback clears the block first.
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
        ManagedModuleFixtureCalls& calls = GetManagedModuleFixtureCalls();
        calls.pcmReads = 0;
        calls.pcmReaderValue = 0.25f;
        calls.pcmReaderThrows = test.throws;
        AudioSource& source = Source(Vector3f::zero);
        // A single key at 0 fixes the pan, so the expected gain can be computed with PanGains(0).
        AnimationCurve& pan = source.GetCustomCurve(1);
        pan.m_Curve.clear();
        pan.AddKey(Keyframe(0.0f, 0.0f));
        AudioClip& clip = ScriptClip(test.stream);
        source.SetClip(&clip);
        LogRecorder log;
        source.Play(0.0);
        Manager().Update();
        const std::vector<float> out = Pump(2);
        EXPECT_GT(calls.pcmReads, 0) << test.throws << test.stream;
        EXPECT_EQ(test.throws, !log.OfType(kLogTypeException).empty());
        float left, right;
        AudioKit::PanGains(0.0f, &left, &right);
        // Output is interleaved, so frame * 2 picks the left channel.
        for (uint32_t frame = 0; frame < 2 * kBlock; ++frame)
            ASSERT_NEAR(test.expected * left, out[frame * 2], 1e-5f) << "throws " << test.throws << ", stream " << test.stream << ", frame " << frame;
        source.Stop(true);
    }
    // The calls object is shared, so a reader left throwing would affect later tests.
    GetManagedModuleFixtureCalls().pcmReaderThrows = false;
}

TEST_F(AudioScriptClipTest, QueuedBytesLeaveOnlyWhenAsManyAsAskedAreQueued)
{
    AudioClip& clip = ScriptClip(true);
    const uint8_t bytes[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    clip.QueueAudioData(bytes, sizeof(bytes));
    uint8_t out[16] = {};
    void* destination = out;
    // Eight bytes cannot satisfy sixteen, so nothing is copied or removed.
    EXPECT_FALSE(clip.GetQueuedAudioData(&destination, 16));
    EXPECT_EQ(out[0], 0);
    ASSERT_TRUE(clip.GetQueuedAudioData(&destination, 8)) << "the queue was kept";
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(bytes, bytes + 8));
    EXPECT_FALSE(clip.GetQueuedAudioData(&destination, 1));

    LogRecorder log;
    // The fixture's own clip has no LegacyData, so the call fails and logs once.
    EXPECT_FALSE(Clip().GetQueuedAudioData(&destination, 1));
    EXPECT_EQ(log.WithPrefix("Trying to call bool AudioClip::GetQueuedAudioData(void **, unsigned int) on non-legacy AudioClip!").size(), 1u);
}
