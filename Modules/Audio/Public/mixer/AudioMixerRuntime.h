#pragma once

// The live form of one mixer: a kit channel group per mixer group, the effect units on them, a
// fader unit per group, and the parameter arrays that each update moves toward the target
// snapshot and pushes into the kit where they changed. Built from the mixer's constant, which it
// never changes; everything is allocated through the mixer's heap allocator. Main thread only;
// the units run on the kit's mixer thread.

#include <cstdint>

struct AudioMixerConstant;
struct GUID;
struct MixerEffectState;
struct MixerFaderState;
class RuntimeBaseAllocator;
namespace AudioKit
{
class ChannelGroup;
class DSP;
class System;
}

struct AudioMixerRuntime
{
    const AudioMixerConstant* constant;
    uint32_t groupCount;
    uint32_t effectCount;
    uint32_t exposedCount;
    AudioKit::ChannelGroup** groupChannels;   // group 0 is the master
    AudioKit::DSP** groupFaders;              // the "VUFader" of each group, or null
    MixerFaderState* embeddedFaders;          // states of "EmbeddedFader" effects, per group
    MixerFaderState* faders;                  // states of the "VUFader" units, per group
    MixerEffectState* effects;                // per effect constant
    uint32_t valueCount;
    float* startValues;                       // at the start of the current transition
    float* currentValues;                     // computed by the last update
    float* appliedValues;                     // pushed to the kit by the last update
    uint8_t* changed;
    float* overrides;                         // per exposed parameter; minus infinity for none
    float transitionPosition;                 // 0 at the start, 1 when complete
    float transitionTime;                     // seconds; 0 or less completes at the next update
    int32_t targetSnapshot;
    uint8_t* groupMuted;
    AudioKit::ChannelGroup* muteGroup;        // muted; receives the sources of muted groups
    float* sideChainBuffers;
    int32_t sampleRate;

    // Null when the constant does not hold a group and a snapshot.
    static AudioMixerRuntime* Create(const AudioMixerConstant& constant, AudioKit::System* system, RuntimeBaseAllocator& allocator,
        int32_t startSnapshot, bool enableSuspend);
    static void Destroy(AudioMixerRuntime* runtime, AudioKit::System* system, RuntimeBaseAllocator& allocator);
    // Moves the values by deltaTime seconds and pushes what changed; suspends when idle below
    // threshold (a mean square; 0 never suspends).
    static void Update(AudioMixerRuntime& runtime, AudioKit::System* system, float deltaTime, float threshold);
    static void TransitionToSnapshot(AudioMixerRuntime& runtime, int32_t snapshot, float time);
    static void SetSuspended(AudioMixerRuntime& runtime, bool suspend);
    static void SetGroupMute(AudioMixerRuntime& runtime, uint32_t group, bool muted);
    static void RefreshBypass(AudioMixerRuntime& runtime);
    static void AttachMaster(AudioMixerRuntime& runtime, AudioKit::ChannelGroup* destination);
    // True when a channel of group, or of a group below it, is playing.
    static bool AnyChannelPlaying(AudioKit::ChannelGroup* group);

    // The channel group on which what targets the group must play ("MuteGroup" while it is
    // muted), or null for an unknown GUID.
    AudioKit::ChannelGroup* FindGroupChannel(const GUID& guid) const;
    void SetOverride(int32_t exposed, float value) { overrides[exposed] = value; }
    void ClearOverride(int32_t exposed);
    // The override, else the current value of the parameter.
    float GetExposedValue(int32_t exposed) const;
    bool IsSuspended() const;
};
