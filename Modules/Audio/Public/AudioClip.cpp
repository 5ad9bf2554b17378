#include "Modules/Audio/Public/AudioClip.h"

#include <cstring>
#include <strings.h>

#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/ScriptingPCMBuffers.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Strings/StringUtility.h"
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

bool IsAudioRunning()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled();
}
}

AudioClip::~AudioClip()
{
    m_ModifiedClipNode.RemoveFromList();
    DeleteObjectWithLabel(m_Legacy, kMemAudio);
}

uint32_t AudioClip::GetSoundMode() const
{
    using namespace AudioKit;
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    uint32_t mode = kModeLoopNormal | kMode3D | (hardware ? kModeHardware : kModeSoftware);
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
    if (m_IsTrackerFormat)
        return (mode & AudioKit::kModeCreateStream) != 0 || m_LoadType == kCompressedInMemory;
    return (mode & AudioKit::kModeCreateStream) != 0;
}

void AudioClip::LoadFromResource()
{
    if (!IsAudioRunning() || !HasResourceData())
        return;
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr)
        return;
    const uint32_t flags = IsStreamed() ? static_cast<uint32_t>(kSoundFlagChannelPerInstance) : 0u;
    m_Sound = sounds->GetHandle(m_Resource, m_SubsoundIndex, GetSoundMode(), flags, this, false);
}

void AudioClip::LoadSound()
{
    if (IsScriptClip())
        CreateScriptSound();
    else
        LoadFromResource();
}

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
    m_Length = frequency > 0 ? static_cast<float>(frames) / static_cast<float>(frequency) : 0.0f;
}

void AudioClip::CreateScriptSound()
{
    SoundManager* sounds = IsAudioRunning() ? GetSoundManager() : nullptr;
    if (sounds == nullptr || m_Legacy->scriptFrames <= 0 || m_Channels <= 0)
        return;
    m_Legacy->domain = GetScriptingDomain();
    AudioKit::CreateSoundExInfo exInfo {};
    exInfo.cbsize = kCreateSoundExInfoSize;
    exInfo.format = AudioKit::kFormatPCMFloat;
    exInfo.defaultFrequency = m_Frequency;
    exInfo.numChannels = m_Channels;
    exInfo.length = static_cast<uint32_t>(m_Channels) * static_cast<uint32_t>(m_Legacy->scriptFrames) * sizeof(float);
    exInfo.pcmReadCallback = ScriptPCMReadCallback;
    exInfo.pcmSetPositionCallback = ScriptPCMSetPositionCallback;
    const uint32_t mode = m_Legacy->scriptStream ? kScriptStreamMode : kScriptSampleMode;
    AUDIO_KIT_CHECK(sounds->CreateSoundInternal(GetName(), mode, &exInfo, m_Sound, 0, this),
        "GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this)");
}

namespace
{
// The script clip behind a kit sound, or null (with the message a non-script clip gets).
AudioClip* ScriptClipOfSound(AudioKit::Sound* sound, const char* signature)
{
    void* data = nullptr;
    if (sound == nullptr || sound->getUserData(&data) != AudioKit::kOK || data == nullptr)
        return nullptr;
    const SoundUserDataGeneric* record = static_cast<const SoundUserDataGeneric*>(data);
    if (record->tag != GetSoundInstanceUserDataTag())
        return nullptr;
    AudioClip* clip = static_cast<SoundHandle::Instance*>(record->owner)->GetClip();
    if (clip != nullptr && !clip->IsScriptClip())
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
    AudioClip* clip = ScriptClipOfSound(sound, "static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)");
    if (clip == nullptr)
        return AudioKit::kErrFileEOF;
    std::memset(data, 0, length);
    ScopedThreadAttach attach(clip->m_Legacy->domain);
    AudioManager* manager = GetAudioManagerPtr();
    ScriptingPCMBuffers* buffers = manager != nullptr ? manager->GetScriptingPCMBuffers() : nullptr;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(clip);
    const uint32_t count = length / sizeof(float);
    ScriptingArrayPtr array = buffers != nullptr ? buffers->GetClipReaderArray(count) : nullptr;
    if (array == nullptr || wrapper == nullptr || clip->m_Legacy->readerMethod == nullptr)
        return AudioKit::kOK;
    ScriptingInvocation invocation(wrapper, clip->m_Legacy->readerMethod);
    invocation.arguments.AddArray(array);
    invocation.contextInstanceID = clip->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception == nullptr)
        std::memcpy(data, GetScriptingArrayElementAddress(array, 0, sizeof(float)), count * sizeof(float));
    return AudioKit::kOK;
}

AudioKit::Result AudioClip::ScriptPCMSetPositionCallback(AudioKit::Sound* sound, int32_t, uint32_t position, AudioKit::TimeUnit)
{
    AudioClip* clip = ScriptClipOfSound(sound, "static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, FMOD_TIMEUNIT)");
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
    return AudioKit::kOK;
}

bool AudioClip::LoadAudioData()
{
    if (!IsAudioRunning())
        return true;
    LoadSound();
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
    if (m_Sound.IsValid() && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
    {
        LogString(core::string("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts may be "
                               "doing too many dynamic load/unload operations which will negatively affect performance."),
            0, __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
    }
    SoundManager* sounds = GetSoundManager();
    if (sounds == nullptr)
        return true;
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
    Unload();
    LoadSound();
    return m_Sound.IsValid();
}

void AudioClip::Unload()
{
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
    if (!m_Sound.IsValid())
        LoadSound();
    if (!m_Sound.IsValid())
        return SoundChannel();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (startClock != 0 && channel.IsValid())
    {
        AUDIO_KIT_CHECK(channel->setDelay(AudioKit::kDelayDSPClockStart, static_cast<uint32_t>(startClock >> 32), static_cast<uint32_t>(startClock)),
            "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Vorel_HiWord(startTime), Vorel_LoWord(startTime))");
    }
    return channel;
}

float AudioClip::GetLength() const
{
    return m_Length;
}

void AudioClip::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsAudioRunning())
        return;
    if (m_PreloadAudioData && m_LoadType != kStreaming)
        Load();
}

void AudioClip::CleanupBeforeDestroy()
{
    Unload();
    m_ModifiedClipNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void AudioClip::OnBeforeDomainUnload()
{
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
    } kTypes[] = { { "ogg", 14 }, { "mp2", 13 }, { "mp3", 13 }, { "wav", 20 }, { "it", 10 }, { "xm", 21 }, { "s3m", 17 }, { "mod", 12 } };
    if (url == nullptr)
        return 0;
    const core::string extension = GetPathExtension(core::string(url));
    for (const auto& entry : kTypes)
    {
        if (strcasecmp(extension.data(), entry.extension) == 0)
            return entry.type;
    }
    return 0;
}

void RegisterAudioClipType()
{
    RegisterObjectClass<AudioClip>({ "AudioClip", "", "Audio", 83, kConcreteClass });
}
