/*
 * Plays the part of a movie player without decoding: the constructor reads the movie's facts from
 * its asset, and PrepareToPlay reveals them later through notifications. The getters answer
 * unknown, none or zero until that turn has run. Playback state changes only when the application
 * or the host calls in.
 */
#include "Platform/iOS/Media/MediaPlayer.h"

#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/Media/AVFoundation.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIView.h"

const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
const char* const MPMovieSourceTypeAvailableNotification = "MPMovieSourceTypeAvailableNotification";
const char* const MPMovieMediaTypesAvailableNotification = "MPMovieMediaTypesAvailableNotification";
const char* const MPMovieNaturalSizeAvailableNotification = "MPMovieNaturalSizeAvailableNotification";

std::shared_ptr<MPMoviePlayerController> MPMoviePlayerController::WithContentURL(const std::string& url)
{
    // Checked before construction, since the constructor cannot report failure; it creates the
    // asset again for itself.
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::Create(url, false);
    if (asset == nullptr || !asset->IsDescribed())
        return nullptr;
    return std::make_shared<MPMoviePlayerController>(url);
}

MPMoviePlayerController::MPMoviePlayerController(const std::string& url)
    : m_View(std::make_shared<UIView>(UIScreen::Main().Bounds())), m_BackgroundView(std::make_shared<UIView>(UIScreen::Main().Bounds()))
{
    m_View->AddSubview(m_BackgroundView);
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::Create(url, false);
    // The views exist by now, so a controller without an asset still has them and keeps its
    // unknown type, no media and zero size.
    if (asset == nullptr)
        return;
    const std::string scheme = AVURLScheme(url);
    m_SourceType = scheme == "file" ? MPMovieSourceTypeFile : scheme == "http" || scheme == "https" ? MPMovieSourceTypeStreaming : MPMovieSourceTypeUnknown;
    const std::vector<std::shared_ptr<AVAssetTrack>> video = asset->TracksWithMediaType(AVMediaTypeVideo);
    if (!video.empty())
    {
        m_MediaTypes |= MPMovieMediaTypeMaskVideo;
        // The first video track alone sets the size.
        m_NaturalSize = { video[0]->naturalWidth, video[0]->naturalHeight };
    }
    if (!asset->TracksWithMediaType(AVMediaTypeAudio).empty())
        m_MediaTypes |= MPMovieMediaTypeMaskAudio;
}

void MPMoviePlayerController::PrepareToPlay()
{
    if (m_Prepared)
        return;
    // Set at once rather than in the queued block, so a second call before that turn queues
    // nothing more.
    m_Prepared = true;
    // The queued block holds no strong reference, so a controller released before the turn is not
    // kept alive and announces nothing. The controller must be owned by a shared_ptr, or the lock
    // fails and the facts stay hidden.
    std::weak_ptr<MPMoviePlayerController> weak = weak_from_this();
    DispatchAsyncMain([weak] {
        std::shared_ptr<MPMoviePlayerController> player = weak.lock();
        if (player == nullptr)
            return;
        // Set before the first post, so an observer of any of the three notifications can already
        // read all the facts.
        player->m_Announced = true;
        player->Post(MPMovieSourceTypeAvailableNotification);
        player->Post(MPMovieMediaTypesAvailableNotification);
        player->Post(MPMovieNaturalSizeAvailableNotification);
    });
}

void MPMoviePlayerController::FinishPlayback()
{
    // Changed before posting, so observers see the stopped state.
    m_State = MPMoviePlaybackStateStopped;
    Post(MPMoviePlayerPlaybackDidFinishNotification);
}

void MPMoviePlayerController::ExitFullscreen()
{
    Post(MPMoviePlayerDidExitFullscreenNotification);
}

void MPMoviePlayerController::Post(const char* name)
{
    // An observer may drop the last other reference to this controller.
    std::shared_ptr<MPMoviePlayerController> kept = weak_from_this().lock();
    // The object is a bare pointer to this controller; an observer that needs it longer must hold
    // its own reference.
    NSNotificationCenter::DefaultCenter().PostNotification({ name, this, {} });
}
