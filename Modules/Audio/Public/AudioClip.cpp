/*
 * Turns a clip's description into a kit sound held in m_Sound and hands out channels of it.
 * LoadSound picks the source: a script reader, a web stream or the clip's resource. A preloading
 * resource clip can have its sound opened early in AwakeFromLoadThreaded, parked in
 * m_PendingSound, and handed to the sound manager by AwakeFromLoad. Clips without a resource keep
 * their state in m_Legacy, and the kit's callbacks find their way back to the clip through the
 * sound's user data. CreateChannel loads on demand, so a load that came to nothing earlier is
 * tried again at the next play.
 */
#include "Modules/Audio/Public/AudioClip.h"

#include <cstring>
#include <strings.h>

#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/streaming/IWWWStream.h"
#include "Modules/Audio/Public/ScriptingPCMBuffers.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord AudioClip::s_TypeRecord {};

namespace
{
const int32_t kCreateSoundExInfoSize = 216;
const uint32_t kScriptStreamMode = 0x4D2;   // user-opened stream, software, 3D, normal loop
const uint32_t kScriptSampleMode = 0x552;   // user-opened decoded sample, software, 3D, normal loop
const uint32_t kPCMReaderSlot = 3;          // AudioClip.InvokePCMReaderCallback_Internal in the audio table
const uint32_t kPCMSetPositionSlot = 4;     // AudioClip.InvokePCMSetPositionCallback_Internal
const AudioKit::Result kErrFileCouldNotSeek = 20;
const uint32_t kWebStreamDecodeBufferSize = 16384;
const uint32_t kWebStreamQueueReserve = 65536;
const int32_t kAwakeLoadedFromFileBit = 2;  // AwakeFromLoad after the object was read from its file

// Guards the queued PCM bytes of every clip.
Mutex s_ClipQueueMutex;

// False both before a manager exists and while it is disabled. A true answer therefore also means
// that GetAudioManagerPtr() is not null, which CreateWebStreamSound relies on when it stores an
// error.
bool IsAudioRunning()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled();
}
}

// Runs much of CleanupBeforeDestroy's teardown again. That works because the helpers null what
// they free and return early on null. m_Legacy must go after ReleaseWebStream, which reads the
// stream from it.
AudioClip::~AudioClip()
{
    DiscardPendingSound();
    m_ModifiedClipNode.RemoveFromList();
    ReleaseWebStream();
    DeleteObjectWithLabel(m_Legacy, kMemAudio);
}

uint32_t AudioClip::GetSoundMode() const
{
    using namespace AudioKit;
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    uint32_t mode = kModeLoopNormal | kMode3D | (hardware ? kModeHardware : kModeSoftware);
    // Tracker clips take this branch instead of the non-blocking one, so a request for background
    // loading just logs an error and the load blocks.
    if (m_IsTrackerFormat)
    {
        mode |= kModeAccurateTime;
        if (m_LoadInBackground)
        {
            LogString(core::string("At present background loading of tracked music files is not supported and will therefore block the system. "
                                   "Consider changing the load type of the AudioClip such that it is loaded when the scene is initialized."),
                0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        }
    }
    else if (m_LoadInBackground)
        mode |= kModeNonBlocking;

    // A local copy is adjusted and m_LoadType keeps its stored value, so code that tests
    // m_LoadType directly can see another type than the mode returned here. A stereo clip of 0.3 s
    // stored as streaming is created compressed in memory, while one of 0.5 s still streams. With
    // six channels, a compressed-in-memory clip whose format is not 0 becomes a stream, and a
    // short streaming clip stays one.
    int32_t loadType = m_LoadType;
    if (m_Channels <= 2)
    {
        if (loadType == kStreaming && m_Length < 0.5f)
            loadType = kCompressedInMemory;
    }
    else if (loadType == kCompressedInMemory && m_CompressionFormat != 0)
        loadType = kStreaming;

    if (loadType == kStreaming)
        mode |= kModeCreateStream;
    else if (loadType == kCompressedInMemory)
        mode |= kModeCreateCompressedSample;
    else if (loadType == kDecompressOnLoad)
        mode |= kModeCreateSample;
    return mode;
}

bool AudioClip::IsStreamed() const
{
    const uint32_t mode = GetSoundMode();
    // A tracker clip stored as compressed in memory counts as streamed although its mode lacks the
    // stream bit, so it too gets the channel-per-instance flag from GetResourceSoundFlags.
    if (m_IsTrackerFormat)
        return (mode & AudioKit::kModeCreateStream) != 0 || m_LoadType == kCompressedInMemory;
    return (mode & AudioKit::kModeCreateStream) != 0;
}

uint32_t AudioClip::GetResourceSoundFlags() const
{
    return IsStreamed() ? static_cast<uint32_t>(kSoundFlagChannelPerInstance) : 0u;
}

void AudioClip::LoadFromResource()
{
    // On an early return m_Sound keeps what it had. Callers that need a fresh sound release it
    // first, as Load does.
    if (!IsAudioRunning() || !HasResourceData())
        return;
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr)
        return;
    m_Sound = sounds->GetHandle(m_Resource, m_SubsoundIndex, GetSoundMode(), GetResourceSoundFlags(), this, false);
}

void AudioClip::DiscardPendingSound()
{
    if (m_PendingSound == nullptr)
        return;
    // Without a sound manager the kit has shut down and freed its sounds with it.
    if (GetSoundManager() == nullptr)
    {
        // Both pointers are dropped before the delete, so that the instance no longer refers to
        // kit objects that are already gone.
        m_PendingSound->m_FSB = nullptr;
        m_PendingSound->m_Sound = nullptr;
    }
    DeleteObjectWithLabel(m_PendingSound, kMemAudio);
    m_PendingSound = nullptr;
}

void AudioClip::LoadSound()
{
    // The script test comes first, so a clip with both a reader and a stream would be created from
    // its reader. Any of the three creators may leave m_Sound invalid, which callers check
    // afterwards.
    if (IsScriptClip())
        CreateScriptSound();
    else if (IsWebStreamClip())
        CreateWebStreamSound();
    else
        LoadFromResource();
}

AudioClip* AudioClip::CreateWebStreamClip(IWWWStream* stream, const char* url, bool streamed, bool compressed, int32_t type)
{
    if (stream == nullptr)
        return nullptr;
    // A caller's non-zero type wins over the URL. Movie audio has no entry in the extension table,
    // so its type has to be passed in.
    if (type == 0)
        type = GetAudioTypeFromURL(url);
    if (type == 0)
    {
        LogString(FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.", url != nullptr ? url : ""), 0,
            __FILE__, __LINE__, kLogModeError, 0);
        return nullptr;
    }
    const bool tracker = type == kAudioTypeIT || type == kAudioTypeMOD || type == kAudioTypeS3M || type == kAudioTypeXM;
    // Refused before the clip is produced and the stream retained, so there is nothing to undo on
    // this path.
    if (streamed && tracker)
    {
        LogString(core::string("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."), 0,
            __FILE__, __LINE__, kLogModeError, 0);
        return nullptr;
    }
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->m_Legacy = NewObjectWithLabel<LegacyData>(kMemAudio);
    clip->Reset();
    LegacyData& legacy = *clip->m_Legacy;
    legacy.audioType = type;
    legacy.streamed = streamed;
    legacy.compressed = compressed;
    {
        // Nobody else can hold this clip yet, but the queue's rule is kept: it is touched under
        // the lock.
        ScopedMutexLock lock(s_ClipQueueMutex);
        legacy.queuedPCM.reserve(kWebStreamQueueReserve);
    }
    // The reference taken here is given back by ReleaseWebStream. Registration has to precede
    // Load, because CreateWebStreamSound gives the kit just the stream's name and the open
    // callback looks the stream up by it.
    stream->Retain();
    legacy.stream = stream;
    RegisterWebStream(stream);
    // The result is ignored on purpose of the contract: a clip whose download is still incomplete
    // is returned without a sound, and CreateChannel tries again when it is played.
    clip->Load();
    return clip;
}

// The kit reads the stream through the file callbacks, finding it by name.
void AudioClip::CreateWebStreamSound()
{
    SoundManager* sounds = IsAudioRunning() ? GetSoundManager() : nullptr;
    // A streamed clip may open while data is still arriving, but a sample needs the complete
    // download. Returning here leaves m_Sound as it was, so a later CreateChannel can retry.
    if (sounds == nullptr || (!m_Legacy->streamed && !m_Legacy->stream->IsReady()))
        return;
    using namespace AudioKit;
    CreateSoundExInfo exInfo {};
    exInfo.cbsize = kCreateSoundExInfoSize;
    exInfo.format = static_cast<SoundFormat>(m_Legacy->soundFormat);
    exInfo.decodeBufferSize = kWebStreamDecodeBufferSize;
    exInfo.suggestedSoundType = static_cast<SoundType>(m_Legacy->audioType);
    exInfo.numChannels = m_Channels;
    exInfo.defaultFrequency = m_Frequency;
    exInfo.userData = m_Legacy->stream;
    exInfo.fileUserOpen = WebStreamOpen;
    exInfo.fileUserClose = WebStreamClose;
    exInfo.fileUserRead = WebStreamRead;
    exInfo.fileUserSeek = WebStreamSeek;
    const int32_t type = m_Legacy->audioType;
    // MPEG data is opened with the search flag and other types with tags ignored; the two are
    // alternatives, not combined.
    uint32_t mode = kModeLoopOff | kMode3D | kModeSoftware | (type == kAudioTypeMPEG ? kModeMPEGSearch : kModeIgnoreTags);
    // Streaming takes precedence, so the compressed flag matters just for clips that are not
    // streamed. The stored load type plays no part, since GetSoundMode is not consulted.
    mode |= m_Legacy->streamed ? kModeCreateStream : m_Legacy->compressed ? kModeCreateCompressedSample : kModeCreateSample;
    if (type == kAudioTypeMovie)
        mode |= kModeOpenRaw;
    const uint32_t flags = m_Legacy->streamed ? static_cast<uint32_t>(kSoundFlagChannelPerInstance) : 0u;
    const Result result = sounds->CreateSoundInternal(GetWebStreamName(m_Legacy->stream).c_str(), mode, &exInfo, m_Sound, flags, this);
    if (result != kOK)
        GetAudioManagerPtr()->SetLastError(result);
}

void AudioClip::ReleaseWebStream()
{
    if (m_Legacy == nullptr || m_Legacy->stream == nullptr)
        return;
    // Unregistering comes before Release, which may drop the last reference. Nulling the pointer
    // makes a second call harmless and turns IsWebStreamClip false.
    UnregisterWebStream(m_Legacy->stream);
    m_Legacy->stream->Release();
    m_Legacy->stream = nullptr;
}

// Records the description but creates no sound; that waits for LoadSound. Calling it again reuses
// the existing LegacyData and overwrites the reader settings.
void AudioClip::SetScriptReader(int32_t frames, int32_t channels, int32_t frequency, bool stream)
{
    if (m_Legacy == nullptr)
        m_Legacy = NewObjectWithLabel<LegacyData>(kMemAudio);
    m_Legacy->scriptClip = true;
    m_Legacy->scriptFrames = frames;
    m_Legacy->scriptStream = stream;
    m_Legacy->readerMethod = GetOrBuildAudioScriptingClasses().Method(kPCMReaderSlot);
    m_Legacy->setPositionMethod = GetOrBuildAudioScriptingClasses().Method(kPCMSetPositionSlot);
    m_Channels = channels;
    m_Frequency = frequency;
    m_BitsPerSample = 32;
    // 4096 frames at 48000 Hz give about 0.085 s. A frequency of zero or less gives 0 instead of a
    // division by zero.
    m_Length = frequency > 0 ? static_cast<float>(frames) / static_cast<float>(frequency) : 0.0f;
}

void AudioClip::CreateScriptSound()
{
    SoundManager* sounds = IsAudioRunning() ? GetSoundManager() : nullptr;
    if (sounds == nullptr || m_Legacy->scriptFrames <= 0 || m_Channels <= 0)
        return;
    // Taken at each creation rather than in SetScriptReader, because OnBeforeDomainUnload clears
    // it and a sound made afterwards needs the current domain.
    m_Legacy->domain = GetScriptingDomain();
    AudioKit::CreateSoundExInfo exInfo {};
    exInfo.cbsize = kCreateSoundExInfoSize;
    exInfo.format = AudioKit::kFormatPCMFloat;
    exInfo.defaultFrequency = m_Frequency;
    exInfo.numChannels = m_Channels;
    // The length is in bytes over all channels: 4096 mono frames are 4096 * 1 * 4 = 16384 bytes.
    exInfo.length = static_cast<uint32_t>(m_Channels) * static_cast<uint32_t>(m_Legacy->scriptFrames) * sizeof(float);
    exInfo.pcmReadCallback = ScriptPCMReadCallback;
    exInfo.pcmSetPositionCallback = ScriptPCMSetPositionCallback;
    const uint32_t mode = m_Legacy->scriptStream ? kScriptStreamMode : kScriptSampleMode;
    AUDIO_KIT_CHECK(sounds->CreateSoundInternal(GetName(), mode, &exInfo, m_Sound, 0, this),
        "GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this)");
}

namespace
{
// The legacy clip behind a kit sound, or null (with the message a resource clip gets).
AudioClip* LegacyClipOfSound(AudioKit::Sound* sound, const char* signature)
{
    void* data = nullptr;
    if (sound == nullptr || sound->getUserData(&data) != AudioKit::kOK || data == nullptr)
        return nullptr;
    const SoundUserDataGeneric* record = static_cast<const SoundUserDataGeneric*>(data);
    // The tag shows that the user data is a sound instance's record. Without this test the cast of
    // owner below could reinterpret some other object.
    if (record->tag != GetSoundInstanceUserDataTag())
        return nullptr;
    AudioClip* clip = static_cast<SoundHandle::Instance*>(record->owner)->GetClip();
    // An instance without a clip returns null silently; the message is for a clip that exists but
    // has no LegacyData, whose m_Legacy the callbacks would otherwise dereference.
    if (clip != nullptr && !clip->IsLegacy())
    {
        LogString(FormatString("Trying to call %s on non-legacy AudioClip!", signature), 0, __FILE__, __LINE__, kLogModeError, 0);
        return nullptr;
    }
    return clip;
}
}

// A reader that throws, or none at all, delivers silence: the kit's block never keeps what was
// in it before.
AudioKit::Result AudioClip::ScriptPCMReadCallback(AudioKit::Sound* sound, void* data, uint32_t length)
{
    AudioClip* clip = LegacyClipOfSound(sound, "static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)");
    if (clip == nullptr)
        return AudioKit::kErrFileEOF;
    // Cleared before anything can bail out, so each later return of kOK delivers either the
    // reader's samples or silence.
    std::memset(data, 0, length);
    // The kit calls this on its own threads, which must be attached to the clip's domain while
    // managed code runs. The attachment lasts until the function returns.
    ScopedThreadAttach attach(clip->m_Legacy->domain);
    AudioManager* manager = GetAudioManagerPtr();
    ScriptingPCMBuffers* buffers = manager != nullptr ? manager->GetScriptingPCMBuffers() : nullptr;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(clip);
    // The kit counts bytes and the managed reader counts floats: 16384 bytes ask for 4096 samples.
    // Bytes beyond a multiple of four stay zero.
    const uint32_t count = length / sizeof(float);
    ScriptingArrayPtr array = buffers != nullptr ? buffers->GetClipReaderArray(count) : nullptr;
    if (array == nullptr || wrapper == nullptr || clip->m_Legacy->readerMethod == nullptr)
        return AudioKit::kOK;
    ScriptingInvocation invocation(wrapper, clip->m_Legacy->readerMethod);
    invocation.arguments.AddArray(array);
    invocation.contextInstanceID = clip->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // The samples are copied out just after a clean run. After an exception the array may be half
    // written, so the zeroed block stands, and kOK still lets playback go on.
    if (exception == nullptr)
        std::memcpy(data, GetScriptingArrayElementAddress(array, 0, sizeof(float)), count * sizeof(float));
    return AudioKit::kOK;
}

AudioKit::Result AudioClip::ScriptPCMSetPositionCallback(AudioKit::Sound* sound, int32_t, uint32_t position, AudioKit::TimeUnit)
{
    AudioClip* clip = LegacyClipOfSound(sound, "static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, FMOD_TIMEUNIT)");
    // A missing clip fails the seek, whereas a clip without a managed wrapper or position method
    // accepts it below, because there is nobody to tell.
    if (clip == nullptr)
        return kErrFileCouldNotSeek;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(clip);
    if (wrapper == nullptr || clip->m_Legacy->setPositionMethod == nullptr)
        return AudioKit::kOK;
    ScopedThreadAttach attach(clip->m_Legacy->domain);
    ScriptingInvocation invocation(wrapper, clip->m_Legacy->setPositionMethod);
    invocation.arguments.AddInt(static_cast<int32_t>(position));
    invocation.contextInstanceID = clip->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // An exception from the managed callback does not fail the seek.
    return AudioKit::kOK;
}

void AudioClip::QueueAudioData(const void* bytes, uint32_t length)
{
    if (m_Legacy == nullptr || bytes == nullptr)
        return;
    ScopedMutexLock lock(s_ClipQueueMutex);
    dynamic_array<uint8_t>& queue = m_Legacy->queuedPCM;
    const size_t oldSize = queue.size();
    queue.resize_uninitialized(oldSize + length);
    // The copy happens only if the queue really grew to the expected size. The new bytes are left
    // uninitialized by the resize because they are overwritten here.
    if (queue.size() == oldSize + length)
        std::memcpy(queue.data() + oldSize, bytes, length);
}

bool AudioClip::GetQueuedAudioData(void** destination, uint32_t length)
{
    // With audio disabled the call fails quietly, before the test that logs an error for clips
    // without LegacyData.
    if (!IsAudioRunning() || destination == nullptr)
        return false;
    if (m_Legacy == nullptr)
    {
        LogString(FormatString("Trying to call %s on non-legacy AudioClip!", "bool AudioClip::GetQueuedAudioData(void **, unsigned int)"), 0, __FILE__,
            __LINE__, kLogModeError, GetInstanceID());
        return false;
    }
    ScopedMutexLock lock(s_ClipQueueMutex);
    dynamic_array<uint8_t>& queue = m_Legacy->queuedPCM;
    // All or nothing: with 8 bytes queued, a request for 16 fails and the 8 stay for a later call.
    // The size test, copy and erase share one lock, so a concurrent QueueAudioData cannot move the
    // buffer between them.
    if (queue.size() < length)
        return false;
    std::memcpy(*destination, queue.data(), length);
    // Taking bytes from the front while QueueAudioData appends at the back keeps the audio in
    // order.
    queue.erase(queue.begin(), queue.begin() + length);
    return true;
}

AudioKit::Result AudioClip::moviepcmread(AudioKit::Sound* sound, void* data, uint32_t length)
{
    AudioClip* clip = LegacyClipOfSound(sound, "static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, unsigned int)");
    if (clip == nullptr)
        return AudioKit::kErrFileNotFound;
    // GetQueuedAudioData wants a pointer to the destination pointer, so the address of the
    // parameter is passed; the bytes land in the kit's block. On a shortage the block is untouched
    // and kErrNotReady is returned.
    return clip->GetQueuedAudioData(&data, length) ? AudioKit::kOK : AudioKit::kErrNotReady;
}

bool AudioClip::LoadAudioData()
{
    if (!IsAudioRunning())
        return true;
    LoadSound();
    // A clip not set to preload is now loaded, unlike its stored setting, so it joins the modified
    // list. UnloadAudioData does the reverse for a clip that is set to preload.
    if (!m_PreloadAudioData)
    {
        if (SoundManager* sounds = GetSoundManager())
            sounds->RegisterModifiedClip(*this);
    }
    return true;
}

bool AudioClip::UnloadAudioData()
{
    if (!IsAudioRunning())
        return true;
    const SoundHandle::LoadState state = m_Sound.GetLoadState();
    // This merely warns; the unload below goes ahead in whatever state the sound is.
    if (m_Sound.IsValid() && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
    {
        LogString(core::string("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts may be "
                               "doing too many dynamic load/unload operations which will negatively affect performance."),
            0, __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
    }
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr)
        return true;
    // The clip gives up its own handle before the manager unloads the clip's data. A later
    // CreateChannel finds no valid sound and loads again.
    m_Sound.Release();
    sounds->UnloadClip(*this);
    if (m_PreloadAudioData)
        sounds->RegisterModifiedClip(*this);
    return true;
}

bool AudioClip::Load()
{
    if (!IsAudioRunning())
        return false;
    // The old sound is released first; otherwise a creator that returns early would leave it in
    // m_Sound and Load would report success for it.
    Unload();
    LoadSound();
    return m_Sound.IsValid();
}

void AudioClip::Unload()
{
    // Released even when audio is not running. The manager is asked to unload only clips with
    // resource data, as script and web clips have none there.
    m_Sound.Release();
    if (!IsAudioRunning() || !HasResourceData())
        return;
    if (SoundManager* sounds = GetSoundManager())
        sounds->UnloadClip(*this);
}

SoundChannel AudioClip::CreateChannel(bool paused, uint64_t startClock)
{
    if (!IsAudioRunning())
        return SoundChannel();
    // Loading happens on first use, which is how streaming clips, skipped by the preload in
    // AwakeFromLoad, get their sound.
    if (!m_Sound.IsValid())
        LoadSound();
    if (!m_Sound.IsValid())
        return SoundChannel();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (startClock != 0 && channel.IsValid())
    {
        // The kit takes the 64-bit clock as two 32-bit halves, high first: 0x100000002 is passed
        // as 1 and 2. A startClock of 0 sets no delay.
        AUDIO_KIT_CHECK(channel->setDelay(AudioKit::kDelayDSPClockStart, static_cast<uint32_t>(startClock >> 32), static_cast<uint32_t>(startClock)),
            "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Vorel_HiWord(startTime), Vorel_LoWord(startTime))");
    }
    return channel;
}

// A legacy clip knows its length from its sound once it has one.
float AudioClip::GetLength() const
{
    if (m_Legacy == nullptr || !IsAudioRunning() || !m_Sound.IsValid())
        return m_Length;
    // Movie audio reports 0 whatever its sound says. Other legacy clips convert milliseconds, so
    // 2500 becomes 2.5.
    return m_Legacy->audioType == kAudioTypeMovie ? 0.0f : m_Sound.GetLengthMS() / 1000.0f;
}

void AudioClip::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsAudioRunning())
        return;
    SoundManager* sounds = GetSoundManager();
    // Integration is tied to the loaded-from-file bit, because that is the load whose threaded
    // half opened the sound. In other cases a preloading clip that is not stored as streaming
    // loads here, which also covers a threaded open that produced nothing.
    if ((mode & kAwakeLoadedFromFileBit) != 0 && m_PendingSound != nullptr && sounds != nullptr)
    {
        SoundHandle::Instance* pending = m_PendingSound;
        // Cleared before the hand-over, so that DiscardPendingSound can no longer free an instance
        // the manager now has.
        m_PendingSound = nullptr;
        m_Sound = sounds->IntegrateFMODSound(pending, m_Resource, GetResourceSoundFlags(), m_SubsoundIndex,
            SoundHandle::kLoadStateLoadingContainer);
    }
    else if (m_PreloadAudioData && m_LoadType != kStreaming)
        Load();
}

// Opening the kit sound here keeps the resource read off the main thread.
void AudioClip::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // The preload and streaming tests match those in AwakeFromLoad, so both halves agree on which
    // clips load early. Resource data is required too, since the sound is opened straight from the
    // resource's path, offset and size.
    if (!IsAudioRunning() || !m_PreloadAudioData || m_LoadType == kStreaming || !HasResourceData())
        return;
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr)
        return;
    // A sound still waiting from an earlier threaded load is freed here; overwriting the pointer
    // would leak it.
    DiscardPendingSound();
    AudioKit::Result result = AudioKit::kOK;
    m_PendingSound = sounds->CreateInstance(m_Resource.m_Source.c_str(), GetSoundMode(), this, m_Resource.m_Size, m_Resource.m_Offset, nullptr, result);
}

void AudioClip::CleanupBeforeDestroy()
{
    DiscardPendingSound();
    // The sound goes before the web stream, because the kit reads that stream through the sound's
    // file callbacks and may do so until the sound is released.
    Unload();
    ReleaseWebStream();
    m_ModifiedClipNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void AudioClip::OnBeforeDomainUnload()
{
    // The pointer would dangle once the domain is gone. CreateScriptSound sets it again.
    if (m_Legacy != nullptr)
        m_Legacy->domain = nullptr;
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A clip holds no object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    // The order of these calls, the names and the Align calls make up the stored layout, so a
    // change to them affects clips already saved. m_Legacy is not stored: script, web and movie
    // state exists at run time only.
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Transfer(m_Ambisonic, "m_Ambisonic");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

int32_t GetAudioTypeFromURL(const char* url)
{
    static const struct
    {
        const char* extension;
        int32_t type;
    } kTypes[] = { { "ogg", kAudioTypeOggVorbis }, { "mp2", kAudioTypeMPEG }, { "mp3", kAudioTypeMPEG }, { "wav", kAudioTypeWAV }, { "it", kAudioTypeIT },
        { "xm", kAudioTypeXM }, { "s3m", kAudioTypeS3M }, { "mod", kAudioTypeMOD } };
    if (url == nullptr)
        return 0;
    const core::string extension = GetPathExtension(core::string(url));
    for (const auto& entry : kTypes)
    {
        // Case is ignored, so "song.MP3" gives kAudioTypeMPEG. An extension not in the table, or
        // none, gives 0, which CreateWebStreamClip reports as an error.
        if (strcasecmp(extension.data(), entry.extension) == 0)
            return entry.type;
    }
    return 0;
}

void RegisterAudioClipType()
{
    RegisterObjectClass<AudioClip>({ "AudioClip", "", "Audio", 83, kConcreteClass });
}
