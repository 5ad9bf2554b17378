/*
 * Plays a movie through AVFoundation, either into a view or as a texture refreshed from decoded
 * frames. loadVideo loads the asset's keys off the main thread and hands over to prepareAsset,
 * which builds the item and the player and observes both. The item's status and the player's
 * current item then arrive separately, and the player counts as ready once both are in; the play
 * methods refuse before that. For texture playback a separate asset reader supplies the frames,
 * and curFrameTexture, called once per wanted frame, moves that reader up to the player's clock.
 * unloadPlayer takes everything back to the state before loading.
 */
#include "Classes/Vorel/VideoPlayer.h"

#include <GLES3/gl3.h>
#include <cmath>
#include <cstdio>

#include "Classes/AppControllerRendering.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
const char kRouteChangeNotification[] = "AVAudioSessionRouteChangeNotification";
// Shared by all players: a route change heard by one of them also affects how curFrameTexture
// treats the others.
bool s_RouteChangeSeen = false;
}

bool VideoPlayerRouteChangeSeen()
{
    return s_RouteChangeSeen;
}

// ----- frame texture ------------------------------------------------------------------------

void CMVideoSamplingInitialize(CMVideoSampling* sampling)
{
    // Whatever an earlier use left is dropped first, so no texture of an old cache stays beside
    // the new one.
    sampling->cvTextureCacheTexture.reset();
    sampling->cvImageBuffer.reset();
    // If no cache can be made, the player still runs and its frame handles are 0.
    sampling->cvTextureCache = CreateCVTextureCache();
}

void CMVideoSamplingUninitialize(CMVideoSampling* sampling)
{
    // The image and the texture go before the cache that the texture came from.
    sampling->cvImageBuffer.reset();
    sampling->cvTextureCacheTexture.reset();
    sampling->cvTextureCache.reset();
}

// A null sample, or one without an image, gives a size of 0 x 0. Either size pointer may be null
// when the caller doesn't need it.
uint64_t CMVideoSamplingSampleBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& sample, size_t* width, size_t* height)
{
    // The image is held as long as the texture made from it is current, since the texture shows
    // the image's own pixels.
    sampling->cvImageBuffer = sample ? sample->imageBuffer : nullptr;
    const uint32_t imageWidth = sampling->cvImageBuffer ? sampling->cvImageBuffer->width : 0;
    const uint32_t imageHeight = sampling->cvImageBuffer ? sampling->cvImageBuffer->height : 0;
    if (width != nullptr)
        *width = imageWidth;
    if (height != nullptr)
        *height = imageHeight;
    if (sampling->cvTextureCacheTexture)
    {
        // The old texture must be released before the flush, because a flush recycles only
        // textures that nobody holds any more.
        sampling->cvTextureCacheTexture.reset();
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, sampling->cvImageBuffer, imageWidth, imageHeight);
    const uint64_t handle = sampling->cvTextureCacheTexture ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
    // Under Metal the handle isn't a GL texture name, so the GL calls below must not see it.
    if (handle != 0 && VorelSelectedRenderingAPI() != kShellRenderingAPIMetal)
    {
        // The binding is saved here and put back below, so the renderer's own GL state is the same
        // after sampling a frame.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(handle));
        // The default minifying filter of GL expects mipmaps. A video frame has none, and without
        // this filter the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    return handle;
}

uint64_t CMVideoSamplingLastSampledTexture(const CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
}

// ----- player -------------------------------------------------------------------------------

VideoPlayer::VideoPlayer()
    : _duration(kCMTimeZero), _curTime(kCMTimeZero), _curFrameTimestamp(kCMTimeZero), _lastFrameTimestamp(kCMTimeZero), _videoSize { 0.0, 0.0 },
      _alive(std::make_shared<bool>(true))
{
}

VideoPlayer::~VideoPlayer()
{
    *_alive = false;
    // This also removes the route observer, whose callback holds a bare pointer to this player and
    // doesn't check _alive.
    unloadPlayer();
}

// True means only that loading has begun. Whether the movie can be played is told later through
// the delegate, by onPlayerReady or onPlayerError.
bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::Create(url, false);
    if (!asset)
        return false;
    const std::vector<std::string> keys = { "tracks", "playable" };
    // The callbacks capture a weak reference because they can outlive the player; holding _alive
    // strongly would not keep the player itself in existence.
    std::weak_ptr<bool> alive = _alive;
    asset->LoadValuesAsynchronously(keys, [this, alive, asset, keys] {
        // The check of _alive belongs inside the main-queue hop: the player is used and destroyed
        // on the main thread, so it can't vanish between the check and the call.
        DispatchAsyncMain([this, alive, asset, keys] {
            if (std::shared_ptr<bool> living = alive.lock(); living && *living)
                prepareAsset(asset, keys);
        });
    });
    return true;
}

// Runs once the keys are loaded. Both checks come before any member is changed, so a movie that
// fails them leaves the item loaded earlier in place.
void VideoPlayer::prepareAsset(const std::shared_ptr<AVURLAsset>& asset, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        if (asset->StatusOfValueForKey(key) == AVKeyValueStatusFailed)
        {
            reportError({ "The value of \"" + key + "\" could not be loaded.", "" }, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    if (_playerItem)
    {
        // The old item's observers are removed while the item is still at hand; otherwise its late
        // status or end could be taken for the new item's.
        _playerItem->RemoveStatusObserver(_statusObserver);
        _playerItem->RemoveNotificationObserver(_endObserver);
        _playerItem.reset();
    }
    _playerItem = AVPlayerItem::WithAsset(asset);
    std::weak_ptr<bool> alive = _alive;
    // The framework observes on its own thread; the player works on the main thread only.
    _statusObserver = _playerItem->ObserveStatus([this, alive](AVPlayerItemStatus status) {
        DispatchAsyncMain([this, alive, status] {
            if (std::shared_ptr<bool> living = alive.lock(); living && *living)
                observeItemStatus(status);
        });
    });
    _endObserver = _playerItem->ObserveDidPlayToEnd([this, alive] {
        DispatchAsyncMain([this, alive] {
            if (std::shared_ptr<bool> living = alive.lock(); living && *living)
                playerItemDidReachEnd();
        });
    });
    // The player and its two observers are made once and kept over later loads, which swap only
    // the item. cleanupPlayer is what ends them.
    if (!_player)
    {
        _player = std::make_shared<AVPlayer>(nullptr);
        _currentItemObserver = _player->ObserveCurrentItem([this, alive](const std::shared_ptr<AVPlayerItem>& item) {
            // Only the fact that there is an item crosses to the main queue, so a waiting hop
            // doesn't keep the item alive.
            const bool hasItem = item != nullptr;
            DispatchAsyncMain([this, alive, hasItem] {
                if (std::shared_ptr<bool> living = alive.lock(); living && *living)
                    observeCurrentItem(hasItem);
            });
        });
        // Needs no main-queue hop, as audioRouteChanged touches nothing but the shared flag.
        // cleanupPlayer must remove this observer before the player object goes.
        _routeObserver = NSNotificationCenter::DefaultCenter().AddObserver(kRouteChangeNotification, [this](const NSNotification&) { audioRouteChanged(); });
    }
    if (_player->CurrentItem() == _playerItem)
        _player->SeekToTime(kCMTimeZero, kCMTimeZero, kCMTimeZero, nullptr);
    else
        _player->ReplaceCurrentItem(_playerItem);
}

// One half of the ready check; observeItemStatus is the other. Whichever comes second sets
// _playerReady and tells the delegate, and the flag keeps repeated observations from telling it
// again.
void VideoPlayer::observeCurrentItem(bool hasItem)
{
    if (!hasItem)
        return;
    _itemReady = true;
    if (_assetReady && !_playerReady)
    {
        _playerReady = true;
        if (delegate)
            delegate->onPlayerReady();
    }
}

void VideoPlayer::observeItemStatus(AVPlayerItemStatus status)
{
    // A hop queued before unloadPlayer may run after it, when there is no item left to ask.
    if (!_playerItem)
        return;
    if (status == AVPlayerItemStatusReadyToPlay)
    {
        const std::vector<std::shared_ptr<AVAssetTrack>> tracks = _playerItem->Asset()->TracksWithMediaType(AVMediaTypeVideo);
        // Without a video track the size stays as it was.
        if (!tracks.empty())
            _videoSize = { tracks[0]->naturalWidth, tracks[0]->naturalHeight };
        // An item's duration is dependable only once it is ready to play. prepareReader later uses
        // this value as the end of its time range.
        _duration = _playerItem->Duration();
        _assetReady = true;
        if (_itemReady && !_playerReady)
        {
            _playerReady = true;
            if (delegate)
                delegate->onPlayerReady();
        }
    }
    else if (status == AVPlayerItemStatusFailed)
    {
        reportError({ _playerItem->ErrorDescription(), "" }, "prepareAsset");
    }
}

// Common path of the three play methods: ready check, optional step, then start. The step is a
// member function that may refuse, in which case playback isn't started and false is returned.
bool VideoPlayer::playWithPrepareStep(bool (VideoPlayer::*step)(VideoPlayerView*), VideoPlayerView* view)
{
    if (!_playerReady)
        return false;
    if (step != nullptr && !(this->*step)(view))
        return false;
    // With both frame times at zero, the next curFrameTexture takes any sample later than zero as
    // new.
    _lastFrameTimestamp = kCMTimeZero;
    _curFrameTimestamp = kCMTimeZero;
    _player->Play();
    return true;
}

// Answers true even for a null view, so playback then starts without being shown.
bool VideoPlayer::attachView(VideoPlayerView* view)
{
    if (view != nullptr)
        view->player = _player;
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return playWithPrepareStep(&VideoPlayer::attachView, view);
}

bool VideoPlayer::playToTexture()
{
    return playWithPrepareStep(&VideoPlayer::prepareReaderStep, nullptr);
}

bool VideoPlayer::playVideoPlayer()
{
    return playWithPrepareStep(nullptr, nullptr);
}

// Sets up a fresh reader from the start of the movie. It needs the ready state, because the item
// and _duration are used unchecked below.
bool VideoPlayer::prepareReader()
{
    if (!_playerReady)
        return false;
    _reader.reset();
    _videoOut.reset();
    std::shared_ptr<AVURLAsset> asset = _playerItem->Asset();
    // AVAssetReader reads local files only, so a remote movie can go to a view but not to a
    // texture.
    if (!CanPlayToTexture(asset->URL()))
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    _reader = std::make_shared<AVAssetReader>(asset);
    _reader->SetTimeRange({ kCMTimeZero, _duration });
    const std::vector<std::shared_ptr<AVAssetTrack>> tracks = asset->TracksWithMediaType(AVMediaTypeVideo);
    _videoOut = std::make_shared<AVAssetReaderTrackOutput>(tracks.empty() ? nullptr : tracks[0], kCVPixelFormatType_32BGRA);
    // Spares a copy of each frame. The samples may then share memory with the decoder and must be
    // treated as read-only.
    _videoOut->alwaysCopiesSampleData = false;
    if (!_reader->CanAddOutput(_videoOut))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    // An output can't be added any more once reading has started.
    _reader->AddOutput(_videoOut);
    if (!_reader->StartReading())
    {
        reportError({ "The asset could not be read.", "" }, "prepareReader");
        return false;
    }
    // Drops the sample and texture of an earlier run, so its last frame isn't handed out as the
    // first one of this run.
    cleanupCVTextureCache();
    CMVideoSamplingInitialize(&_videoSampling);
    return true;
}

bool VideoPlayer::isPlaying() const
{
    // _player may be used unchecked wherever _playerReady holds: the flag is set only after
    // prepareAsset made the player, and unloadPlayer clears both.
    return _playerReady && _player->Rate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (_playerReady && _player->Rate() != 0.0f)
        _player->Pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->Rate() == 0.0f)
        _player->Play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(kCMTimeZero);
}

// The cast drops the fraction: 2.7 becomes 2/1, so the seek goes to second 2.
void VideoPlayer::seekTo(float seconds)
{
    seekToTimestamp(CMTimeMake(static_cast<int64_t>(seconds), 1));
}

void VideoPlayer::seekToTimestamp(CMTime time)
{
    // Zero tolerance on both sides asks for exactly this time instead of a nearby key frame.
    if (_player)
        _player->SeekToTime(time, kCMTimeZero, kCMTimeZero, nullptr);
    _lastFrameTimestamp = time;
    _curFrameTimestamp = time;
}

// Gives 0 for a duration that is invalid or has no finite length, such as the indefinite one of a
// live stream, whose seconds come out as NaN.
float VideoPlayer::durationSeconds() const
{
    if ((_duration.flags & kCMTimeFlags_Valid) == 0)
        return 0.0f;
    const double seconds = CMTimeGetSeconds(_duration);
    return std::isfinite(seconds) ? static_cast<float>(seconds) : 0.0f;
}

// Answers the texture for the player's present time. It returns the last texture while nothing
// newer is due, and 0 without a reader or once the samples have run out.
uint64_t VideoPlayer::curFrameTexture()
{
    if (!_reader)
        return 0;
    uint64_t result = CMVideoSamplingLastSampledTexture(&_videoSampling);
    const CMTime now = _player ? _player->CurrentTime() : kCMTimeZero;
    // After a route change, a player found standing at rate 0 is set going again by the next frame
    // request.
    if (s_RouteChangeSeen && _player && _player->Rate() == 0.0f)
        _player->SetRate(1.0f);
    // An unchanged time means the same frame, so a second call within one rendered frame reads
    // nothing.
    if (CMTimeCompare(now, _curTime) == 0 || _reader->Status() != AVAssetReaderStatusReading)
        return result;

    _curTime = now;
    // Copies samples until one lies later than the player's time; those passed over are dropped.
    // With samples every 1/30 s and a time of 0.5, sample 15 at 0.5 isn't later yet, so sample 16
    // at about 0.533 ends the loop after 17 copies.
    while (_reader->Status() == AVAssetReaderStatusReading)
    {
        if (CMTimeCompare(_curFrameTimestamp, _curTime) > 0)
            break;
        _cmSampleBuffer.reset();
        _cmSampleBuffer = _videoOut->CopyNextSampleBuffer();
        // No sample means that the track has ended or reading failed. The texture is released too,
        // so later calls also answer 0.
        if (!_cmSampleBuffer)
        {
            cleanupCVTextureCache();
            return 0;
        }
        _curFrameTimestamp = _cmSampleBuffer->presentationTime;
    }
    // The loop may have stopped at once because the shown frame still lies ahead of the clock; the
    // present texture then stays valid.
    if (CMTimeCompare(_lastFrameTimestamp, _curFrameTimestamp) >= 0)
        return result;
    _lastFrameTimestamp = _curFrameTimestamp;
    size_t width = 0, height = 0;
    result = CMVideoSamplingSampleBuffer(&_videoSampling, _cmSampleBuffer, &width, &height);
    // From here on the size is that of the decoded image, replacing the track's natural size.
    _videoSize = { static_cast<double>(width), static_cast<double>(height) };
    return result;
}

// Builds a new mix with one entry per audio track and puts it in place of the item's earlier one.
// A movie without audio gets an empty mix and still answers true.
bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    std::shared_ptr<AVAudioMix> mix = std::make_shared<AVAudioMix>();
    for (const std::shared_ptr<AVAssetTrack>& track : _playerItem->Asset()->TracksWithMediaType(AVMediaTypeAudio))
    {
        std::shared_ptr<AVAudioMixInputParameters> parameters = std::make_shared<AVAudioMixInputParameters>();
        parameters->trackID = track->trackID;
        parameters->volume = volume;
        parameters->hasVolume = true;
        mix->inputParameters.push_back(parameters);
    }
    _playerItem->SetAudioMix(mix);
    return true;
}

void VideoPlayer::playerItemDidReachEnd()
{
    if (delegate)
        delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::audioRouteChanged()
{
    // Only notes the change. The reaction waits for curFrameTexture, so players that don't draw to
    // a texture are not restarted.
    s_RouteChangeSeen = true;
}

// The delegate gets a pointer to the caller's error, good only during the call; it must copy what
// it wants to keep.
void VideoPlayer::reportError(const NSError& error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        std::printf("%s\n", error.localizedFailureReason.c_str());
    if (delegate)
        delegate->onPlayerError(&error);
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
    if (delegate)
        delegate->onPlayerError(nullptr);
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return AVURLScheme(url) == "file";
}

// True when scaling by the ratio of the two aspects, rounded up, leaves both sides unchanged, so
// screens a touch wider still match. 1280x720 on 1334x750 gives about 1279.4 and 719.6, rounded up
// to 1280 and 720: true. 1920x1080 on 1136x640 gives about 1923 for the width: false.
bool VideoPlayer::CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize)
{
    const float videoAspect = static_cast<float>(videoSize.width / videoSize.height);
    const float screenAspect = static_cast<float>(screenSize.width / screenSize.height);
    const float width = static_cast<float>(videoSize.width);
    const float height = static_cast<float>(videoSize.height);
    return width == std::ceil(width * videoAspect / screenAspect) && height == std::ceil(height * videoAspect / screenAspect);
}

// ----- clean-up -----------------------------------------------------------------------------

void VideoPlayer::cleanupCVTextureCache()
{
    _cmSampleBuffer.reset();
    CMVideoSamplingUninitialize(&_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    // Reading is stopped before the reader and its output are let go.
    if (_reader)
        _reader->CancelReading();
    _reader.reset();
    _videoOut.reset();
}

void VideoPlayer::cleanupPlayer()
{
    if (_player)
    {
        // The observers go first, so neither the pause nor the release below is reported back to
        // this object.
        NSNotificationCenter::DefaultCenter().RemoveObserver(_routeObserver);
        if (_playerItem)
            _playerItem->RemoveStatusObserver(_statusObserver);
        _player->RemoveCurrentItemObserver(_currentItemObserver);
        _player->Pause();
        _player.reset();
    }
    if (_playerItem)
    {
        _playerItem->RemoveNotificationObserver(_endObserver);
        _playerItem.reset();
    }
}

// May be called repeatedly, and the destructor calls it again, so each step has to cope with
// members that are already empty. The delegate is kept for a later load.
void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    _videoSize = { 0.0, 0.0 };
    _duration = kCMTimeZero;
    _curTime = kCMTimeZero;
    _curFrameTimestamp = kCMTimeZero;
    _lastFrameTimestamp = kCMTimeZero;
    // With the three flags cleared, the play methods refuse until a new load has delivered both
    // status and current item.
    _playerReady = false;
    _assetReady = false;
    _itemReady = false;
}
