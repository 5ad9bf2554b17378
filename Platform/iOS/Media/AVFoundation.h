#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/iOS/Foundation/NSData.h"
#include "Platform/iOS/Media/CoreMedia.h"
#include "Platform/iOS/Media/CoreVideo.h"

// The media framework, without a decoder. Assets are what the host or a test describes for a URL
// text: the first video track's size, time scale, duration, frame and data rates and pixel format,
// the audio tracks, and which keys fail to load. Asynchronous work (key loading, item readiness,
// seek completions) runs on the framework's worker thread, in order. A player's time follows the
// held uptime while it plays at its rate; pixel buffers encode the frame index of their time.

// ----- descriptions -------------------------------------------------------------------------

struct AVAudioTrackDescription
{
    uint32_t channelsPerFrame = 2;
    double sampleRate = 48000.0;
    std::string languageCode;
};

struct AVAssetDescription
{
    double width = 0.0;
    double height = 0.0;
    int32_t naturalTimeScale = 600;
    double duration = 0.0;  // seconds
    float nominalFrameRate = 30.0f;
    float estimatedDataRate = 0.0f;  // bits per second
    uint32_t videoSubtype = 0x34323076;  // '420v'
    int32_t depth = 24;                  // the depth extension of the format description
    bool hasFormatDescription = true;
    int32_t videoTrackCount = 1;
    std::vector<AVAudioTrackDescription> audioTracks;
    bool playable = true;
    // Loads of "tracks" that fail before one succeeds (a large count: always).
    int32_t tracksLoadFailures = 0;
    // Other keys whose load fails every time.
    std::vector<std::string> failingKeys;
    // The item fails to become ready, with this description.
    bool itemFails = false;
    std::string itemError;
};

// Describes the asset of a URL text (exact text); a described file is also readable through a
// custom-scheme resource loader.
void AVDescribeAsset(const std::string& url, const AVAssetDescription& description);
void AVForgetAssets();
// Waits until the worker has run every queued task (or, while held, the one it is running).
void AVWaitForWorker();
// While held, queued tasks wait: a test can ask for work that must overlap.
void AVHoldWorker(bool held);

// ----- URL helpers --------------------------------------------------------------------------

// Scheme of a URL text (the letters before "://"), empty without one.
std::string AVURLScheme(const std::string& url);

// ----- resource loading ---------------------------------------------------------------------

struct AVAssetResourceLoadingContentInformationRequest
{
    std::string contentType;
    uint64_t contentLength = 0;
    bool byteRangeAccessSupported = false;
};

struct AVAssetResourceLoadingDataRequest
{
    int64_t requestedOffset = 0;
    int64_t requestedLength = 0;
    int64_t currentOffset = 0;
};

class AVAssetResourceLoadingRequest
{
public:
    std::string url;
    std::unique_ptr<AVAssetResourceLoadingContentInformationRequest> contentInformationRequest;
    std::unique_ptr<AVAssetResourceLoadingDataRequest> dataRequest;
    std::atomic<bool> cancelled = false;
    bool finished = false;
    std::vector<std::shared_ptr<NSData>> responses;  // every piece answered, in order

    bool IsCancelled() const { return cancelled.load(); }
    void RespondWithData(std::shared_ptr<NSData> data)
    {
        if (dataRequest)
            dataRequest->currentOffset += static_cast<int64_t>(data->Length());
        responses.push_back(std::move(data));
    }
    void FinishLoading() { finished = true; }
};

class AVAssetResourceLoaderDelegate
{
public:
    virtual ~AVAssetResourceLoaderDelegate() = default;
    virtual bool ShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoadingRequest& request) = 0;
    virtual void DidCancelLoadingRequest(AVAssetResourceLoadingRequest&) {}
};

// ----- assets and tracks --------------------------------------------------------------------

enum AVKeyValueStatus : int32_t
{
    AVKeyValueStatusUnknown = 0,
    AVKeyValueStatusLoading = 1,
    AVKeyValueStatusLoaded = 2,
    AVKeyValueStatusFailed = 3,
    AVKeyValueStatusCancelled = 4,
};

extern const char* const AVMediaTypeVideo;
extern const char* const AVMediaTypeAudio;

struct AVAssetTrack
{
    int32_t trackID = 0;
    std::string mediaType;
    double naturalWidth = 0.0;
    double naturalHeight = 0.0;
    int32_t naturalTimeScale = 0;
    CMTimeRange timeRange;
    float nominalFrameRate = 0.0f;
    float estimatedDataRate = 0.0f;
    // First format description (absent when hasFormatDescription is false).
    bool hasFormatDescription = false;
    uint32_t mediaSubtype = 0;
    int32_t depth = 0;
    uint32_t channelsPerFrame = 0;
    double sampleRate = 0.0;
    std::string languageCode;
};

class AVURLAsset
{
public:
    // Null for an empty URL text. An undescribed URL makes an asset whose keys all fail.
    static std::shared_ptr<AVURLAsset> Create(const std::string& url, bool preferPreciseDuration);

    const std::string& URL() const { return m_URL; }
    // The delegate answers the resource requests of custom-scheme URLs.
    void SetResourceLoaderDelegate(AVAssetResourceLoaderDelegate* delegate);
    AVAssetResourceLoaderDelegate* ResourceLoaderDelegate() const;

    // The completion runs on the worker once the keys are loaded or have failed.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    AVKeyValueStatus StatusOfValueForKey(const std::string& key) const;

    bool IsPlayable() const { return m_Description.playable; }
    CMTime Duration() const;
    std::vector<std::shared_ptr<AVAssetTrack>> TracksWithMediaType(const char* mediaType) const;
    const AVAssetDescription& Description() const { return m_Description; }
    // Whether the host or a test described the URL's asset.
    bool IsDescribed() const { return m_Described; }
    // Bytes a custom-scheme asset read through its resource loader.
    int64_t BytesRead() const { return m_BytesRead.load(); }

private:
    bool ReadThroughResourceLoader();

    std::string m_URL;
    AVAssetDescription m_Description;
    bool m_Described = false;
    std::vector<std::shared_ptr<AVAssetTrack>> m_Tracks;
    mutable std::mutex m_Mutex;
    std::vector<std::pair<std::string, AVKeyValueStatus>> m_KeyStatus;
    std::atomic<AVAssetResourceLoaderDelegate*> m_Delegate = nullptr;
    std::atomic<int64_t> m_BytesRead = 0;
};

// The asset inserted once and scaled as a whole.
class AVMutableComposition
{
public:
    bool InsertTimeRange(const std::shared_ptr<AVURLAsset>& asset, CMTime atTime);
    void ScaleTimeRange(CMTimeRange range, CMTime toDuration);
    CMTime Duration() const { return m_Duration; }
    const std::shared_ptr<AVURLAsset>& Asset() const { return m_Asset; }

private:
    std::shared_ptr<AVURLAsset> m_Asset;
    CMTime m_Duration = kCMTimeZero;
};

// ----- audio mix and taps -------------------------------------------------------------------

struct AudioBuffer
{
    uint32_t numberChannels = 1;
    uint32_t dataByteSize = 0;
    float* data = nullptr;
};

struct MTAudioProcessingTap;
using MTAudioProcessingTapRef = std::shared_ptr<MTAudioProcessingTap>;

struct AVAudioMixInputParameters
{
    int32_t trackID = 0;
    float volume = 1.0f;
    bool hasVolume = false;
    MTAudioProcessingTapRef audioTapProcessor;
    uint32_t lastPlayedBytes = 0;  // bytes the tap left for the player at its last call
};

struct AVAudioMix
{
    std::vector<std::shared_ptr<AVAudioMixInputParameters>> inputParameters;
};

// ----- item, output, player -----------------------------------------------------------------

enum AVPlayerItemStatus : int32_t
{
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2,
};

struct AVPlayerItemTrack
{
    std::shared_ptr<AVAssetTrack> assetTrack;
    bool enabled = true;
};

class AVPlayerItemVideoOutput
{
public:
    uint32_t pixelFormat = kCVPixelFormatType_32BGRA;
    bool openGLESCompatible = false;
    bool metalCompatible = false;
    bool ioSurface = false;

    // True when the frame at the time differs from the last one copied.
    bool HasNewPixelBufferForItemTime(CMTime itemTime);
    // A BGRA buffer of the video size whose first four bytes hold the frame index
    // (little-endian) and whose other pixels repeat its low byte; null before readiness.
    CVPixelBufferRef CopyPixelBufferForItemTime(CMTime itemTime);

private:
    friend class AVPlayerItem;
    std::weak_ptr<class AVPlayerItem> m_Item;
    int64_t m_LastFrame = -1;
};

class AVPlayerItem : public std::enable_shared_from_this<AVPlayerItem>
{
public:
    static std::shared_ptr<AVPlayerItem> WithAsset(const std::shared_ptr<AVURLAsset>& asset);
    static std::shared_ptr<AVPlayerItem> WithComposition(const std::shared_ptr<AVMutableComposition>& composition);

    const std::shared_ptr<AVURLAsset>& Asset() const { return m_Asset; }
    AVPlayerItemStatus Status() const { return m_Status.load(); }
    const std::string& ErrorDescription() const { return m_Error; }
    // Item time: composition time when the item plays a composition.
    CMTime Duration() const;
    std::vector<AVPlayerItemTrack>& Tracks() { return m_Tracks; }
    CMTime CurrentTime() const;

    // Observers of "status" get the new value on the worker (and once at once, the initial one).
    uint64_t ObserveStatus(std::function<void(AVPlayerItemStatus)> observer);
    void RemoveStatusObserver(uint64_t token);
    // Notifications of this item.
    uint64_t ObserveDidPlayToEnd(std::function<void()> observer);
    uint64_t ObservePlaybackStalled(std::function<void()> observer);
    void RemoveNotificationObserver(uint64_t token);

    void SetAudioTimePitchAlgorithm(const char* algorithm) { m_PitchAlgorithm = algorithm; }
    const std::string& AudioTimePitchAlgorithm() const { return m_PitchAlgorithm; }
    void SetAudioMix(std::shared_ptr<AVAudioMix> mix);
    std::shared_ptr<AVAudioMix> AudioMix() const;

    void AddOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output);
    void RemoveOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output);
    bool CanStepForward() const { return true; }
    void StepByCount(int32_t count);

    // Host side: the end of the item is reached; a stall happened.
    void PostDidPlayToEnd();
    void PostPlaybackStalled();
    // Host side: on an audio thread of its own, prepares each tap of the mix not yet prepared
    // (maximum frames, its track's format) and feeds it once with generated samples (frames per
    // channel, the source time range); waits for it.
    void ProcessAudioTaps(int64_t maxFrames, uint32_t frames, CMTimeRange range);

private:
    friend class AVPlayer;
    friend class AVPlayerItemVideoOutput;
    void BecomeReady();

    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVMutableComposition> m_Composition;
    std::vector<AVPlayerItemTrack> m_Tracks;
    std::atomic<AVPlayerItemStatus> m_Status = AVPlayerItemStatusUnknown;
    std::string m_Error;
    std::string m_PitchAlgorithm;
    mutable std::mutex m_Mutex;
    std::vector<std::pair<uint64_t, std::function<void(AVPlayerItemStatus)>>> m_StatusObservers;
    std::vector<std::pair<uint64_t, std::function<void()>>> m_EndObservers;
    std::vector<std::pair<uint64_t, std::function<void()>>> m_StallObservers;
    std::shared_ptr<AVAudioMix> m_AudioMix;
    std::vector<std::shared_ptr<AVPlayerItemVideoOutput>> m_Outputs;
    class AVPlayer* m_Player = nullptr;
    int64_t m_StepFrames = 0;
};

extern const char* const AVAudioTimePitchAlgorithmVarispeed;
extern const char* const AVAudioTimePitchAlgorithmTimeDomain;

enum AVPlayerActionAtItemEnd : int32_t
{
    AVPlayerActionAtItemEndAdvance = 0,
    AVPlayerActionAtItemEndPause = 1,
    AVPlayerActionAtItemEndNone = 2,
};

class AVPlayer
{
public:
    explicit AVPlayer(std::shared_ptr<AVPlayerItem> item);
    ~AVPlayer();

    // Observers of "currentItem" get the new item (null for none), once at once.
    uint64_t ObserveCurrentItem(std::function<void(const std::shared_ptr<AVPlayerItem>&)> observer);
    void RemoveCurrentItemObserver(uint64_t token);
    void ReplaceCurrentItem(std::shared_ptr<AVPlayerItem> item);
    std::shared_ptr<AVPlayerItem> CurrentItem() const;

    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    float Rate() const;
    void SetRate(float rate);
    // Item time now.
    CMTime CurrentTime() const;
    // The completion runs on the worker: finished, or not when a later seek interrupted it.
    void SeekToTime(CMTime time, CMTime toleranceBefore, CMTime toleranceAfter, std::function<void(bool finished)> completion);
    void SetActionAtItemEnd(AVPlayerActionAtItemEnd action) { m_ActionAtItemEnd = action; }
    AVPlayerActionAtItemEnd ActionAtItemEnd() const { return m_ActionAtItemEnd; }

    // Host side: seeks asked so far (time and tolerances), newest last.
    struct SeekRecord
    {
        CMTime time;
        CMTime toleranceBefore;
        CMTime toleranceAfter;
    };
    std::vector<SeekRecord> SeekHistory() const;

private:
    mutable std::mutex m_Mutex;
    std::shared_ptr<AVPlayerItem> m_Item;
    std::vector<std::pair<uint64_t, std::function<void(const std::shared_ptr<AVPlayerItem>&)>>> m_ItemObservers;
    float m_Rate = 0.0f;
    double m_AnchorUptime = 0.0;   // uptime when the anchor time was set
    double m_AnchorSeconds = 0.0;  // item time at the anchor
    uint64_t m_SeekGeneration = 0;
    std::vector<SeekRecord> m_Seeks;
    AVPlayerActionAtItemEnd m_ActionAtItemEnd = AVPlayerActionAtItemEndPause;
};

// ----- audio processing taps ----------------------------------------------------------------

enum : uint32_t
{
    kMTAudioProcessingTapCreationFlag_PostEffects = 2,
};

struct AudioStreamBasicDescription
{
    double sampleRate = 0.0;
    uint32_t channelsPerFrame = 0;
};

struct MTAudioProcessingTapCallbacks
{
    void* clientInfo = nullptr;
    void (*init)(MTAudioProcessingTap* tap, void* clientInfo, void** tapStorage) = nullptr;
    void (*finalize)(MTAudioProcessingTap* tap) = nullptr;
    void (*prepare)(MTAudioProcessingTap* tap, int64_t maxFrames, const AudioStreamBasicDescription& format) = nullptr;
    void (*unprepare)(MTAudioProcessingTap* tap) = nullptr;
    // Frames wanted, the buffer list to fill (one buffer per channel).
    void (*process)(MTAudioProcessingTap* tap, int64_t frames, std::vector<AudioBuffer>& buffers) = nullptr;
};

// 0 and a tap, or an error code and null.
int32_t MTAudioProcessingTapCreate(const MTAudioProcessingTapCallbacks& callbacks, uint32_t flags, MTAudioProcessingTapRef& tap);
void* MTAudioProcessingTapGetStorage(MTAudioProcessingTap* tap);
// Fills the buffers with the source audio: frames per channel and the time range. Inside process.
int32_t MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTap* tap, int64_t frames, std::vector<AudioBuffer>& buffers, int64_t& framesOut, CMTimeRange& range);
// Host side: makes tap creation fail with this code (0: succeed).
void MTAudioProcessingTapFailCreation(int32_t code);

// ----- asset reading ------------------------------------------------------------------------

// A decoded frame: its BGRA image and presentation time.
struct CMSampleBuffer
{
    CVPixelBufferRef imageBuffer;
    CMTime presentationTime;
};
using CMSampleBufferRef = std::shared_ptr<CMSampleBuffer>;

class AVAssetReaderTrackOutput
{
public:
    AVAssetReaderTrackOutput(std::shared_ptr<AVAssetTrack> track, uint32_t pixelFormat) : m_Track(std::move(track)), m_PixelFormat(pixelFormat) {}
    bool alwaysCopiesSampleData = true;

    // The next frame in order (the frame index encoded in its pixels), null at the end.
    CMSampleBufferRef CopyNextSampleBuffer();
    int32_t SamplesRead() const { return m_NextFrame; }

private:
    friend class AVAssetReader;
    std::shared_ptr<AVAssetTrack> m_Track;
    uint32_t m_PixelFormat;
    class AVAssetReader* m_Reader = nullptr;
    int32_t m_NextFrame = 0;
};

enum AVAssetReaderStatus : int32_t
{
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4,
};

// Reads frames of a file asset; an asset of another scheme cannot be read.
class AVAssetReader
{
public:
    explicit AVAssetReader(std::shared_ptr<AVURLAsset> asset) : m_Asset(std::move(asset)) {}

    bool CanAddOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output) const;
    void AddOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output);
    bool StartReading();
    void CancelReading() { m_Status = AVAssetReaderStatusCancelled; }
    AVAssetReaderStatus Status() const { return m_Status; }
    void SetTimeRange(CMTimeRange range) { m_TimeRange = range; }

private:
    friend class AVAssetReaderTrackOutput;
    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVAssetReaderTrackOutput> m_Output;
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    CMTimeRange m_TimeRange;
};
