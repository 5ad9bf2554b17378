/*
 * Passes interleaved float samples from a producer thread to a consumer thread through a fixed
 * ring, and ramps the output where it starts, stops or is cut. Create enters a provider in a map
 * guarded by a spin lock, and Acquire looks it up there and hands out a counted reference. The
 * producer side moves the write position and the consumer side the read position, so the sample
 * path needs no lock. A drop request travels as a frame count that the consumer works off. Samples
 * move in whole frames, which keeps the channels aligned in the ring.
 */
#include "Modules/Audio/Public/AudioSampleProvider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
const std::memory_order kRelaxed = std::memory_order_relaxed;
const int32_t kWriterHeld = -15;

// The registry's lock word: 0 free, -15 held by a writer, n > 0 held by n readers.
std::atomic<int32_t> s_RegistryLock { 0 };
std::atomic<uint32_t> s_NextId { 0 };
typedef std::map<AudioSampleProvider::ProviderId, AudioSampleProvider*> Registry;
Registry* s_Registry = nullptr;

// Waits until neither a reader nor a writer is in. The lock does not nest: a thread that already
// holds either kind would spin here forever.
class WriteLock
{
public:
    WriteLock()
    {
        int32_t expected = 0;
        while (!s_RegistryLock.compare_exchange_weak(expected, kWriterHeld, std::memory_order_acquire))
        {
            // A failed exchange stores the value it saw in expected. Without this reset the next
            // try could match a reader count, say 2, and take the lock from under those readers.
            expected = 0;
            std::this_thread::yield();
        }
    }
    ~WriteLock() { s_RegistryLock.store(0, std::memory_order_release); }
};

class ReadLock
{
public:
    ReadLock()
    {
        for (;;)
        {
            int32_t readers = s_RegistryLock.load(kRelaxed);
            // Two readers may both load 0; one exchange makes it 1, the other fails and loads
            // again, so no reader goes uncounted.
            if (readers != kWriterHeld && s_RegistryLock.compare_exchange_weak(readers, readers + 1, std::memory_order_acquire))
                return;
            std::this_thread::yield();
        }
    }
    ~ReadLock() { s_RegistryLock.fetch_sub(1, std::memory_order_release); }
};

AudioSampleProvider* Find(AudioSampleProvider::ProviderId id)
{
    ReadLock lock;
    if (s_Registry == nullptr)
        return nullptr;
    auto found = s_Registry->find(id);
    if (found == s_Registry->end())
        return nullptr;
    // Retained while the read lock is still held, because FreeAudioSampleProviders needs the write
    // lock to drop the registry's reference. The caller owes a Release.
    found->second->Retain();
    return found->second;
}

AudioSampleProvider::ProviderId NextId()
{
    // Id 0 means "none", so the counter skips it, also after it wraps.
    uint32_t id = 0;
    // With the counter at 4294967295 the sum wraps to 0, so a second pass runs and answers 1.
    while (id == 0)
        id = s_NextId.fetch_add(1, kRelaxed) + 1;
    return id;
}

// w[i] = 0.5 - 0.5 cos(i pi / 64), built once.
const float* FadeTable()
{
    static const struct Table
    {
        float weights[AudioSampleProvider::kFadeFrames + 1];
        Table()
        {
            for (uint32_t i = 0; i < AudioSampleProvider::kFadeFrames; ++i)
                weights[i] = 0.5f - 0.5f * std::cos(static_cast<float>(i) * 0.049087387f);
            weights[AudioSampleProvider::kFadeFrames] = 1.0f;
        }
    } table;
    return table.weights;
}

// The weight at a fractional table position, interpolated between neighbours.
float WeightAt(float position)
{
    const float* weights = FadeTable();
    // Position 4.5 gives the mean of weights 4 and 5. At the upper limit, 63, the entry stands in
    // for its own neighbour.
    position = std::clamp(position, 0.0f, static_cast<float>(AudioSampleProvider::kFadeFrames - 1));
    const uint32_t index = static_cast<uint32_t>(position);
    const float fraction = position - static_cast<float>(index);
    const float next = index + 1 < AudioSampleProvider::kFadeFrames ? weights[index + 1] : weights[index];
    return weights[index] + (next - weights[index]) * fraction;
}
}

void SetAudioSampleProviderIdCounter(uint32_t value)
{
    s_NextId.store(value);
}

AudioSampleProvider::AudioSampleProvider(uint16_t channelCount, uint32_t sampleRate, MemLabelId label)
    : ThreadSharedObject<AudioSampleProvider>(label)
    , m_Id(NextId())
    , m_ChannelCount(channelCount)
    , m_SampleRate(sampleRate)
    , m_Domain(nullptr)
    , m_FramesToDrop(0)
    , m_ReadPosition(0)
    , m_WritePosition(0)
    , m_Storage(label)
    , m_PadWithSilence(false)
    , m_FadedOut(1)
    , m_ConsumptionEnabled(true)
{
    // Stereo at 48000 Hz gives 96000 floats. They can stay uninitialized because the consumer
    // never reads past the write position.
    m_Storage.resize_uninitialized(static_cast<size_t>(channelCount) * sampleRate);
}

AudioSampleProvider::~AudioSampleProvider()
{
    GCHandle::FreeHandle(m_Wrapper);
}

AudioSampleProvider::ProviderId AudioSampleProvider::Create(uint16_t channelCount, uint32_t sampleRate)
{
    // Built before the lock is taken, so allocating the ring does not hold up lookups. The map
    // stores the pointer without a Retain, and FreeAudioSampleProviders later gives up one
    // reference per entry.
    AudioSampleProvider* provider = NewObjectWithLabel<AudioSampleProvider>(kMemAudio, channelCount, sampleRate, kMemAudio);
    WriteLock lock;
    if (s_Registry == nullptr)
        s_Registry = NewObjectWithLabel<Registry>(kMemAudio);
    // After the counter wraps, an id still held by a live provider is passed over, so neither
    // provider is lost.
    while (s_Registry->count(provider->m_Id) != 0)
        provider->m_Id = NextId();
    (*s_Registry)[provider->m_Id] = provider;
    return provider->m_Id;
}

bool AudioSampleProvider::Acquire(ProviderId id, AudioSampleProvider*& holder)
{
    // The new reference is taken before the old one is dropped, so acquiring the provider that
    // holder already has cannot free it in between. On entry holder must be null or own a
    // reference.
    AudioSampleProvider* found = Find(id);
    if (found == nullptr)
        return false;
    if (holder != nullptr)
        holder->Release();
    holder = found;
    return true;
}

void AudioSampleProvider::InternalSetScriptingPtr(ProviderId id, ScriptingObjectPtr wrapper)
{
    AudioSampleProvider* provider = nullptr;
    if (!Acquire(id, provider))
        return;
    GCHandle::Release(provider->m_Wrapper);
    if (wrapper != nullptr)
    {
        // A weak handle does not keep the wrapper alive. The domain is stored with it so that the
        // overflow callback can attach the producer's thread.
        GCHandle::AcquireWeak(provider->m_Wrapper, wrapper);
        provider->m_Domain = GetScriptingDomain();
    }
    provider->Release();
}

void FreeAudioSampleProviders()
{
    WriteLock lock;
    if (s_Registry == nullptr)
        return;
    // A provider still referenced elsewhere outlives the registry, but its id is no longer found.
    for (auto& entry : *s_Registry)
        entry.second->Release();
    DeleteObjectWithLabel(s_Registry, kMemAudio);
    s_Registry = nullptr;
}

bool AudioSampleProvider::SetPadWithSilence(bool pad)
{
    const bool previous = m_PadWithSilence;
    m_PadWithSilence = pad;
    return previous;
}

uint64_t AudioSampleProvider::GetQueuedSamples() const
{
    // Both positions are running totals, not wrapped to the ring size, so a full ring and an empty
    // one give different results.
    return m_WritePosition.load(std::memory_order_acquire) - m_ReadPosition.load(std::memory_order_acquire);
}

// Copies in runs that end at the ring's end or at the unread samples. With size 10, write 8 and
// read 5, seven slots are free: six samples go as two into slots 8 and 9, then four into slots 0
// to 3. A full ring ends the loop early.
uint32_t AudioSampleProvider::WriteRing(const float* samples, uint32_t count)
{
    const uint64_t size = m_Storage.size();
    uint32_t written = 0;
    while (written < count)
    {
        const uint64_t write = m_WritePosition.load(kRelaxed);
        const uint64_t free = size + m_ReadPosition.load(std::memory_order_acquire) - write;
        const uint64_t run = std::min<uint64_t>(size - write % size, free);
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(run, count - written));
        if (piece == 0)
            break;
        std::memcpy(m_Storage.data() + write % size, samples + written, piece * sizeof(float));
        // Published after the copy with release order, so a consumer that sees the new position
        // also sees the samples.
        m_WritePosition.fetch_add(piece, std::memory_order_release);
        written += piece;
    }
    return written;
}

// Mirrors WriteRing. The read position moves only after the copy, since that move lets the
// producer overwrite the slots.
uint32_t AudioSampleProvider::ReadRing(float* samples, uint32_t count)
{
    const uint64_t size = m_Storage.size();
    uint32_t read = 0;
    while (read < count)
    {
        const uint64_t position = m_ReadPosition.load(kRelaxed);
        const uint64_t queued = m_WritePosition.load(std::memory_order_acquire) - position;
        const uint64_t run = std::min<uint64_t>(size - position % size, queued);
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(run, count - read));
        if (piece == 0)
            break;
        std::memcpy(samples + read, m_Storage.data() + position % size, piece * sizeof(float));
        m_ReadPosition.fetch_add(piece, std::memory_order_release);
        read += piece;
    }
    return read;
}

uint32_t AudioSampleProvider::SkipRing(uint32_t count)
{
    const uint64_t position = m_ReadPosition.load(kRelaxed);
    const uint64_t queued = m_WritePosition.load(std::memory_order_acquire) - position;
    const uint32_t skipped = static_cast<uint32_t>(std::min<uint64_t>(queued, count));
    m_ReadPosition.fetch_add(skipped, std::memory_order_release);
    return skipped;
}

uint32_t AudioSampleProvider::QueueSampleFrames(const float* samples, uint32_t frameCount)
{
    if (samples == nullptr)
        return 0;
    const uint64_t total = static_cast<uint64_t>(frameCount) * m_ChannelCount;
    if (total == 0)
        return 0;
    // The largest multiple of the channel count that fits 32 bits, 4294967294 for stereo, so a
    // capped request still ends on a whole frame.
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX - UINT32_MAX % m_ChannelCount));
    const uint32_t written = WriteRing(samples, count);
    if (written < count)
    {
        // Queueing 50000 stereo frames into an empty ring of 96000 samples, with nothing consumed
        // meanwhile, reports 2000 frames discarded and answers 48000.
        const uint32_t discarded = static_cast<uint32_t>((total - written) / m_ChannelCount);
        if (m_Wrapper.handle != -1)
        {
            ScopedThreadAttach attach(m_Domain);
            // The handle is weak, so the wrapper may have been collected since it was bound; the
            // callback is then skipped and the warning still logged.
            ScriptingObjectPtr wrapper = GetScriptingGCHandleTarget(m_Wrapper);
            if (wrapper != nullptr)
                InvokeAudioSampleProviderSampleFramesOverflow(wrapper, discarded);
        }
        char message[128];
        std::snprintf(message, sizeof(message), "AudioSampleProvider buffer overflow. %u sample frames discarded.", discarded);
        LogString(core::string(message), 0, __FILE__, __LINE__, kLogModeScriptingWarning, 0);
    }
    return written / m_ChannelCount;
}

void AudioSampleProvider::DropQueuedFrames()
{
    // Only the consumer may move the read position, so the count is left for it. It replaces an
    // older count, whose undropped frames are still queued and counted here.
    m_FramesToDrop.store(static_cast<int32_t>(GetQueuedSamples() / m_ChannelCount), std::memory_order_release);
}

// Spreads the whole ramp over fewer frames when fewer are given: 16 frames step by 4 through
// positions 0, 4 up to 60. With 0 frames only the flag changes.
void AudioSampleProvider::FadeIn(float* samples, uint32_t frames)
{
    const uint32_t length = std::min(frames, kFadeFrames);
    const float step = static_cast<float>(kFadeFrames) / static_cast<float>(std::max(length, 1u));
    for (uint32_t frame = 0; frame < length; ++frame)
    {
        const float weight = WeightAt(static_cast<float>(frame) * step);
        for (uint16_t c = 0; c < m_ChannelCount; ++c)
            samples[frame * m_ChannelCount + c] *= weight;
    }
    m_FadedOut = 0;
}

// Ramps the last frames of the run: of 100 frames, 0 to 35 stay as they are and 36 to 99 go from
// position 63 down to 0.
void AudioSampleProvider::FadeOut(float* samples, uint32_t frames)
{
    const uint32_t length = std::min(frames, kFadeFrames);
    const float step = static_cast<float>(kFadeFrames) / static_cast<float>(std::max(length, 1u));
    float* start = samples + static_cast<size_t>(frames - length) * m_ChannelCount;
    for (uint32_t frame = 0; frame < length; ++frame)
    {
        const float weight = WeightAt(static_cast<float>(kFadeFrames - 1) - static_cast<float>(frame) * step);
        for (uint16_t c = 0; c < m_ChannelCount; ++c)
            start[frame * m_ChannelCount + c] *= weight;
    }
    m_FadedOut = 1;
}

uint32_t AudioSampleProvider::ConsumeSampleFrames(float* buffer, uint32_t samples)
{
    const uint32_t k = m_ChannelCount;
    if (k == 0 || samples < k)
        return 0;
    samples -= samples % k;
    // The call that emptied the queue has already faded its tail, so stopping here needs no ramp.
    if (GetQueuedSamples() == 0)
    {
        if (!m_PadWithSilence)
            return 0;
        std::memset(buffer, 0, samples * sizeof(float));
        return samples / k;
    }
    float* view = buffer;
    float* const end = buffer + samples;
    const bool consuming = m_ConsumptionEnabled.load(kRelaxed);
    const int32_t toDrop = m_FramesToDrop.load(std::memory_order_acquire);
    if (toDrop != 0)
    {
        uint32_t faded = 0;
        if (!m_FadedOut)
        {
            // A drop of 1000 frames with room for 512 plays 64 of them as a fade and skips 936. If
            // the output is already faded out, all are skipped.
            const uint32_t fadeFrames = std::min<uint32_t>({ static_cast<uint32_t>(toDrop), kFadeFrames, static_cast<uint32_t>(end - view) / k });
            faded = ReadRing(view, fadeFrames * k) / k;
            FadeOut(view, faded);
            view += faded * k;
        }
        const uint32_t skipped = SkipRing((static_cast<uint32_t>(toDrop) - faded) * k) / k;
        // Subtracts what was really removed, so a remainder stays pending for a later call.
        m_FramesToDrop.fetch_sub(static_cast<int32_t>(faded + skipped), std::memory_order_acq_rel);
        m_FadedOut = 1;
    }
    else if (consuming && m_FadedOut)
    {
        // A stream that starts again is preceded by silence before it fades in.
        const size_t silence = std::min<size_t>(static_cast<size_t>(kFadeFrames) * k, end - view);
        std::memset(view, 0, silence * sizeof(float));
        view += silence;
    }
    const uint32_t wanted = static_cast<uint32_t>(end - view);
    const uint32_t read = consuming ? ReadRing(view, wanted) : 0;
    // An empty queue counts as starved even if this buffer was filled, because the next call may
    // find nothing and the ramp must be in this one.
    const bool starved = !consuming || GetQueuedSamples() == 0;
    if (read != 0 && m_FadedOut)
        FadeIn(view, read / k);
    if (read < wanted || starved)
    {
        FadeOut(view, read / k);
        if (read < wanted)
        {
            // With 512 frames wanted, 200 queued and no fade-in due, frames 136 to 199 are ramped
            // down. Padding zeroes the other 312 and answers 512; without it the answer is 200.
            if (m_PadWithSilence)
                std::memset(view + read, 0, (wanted - read) * sizeof(float));
            else
                return static_cast<uint32_t>((view + read - buffer) / k);
        }
    }
    return static_cast<uint32_t>((end - buffer) / k);
}
