#pragma once

#include <cstdint>
#include <vector>

#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Containers/CoreString.h"

class AudioClip;
class SoundChannelInstance;

// Where a sound's data lies: a file, and the byte range of the sound in it.
struct StreamedResource
{
    core::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const StreamedResource& other) const
    {
        return m_Offset == other.m_Offset && m_Size == other.m_Size && m_Source == other.m_Source;
    }

    static const char* GetTypeString() { return "StreamedResource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
};

// The record given to kit sounds and channels as their user pointer; tag is the CRC-32 of typeText
// so that callbacks accept only records of their own kind.
struct SoundUserDataGeneric
{
    uint32_t tag;
    void* owner;
    const char* typeText;
};

uint32_t GetSoundInstanceUserDataTag();
uint32_t GetChannelInstanceUserDataTag();

// Reports a call made off the main thread and answers false; the call must then do nothing.
bool CheckSoundMainThread(const char* signature);

enum : uint32_t
{
    kSoundFlagChannelPerInstance = 1u << 0,  // the sound plays on one channel at a time (a stream)
};

// One kit sound and everything playing or waiting to play it.
class SoundHandle::Instance
{
public:
    Instance(uint32_t mode, AudioClip* clip);
    ~Instance();

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void Dispose();
    void StopChannels();
    void ReleaseIfNotReferenced();
    void UpdateLoadState();
    // Starts the pending channels on a loaded sound; answers false while any stays pending.
    void StartPendingChannels();
    AudioClip* GetClip() const;
    void RemoveChannel(SoundChannelInstance* channel);

    SoundUserDataGeneric m_UserData;
    int32_t m_SubSoundIndex;
    std::vector<SoundChannelInstance*> m_Channels;
    std::vector<SoundChannelInstance*> m_Pending;
    AudioKit::Sound* m_FSB;                 // the container while its sub-sound is not taken
    AudioKit::Sound* m_Sound;               // the sound that plays
    LoadState m_LoadState;
    uint32_t m_Mode;
    int32_t m_ClipID;                       // 0 when none; the clip may be gone
    uint32_t m_Flags;
    StreamedResource m_Resource;
    Instance* m_PreviousSibling;            // ring of instances of one resource
    Instance* m_NextSibling;
    bool m_Disposed;
    SharedData* m_WeakData;                 // target is this instance while it lives
};

// Owns every kit sound that clips play: shares sounds among clips, drives their asynchronous loads,
// starts channels requested before their sound was ready, and releases sounds from a disposal queue
// once the kit no longer holds them. Main thread only.
class SoundManager
{
public:
    explicit SoundManager(AudioKit::System* system);
    ~SoundManager();

    AudioKit::System* GetSystem() const { return m_System; }

    SoundHandle GetHandle(const StreamedResource& resource, int32_t subSoundIndex, uint32_t mode, uint32_t flags, AudioClip* clip, bool unique);
    AudioKit::Result CreateSoundInternal(const char* nameOrData, uint32_t mode, AudioKit::CreateSoundExInfo* exInfo, SoundHandle& handle,
        uint32_t flags, AudioClip* clip);
    // Creates a kit sound for the resource range into a new instance that no list holds yet; the
    // caller integrates it (IntegrateFMODSound) or deletes it. Needs no main thread, so a clip can
    // open its sound on the loading thread. Null, with the error logged, when the kit refuses.
    SoundHandle::Instance* CreateInstance(const char* name, uint32_t mode, AudioClip* clip, uint64_t length, uint64_t offset,
        AudioKit::CreateSoundExInfo* exInfo, AudioKit::Result& result);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags, int32_t subSoundIndex,
        SoundHandle::LoadState state);
    void DisposeSound(SoundHandle::Instance* instance);
    void Update();
    void UpdateChannels();
    // Updates until the disposal queue is empty; gives up with an error after five seconds.
    void FlushDisposedSounds();

    void AddChannel(SoundChannelInstance* channel);
    void RemoveChannel(SoundChannelInstance* channel);

    // Links the clip at the front of the modified-clip list, first unlinking it.
    void RegisterModifiedClip(AudioClip& clip);
    // Disposes every sound of the clip, flushes the disposal queue and unlinks the clip.
    void UnloadClip(AudioClip& clip);
    // Leaving play mode: clips that preload are reloaded from disk, the others drop their data.
    static void OnExitPlayModeStatic();
    static void OnBeforeDomainUnloadStatic();
    bool IsModifiedClip(AudioClip& clip) const;

    const std::vector<SoundHandle::Instance*>& GetLoading() const { return m_Loading; }
    const std::vector<SoundHandle::Instance*>& GetLoaded() const { return m_Loaded; }
    const std::vector<SoundHandle::Instance*>& GetDisposalQueue() const { return m_Disposal; }
    size_t GetChannelCount() const { return m_Channels.size(); }

private:
    void Unlink(SoundHandle::Instance* instance);
    void DestroyInstance(SoundHandle::Instance* instance);

    AudioKit::System* m_System;
    std::vector<SoundChannelInstance*> m_Channels;
    std::vector<SoundHandle::Instance*> m_Loading;
    std::vector<SoundHandle::Instance*> m_Loaded;
    std::vector<SoundHandle::Instance*> m_Disposal;
    ListElement m_Clips;   // AudioClipListNode entries, most recently registered first
};

// The running manager's sound manager, or null.
SoundManager* GetSoundManager();
