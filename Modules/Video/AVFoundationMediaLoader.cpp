/*
 * Plays a video through AVFoundation for an owning player: it opens a URL or file range, prepares
 * a player item, delivers frames and routes audio. Opening is asynchronous and runs from Open
 * through Prepare and the observers to ConfigureOutput, which announces readiness. Framework
 * callbacks hand much of their work to an update queue, and UpdateQueueFlush runs it on the
 * flushing thread. Fast playback shortens a composition by a multiplier, so media time equals item
 * time times m_CompositionRateMultiplier, and public times are media times. Close detaches the
 * observers and waits for the framework before it frees what the callbacks use.
 */
#include "Modules/Video/AVFoundationMediaLoader.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <strings.h>

#include "Modules/Video/AVFoundationVideoPlayback.h"
#include "Modules/Video/VideoDataProvider.h"
#include "Modules/Video/VideoReadBuffers.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
// URLs with this scheme are served by ShouldWaitForLoadingOfRequestedResource, which reads from
// m_DataProvider.
const char kVideoScheme[] = "vorelvideo";

// Letter case is ignored, so "HTTP" counts as remote too.
bool IsRemoteScheme(const std::string& scheme)
{
    return strcasecmp(scheme.c_str(), "http") == 0 || strcasecmp(scheme.c_str(), "https") == 0;
}

// A path's text as a file URL.
std::string FileURLFor(const std::string& path)
{
    return "file://" + path;
}

// The file path for a text that names no remote URL.
std::string FilePathForText(const std::string& text)
{
    if (text.rfind("file://", 0) == 0)
        return ToAbsolutePath(core::string(text.c_str() + 7)).c_str();
    if (HasUrlScheme(core::string(text.c_str())))
        return text;
    return ToAbsolutePath(core::string(text.c_str())).c_str();
}

// Escapes what a URL cannot carry as it stands (spaces, quotes, angle brackets, '%', non-ASCII).
std::string AddPercentEscapes(const std::string& text)
{
    // Works byte by byte on UTF-8: a space becomes "%20" and "é" becomes "%C3%A9". Since '%' is
    // escaped as well, the input must be raw text; an existing "%20" would turn into "%2520".
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // The unsigned type matters: with a signed char, bytes above 0x7F would be negative and the
    // shift below would give an index outside kHex.
    for (unsigned char c : text)
    {
        const bool plain = c > 0x20 && c < 0x7F && c != '"' && c != '%' && c != '<' && c != '>' && c != '\\' && c != '^' && c != '`' && c != '{' && c != '|' && c != '}';
        if (plain)
        {
            escaped += static_cast<char>(c);
            continue;
        }
        escaped += '%';
        escaped += kHex[c >> 4];
        escaped += kHex[c & 15];
    }
    return escaped;
}

// The spare queue that flushes swap in, so that blocks added during a flush wait for the next.
// All loaders flush on one thread.
std::vector<VideoUpdateBlock>& SpareUpdateQueue()
{
    // Allocated on first use and never deleted, so no destructor runs at exit while a loader might
    // still flush.
    static std::vector<VideoUpdateBlock>* spare = new std::vector<VideoUpdateBlock>();
    return *spare;
}

bool HasAlphaFormat(const AVAssetTrack& track)
{
    if (!track.hasFormatDescription)
        return false;
    if (track.mediaSubtype == kCVPixelFormatType_32ARGB || track.mediaSubtype == kCVPixelFormatType_32BGRA)
        return true;
    // ProRes 4444 can come with or without alpha, so the subtype alone does not decide; a depth of
    // 32 does.
    return track.mediaSubtype == 0x61703468 /* 'ap4h' */ && track.depth == 32;
}
}

// Divides by enlarging the timescale, which loses no precision: 600/600 (one second) divided by 2
// becomes 600/1200. If the new timescale does not fit in 32 bits, as with 1500000000 times 2, a
// floating-point multiplication takes over.
CMTime DivideTime(CMTime time, int32_t divisor)
{
    const CMTime made = CMTimeMake(time.value, static_cast<int32_t>(static_cast<int64_t>(time.timescale) * divisor));
    if (CMTimeIsValid(made) && CMTimeIsValid(time) && static_cast<int64_t>(time.timescale) * divisor <= INT32_MAX)
        return made;
    if (divisor != 0)
        return CMTimeMultiplyByFloat64(time, 1.0 / divisor);
    // Reached with a zero divisor. Times that are not numeric pass through, zero over zero is
    // invalid, and other values become infinity with the sign of the time.
    if (!CMTimeIsNumeric(time))
        return time;
    if (time.value == 0)
        return kCMTimeInvalid;
    return ((time.value > 0) == (time.timescale > 0)) ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
}

// The data provider, the split-alpha flag and the owner are set here because ResetState leaves
// them alone. The owner is a plain pointer, which StopOutput clears.
AVFoundationMediaLoader::AVFoundationMediaLoader(PlayerPriv* playerPriv, bool hasSplitAlpha)
    : m_DataProvider(nullptr), m_DirectAudioInfos(kMemVideo), m_HasSplitAlpha(hasSplitAlpha), m_PlayerPriv(playerPriv)
{
    ResetState();
}

AVFoundationMediaLoader::~AVFoundationMediaLoader()
{
    Close();
}

// Returns the loader to its unopened state for the constructor and for Close. The owner's
// callbacks are dropped too, so they have to be set again after a close or a failed open.
void AVFoundationMediaLoader::ResetState()
{
    m_Asset.reset();
    m_PlayerItem.reset();
    m_Composition.reset();
    // Zero means that the tracks have not been read yet. A playable asset keeps it until
    // ObserveItemStatus sets 1.
    m_CompositionRateMultiplier = 0;
    // An invalid time stands for "no seek pending"; SetEffectivePlayerRate tests for it.
    m_PendingSeekTime = kCMTimeInvalid;
    m_ChangingCompositionRateMultiplier = false;
    m_Player.reset();
    m_VideoOutput.reset();
    m_Initialized = false;
    ClearTrackValues();
    m_FailedLoadTracksAttempts = 0;
    m_PlayState = kPlayStateStopped;
    m_TimeScale = 0;
    m_PlaybackRate = 1.0f;
    m_Status = kLoaderStatusNone;
    m_ErrorCallback = nullptr;
    m_ReadyCallback = nullptr;
    m_ReachedEndCallback = nullptr;
    m_SeekCompletedCallback = nullptr;
    m_ErrorCallbackTarget = nullptr;
    m_ReadyCallbackTarget = nullptr;
    m_ReachedEndCallbackTarget = nullptr;
    m_SeekCompletedCallbackTarget = nullptr;
    m_Looping = false;
    m_StatusObserver = 0;
    m_CurrentItemObserver = 0;
    m_EndObserver = 0;
    m_StallObserver = 0;
    // Other threads may be adding blocks, so the queue is emptied under its lock.
    ReadWriteSpinLock::AutoWriteLock guard(m_UpdateQueueLock);
    m_UpdateQueue.clear();
}

// What an opened asset's tracks tell: unknown again until they are read.
void AVFoundationMediaLoader::ClearTrackValues()
{
    m_PlayerReady = false;
    m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    // Zero makes the resource reads use their default sizes.
    m_ReadChunkSize = 0;
    m_TrackWidth = 0.0;
    m_TrackHeight = 0.0;
    m_Duration = 0.0;
    m_FrameRate = 0.0;
    m_SourceHasAlpha = false;
}

const std::string& AVFoundationMediaLoader::GetAssetURL() const
{
    // Static, so that a reference to it can be returned when there is no asset.
    static const std::string kNone;
    return m_Asset ? m_Asset->URL() : kNone;
}

bool AVFoundationMediaLoader::SchemeSupported(const std::string& scheme)
{
    return scheme == kVideoScheme;
}

// ----- opening ------------------------------------------------------------------------------

// Closing resets the status, so the failure is recorded after it: the owner reads kLoaderStatusFailed.
void AVFoundationMediaLoader::FailOpen()
{
    Close();
    m_Status = kLoaderStatusFailed;
}

// Starts loading and returns at once; true means only that loading has begun. Success or failure
// shows later through the status and the callbacks. A loader that already has an asset refuses, so
// Prepare drops the old one before it retries.
bool AVFoundationMediaLoader::Open(const std::string& url)
{
    if (m_Asset)
        return false;
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::Create(url, true);
    if (!asset)
        return false;
    m_Asset = asset;
    // Set before loading starts, because the first requests for the custom scheme may arrive as
    // soon as values are loaded.
    if (m_DataProvider != nullptr)
        m_Asset->SetResourceLoaderDelegate(this);
    ClearTrackValues();
    m_Initialized = true;

    std::vector<std::string> keys = { "playable", "tracks" };
    // Prepare rejects the asset if a listed key did not load, so a remote asset is not made to
    // depend on its duration here.
    if (!IsRemoteScheme(AVURLScheme(url)))
        keys.push_back("duration");
    // The completion handler only queues the work; Prepare runs during a flush. The keys are
    // captured by value since the local vector is gone by then.
    asset->LoadValuesAsynchronously(keys, [this, keys] {
        UpdateQueueAdd([this, keys] { Prepare(m_Asset, keys); });
    });
    return true;
}

// Remote URLs are opened as given, and any other text is treated as a file. Each failure goes
// through FailOpen, which closes the loader, so calling this on a loader already in use also ends
// the current video.
bool AVFoundationMediaLoader::OpenWithURL(const core::string& text)
{
    if (text.empty())
    {
        FailOpen();
        return false;
    }
    std::string url(text.c_str(), text.size());
    if (url.find('\\') != std::string::npos)
    {
        LogFormatted(kLogModeScriptingWarning, 0, 0, "URL passed to VideoPlayer contains '\\' which is explicitly forbidden by RFC 2396. They were changed to '/'.\n%s\n", url.c_str());
        for (char& c : url)
            if (c == '\\')
                c = '/';
    }
    const bool opened = IsRemoteScheme(AVURLScheme(url)) ? Open(url) : Open(FileURLFor(FilePathForText(url)));
    if (opened)
        return true;
    FailOpen();
    return false;
}

// Plays a byte range of a file through a data provider. The provider has to exist before Open,
// which installs the resource delegate only when there is one. If anything fails, FailOpen deletes
// the provider through Close.
bool AVFoundationMediaLoader::OpenWithFile(const core::string& path, uint64_t offset, uint64_t size)
{
    bool opened = false;
    if (m_DataProvider == nullptr && !path.empty())
    {
        m_DataProvider = NewObjectWithLabel<VideoDataFileProvider>(kMemVideo);
        if (m_DataProvider != nullptr && m_DataProvider->Init(path, offset, size))
        {
            const std::string url = AddPercentEscapes(std::string(kVideoScheme) + "://" + path.c_str());
            opened = Open(url);
        }
    }
    if (opened)
        return true;
    FailOpen();
    return false;
}

// Runs on the flushing thread once the keys have finished loading, and builds the item, the
// observers and the player. The asset is passed by value, so it stays alive here even after
// m_Asset is reset for a retry.
void AVFoundationMediaLoader::Prepare(std::shared_ptr<AVURLAsset> asset, const std::vector<std::string>& keys)
{
    if (!asset)
        return;
    for (const std::string& key : keys)
    {
        if (asset->StatusOfValueForKey(key) == AVKeyValueStatusLoaded)
            continue;
        // Only a failure of "tracks" is retried. Failures one to four each open the URL again, and
        // the fifth is reported. Open does not clear the counter, so the count carries over from
        // one attempt to the next.
        if (key == "tracks" && ++m_FailedLoadTracksAttempts <= 4)
        {
            const std::string url = asset->URL();
            m_Asset.reset();
            // The new load queues its own Prepare, so this one has nothing left to do.
            if (Open(url))
                return;
        }
        m_Status = kLoaderStatusFailed;
        ReportError("Player failed to load \"%s\"", asset->URL().c_str());
        return;
    }
    // The keys are loaded, so a later failure starts counting from zero again.
    m_FailedLoadTracksAttempts = 0;

    // Only a warning: an asset that is not playable is still handed to the player below, without a
    // composition.
    if (!asset->IsPlayable())
        LogFormatted(kLogModeScriptingWarning, 0, 0, "Video unsupported by hardware: may not play smoothly or play at all.");

    // A composition wraps the asset because its length can be rescaled, which is how
    // SetEffectivePlayerRate reaches high speeds.
    if (asset->IsPlayable())
    {
        m_Composition = std::make_shared<AVMutableComposition>();
        m_Composition->InsertTimeRange(asset, kCMTimeZero);
        // The composition starts at half the asset's length, 5 s for a 10 s clip.
        // ObserveItemStatus stretches it to the full length when the item is ready.
        m_Composition->ScaleTimeRange({ kCMTimeZero, m_Composition->Duration() }, DivideTime(asset->Duration(), 2));
        m_PlayerItem = AVPlayerItem::WithComposition(m_Composition);
        if (m_PlayerItem)
            m_PlayerItem->SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmTimeDomain);
    }
    else
    {
        // Without a composition nothing is rescaled, so item time and media time stay the same.
        m_CompositionRateMultiplier = 1;
        m_PlayerItem = AVPlayerItem::WithAsset(asset);
    }

    if (!m_PlayerItem)
    {
        ReportError("Player failed to create playback item for [%s]", asset->URL().c_str());
        return;
    }
    // The observers are attached before the player receives the item, so its first status change
    // is not missed. The handles are kept because Close needs them for removal.
    m_StatusObserver = m_PlayerItem->ObserveStatus([this](AVPlayerItemStatus status) { ObserveItemStatus(status); });
    m_EndObserver = m_PlayerItem->ObserveDidPlayToEnd([this] { PlayerReachedEnd(); });
    m_StallObserver = m_PlayerItem->ObservePlaybackStalled([this] { HandleStallNotification(); });
    // Created empty on purpose: the item set at the end then counts as a change and triggers
    // ObserveCurrentItem.
    m_Player = std::make_unique<AVPlayer>(nullptr);
    m_CurrentItemObserver = m_Player->ObserveCurrentItem([this](const std::shared_ptr<AVPlayerItem>& item) { ObserveCurrentItem(item != nullptr); });
    m_Player->ReplaceCurrentItem(m_PlayerItem);
}

// ----- observation --------------------------------------------------------------------------

void AVFoundationMediaLoader::ObserveItemStatus(AVPlayerItemStatus status)
{
    // Taken before the flags change, so AfterObservation can tell the moment when both become true
    // from later notifications.
    const bool wereBothReady = m_PlayerItemReady && m_AssetTracksReady;
    if (status == AVPlayerItemStatusFailed)
    {
        ReportError("Error decoding %s\n%s", GetAssetURL().c_str(), m_PlayerItem->ErrorDescription().c_str());
    }
    else if (status == AVPlayerItemStatusReadyToPlay && !m_AssetTracksReady)
    {
        // Read once per opened asset, since m_AssetTracksReady blocks this branch afterwards. The
        // first video track supplies all the values, and ConfigureOutput enables that kind of
        // track in the same first-only way.
        const std::vector<std::shared_ptr<AVAssetTrack>> videoTracks = m_Asset->TracksWithMediaType(AVMediaTypeVideo);
        if (videoTracks.empty())
        {
            ReportError("No video tracks found in %s", GetAssetURL().c_str());
        }
        else
        {
            const AVAssetTrack& track = *videoTracks[0];
            m_TrackWidth = track.naturalWidth;
            m_TrackHeight = track.naturalHeight;
            m_TimeScale = track.naturalTimeScale;
            m_Duration = CMTimeGetSeconds(track.timeRange.duration);
            m_FrameRate = track.nominalFrameRate;
            m_SourceHasAlpha = HasAlphaFormat(track);
            // Bits per second divided by frames per second gives the data per frame: 8000000 / 25
            // = 320000. An unknown frame rate passes 0.0 instead of dividing by zero.
            m_ReadChunkSize = ChunkSizeFor(track.nominalFrameRate > 0.0f ? track.estimatedDataRate / track.nominalFrameRate : 0.0);
            m_AssetTracksReady = true;
            // Multiplier and composition length change together. From here on the composition
            // lasts the asset's duration divided by the multiplier, and every time conversion
            // depends on that.
            m_CompositionRateMultiplier = 1;
            if (m_Composition)
                m_Composition->ScaleTimeRange({ kCMTimeZero, m_Composition->Duration() }, DivideTime(m_Asset->Duration(), 1));
            // The algorithm ends up as time domain again. Setting varispeed in between makes the
            // second assignment a real change and not a repeat of the current value.
            m_PlayerItem->SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmVarispeed);
            m_PlayerItem->SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmTimeDomain);
        }
    }
    AfterObservation(wereBothReady);
}

void AVFoundationMediaLoader::ObserveCurrentItem(bool hasItem)
{
    // The item and its tracks may become ready in either order; both observers use the same
    // before-and-after test. Losing the item does not clear the flag, which ClearTrackValues does.
    const bool wereBothReady = m_PlayerItemReady && m_AssetTracksReady;
    if (hasItem)
        m_PlayerItemReady = true;
    AfterObservation(wereBothReady);
}

// Queues ConfigureOutput only on the transition to both flags being true, so further notifications
// do not configure the output again.
void AVFoundationMediaLoader::AfterObservation(bool wereBothReady)
{
    if (m_PlayerItemReady && m_AssetTracksReady && !wereBothReady)
        UpdateQueueAdd([this] { ConfigureOutput(); });
}

// Runs from the queue. An existing output means the work is already done, and a missing item means
// the loader was closed in the meantime.
void AVFoundationMediaLoader::ConfigureOutput()
{
    if (m_VideoOutput || !m_PlayerItem)
        return;
    m_VideoOutput = std::make_shared<AVPlayerItemVideoOutput>();
    m_VideoOutput->pixelFormat = kCVPixelFormatType_32BGRA;
    m_VideoOutput->openGLESCompatible = true;
    m_VideoOutput->ioSurface = true;
    m_VideoOutput->metalCompatible = true;
    m_PlayerItem->AddOutput(m_VideoOutput);
    ConfigureAudioOutput();
    // One video track stays enabled, the first in the item's order; the others are switched off.
    bool firstVideo = true;
    for (AVPlayerItemTrack& track : m_PlayerItem->Tracks())
    {
        if (track.assetTrack->mediaType != AVMediaTypeVideo)
            continue;
        track.enabled = firstVideo;
        firstVideo = false;
    }
    // Set before the ready callback, so the owner finds the loader ready when it calls back into
    // it.
    m_PlayerReady = true;
    if (m_ReadyCallback != nullptr)
        m_ReadyCallback(m_ReadyCallbackTarget);
    // Carries out a Play that came too early. If the callback has already started playback, the
    // state is no longer "requested" and nothing is repeated.
    if (m_PlayState == kPlayStateRequested)
        Play();
}

// ----- playback -----------------------------------------------------------------------------

void AVFoundationMediaLoader::Play()
{
    // Before the loader is ready the wish is only remembered, and ConfigureOutput calls Play again
    // later.
    if (!IsReady())
    {
        m_PlayState = kPlayStateRequested;
        return;
    }
    // A stored rate of zero would leave the player standing still, so it is replaced by normal
    // speed.
    if (m_PlaybackRate == 0.0f)
        m_PlaybackRate = 1.0f;
    SetEffectivePlayerRate(m_PlaybackRate);
    m_PlayState = kPlayStatePlaying;
}

// Also cancels a Play that is still waiting for readiness, because the requested state is
// overwritten.
void AVFoundationMediaLoader::Pause()
{
    if (m_Player)
        m_Player->Pause();
    m_PlayState = kPlayStateStopped;
}

void AVFoundationMediaLoader::Stop()
{
    if (IsReady())
    {
        m_Player->Pause();
        // Zero tolerances make the seek land exactly on the start. Passing true with a null
        // callback also replaces the completion callback of an earlier seek, so that one is not
        // called any more.
        SeekTo(kCMTimeZero, true, nullptr, nullptr, kCMTimeZero, kCMTimeZero);
    }
    m_PlayState = kPlayStateStopped;
}

// While not playing, the rate is only stored; the next Play applies it.
void AVFoundationMediaLoader::SetPlaybackRate(float rate)
{
    m_PlaybackRate = rate;
    if (m_PlayState == kPlayStatePlaying)
        SetEffectivePlayerRate(rate);
}

// Splits the rate into a power-of-two multiplier, which shortens the composition, and a remaining
// player rate. Rate 4 from multiplier 1 gives multiplier 4 and player rate 1, and a 10 s clip
// becomes a 2.5 s composition. Rate 3 rounds to multiplier 4 with player rate 0.75.
void AVFoundationMediaLoader::SetEffectivePlayerRate(float rate)
{
    if (!m_Player)
        return;
    if (!m_Composition)
    {
        m_Player->SetRate(rate);
        return;
    }
    const int32_t current = m_CompositionRateMultiplier;
    const float magnitude = std::fabs(rate);
    int32_t next = current;
    // The multiplier is kept while the speed is above half of it and at most twice it, which
    // avoids a rescale for small changes: multiplier 4 covers speeds above 2 up to 8. During a
    // running change it is left alone, and the seek's completion evaluates the rate again.
    if (!m_ChangingCompositionRateMultiplier && ((current >= 2 && magnitude <= current / 2) || magnitude > 2.0f * current))
        next = static_cast<int32_t>(std::pow(2.0, std::floor(std::max(std::log2(static_cast<double>(magnitude)), 0.0) + 0.5)));
    // Covers the multiplier of zero from before the tracks are read, which would otherwise be a
    // divisor below.
    if (next < 1)
        next = 1;
    const float playerRate = rate / static_cast<float>(next);
    // Nothing would change, so the pause and seek that follow are avoided. This also ends the
    // follow-up call made when a seek completes.
    if (next == current && m_Player->Rate() == playerRate)
        return;

    m_Player->Pause();
    // The position has to be converted with the old multiplier, before it is replaced: item time 2
    // s at multiplier 4 is media time 8 s. A seek still under way has the newer target, so that
    // one is kept.
    if (!CMTimeIsValid(m_PendingSeekTime))
        m_PendingSeekTime = CMTimeMultiply(m_PlayerItem->CurrentTime(), current);
    if (next != current)
    {
        // Must be stored before SeekTo, which divides the media time by it. The flag makes
        // GetCurrentTime and PlayerReachedEnd distrust the player's position until the seek is
        // done.
        m_CompositionRateMultiplier = next;
        m_ChangingCompositionRateMultiplier = true;
        m_Composition->ScaleTimeRange({ kCMTimeZero, m_Composition->Duration() }, DivideTime(m_Asset->Duration(), next));
        m_PlayerItem->SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmVarispeed);
        m_PlayerItem->SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmTimeDomain);
    }
    // This is half a second of real playing time, expressed in item time. At rate 4 with
    // multiplier 4 it is 0.5 s of item time, or 2 s of media.
    const CMTime tolerance = CMTimeMakeWithSeconds(magnitude * 0.5 / next, GetTimeScale());
    // The tolerance lies on the side playback is heading for, so the picture does not jump back:
    // after the target when playing forwards, before it in reverse.
    const CMTime before = rate > 0.0f ? kCMTimeZero : tolerance;
    const CMTime after = rate < 0.0f ? kCMTimeZero : tolerance;
    // An internal seek: false leaves the owner's completion callback registered and does not call
    // it.
    SeekTo(m_PendingSeekTime, false, nullptr, nullptr, before, after);
    // Play sets the rate to 1, so the wanted rate has to follow it.
    m_Player->Play();
    m_Player->SetRate(playerRate);
}

// Takes a media time and converts it to item time for the player. The target stays in
// m_PendingSeekTime until the seek finishes; without a player it is just stored there.
void AVFoundationMediaLoader::SeekTo(CMTime time, bool doCallbacks, VideoEventCallback completion, void* completionTarget, CMTime toleranceBefore, CMTime toleranceAfter)
{
    if (doCallbacks)
    {
        m_SeekCompletedCallback = completion;
        m_SeekCompletedCallbackTarget = completionTarget;
    }
    m_PendingSeekTime = time;
    if (!m_Player)
        return;
    m_Player->SeekToTime(DivideTime(time, m_CompositionRateMultiplier), toleranceBefore, toleranceAfter, [this, doCallbacks](bool finished) {
        // An interrupted seek changes nothing, so the pending time of the seek that replaced it
        // stays in place.
        if (!finished)
            return;
        UpdateQueueAdd([this, doCallbacks] {
            m_PendingSeekTime = kCMTimeInvalid;
            if (m_ChangingCompositionRateMultiplier)
            {
                // Cleared first, or the call below could not pick a new multiplier. That call
                // applies a rate set while the change was running and returns early if the rate is
                // still the same.
                m_ChangingCompositionRateMultiplier = false;
                SetEffectivePlayerRate(m_PlaybackRate);
            }
            if (doCallbacks && m_SeekCompletedCallback != nullptr)
                m_SeekCompletedCallback(m_SeekCompletedCallbackTarget);
        });
    });
}

bool AVFoundationMediaLoader::CanStep() const
{
    // False without an item, so StepForwards can rely on this test alone.
    return m_PlayerItem != nullptr && m_PlayerItem->CanStepForward();
}

void AVFoundationMediaLoader::StepForwards()
{
    if (CanStep())
        m_PlayerItem->StepByCount(1);
}

uint32_t AVFoundationMediaLoader::GetWidth() const
{
    if (!m_AssetTracksReady)
        return 0;
    // With split alpha the visible picture takes up half of the stored width, so a 3840 pixel wide
    // track reports 1920.
    const uint32_t width = static_cast<uint32_t>(m_TrackWidth);
    return m_HasSplitAlpha ? width >> 1 : width;
}

uint32_t AVFoundationMediaLoader::GetHeight() const
{
    return m_AssetTracksReady ? static_cast<uint32_t>(m_TrackHeight) : 0;
}

// Returns 1 for a picture with alpha and 0 for one without. Split alpha is known from
// construction, while alpha in the source shows only after the tracks are read.
int32_t AVFoundationMediaLoader::GetPixelFormat() const
{
    if (m_HasSplitAlpha)
        return 1;
    return m_AssetTracksReady && m_SourceHasAlpha ? 1 : 0;
}

CMTime AVFoundationMediaLoader::GetCurrentTime() const
{
    if (!IsReady())
        return kCMTimeZero;
    // During a multiplier change the player's position may belong to the old or the new scale, so
    // the seek target is reported.
    if (m_ChangingCompositionRateMultiplier)
        return m_PendingSeekTime;
    return CMTimeMultiply(m_PlayerItem->CurrentTime(), m_CompositionRateMultiplier);
}

// Ignored until the loader is ready, so the owner has to call it after the ready callback. With
// looping on, the player does nothing by itself at the end and PlayerReachedEnd seeks back.
void AVFoundationMediaLoader::SetLoop(bool loop)
{
    if (!IsReady())
        return;
    m_Looping = loop;
    m_Player->SetActionAtItemEnd(loop ? AVPlayerActionAtItemEndNone : AVPlayerActionAtItemEndPause);
}

// The callback runs directly when the error occurs on the main thread and from the update queue
// otherwise; see ReportError. Both values are cleared by ResetState.
void AVFoundationMediaLoader::SetErrorCallback(VideoErrorCallback callback, void* target)
{
    m_ErrorCallback = callback;
    m_ErrorCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReadyCallback(VideoEventCallback callback, void* target)
{
    m_ReadyCallback = callback;
    m_ReadyCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReachedEndCallback(VideoEventCallback callback, void* target)
{
    m_ReachedEndCallback = callback;
    m_ReachedEndCallbackTarget = target;
}

// Takes a media time. Null means that no new frame is due, so the caller keeps showing the last
// one. By the Copy convention of Core Foundation, the caller owns the returned buffer and has to
// release it.
CVPixelBufferRef AVFoundationMediaLoader::CopyPixelBufferForItemTime(CMTime mediaTime)
{
    if (!m_VideoOutput)
        return nullptr;
    const CMTime itemTime = DivideTime(mediaTime, m_CompositionRateMultiplier);
    if (!m_VideoOutput->HasNewPixelBufferForItemTime(itemTime))
        return nullptr;
    return m_VideoOutput->CopyPixelBufferForItemTime(itemTime);
}

void AVFoundationMediaLoader::PlayerReachedEnd()
{
    // Shortening the composition can leave the old position past the new end, as with 8 s in a
    // clip cut from 10 s to 2.5 s. Such an end is not the end of the video.
    if (m_ChangingCompositionRateMultiplier)
        return;
    if (m_Looping)
        SeekTo(kCMTimeZero);
    else
        m_PlayState = kPlayStateStopped;
    // Queued for looping videos as well, so the owner hears about the end of each round.
    UpdateQueueAdd([this] {
        if (m_ReachedEndCallback != nullptr)
            m_ReachedEndCallback(m_ReachedEndCallbackTarget);
    });
}

void AVFoundationMediaLoader::HandleStallNotification()
{
    // Seeking to the current position is what makes the player resume. GetCurrentTime gives media
    // time, the unit SeekTo expects.
    const CMTime now = GetCurrentTime();
    LogFormatted(kLogModeScriptingWarning, 0, 0, "Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain real-time playback of clip.", CMTimeGetSeconds(now));
    SeekTo(now);
}

// ----- errors and the update queue ----------------------------------------------------------

void AVFoundationMediaLoader::ReportError(const char* format, ...)
{
    // The text is formatted at once, because the arguments may be gone by the time a queued block
    // runs. Messages longer than 2047 characters are cut off.
    va_list arguments;
    va_start(arguments, format);
    char buffer[2048];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    const std::string message(buffer);
    // On the main thread the owner is told immediately; from other threads the message waits for
    // the next flush.
    if (IsMainThread())
    {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorCallbackTarget, core::string(message.c_str()));
        return;
    }
    UpdateQueueAdd([this, message] {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorCallbackTarget, core::string(message.c_str()));
    });
}

void AVFoundationMediaLoader::UpdateQueueAdd(VideoUpdateBlock block)
{
    // The termination test happens under the lock that StopOutput holds while it clears the owner,
    // so a block cannot slip in between.
    ReadWriteSpinLock::AutoWriteLock guard(m_UpdateQueueLock);
    if (!IsTerminated())
        m_UpdateQueue.push_back(std::move(block));
}

void AVFoundationMediaLoader::UpdateQueueFlush()
{
    // Runs the queued blocks in the order they were added. The lock covers only the swap, so a
    // block may queue more work without deadlock. A block must not flush any loader itself, since
    // that would swap the shared vector being walked here.
    std::vector<VideoUpdateBlock>& spare = SpareUpdateQueue();
    {
        ReadWriteSpinLock::AutoWriteLock guard(m_UpdateQueueLock);
        m_UpdateQueue.swap(spare);
    }
    // Tested before every block, because an earlier one may have ended the loader.
    for (VideoUpdateBlock& block : spare)
        if (!IsTerminated())
            block();
    // Clearing keeps the vector's capacity, which the next flush swaps into a loader's queue.
    spare.clear();
}

// ----- closing ------------------------------------------------------------------------------

void AVFoundationMediaLoader::Close()
{
    // Closing goes from outside to inside: stop the player, remove the observers, detach the
    // resource delegate, wait for running work, and only then free what that work used. It can be
    // called on a loader that was never opened, since each step tests its object.
    if (m_Player)
    {
        m_Player->Pause();
        m_Player->RemoveCurrentItemObserver(m_CurrentItemObserver);
    }
    if (m_PlayerItem)
    {
        m_PlayerItem->RemoveStatusObserver(m_StatusObserver);
        m_PlayerItem->RemoveNotificationObserver(m_EndObserver);
        m_PlayerItem->RemoveNotificationObserver(m_StallObserver);
        if (m_VideoOutput)
            m_PlayerItem->RemoveOutput(m_VideoOutput);
    }
    if (m_Asset)
        m_Asset->SetResourceLoaderDelegate(nullptr);
    // Work the framework still has in flight refers to this loader: let it finish first.
    AVWaitForWorker();
    // The player gives up the item before the loader drops its references to the taps.
    if (m_Player)
        m_Player->ReplaceCurrentItem(nullptr);
    ReleaseAudioTaps();
    m_Player.reset();
    // Deleted after the wait, because resource requests read from the provider.
    if (m_DataProvider != nullptr)
    {
        DeleteObjectWithLabel(m_DataProvider, kMemVideo);
        m_DataProvider = nullptr;
    }
    ResetState();
}

// ----- custom-scheme resource requests ------------------------------------------------------

bool AVFoundationMediaLoader::ShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoadingRequest& request)
{
    // Other schemes are declined, and the framework is told that this delegate does not load them.
    if (!SchemeSupported(AVURLScheme(request.url)))
        return false;
    if (request.contentInformationRequest)
    {
        request.contentInformationRequest->contentType = "public.mpeg-4";
        request.contentInformationRequest->contentLength = m_DataProvider != nullptr ? m_DataProvider->GetSize() : 0;
        // Allows the framework to ask for parts of the file by offset instead of reading it from
        // the start.
        request.contentInformationRequest->byteRangeAccessSupported = true;
    }
    if (!request.dataRequest)
        return true;

    // Delivers the requested bytes in chunks until the request is satisfied, cancelled or has
    // received the limit. With the default sizes, a 10 MiB request gets two chunks of 4 MiB and
    // stops at 8 MiB.
    uint64_t offset = static_cast<uint64_t>(request.dataRequest->requestedOffset);
    uint64_t remaining = static_cast<uint64_t>(request.dataRequest->requestedLength);
    const uint64_t chunk = m_ReadChunkSize != 0 ? m_ReadChunkSize : 0x400000;
    // Once the frame data size is known, at most about eight chunks are delivered per request.
    const uint64_t limit = m_ReadChunkSize != 0 ? 8 * m_ReadChunkSize : 0x800000;
    for (;;)
    {
        const uint64_t wanted = std::min(chunk, remaining);
        void* buffer = AcquireVideoReadBuffer(wanted);
        uint64_t got = 0;
        if (buffer != nullptr)
        {
            // Requests may overlap, so reads from the one provider are serialized. The buffer is
            // acquired outside the lock.
            SimpleLock::AutoLock guard(m_DataProviderLock);
            got = m_DataProvider != nullptr ? m_DataProvider->ReadAt(offset, wanted, buffer) : 0;
        }
        // The bytes go to the framework as they are; the buffer returns to its class when the
        // framework lets the data go.
        std::shared_ptr<NSData> data = NSData::WithBytesNoCopy(buffer, got, [wanted](void* bytes, size_t) { ReleaseVideoReadBuffer(bytes, wanted); });
        // No bytes although some were wanted: the read failed, no buffer was available or the
        // provider is missing. A request for zero bytes is not an error and finishes below.
        if (got == 0 && wanted != 0)
            return false;
        request.RespondWithData(std::move(data));
        if (remaining == got || request.IsCancelled())
            break;
        // Advances by what was actually read, so a short read continues where it ended.
        remaining -= got;
        offset += got;
        // The requested length minus the remainder is what this request has received so far.
        if (static_cast<uint64_t>(request.dataRequest->requestedLength) - remaining >= limit)
            break;
    }
    request.FinishLoading();
    return true;
}

// ----- audio --------------------------------------------------------------------------------

namespace
{
// What a tap keeps between its callbacks; lives from the tap's init to its finalize.
struct alignas(16) VideoTapStorage
{
    // Taken from the tap's client info. It is a plain pointer, and TapProcess must not follow it
    // once stopped is set.
    PlayerPriv* owner;
    dynamic_array<float> interleaved;  // room for the largest callback: frames x channels
    uint16_t trackIndex;
    // Atomic because StopOutput sets it while TapProcess may be running on an audio thread.
    std::atomic<bool> stopped;
    AudioSampleProvider* provider;  // counted reference; null without one

    explicit VideoTapStorage(PlayerPriv* playerPriv) : owner(playerPriv), interleaved(kMemVideo), trackIndex(0), stopped(false), provider(nullptr) {}
};

VideoTapStorage* StorageOf(MTAudioProcessingTap* tap)
{
    return static_cast<VideoTapStorage*>(MTAudioProcessingTapGetStorage(tap));
}

void TapInit(MTAudioProcessingTap*, void* clientInfo, void** tapStorage)
{
    *tapStorage = NewObjectWithLabel<VideoTapStorage>(kMemVideo, static_cast<PlayerPriv*>(clientInfo));
}

// Gives back the provider reference that ConfigureAudioOutput acquired for this tap. Storage may
// be null, in which case there is nothing to free.
void TapFinalize(MTAudioProcessingTap* tap)
{
    VideoTapStorage* storage = StorageOf(tap);
    if (storage == nullptr)
        return;
    if (storage->provider != nullptr)
        storage->provider->Release();
    DeleteObjectWithLabel(storage, kMemVideo);
}

void TapPrepare(MTAudioProcessingTap* tap, int64_t maxFrames, const AudioStreamBasicDescription& format)
{
    VideoTapStorage* storage = StorageOf(tap);
    // 4096 frames with 2 channels need room for 8192 floats. They may stay uninitialized because
    // TapProcess writes the samples before it queues them. Allocating here spares the processing
    // callback from doing it.
    storage->interleaved.resize_uninitialized(static_cast<size_t>(maxFrames) * format.channelsPerFrame);
}

void TapUnprepare(MTAudioProcessingTap*)
{
}

// Both times must be valid and the duration must have epoch 0 and not be negative. A duration of
// zero passes and is handled by the caller.
bool IsUsableRange(const CMTimeRange& range)
{
    if (!CMTimeIsValid(range.start) || !CMTimeIsValid(range.duration))
        return false;
    return range.duration.epoch == 0 && range.duration.value >= 0;
}

// Fetches the track's samples, interleaves them for the engine and silences the player's own
// output. Here each buffer holds one channel.
void TapProcess(MTAudioProcessingTap* tap, int64_t frames, std::vector<AudioBuffer>& buffers)
{
    VideoTapStorage* storage = StorageOf(tap);
    int64_t got = 0;
    CMTimeRange range;
    if (MTAudioProcessingTapGetSourceAudio(tap, frames, buffers, got, range) != 0)
        return;
    const size_t channels = buffers.size();
    if (channels == 0)
        return;
    const size_t room = storage->interleaved.size();
    // Never writes past the prepared buffer: with room for 8192 floats and 2 channels, 5000 frames
    // are cut to 4096.
    if (static_cast<size_t>(got) * channels > room)
        got = static_cast<int64_t>(room / channels);
    float* interleaved = storage->interleaved.data();
    for (size_t channel = 0; channel < channels; ++channel)
    {
        const float* samples = buffers[channel].data;
        // A missing or short channel buffer is filled up with silence, which keeps the channels
        // aligned.
        const size_t available = samples != nullptr ? buffers[channel].dataByteSize / sizeof(float) : 0;
        // Frame 3 of channel 1 in a stereo track lands at index 1 + 3 * 2 = 7.
        for (int64_t frame = 0; frame < got; ++frame)
            interleaved[channel + frame * channels] = static_cast<size_t>(frame) < available ? samples[frame] : 0.0f;
        // The player's own output of this track stays silent: the engine plays it.
        buffers[channel].dataByteSize = 0;
    }
    // Tested after the buffers are silenced, so a stopped tap stays mute, and before the owner is
    // touched, because it may no longer exist.
    if (storage->stopped.load())
        return;
    PlayerPriv* owner = storage->owner;
    AVFoundationVideoPlayback* playback = owner != nullptr ? owner->playback : nullptr;
    if (playback == nullptr || !playback->IsAudioTrackEnabled(storage->trackIndex))
        return;
    // Samples without a usable, non-empty time range are not queued, and audio already waiting is
    // thrown away with them.
    if (!IsUsableRange(range) || range.duration.value == 0)
    {
        playback->DiscardQueuedAudio();
        return;
    }
    if (storage->provider != nullptr)
        storage->provider->QueueSampleFrames(interleaved, static_cast<uint32_t>(got));
}
}

// Decides for each audio track whether it is off, played directly by the player or tapped for the
// engine. True also covers having nothing to configure; false means that setting up a track or its
// tap failed.
bool AVFoundationMediaLoader::ConfigureAudioOutput()
{
    if (!m_PlayerItem)
        return true;
    const std::vector<std::shared_ptr<AVAssetTrack>> audioTracks = m_PlayerItem->Asset()->TracksWithMediaType(AVMediaTypeAudio);
    if (audioTracks.empty())
        return true;
    AVFoundationVideoPlayback* playback = m_PlayerPriv != nullptr ? m_PlayerPriv->playback : nullptr;

    // One slot per audio track, so indices match; tracks without a tap keep a null entry.
    m_AudioTaps.resize(audioTracks.size());
    std::shared_ptr<AVAudioMix> mix = std::make_shared<AVAudioMix>();
    bool hasDirectTrack = false;
    for (uint16_t index = 0; index < audioTracks.size(); ++index)
    {
        const AVAssetTrack& track = *audioTracks[index];
        const bool enabled = playback != nullptr && playback->IsAudioTrackEnabled(index);
        for (AVPlayerItemTrack& itemTrack : m_PlayerItem->Tracks())
        {
            // The item's list also holds video tracks, so the matching entry is found by identity
            // and not by index.
            if (itemTrack.assetTrack.get() != &track || itemTrack.assetTrack->mediaType != AVMediaTypeAudio)
                continue;
            itemTrack.enabled = enabled;
            break;
        }
        if (!enabled)
            continue;
        // The player outputs this track itself, so it needs no tap, only a volume and mute record.
        if (!playback->IsAudioTrackToEngine(index))
        {
            hasDirectTrack = true;
            continue;
        }
        if (!playback->SetupAudioTrack(index, static_cast<uint16_t>(track.channelsPerFrame), static_cast<uint32_t>(track.sampleRate)))
            return false;
        MTAudioProcessingTapCallbacks callbacks;
        callbacks.clientInfo = m_PlayerPriv;
        callbacks.init = TapInit;
        callbacks.finalize = TapFinalize;
        callbacks.prepare = TapPrepare;
        callbacks.unprepare = TapUnprepare;
        callbacks.process = TapProcess;
        MTAudioProcessingTapRef tap;
        if (MTAudioProcessingTapCreate(callbacks, kMTAudioProcessingTapCreationFlag_PostEffects, tap) != 0 || !tap)
            return false;
        m_AudioTaps[index] = tap;
        // The storage was created by TapInit during the create call. Track index and provider are
        // filled in before the mix reaches the item below.
        VideoTapStorage* storage = StorageOf(tap.get());
        storage->trackIndex = index;
        AudioSampleProvider::Acquire(playback->GetAudioTrackProviderID(index), storage->provider);
        std::shared_ptr<AVAudioMixInputParameters> parameters = std::make_shared<AVAudioMixInputParameters>();
        parameters->trackID = track.trackID;
        parameters->audioTapProcessor = tap;
        mix->inputParameters.push_back(parameters);
    }
    if (hasDirectTrack)
    {
        // Sized for all audio tracks, so the same index works everywhere. Volume 1 and mute 0 are
        // the starting values.
        m_DirectAudioInfos.resize_initialized(audioTracks.size(), DirectAudioInfo{ 1.0f, 0.0f });
    }
    m_PlayerItem->SetAudioMix(mix);
    return true;
}

// Detaches the loader from its owner. The owner pointer goes first, so no new blocks are accepted;
// then the taps are told to stop, and finally the blocks queued earlier are discarded.
void AVFoundationMediaLoader::StopOutput()
{
    {
        // Cleared under the queue's lock, so no block is queued once the owner is gone.
        ReadWriteSpinLock::AutoWriteLock guard(m_UpdateQueueLock);
        m_PlayerPriv = nullptr;
    }
    if (m_PlayerItem)
    {
        // Each tap's storage has its own copy of the owner pointer, which clearing m_PlayerPriv
        // does not reach; the flag keeps TapProcess away from it.
        if (std::shared_ptr<AVAudioMix> mix = m_PlayerItem->AudioMix())
            for (const std::shared_ptr<AVAudioMixInputParameters>& parameters : mix->inputParameters)
                if (parameters->audioTapProcessor)
                    StorageOf(parameters->audioTapProcessor.get())->stopped.store(true);
    }
    ReadWriteSpinLock::AutoWriteLock guard(m_UpdateQueueLock);
    m_UpdateQueue.clear();
}

// Drops the loader's references. The item's audio mix may hold others, and a tap is finalized when
// the last one goes.
void AVFoundationMediaLoader::ReleaseAudioTaps()
{
    for (MTAudioProcessingTapRef& tap : m_AudioTaps)
        tap.reset();
    m_AudioTaps.clear();
}

// The index counts audio tracks only. The result is empty without an item, for an index out of
// range or when the track names no language.
core::string AVFoundationMediaLoader::GetAudioLanguageCode(uint16_t track) const
{
    if (m_PlayerItem)
    {
        const std::vector<std::shared_ptr<AVAssetTrack>> tracks = m_PlayerItem->Asset()->TracksWithMediaType(AVMediaTypeAudio);
        if (track < tracks.size() && !tracks[track]->languageCode.empty())
            return MakeStringWithLabel(tracks[track]->languageCode.c_str(), kMemVideo);
    }
    return core::string(kMemString);
}

uint16_t AVFoundationMediaLoader::GetNumAudioChannels(uint16_t track) const
{
    if (!m_PlayerItem)
        return 0;
    const std::vector<std::shared_ptr<AVAssetTrack>> tracks = m_PlayerItem->Asset()->TracksWithMediaType(AVMediaTypeAudio);
    return track < tracks.size() ? static_cast<uint16_t>(tracks[track]->channelsPerFrame) : 0;
}

void AVFoundationMediaLoader::SetDirectAudioVolume(float volume, uint16_t track)
{
    // Also ignores calls made when no track is played directly, since the list is then empty.
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].volume == volume)
        return;
    m_DirectAudioInfos[track].volume = volume;
    // While the track is muted the new volume is only remembered.
    if (m_DirectAudioInfos[track].mute != 0.0f)
        return;  // applied when unmuted
    ApplyDirectVolume(track, volume);
}

float AVFoundationMediaLoader::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() ? m_DirectAudioInfos[track].volume : 0.0f;
}

void AVFoundationMediaLoader::SetDirectAudioMute(bool mute, uint16_t track)
{
    const float value = mute ? 1.0f : 0.0f;
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].mute == value)
        return;
    m_DirectAudioInfos[track].mute = value;
    ApplyDirectVolume(track, mute ? 0.0f : m_DirectAudioInfos[track].volume);
}

bool AVFoundationMediaLoader::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() && m_DirectAudioInfos[track].mute != 0.0f;
}

// Translates the audio track index into the track's ID, which is what mix parameters refer to, and
// gives the item a mix with the new volume. Without an item or a matching track nothing happens,
// though the caller has already stored its value.
void AVFoundationMediaLoader::ApplyDirectVolume(uint16_t track, float volume)
{
    if (!m_PlayerItem)
        return;
    const std::vector<std::shared_ptr<AVAssetTrack>> tracks = m_PlayerItem->Asset()->TracksWithMediaType(AVMediaTypeAudio);
    if (track >= tracks.size())
        return;
    std::shared_ptr<AVAudioMixInputParameters> parameters = std::make_shared<AVAudioMixInputParameters>();
    parameters->trackID = tracks[track]->trackID;
    parameters->volume = volume;
    // Marks the volume as set, so that a volume of zero is not mistaken for none given.
    parameters->hasVolume = true;
    std::shared_ptr<AVAudioMix> mix = std::make_shared<AVAudioMix>();
    mix->inputParameters.push_back(parameters);
    m_PlayerItem->SetAudioMix(mix);
}
