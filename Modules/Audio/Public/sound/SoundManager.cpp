/*
 * Opens, shares and disposes of the kit's sounds and starts channels on them. GetHandle and
 * CreateSoundInternal create instances, which are filed in lists for loading, loaded and disposed
 * sounds. Update, on the main thread, moves instances between the lists, starts channels that
 * waited for a load and destroys disposed sounds once their load has settled. Counted handles keep
 * a loaded sound in use; when the last one goes, DisposeSound only queues it and the delete comes
 * later. The manager also keeps a circular list of modified clips, worked through on leaving play
 * mode.
 */
#include "Modules/Audio/Public/sound/SoundManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <thread>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioKitResult.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Utilities/Crc32.h"

using namespace AudioKit;

namespace
{
const char kInstanceTypeText[] = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
const char kChannelTypeText[] = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
const int32_t kExInfoSize = 216;
// With 500 rounds of 10 ms sleep, FlushDisposedSounds waits at least 5000 ms before giving up, the
// five seconds its message names.
const int32_t kFlushRoundMilliseconds = 10;
const int32_t kFlushRounds = 500;

// The CRC runs over the characters without the terminator. The channel callback compares this tag
// before it casts a user data pointer.
uint32_t TagOf(const char* text)
{
    return Crc32End(Crc32Update(Crc32Begin(), text, std::strlen(text)));
}

void LogWithClip(const char* message, int32_t mode, int32_t clipID)
{
    LogString(core::string(message), 0, __FILE__, __LINE__, mode, clipID);
}

template<class T>
void Erase(std::vector<T*>& list, T* item)
{
    auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}

// Plays the instance's sound on a free kit channel, paused, for a channel instance; logs a
// refusal with the clip as context and answers the kit's result.
Result PlayOnKit(SoundHandle::Instance* instance, SoundChannelInstance* channel)
{
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return kErrNotReady;
    System* system = manager->GetSystem();
    Channel* kitChannel = nullptr;
    // Started paused, whatever the channel instance wants: SetFMODChannel applies the buffered
    // settings and then the wanted pause state, so no sound slips out before its volume is set.
    const Result result = system->playSound(-1, instance->m_Sound, true, &kitChannel);
    if (result == kOK)
    {
        channel->SetFMODChannel(kitChannel);
        return result;
    }
    // A full channel pool and an unready stream are logged as warnings, other refusals as errors.
    // CreateChannel keeps the channel waiting on kErrNotReady and drops it on the others.
    char message[256];
    if (result == kErrChannelAlloc)
        LogWithClip("Ran out of virtual channels. Sound will not be played.", kLogModeScriptingWarning, instance->m_ClipID);
    else if (result == kErrNotReady)
    {
        std::snprintf(message, sizeof(message), "Streaming system overload -- deferring playback. FMOD Error: %s", ResultText(result));
        LogWithClip(message, kLogModeScriptingWarning, instance->m_ClipID);
    }
    else
    {
        std::snprintf(message, sizeof(message), "Sound could not be played. FMOD Error: %s", ResultText(result));
        LogWithClip(message, kLogModeError, instance->m_ClipID);
    }
    return result;
}

// Null means no sub-sound could be taken, either because the sound has none or because the kit
// refused the index; callers then use the container itself as the sound.
AudioKit::Sound* TakeSubSound(AudioKit::Sound* sound, int32_t index)
{
    int32_t numSubSounds = 0;
    if (!AUDIO_KIT_CHECK(sound->getNumSubSounds(&numSubSounds), "sound->getNumSubSounds(&numSubSounds)") || numSubSounds <= 0)
        return nullptr;
    AudioKit::Sound* sub = nullptr;
    return sound->getSubSound(index, &sub) == kOK ? sub : nullptr;
}
}

uint32_t GetSoundInstanceUserDataTag()
{
    static const uint32_t tag = TagOf(kInstanceTypeText);
    return tag;
}

uint32_t GetChannelInstanceUserDataTag()
{
    static const uint32_t tag = TagOf(kChannelTypeText);
    return tag;
}

bool CheckSoundMainThread(const char* signature)
{
    if (IsMainThread())
        return true;
    char message[512];
    std::snprintf(message, sizeof(message), "Function %s may only be called from main thread!", signature);
    LogString(core::string(message), 0, __FILE__, __LINE__, kLogModeError, 0);
    return false;
}

SoundManager* GetSoundManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}

// --- SoundHandle ---

SoundHandle::SoundHandle(SharedData* data)
    : m_Data(data)
{
    if (m_Data != nullptr)
        m_Data->Retain();
}

SoundHandle::SoundHandle(const SoundHandle& other)
    : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->Retain();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (!CheckSoundMainThread("SoundHandle &SoundHandle::operator=(const SoundHandle &)") || other.m_Data == m_Data)
        return *this;
    if (other.m_Data != nullptr)
        other.m_Data->Retain();
    SharedData* old = m_Data;
    Instance* oldTarget = old != nullptr ? old->GetTarget() : nullptr;
    m_Data = other.m_Data;
    if (old != nullptr)
        old->Release();
    // Asked only after the old reference is gone, since disposal needs a count of exactly 1. The
    // target stays usable because its own reference keeps the data block alive and DisposeSound
    // merely queues it.
    if (oldTarget != nullptr)
        oldTarget->ReleaseIfNotReferenced();
    return *this;
}

SoundHandle::~SoundHandle()
{
    if (m_Data == nullptr)
        return;
    Instance* target = m_Data->GetTarget();
    m_Data->Release();
    m_Data = nullptr;
    if (target != nullptr)
        target->ReleaseIfNotReferenced();
}

SoundHandle::Instance* SoundHandle::operator->() const
{
    return m_Data != nullptr ? m_Data->GetTarget() : nullptr;
}

void SoundHandle::Release()
{
    *this = SoundHandle();
}

SoundHandle::LoadState SoundHandle::GetLoadState() const
{
    Instance* instance = GetInstance();
    return instance != nullptr ? instance->m_LoadState : kLoadStateNone;
}

float SoundHandle::GetLengthMS() const
{
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState != kLoadStateLoaded || instance->m_Sound == nullptr)
        return 0.0f;
    uint32_t length = 0;
    if (!AUDIO_KIT_CHECK(instance->m_Sound->getLength(&length, kTimeUnitMS), "instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_MS)"))
        return 0.0f;
    return static_cast<float>(length);
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    if (!CheckSoundMainThread("SoundChannel SoundHandle::CreateChannel(bool)"))
        return SoundChannel();
    Instance* instance = GetInstance();
    return instance != nullptr ? instance->CreateChannel(*this, paused) : SoundChannel();
}

// --- SoundHandle::Instance ---

SoundHandle::Instance::Instance(uint32_t mode, AudioClip* clip)
    : m_UserData { GetSoundInstanceUserDataTag(), this, kInstanceTypeText }
    , m_SubSoundIndex(-1)
    , m_FSB(nullptr)
    , m_Sound(nullptr)
    , m_LoadState((mode & kModeNonBlocking) ? kLoadStateLoadingContainer : kLoadStateLoadingSubSound)
    , m_Mode(mode)
    , m_ClipID(clip != nullptr ? clip->GetInstanceID() : 0)
    , m_Flags(0)
    , m_PreviousSibling(this)
    , m_NextSibling(this)
    , m_Disposed(false)
    , m_WeakData(NewObjectWithLabel<SharedData>(kMemAudio, kMemAudio, this))
{
}

SoundHandle::Instance::~Instance()
{
    // Channels go first, while the weak data still has its target: their destructors reach this
    // instance through their handles to leave its lists.
    StopChannels();
    m_Pending.clear();
    // Null here if Dispose has already given the data up. Otherwise clearing the target makes any
    // remaining handles read empty.
    if (m_WeakData != nullptr)
    {
        m_WeakData->ClearTarget();
        m_WeakData->Release();
        m_WeakData = nullptr;
    }
    m_PreviousSibling->m_NextSibling = m_NextSibling;
    m_NextSibling->m_PreviousSibling = m_PreviousSibling;
    // A sub-sound belongs to its container and goes with it, so m_Sound is released by itself only
    // when there is no container.
    if (m_FSB != nullptr)
        AUDIO_KIT_CHECK(m_FSB->release(), "m_FSB->release()");
    else if (m_Sound != nullptr)
        AUDIO_KIT_CHECK(m_Sound->release(), "m_Sound->release()");
}

void SoundHandle::Instance::StopChannels()
{
    // Stopping a channel destroys its instance, which leaves this list.
    while (!m_Channels.empty())
    {
        SoundChannelInstance* channel = m_Channels.back();
        // A stop can leave the list as it was, for example when it is refused off the main thread;
        // the pointer is then dropped here so the loop still ends.
        const size_t before = m_Channels.size();
        channel->Stop();
        if (m_Channels.size() == before)
            Erase(m_Channels, channel);
    }
}

// Looks the clip up by ID on each call, so the sound holds no pointer to a clip that may be
// unloaded first. Callers must expect null.
AudioClip* SoundHandle::Instance::GetClip() const
{
    return m_ClipID != 0 ? dynamic_cast<AudioClip*>(Object::IDToPointer(m_ClipID)) : nullptr;
}

// Moves the load on by one stage per call: container opening, then sub-sound opening, then loaded.
// A non-blocking sound with sub-sounds therefore needs at least two calls. A failed query leaves
// the state alone, to be asked again next time.
void SoundHandle::Instance::UpdateLoadState()
{
    OpenState state = kOpenStateReady;
    if (m_LoadState == kLoadStateLoadingSubSound && m_Sound != nullptr)
    {
        if (m_Sound->getOpenState(&state, nullptr, nullptr, nullptr) != kOK)
            return;
        if (state == kOpenStateReady)
        {
            AUDIO_KIT_CHECK(m_Sound->setUserData(&m_UserData), "m_Sound->setUserData(&m_UserData)");
            m_LoadState = kLoadStateLoaded;
        }
        else if (state == kOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
    else if (m_LoadState == kLoadStateLoadingContainer && m_FSB != nullptr)
    {
        if (m_FSB->getOpenState(&state, nullptr, nullptr, nullptr) != kOK)
            return;
        if (state == kOpenStateReady)
        {
            if (AudioKit::Sound* sub = TakeSubSound(m_FSB, m_SubSoundIndex < 0 ? 0 : m_SubSoundIndex))
            {
                m_Sound = sub;
                m_LoadState = kLoadStateLoadingSubSound;
            }
            else
            {
                // The container is itself the sound. Moving the pointer from m_FSB to m_Sound
                // leaves the destructor a single sound to release, and the user data was already
                // given through exInfo.
                m_Sound = m_FSB;
                m_FSB = nullptr;
                m_LoadState = kLoadStateLoaded;
            }
        }
        else if (state == kOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
}

void SoundHandle::Instance::StartPendingChannels()
{
    // After an erase the next channel slides into position i, so i advances only when a start
    // fails. With A, B and C waiting and only B refused, A goes, B stays at 0 and C is then tried
    // at 1.
    for (size_t i = 0; i < m_Pending.size();)
    {
        SoundChannelInstance* channel = m_Pending[i];
        if (PlayOnKit(this, channel) == kOK)
            m_Pending.erase(m_Pending.begin() + i);
        else
            ++i;
    }
}

// Answers with an empty channel on failure. A channel that cannot start yet is listed in both
// m_Channels and m_Pending, and StartPendingChannels takes it out of the second once it plays.
SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        LogString(core::string("Error: Trying to play disposed sound!\n"), 0, __FILE__, __LINE__, kLogModeError, m_ClipID);
        return SoundChannel();
    }
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return SoundChannel();
    // A sound limited to one channel per instance is already busy, so the new channel gets a fresh
    // instance of the same resource. Passing true for unique keeps GetHandle from sharing one.
    if ((m_Flags & kSoundFlagChannelPerInstance) && !m_Channels.empty())
    {
        SoundHandle sibling = manager->GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, GetClip(), true);
        Instance* created = sibling.GetInstance();
        if (created == nullptr)
            return SoundChannel();
        // Into this instance's ring, after it.
        created->m_PreviousSibling->m_NextSibling = created->m_NextSibling;
        created->m_NextSibling->m_PreviousSibling = created->m_PreviousSibling;
        // With A linked to B, the new C takes B as next and A as previous, then B and A are
        // pointed at C, giving A, C, B. A's next pointer is overwritten last because two of these
        // steps read it.
        created->m_NextSibling = m_NextSibling;
        created->m_PreviousSibling = this;
        m_NextSibling->m_PreviousSibling = created;
        m_NextSibling = created;
        if (created->m_LoadState == kLoadStateFailed)
        {
            manager->DisposeSound(created);
            return SoundChannel();
        }
        // Moves the caller's handle to the sibling. This instance is not disposed by that, as its
        // channels still hold handles to it.
        handle = sibling;
        // The sibling has no channels yet, so the nested call skips this branch and goes no
        // deeper.
        if (created->m_LoadState == kLoadStateLoaded)
            return created->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, true);
        created->m_Pending.push_back(channel.operator->());
        created->m_Channels.push_back(channel.operator->());
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    SoundChannelInstance* instance = channel.operator->();
    if (m_LoadState != kLoadStateLoaded)
    {
        m_Channels.push_back(instance);
        m_Pending.push_back(instance);
        return channel;
    }
    const Result result = PlayOnKit(this, instance);
    if (result == kOK)
    {
        m_Channels.push_back(instance);
        return channel;
    }
    // The channel survives a not-ready stream; Update calls StartPendingChannels on loaded sounds
    // until the kit accepts it.
    if (result == kErrNotReady)
    {
        m_Channels.push_back(instance);
        m_Pending.push_back(instance);
        return channel;
    }
    // Refused: the instance without a kit channel goes at once.
    instance->Stop();
    return SoundChannel();
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    // A count of 1 is the instance's own reference, so no handle is left. A sound still loading is
    // not disposed here, whatever its count.
    if (m_WeakData != nullptr && m_WeakData->GetRefCount() == 1 && (m_LoadState == kLoadStateLoaded || m_LoadState == kLoadStateFailed))
    {
        if (SoundManager* manager = GetSoundManager())
            manager->DisposeSound(this);
    }
}

void SoundHandle::Instance::Dispose()
{
    // The local handle keeps the count above 1 while the channels drop theirs, so stopping them
    // does not queue the sound early. When it goes out of scope the target is already cleared, and
    // it only releases the data block.
    SoundHandle keep(m_WeakData);
    StopChannels();
    m_PreviousSibling->m_NextSibling = m_NextSibling;
    m_NextSibling->m_PreviousSibling = m_PreviousSibling;
    m_PreviousSibling = m_NextSibling = this;
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
    SharedData* data = m_WeakData;
    m_WeakData = nullptr;
    data->ClearTarget();
    data->Release();
}

// --- SoundManager ---

SoundManager::SoundManager(System* system)
    : m_System(system)
{
    m_Clips.InitializeAsHead();
    GetGlobalCallbacks().exitingPlayMode.Register(OnExitPlayModeStatic);
    GetGlobalCallbacks().beforeDomainUnload.Register(OnBeforeDomainUnloadStatic);
}

SoundManager::~SoundManager()
{
    GetGlobalCallbacks().exitingPlayMode.Unregister(OnExitPlayModeStatic);
    GetGlobalCallbacks().beforeDomainUnload.Unregister(OnBeforeDomainUnloadStatic);
    while (!m_Clips.IsEmptyHead())
        m_Clips.next->RemoveFromList();
    // Loads get a bounded number of rounds to finish before the sounds go through the disposal
    // queue; what is still loading after the flush is destroyed regardless.
    for (int32_t round = 0; !m_Loading.empty() && round < kFlushRounds; ++round)
    {
        Update();
        m_System->update();
    }
    // Copied because DisposeSound takes each instance out of the list being walked.
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_Loaded))
        DisposeSound(instance);
    FlushDisposedSounds();
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_Loading))
        DisposeSound(instance);
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_Disposal))
        DestroyInstance(instance);
    m_Disposal.clear();
}

// Opens a kit sound with either the caller's exInfo or one built from length and offset, which are
// ignored in the first case. A caller's exInfo is written to: its user data, and its suggested
// type on a retry. On failure the result holds the kit's error and null is returned.
SoundHandle::Instance* SoundManager::CreateInstance(const char* name, uint32_t mode, AudioClip* clip, uint64_t length, uint64_t offset,
    CreateSoundExInfo* exInfo, Result& result)
{
    CreateSoundExInfo built {};
    if (exInfo == nullptr)
    {
        built.cbsize = kExInfoSize;
        built.length = static_cast<uint32_t>(length);
        built.fileOffset = static_cast<uint32_t>(offset);
        if (!(mode & kModeNonBlocking))
            built.suggestedSoundType = kSoundTypeBank;
        exInfo = &built;
    }
    SoundHandle::Instance* instance = NewObjectWithLabel<SoundHandle::Instance>(kMemAudio, mode, clip);
    exInfo->userData = &instance->m_UserData;
    AudioKit::Sound* sound = nullptr;
    System* system = m_System;
    result = system->createSound(name, mode, exInfo, &sound);
    // A format error under a suggested type is tried once more with the type unknown, leaving the
    // kit to work the format out.
    if (result == kErrFormat && exInfo->suggestedSoundType != kSoundTypeUnknown)
    {
        exInfo->suggestedSoundType = kSoundTypeUnknown;
        result = system->createSound(name, mode, exInfo, &sound);
    }
    if (result != kOK)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "Error: Cannot create FMOD::Sound instance for resource %s, (%s)", name != nullptr ? name : "", ResultText(result));
        LogString(core::string(message), 0, __FILE__, __LINE__, kLogModeError, 0);
        DeleteObjectWithLabel(instance, kMemAudio);
        return nullptr;
    }
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return instance;
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int32_t subSoundIndex, uint32_t mode, uint32_t flags, AudioClip* clip, bool unique)
{
    if (!CheckSoundMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, AudioClip *, bool)"))
        return SoundHandle();
    // Only loaded sounds are shared: a second request made while the first is still loading opens
    // its own instance. Disposed and one-channel-per-instance sounds are passed over too.
    if (!unique)
    {
        for (SoundHandle::Instance* instance : m_Loaded)
        {
            if (instance->m_Resource == resource && instance->m_SubSoundIndex == subSoundIndex && instance->m_Mode == mode
                && !(instance->m_Flags & kSoundFlagChannelPerInstance) && !instance->m_Disposed)
                return SoundHandle(instance->m_WeakData);
        }
    }
    Result result = kOK;
    SoundHandle::Instance* instance = CreateInstance(resource.m_Source.c_str(), mode, clip, resource.m_Size, resource.m_Offset, nullptr, result);
    if (instance == nullptr)
        return SoundHandle();
    return IntegrateFMODSound(instance, resource, flags, subSoundIndex, SoundHandle::kLoadStateLoadingContainer);
}

Result SoundManager::CreateSoundInternal(const char* nameOrData, uint32_t mode, CreateSoundExInfo* exInfo, SoundHandle& handle, uint32_t flags, AudioClip* clip)
{
    if (!CheckSoundMainThread("FMOD_RESULT SoundManager::CreateSoundInternal(const char *, FMOD_MODE, FMOD_CREATESOUNDEXINFO *, SoundHandle &, UInt32, AudioClip *)"))
        return kErrInvalidParam;
    Result result = kOK;
    SoundHandle::Instance* instance = CreateInstance(nameOrData, mode, clip, 0, 0, exInfo, result);
    if (instance == nullptr)
    {
        handle = SoundHandle();
        return result;
    }
    // The created sound is played directly, with no sub-sound taken from it, so it moves out of
    // the container's place and counts as loaded at once.
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return kOK;
}

SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags, int32_t subSoundIndex,
    SoundHandle::LoadState state)
{
    // A blocking open has finished by now, so the sub-sound is taken here and the sound enters
    // m_Loaded without passing through UpdateLoadState.
    if (state == SoundHandle::kLoadStateLoadingContainer && !(instance->m_Mode & kModeNonBlocking))
    {
        if (AudioKit::Sound* sub = TakeSubSound(instance->m_FSB, subSoundIndex < 0 ? 0 : subSoundIndex))
            instance->m_Sound = sub;
        else
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        state = SoundHandle::kLoadStateLoaded;
    }
    instance->m_Flags = flags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    if (instance->m_Sound != nullptr)
        AUDIO_KIT_CHECK(instance->m_Sound->setUserData(&instance->m_UserData), "instance->m_Sound->setUserData(&instance->m_UserData)");
    (state == SoundHandle::kLoadStateLoaded ? m_Loaded : m_Loading).push_back(instance);
    // Clips of compression format 7 carry an encoder delay of 2112 samples before their audio.
    AudioKit::Sound* sound = instance->m_Sound != nullptr ? instance->m_Sound : instance->m_FSB;
    AudioClip* clip = instance->GetClip();
    if (sound != nullptr && clip != nullptr && clip->GetCompressionFormat() == 7)
    {
        // The clip's length follows the delay: 2 seconds at 44100 Hz end at 2112 + 88200 = 90312.
        const uint32_t end = static_cast<uint32_t>(2112.0f + clip->GetLength() * static_cast<float>(clip->GetFrequency()));
        AUDIO_KIT_CHECK(sound->setLoopPoints(2112, AudioKit::kTimeUnitPCM, end, AudioKit::kTimeUnitPCM),
            "sound->setLoopPoints(2112, FMOD_TIMEUNIT_PCM, loopEnd, FMOD_TIMEUNIT_PCM)");
    }
    return SoundHandle(instance->m_WeakData);
}

// Queues the sound, and Update destroys it. The flag makes a second call do nothing and keeps
// GetHandle and CreateChannel from using the sound again.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    if (instance->m_Disposed)
        return;
    Unlink(instance);
    m_Disposal.push_back(instance);
    instance->m_Disposed = true;
}

void SoundManager::Unlink(SoundHandle::Instance* instance)
{
    Erase(m_Loading, instance);
    Erase(m_Loaded, instance);
    Erase(m_Disposal, instance);
}

void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    Unlink(instance);
    DeleteObjectWithLabel(instance, kMemAudio);
}

void SoundManager::UpdateChannels()
{
    for (SoundChannelInstance* channel : std::vector<SoundChannelInstance*>(m_Channels))
        channel->Update();
}

void SoundManager::Update()
{
    if (!CheckSoundMainThread("void SoundManager::Update()"))
        return;
    UpdateChannels();
    // The loops walk copies of the lists, since a sound can change list inside them.
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_Loading))
    {
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        {
            instance->StartPendingChannels();
            Erase(m_Loading, instance);
            m_Loaded.push_back(instance);
        }
        else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
            DisposeSound(instance);
    }
    // Channels deferred on loaded sounds are retried too, so none waits for good.
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_Loaded))
    {
        if (!instance->m_Pending.empty())
            instance->StartPendingChannels();
    }
    for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(m_Disposal))
    {
        // A queued sound that is still loading is moved along instead and goes in a later round,
        // once loaded or failed.
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded || instance->m_LoadState == SoundHandle::kLoadStateFailed)
            DestroyInstance(instance);
        else
            instance->UpdateLoadState();
    }
}

void SoundManager::FlushDisposedSounds()
{
    if (!CheckSoundMainThread("void SoundManager::FlushDisposedSounds()"))
        return;
    // Blocks the main thread until the queue is empty or the rounds run out. The kit's own update
    // is called here too, as the caller's loop stands still in the meantime.
    for (int32_t round = 0; !m_Disposal.empty(); ++round)
    {
        Update();
        m_System->update();
        if (m_Disposal.empty())
            return;
        if (round == kFlushRounds)
        {
            LogString(core::string("Sounds still loading after five seconds stay queued for disposal."), 0, __FILE__, __LINE__, kLogModeError, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kFlushRoundMilliseconds));
    }
}

void SoundManager::AddChannel(SoundChannelInstance* channel)
{
    m_Channels.push_back(channel);
}

void SoundManager::RemoveChannel(SoundChannelInstance* channel)
{
    Erase(m_Channels, channel);
}

void SoundHandle::Instance::RemoveChannel(SoundChannelInstance* channel)
{
    Erase(m_Channels, channel);
    Erase(m_Pending, channel);
}

void SoundManager::RegisterModifiedClip(AudioClip& clip)
{
    ListElement& node = clip.GetModifiedClipNode();
    // Unlinked first, so registering a clip again moves it to the front and does not list it
    // twice.
    node.RemoveFromList();
    node.prev = &m_Clips;
    node.next = m_Clips.next;
    m_Clips.next->prev = &node;
    m_Clips.next = &node;
}

bool SoundManager::IsModifiedClip(AudioClip& clip) const
{
    for (const ListElement* element = m_Clips.next; element != &m_Clips; element = element->next)
    {
        if (element == &clip.GetModifiedClipNode())
            return true;
    }
    return false;
}

// Disposes both loading and loaded sounds of the clip, then waits in the flush, which can hold the
// main thread for five seconds or more. Channels on a sound are stopped as it is destroyed.
void SoundManager::UnloadClip(AudioClip& clip)
{
    for (std::vector<SoundHandle::Instance*>* list : { &m_Loading, &m_Loaded })
    {
        for (SoundHandle::Instance* instance : std::vector<SoundHandle::Instance*>(*list))
        {
            // A sound whose clip is gone is known by its resource.
            AudioClip* owner = instance->GetClip();
            if (owner == &clip || (owner == nullptr && clip.HasResourceData() && instance->m_Resource == clip.GetResource()))
                DisposeSound(instance);
        }
    }
    FlushDisposedSounds();
    clip.GetModifiedClipNode().RemoveFromList();
}

void SoundManager::OnExitPlayModeStatic()
{
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    ListElement& clips = manager->m_Clips;
    for (ListElement* element = clips.next; element != &clips;)
    {
        // Saved before the body, which may unlink the element.
        ListElement* next = element->next;
        AudioClip* clip = static_cast<AudioClipListNode*>(element)->clip;
        // Clips that preload leave the list and, if persistent, are read from disk again; the
        // others are told to unload their audio data.
        if (clip->GetPreloadAudioData())
        {
            element->RemoveFromList();
            PersistentManager* persistent = GetPersistentManagerPtr();
            if (clip->IsPersistent() && persistent != nullptr)
                persistent->ReloadFromDisk(clip);
        }
        else
            clip->UnloadAudioData();
        element = next;
    }
}

void SoundManager::OnBeforeDomainUnloadStatic()
{
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    // Walks the live list and not a copy, so OnBeforeDomainUnload must not add or dispose loaded
    // sounds. Sounds still loading are passed over.
    for (SoundHandle::Instance* instance : manager->m_Loaded)
    {
        if (AudioClip* clip = instance->GetClip())
            clip->OnBeforeDomainUnload();
    }
}
