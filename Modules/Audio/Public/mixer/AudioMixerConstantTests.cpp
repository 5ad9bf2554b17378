/*
 * Tests the mixer constant in memory and in its stored form. ConstantOwner plays the mixer's part:
 * it passes its allocator as user data, transfers the constant and frees it at the end of the
 * scope. TwoGroupMixer describes a small valid mixer for the round-trip and validation tests,
 * while the Old records write bytes in a layout without prevEffectIndex. The round trips compare
 * the bytes of a second write with the first, so a stored value lost in reading shows up even
 * where no line checks it.
 */
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <zlib.h>

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Tools/DataBuilder/Audio/AudioMixerWriter.h"

namespace
{
// A constant and the allocator its arrays come from, as a mixer holds them.
struct ConstantOwner
{
    // Must stay declared before constant: members are initialised in declaration order, and the
    // constructor allocates the constant from it. It also outlives the destructor body, which
    // gives the memory back to it.
    anvora::memory::HeapAllocator allocator { kMemAudio };
    AudioMixerConstant* constant = nullptr;

    ConstantOwner() : constant(CreateAudioMixerConstant(allocator)) {}
    ~ConstantOwner() { DestroyAudioMixerConstant(constant, allocator); }
    // The replacement must come from this owner's allocator, because the destructor frees it
    // there. It must not be the constant already held, which is released first.
    void Replace(AudioMixerConstant* replacement)
    {
        DestroyAudioMixerConstant(constant, allocator);
        constant = replacement;
    }

    static const char* GetTypeString() { return "ConstantOwner"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Has to precede the transfer of the constant, since that call is what allocates the
        // arrays when reading.
        transfer.SetUserData(&allocator);
        transfer.Transfer(*constant, "m_MixerConstant");
    }
};

// An effect record of an older layout without "prevEffectIndex".
struct OldEffect
{
    // These values all differ from EffectConstant's defaults, so finding -3, 2 and true after the
    // read proves that they came from the stored bytes.
    int32_t type = -3;
    uint32_t groupConstantIndex = 0;
    uint32_t sendTargetEffectIndex = 1;
    uint32_t wetMixLevelIndex = 2;
    bool bypass = true;
    dynamic_array<uint32_t> parameterIndices { kMemTempAlloc };

    // Gives the current record's type name, so the type tree describes an EffectConstant that
    // merely lacks one field.
    static const char* GetTypeString() { return "EffectConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(type, "type");
        transfer.Transfer(groupConstantIndex, "groupConstantIndex");
        transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
        transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
        transfer.Transfer(bypass, "bypass");
        transfer.Align();
        transfer.Transfer(parameterIndices, "parameterIndices");
    }
};

// Stores the effects and nothing else, so the other fields of AudioMixerConstant are missing from
// both the bytes and the type tree.
struct OldConstant
{
    dynamic_array<OldEffect> effects { kMemTempAlloc };

    static const char* GetTypeString() { return "AudioMixerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(effects, "effects"); }
};

struct OldOwner
{
    OldConstant constant;

    static const char* GetTypeString() { return "ConstantOwner"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(constant, "m_MixerConstant"); }
};

// The tests rely on the positions here. Effect 0 is the duck on Music with seven parameters, which
// needs one side-chain buffer; effect 1 is the send on Master, aimed at effect 0. Night sets
// Music's volume to -10 and gives that slot curve 5, so its transition arrays hold one entry each,
// while Day lists no changes.
AudioMixerDescription TwoGroupMixer()
{
    AudioMixerDescription mixer;
    mixer.name = "Mix";
    mixer.groups = { { "Master", -1 }, { "Music", 0, -3.0f } };
    MixerEffectDescription duck;
    duck.type = kMixerEffectDuckVolume;
    duck.group = 1;
    duck.parameters = { -10.0f, 2.0f, 0.1f, 0.3f, 0.0f, 10.0f, 1.0f };
    MixerEffectDescription send;
    send.type = kMixerEffectSend;
    send.group = 0;
    send.sendTarget = 0;
    send.hasWetLevel = true;
    mixer.effects = { duck, send };
    mixer.snapshots = { { "Day", {}, {} }, { "Night", { { "Music.volume", -10.0f } }, { { "Music.volume", 5 } } } };
    mixer.exposed = { { "musicVolume", "Music.volume" } };
    return mixer;
}
}

// Empty arrays must come back with offset 0, which is null, and not as blocks of length zero.
TEST(AudioMixerConstant, AnEmptyConstantReadsAndWritesBackByteForByteWithNullOffsets)
{
    ConstantOwner source;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    ConstantOwner read;
    ASSERT_TRUE(ReadBinaryBytes(read, bytes));
    const AudioMixerConstant& c = *read.constant;
    for (int64_t offset : { c.groups.GetOffset(), c.groupGUIDs.GetOffset(), c.effects.GetOffset(), c.effectGUIDs.GetOffset(), c.snapshots.GetOffset(),
             c.snapshotGUIDs.GetOffset(), c.groupNameBuffer.GetOffset(), c.snapshotNameBuffer.GetOffset(), c.pluginEffectNameBuffer.GetOffset(),
             c.exposedParameterNames.GetOffset(), c.exposedParameterIndices.GetOffset() })
        EXPECT_EQ(0, offset);
    const dynamic_array<uint8_t> again = WriteBinaryBytes(read);
    ASSERT_EQ(bytes.size(), again.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), again.data(), bytes.size()));
}

// The type tree is built from the same layout as the bytes, so the converting read must end with
// the same constant as the plain binary read. Both go through the same checks, and both must
// reproduce the original bytes.
TEST(AudioMixerConstant, ABuiltConstantSurvivesEverySerializer)
{
    ConstantOwner source;
    source.Replace(BuildAudioMixerConstant(TwoGroupMixer(), source.allocator));
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    TypeTree tree;
    BuildTypeTree(source, tree);
    const std::function<bool(ConstantOwner&)> reads[] = {
        [&](ConstantOwner& target) { return ReadBinaryBytes(target, bytes); },
        [&](ConstantOwner& target) { return ReadConvertingBytes(target, bytes, tree); },
    };
    for (const auto& read : reads)
    {
        ConstantOwner target;
        ASSERT_TRUE(read(target));
        const AudioMixerConstant& c = *target.constant;
        ASSERT_EQ(2u, c.groupCount);
        EXPECT_EQ(0, c.groups[1].parentConstantIndex);
        ASSERT_EQ(2u, c.effectCount);
        EXPECT_EQ(7u, c.effects[0].parameterCount);
        EXPECT_EQ(0u, c.effects[1].sendTargetEffectIndex);
        EXPECT_EQ(1u, c.numSideChainBuffers);
        ASSERT_EQ(2u, c.snapshotCount);
        // Follows the path the indices are meant for: group 1 names its volume slot, and that slot
        // of snapshot 1 holds Night's -10.
        EXPECT_EQ(-10.0f, c.snapshots[1].values[c.groups[1].volumeIndex]);
        EXPECT_EQ(5u, c.snapshots[1].transitionTypes[0]);
        // This field is not in the stored bytes, so the 0 comes from the record's initialiser.
        EXPECT_EQ(0u, c.snapshots[1].defaultCurve);
        EXPECT_STREQ("Music", MixerNameAt(c.groupNameBuffer.Get(), c.groupNameBufferSize, 1));
        EXPECT_EQ(1, FindMixerSnapshotIndex(c, "Night"));
        EXPECT_EQ(0, FindMixerExposedIndex(c, "musicVolume"));
        EXPECT_EQ(1, FindMixerGroupIndex(c, c.groupGUIDs[1]));
        EXPECT_TRUE(IsAudioMixerConstantValid(c));
        const dynamic_array<uint8_t> again = WriteBinaryBytes(target);
        ASSERT_EQ(bytes.size(), again.size());
        EXPECT_EQ(0, std::memcmp(bytes.data(), again.data(), bytes.size()));
    }
}

// Writes one effect in the old layout and reads it through the old type tree into the current
// records. The absent link must end as kMixerNoIndex, since 0 would wrongly name the first effect
// as the previous one, while the fields after the gap must still arrive in their places.
TEST(AudioMixerConstant, AnEffectStoredWithoutPreviousEffectKeepsMinusOne)
{
    OldOwner old;
    old.constant.effects.resize_initialized(1);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    BuildTypeTree(old, tree);
    ConstantOwner target;
    ASSERT_TRUE(ReadConvertingBytes(target, bytes, tree));
    ASSERT_EQ(1u, target.constant->effectCount);
    const EffectConstant& effect = target.constant->effects[0];
    EXPECT_EQ(kMixerNoIndex, effect.prevEffectIndex);
    EXPECT_EQ(-3, effect.type);
    EXPECT_EQ(2u, effect.wetMixLevelIndex);
    EXPECT_TRUE(effect.bypass);
}

// Only the group name buffer differs from the empty constant, and its count is stored in both, so
// the growth in size is exactly the padded characters. A size of 4 adds no padding and 5 grows to
// 8.
TEST(AudioMixerConstant, NameBuffersArePaddedToFourBytes)
{
    const struct
    {
        uint32_t size;
        size_t padded;
    } cases[] = { { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 }, { 5, 8 } };
    ConstantOwner empty;
    const size_t emptySize = WriteBinaryBytes(empty).size();
    for (const auto& item : cases)
    {
        ConstantOwner owner;
        // Taken from the owner's allocator because the owner's destructor frees this buffer with
        // the constant.
        char* names = static_cast<char*>(owner.allocator.Allocate(item.size, 4));
        // No terminator is written: the buffer is only stored, and neither validation nor a name
        // look-up sees it.
        std::memset(names, 'a', item.size);
        owner.constant->groupNameBufferSize = item.size;
        owner.constant->groupNameBuffer.Set(names);
        EXPECT_EQ(emptySize + item.padded, WriteBinaryBytes(owner).size()) << item.size;
    }
}

// Compares with zlib itself instead of fixed numbers. The empty string covers a length of zero.
TEST(AudioMixerConstant, NameHashesEqualZlibsCrc32)
{
    for (const char* name : { "", "Master", "musicVolume", "Night", "a much longer exposed parameter name" })
        EXPECT_EQ(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(name), static_cast<uInt>(std::strlen(name)))), MixerNameHash(name)) << name;
}

// Each case damages one field of a fresh valid constant, so a refusal can come only from that
// change.
TEST(AudioMixerConstant, ValidationRejectsEveryIndexTheRuntimeWouldTrust)
{
    // The parent cases cover an index out of range, a group that is its own parent, a second root
    // and a master with a parent. An index equal to its count must fail too, as with group 2 of
    // two or the pitch slot set to valueCount. Cutting the group names to 3 bytes leaves "Mas"
    // without a terminator, so 0 names are counted where 2 are needed.
    const std::function<void(AudioMixerConstant&)> breaks[] = {
        [](AudioMixerConstant& c) { c.groupCount = 0; },
        [](AudioMixerConstant& c) { c.snapshotCount = 0; },
        [](AudioMixerConstant& c) { c.groups[1].volumeIndex = 1000; },
        [](AudioMixerConstant& c) { c.groups[1].pitchIndex = c.snapshots[0].valueCount; },
        [](AudioMixerConstant& c) { c.groups[1].parentConstantIndex = 7; },
        [](AudioMixerConstant& c) { c.groups[1].parentConstantIndex = 1; },
        [](AudioMixerConstant& c) { c.groups[1].parentConstantIndex = -1; },
        [](AudioMixerConstant& c) { c.groups[0].parentConstantIndex = 1; },
        [](AudioMixerConstant& c) { c.effects[0].groupConstantIndex = 2; },
        [](AudioMixerConstant& c) { c.effects[1].sendTargetEffectIndex = 2; },
        [](AudioMixerConstant& c) { c.effects[1].prevEffectIndex = 9; },
        [](AudioMixerConstant& c) { c.effects[1].wetMixLevelIndex = 500; },
        [](AudioMixerConstant& c) { c.effects[0].parameterIndices[3] = 500; },
        [](AudioMixerConstant& c) { c.numSideChainBuffers = 0; },
        [](AudioMixerConstant& c) { c.snapshots[1].valueCount -= 1; },
        [](AudioMixerConstant& c) { c.snapshots[1].transitionIndices[0] = 500; },
        [](AudioMixerConstant& c) { c.snapshots[1].transitionTypeCount = 0; },
        [](AudioMixerConstant& c) { c.exposedParameterIndices[0] = 500; },
        [](AudioMixerConstant& c) { c.exposedParameterIndexCount = 0; },
        [](AudioMixerConstant& c) { c.groupGUIDCount = 1; },
        [](AudioMixerConstant& c) { c.groupNameBufferSize = 3; },
        [](AudioMixerConstant& c) { c.snapshotNameBufferSize = 0; },
    };
    int index = 0;
    for (const auto& breakIt : breaks)
    {
        ConstantOwner owner;
        owner.Replace(BuildAudioMixerConstant(TwoGroupMixer(), owner.allocator));
        // Shows that the constant passes before the change; without this, a builder that produced
        // invalid constants would make every case succeed.
        ASSERT_TRUE(IsAudioMixerConstantValid(*owner.constant));
        // Saved before the change because the owner still has to free the constant. With
        // snapshotCount left at 0, the release would skip the value and transition arrays of both
        // snapshots.
        const uint32_t groups = owner.constant->groupCount;
        const uint32_t snapshots = owner.constant->snapshotCount;
        breakIt(*owner.constant);
        EXPECT_FALSE(IsAudioMixerConstantValid(*owner.constant)) << "case " << index++;
        // The counts the release walks must be the allocated ones.
        owner.constant->groupCount = groups;
        owner.constant->snapshotCount = snapshots;
    }
}
