/*
 * Simulates media playback and reading from descriptions registered by URL: no media is decoded,
 * and pictures and audio samples are computed patterns that carry their own index. An asset copies
 * its description when created, an item takes the asset's tracks, and a player makes the item
 * ready and derives its position from an uptime clock. Key loading, item readiness and seek
 * completions run as tasks on one shared worker thread, in the order posted. Observers and
 * completions are called after the object's mutex is released, so they may call back into it. An
 * asset has to be described before it is created.
 */
#include "Platform/iOS/Media/AVFoundation.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

#include "Platform/iOS/System/Uptime.h"

const char* const AVMediaTypeVideo = "vide";
const char* const AVMediaTypeAudio = "soun";
const char* const AVAudioTimePitchAlgorithmVarispeed = "Varispeed";
const char* const AVAudioTimePitchAlgorithmTimeDomain = "TimeDomain";

namespace
{
// Guards both maps below.
std::mutex gAssetsMutex;
std::map<std::string, AVAssetDescription> gAssets;
std::map<std::string, int32_t> gTracksLoads;  // loads of "tracks" per URL so far

// The framework's worker: one thread running tasks in order.
class Worker
{
public:
    // The thread starts with the first task, under the lock, so two first posts cannot both start
    // one.
    void Post(std::function<void()> task)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Run(); });
        m_Wake.notify_all();
    }

    // Must not be called from a task: the worker is busy for as long as that task runs. A held
    // worker with tasks still queued counts as idle.
    void WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Idle.wait(lock, [this] { return (m_Tasks.empty() || m_Held) && !m_Busy; });
    }

    void Hold(bool held)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Held = held;
        m_Wake.notify_all();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            // Holding does not interrupt a running task; it only keeps the next one from being
            // taken.
            m_Wake.wait(lock, [this] { return !m_Tasks.empty() && !m_Held; });
            std::function<void()> task = std::move(m_Tasks.front());
            m_Tasks.pop_front();
            // Marked busy before the lock is dropped, or WaitIdle could see an empty queue while
            // the task still runs. The lock is dropped so that the task can post further tasks.
            m_Busy = true;
            lock.unlock();
            task();
            lock.lock();
            m_Busy = false;
            if (m_Tasks.empty())
                m_Idle.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Tasks;
    bool m_Busy = false;
    bool m_Held = false;  // tasks wait while the host holds the worker
    std::thread m_Thread;
};

Worker& GetWorker()
{
    // Never destroyed: its thread lives for the process.
    static Worker* worker = new Worker();
    return *worker;
}

// One counter serves the observer lists of items and players alike, so a token never matches an
// entry in another list.
std::atomic<uint64_t> gNextToken = 1;
// While this is not 0, MTAudioProcessingTapCreate fails with it.
std::atomic<int32_t> gTapCreationError = 0;

// Time of day less boot time. The player uses only differences between two readings.
double UptimeSeconds()
{
    const TimeValue now = ReadTimeOfDay();
    const TimeValue boot = ReadBootTime();
    return static_cast<double>(now.seconds - boot.seconds) + static_cast<double>(now.microseconds - boot.microseconds) * 1e-6;
}

// Works on lists of (token, callback) pairs. A token that is not in the list changes nothing.
// Callers hold the mutex that guards the list.
template<class Observers>
void RemoveToken(Observers& observers, uint64_t token)
{
    observers.erase(std::remove_if(observers.begin(), observers.end(), [&](const auto& entry) { return entry.first == token; }), observers.end());
}
}

// Assets made earlier keep the description they copied. Dropping the load count makes
// tracksLoadFailures count from the start again for this URL.
void AVDescribeAsset(const std::string& url, const AVAssetDescription& description)
{
    std::lock_guard<std::mutex> guard(gAssetsMutex);
    gAssets[url] = description;
    gTracksLoads.erase(url);
}

// Existing assets keep their copies; an asset created afterwards is undescribed, so its keys fail
// to load.
void AVForgetAssets()
{
    std::lock_guard<std::mutex> guard(gAssetsMutex);
    gAssets.clear();
    gTracksLoads.clear();
}

void AVWaitForWorker()
{
    GetWorker().WaitIdle();
}

void AVHoldWorker(bool held)
{
    GetWorker().Hold(held);
}

std::string AVURLScheme(const std::string& url)
{
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0)
        return std::string();
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalpha(static_cast<unsigned char>(url[i])))
            return std::string();
    return url.substr(0, colon);
}

// ----- assets -------------------------------------------------------------------------------

std::shared_ptr<AVURLAsset> AVURLAsset::Create(const std::string& url, bool)
{
    if (url.empty())
        return nullptr;
    std::shared_ptr<AVURLAsset> asset = std::make_shared<AVURLAsset>();
    asset->m_URL = url;
    {
        // An unknown URL still yields an asset, but one without video tracks whose keys will fail.
        // The failure thus shows up when loading, not here.
        std::lock_guard<std::mutex> guard(gAssetsMutex);
        auto found = gAssets.find(url);
        if (found != gAssets.end())
        {
            asset->m_Description = found->second;
            asset->m_Described = true;
        }
    }
    const AVAssetDescription& description = asset->m_Description;
    // IDs run on from video to audio: with one video and two audio tracks they are 1, 2 and 3.
    // ProcessAudioTaps finds a track by ID alone, so the two kinds must not share numbers.
    int32_t trackID = 1;
    for (int32_t i = 0; i < description.videoTrackCount && asset->m_Described; ++i)
    {
        std::shared_ptr<AVAssetTrack> track = std::make_shared<AVAssetTrack>();
        track->trackID = trackID++;
        track->mediaType = AVMediaTypeVideo;
        track->naturalWidth = description.width;
        track->naturalHeight = description.height;
        track->naturalTimeScale = description.naturalTimeScale;
        // AVAssetReaderTrackOutput stops at the end of this range.
        track->timeRange = { kCMTimeZero, CMTimeMakeWithSeconds(description.duration, description.naturalTimeScale) };
        track->nominalFrameRate = description.nominalFrameRate;
        track->estimatedDataRate = description.estimatedDataRate;
        track->hasFormatDescription = description.hasFormatDescription;
        track->mediaSubtype = description.videoSubtype;
        track->depth = description.depth;
        asset->m_Tracks.push_back(track);
    }
    for (const AVAudioTrackDescription& audio : description.audioTracks)
    {
        std::shared_ptr<AVAssetTrack> track = std::make_shared<AVAssetTrack>();
        track->trackID = trackID++;
        track->mediaType = AVMediaTypeAudio;
        track->hasFormatDescription = true;
        track->channelsPerFrame = audio.channelsPerFrame;
        track->sampleRate = audio.sampleRate;
        track->languageCode = audio.languageCode;
        asset->m_Tracks.push_back(track);
    }
    return asset;
}

void AVURLAsset::SetResourceLoaderDelegate(AVAssetResourceLoaderDelegate* delegate)
{
    // Atomic because the worker reads the pointer during a load. The delegate must stay valid
    // until that load is done.
    m_Delegate.store(delegate);
}

AVAssetResourceLoaderDelegate* AVURLAsset::ResourceLoaderDelegate() const
{
    return m_Delegate.load();
}

// Decides each key's outcome at once on the calling thread, then lets the worker publish the
// outcomes and call the completion. Until then StatusOfValueForKey gives the earlier answers.
void AVURLAsset::LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion)
{
    int32_t tracksLoad = 0;
    {
        std::lock_guard<std::mutex> guard(gAssetsMutex);
        // Each load call counts, whatever its keys, and assets with the same URL share the count.
        // With tracksLoadFailures at 2, the calls numbered 0 and 1 fail "tracks" and the third
        // loads it.
        tracksLoad = gTracksLoads[m_URL]++;
    }
    std::vector<std::pair<std::string, AVKeyValueStatus>> statuses;
    for (const std::string& key : keys)
    {
        bool fails = !m_Described;
        if (key == "tracks" && tracksLoad < m_Description.tracksLoadFailures)
            fails = true;
        if (std::find(m_Description.failingKeys.begin(), m_Description.failingKeys.end(), key) != m_Description.failingKeys.end())
            fails = true;
        statuses.emplace_back(key, fails ? AVKeyValueStatusFailed : AVKeyValueStatusLoaded);
    }
    GetWorker().Post([this, statuses, completion = std::move(completion)]() mutable {
        // A custom-scheme asset is read whole through its resource loader first; keys fail when
        // the loader does not deliver every byte.
        const std::string scheme = AVURLScheme(m_URL);
        // A URL for which AVURLScheme gives an empty string takes the resource loader path too.
        if (scheme != "file" && scheme != "http" && scheme != "https" && !ReadThroughResourceLoader())
            for (auto& entry : statuses)
                entry.second = AVKeyValueStatusFailed;
        {
            // The list is replaced whole, so a key that only an earlier load asked for becomes
            // unknown again. The lock ends before the completion runs, because the completion may
            // ask for statuses, which takes the same mutex.
            std::lock_guard<std::mutex> guard(m_Mutex);
            m_KeyStatus = statuses;
        }
        completion();
    });
}

// Runs on the worker. It first asks for the content length, then requests the rest from the
// current offset until that length is reached. With 100 bytes, of which the delegate first
// delivers 60, the second request is for 40 bytes at offset 60.
bool AVURLAsset::ReadThroughResourceLoader()
{
    AVAssetResourceLoaderDelegate* delegate = m_Delegate.load();
    if (delegate == nullptr)
        return false;
    AVAssetResourceLoadingRequest information;
    information.url = m_URL;
    information.contentInformationRequest = std::make_unique<AVAssetResourceLoadingContentInformationRequest>();
    if (!delegate->ShouldWaitForLoadingOfRequestedResource(information))
        return false;
    const int64_t length = static_cast<int64_t>(information.contentInformationRequest->contentLength);
    int64_t offset = 0;
    // A length of 0 skips the loop and counts as a successful read.
    while (offset < length)
    {
        AVAssetResourceLoadingRequest request;
        request.url = m_URL;
        request.dataRequest = std::make_unique<AVAssetResourceLoadingDataRequest>();
        request.dataRequest->requestedOffset = offset;
        request.dataRequest->requestedLength = length - offset;
        request.dataRequest->currentOffset = offset;
        // The delegate has to finish the request before it returns, as nothing waits for a later
        // answer. The offset must also move forward, or the same request would repeat forever.
        if (!delegate->ShouldWaitForLoadingOfRequestedResource(request) || !request.finished || request.dataRequest->currentOffset <= offset)
            return false;
        offset = request.dataRequest->currentOffset;
    }
    // Stored only after a complete read, so a failed one leaves the previous value.
    m_BytesRead.store(offset);
    return true;
}

// A key that the last finished load did not include is unknown, which is different from failed.
AVKeyValueStatus AVURLAsset::StatusOfValueForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    for (const auto& entry : m_KeyStatus)
        if (entry.first == key)
            return entry.second;
    return AVKeyValueStatusUnknown;
}

// Comes straight from the description, whether or not the "duration" key was loaded.
CMTime AVURLAsset::Duration() const
{
    return CMTimeMakeWithSeconds(m_Description.duration, m_Description.naturalTimeScale);
}

std::vector<std::shared_ptr<AVAssetTrack>> AVURLAsset::TracksWithMediaType(const char* mediaType) const
{
    std::vector<std::shared_ptr<AVAssetTrack>> found;
    for (const std::shared_ptr<AVAssetTrack>& track : m_Tracks)
        if (track->mediaType == mediaType)
            found.push_back(track);
    return found;
}

// A composition holds one whole asset. Another insert replaces it and sets the duration back to
// the asset's own, so ScaleTimeRange has to come after the insert.
bool AVMutableComposition::InsertTimeRange(const std::shared_ptr<AVURLAsset>& asset, CMTime)
{
    if (!asset)
        return false;
    m_Asset = asset;
    m_Duration = asset->Duration();
    return true;
}

void AVMutableComposition::ScaleTimeRange(CMTimeRange, CMTime toDuration)
{
    m_Duration = toDuration;
}

// ----- item ---------------------------------------------------------------------------------

std::shared_ptr<AVPlayerItem> AVPlayerItem::WithAsset(const std::shared_ptr<AVURLAsset>& asset)
{
    if (!asset)
        return nullptr;
    std::shared_ptr<AVPlayerItem> item = std::make_shared<AVPlayerItem>();
    item->m_Asset = asset;
    for (const std::shared_ptr<AVAssetTrack>& track : asset->TracksWithMediaType(AVMediaTypeVideo))
        item->m_Tracks.push_back({ track, true });
    for (const std::shared_ptr<AVAssetTrack>& track : asset->TracksWithMediaType(AVMediaTypeAudio))
        item->m_Tracks.push_back({ track, true });
    return item;
}

std::shared_ptr<AVPlayerItem> AVPlayerItem::WithComposition(const std::shared_ptr<AVMutableComposition>& composition)
{
    // A composition that has had no successful insert has no asset to play.
    if (!composition || !composition->Asset())
        return nullptr;
    std::shared_ptr<AVPlayerItem> item = WithAsset(composition->Asset());
    item->m_Composition = composition;
    return item;
}

// Indefinite until the worker has made the item ready, and also after a failure. A composition's
// duration goes before the asset's, so scaling shows here.
CMTime AVPlayerItem::Duration() const
{
    if (m_Status.load() != AVPlayerItemStatusReadyToPlay)
        return kCMTimeIndefinite;
    return m_Composition ? m_Composition->Duration() : m_Asset->Duration();
}

// The player owns the clock; an item that is in no player stands at zero.
CMTime AVPlayerItem::CurrentTime() const
{
    return m_Player ? m_Player->CurrentTime() : kCMTimeZero;
}

// Calls the observer at once with the current status, then again when BecomeReady runs.
// Registering comes before reading the status, so a change on the worker in between is not missed,
// though the observer may then hear of it twice.
uint64_t AVPlayerItem::ObserveStatus(std::function<void(AVPlayerItemStatus)> observer)
{
    const uint64_t token = gNextToken++;
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_StatusObservers.emplace_back(token, observer);
    }
    observer(m_Status.load());
    return token;
}

void AVPlayerItem::RemoveStatusObserver(uint64_t token)
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    RemoveToken(m_StatusObservers, token);
}

uint64_t AVPlayerItem::ObserveDidPlayToEnd(std::function<void()> observer)
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    const uint64_t token = gNextToken++;
    m_EndObservers.emplace_back(token, std::move(observer));
    return token;
}

uint64_t AVPlayerItem::ObservePlaybackStalled(std::function<void()> observer)
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    const uint64_t token = gNextToken++;
    m_StallObservers.emplace_back(token, std::move(observer));
    return token;
}

void AVPlayerItem::RemoveNotificationObserver(uint64_t token)
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    // The caller does not say which kind of notification the token belongs to. Trying both lists
    // is harmless, since tokens are unique.
    RemoveToken(m_EndObservers, token);
    RemoveToken(m_StallObservers, token);
}

void AVPlayerItem::SetAudioMix(std::shared_ptr<AVAudioMix> mix)
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_AudioMix = std::move(mix);
}

std::shared_ptr<AVAudioMix> AVPlayerItem::AudioMix() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_AudioMix;
}

void AVPlayerItem::AddOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output)
{
    // The item owns its outputs, so the way back is weak to avoid an ownership cycle. The item
    // itself must be held by a shared_ptr for this to work.
    output->m_Item = weak_from_this();
    m_Outputs.push_back(output);
}

void AVPlayerItem::RemoveOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output)
{
    m_Outputs.erase(std::remove(m_Outputs.begin(), m_Outputs.end(), output), m_Outputs.end());
    // From here on the output has no item: it reports no new frames and copies none.
    output->m_Item.reset();
}

void AVPlayerItem::StepByCount(int32_t count)
{
    // Only adds up the steps asked for; the playback position does not move.
    m_StepFrames += count;
}

void AVPlayerItem::PostDidPlayToEnd()
{
    // The callbacks are copied under the lock and called without it, so an observer can remove
    // itself. One that is removed during the round is still called from the copy.
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        for (const auto& entry : m_EndObservers)
            observers.push_back(entry.second);
    }
    for (const std::function<void()>& observer : observers)
        observer();
}

void AVPlayerItem::PostPlaybackStalled()
{
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        for (const auto& entry : m_StallObservers)
            observers.push_back(entry.second);
    }
    for (const std::function<void()>& observer : observers)
        observer();
}

// ReplaceCurrentItem posts this to the worker, so status observers hear the outcome on the
// worker's thread.
void AVPlayerItem::BecomeReady()
{
    const AVAssetDescription& description = m_Asset->Description();
    // The error is written before the status, so whoever sees the failed status finds the error in
    // place.
    if (description.itemFails)
        m_Error = description.itemError;
    m_Status.store(description.itemFails ? AVPlayerItemStatusFailed : AVPlayerItemStatusReadyToPlay);
    std::vector<std::function<void(AVPlayerItemStatus)>> observers;
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        for (const auto& entry : m_StatusObservers)
            observers.push_back(entry.second);
    }
    for (const auto& observer : observers)
        observer(m_Status.load());
}

// ----- video output -------------------------------------------------------------------------

namespace
{
int64_t FrameIndexAt(const AVPlayerItem& item, CMTime itemTime)
{
    // An indefinite or invalid time, or a description without a frame rate, counts as frame 0.
    const double seconds = CMTimeGetSeconds(itemTime);
    const double frameRate = item.Asset()->Description().nominalFrameRate;
    if (!std::isfinite(seconds) || frameRate <= 0.0)
        return 0;
    // The small addend keeps a time that lies exactly on a frame from falling into the one before:
    // 0.29 s at 100 frames per second multiplies to 28.999999999999996 but is frame 29.
    return static_cast<int64_t>(std::floor(seconds * frameRate + 1e-9));
}
}

bool AVPlayerItemVideoOutput::HasNewPixelBufferForItemTime(CMTime itemTime)
{
    std::shared_ptr<AVPlayerItem> item = m_Item.lock();
    if (!item || item->Status() != AVPlayerItemStatusReadyToPlay)
        return false;
    // Compared for difference rather than order, so a seek backwards also brings a new frame.
    // Asking does not mark the frame as seen; only copying does.
    return FrameIndexAt(*item, itemTime) != m_LastFrame;
}

CVPixelBufferRef AVPlayerItemVideoOutput::CopyPixelBufferForItemTime(CMTime itemTime)
{
    std::shared_ptr<AVPlayerItem> item = m_Item.lock();
    if (!item || item->Status() != AVPlayerItemStatusReadyToPlay)
        return nullptr;
    const AVAssetDescription& description = item->Asset()->Description();
    CVPixelBufferRef buffer = CVPixelBufferCreateBGRA(static_cast<uint32_t>(description.width), static_cast<uint32_t>(description.height));
    if (!buffer)
        return nullptr;
    const int64_t frame = FrameIndexAt(*item, itemTime);
    // Set only once there is a buffer, so a failed copy leaves the frame new.
    m_LastFrame = frame;
    // The picture shows its frame number: the low byte fills it, and the first four bytes hold the
    // low 32 bits, lowest byte first. Frame 300 fills with 0x2C and starts 2C 01 00 00.
    std::fill(buffer->bytes.begin(), buffer->bytes.end(), static_cast<uint8_t>(frame));
    for (int i = 0; i < 4; ++i)
        buffer->bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(frame) >> (8 * i));
    buffer->openGLESCompatible = openGLESCompatible;
    buffer->metalCompatible = metalCompatible;
    buffer->ioSurfaceBacked = ioSurface;
    return buffer;
}

// ----- player -------------------------------------------------------------------------------

AVPlayer::AVPlayer(std::shared_ptr<AVPlayerItem> item)
{
    // With a null item ReplaceCurrentItem returns early, as there is no item yet either, so the
    // clock is anchored here.
    m_AnchorUptime = UptimeSeconds();
    ReplaceCurrentItem(std::move(item));
}

AVPlayer::~AVPlayer()
{
    // Seek tasks hold a bare pointer to this player, so they are waited for first. For the same
    // reason a player must not be destroyed on the worker, which would wait for itself.
    AVWaitForWorker();
    std::lock_guard<std::mutex> guard(m_Mutex);
    // The item can outlive the player and would otherwise ask it for the time.
    if (m_Item)
        m_Item->m_Player = nullptr;
}

uint64_t AVPlayer::ObserveCurrentItem(std::function<void(const std::shared_ptr<AVPlayerItem>&)> observer)
{
    const uint64_t token = gNextToken++;
    std::shared_ptr<AVPlayerItem> item;
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_ItemObservers.emplace_back(token, observer);
        item = m_Item;
    }
    // Called at once with the current item, which may be null, and outside the lock, since
    // CurrentItem takes the same mutex.
    observer(item);
    return token;
}

void AVPlayer::RemoveCurrentItemObserver(uint64_t token)
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    RemoveToken(m_ItemObservers, token);
}

void AVPlayer::ReplaceCurrentItem(std::shared_ptr<AVPlayerItem> item)
{
    std::vector<std::function<void(const std::shared_ptr<AVPlayerItem>&)>> observers;
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        // Setting the same item again keeps the position and tells no observer.
        if (m_Item == item)
            return;
        if (m_Item)
            m_Item->m_Player = nullptr;
        m_Item = item;
        // The new item starts at zero, but the rate stays, so a playing player goes on playing.
        m_AnchorSeconds = 0.0;
        m_AnchorUptime = UptimeSeconds();
        for (const auto& entry : m_ItemObservers)
            observers.push_back(entry.second);
    }
    if (item)
    {
        item->m_Player = this;
        // An item that is already ready or failed keeps its status and is not announced again.
        if (item->Status() == AVPlayerItemStatusUnknown)
        {
            // Held weakly so that the queued task does not keep a dropped item alive.
            std::weak_ptr<AVPlayerItem> weakItem = item;
            GetWorker().Post([weakItem] {
                if (std::shared_ptr<AVPlayerItem> ready = weakItem.lock())
                    ready->BecomeReady();
            });
        }
    }
    for (const auto& observer : observers)
        observer(item);
}

std::shared_ptr<AVPlayerItem> AVPlayer::CurrentItem() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Item;
}

float AVPlayer::Rate() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Rate;
}

// Banks the time played at the old rate before the new one applies. After 4 s at rate 1 the anchor
// is 4; 3 s at rate 2 then give 4 + 6 = 10. A rate of 0 holds the position.
void AVPlayer::SetRate(float rate)
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    const double now = UptimeSeconds();
    m_AnchorSeconds += (now - m_AnchorUptime) * m_Rate;
    m_AnchorUptime = now;
    m_Rate = rate;
}

CMTime AVPlayer::CurrentTime() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    if (!m_Item)
        return kCMTimeZero;
    // 600 units per second stand in when the description gives no usable timescale.
    const int32_t timescale = m_Item->Asset()->Description().naturalTimeScale > 0 ? m_Item->Asset()->Description().naturalTimeScale : 600;
    // Computed on demand, with no timer behind it: anchored at 10 s and read 2 s later at rate
    // 0.5, it gives 11 s. The clock does not wait for the item to become ready.
    const double seconds = m_AnchorSeconds + (UptimeSeconds() - m_AnchorUptime) * m_Rate;
    return CMTimeMakeWithSeconds(seconds, timescale);
}

// The position jumps at once, while the completion arrives later from the worker. The tolerances
// are only recorded for SeekHistory.
void AVPlayer::SeekToTime(CMTime time, CMTime toleranceBefore, CMTime toleranceAfter, std::function<void(bool)> completion)
{
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        generation = ++m_SeekGeneration;
        m_Seeks.push_back({ time, toleranceBefore, toleranceAfter });
        // A time that is not numeric is recorded and completed like any other, but leaves the
        // clock alone.
        if (CMTimeIsNumeric(time))
        {
            m_AnchorSeconds = CMTimeGetSeconds(time);
            m_AnchorUptime = UptimeSeconds();
        }
    }
    // The worker delivers completions in order; a seek asked after this one interrupts it.
    GetWorker().Post([this, generation, completion = std::move(completion)] {
        bool finished = false;
        {
            std::lock_guard<std::mutex> guard(m_Mutex);
            // If seeks 1 and 2 are both asked before the worker gets to them, the first completes
            // with false, as the latest is 2, and the second with true.
            finished = generation == m_SeekGeneration;
        }
        if (completion)
            completion(finished);
    });
}

std::vector<AVPlayer::SeekRecord> AVPlayer::SeekHistory() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Seeks;
}

// ----- audio processing taps ----------------------------------------------------------------

struct MTAudioProcessingTap
{
    MTAudioProcessingTapCallbacks callbacks;
    // Filled by the init callback and handed back by MTAudioProcessingTapGetStorage.
    void* storage = nullptr;
    bool prepared = false;
    // Source audio of the process call in progress.
    int64_t sourceFrames = 0;
    // Set anew by ProcessAudioTaps before each process callback.
    CMTimeRange sourceRange;
    uint32_t channels = 0;

    ~MTAudioProcessingTap()
    {
        // Runs when the last reference goes. Unprepare comes before finalize and is left out for a
        // tap that never went through ProcessAudioTaps.
        if (callbacks.unprepare && prepared)
            callbacks.unprepare(this);
        if (callbacks.finalize)
            callbacks.finalize(this);
    }
};

int32_t MTAudioProcessingTapCreate(const MTAudioProcessingTapCallbacks& callbacks, uint32_t, MTAudioProcessingTapRef& tap)
{
    // Cleared first, so a failed creation leaves a null tap and not the caller's old one.
    tap.reset();
    if (const int32_t error = gTapCreationError.load())
        return error;
    tap = std::make_shared<MTAudioProcessingTap>();
    tap->callbacks = callbacks;
    if (callbacks.init)
        callbacks.init(tap.get(), callbacks.clientInfo, &tap->storage);
    return 0;
}

void* MTAudioProcessingTapGetStorage(MTAudioProcessingTap* tap)
{
    return tap->storage;
}

int32_t MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTap* tap, int64_t frames, std::vector<AudioBuffer>& buffers, int64_t& framesOut, CMTimeRange& range)
{
    // Gives at most what the current process call covers: asking for 1024 frames when it has 512
    // yields 512. Before the first such call there are none.
    const int64_t given = std::min(frames, tap->sourceFrames);
    for (size_t channel = 0; channel < buffers.size(); ++channel)
    {
        AudioBuffer& buffer = buffers[channel];
        // A buffer without data takes no samples, and a short one is filled only as far as it
        // reaches.
        const int64_t room = buffer.data ? static_cast<int64_t>(buffer.dataByteSize / sizeof(float)) : 0;
        for (int64_t i = 0; i < std::min(given, room); ++i)
            buffer.data[i] = static_cast<float>(channel) + static_cast<float>(i) * 1e-4f;  // channel in the whole part, frame in the fraction
    }
    framesOut = given;
    range = tap->sourceRange;
    return 0;
}

void MTAudioProcessingTapFailCreation(int32_t code)
{
    // The code stays in force for later creations until 0 is set.
    gTapCreationError.store(code);
}

void AVPlayerItem::ProcessAudioTaps(int64_t maxFrames, uint32_t frames, CMTimeRange range)
{
    std::shared_ptr<AVAudioMix> mix = AudioMix();
    if (!mix)
        return;
    // Callbacks run on a thread of their own, not the caller's. The join below makes the call
    // synchronous and keeps the variables captured by reference alive.
    std::thread audioThread([&] {
        for (const std::shared_ptr<AVAudioMixInputParameters>& parameters : mix->inputParameters)
        {
            MTAudioProcessingTap* tap = parameters->audioTapProcessor.get();
            if (!tap)
                continue;
            AudioStreamBasicDescription format;
            for (const AVPlayerItemTrack& track : m_Tracks)
                if (track.assetTrack->trackID == parameters->trackID)
                    format = { track.assetTrack->sampleRate, track.assetTrack->channelsPerFrame };
            // Prepare is called once per tap, with the frame limit and format of its first round;
            // later rounds do not repeat it.
            if (!tap->prepared && tap->callbacks.prepare)
                tap->callbacks.prepare(tap, maxFrames, format);
            tap->prepared = true;
            const uint32_t channels = format.channelsPerFrame;
            // One zero-filled buffer per channel, so a tap that writes nothing leaves silence.
            std::vector<std::vector<float>> samples(channels, std::vector<float>(frames));
            std::vector<AudioBuffer> buffers(channels);
            for (uint32_t channel = 0; channel < channels; ++channel)
                buffers[channel] = { 1, static_cast<uint32_t>(frames * sizeof(float)), samples[channel].data() };
            // Must be set before the process callback, which reads both through
            // MTAudioProcessingTapGetSourceAudio.
            tap->sourceFrames = frames;
            tap->sourceRange = range;
            if (tap->callbacks.process)
                tap->callbacks.process(tap, frames, buffers);
            // Counts the sizes the tap left behind: two channels of 512 frames give 4096 bytes,
            // and a tap that sets the sizes to 0 gives 0.
            uint32_t leftBytes = 0;
            for (const AudioBuffer& buffer : buffers)
                leftBytes += buffer.dataByteSize;
            parameters->lastPlayedBytes = leftBytes;
        }
    });
    audioThread.join();
}

// ----- asset reading ------------------------------------------------------------------------

CMSampleBufferRef AVAssetReaderTrackOutput::CopyNextSampleBuffer()
{
    // Null means both "not reading" and "at the end"; the reader's status tells them apart.
    if (m_Reader == nullptr || m_Reader->Status() != AVAssetReaderStatusReading)
        return nullptr;
    const double frameRate = m_Track->nominalFrameRate > 0.0f ? m_Track->nominalFrameRate : 30.0;
    const double seconds = m_NextFrame / frameRate;
    // The end of the range is exclusive: 2 s at 30 frames per second give frames 0 to 59, and
    // frame 60 completes the reader.
    if (seconds >= CMTimeGetSeconds(m_Track->timeRange.duration))
    {
        m_Reader->m_Status = AVAssetReaderStatusCompleted;
        return nullptr;
    }
    CMSampleBufferRef sample = std::make_shared<CMSampleBuffer>();
    sample->imageBuffer = CVPixelBufferCreateBGRA(static_cast<uint32_t>(m_Track->naturalWidth), static_cast<uint32_t>(m_Track->naturalHeight));
    if (sample->imageBuffer)
    {
        // The same numbering pattern as in AVPlayerItemVideoOutput. Without a picture the sample
        // is still returned and the frame still counts.
        std::fill(sample->imageBuffer->bytes.begin(), sample->imageBuffer->bytes.end(), static_cast<uint8_t>(m_NextFrame));
        for (int i = 0; i < 4; ++i)
            sample->imageBuffer->bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(m_NextFrame) >> (8 * i));
    }
    // Scaling by 1000 keeps fractional rates: at 12.5 frames per second frame 5 is 5000/12500, or
    // 0.4 s.
    sample->presentationTime = CMTimeMake(static_cast<int64_t>(m_NextFrame) * 1000, static_cast<int32_t>(frameRate * 1000));
    ++m_NextFrame;
    return sample;
}

// A reader takes a single output, and only before StartReading has been called.
bool AVAssetReader::CanAddOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output) const
{
    return output && output->m_Track && !m_Output && m_Status == AVAssetReaderStatusUnknown;
}

void AVAssetReader::AddOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output)
{
    if (!CanAddOutput(output))
        return;
    m_Output = output;
    // A bare pointer back, through which the output reads and changes the reader's status.
    output->m_Reader = this;
}

bool AVAssetReader::StartReading()
{
    // Only "file" URLs can be read, so an "http" asset fails here although it can be played. After
    // a failure the status is no longer unknown, so no output can be added either.
    if (!m_Output || AVURLScheme(m_Asset->URL()) != "file")
    {
        m_Status = AVAssetReaderStatusFailed;
        return false;
    }
    m_Status = AVAssetReaderStatusReading;
    return true;
}
