#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/iOS/Graphics/CoreGraphics.h"

class UIView;

// The movie player controller of the media player framework, over the media framework's
// described assets (no decoder). Preparing a movie announces, on a later main-queue turn, its
// source type, media types and natural size; the host ends playback or leaves full screen. Its
// notifications carry the controller as their object. Main thread only.

extern const char* const MPMoviePlayerPlaybackDidFinishNotification;
extern const char* const MPMoviePlayerDidExitFullscreenNotification;
extern const char* const MPMovieSourceTypeAvailableNotification;
extern const char* const MPMovieMediaTypesAvailableNotification;
extern const char* const MPMovieNaturalSizeAvailableNotification;

enum MPMovieControlStyle : int64_t
{
    MPMovieControlStyleNone = 0,
    MPMovieControlStyleEmbedded = 1,
    MPMovieControlStyleFullscreen = 2,
};

enum MPMovieScalingMode : int64_t
{
    MPMovieScalingModeNone = 0,
    MPMovieScalingModeAspectFit = 1,
    MPMovieScalingModeAspectFill = 2,
    MPMovieScalingModeFill = 3,
};

enum MPMovieSourceType : int64_t
{
    MPMovieSourceTypeUnknown = 0,
    MPMovieSourceTypeFile = 1,
    MPMovieSourceTypeStreaming = 2,
};

// Bits of the movie's media types.
enum : uint32_t
{
    MPMovieMediaTypeMaskNone = 0,
    MPMovieMediaTypeMaskVideo = 1,
    MPMovieMediaTypeMaskAudio = 2,
};

enum MPMoviePlaybackState : int64_t
{
    MPMoviePlaybackStateStopped = 0,
    MPMoviePlaybackStatePlaying = 1,
    MPMoviePlaybackStatePaused = 2,
};

class MPMoviePlayerController : public std::enable_shared_from_this<MPMoviePlayerController>
{
public:
    // Null when the URL names no described asset: the movie cannot be opened.
    static std::shared_ptr<MPMoviePlayerController> WithContentURL(const std::string& url);
    explicit MPMoviePlayerController(const std::string& url);

    const std::shared_ptr<UIView>& View() const { return m_View; }
    const std::shared_ptr<UIView>& BackgroundView() const { return m_BackgroundView; }

    int64_t controlStyle = MPMovieControlStyleEmbedded;
    int64_t scalingMode = MPMovieScalingModeAspectFit;

    // Announces the movie's facts once, on a later main-queue turn.
    void PrepareToPlay();
    void Play() { m_State = MPMoviePlaybackStatePlaying; ++m_PlayCount; }
    void Pause() { m_State = MPMoviePlaybackStatePaused; }
    void Stop() { m_State = MPMoviePlaybackStateStopped; }
    MPMoviePlaybackState PlaybackState() const { return m_State; }
    // Plays asked so far.
    int32_t PlayCount() const { return m_PlayCount; }

    // Known once announced: unknown, none and zero before.
    MPMovieSourceType MovieSourceType() const { return m_Announced ? m_SourceType : MPMovieSourceTypeUnknown; }
    uint32_t MovieMediaTypes() const { return m_Announced ? m_MediaTypes : MPMovieMediaTypeMaskNone; }
    CGSize NaturalSize() const { return m_Announced ? m_NaturalSize : CGSize { 0.0, 0.0 }; }

    // Host side: playback reaches its end (or fails); the user leaves full screen.
    void FinishPlayback();
    void ExitFullscreen();

private:
    void Post(const char* name);

    std::shared_ptr<UIView> m_View;
    std::shared_ptr<UIView> m_BackgroundView;
    MPMovieSourceType m_SourceType = MPMovieSourceTypeUnknown;
    uint32_t m_MediaTypes = MPMovieMediaTypeMaskNone;
    CGSize m_NaturalSize { 0.0, 0.0 };
    MPMoviePlaybackState m_State = MPMoviePlaybackStateStopped;
    int32_t m_PlayCount = 0;
    bool m_Prepared = false;
    bool m_Announced = false;
};
