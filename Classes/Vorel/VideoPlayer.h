#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Vorel/CVTextureCache.h"
#include "Platform/iOS/Graphics/CoreGraphics.h"
#include "Platform/iOS/Media/AVFoundation.h"

// The frame texture of a player: the cache, the texture of the last frame and its image.
struct CMVideoSampling
{
    CVTextureCacheRef cvTextureCache;
    CVTextureRef cvTextureCacheTexture;
    CVPixelBufferRef cvImageBuffer;
};

void CMVideoSamplingInitialize(CMVideoSampling* sampling);
void CMVideoSamplingUninitialize(CMVideoSampling* sampling);
// Makes the sample's image the frame texture; answers its handle (0 when none).
uint64_t CMVideoSamplingSampleBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& sample, size_t* width, size_t* height);
uint64_t CMVideoSamplingLastSampledTexture(const CMVideoSampling* sampling);

// An error as the media player reports it.
struct NSError
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // Null when the error is a plain text.
    virtual void onPlayerError(const NSError* error) = 0;
};

// A view whose layer shows a player.
struct VideoPlayerView
{
    std::shared_ptr<AVPlayer> player;
    ~VideoPlayerView() { player.reset(); }
};

// Set by any player once the audio route changes; never cleared.
bool VideoPlayerRouteChangeSeen();

// Plays a movie file or URL into a view or, reading its decoded frames, into a texture. Main
// thread; the media framework's answers are handed over to the main queue.
class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();

    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    std::shared_ptr<VideoPlayerDelegate> delegate;
    AVPlayer* player() const { return _player.get(); }
    const std::shared_ptr<AVPlayer>& sharedPlayer() const { return _player; }

    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool readyToPlay() const { return _playerReady; }
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(CMTime time);
    CMTime duration() const { return _duration; }
    float durationSeconds() const;
    CGSize videoSize() const { return _videoSize; }
    uint64_t curFrameTexture();
    bool setAudioVolume(float volume);
    void unloadPlayer();

    static bool CanPlayToTexture(const std::string& url);
    static bool CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize);

    // Handlers of the framework's notifications and observations.
    void playerItemDidReachEnd();
    void audioRouteChanged();
    void prepareAsset(const std::shared_ptr<AVURLAsset>& asset, const std::vector<std::string>& keys);
    void observeItemStatus(AVPlayerItemStatus status);
    void observeCurrentItem(bool hasItem);

    // Observation for tests.
    AVAssetReaderTrackOutput* readerOutput() const { return _videoOut.get(); }

private:
    bool playWithPrepareStep(bool (VideoPlayer::*step)(VideoPlayerView*), VideoPlayerView* view);
    bool attachView(VideoPlayerView* view);
    bool prepareReaderStep(VideoPlayerView*) { return prepareReader(); }
    bool prepareReader();
    void reportError(const NSError& error, const char* category);
    void reportErrorWithString(const char* text, const char* category);
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();

    std::shared_ptr<AVPlayerItem> _playerItem;
    std::shared_ptr<AVPlayer> _player;
    std::shared_ptr<AVAssetReader> _reader;
    std::shared_ptr<AVAssetReaderTrackOutput> _videoOut;
    CMSampleBufferRef _cmSampleBuffer;
    CMVideoSampling _videoSampling;
    CMTime _duration, _curTime, _curFrameTimestamp, _lastFrameTimestamp;
    CGSize _videoSize;
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;

    std::shared_ptr<bool> _alive;  // cleared on destruction, so late main-queue hops do nothing
    uint64_t _statusObserver = 0;
    uint64_t _endObserver = 0;
    uint64_t _currentItemObserver = 0;
    uint64_t _routeObserver = 0;
};
