#pragma once

#include <cstdint>

#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/WeakPtrSharedData.h"

class SoundChannelInstance;

// A counted weak reference to a channel instance; reads empty once the instance is gone.
class SoundChannel
{
public:
    typedef WeakPtr<SoundChannelInstance>::SharedData SharedData;

    SoundChannel() : m_Data(nullptr) {}
    explicit SoundChannel(SharedData* data);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    static SoundChannel Create(const SoundHandle& handle, bool paused);

    // The instance while it lives; null once destroyed or off the main thread (logged).
    SoundChannelInstance* operator->() const;
    bool IsValid() const;

private:
    SharedData* m_Data;  // may be null
};

// The settings given while there is no kit channel; applied in one go when it arrives.
struct ChannelParameterBuffer
{
    enum : uint32_t
    {
        kPosition3D = 1u << 0,
        kVelocity3D = 1u << 1,
        kMinMaxDistance = 1u << 2,
        kPanLevel = 1u << 3,
        kSpread = 1u << 4,
        kGroup = 1u << 5,
        kDelayFirst = 1u << 6,              // one flag per delay type, kDelayFirst << type
        kPositionPCM = 1u << 10,
        kPan = 1u << 11,
        kPriority = 1u << 12,
        kReverb = 1u << 13,
        kMute = 1u << 14,
        kLoop = 1u << 15,
    };

    AudioKit::Vector position {};
    AudioKit::Vector velocity {};
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float panLevel = 0.0f;
    float spread = 0.0f;
    AudioKit::ChannelGroup* group = nullptr;
    uint32_t delayHigh[AudioKit::kDelayTypeCount] {};
    uint32_t delayLow[AudioKit::kDelayTypeCount] {};
    uint32_t positionPCM = 0;
    float pan = 0.0f;
    int32_t priority = 0;
    AudioKit::ReverbChannelProperties reverb {};
    bool mute = false;
    bool loop = false;
    uint32_t dirty = 0;
    bool pending = false;
};

// The engine's wrapper of one kit channel. It exists before the kit channel does: settings are
// buffered until the channel arrives. It destroys itself when the kit reports its channel ended.
// Main thread only: every operation off the main thread is logged and refused.
class SoundChannelInstance
{
public:
    SoundChannelInstance(const SoundHandle& sound, bool paused);
    virtual ~SoundChannelInstance();

    void SetFMODChannel(AudioKit::Channel* channel);
    AudioKit::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();

    AudioKit::Result set3DAttributes(const AudioKit::Vector* position, const AudioKit::Vector* velocity);
    AudioKit::Result set3DMinMaxDistance(float minDistance, float maxDistance);
    AudioKit::Result set3DPanLevel(float level);
    AudioKit::Result set3DSpread(float spread);
    AudioKit::Result setChannelGroup(AudioKit::ChannelGroup* group);
    AudioKit::Result setDelay(AudioKit::DelayType type, uint32_t high, uint32_t low);
    AudioKit::Result setMute(bool mute);
    AudioKit::Result setPan(float pan);
    AudioKit::Result setPriority(int32_t priority);
    AudioKit::Result setReverbProperties(const AudioKit::ReverbChannelProperties* properties);
    AudioKit::Result SetPositionPCM(uint32_t position);
    AudioKit::Result SetLoop(bool loop);

    AudioKit::Result getDelay(AudioKit::DelayType type, uint32_t* high, uint32_t* low) const;
    AudioKit::Result getReverbProperties(AudioKit::ReverbChannelProperties* properties) const;
    bool isPlaying() const;
    bool isVirtual() const;

    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void Stop();
    void Update();

    static AudioKit::Result FMODChannelCallback(AudioKit::Channel* channel, AudioKit::ChannelCallbackType type, void* data1, void* data2);

    const SoundHandle& GetSound() const { return m_Sound; }
    SoundChannel::SharedData* GetWeakData() const { return m_WeakData; }

    // Set by owners, then applied with the matching Update operation.
    float m_OwnerVolume;
    float m_OneShotVolumeScale;
    float m_DistanceVolume;
    float m_Pitch;
    float m_DopplerPitch;
    bool m_Paused;
    uint32_t m_Flags;                     // bit 0 applies the one-shot scale; bit 1 owner has a spatializer

private:
    ChannelParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    AudioKit::Channel* m_FMODChannel;     // null until attached
    SoundHandle m_Sound;
    float m_BaseFrequency;
    AudioKit::DSP* m_AmbisonicDecoder;    // may be null
    SoundChannel::SharedData* m_WeakData;
};
