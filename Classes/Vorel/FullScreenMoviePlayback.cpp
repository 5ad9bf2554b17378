/*
 * Plays a movie over the engine's view while the engine is paused, through one of two playback
 * classes with the same life cycle. Starting one pauses the engine and queues the real start for a
 * later run-loop turn; the movie's end, an error, a tap or the destructor leads to finish(), which
 * takes the player down, empties the current slot and resumes the engine. The queued start and the
 * notification handlers hold the playback weakly, so the caller must keep the returned pointer,
 * normally in the slot. The plain functions at the end work on these slots.
 */
#include "Classes/Vorel/FullScreenMoviePlayback.h"

#include "Classes/AppController.h"
#include "Classes/UI/AppControllerViewHandling.h"
#include "Classes/UI/VorelView.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/Media/AVKit.h"
#include "Platform/iOS/Media/MediaPlayer.h"
#include "Platform/iOS/UIKit/UIViewController.h"

namespace
{
const char kFrameworkPath[] = "/System/Library/Frameworks/AVKit.framework";
// Posted by the audio session and not by the movie player, so its observer does not check the
// sender.
const char kRouteChangeNotification[] = "AVAudioSessionRouteChangeNotification";

// The flag is kept apart from the pointer so that a failed load is remembered: initialized with a
// null class means AVKit is not available.
struct PlayerViewControllerState
{
    bool initialized = false;
    AVPlayerViewControllerClass* playerViewControllerClass = nullptr;
};

PlayerViewControllerState s_PlayerClass;

// The engine view's bounds, in which the movies are shown.
CGRect RootViewBounds()
{
    // Without an engine view the rectangle is empty, so callers need no check of their own.
    UIView* root = MainVorelView();
    return root != nullptr ? root->Bounds() : CGRect {};
}

// Asks first, so an engine that something else has already resumed is not resumed again.
void ResumeEngineIfPaused()
{
    if (GetShellEngineCalls().isEnginePaused())
        GetShellEngineCalls().vorelPause(0);
}

// The movie starts one run-loop turn after the playback is made, unless it is gone by then.
template<class Playback>
void ScheduleStart(const std::shared_ptr<Playback>& playback, const std::string& url)
{
    // Held weakly, so a waiting start does not keep a dropped playback alive. The url is copied
    // into the lambda because the caller's string may be gone by then.
    std::weak_ptr<Playback> weak = playback;
    // Even a delay of 0 goes through the run loop, which lets the caller store the playback in its
    // slot before the movie starts.
    PerformAfterDelay([weak, url] {
        if (std::shared_ptr<Playback> living = weak.lock())
            living->actuallyStartTheMovie(url);
    }, 0.0);
}

// A touch on view reaches the playback's handleTap at touch-down; the playback is also the
// recogniser's delegate.
template<class Playback>
void AddCancelRecognizer(const std::shared_ptr<Playback>& playback, UIView& view)
{
    // The view owns the recogniser and the playback owns the view's player, so a strong reference
    // here would form a cycle.
    std::weak_ptr<Playback> weak = playback;
    std::shared_ptr<UICancelGestureRecognizer> recognizer = std::make_shared<UICancelGestureRecognizer>([weak](UIGestureRecognizer* tapped) {
        if (std::shared_ptr<Playback> living = weak.lock())
            living->handleTap(tapped);
    });
    recognizer->delegate = playback;
    view.AddGestureRecognizer(recognizer);
}
}

// Ends at touch-down without waiting for the finger to lift; handleTap acts only on the ended
// state.
void UICancelGestureRecognizer::TouchesBegan(const UITouch&, const UIEvent&)
{
    SetState(UIGestureRecognizerStateEnded);
}

// ----- movie player controller --------------------------------------------------------------

std::shared_ptr<MPVideoPlayback> MPVideoPlayback::initAndPlay(const std::string& url, const UIColor& bgColor, int64_t controlMode, int64_t scalingMode, bool cancelOnTouch)
{
    // Pauses at once, not at the delayed start, so the engine does not run on during the turn
    // between. finish() is the counterpart.
    GetShellEngineCalls().vorelPause(1);
    std::shared_ptr<MPVideoPlayback> playback(new MPVideoPlayback());
    playback->bgColor = bgColor;
    playback->controlMode = controlMode;
    playback->scalingMode = scalingMode;
    playback->cancelOnTouch = cancelOnTouch;
    std::weak_ptr<MPVideoPlayback> weak = playback;
    playback->layoutListener.viewDidLayoutSubviews = [weak](const NSNotification&) {
        if (std::shared_ptr<MPVideoPlayback> living = weak.lock())
            living->viewDidLayoutSubviews();
    };
    // Registered by address, so the listener has to be removed in finish() before the playback's
    // memory goes.
    AddViewControllerListener(&playback->layoutListener);
    ScheduleStart(playback, url);
    return playback;
}

// Covers a playback that is dropped without being finished; after an earlier finish() the call
// returns at once.
MPVideoPlayback::~MPVideoPlayback()
{
    finish();
}

void MPVideoPlayback::observe(const char* name, void (MPVideoPlayback::*handler)(), bool fromMoviePlayer)
{
    std::weak_ptr<MPVideoPlayback> weak = weak_from_this();
    // Used only for comparing addresses and never followed, so it may outlive the player.
    const void* sender = fromMoviePlayer ? moviePlayer.get() : nullptr;
    observers.push_back(NSNotificationCenter::DefaultCenter().AddObserver(name, [weak, handler, sender](const NSNotification& notification) {
        // The strong reference lasts through the handler, which may finish the playback and clear
        // the slot that owned it.
        std::shared_ptr<MPVideoPlayback> living = weak.lock();
        // Other movie players post the same names, so a notification must come from this one; a
        // null sender accepts any source.
        if (living != nullptr && (sender == nullptr || notification.object == sender))
            ((*living).*handler)();
    }));
}

void MPVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    // The playback may have been finished while the start was waiting in the run loop.
    if (finished)
        return;
    moviePlayer = MPMoviePlayerController::WithContentURL(url);
    if (moviePlayer == nullptr)
        return;
    moviePlayer->BackgroundView()->backgroundColor = bgColor;
    moviePlayer->PrepareToPlay();
    moviePlayer->controlStyle = controlMode;
    moviePlayer->scalingMode = scalingMode;

    // Reaching the end and leaving full screen share one handler; whichever comes first finishes
    // the playback and removes the observers.
    observe(MPMoviePlayerPlaybackDidFinishNotification, &MPVideoPlayback::moviePlayBackDidFinish, true);
    observe(MPMoviePlayerDidExitFullscreenNotification, &MPVideoPlayback::moviePlayBackDidFinish, true);
    observe(MPMovieSourceTypeAvailableNotification, &MPVideoPlayback::moviePlayBackSourceTypeAvailable, true);
    observe(MPMovieMediaTypesAvailableNotification, &MPVideoPlayback::moviePlayBackMediaTypesAvailable, true);
    observe(MPMovieNaturalSizeAvailableNotification, &MPVideoPlayback::moviePlayBackNaturalSizeAvailable, true);
    observe(kRouteChangeNotification, &MPVideoPlayback::audioRouteChanged, false);

    moviePlayer->View()->SetFrame(RootViewBounds());
    // The recogniser exists only when touches cancel, which is why handleTap of this class does
    // not test the flag.
    if (cancelOnTouch)
        AddCancelRecognizer(shared_from_this(), *moviePlayer->View());
    if (UIView* root = MainVorelView())
        root->AddSubview(moviePlayer->View());
}

void MPVideoPlayback::moviePlayBackDidFinish()
{
    finish();
}

// A source type that is still unknown once it has been reported means the content can't be played,
// so the movie ends and the engine resumes.
void MPVideoPlayback::moviePlayBackSourceTypeAvailable()
{
    if (moviePlayer != nullptr && moviePlayer->MovieSourceType() == MPMovieSourceTypeUnknown)
        finish();
}

// An empty mask means the movie has neither a video nor an audio track.
void MPVideoPlayback::moviePlayBackMediaTypesAvailable()
{
    if (moviePlayer != nullptr && moviePlayer->MovieMediaTypes() == MPMovieMediaTypeMaskNone)
        finish();
}

void MPVideoPlayback::moviePlayBackNaturalSizeAvailable()
{
    if (moviePlayer == nullptr)
        return;
    // The natural size is known only from this notification on. Only aspect fit gives way to
    // aspect fill; any other mode the caller chose is kept.
    if (VideoPlayer::CheckScalingModeAspectFill(moviePlayer->NaturalSize(), RootViewBounds().size) && scalingMode == MPMovieScalingModeAspectFit)
    {
        scalingMode = MPMovieScalingModeAspectFill;
        moviePlayer->scalingMode = scalingMode;
    }
}

// iOS pauses playback when, for example, headphones are pulled out; this starts it again.
void MPVideoPlayback::audioRouteChanged()
{
    if (moviePlayer != nullptr)
        moviePlayer->Play();
}

// The movie's frame was set by hand, so it has to follow the engine view after a rotation. The
// listener is active before the delayed start, hence the null check.
void MPVideoPlayback::viewDidLayoutSubviews()
{
    if (moviePlayer != nullptr)
        moviePlayer->View()->SetFrame(RootViewBounds());
}

void MPVideoPlayback::handleTap(UIGestureRecognizer* recognizer)
{
    if (recognizer != nullptr && recognizer->State() == UIGestureRecognizerStateEnded)
        finish();
}

// Ends the playback once, whichever path comes first. The lock is recursive because a step below
// can lead back here on the same thread.
void MPVideoPlayback::finish()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (finished)
        return;
    // Set before the teardown, so a nested call returns at once.
    finished = true;
    // Clearing the slot may drop the last reference to this playback.
    std::shared_ptr<MPVideoPlayback> kept = weak_from_this().lock();
    // The observers go before the player is stopped, since stopping can post the very
    // notifications they listen for.
    for (uint64_t token : observers)
        NSNotificationCenter::DefaultCenter().RemoveObserver(token);
    observers.clear();
    if (moviePlayer != nullptr)
    {
        moviePlayer->View()->RemoveFromSuperview();
        moviePlayer->Pause();
        moviePlayer->Stop();
        moviePlayer.reset();
    }
    RemoveViewControllerListener(&layoutListener);
    // The slot may already hold a newer movie, which must stay; it is cleared only while it holds
    // this one.
    if (currentMPPlayback().get() == this)
        currentMPPlayback().reset();
    // Comes last, when the player is gone and this playback has left its slot.
    ResumeEngineIfPaused();
}

// ----- player view controller ---------------------------------------------------------------

void AVKitVideoPlayback::initialize()
{
    // The class is changed only once per process; a second pass would wrap the replaced functions
    // around themselves.
    if (s_PlayerClass.initialized)
        return;
    // Set before the load, so a failed load is not tried again at each call.
    s_PlayerClass.initialized = true;
    AVPlayerViewControllerClass* playerClass = LoadAVKitClass(kFrameworkPath, "AVPlayerViewController");
    s_PlayerClass.playerViewControllerClass = playerClass;
    if (playerClass == nullptr)
        return;
    // A class without this setter gets an empty one, which lets the start call it without a check.
    if (!playerClass->setAllowsPictureInPicturePlayback)
        playerClass->setAllowsPictureInPicturePlayback = [](AVPlayerViewController&, bool) {};
    // The class's own function is captured before it is replaced and remains the fallback. The
    // movie otherwise follows the root controller, so it does not turn to an orientation the game
    // has ruled out.
    playerClass->supportedInterfaceOrientations = [own = playerClass->supportedInterfaceOrientations](AVPlayerViewController& controller) {
        UIViewController* root = RootViewController();
        return root != nullptr ? root->SupportedInterfaceOrientations() : own(controller);
    };
    // While a playback is current, the status bar shows together with the playback controls.
    // Without one the root controller decides, and the class's own answer comes last.
    playerClass->prefersStatusBarHidden = [own = playerClass->prefersStatusBarHidden](AVPlayerViewController& controller) {
        if (const std::shared_ptr<AVKitVideoPlayback>& playing = currentAVKitPlayback())
            return !playing->showsPlaybackControls();
        UIViewController* root = RootViewController();
        return root != nullptr ? root->PrefersStatusBarHidden() : own(controller);
    };
}

// Asking has a side effect: the first call loads the framework and adapts the class.
bool AVKitVideoPlayback::IsSupported()
{
    initialize();
    return s_PlayerClass.playerViewControllerClass != nullptr;
}

std::shared_ptr<AVKitVideoPlayback> AVKitVideoPlayback::initAndPlay(const std::string& url, const UIColor& bgColor, bool showControls, const std::string& videoGravity, bool cancelOnTouch)
{
    // Needed even if the caller never asked IsSupported(), because the delayed start uses the
    // stored class without loading it.
    initialize();
    GetShellEngineCalls().vorelPause(1);
    std::shared_ptr<AVKitVideoPlayback> playback(new AVKitVideoPlayback());
    playback->bgColor = bgColor;
    playback->showControls = showControls;
    playback->videoGravity = videoGravity;
    playback->cancelOnTouch = cancelOnTouch;
    ScheduleStart(playback, url);
    return playback;
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    finish();
}

void AVKitVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    AVPlayerViewControllerClass* playerClass = s_PlayerClass.playerViewControllerClass;
    if (finished || playerClass == nullptr)
        return;
    videoViewController = playerClass->create();
    videoViewController->showsPlaybackControls = showControls;
    videoViewController->View()->backgroundColor = bgColor;
    videoViewController->videoGravity = videoGravity;
    // Makes UIKit tell the playback about a dismissal, which is how closing the movie through the
    // player's own controls is noticed. The reference is weak because the playback owns the
    // controller.
    videoViewController->transitioningDelegate = weak_from_this();
    playerClass->setAllowsPictureInPicturePlayback(*videoViewController, false);
    if (cancelOnTouch)
        AddCancelRecognizer(shared_from_this(), *videoViewController->View());
    videoPlayer = std::make_shared<VideoPlayer>();
    // The player does not own its delegate: this playback owns the player and outlives it.
    videoPlayer->delegate = std::shared_ptr<VideoPlayerDelegate>(std::shared_ptr<void>(), static_cast<VideoPlayerDelegate*>(this));
    // Nothing is on screen yet: onPlayerReady presents the controller once the video has loaded.
    videoPlayer->loadVideo(url);
}

void AVKitVideoPlayback::onPlayerReady()
{
    if (videoViewController == nullptr || videoPlayer == nullptr)
        return;
    videoViewController->player = videoPlayer->sharedPlayer();
    // The video's size is known only now. As with the other player, only plain aspect fit is
    // changed to fill.
    if (VideoPlayer::CheckScalingModeAspectFill(videoPlayer->videoSize(), RootViewBounds().size) && videoViewController->videoGravity == AVLayerVideoGravityResizeAspect)
        videoViewController->videoGravity = AVLayerVideoGravityResizeAspectFill;
    videoPlayer->playVideoPlayer();
    UIViewController* top = TopMostController();
    // Readiness can be reported again, so a controller that is already on top or on its way there
    // is not presented twice.
    if (top != nullptr && top != videoViewController.get() && !videoViewController->IsBeingPresented())
        top->PresentViewController(videoViewController, false, nullptr);
}

void AVKitVideoPlayback::onPlayerDidFinishPlayingVideo()
{
    finish();
}

// Treated like the normal end: the error's details are dropped and the engine resumes.
void AVKitVideoPlayback::onPlayerError(const NSError*)
{
    finish();
}

// Does nothing before the delayed start has made a player, or while the movie is running.
void AVKitVideoPlayback::onPlayerTryResume()
{
    if (videoPlayer != nullptr && !videoPlayer->isPlaying())
        videoPlayer->resume();
}

// UIKit asks for an animation when a controller is about to be dismissed, and the question serves
// here as the closing signal. Returning null keeps the standard transition.
UIViewControllerAnimatedTransitioning* AVKitVideoPlayback::AnimationControllerForDismissedController(UIViewController* dismissed)
{
    if (dismissed != nullptr && dismissed == videoViewController.get())
        finish();
    return nullptr;
}

void AVKitVideoPlayback::handleTap(UIGestureRecognizer* recognizer)
{
    if (cancelOnTouch && recognizer != nullptr && recognizer->State() == UIGestureRecognizerStateEnded)
        finish();
}

// Follows the same pattern as the other class. Dismissing the controller can ask for its
// animation, which calls finish() again on this thread; the recursive lock lets that call in and
// the flag ends it.
void AVKitVideoPlayback::finish()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (finished)
        return;
    finished = true;
    // Clearing the slot may drop the last reference to this playback.
    std::shared_ptr<AVKitVideoPlayback> kept = weak_from_this().lock();
    // Dismissed only while on top, because UIKit would otherwise dismiss whatever this controller
    // has presented; one already being dismissed is left to complete.
    if (videoViewController != nullptr && TopMostController() == videoViewController.get() && !videoViewController->IsBeingDismissed())
        videoViewController->DismissViewController(false, nullptr);
    // The player may be inside the callback that finishes; it touches nothing after calling it.
    if (videoPlayer != nullptr)
        videoPlayer->unloadPlayer();
    videoPlayer.reset();
    videoViewController.reset();
    // A newer playback in the slot is left alone.
    if (currentAVKitPlayback().get() == this)
        currentAVKitPlayback().reset();
    ResumeEngineIfPaused();
}

// ----- plain functions ----------------------------------------------------------------------

std::shared_ptr<MPVideoPlayback>& currentMPPlayback()
{
    // Never destroyed: a playback left at exit must not finish against a torn-down engine.
    static std::shared_ptr<MPVideoPlayback>* slot = new std::shared_ptr<MPVideoPlayback>();
    // Returned by reference, so callers can store a playback here and finish() can clear it in
    // place.
    return *slot;
}

// Like the other slot, it is allocated once and not destroyed at exit.
std::shared_ptr<AVKitVideoPlayback>& currentAVKitPlayback()
{
    static std::shared_ptr<AVKitVideoPlayback>* slot = new std::shared_ptr<AVKitVideoPlayback>();
    return *slot;
}

// True from the moment a playback is stored, even before its delayed start has run.
bool IsFullScreenMoviePlaying()
{
    return currentMPPlayback() != nullptr || currentAVKitPlayback() != nullptr;
}

// Only the player view controller's playback is resumed here. The local copy keeps it alive should
// the slot be cleared during the call.
void ResumeFullScreenMovie()
{
    if (std::shared_ptr<AVKitVideoPlayback> playing = currentAVKitPlayback())
        playing->onPlayerTryResume();
}

void ResetFullScreenMoviePlayback()
{
    // Both slots are emptied first, so nothing counts as playing during the teardown, and the
    // local pointers keep the playbacks alive until the end. finish() is called outright because
    // another owner could delay the destructor.
    std::shared_ptr<MPVideoPlayback> mp = std::move(currentMPPlayback());
    std::shared_ptr<AVKitVideoPlayback> avkit = std::move(currentAVKitPlayback());
    if (mp != nullptr)
        mp->finish();
    if (avkit != nullptr)
        avkit->finish();
    // Comes after both finish() calls, which may still use a controller of this class. With the
    // flag cleared, the next initialize() loads and adapts the class anew.
    s_PlayerClass = PlayerViewControllerState();
    ResetAVKit();
}
