#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/UI/VorelViewControllerBase.h"
#include "Classes/Vorel/VideoPlayer.h"
#include "Platform/iOS/UIKit/UIGestureRecognizer.h"
#include "Platform/iOS/UIKit/UIView.h"

class AVPlayerViewController;
class MPMoviePlayerController;

// Full-screen movies over the engine view. Either playback pauses the engine when it is made,
// starts its movie one run-loop turn later and resumes the engine in finish (run by the end of
// the movie, an error, a cancelling touch, a dismissal or the destructor) when it is still
// paused. Main thread only.

// Recognised at touch-down, so a touch ends a movie at once rather than when it lifts.
class UICancelGestureRecognizer : public UITapGestureRecognizer
{
public:
    using UITapGestureRecognizer::UITapGestureRecognizer;
    void TouchesBegan(const UITouch& touch, const UIEvent& event) override;
};

// Over the media player's movie player controller.
class MPVideoPlayback : public UIGestureRecognizerDelegate, public std::enable_shared_from_this<MPVideoPlayback>
{
public:
    // controlMode and scalingMode are the movie player's control style and scaling mode.
    static std::shared_ptr<MPVideoPlayback> initAndPlay(const std::string& url, const UIColor& bgColor, int64_t controlMode, int64_t scalingMode, bool cancelOnTouch);
    ~MPVideoPlayback() override;

    MPVideoPlayback(const MPVideoPlayback&) = delete;
    MPVideoPlayback& operator=(const MPVideoPlayback&) = delete;

    // Nothing is shown when the movie player cannot open the URL; the engine stays paused.
    void actuallyStartTheMovie(const std::string& url);
    void moviePlayBackDidFinish();
    void moviePlayBackSourceTypeAvailable();
    void moviePlayBackMediaTypesAvailable();
    void moviePlayBackNaturalSizeAvailable();
    void audioRouteChanged();
    void viewDidLayoutSubviews();
    void handleTap(UIGestureRecognizer* recognizer);
    // Later calls find nothing to do.
    void finish();

    MPMoviePlayerController* player() const { return moviePlayer.get(); }
    int64_t currentScalingMode() const { return scalingMode; }

private:
    MPVideoPlayback() = default;
    void observe(const char* name, void (MPVideoPlayback::*handler)(), bool fromMoviePlayer);

    std::shared_ptr<MPMoviePlayerController> moviePlayer;
    UIColor bgColor;
    int64_t controlMode = 0;
    int64_t scalingMode = 0;
    bool cancelOnTouch = false;

    std::recursive_mutex lock;
    bool finished = false;
    std::vector<uint64_t> observers;
    VorelViewControllerListener layoutListener;
};

// Over the player view controller, which the platform may lack, fed by a VideoPlayer.
class AVKitVideoPlayback : public VideoPlayerDelegate,
                           public UIGestureRecognizerDelegate,
                           public UIViewControllerTransitioningDelegate,
                           public std::enable_shared_from_this<AVKitVideoPlayback>
{
public:
    // Once: finds the player view controller class by its framework's path and fits its
    // orientations and status bar to the game's.
    static void initialize();
    static bool IsSupported();
    static std::shared_ptr<AVKitVideoPlayback> initAndPlay(const std::string& url, const UIColor& bgColor, bool showControls, const std::string& videoGravity, bool cancelOnTouch);
    ~AVKitVideoPlayback() override;

    AVKitVideoPlayback(const AVKitVideoPlayback&) = delete;
    AVKitVideoPlayback& operator=(const AVKitVideoPlayback&) = delete;

    void actuallyStartTheMovie(const std::string& url);
    void handleTap(UIGestureRecognizer* recognizer);
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
    void onPlayerError(const NSError* error) override;
    // Plays again a movie the system paused.
    void onPlayerTryResume();
    UIViewControllerAnimatedTransitioning* AnimationControllerForDismissedController(UIViewController* dismissed) override;
    // Later calls find nothing to do.
    void finish();

    bool showsPlaybackControls() const { return showControls; }
    AVPlayerViewController* viewController() const { return videoViewController.get(); }
    VideoPlayer* player() const { return videoPlayer.get(); }

private:
    AVKitVideoPlayback() = default;

    std::shared_ptr<AVPlayerViewController> videoViewController;
    std::shared_ptr<VideoPlayer> videoPlayer;
    UIColor bgColor;
    std::string videoGravity;
    bool showControls = false;
    bool cancelOnTouch = false;

    std::recursive_mutex lock;
    bool finished = false;
};

// The playbacks in progress: whoever starts a movie records it here; finish clears its own.
std::shared_ptr<MPVideoPlayback>& currentMPPlayback();
std::shared_ptr<AVKitVideoPlayback>& currentAVKitPlayback();

// For the application controller as it becomes active again.
bool IsFullScreenMoviePlaying();
void ResumeFullScreenMovie();

// Finishes the recorded playbacks and forgets the player view controller class, for tests.
void ResetFullScreenMoviePlayback();
