/*
 * Moves a mixer's constant between its stored form and memory, frees it, checks it and answers
 * look-ups in it. The Transfer templates handle each array together with its count, and the
 * allocator that supplied the arrays must be passed again for the release.
 * IsAudioMixerConstantValid has to pass before links between groups, effects, snapshots and value
 * slots are followed, because the Transfer methods do not compare them with the counts. The
 * look-ups are linear scans by GUID or name hash and return positions that also index the paired
 * arrays.
 */
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"

#include <cstring>

#include "Runtime/Animation/Blobs/BlobStreamTransfer.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Utilities/Crc32.h"

// Three four-byte values and three bools take 15 bytes, which Align rounds up to the 16 of
// kMinimumStoredSize. Binary reads depend on the order of these calls and converting reads on the
// names, so changing either changes the stored layout.
template<class TransferFunction>
void GroupConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(parentConstantIndex, "parentConstantIndex");
    transfer.Transfer(volumeIndex, "volumeIndex");
    transfer.Transfer(pitchIndex, "pitchIndex");
    transfer.Transfer(mute, "mute");
    transfer.Transfer(solo, "solo");
    transfer.Transfer(bypassEffects, "bypassEffects");
    transfer.Align();
}

// Five four-byte values, the bypass flag padded to four and the parameter count make 28 bytes, the
// kMinimumStoredSize of an effect without parameters. When a converting read finds no
// prevEffectIndex, the field keeps its default of kMixerNoIndex and does not become a link to
// effect 0.
template<class TransferFunction>
void EffectConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(type, "type");
    transfer.Transfer(groupConstantIndex, "groupConstantIndex");
    transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
    transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
    transfer.Transfer(prevEffectIndex, "prevEffectIndex");
    transfer.Transfer(bypass, "bypass");
    transfer.Align();
    TransferStoredArray<uint32_t>(transfer, parameterCount, parameterIndices, "parameterIndices", 0, 0u);
}

// The name hash and three array counts give the minimum of 16 bytes. defaultCurve is left out, so
// it still holds its initial 0 after a read.
template<class TransferFunction>
void SnapshotConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(nameHash, "nameHash");
    TransferStoredArray<float>(transfer, valueCount, values, "values", 0, 0.0f);
    TransferStoredArray<uint32_t>(transfer, transitionTypeCount, transitionTypes, "transitionTypes", 0, 0u);
    TransferStoredArray<uint32_t>(transfer, transitionIndexCount, transitionIndices, "transitionIndices", 0, 0u);
}

// Paired arrays such as groups and groupGUIDs each carry their own count, and nothing here makes
// the two agree; IsAudioMixerConstantValid compares them afterwards.
template<class TransferFunction>
void AudioMixerConstant::Transfer(TransferFunction& transfer)
{
    const GUID noGUID {};
    TransferStoredArray<GroupConstant>(transfer, groupCount, groups, "groups", 0, GroupConstant());
    TransferStoredArray<GUID>(transfer, groupGUIDCount, groupGUIDs, "groupGUIDs", 0, noGUID);
    TransferStoredArray<EffectConstant>(transfer, effectCount, effects, "effects", 0, EffectConstant());
    TransferStoredArray<GUID>(transfer, effectGUIDCount, effectGUIDs, "effectGUIDs", 0, noGUID);
    transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
    TransferStoredArray<SnapshotConstant>(transfer, snapshotCount, snapshots, "snapshots", 0, SnapshotConstant());
    TransferStoredArray<GUID>(transfer, snapshotGUIDCount, snapshotGUIDs, "snapshotGUIDs", 0, noGUID);
    // The final true pads the characters to a multiple of four, so five bytes of names occupy
    // eight and the next count stays aligned.
    TransferStoredArray<char>(transfer, groupNameBufferSize, groupNameBuffer, "groupNameBuffer", 0, '\0', true);
    TransferStoredArray<char>(transfer, snapshotNameBufferSize, snapshotNameBuffer, "snapshotNameBuffer", 0, '\0', true);
    TransferStoredArray<char>(transfer, pluginEffectNameBufferSize, pluginEffectNameBuffer, "pluginEffectNameBuffer", 0, '\0', true);
    TransferStoredArray<uint32_t>(transfer, exposedParameterCount, exposedParameterNames, "exposedParameterNames", 0, 0u);
    TransferStoredArray<uint32_t>(transfer, exposedParameterIndexCount, exposedParameterIndices, "exposedParameterIndices", 0, 0u);
}

// The Transfer bodies are templates defined in this source file, so the versions other files link
// against have to be instantiated here.
VOREL_INSTANTIATE_TRANSFERS(AudioMixerConstant);

// Reads up to the terminator, so name must not be null; an empty name is fine and hashes to 0.
// Snapshots and exposed parameters are found by this number alone, so a different hash would stop
// stored names from being found.
uint32_t MixerNameHash(const char* name)
{
    return Crc32End(Crc32Update(Crc32Begin(), name, std::strlen(name)));
}

AudioMixerConstant* CreateAudioMixerConstant(RuntimeBaseAllocator& allocator)
{
    return NewRuntimeRecord<AudioMixerConstant>(allocator, 8);
}

namespace
{
// Clears the offset after freeing, so the record does not keep pointing at released memory. Only
// the block itself is freed: arrays owned by its elements must go first.
template<class T>
void FreeArray(OffsetPtr<T>& array, RuntimeBaseAllocator& allocator)
{
    allocator.Deallocate(array.Get());
    array.Set(nullptr);
}
}

// Works from the inside out, because the arrays of an effect or snapshot can only be reached
// through its record. effectCount and snapshotCount steer the loops and must still be the
// allocated counts; a smaller value would leak the inner arrays of the records left out.
void DestroyAudioMixerConstant(AudioMixerConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    FreeArray(constant->groups, allocator);
    for (uint32_t i = 0; i < constant->effectCount; ++i)
        FreeArray(constant->effects[i].parameterIndices, allocator);
    FreeArray(constant->effects, allocator);
    FreeArray(constant->effectGUIDs, allocator);
    FreeArray(constant->groupGUIDs, allocator);
    for (uint32_t i = 0; i < constant->snapshotCount; ++i)
    {
        SnapshotConstant& snapshot = constant->snapshots[i];
        FreeArray(snapshot.values, allocator);
        FreeArray(snapshot.transitionTypes, allocator);
        FreeArray(snapshot.transitionIndices, allocator);
    }
    FreeArray(constant->snapshots, allocator);
    FreeArray(constant->snapshotGUIDs, allocator);
    FreeArray(constant->groupNameBuffer, allocator);
    FreeArray(constant->snapshotNameBuffer, allocator);
    FreeArray(constant->pluginEffectNameBuffer, allocator);
    FreeArray(constant->exposedParameterNames, allocator);
    FreeArray(constant->exposedParameterIndices, allocator);
    allocator.Deallocate(constant);
}

namespace
{
// Counts terminators, so "Master" and "Music", each ended by 0, give 2, while a last name without
// its 0 is not counted. With size 0 the buffer is not touched and may be null.
uint32_t CountNames(const char* buffer, uint32_t size)
{
    uint32_t names = 0;
    for (uint32_t i = 0; i < size; ++i)
        names += buffer[i] == 0 ? 1 : 0;
    return names;
}

bool InRangeOrNone(uint32_t index, uint32_t count)
{
    return index == kMixerNoIndex || index < count;
}

bool GroupsValid(const AudioMixerConstant& constant, uint32_t valueCount)
{
    const uint32_t count = constant.groupCount;
    for (uint32_t i = 0; i < count; ++i)
    {
        const GroupConstant& group = constant.groups[i];
        if (group.volumeIndex >= valueCount || group.pitchIndex >= valueCount)
            return false;
        // Group 0 must have no parent and every other group must have one, which leaves exactly
        // one root.
        if ((i == 0) != (group.parentConstantIndex == -1))
            return false;
        // Every chain of parents must reach the master within count steps.
        int32_t parent = group.parentConstantIndex;
        uint32_t steps = 0;
        // A valid chain takes at most count - 1 steps, so going past count proves a cycle. With
        // two groups and group 1 as its own parent, the third step gives 3 > 2 and the constant is
        // refused. If the walk ends early at a later group that holds -1, that group fails the
        // root test on its own turn.
        while (parent != -1)
        {
            if (parent < 0 || static_cast<uint32_t>(parent) >= count || ++steps > count)
                return false;
            parent = constant.groups[parent].parentConstantIndex;
        }
    }
    return true;
}

// An effect must belong to a group, but its send target, previous effect and wet level may each be
// kMixerNoIndex.
bool EffectsValid(const AudioMixerConstant& constant, uint32_t valueCount)
{
    uint32_t slices = 0;
    for (uint32_t i = 0; i < constant.effectCount; ++i)
    {
        const EffectConstant& effect = constant.effects[i];
        if (effect.groupConstantIndex >= constant.groupCount || !InRangeOrNone(effect.sendTargetEffectIndex, constant.effectCount)
            || !InRangeOrNone(effect.prevEffectIndex, constant.effectCount) || !InRangeOrNone(effect.wetMixLevelIndex, valueCount))
            return false;
        for (uint32_t j = 0; j < effect.parameterCount; ++j)
        {
            if (effect.parameterIndices[j] >= valueCount)
                return false;
        }
        // Each duck volume or receive effect needs a side-chain buffer of its own: one of each
        // requires numSideChainBuffers to be at least 2. Spare buffers are accepted.
        slices += effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive ? 1 : 0;
    }
    return slices <= constant.numSideChainBuffers;
}

// Holds every snapshot to the same number of slots, so an index checked once fits all of them. The
// transition arrays are parallel, entry j giving a slot and its curve, hence the equal counts.
bool SnapshotsValid(const AudioMixerConstant& constant, uint32_t valueCount)
{
    for (uint32_t i = 0; i < constant.snapshotCount; ++i)
    {
        const SnapshotConstant& snapshot = constant.snapshots[i];
        if (snapshot.valueCount != valueCount || snapshot.transitionTypeCount != snapshot.transitionIndexCount)
            return false;
        for (uint32_t j = 0; j < snapshot.transitionIndexCount; ++j)
        {
            if (snapshot.transitionIndices[j] >= valueCount)
                return false;
        }
    }
    return true;
}
}

// The order matters: the count checks come first because snapshots[0] is read below and the
// helpers index arrays by these counts.
bool IsAudioMixerConstantValid(const AudioMixerConstant& constant)
{
    if (constant.groupCount == 0 || constant.snapshotCount == 0)
        return false;
    if (constant.groupGUIDCount != constant.groupCount || constant.effectGUIDCount != constant.effectCount
        || constant.snapshotGUIDCount != constant.snapshotCount || constant.exposedParameterIndexCount != constant.exposedParameterCount)
        return false;
    if (CountNames(constant.groupNameBuffer.Get(), constant.groupNameBufferSize) < constant.groupCount
        || CountNames(constant.snapshotNameBuffer.Get(), constant.snapshotNameBufferSize) < constant.snapshotCount)
        return false;
    const uint32_t valueCount = constant.snapshots[0].valueCount;
    for (uint32_t i = 0; i < constant.exposedParameterIndexCount; ++i)
    {
        if (constant.exposedParameterIndices[i] >= valueCount)
            return false;
    }
    return GroupsValid(constant, valueCount) && EffectsValid(constant, valueCount) && SnapshotsValid(constant, valueCount);
}

// With a valid constant the result also indexes groups, since both arrays then have the same
// length. The first match wins.
int32_t FindMixerGroupIndex(const AudioMixerConstant& constant, const GUID& guid)
{
    for (uint32_t i = 0; i < constant.groupGUIDCount; ++i)
    {
        if (constant.groupGUIDs[i] == guid)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Only hashes are compared, so if two snapshots share a name or a hash, the earlier one is
// returned.
int32_t FindMixerSnapshotIndex(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = MixerNameHash(name);
    for (uint32_t i = 0; i < constant.snapshotCount; ++i)
    {
        if (constant.snapshots[i].nameHash == hash)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The result is a position in the exposed list, not a value slot; the slot is
// exposedParameterIndices at that position.
int32_t FindMixerExposedIndex(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = MixerNameHash(name);
    for (uint32_t i = 0; i < constant.exposedParameterCount; ++i)
    {
        if (constant.exposedParameterNames[i] == hash)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Skips index terminators and returns a pointer into buffer, valid only as long as the buffer is.
// For "Master" and "Music", each ended by 0, the size is 13: index 1 stops at position 7, the M of
// "Music", and index 2 reaches 13 and gives "". With size 0 the position test fails first, so a
// null buffer is not searched.
const char* MixerNameAt(const char* buffer, uint32_t size, uint32_t index)
{
    uint32_t position = 0;
    for (uint32_t entry = 0; entry < index && position < size; ++position)
        entry += buffer[position] == 0 ? 1 : 0;
    // The entry must end inside the buffer.
    if (position >= size || std::memchr(buffer + position, 0, size - position) == nullptr)
        return "";
    return buffer + position;
}
