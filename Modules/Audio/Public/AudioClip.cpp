#include "Modules/Audio/Public/AudioClip.h"

#include <strings.h>

#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord AudioClip::s_TypeRecord {};

namespace
{
bool IsAudioRunning()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled();
}
}

AudioClip::~AudioClip()
{
    m_ModifiedClipNode.RemoveFromList();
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

bool AudioClip::LoadAudioData()
{
    if (!IsAudioRunning())
        return true;
    LoadFromResource();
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
    LoadFromResource();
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
        LoadFromResource();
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
