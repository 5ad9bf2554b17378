#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/iOS/Media/AVFoundation.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SimpleLock.h"

class AVFoundationVideoPlayback;
class VideoDataProvider;
class TextureCache;
class Texture2D;

// Turns pixel buffers into a texture for the video player that owns the loader.
struct PixelBufferBlitter
{
    TextureCache* textureCache = nullptr;
    Texture2D* texture = nullptr;
};

// The engine-side owner of a loader, shared with it; the loader uses only the playback object
// (for audio) and the record's address.
struct PlayerPriv
{
    void* object = nullptr;
    AVFoundationVideoPlayback* playback = nullptr;
    bool flag = false;
    PixelBufferBlitter blitter;
};

typedef void (*VideoErrorCallback)(void* target, const core::string& message);
typedef void (*VideoEventCallback)(void* target);
typedef std::function<void()> VideoUpdateBlock;

// Composition time for a media time compressed by a divisor (see the loader's rate multiplier).
// With divisor 0: a numeric time becomes invalid when zero, else an infinity of its sign; other
// times pass unchanged.
CMTime DivideTime(CMTime time, int32_t divisor);

// The media back end of one playing clip. Everything the media framework reports on its own
// threads reaches the owner as a block on the update queue, run by the owner's UpdateQueueFlush
// on its own thread once a frame.
class AVFoundationMediaLoader : public AVAssetResourceLoaderDelegate
{
public:
    AVFoundationMediaLoader(PlayerPriv* playerPriv, bool hasSplitAlpha);
    ~AVFoundationMediaLoader() override;

    AVFoundationMediaLoader(const AVFoundationMediaLoader&) = delete;
    AVFoundationMediaLoader& operator=(const AVFoundationMediaLoader&) = delete;

    bool Open(const std::string& url);
    // A remote URL, or a file path or file URL (backslashes become slashes, with a warning).
    bool OpenWithURL(const core::string& text);
    // A byte range of a file (size 0: to its end), read through the engine's file layer.
    bool OpenWithFile(const core::string& path, uint64_t offset, uint64_t size);
    void Close();

    bool IsReady() const { return m_Player != nullptr && m_PlayerReady; }
    bool IsPlaying() const { return m_PlayState != kPlayStateStopped; }
    bool IsTerminated() const { return m_PlayerPriv == nullptr; }

    void Play();
    void Pause();
    void Stop();
    void SeekTo(CMTime time, bool doCallbacks, VideoEventCallback completion, void* completionTarget, CMTime toleranceBefore, CMTime toleranceAfter);
    void SeekTo(CMTime time) { SeekTo(time, false, nullptr, nullptr, kCMTimeZero, kCMTimeZero); }
    bool CanStep() const;
    void StepForwards();
    void SetPlaybackRate(float rate);
    float GetPlaybackRate() const { return m_PlaybackRate; }
    void SetEffectivePlayerRate(float rate);

    double GetFrameRate() const { return m_AssetTracksReady ? m_FrameRate : 0.0; }
    double GetDuration() const { return m_AssetTracksReady ? m_Duration : 0.0; }
    int32_t GetTimeScale() const { return m_AssetTracksReady ? m_TimeScale : 1000000000; }
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    int32_t GetPixelFormat() const;
    bool HasSplitAlpha() const { return m_HasSplitAlpha; }
    CMTime GetCurrentTime() const;
    bool GetLoop() const { return m_Looping; }
    void SetLoop(bool loop);
    // Values of the status word that opening sets.
    enum : int32_t
    {
        kLoaderStatusNone = 0,
        kLoaderStatusFailed = 2,
    };
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }

    void SetErrorCallback(VideoErrorCallback callback, void* target);
    void SetReadyCallback(VideoEventCallback callback, void* target);
    void SetReachedEndCallback(VideoEventCallback callback, void* target);

    // Null when the output has no new frame for the media time; the caller owns the buffer.
    CVPixelBufferRef CopyPixelBufferForItemTime(CMTime mediaTime);

    void UpdateQueueAdd(VideoUpdateBlock block);
    void UpdateQueueFlush();
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    static bool SchemeSupported(const std::string& scheme);

    // Audio of the clip's tracks: taps into the engine's sample providers, direct tracks with
    // their volume and mute.
    bool ConfigureAudioOutput();
    void StopOutput();
    uint16_t GetNumAudioTracks() const { return static_cast<uint16_t>(m_AudioTaps.size()); }
    core::string GetAudioLanguageCode(uint16_t track) const;
    uint16_t GetNumAudioChannels(uint16_t track) const;
    void SetDirectAudioVolume(float volume, uint16_t track);
    float GetDirectAudioVolume(uint16_t track) const;
    void SetDirectAudioMute(bool mute, uint16_t track);
    bool GetDirectAudioMute(uint16_t track) const;

    // Answers the media framework's requests for the bytes of a custom-scheme clip.
    bool ShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoadingRequest& request) override;

    // Internal steps, reached through the update queue and the framework's observers.
    void ConfigureOutput();
    void PlayerReachedEnd();
    void HandleStallNotification();
    void Prepare(std::shared_ptr<AVURLAsset> asset, const std::vector<std::string>& keys);
    void ObserveItemStatus(AVPlayerItemStatus status);
    void ObserveCurrentItem(bool hasItem);

    // Observation for the owner and tests.
    AVPlayer* GetPlayer() const { return m_Player.get(); }
    AVPlayerItem* GetPlayerItem() const { return m_PlayerItem.get(); }
    AVMutableComposition* GetComposition() const { return m_Composition.get(); }
    int32_t GetCompositionRateMultiplier() const { return m_CompositionRateMultiplier; }
    int32_t GetPlayState() const { return m_PlayState; }
    uint64_t GetReadChunkSize() const { return m_ReadChunkSize; }
    VideoDataProvider* GetDataProvider() const { return m_DataProvider; }
    const std::string& GetAssetURL() const;

    enum PlayState : int32_t
    {
        kPlayStateRequested = 0,  // "Play" before readiness
        kPlayStatePlaying = 1,
        kPlayStateStopped = 2,
    };

private:
    void ResetState();
    void ClearTrackValues();
    void FailOpen();
    void AfterObservation(bool wereBothReady);
    void ReleaseAudioTaps();
    void ApplyDirectVolume(uint16_t track, float volume);

    struct DirectAudioInfo
    {
        float volume;
        float mute;  // 0 or 1
    };

    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVPlayerItem> m_PlayerItem;
    std::shared_ptr<AVMutableComposition> m_Composition;
    int32_t m_CompositionRateMultiplier;
    CMTime m_PendingSeekTime;
    bool m_ChangingCompositionRateMultiplier;
    std::unique_ptr<AVPlayer> m_Player;
    std::shared_ptr<AVPlayerItemVideoOutput> m_VideoOutput;
    VideoDataProvider* m_DataProvider;  // owned, label Video
    SimpleLock m_DataProviderLock;
    std::vector<MTAudioProcessingTapRef, stl_allocator<MTAudioProcessingTapRef, kMemVideo>> m_AudioTaps;  // one per audio track; null when not tapped
    dynamic_array<DirectAudioInfo> m_DirectAudioInfos;     // label Video
    bool m_Initialized;
    bool m_PlayerReady;
    bool m_PlayerItemReady;
    bool m_AssetTracksReady;
    uint64_t m_ReadChunkSize;
    int32_t m_FailedLoadTracksAttempts;
    int32_t m_PlayState;
    double m_TrackWidth;
    double m_TrackHeight;
    int32_t m_TimeScale;
    double m_Duration;
    float m_PlaybackRate;
    double m_FrameRate;
    bool m_SourceHasAlpha;
    bool m_HasSplitAlpha;
    int32_t m_Status;
    VideoErrorCallback m_ErrorCallback;
    VideoEventCallback m_ReadyCallback;
    VideoEventCallback m_ReachedEndCallback;
    VideoEventCallback m_SeekCompletedCallback;
    void* m_ErrorCallbackTarget;
    void* m_ReadyCallbackTarget;
    void* m_ReachedEndCallbackTarget;
    void* m_SeekCompletedCallbackTarget;
    bool m_Looping;
    std::vector<VideoUpdateBlock> m_UpdateQueue;
    ReadWriteSpinLock m_UpdateQueueLock;
    PlayerPriv* m_PlayerPriv;  // not owned; null once terminated

    uint64_t m_StatusObserver;
    uint64_t m_CurrentItemObserver;
    uint64_t m_EndObserver;
    uint64_t m_StallObserver;
};
