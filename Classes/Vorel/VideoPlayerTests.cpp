/*
 * Tests the video player against simulated media: the assets are described in code, time moves
 * only when a test advances it, and the main queue runs only when a test turns it. The fixture
 * selects Metal, describes one clip under a file and a remote address, and attaches a delegate
 * that counts its calls. LoadReady drives the asynchronous load to its end, after which the tests
 * play, seek and fetch frames. The scaling test needs none of this and runs without the fixture.
 */
#include <gtest/gtest.h>

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Classes/Testing/TestRenderingAPI.h"
#include "Classes/Vorel/VideoPlayer.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/System/Uptime.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
const char kFileClip[] = "file:///movies/intro.mp4";
const char kRemoteClip[] = "https://example.invalid/intro.mp4";

// Counts calls instead of noting that they happened, so a test can tell one ready report from two.
struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0;
    int finished = 0;
    int errors = 0;
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const NSError*) override { ++errors; }
};

// Metal chosen at launch, so frame textures are stand-in Metal textures whose bytes can be read.
class VideoPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Holding the uptime makes the player's clock stand still between calls of
        // AdvanceHeldUptime, so frame numbers are exact.
        HoldUptime();
        ResetAppController();
        ResetMainRunLoop();
        GetHostConfiguration().metalAvailable = true;
        ShellEngineCalls calls = DefaultShellEngineCalls();
        AllowedTestRenderingAPI() = kShellRenderingAPIMetal;
        // The filter has to be installed before SelectRenderingAPI runs, as it decides which API
        // can be chosen.
        calls.filterRenderingAPIs = AllowOnlyTestRenderingAPI;
        SetShellEngineCalls(calls);
        SelectRenderingAPI();
        // The tests rely on these values: width 4, 10 seconds and a single audio track. Both
        // addresses get the same clip, so only the URL scheme sets them apart.
        AVAssetDescription clip;
        clip.width = 4;
        clip.height = 2;
        clip.duration = 10.0;
        clip.nominalFrameRate = 30.0f;
        clip.audioTracks.push_back({});
        AVDescribeAsset(kFileClip, clip);
        AVDescribeAsset(kRemoteClip, clip);
        player.delegate = delegate;
    }

    void TearDown() override
    {
        // The player is a fixture member and outlives TearDown, so it is unloaded by hand while
        // the assets and the run loop it uses are still set up.
        player.unloadPlayer();
        AVForgetAssets();
        ResetMainRunLoop();
        ResetAppController();
        ResetHostConfiguration();
        ReleaseUptime();
    }

    // A failed ASSERT here ends only this helper; the calling test still goes on.
    void LoadReady(const char* url)
    {
        ASSERT_TRUE(player.loadVideo(url));
        // Loading takes several trips between the worker and the main queue: first the keys, then
        // the observations set up by prepareAsset. Each round lets the worker finish and then
        // empties the main queue; the limit of four keeps a load that never gets ready from
        // hanging the test.
        for (int step = 0; step < 4 && !player.readyToPlay(); ++step)
        {
            AVWaitForWorker();
            while (RunMainRunLoopTurn())
            {
            }
        }
        ASSERT_TRUE(player.readyToPlay());
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    VideoPlayer player;
};
}

TEST_F(VideoPlayerTest, ReadyOnceAfterItemStatusAndCurrentItem)
{
    EXPECT_FALSE(player.readyToPlay());
    // Before loading, playing is refused instead of failing on the player that doesn't exist yet.
    EXPECT_FALSE(player.playVideoPlayer());
    LoadReady(kFileClip);
    EXPECT_EQ(delegate->ready, 1);
    EXPECT_EQ(player.videoSize().width, 4.0);
    EXPECT_FLOAT_EQ(player.durationSeconds(), 10.0f);
    EXPECT_TRUE(player.playVideoPlayer());
    EXPECT_TRUE(player.isPlaying());
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.setAudioVolume(0.5f));
    // One entry, because the clip has one audio track.
    EXPECT_EQ(player.player()->CurrentItem()->AudioMix()->inputParameters.size(), 1u);
    EXPECT_FLOAT_EQ(player.player()->CurrentItem()->AudioMix()->inputParameters[0]->volume, 0.5f);
}

// The item's status and the player's current item arrive as separate main-queue hops, in either
// order: the player is ready only once it has both, and says so once.
TEST_F(VideoPlayerTest, ReadyOnlyOnceBothStatusAndCurrentItemArrivedInEitherOrder)
{
    for (const bool statusFirst : { true, false })
    {
        VideoPlayer fresh;
        std::shared_ptr<RecordingDelegate> heard = std::make_shared<RecordingDelegate>();
        fresh.delegate = heard;
        // Calling prepareAsset directly skips the key loading. The hops it causes stay queued
        // until the main loop is turned below, so the test alone decides which fact comes first.
        fresh.prepareAsset(AVURLAsset::Create(kFileClip, false), { "tracks", "playable" });
        if (statusFirst)
            fresh.observeItemStatus(AVPlayerItemStatusReadyToPlay);
        else
            fresh.observeCurrentItem(true);
        // One fact alone must neither make the player ready nor reach the delegate.
        EXPECT_FALSE(fresh.readyToPlay()) << statusFirst;
        EXPECT_EQ(heard->ready, 0) << statusFirst;
        if (statusFirst)
            fresh.observeCurrentItem(true);
        else
            fresh.observeItemStatus(AVPlayerItemStatusReadyToPlay);
        EXPECT_TRUE(fresh.readyToPlay()) << statusFirst;
        // The framework's own hops arrive later and repeat both facts.
        AVWaitForWorker();
        while (RunMainRunLoopTurn())
        {
        }
        // A further ready status after the framework's own must not be announced again either.
        fresh.observeItemStatus(AVPlayerItemStatusReadyToPlay);
        EXPECT_EQ(heard->ready, 1) << statusFirst;
        fresh.unloadPlayer();
    }
}

TEST_F(VideoPlayerTest, TextureCacheFailureIsPrintedAndFramesAreZero)
{
    LoadReady(kFileClip);
    // Only the next creation fails, and that is the one made by playToTexture.
    CVTextureCacheFailNextCreation(kCVReturnAllocationFailed);
    testing::internal::CaptureStdout();
    // Still true: starting depends on the reader, not on the texture cache.
    EXPECT_TRUE(player.playToTexture());
    AdvanceHeldUptime(0.5);
    EXPECT_EQ(player.curFrameTexture(), 0u);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error at CVOpenGLESTextureCacheCreate: -6662\n"), std::string::npos) << printed;
    // A later frame is 0 as well, since the cache isn't made anew for each frame.
    AdvanceHeldUptime(0.5);
    EXPECT_EQ(player.curFrameTexture(), 0u);
}

TEST_F(VideoPlayerTest, NonFileURLPlaysToAViewButNotToATexture)
{
    LoadReady(kRemoteClip);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(player.playToTexture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareReader]Error: non-file url. no video to texture.\n");
    EXPECT_EQ(delegate->errors, 1);
    VideoPlayerView view;
    // The refused texture playback leaves the player ready, so the same movie can still go to a
    // view.
    EXPECT_TRUE(player.playToView(&view));
    EXPECT_EQ(view.player.get(), player.player());
}

TEST_F(VideoPlayerTest, FrameTextureFollowsThePlayerTime)
{
    LoadReady(kFileClip);
    ASSERT_TRUE(player.playToTexture());
    // The time has to move first; at an unchanged time no sample is read.
    AdvanceHeldUptime(0.5);
    const uint64_t handle = player.curFrameTexture();
    ASSERT_NE(handle, 0u);
    // The handle alone might hide needless decoding, so the count of samples read is compared too.
    const int32_t read = player.readerOutput()->SamplesRead();
    EXPECT_EQ(player.curFrameTexture(), handle);  // same time: same texture, nothing read
    EXPECT_EQ(player.readerOutput()->SamplesRead(), read);

    // The frame shown is the first after the player's time; its pixels carry its index.
    const MTLTexture* texture = reinterpret_cast<const MTLTexture*>(handle);
    uint8_t pixel[4] = {};
    // A row is 4 pixels of 4 bytes, hence 16; only the first pixel is fetched.
    texture->GetBytes(pixel, 16, 0, 0, 1, 1);
    // The index counts from 0, so the last of n samples read has index n - 1.
    EXPECT_EQ(pixel[0], read - 1);
    EXPECT_EQ(player.videoSize().width, 4.0);

    // After a route change, a paused texture player starts again at the next frame request.
    player.pause();
    // The flag this sets stays set for the rest of the process, so tests that run later see it as
    // well.
    NSNotificationCenter::DefaultCenter().PostNotification({ "AVAudioSessionRouteChangeNotification", nullptr, {} });
    EXPECT_TRUE(VideoPlayerRouteChangeSeen());
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(VideoPlayerTest, SeekLandsOnWholeSecondsAndInvalidDurationIsZero)
{
    LoadReady(kFileClip);
    // 2.7 seconds is expected as 2/1, the fraction being dropped.
    player.seekTo(2.7f);
    const AVPlayer::SeekRecord seek = player.player()->SeekHistory().back();
    EXPECT_EQ(seek.time.value, 2);
    EXPECT_EQ(seek.time.timescale, 1);
    // Unloading puts the duration back to zero, the same as in a player that never loaded
    // anything.
    player.unloadPlayer();
    EXPECT_EQ(player.durationSeconds(), 0.0f);
    VideoPlayer fresh;
    EXPECT_EQ(fresh.durationSeconds(), 0.0f);
}

// The second case is the narrow one: 1334x750 isn't quite 16:9, but rounding up absorbs the
// difference of less than a pixel. On 1136x640 the 1920 grows to about 1923, which rounding can't
// hide.
TEST(VideoPlayerScaling, AspectFillOnlyWhenTheAspectsAgree)
{
    struct Case
    {
        CGSize video, screen;
        bool fill;
    } cases[] = {
        { { 1280, 720 }, { 1920, 1080 }, true },
        { { 1280, 720 }, { 1334, 750 }, true },
        { { 1920, 1080 }, { 1136, 640 }, false },
        { { 640, 480 }, { 1136, 640 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPlayer::CheckScalingModeAspectFill(c.video, c.screen), c.fill) << c.video.width << "x" << c.video.height << " on " << c.screen.width;
}
