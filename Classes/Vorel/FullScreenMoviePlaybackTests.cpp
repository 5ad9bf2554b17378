/*
 * Drives both kinds of full-screen playback through a shell launched on a configured host, with
 * the engine replaced by calls that only record pauses. A test starts a playback, runs main
 * run-loop turns by hand, then checks the view tree, the player and the recorded pauses. Because
 * turns run only on request, the state between the engine's pause and the movie's start can be
 * looked at as well. Movies exist only as descriptions registered under their URLs, and the ways
 * to end or resume them (touch, Done, notification, activation) are triggered directly.
 */
#include "Classes/Vorel/FullScreenMoviePlayback.h"

#include <gtest/gtest.h>

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Classes/UI/AppControllerViewHandling.h"
#include "Classes/Testing/TestRenderingAPI.h"
#include "Classes/UI/VorelView.h"
#include "Platform/iOS/Media/AVFoundation.h"
#include "Platform/iOS/Media/AVKit.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Media/MediaPlayer.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/System/Uptime.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
// Portrait 360 x 640 points: a 720 x 1280 movie has the screen's aspect, a 480 x 640 one not.
const char kScreenMovie[] = "file:///movies/screen.mp4";
// 480 / 640 is 0.75, against 360 / 640 = 0.5625 for the screen, so filling the screen would crop
// this movie.
const char kSquarishMovie[] = "file:///movies/squarish.mp4";
// Described with no video track, which is what makes the playback give up on it.
const char kSilentMovie[] = "file:///movies/nothing.mp4";
// Never described, so the movie player has nothing to open under this URL.
const char kMissingMovie[] = "file:///movies/missing.mp4";
const UIColor kBlack { 0.0, 0.0, 0.0, 1.0 };

// The engine's pause state and every pause request the shell made.
struct EngineRecord
{
    // Answers the shell's question whether the engine is paused. Tests also set it by hand to play
    // the part of someone else who paused or resumed.
    bool paused = false;
    // In call order: { 1, 0 } is one pause followed by one resume, so a repeated resume would show
    // as an extra 0.
    std::vector<int> pauses;
};

// At namespace scope because the engine calls that write it are lambdas without captures. SetUp
// clears it before each test.
EngineRecord s_Engine;

// The shell with its game UI up (window, engine view, root controller) on Metal, its engine
// only recording pauses.
class FullScreenMovieTest : public testing::Test
{
protected:
    // The order matters: old state is reset first, then the host and the engine calls are put in
    // place, and only then is the app launched, so that the launch already runs against them.
    void SetUp() override
    {
        HoldUptime();
        ResetAppController();
        ResetApplicationHost();
        ResetHostConfiguration();
        ResetUIKit();
        ClearAssertionReports();
        s_Engine = EngineRecord();
        HostConfiguration& host = GetHostConfiguration();
        host.metalAvailable = true;
        // 1080 x 1920 pixels at scale 3 give the 360 x 640 points the tests count on.
        host.screenWidth = 1080;
        host.screenHeight = 1920;
        host.screenScale = 3.0;
        // Starts from the default calls, so whatever is not replaced below keeps its default
        // behaviour.
        ShellEngineCalls calls = DefaultShellEngineCalls();
        calls.prepareEngineData = [](const char*) {};
        AllowedTestRenderingAPI() = kShellRenderingAPIMetal;
        calls.filterRenderingAPIs = AllowOnlyTestRenderingAPI;
        calls.notifyApplicationFocus = [](int) {};
        calls.prepareEnginePause = [] {};
        calls.prepareEngineResume = [] {};
        calls.resignPauseModeSetting = [] { return 0; };
        calls.isAutorotationRequested = [] { return false; };
        calls.hasOrientationRequest = [] { return false; };
        calls.requestedOrientation = [] { return 1; };
        calls.clearOrientationRequest = [] {};
        calls.isOrientationEnabled = [](int32_t) { return true; };
        // Keeps the flag in step with the latest request, so finish sees a paused engine after
        // initAndPlay and resumes it.
        calls.vorelPause = [](int pause) {
            s_Engine.pauses.push_back(pause);
            s_Engine.paused = pause != 0;
        };
        calls.isEnginePaused = [] { return s_Engine.paused; };
        calls.pollFrameInput = [] {};
        calls.runPlayerLoopFrame = [] {};
        calls.runDeferredUIActions = [] {};
        SetShellEngineCalls(calls);
        SendLaunch(GetAppControllerDelegate());
        ShowGameUI();
        Describe(kScreenMovie, 720, 1280, 1);
        Describe(kSquarishMovie, 480, 640, 1);
        Describe(kSilentMovie, 480, 640, 0);
    }

    // Recorded playbacks are finished while the shell and its views still exist. The queued turns
    // are drained next, so that no leftover work of this test runs in the following one.
    void TearDown() override
    {
        ResetFullScreenMoviePlayback();
        while (RunMainRunLoopTurn())
        {
        }
        AVForgetAssets();
        ResetAppController();
        ResetApplicationHost();
        ResetUIKit();
        ResetHostConfiguration();
        ClearAssertionReports();
        ReleaseUptime();
    }

    static void Describe(const char* url, double width, double height, int32_t videoTracks)
    {
        AVAssetDescription movie;
        movie.width = width;
        movie.height = height;
        movie.duration = 30.0;
        movie.videoTrackCount = videoTracks;
        AVDescribeAsset(url, movie);
    }

    // Waits for the media worker before each turn, so that what it has handed to the main thread
    // is there to be run. Eight turns are enough for the longest chain the tests follow.
    static void RunTurns()
    {
        for (int turn = 0; turn < 8; ++turn)
        {
            AVWaitForWorker();
            RunMainRunLoopTurn();
        }
    }

    // A finger on the middle of the screen.
    static void Touch(UITouchPhase phase)
    {
        // The position is in pixels, half of 1080 x 1920, not in points.
        const UITouch touch = { 7, 540.0f, 960.0f, phase, 1, 0.0 };
        SendTouches(&touch, 1);
    }
};
}

TEST_F(FullScreenMovieTest, MovieControllerStartsATurnLaterAndCancelsAtTouchDown)
{
    std::shared_ptr<MPVideoPlayback> playback = MPVideoPlayback::initAndPlay(kScreenMovie, kBlack, MPMovieControlStyleNone, MPMovieScalingModeAspectFit, true);
    // initAndPlay does not record the playback itself, and IsFullScreenMoviePlaying goes by the
    // record.
    currentMPPlayback() = playback;
    EXPECT_EQ(s_Engine.pauses, std::vector<int> { 1 });
    // The engine is paused at once, but the player is made only in the next turn.
    EXPECT_EQ(playback->player(), nullptr);
    EXPECT_TRUE(IsFullScreenMoviePlaying());

    RunMainRunLoopTurn();
    MPMoviePlayerController* player = playback->player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->View()->Superview(), MainVorelView());
    EXPECT_EQ(player->View()->Frame().size.width, 360.0);
    EXPECT_EQ(player->BackgroundView()->backgroundColor.alpha, 1.0);
    EXPECT_EQ(player->controlStyle, MPMovieControlStyleNone);
    // The single recognizer is the cancelling one, there because cancelOnTouch was passed as true.
    EXPECT_EQ(player->View()->GestureRecognizers().size(), 1u);

    // The touch ends the movie as it goes down, before it lifts.
    Touch(UITouchPhaseBegan);
    EXPECT_EQ(playback->player(), nullptr);
    EXPECT_TRUE(MainVorelView()->Subviews().empty());
    EXPECT_EQ(s_Engine.pauses, (std::vector<int> { 1, 0 }));
    EXPECT_FALSE(IsFullScreenMoviePlaying());
    // Lifting the finger after the movie is gone must not resume the engine a second time.
    Touch(UITouchPhaseEnded);
    EXPECT_EQ(s_Engine.pauses, (std::vector<int> { 1, 0 }));
}

// Each case starts with aspect fit and lets the announcements arrive; they either adjust the
// scaling mode or finish the movie.
TEST_F(FullScreenMovieTest, MovieControllerFollowsWhatTheMovieAnnounces)
{
    struct Case
    {
        const char* url;
        int64_t scalingMode;  // after the announcements
        bool finished;
    } cases[] = {
        { kScreenMovie, MPMovieScalingModeAspectFill, false },  // the screen's aspect: fit becomes fill
        { kSquarishMovie, MPMovieScalingModeAspectFit, false },
        { kSilentMovie, MPMovieScalingModeAspectFit, true },     // no media types
        { "rtsp://movies/live", MPMovieScalingModeAspectFit, true },  // unknown source type
    };
    for (const Case& c : cases)
    {
        // Given a video track and the screen's aspect, so that only the source type can be what
        // ends the stream.
        Describe("rtsp://movies/live", 720, 1280, 1);
        s_Engine = EngineRecord();
        std::shared_ptr<MPVideoPlayback> playback = MPVideoPlayback::initAndPlay(c.url, kBlack, MPMovieControlStyleFullscreen, MPMovieScalingModeAspectFit, false);
        // One turn creates the player even for movies that are about to be rejected, since the
        // announcements come in later turns.
        RunMainRunLoopTurn();
        ASSERT_NE(playback->player(), nullptr) << c.url;
        EXPECT_TRUE(playback->player()->View()->GestureRecognizers().empty()) << c.url;
        RunTurns();
        // Readable after the movie has finished too, because the playback keeps its own copy of
        // the mode apart from the player's.
        EXPECT_EQ(playback->currentScalingMode(), c.scalingMode) << c.url;
        EXPECT_EQ(playback->player() == nullptr, c.finished) << c.url;
        EXPECT_EQ(s_Engine.paused, !c.finished) << c.url;
        if (c.finished)
            continue;
        EXPECT_EQ(playback->player()->scalingMode, c.scalingMode) << c.url;
        // Without cancel-on-touch a touch leaves the movie alone; a route change plays it again.
        Touch(UITouchPhaseBegan);
        Touch(UITouchPhaseEnded);
        ASSERT_NE(playback->player(), nullptr) << c.url;
        NSNotificationCenter::DefaultCenter().PostNotification({ "AVAudioSessionRouteChangeNotification", nullptr, {} });
        EXPECT_EQ(playback->player()->PlaybackState(), MPMoviePlaybackStatePlaying) << c.url;
        // Stands for the movie reaching its end, which has to lead to finish without any touch.
        playback->player()->FinishPlayback();
        EXPECT_EQ(playback->player(), nullptr) << c.url;
        EXPECT_FALSE(s_Engine.paused) << c.url;
    }
}

TEST_F(FullScreenMovieTest, FinishResumesOnlyAStillPausedEngineAndOnlyOnce)
{
    // A movie that cannot be opened shows nothing and keeps the engine paused until finished.
    std::shared_ptr<MPVideoPlayback> missing = MPVideoPlayback::initAndPlay(kMissingMovie, kBlack, 0, MPMovieScalingModeAspectFit, true);
    RunTurns();
    EXPECT_EQ(missing->player(), nullptr);
    EXPECT_TRUE(MainVorelView()->Subviews().empty());
    EXPECT_TRUE(s_Engine.paused);
    // No player exists here, yet finish still has to resume the engine that initAndPlay paused.
    missing->finish();
    EXPECT_EQ(s_Engine.pauses, (std::vector<int> { 1, 0 }));

    // Something else resumed the engine meanwhile: finish leaves it be.
    std::shared_ptr<MPVideoPlayback> playback = MPVideoPlayback::initAndPlay(kScreenMovie, kBlack, 0, MPMovieScalingModeAspectFit, false);
    RunTurns();
    // Clears the flag without recording a call, as if the engine had been resumed elsewhere.
    s_Engine = EngineRecord();
    playback->finish();
    EXPECT_TRUE(s_Engine.pauses.empty());

    // A second finish, or the one the destructor runs, does nothing, even to a paused engine.
    s_Engine.paused = true;
    playback->finish();
    missing->finish();
    // Dropping the reference runs the destructor and so finish once more; the empty list shows
    // that the first finish was remembered.
    playback.reset();
    missing.reset();
    EXPECT_TRUE(s_Engine.pauses.empty());
}

TEST_F(FullScreenMovieTest, PlayerViewControllerIsUnsupportedWithoutItsClass)
{
    GetHostConfiguration().avKitAvailable = false;
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported());
    // The class is looked up once and the result kept, so it must be forgotten before the host's
    // new answer can count.
    ResetFullScreenMoviePlayback();

    GetHostConfiguration().avKitAvailable = true;
    GetHostConfiguration().hasPictureInPicturePlayback = false;
    ASSERT_TRUE(AVKitVideoPlayback::IsSupported());
    // The class now answers the game's orientations and hides the status bar under a movie
    // without controls.
    std::shared_ptr<AVKitVideoPlayback> playback = AVKitVideoPlayback::initAndPlay(kScreenMovie, kBlack, false, AVLayerVideoGravityResizeAspect, false);
    // Recorded so that TearDown finishes it, as this test never ends the movie itself.
    currentAVKitPlayback() = playback;
    RunMainRunLoopTurn();
    AVPlayerViewController* controller = playback->viewController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->allowsPictureInPicturePlayback);  // the system cannot turn it off: no-op
    EXPECT_EQ(controller->SupportedInterfaceOrientations(), RootViewController()->SupportedInterfaceOrientations());
    EXPECT_TRUE(controller->PrefersStatusBarHidden());
    // The controller holds its delegate weakly, so the playback must be kept alive by another
    // reference to hear of the dismissal.
    EXPECT_EQ(controller->transitioningDelegate.lock().get(), playback.get());
}

TEST_F(FullScreenMovieTest, PlayerViewControllerShowsTheReadyMovieAndIgnoresTapsWithoutCancel)
{
    std::shared_ptr<AVKitVideoPlayback> playback = AVKitVideoPlayback::initAndPlay(kScreenMovie, kBlack, true, AVLayerVideoGravityResizeAspect, false);
    currentAVKitPlayback() = playback;
    EXPECT_EQ(s_Engine.pauses, std::vector<int> { 1 });
    EXPECT_EQ(playback->viewController(), nullptr);
    RunMainRunLoopTurn();
    AVPlayerViewController* controller = playback->viewController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->showsPlaybackControls);
    EXPECT_FALSE(controller->allowsPictureInPicturePlayback);
    EXPECT_TRUE(controller->View()->GestureRecognizers().empty());

    // The first turn only makes the controller; the movie becomes ready and is shown in later
    // ones.
    RunTurns();
    ASSERT_TRUE(playback->player()->readyToPlay());
    EXPECT_EQ(TopMostController(), controller);
    EXPECT_EQ(controller->player.get(), playback->player()->player());
    // Aspect was asked for, but 720 / 1280 equals the screen's 0.5625, so filling loses nothing of
    // the picture.
    EXPECT_EQ(controller->videoGravity, AVLayerVideoGravityResizeAspectFill);
    EXPECT_TRUE(playback->player()->isPlaying());

    Touch(UITouchPhaseBegan);
    Touch(UITouchPhaseEnded);
    EXPECT_EQ(TopMostController(), controller);
    EXPECT_TRUE(s_Engine.paused);

    // The player's own Done control dismisses it: the playback finishes and the engine resumes.
    controller->PressDone();
    EXPECT_EQ(playback->viewController(), nullptr);
    EXPECT_FALSE(IsFullScreenMoviePlaying());
    EXPECT_EQ(s_Engine.pauses, (std::vector<int> { 1, 0 }));
    // The dismissal needs further turns before the root controller is on top again, although the
    // playback is already finished.
    RunTurns();
    EXPECT_EQ(TopMostController(), RootViewController());
}

TEST_F(FullScreenMovieTest, PlayerViewControllerCancelsAtTouchDownAndKeepsADifferentAspect)
{
    std::shared_ptr<AVKitVideoPlayback> playback = AVKitVideoPlayback::initAndPlay(kSquarishMovie, kBlack, false, AVLayerVideoGravityResizeAspect, true);
    RunTurns();
    AVPlayerViewController* controller = playback->viewController();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(TopMostController(), controller);
    // 0.75 differs from the screen's 0.5625, so the gravity asked for is kept.
    EXPECT_EQ(controller->videoGravity, AVLayerVideoGravityResizeAspect);

    Touch(UITouchPhaseBegan);
    EXPECT_EQ(playback->viewController(), nullptr);
    EXPECT_EQ(playback->player(), nullptr);
    EXPECT_EQ(s_Engine.pauses, (std::vector<int> { 1, 0 }));
    Touch(UITouchPhaseEnded);
    RunTurns();
    EXPECT_EQ(TopMostController(), RootViewController());
}

TEST_F(FullScreenMovieTest, BecomingActiveResumesAMovieTheSystemPaused)
{
    std::shared_ptr<AVKitVideoPlayback> playback = AVKitVideoPlayback::initAndPlay(kScreenMovie, kBlack, true, AVLayerVideoGravityResizeAspect, false);
    // Becoming active and ResumeFullScreenMovie both find the movie through this record.
    currentAVKitPlayback() = playback;
    RunTurns();
    ASSERT_TRUE(playback->player()->isPlaying());

    SendResignActive();
    playback->player()->pause();  // the system pauses the movie in the background
    SendBecomeActive();
    EXPECT_TRUE(playback->player()->isPlaying());
    EXPECT_TRUE(s_Engine.paused);  // the movie keeps the engine paused
    // Still the single pause from the start: going inactive and active again added neither a
    // resume nor a second pause.
    EXPECT_EQ(s_Engine.pauses, std::vector<int> { 1 });

    // The same resume without a change of activity, called directly.
    playback->player()->pause();
    ResumeFullScreenMovie();
    EXPECT_TRUE(playback->player()->isPlaying());
}
