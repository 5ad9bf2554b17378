#pragma once

// Builds mixer assets for the data builder: a mixer's constant from a plain description, and
// the mixer, group and snapshot objects that carry it (written like any other object).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"

class AudioMixer;
class AudioMixerGroup;
class AudioMixerSnapshot;
class RuntimeBaseAllocator;
struct AudioMixerConstant;

// Parameter slots are named "<group>.volume", "<group>.pitch", "effect<n>.wet" and
// "effect<n>.<parameter index>"; every slot starts at its default in each snapshot.
struct MixerGroupDescription
{
    std::string name;
    int32_t parent = -1;                // -1 for the master (the first group)
    float volume = 0.0f;                // decibels
    float pitch = 1.0f;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;
};

struct MixerEffectDescription
{
    int32_t type = 0;                   // as stored: -5 duck ... 1-999 kit units, 1000+ plug-ins
    uint32_t group = 0;
    int32_t sendTarget = -1;            // sends: the receiving effect
    bool hasWetLevel = false;
    float wetLevel = 0.0f;              // decibels
    std::vector<float> parameters;      // defaults of the effect's parameters
    bool bypass = false;
};

struct MixerSnapshotDescription
{
    std::string name;
    std::vector<std::pair<std::string, float> > values;      // slot name, value
    std::vector<std::pair<std::string, uint32_t> > curves;   // slot name, transition curve
};

struct AudioMixerDescription
{
    std::string name;
    std::vector<MixerGroupDescription> groups;
    std::vector<MixerEffectDescription> effects;
    std::vector<MixerSnapshotDescription> snapshots;
    std::vector<std::pair<std::string, std::string> > exposed;   // exposed name, slot name
    std::vector<std::string> pluginNames;                        // entry n names type 1000 + n
    int32_t startSnapshot = 0;
    bool enableSuspend = false;
    float suspendThreshold = -80.0f;
};

// The constant through allocator; unknown slot names are ignored.
AudioMixerConstant* BuildAudioMixerConstant(const AudioMixerDescription& description, RuntimeBaseAllocator& allocator);
// The value slot of a name, or -1.
int32_t FindMixerSlot(const AudioMixerDescription& description, const std::string& slot);

// The objects of one mixer asset, made at run time with their GUIDs from the constant; bind,
// when given, hands out the instance id of each in turn (mixer, groups, snapshots), so that a
// file's writer can keep them under its local ids.
struct AudioMixerObjects
{
    AudioMixer* mixer = nullptr;
    std::vector<AudioMixerGroup*> groups;
    std::vector<AudioMixerSnapshot*> snapshots;

    void Destroy();
};

AudioMixerObjects CreateAudioMixerObjects(const AudioMixerDescription& description, const std::function<InstanceID()>& bind = {});
