#pragma once

#include <cstdint>

#include "Modules/Audio/Public/components/AudioBehaviour.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

class AudioClip;
class AudioCustomFilter;
class AudioMixer;
class AudioMixerGroup;
namespace AudioKit { class Channel; class ChannelGroup; class DSP; }

// What the per-frame update works out for the source's channels; pushed to every live channel.
struct SourceParameterCache
{
    Vector3f position;
    Vector3f velocity;
    float distance;                 // to the current listener; 0 without one
    Vector3f relativeVelocity;      // source velocity - listener velocity
    Vector3f listenerToSource;      // source position - listener position
    float spatialBlendLevel;        // 0..1
    float spread;                   // degrees, 0..360
    float stereoPan;                // -1..1
    float minDistance;
    float maxDistance;
    float reverbZoneMix;            // 0..1.1
    int32_t reverbRoomLevel;        // millibels
    float dopplerPitch;
    float dopplerLevel;
    Matrix4x4f sourceMatrix;
    Matrix4x4f listenerMatrix;
    int32_t outputChannelCount;
    float distanceAttenuation;      // 0..1
    float finalVolume;
    uint8_t mute;
    int32_t priority;
};

// Plays audio clips in the scene: a main channel, one-shots and channels hosted for other
// systems, all in a private pair of kit channel groups routed to a mixer group or to one of the
// audio manager's output groups. Main thread only.
class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
    // Version 4; fields in the order of the settings below (see Transfer).
    DECLARE_OBJECT_SERIALIZE()
public:
    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    explicit AudioSource(MemLabelId label);
    ~AudioSource() override;

    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CleanupBeforeDestroy() override;
    void Update() override;
    void FixedUpdate() override;

    // Playback. delay in seconds: 0 none, negative relative to now, positive a DSP time.
    void Play(double delay);
    void PlayOneShotHelper(AudioClip* clip, float volumeScale);
    void Stop(bool stopOneShots);
    bool GetIsPlaying() const;
    // Hosts a channel made by another system (a video's audio track) in this source's groups.
    void HostExternalChannel(const SoundChannel& channel);

    // Releases the source's channels, groups and effects (kit shutdown); it stays listed.
    void Cleanup();
    // Pauses or resumes the channels as the audio manager's pause state asks, shifting pending
    // start and end delays by the time spent paused.
    void ApplyPauseState();
    // The main channel's kit channel, or null.
    AudioKit::Channel* GetChannel() const;
    // The requested start time of a scheduled play (seconds; positive: DSP time, negative: from now).
    double GetScheduledTime() const { return m_ScheduledTime; }
    void SetScheduledTime(double time) { m_ScheduledTime = time; }
    // The audio manager has set the channel's DSP-clock start delay.
    void MarkStartScheduled() { m_StartScheduled = true; }
    ListNode& GetActiveNode() { return m_Node; }

    // Per-frame update.
    void TickChannels();
    void RefreshParameterCache();
    // Pushes the cache to one channel; answers whether the channel is virtual.
    bool ApplyCacheToChannel(const SoundChannel& channel);
    float ComputeDistanceAttenuation(float distance) const;
    const SourceParameterCache& GetParameterCache() const { return m_Cache; }

    // Settings.
    AudioClip* GetClip() const;
    void SetClip(AudioClip* clip);
    AudioMixerGroup* GetOutputAudioMixerGroup() const;
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetRolloffMode(int32_t mode) { m_RolloffMode = mode; }
    int32_t GetRolloffMode() const { return m_RolloffMode; }
    bool GetSpatializeInternal() const { return m_Spatialize; }
    void SetSpatialize(bool spatialize);
    void SetMute(bool mute) { m_Mute = mute; }
    void SetPriority(int32_t priority) { m_Priority = priority; }
    void SetDopplerLevel(float level) { m_DopplerLevel = level; }
    void SetMinDistance(float distance) { m_MinDistance = distance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetPan2D(float pan) { m_Pan2D = pan; }
    void SetBypassEffects(bool bypass) { m_BypassEffects = bypass; }
    void SetBypassListenerEffects(bool bypass) { m_BypassListenerEffects = bypass; }
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }
    AnimationCurve& GetCustomCurve(int32_t index);   // 0 roll-off, 1 pan level, 2 spread, 3 reverb mix


    // Groups and routing; public for the audio manager's resets and the tests.
    void EnsureChannelGroups();
    void RouteChannelGroups();
    // Hangs the script filters of the game object on the wet group, in component order.
    void RebuildEffectChain();
    AudioKit::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    AudioKit::ChannelGroup* GetWetGroup() const { return m_wetGroup; }
    AudioKit::ChannelGroup* GetOutputGroup() const;
    // Whether the output mixer group belongs to mixer.
    bool RoutesInto(const AudioMixer* mixer) const;
    const SoundChannel& GetMainChannel() const { return m_Channel; }
    size_t GetOneShotCount() const;
    // The channel of the index-th one-shot (oldest first); empty past the end.
    SoundChannel GetOneShotChannel(size_t index) const;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct OneShot;

    void ApplySettings();
    void ReleaseEverything();
    void DetachEffectsWhenIdle(bool force);
    void DetermineVelocityMode();
    void StartChannel(SoundChannel& channel);
    void ResetCurves();
    // Stored numbers that are not finite (fields and curve keys) take their defaults, with one
    // error naming them.
    void ReplaceNonFiniteSettings();
    // The quick pass of it: whether every stored number is finite (slopes: not NaN).
    bool AreStoredNumbersUsable() const;
    void ShiftDelays(uint64_t shift);
    bool IsActiveAndEnabled() const;
    void NotifyManagedPlay();
    bool PlayScriptFilter();

    // Settings.
    PPtr<AudioClip> m_audioClip;
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    bool m_SpatializePostEffects;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    int32_t m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    // Runtime state.
    AudioKit::ChannelGroup* m_dryGroup;     // null until first needed
    AudioKit::ChannelGroup* m_wetGroup;
    SoundChannel m_Channel;                 // empty while nothing plays
    ListElement m_OneShots;                 // OneShot records
    dynamic_array<SoundChannel> m_ExternalChannels;
    dynamic_array<SoundChannel> m_TickChannels;   // emptied, never freed, by every tick
    AudioKit::DSP* m_SpatializerDSP;        // null: no spatializer
    AudioCustomFilter* m_PlayedFilter;      // the script filter played in place of a clip; may be null
    bool m_ExemptFromListenerVolume;
    bool m_ExemptFromListenerPause;
    bool m_PendingPlayOnAwake;
    bool m_StartScheduled;
    bool m_EndScheduled;
    bool m_Paused;
    bool m_AllVirtual;
    bool m_Converted;                       // read from data of an older version
    int32_t m_VelocityUpdateMode;           // 0 undetermined, 1 fixed step, 2 per frame
    uint64_t m_PauseClock;                  // DSP clock when the channels became paused; 0 when not
    uint32_t m_StartSamplePosition;
    double m_ScheduledTime;
    ListNode m_Node;                        // the audio manager's active sources
    ListNode m_ScheduledNode;               // the audio manager's pending starts
    SourceParameterCache m_Cache;
};

// The reverb room level (millibels) of a reverb zone mix: above 1 a boost (a mix past 1.1, the
// most a zone mix reaches, counts as 1.1); 0 and below, NaN and infinities silence.
int32_t ComputeReverbRoomLevel(float reverbZoneMix);
// The pitch factor of the Doppler shift for a source at listenerToSource from the listener moving
// at relativeVelocity to it; blend is the spatial blend, level the source's Doppler level and
// factor the project's Doppler factor.
float ComputeDopplerPitch(const Vector3f& listenerToSource, const Vector3f& relativeVelocity, float blend, float level, float factor);

void RegisterAudioSourceType();
