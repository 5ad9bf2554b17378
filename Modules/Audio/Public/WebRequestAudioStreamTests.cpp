/*
 * Plays audio fetched over HTTP from a loopback server, through the web stream, clip and source,
 * and checks the mixed samples. The WAV is built in memory with one constant level, so the
 * expected output is that level times the pan gain. One test covers both ways of opening a clip,
 * the other a failed download.
 */
#include "Modules/Audio/Public/streaming/WebRequestAudioStream.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/components/AudioSceneTestFixture.h"
#include "Platform/iOS/Network/NSURLConnection.h"
#include "Runtime/Testing/Network/LoopbackServer.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Testing/Web/TestWebTransport.h"

namespace
{
const uint32_t kWavFrames = 4096;
// Full scale for 16-bit samples is 32,768, and 8,192 / 32,768 gives the level.
const int16_t kWavLevel = 8192;  // 0.25

// A mono 16-bit WAV at 48 kHz holding one constant level.
std::string ConstantWav()
{
    std::string wav;
    auto u32 = [&](uint32_t value) { wav.append(reinterpret_cast<const char*>(&value), 4); };
    auto u16 = [&](uint16_t value) { wav.append(reinterpret_cast<const char*>(&value), 2); };
    wav += "RIFF";
    // The RIFF size leaves out its own field and the tag before it: 36 remaining header bytes plus
    // 8,192 of data, 8,228 in all.
    u32(36 + kWavFrames * 2);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    // Bytes per second: 48,000 frames of one 2-byte sample.
    u32(48000 * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(kWavFrames * 2);
    for (uint32_t frame = 0; frame < kWavFrames; ++frame)
        wav.append(reinterpret_cast<const char*>(&kWavLevel), 2);
    return wav;
}

std::string Reply(const char* status, const std::string& body)
{
    // Content-Length has to match the body, as it tells the client where the reply ends.
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class WebStreamPlaybackTest : public AudioSceneTest
{
protected:
    WebStreamPlaybackTest()
    {
        EXPECT_TRUE(InstallTestWebTransport());
        NSURLConnection::SetHostResolver(ResolveLoopbackTestHosts);
    }
    // The resolver is set globally on NSURLConnection, so it is removed to keep it from outliving
    // the fixture.
    ~WebStreamPlaybackTest() override { NSURLConnection::SetHostResolver(nullptr); }
};

TEST_F(WebStreamPlaybackTest, AWavDownloadPlaysStreamedOrLoadedWhole)
{
    const std::string wav = ConstantWav();
    LoopbackServer server([&](const LoopbackServer::Request&) { return Reply("200 OK", wav); });
    for (bool streamed : { false, true })
    {
        SCOPED_TRACE(streamed ? "streamed" : "whole");
        WebRequestAudioStream* stream = WebRequestAudioStream::Create(server.Url("/cue.wav").c_str());
        ASSERT_NE(stream, nullptr);
        // A streamed clip opens at once and waits for its data; the other waits for the download.
        if (!streamed)
        {
            ASSERT_TRUE(WaitUntil([&] { return stream->IsReady(); }));
        }
        AudioClip* clip = AudioClip::CreateWebStreamClip(stream, server.Url("/cue.wav").c_str(), streamed, false, 0);
        // The test gives up its stream reference once the clip exists; from here on it works
        // through the clip.
        stream->Release();
        ASSERT_NE(clip, nullptr);
        objects.push_back(clip);
        ASSERT_TRUE(clip->GetSoundHandle().IsValid());
        // 4,096 frames at 48,000 Hz last about 0.085 seconds.
        EXPECT_NEAR(clip->GetLength(), kWavFrames / 48000.0f, 1e-3f);

        AudioSource& source = Source(Vector3f::zero);
        AnimationCurve& pan = source.GetCustomCurve(1);
        // A single key of 0 replaces the curve, which keeps the pan centred and matches the
        // PanGains(0) used for the expected level.
        pan.m_Curve.clear();
        pan.AddKey(Keyframe(0.0f, 0.0f));
        source.SetClip(clip);
        source.Play(0.0);
        Manager().Update();
        const std::vector<float> out = Pump(2);
        float left, right;
        AudioKit::PanGains(0.0f, &left, &right);
        // Output is interleaved stereo, so frame * 2 picks the left sample.
        for (uint32_t frame = 0; frame < 2 * kBlock; ++frame)
            ASSERT_NEAR(0.25f * left, out[frame * 2], 1e-4f) << "frame " << frame;
        // Stopped so that the second round's mix holds just its own clip.
        source.Stop(true);
    }
}

TEST_F(WebStreamPlaybackTest, AFailedDownloadLeavesTheStreamedClipWithoutSoundInsteadOfWaiting)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("404 Not Found", "gone"); });
    WebRequestAudioStream* stream = WebRequestAudioStream::Create(server.Url("/cue.ogg").c_str());
    ASSERT_NE(stream, nullptr);
    AudioClip* clip = AudioClip::CreateWebStreamClip(stream, server.Url("/cue.ogg").c_str(), true, false, 0);
    stream->Release();
    ASSERT_NE(clip, nullptr);
    objects.push_back(clip);
    // The clip object is still created after the 404, but it has no sound, the manager records a
    // bad-file error and no channel can be made from it.
    EXPECT_FALSE(clip->GetSoundHandle().IsValid());
    EXPECT_EQ(Manager().GetLastErrorCode(), AudioKit::kErrFileBad);
    EXPECT_FALSE(clip->CreateChannel(false, 0).IsValid());
}
}
