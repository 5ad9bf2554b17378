#pragma once

// The stored, position-independent description of one mixer: groups, effects, snapshots, names
// and exposed parameters. Every mixer parameter is a slot of one flat float array; groups and
// effects name their slots by index, and each snapshot stores one complete array. The arrays are
// allocated through the owning mixer's heap allocator, which the mixer hands to the serializer
// (as its user data) before the constant is transferred.

#include <cstdint>

#include "Runtime/Animation/Blobs/OffsetPtr.h"
#include "Runtime/Utilities/GUID.h"

class RuntimeBaseAllocator;

const uint32_t kMixerNoIndex = 0xFFFFFFFFu;

struct GroupConstant
{
    int32_t parentConstantIndex = -1;   // -1 for the master (group 0)
    uint32_t volumeIndex = 0;           // value slot of the volume in decibels
    uint32_t pitchIndex = 0;            // value slot of the pitch factor
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;

    static constexpr uint64_t kMinimumStoredSize = 16;
    static const char* GetTypeString() { return "GroupConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Effect kinds below 1; 1-999 are kit unit types, 1000 and above plug-ins.
enum MixerEffectType : int32_t
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectEmbeddedFader = -2,
    kMixerEffectFirstPlugin = 1000,
};

struct EffectConstant
{
    int32_t type = -1;
    uint32_t groupConstantIndex = kMixerNoIndex;
    uint32_t sendTargetEffectIndex = kMixerNoIndex;   // sends: the receiving effect
    uint32_t wetMixLevelIndex = kMixerNoIndex;        // value slot of the wet or send level in decibels
    uint32_t prevEffectIndex = kMixerNoIndex;         // the previous effect of the group's chain
    bool bypass = false;
    uint32_t parameterCount = 0;
    OffsetPtr<uint32_t> parameterIndices;             // value slot of each parameter

    static constexpr uint64_t kMinimumStoredSize = 28;
    static const char* GetTypeString() { return "EffectConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SnapshotConstant
{
    uint32_t nameHash = 0;                            // CRC-32 of the snapshot's name
    uint32_t valueCount = 0;
    OffsetPtr<float> values;                          // one value per slot
    uint32_t transitionTypeCount = 0;
    OffsetPtr<uint32_t> transitionTypes;              // curve of each listed slot
    uint32_t transitionIndexCount = 0;
    OffsetPtr<uint32_t> transitionIndices;            // the slots with a curve of their own
    uint32_t defaultCurve = 0;                        // not stored: the first pass's curve, 0 (linear)

    static constexpr uint64_t kMinimumStoredSize = 16;
    static const char* GetTypeString() { return "SnapshotConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AudioMixerConstant
{
    uint32_t groupCount = 0;
    OffsetPtr<GroupConstant> groups;                  // group 0 is the master
    uint32_t groupGUIDCount = 0;
    OffsetPtr<GUID> groupGUIDs;
    uint32_t effectCount = 0;
    OffsetPtr<EffectConstant> effects;
    uint32_t effectGUIDCount = 0;
    OffsetPtr<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    uint32_t snapshotCount = 0;
    OffsetPtr<SnapshotConstant> snapshots;
    uint32_t snapshotGUIDCount = 0;
    OffsetPtr<GUID> snapshotGUIDs;
    uint32_t groupNameBufferSize = 0;
    OffsetPtr<char> groupNameBuffer;                  // names in group order, each ended by 0
    uint32_t snapshotNameBufferSize = 0;
    OffsetPtr<char> snapshotNameBuffer;
    uint32_t pluginEffectNameBufferSize = 0;
    OffsetPtr<char> pluginEffectNameBuffer;           // entry n names effect type 1000 + n
    uint32_t exposedParameterCount = 0;
    OffsetPtr<uint32_t> exposedParameterNames;        // CRC-32 of each exposed name
    uint32_t exposedParameterIndexCount = 0;
    OffsetPtr<uint32_t> exposedParameterIndices;      // value slot of each exposed parameter

    static const char* GetTypeString() { return "AudioMixerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The CRC-32 by which mixer names are stored (zlib's, over the bytes without the terminator).
uint32_t MixerNameHash(const char* name);

// An empty constant from allocator, or null.
AudioMixerConstant* CreateAudioMixerConstant(RuntimeBaseAllocator& allocator);
// Frees every array and the record; null does nothing.
void DestroyAudioMixerConstant(AudioMixerConstant* constant, RuntimeBaseAllocator& allocator);

// True when the runtime may trust every index of the constant: at least one group and one
// snapshot, equal counts where arrays pair up, equal value counts, value slots below the value
// count, group, parent, effect, send and previous-effect indices in range, parents leading to the
// master without a cycle, a name for every group and snapshot, enough side-chain buffers.
bool IsAudioMixerConstantValid(const AudioMixerConstant& constant);

// Look-ups; -1 when absent.
int32_t FindMixerGroupIndex(const AudioMixerConstant& constant, const GUID& guid);
int32_t FindMixerSnapshotIndex(const AudioMixerConstant& constant, const char* name);
int32_t FindMixerExposedIndex(const AudioMixerConstant& constant, const char* name);
// Entry index of a zero-separated name buffer, or "" past its end.
const char* MixerNameAt(const char* buffer, uint32_t size, uint32_t index);
