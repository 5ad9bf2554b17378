/*
 * Drives a media loader against described assets and checks what its owner would see: track
 * values, play state, seeks, callbacks, pixel buffers and audio mixes. A test describes an asset
 * under a URL, opens it, then alternates waiting for the framework's worker with flushing the
 * loader's update queue, because much of the loader's work is finished by a flush. Callbacks write
 * into a shared event record, read together with the player's seek history and the item's audio
 * mix. A description has to be registered before the open that relies on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Modules/Video/AVFoundationMediaLoader.h"
#include "Modules/Video/AVFoundationVideoPlayback.h"
#include "Platform/iOS/System/Uptime.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Target of the loader's callbacks. Each handler casts the untyped pointer straight back to this
// type, so nothing but an Events may be registered with them.
struct Events
{
    int ready = 0;
    int reachedEnd = 0;
    int seekCompleted = 0;
    std::vector<std::string> errors;

    static void OnReady(void* target) { ++static_cast<Events*>(target)->ready; }
    static void OnReachedEnd(void* target) { ++static_cast<Events*>(target)->reachedEnd; }
    static void OnSeekCompleted(void* target) { ++static_cast<Events*>(target)->seekCompleted; }
    static void OnError(void* target, const core::string& message) { static_cast<Events*>(target)->errors.push_back(message.c_str()); }
};

// Names under .invalid are reserved and never resolve; the clip comes from the description
// registered under this exact string.
const char kClipURL[] = "https://example.invalid/clip.mp4";

AVAssetDescription HDClip()
{
    AVAssetDescription description;
    description.width = 1920;
    description.height = 1080;
    description.naturalTimeScale = 600;
    description.duration = 8.0;
    description.nominalFrameRate = 30.0f;
    // Divided by the 30 frames per second this is 0x40000 (262144) per frame, the number the track
    // value test expects as read chunk size.
    description.estimatedDataRate = 30.0f * 0x40000;
    return description;
}

// Gives each test its own owner, event record and loader slot. The slot starts empty, so
// MakeLoader or OpenReady has to run before Frame or Seeks.
class MediaLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HoldUptime();
        AVDescribeAsset(kClipURL, HDClip());
    }
    void TearDown() override
    {
        // The loader goes first, while the asset descriptions still exist. It also has to go
        // before the fixture's own destruction: a derived fixture's playback object is destroyed
        // ahead of this base's members, and the owner still points to it.
        loader.reset();
        AVForgetAssets();
        ReleaseUptime();
    }

    void MakeLoader(bool splitAlpha = false)
    {
        // When a test calls this again, the new loader is built before the old one is destroyed,
        // and the events collected so far are kept.
        loader = std::make_unique<AVFoundationMediaLoader>(&owner, splitAlpha);
        loader->SetErrorCallback(Events::OnError, &events);
        loader->SetReadyCallback(Events::OnReady, &events);
        loader->SetReachedEndCallback(Events::OnReachedEnd, &events);
    }

    // One frame of the owner: the framework's work lands, then the queue is flushed.
    void Frame()
    {
        // Waiting first lets blocks queued by the worker run in this same flush. Work that such a
        // block starts lands a frame later, which is why opening takes several frames.
        AVWaitForWorker();
        loader->UpdateQueueFlush();
    }

    void OpenReady(bool splitAlpha = false)
    {
        MakeLoader(splitAlpha);
        ASSERT_TRUE(loader->OpenWithURL(kClipURL));
        for (int frame = 0; frame < 4 && !loader->IsReady(); ++frame)
            Frame();
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(loader->IsReady());
    }

    // Needs an opened loader, since it dereferences the player. Tests compare two counts, because
    // opening may already have added seeks.
    size_t Seeks() const { return loader->GetPlayer()->SeekHistory().size(); }

    PlayerPriv owner;
    Events events;
    std::unique_ptr<AVFoundationMediaLoader> loader;
};
}

TEST(DivideTime, DividesTheTimescaleAndHandlesZero)
{
    // 300/600 is half a second, and a divisor of 2 leaves a quarter.
    const CMTime half = DivideTime(CMTimeMake(300, 600), 2);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(half), 0.25);
    EXPECT_FALSE(CMTimeIsValid(DivideTime(CMTimeMake(0, 600), 0)));
    EXPECT_TRUE(CMTimeIsPositiveInfinity(DivideTime(CMTimeMake(5, 600), 0)));
    EXPECT_TRUE(CMTimeIsNegativeInfinity(DivideTime(CMTimeMake(-5, 600), 0)));
    EXPECT_TRUE(CMTimeIsPositiveInfinity(DivideTime(kCMTimePositiveInfinity, 0)));
    // The cases above use divisor 0; an invalid time stays invalid under an ordinary divisor too.
    EXPECT_FALSE(CMTimeIsValid(DivideTime(kCMTimeInvalid, 3)));
}

TEST_F(MediaLoaderTest, TrackValuesBeforeAndAfterTheTracksAreRead)
{
    MakeLoader(true);
    // Until the tracks are read the getters give fixed defaults, not values of the clip.
    EXPECT_EQ(loader->GetTimeScale(), 1000000000);
    EXPECT_EQ(loader->GetPixelFormat(), 1);
    EXPECT_EQ(loader->GetWidth(), 0u);
    EXPECT_EQ(loader->GetDuration(), 0.0);
    ASSERT_TRUE(loader->OpenWithURL(kClipURL));
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    ASSERT_TRUE(loader->IsReady());
    // With split alpha the visible picture is half of the stored width, 1920 / 2 = 960, while the
    // height stays whole.
    EXPECT_EQ(loader->GetWidth(), 960u);
    EXPECT_EQ(loader->GetHeight(), 1080u);
    EXPECT_EQ(loader->GetTimeScale(), 600);
    EXPECT_DOUBLE_EQ(loader->GetDuration(), 8.0);
    EXPECT_EQ(loader->GetReadChunkSize(), 0x40000u);
    EXPECT_EQ(loader->GetCompositionRateMultiplier(), 1);
    // The loop above doesn't stop at readiness, so a repeated ready callback in a remaining frame
    // would be counted.
    EXPECT_EQ(events.ready, 1);
}

TEST_F(MediaLoaderTest, PlayBeforeReadinessStartsAtConfigurationAndPauseCancelsIt)
{
    MakeLoader();
    ASSERT_TRUE(loader->OpenWithURL(kClipURL));
    // There is no ready player yet, so this only records a request, which the loader carries out
    // once it is configured.
    loader->Play();
    EXPECT_EQ(loader->GetPlayState(), AVFoundationMediaLoader::kPlayStateRequested);
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_EQ(loader->GetPlayState(), AVFoundationMediaLoader::kPlayStatePlaying);
    EXPECT_EQ(loader->GetPlayer()->Rate(), 1.0f);

    loader->Close();
    ASSERT_TRUE(loader->OpenWithURL(kClipURL));
    loader->Play();
    // Withdraws the pending request: the clip still becomes ready, but stays stopped at rate 0.
    loader->Pause();
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_TRUE(loader->IsReady());
    EXPECT_EQ(loader->GetPlayState(), AVFoundationMediaLoader::kPlayStateStopped);
    EXPECT_EQ(loader->GetPlayer()->Rate(), 0.0f);
}

TEST_F(MediaLoaderTest, UpdateQueueRunsAtFlushesAndNotAfterStopOutput)
{
    MakeLoader();
    std::vector<int> ran;
    // A block added by a running block waits for the next flush, so the first flush yields {1} and
    // the second {1, 2}.
    loader->UpdateQueueAdd([&] {
        ran.push_back(1);
        loader->UpdateQueueAdd([&] { ran.push_back(2); });
    });
    EXPECT_TRUE(ran.empty());
    loader->UpdateQueueFlush();
    EXPECT_EQ(ran, std::vector<int>({ 1 }));
    loader->UpdateQueueFlush();
    EXPECT_EQ(ran, std::vector<int>({ 1, 2 }));

    // Block 3 is queued before termination and block 4 after it; neither may run, so the list
    // stays at {1, 2}.
    loader->UpdateQueueAdd([&] { ran.push_back(3); });
    loader->StopOutput();
    EXPECT_TRUE(loader->IsTerminated());
    loader->UpdateQueueAdd([&] { ran.push_back(4); });
    loader->UpdateQueueFlush();
    EXPECT_EQ(ran, std::vector<int>({ 1, 2 }));
}

TEST_F(MediaLoaderTest, PlaybackRateChoosesTheCompositionMultiplier)
{
    OpenReady();
    loader->Play();
    Frame();
    const size_t seeks = Seeks();
    loader->SetEffectivePlayerRate(1.0f);  // already at 1.0: nothing to do
    EXPECT_EQ(Seeks(), seeks);

    // Rate 3 takes multiplier 4: the 8 second clip is squeezed into 8 / 4 = 2 seconds and the
    // player runs at 3 / 4 = 0.75.
    loader->SetPlaybackRate(3.0f);
    EXPECT_EQ(loader->GetCompositionRateMultiplier(), 4);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(loader->GetComposition()->Duration()), 2.0);
    EXPECT_FLOAT_EQ(loader->GetPlayer()->Rate(), 0.75f);
    Frame();

    // Multiplier 2 gives 1.5 / 2 = 0.75, the same player rate as before, so the composition's
    // length of 8 / 2 = 4 seconds is what shows the change.
    loader->SetPlaybackRate(1.5f);
    EXPECT_EQ(loader->GetCompositionRateMultiplier(), 2);
    EXPECT_FLOAT_EQ(loader->GetPlayer()->Rate(), 0.75f);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(loader->GetComposition()->Duration()), 4.0);
    Frame();

    // The multiplier follows the size of the rate and the player carries the sign: -2 / 2 = -1.
    // The last seek may land up to half a second early but not late.
    loader->SetPlaybackRate(-2.0f);
    EXPECT_EQ(loader->GetCompositionRateMultiplier(), 2);
    EXPECT_FLOAT_EQ(loader->GetPlayer()->Rate(), -1.0f);
    const AVPlayer::SeekRecord last = loader->GetPlayer()->SeekHistory().back();
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(last.toleranceBefore), 0.5);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(last.toleranceAfter), 0.0);
}

TEST_F(MediaLoaderTest, BackslashesAreLoggedOnceAndOpenedAsAFilePath)
{
    // The loader makes the relative path absolute, so the description has to be registered under
    // the resolved file URL to be found.
    const std::string path = std::string(ToAbsolutePath("videos").c_str()) + "/intro.mp4";
    AVDescribeAsset("file://" + path, HDClip());
    MakeLoader();
    // Created before the open so that it catches the warning logged there.
    LogRecorder log;
    ASSERT_TRUE(loader->OpenWithURL("videos\\intro.mp4"));
    EXPECT_EQ(log.WithPrefix("URL passed to VideoPlayer contains '\\'").size(), 1u);
    EXPECT_EQ(loader->GetAssetURL(), "file://" + path);
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_TRUE(loader->IsReady());
}

TEST_F(MediaLoaderTest, OpeningFailuresReachTheErrorCallback)
{
    AVAssetDescription failingTracks = HDClip();
    // 1000 failures outlast the loader's attempts and end in an error, while the 4 of the next
    // clip are overcome within its ten frames.
    failingTracks.tracksLoadFailures = 1000;
    AVDescribeAsset("https://example.invalid/broken.mp4", failingTracks);
    AVAssetDescription recovering = HDClip();
    recovering.tracksLoadFailures = 4;
    AVDescribeAsset("https://example.invalid/slow.mp4", recovering);
    AVAssetDescription noVideo = HDClip();
    noVideo.videoTrackCount = 0;
    AVDescribeAsset("https://example.invalid/audio-only.mp4", noVideo);

    MakeLoader();
    EXPECT_FALSE(loader->OpenWithURL(""));
    // 2 is kLoaderStatusFailed.
    EXPECT_EQ(loader->GetStatus(), 2);

    // The events aren't cleared here, so the single message expected below also shows that the
    // refused open delivered none.
    MakeLoader();
    ASSERT_TRUE(loader->OpenWithURL("https://example.invalid/broken.mp4"));
    for (int frame = 0; frame < 8; ++frame)
        Frame();
    EXPECT_EQ(loader->GetStatus(), 2);
    EXPECT_EQ(events.errors, std::vector<std::string>({ "Player failed to load \"https://example.invalid/broken.mp4\"" }));

    // Assigning in place keeps the record's address, which the existing loader still holds as
    // callback target.
    events = Events();
    MakeLoader();
    ASSERT_TRUE(loader->OpenWithURL("https://example.invalid/slow.mp4"));
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_TRUE(loader->IsReady());
    EXPECT_TRUE(events.errors.empty());

    // Raised on the framework's worker: delivered at the next flush.
    MakeLoader();
    ASSERT_TRUE(loader->OpenWithURL("https://example.invalid/audio-only.mp4"));
    Frame();
    // Only the first half of a frame: the error is now queued, and the list has to stay empty
    // until the explicit flush.
    AVWaitForWorker();
    EXPECT_TRUE(events.errors.empty());
    loader->UpdateQueueFlush();
    EXPECT_EQ(events.errors, std::vector<std::string>({ "No video tracks found in https://example.invalid/audio-only.mp4" }));
    EXPECT_FALSE(loader->IsReady());
}

TEST_F(MediaLoaderTest, InterruptedSeekCallsNoCompletion)
{
    OpenReady();
    AVHoldWorker(true);  // the second seek is asked before the first can finish
    loader->SeekTo(CMTimeMake(2, 1), true, Events::OnSeekCompleted, &events, kCMTimeZero, kCMTimeZero);
    loader->SeekTo(CMTimeMake(3, 1), true, Events::OnSeekCompleted, &events, kCMTimeZero, kCMTimeZero);
    AVHoldWorker(false);
    Frame();
    // Both seeks share one counter, so 1 proves that a single completion arrived, not which seek
    // it belonged to.
    EXPECT_EQ(events.seekCompleted, 1);
}

TEST_F(MediaLoaderTest, LoopingEndSeeksToZeroAndStillReportsTheEnd)
{
    OpenReady();
    loader->SetLoop(true);
    loader->Play();
    Frame();
    const size_t seeks = Seeks();
    // The seek back is made during the notification itself, before any flush; the owner's callback
    // waits for the next frame.
    loader->GetPlayerItem()->PostDidPlayToEnd();
    EXPECT_EQ(Seeks(), seeks + 1);
    EXPECT_EQ(loader->GetPlayer()->SeekHistory().back().time.value, 0);
    EXPECT_EQ(events.reachedEnd, 0);
    Frame();
    EXPECT_EQ(events.reachedEnd, 1);
    EXPECT_EQ(loader->GetPlayState(), AVFoundationMediaLoader::kPlayStatePlaying);

    // Without looping the same notification stops playback, and the end is still reported.
    loader->SetLoop(false);
    loader->GetPlayerItem()->PostDidPlayToEnd();
    Frame();
    EXPECT_EQ(events.reachedEnd, 2);
    EXPECT_EQ(loader->GetPlayState(), AVFoundationMediaLoader::kPlayStateStopped);
}

TEST_F(MediaLoaderTest, FramesComeAsBGRAPixelBuffersOncePerFrameTime)
{
    OpenReady();
    EXPECT_EQ(loader->CopyPixelBufferForItemTime(CMTimeMake(0, 1)) != nullptr, true);
    // The frame for this time was already handed out, so asking again gives null.
    EXPECT_EQ(loader->CopyPixelBufferForItemTime(CMTimeMake(0, 1)), nullptr);
    // At 30 frames per second, one second is frame 30, which is new.
    CVPixelBufferRef frame = loader->CopyPixelBufferForItemTime(CMTimeMake(1, 1));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixelFormat, kCVPixelFormatType_32BGRA);
    EXPECT_EQ(frame->bytes[0], 30);  // frame index 30 at one second
}

namespace
{
// A clip with two audio tracks: track 0 read by scripts through its provider, track 1 direct.
class VideoAudioTest : public MediaLoaderTest
{
protected:
    void OpenWithAudio(uint32_t channels0, double rate0)
    {
        AVAssetDescription clip = HDClip();
        clip.audioTracks = { { channels0, rate0, "en" }, { 1, 44100.0, "" } };
        // Replaces the silent description that SetUp registered under the same URL. This and the
        // track records have to be in place before OpenReady, because audio is configured during
        // opening.
        AVDescribeAsset(kClipURL, clip);
        owner.playback = &playback;
        playback.GetAudioTracks().resize_initialized(2);
        playback.GetAudioTracks()[0].enabled = true;
        playback.GetAudioTracks()[0].providerOnly = true;
        playback.GetAudioTracks()[1].enabled = true;
        OpenReady();
    }

    AVFoundationVideoPlayback playback;
};
}

TEST_F(VideoAudioTest, ClipWithoutAudioInstallsNoMix)
{
    OpenReady();
    EXPECT_EQ(loader->GetNumAudioTracks(), 0u);
    EXPECT_EQ(loader->GetPlayerItem()->AudioMix(), nullptr);
    // Having no audio tracks counts as success, and asking for a track that doesn't exist gives
    // volume 0.
    EXPECT_TRUE(loader->ConfigureAudioOutput());
    EXPECT_EQ(loader->GetDirectAudioVolume(0), 0.0f);
    EXPECT_EQ(loader->GetAudioLanguageCode(0), core::string(""));
}

TEST_F(VideoAudioTest, TappedTrackFeedsItsProviderAndDirectTrackKeepsItsVolume)
{
    OpenWithAudio(2, 48000.0);
    ASSERT_EQ(loader->GetNumAudioTracks(), 2u);
    std::shared_ptr<AVAudioMix> mix = loader->GetPlayerItem()->AudioMix();
    ASSERT_NE(mix, nullptr);
    // Only the tapped track needs an entry; the direct one plays at its default volume of 1
    // without any.
    ASSERT_EQ(mix->inputParameters.size(), 1u);
    EXPECT_NE(mix->inputParameters[0]->audioTapProcessor, nullptr);
    EXPECT_EQ(loader->GetDirectAudioVolume(0), 1.0f);
    EXPECT_EQ(loader->GetDirectAudioVolume(1), 1.0f);
    EXPECT_EQ(loader->GetNumAudioChannels(0), 2u);
    EXPECT_EQ(loader->GetAudioLanguageCode(0), core::string("en"));

    AudioSampleProvider* provider = nullptr;
    // The test holds its own reference from here and gives it back at the end; the playback object
    // releases its own separately.
    ASSERT_TRUE(AudioSampleProvider::Acquire(playback.GetAudioTrackProviderID(0), provider));
    EXPECT_EQ(provider->GetChannelCount(), 2u);
    EXPECT_EQ(provider->GetSampleRate(), 48000u);

    // 1024 frames of 2 channels into a 1000-float buffer: 500 frames, interleaved; silence left.
    loader->GetPlayerItem()->ProcessAudioTaps(500, 1024, { kCMTimeZero, CMTimeMake(1024, 48000) });
    EXPECT_EQ(provider->GetQueuedSamples(), 1000u);
    EXPECT_EQ(mix->inputParameters[0]->lastPlayedBytes, 0u);
    float samples[4] = {};
    provider->ConsumeSampleFrames(samples, 4);
    // A zero-duration range drops what is queued instead of adding to it.
    loader->GetPlayerItem()->ProcessAudioTaps(500, 1024, { kCMTimeZero, CMTimeMake(0, 48000) });
    EXPECT_LE(provider->GetQueuedSamples(), 1000u);

    // Muting the direct track: volume 0 in a new mix without the tap; a volume set while muted waits.
    loader->SetDirectAudioMute(true, 1);
    // Holding this mix keeps it alive, so the pointer comparison below reliably shows that no new
    // mix was installed.
    std::shared_ptr<AVAudioMix> muted = loader->GetPlayerItem()->AudioMix();
    ASSERT_EQ(muted->inputParameters.size(), 1u);
    EXPECT_EQ(muted->inputParameters[0]->audioTapProcessor, nullptr);
    EXPECT_EQ(muted->inputParameters[0]->volume, 0.0f);
    loader->SetDirectAudioVolume(0.25f, 1);
    EXPECT_EQ(loader->GetPlayerItem()->AudioMix(), muted);
    // Unmuting applies the remembered 0.25, not the 1.0 in force before the mute.
    loader->SetDirectAudioMute(false, 1);
    EXPECT_EQ(loader->GetPlayerItem()->AudioMix()->inputParameters[0]->volume, 0.25f);
    provider->Release();
}

TEST_F(VideoAudioTest, TrackWithoutChannelsStaysUnconfiguredButSucceeds)
{
    // SetupAudioTrack accepts 0 channels before it creates a provider, so the ID stays 0 while the
    // item still gets its mix.
    OpenWithAudio(0, 48000.0);
    EXPECT_EQ(playback.GetAudioTrackProviderID(0), 0u);
    ASSERT_NE(loader->GetPlayerItem()->AudioMix(), nullptr);
}
