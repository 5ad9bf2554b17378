/*
 * Checks the mixer as its users meet it: exposed parameters, snapshot changes, routing between
 * mixers, solo, release, serialization, and finally the sound itself. The cases build mixers from
 * small descriptions and drive them through the mixer, group and snapshot objects. A mixer builds
 * its runtime when first needed or on PrepareRuntime, and changes reach the faders only with
 * Update, so most checks follow that order. The last case also pumps blocks of audio and compares
 * peaks with an undisturbed reference.
 */
#include "Modules/Audio/Public/mixer/AudioMixer.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/mixer/AudioMixerTestFixture.h"
#include "Modules/Audio/Public/mixer/MixerBuiltinEffects.h"
#include "Modules/Audio/Public/mixer/MixerFastMath.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializedData/TypeIDRemapTable.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

using namespace AudioKit;

namespace
{
// Master with Music and Effects under it; Day leaves Music at 0 dB, Night takes it to -10 dB.
AudioMixerDescription GameMixer(const char* name = "Game")
{
    AudioMixerDescription mixer;
    mixer.name = name;
    mixer.groups = { { "Master", -1 }, { "Music", 0 }, { "Effects", 0 } };
    mixer.snapshots = { { "Day", {}, {} }, { "Night", { { "Music.volume", -10.0f } }, {} } };
    mixer.exposed = { { "musicVolume", "Music.volume" }, { "effectsVolume", "Effects.volume" } };
    return mixer;
}

class AudioMixerTest : public AudioMixerFixture
{
protected:
    // This is the linear gain handed to Music's fader, not decibels: -6 dB reads as about 0.5.
    float MusicTarget(AudioMixer& mixer) { return mixer.GetRuntime()->faders[1].targetGain.load(); }
    float Value(AudioMixer& mixer, uint32_t slot) { return mixer.GetRuntime()->currentValues[slot]; }
};

bool Logged(const LogRecorder& log, const char* prefix)
{
    return !log.WithPrefix(prefix).empty();
}
}

TEST(AudioMixerTypes, FormerClassIDsLoadAsMixerGroupAndSnapshot)
{
    // The former ids are resolved through the remap table, which this call fills, so it has to
    // come first.
    RegisterTypeIDRemaps();
    EXPECT_EQ(AudioMixer::s_TypeRecord.persistentTypeID, RemapPersistentTypeID(241));
    EXPECT_EQ(AudioMixerGroup::s_TypeRecord.persistentTypeID, RemapPersistentTypeID(243));
    EXPECT_EQ(AudioMixerSnapshot::s_TypeRecord.persistentTypeID, RemapPersistentTypeID(245));
}

TEST_F(AudioMixerTest, WithAudioDisabledNothingAnswersAndNoGraphIsBuilt)
{
    // The fixture has already started the manager with audio on. It is taken down and loaded
    // again, with the flag set after Reset and before AwakeFromLoad.
    Manager().CleanupBeforeDestroy();
    Manager().Reset();
    Manager().SetDisableAudio(true);
    Manager().AwakeFromLoad(0);
    AudioMixer& mixer = *Make(GameMixer()).mixer;
    float value = 0.0f;
    EXPECT_FALSE(mixer.SetFloat("musicVolume", -6.0f));
    EXPECT_FALSE(mixer.GetFloat("musicVolume", &value));
    mixer.Update(0.1f);
    EXPECT_FALSE(mixer.PrepareRuntime());
    EXPECT_EQ(nullptr, mixer.GetRuntime());
}

TEST_F(AudioMixerTest, ExposedParametersWarnForUnknownNamesAndFallBackToTheSnapshotWhenCleared)
{
    AudioMixer& mixer = *Make(GameMixer()).mixer;
    LogRecorder log;
    // A value other than the parameter's 0 dB, to show that a failed GetFloat leaves the output
    // untouched.
    float value = 1.0f;
    EXPECT_FALSE(mixer.SetFloat("nothing", -6.0f));
    EXPECT_FALSE(mixer.GetFloat("nothing", &value));
    EXPECT_FALSE(mixer.ClearFloatOverride("nothing"));
    const auto warnings = log.WithPrefix("Exposed name does not exist: nothing");
    // Setting, getting and clearing each give their own warning, tied to the mixer by its instance
    // id.
    ASSERT_EQ(3u, warnings.size());
    EXPECT_EQ(kLogTypeWarning, warnings[0].type);
    EXPECT_EQ(mixer.GetInstanceID(), warnings[0].instanceID);
    EXPECT_EQ(1.0f, value);
    // The name is known here; it is the missing output that makes the call fail.
    EXPECT_FALSE(mixer.GetFloat("musicVolume", nullptr));

    EXPECT_TRUE(mixer.SetFloat("musicVolume", -6.0f));
    // The override can be read back at once, before an update has moved the fader.
    ASSERT_TRUE(mixer.GetFloat("musicVolume", &value));
    EXPECT_EQ(-6.0f, value);
    mixer.Update(0.0f);
    EXPECT_NEAR(0.5f, MusicTarget(mixer), 0.005f);
    EXPECT_TRUE(mixer.ClearFloatOverride("musicVolume"));
    // Without the override the update falls back to the snapshot in force, Day, with 0 dB.
    mixer.Update(0.0f);
    ASSERT_TRUE(mixer.GetFloat("musicVolume", &value));
    EXPECT_EQ(0.0f, value);
}

TEST_F(AudioMixerTest, AnUnknownSnapshotNameLogsAndTransitionsToTheFirst)
{
    AudioMixerObjects& objects = Make(GameMixer());
    AudioMixer& mixer = *objects.mixer;
    // The mixer goes to Night first, so that a fall back to Day, the first snapshot, is visible as
    // a change.
    objects.snapshots[1]->TransitionTo(&mixer, 0.0f);
    mixer.Update(0.0f);
    EXPECT_NEAR(MixerDecibelsToGain(-10.0f), MusicTarget(mixer), 1e-6f);
    // Snapshots are looked up by name. The constant still knows this one as Night, so the renamed
    // object no longer matches.
    objects.snapshots[1]->SetName("Dusk");
    LogRecorder log;
    objects.snapshots[1]->TransitionTo(&mixer, 0.0f);
    EXPECT_TRUE(Logged(log, "Snapshot name does not exist: Dusk"));
    mixer.Update(0.0f);
    // Day's 0 dB is a gain of exactly 1.
    EXPECT_EQ(1.0f, MusicTarget(mixer));
}

TEST_F(AudioMixerTest, AnOutputGroupItsMixerDoesNotKnowRoutesToTheDeviceWithAnError)
{
    AudioMixerObjects& upstream = Make(GameMixer("Upstream"));
    AudioMixerObjects& downstream = Make(GameMixer("Downstream"));
    upstream.mixer->SetOutputGroup(downstream.groups[1]);
    GUID unknown = downstream.groups[1]->GetGroupID();
    // One flipped bit makes a GUID that the downstream constant does not hold, while the group
    // object itself remains valid.
    unknown.data[3] ^= 1;
    downstream.groups[1]->SetGroupID(unknown);
    LogRecorder log;
    ASSERT_TRUE(upstream.mixer->PrepareRuntime());
    EXPECT_TRUE(Logged(log, "Invalid AudioMixerGroup output for mixer: Upstream, routing directly to device output."));
    // Without a usable output group the master must hang under this group of the manager, so its
    // children are searched for it.
    ChannelGroup* fxUseVolume = Manager().GetChannelGroup_FX_UseVolume();
    int32_t groups = 0;
    fxUseVolume->getNumGroups(&groups);
    bool found = false;
    for (int32_t i = 0; i < groups; ++i)
    {
        ChannelGroup* child = nullptr;
        fxUseVolume->getGroup(i, &child);
        found = found || child == upstream.mixer->GetRuntime()->groupChannels[0];
    }
    EXPECT_TRUE(found);

    // With the right GUID the output hangs under the downstream group.
    downstream.groups[1]->SetGroupID(downstream.mixer->GetConstant()->groupGUIDs[1]);
    // Connecting again looks the output up afresh and moves the master; the runtime need not be
    // rebuilt.
    upstream.mixer->ConnectOutput();
    ChannelGroup* music = downstream.mixer->GetRuntime()->groupChannels[1];
    ChannelGroup* child = nullptr;
    // Music has no child groups of its own in this mixer, so the upstream master is its first
    // child.
    ASSERT_EQ(kOK, music->getGroup(0, &child));
    EXPECT_EQ(upstream.mixer->GetRuntime()->groupChannels[0], child);
}

TEST_F(AudioMixerTest, SoloingAChildMutesItsSiblingsOwnSourcesButNotTheChild)
{
    AudioMixerDescription description = GameMixer();
    // The parent is index 1, Music, and the new group itself becomes index 3.
    description.groups.push_back({ "Choir", 1 });
    description.groups.back().solo = true;
    AudioMixerObjects& objects = Make(description);
    AudioMixer& mixer = *objects.mixer;
    // The comma operator makes sure that the runtime is built before its pointer is fetched.
    AudioMixerRuntime& runtime = *(mixer.PrepareRuntime(), mixer.GetRuntime());
    const GUID* guids = mixer.GetConstant()->groupGUIDs.Get();
    EXPECT_EQ(runtime.groupChannels[3], mixer.FindGroupChannel(guids[3]));
    // Music is the parent of the soloed group and Effects is outside its branch. Sources aimed at
    // either are sent to the mute group, while Choir keeps its own channel group.
    EXPECT_EQ(runtime.muteGroup, mixer.FindGroupChannel(guids[1]));
    EXPECT_EQ(runtime.muteGroup, mixer.FindGroupChannel(guids[2]));
    // The soloed child still flows through its parent's channel group.
    ChannelGroup* child = nullptr;
    ASSERT_EQ(kOK, runtime.groupChannels[1]->getGroup(0, &child));
    EXPECT_EQ(runtime.groupChannels[3], child);
}

TEST_F(AudioMixerTest, DestroyingAMixerReleasesTheMixersRoutedIntoIt)
{
    AudioMixerObjects& upstream = Make(GameMixer("Upstream"));
    AudioMixerObjects& downstream = Make(GameMixer("Downstream"));
    upstream.mixer->SetOutputGroup(downstream.groups[2]);
    ASSERT_TRUE(upstream.mixer->PrepareRuntime());
    // Preparing the upstream mixer has also built the one it feeds, since it needs a channel group
    // there to connect to.
    ASSERT_NE(nullptr, downstream.mixer->GetRuntime());
    Object::DestroySingleObject(downstream.mixer);
    // The fixture destroys its mixers at the end, so the pointer to the destroyed object must be
    // cleared.
    downstream.mixer = nullptr;
    EXPECT_EQ(nullptr, upstream.mixer->GetRuntime());
    // The upstream mixer loses its constant as well as its runtime, so the SetFloat below cannot
    // build the graph again.
    EXPECT_EQ(nullptr, upstream.mixer->GetConstant());
    LogRecorder log;
    EXPECT_FALSE(upstream.mixer->SetFloat("musicVolume", 0.0f));
    EXPECT_TRUE(Logged(log, "Mixer is not initialized"));
}

TEST_F(AudioMixerTest, ReleasingAMixerThatRoutesIntoItselfEnds)
{
    AudioMixerObjects& a = Make(GameMixer("A"));
    AudioMixerObjects& b = Make(GameMixer("B"));
    a.mixer->SetOutputGroup(b.groups[1]);
    // The two outputs form a ring, A into B and B into A.
    b.mixer->SetOutputGroup(a.groups[1]);
    ASSERT_TRUE(a.mixer->PrepareRuntime());
    // Waking and releasing both follow the routing from mixer to mixer. Each must stop on coming
    // round to a mixer already visited; a failure here would show as a hang or a stack overflow.
    a.mixer->WakeOutputChain();
    a.mixer->ReleaseRuntime();
    // Releasing A has reached B through the ring.
    EXPECT_EQ(nullptr, b.mixer->GetConstant());
}

TEST_F(AudioMixerTest, WritingAMixerWithoutConstantLogsAndWritesAnEmptyOne)
{
    AudioMixerObjects& objects = Make(GameMixer("Bare"));
    AudioMixer& mixer = *objects.mixer;
    mixer.SetConstant(nullptr);
    LogRecorder log;
    // Writing still yields a complete stream: the error is logged and an empty constant takes the
    // place of the missing one.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(mixer);
    EXPECT_TRUE(Logged(log, "Unable to generate valid runtime data for serialization of AudioMixer: Bare."));
    // The copy starts with a full constant, so a group count of 0 after reading shows that it was
    // replaced.
    AudioMixer& copy = *Make(GameMixer("Copy")).mixer;
    ASSERT_TRUE(ReadBinaryBytes(copy, bytes));
    ASSERT_NE(nullptr, copy.GetConstant());
    EXPECT_EQ(0u, copy.GetConstant()->groupCount);
    LogRecorder again;
    // A runtime needs at least a group and a snapshot, so the empty constant is refused.
    EXPECT_FALSE(copy.PrepareRuntime());
}

TEST_F(AudioMixerTest, AMixerSurvivesItsSerializersWithTheConstantInItsOwnAllocator)
{
    AudioMixerObjects& objects = Make(GameMixer("Stored"));
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*objects.mixer);
    TypeTree tree;
    // The converting reader needs the layout of the written data, which is taken here from the
    // mixer that wrote it.
    BuildTypeTree(*objects.mixer, tree);
    // Both targets have names of their own, so finding "Stored" afterwards proves that the name
    // came from the bytes.
    AudioMixer& binary = *Make(GameMixer("Binary")).mixer;
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes));
    AudioMixer& converted = *Make(GameMixer("Converted")).mixer;
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    for (AudioMixer* read : { &binary, &converted })
    {
        EXPECT_STREQ("Stored", read->GetName());
        // Building the runtime shows that the constant that was read can be used, not merely that
        // reading succeeded.
        ASSERT_TRUE(read->PrepareRuntime());
        float value = 1.0f;
        EXPECT_TRUE(read->GetFloat("effectsVolume", &value));
        EXPECT_EQ(0.0f, value);
    }
}

TEST_F(AudioMixerTest, ConsistencyPicksTheFirstSnapshotAndRunTimeObjectsTakeFreshGUIDs)
{
    AudioMixerObjects& objects = Make(GameMixer());
    objects.mixer->SetStartSnapshot(nullptr);
    objects.mixer->CheckConsistency();
    EXPECT_EQ(objects.snapshots[0], objects.mixer->GetStartSnapshot());
    // With an empty list there is nothing to pick, and the start snapshot must stay null.
    objects.mixer->SetSnapshots(dynamic_array<PPtr<AudioMixerSnapshot> >(kMemTempAlloc));
    objects.mixer->SetStartSnapshot(nullptr);
    objects.mixer->CheckConsistency();
    EXPECT_EQ(nullptr, objects.mixer->GetStartSnapshot());

    const GUID loaded = objects.groups[1]->GetGroupID();
    // The mode decides about the GUID: a load from disk keeps it, creation or cloning at run time
    // replaces it.
    objects.groups[1]->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(loaded, objects.groups[1]->GetGroupID());
    objects.groups[1]->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_NE(loaded, objects.groups[1]->GetGroupID());
    const GUID snapshot = objects.snapshots[0]->GetSnapshotID();
    objects.snapshots[0]->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_NE(snapshot, objects.snapshots[0]->GetSnapshotID());
}

TEST_F(AudioMixerTest, AConstantThatFailsItsCheckLeavesTheMixerUninitialised)
{
    AudioMixerObjects& objects = Make(GameMixer());
    // Three groups with two slots each use values 0 to 5, so 999 points far outside. The change
    // must come before the first use, because SetFloat is what triggers the build and its check.
    objects.mixer->GetConstant()->groups[2].volumeIndex = 999;
    LogRecorder log;
    EXPECT_FALSE(objects.mixer->SetFloat("musicVolume", 0.0f));
    EXPECT_TRUE(Logged(log, "Mixer is not initialized"));
    EXPECT_EQ(nullptr, objects.mixer->GetRuntime());
}

namespace
{
// The game mixer with a duck on Music side-chained from a send on Effects.
AudioMixerDescription DuckingMixer()
{
    AudioMixerDescription mixer = GameMixer("Ducking");
    MixerEffectDescription duck;
    duck.type = kMixerEffectDuckVolume;
    duck.group = 1;
    duck.parameters = { -30.0f, 4.0f, 0.01f, 0.3f, 0.0f, 0.0f, 1.0f };
    MixerEffectDescription send;
    send.type = kMixerEffectSend;
    send.group = 2;
    // Target 0 is the duck, the first entry in the effects list. It sits on Music while the send
    // sits on Effects, so the level of one group controls the other.
    send.sendTarget = 0;
    send.hasWetLevel = true;
    mixer.effects = { duck, send };
    return mixer;
}
}

TEST_F(AudioMixerTest, ASineIsHeardThroughTheMixAtTheLevelsTheMixerSets)
{
    AudioMixerObjects& objects = Make(DuckingMixer());
    AudioMixer& mixer = *objects.mixer;
    ASSERT_TRUE(mixer.PrepareRuntime());
    const GUID* guids = mixer.GetConstant()->groupGUIDs.Get();
    PlaySine(mixer.FindGroupChannel(guids[1]));
    mixer.Update(0.0f);
    // This level is the reference for the ratios below. Only the last of the pumped blocks is
    // measured, which leaves the earlier ones for the sound to settle.
    const float full = LastBlockPeak(Pump(4));
    // The sine has an amplitude of 0.5. The floor guards against dividing by near silence, which
    // would make the ratios meaningless.
    ASSERT_GT(full, 0.3f);

    ASSERT_TRUE(mixer.SetFloat("musicVolume", -6.0f));
    mixer.Update(0.0f);
    EXPECT_NEAR(0.5f, LastBlockPeak(Pump(3)) / full, 0.005f);
    mixer.ClearFloatOverride("musicVolume");
    mixer.Update(0.0f);
    EXPECT_NEAR(1.0f, LastBlockPeak(Pump(3)) / full, 0.01f);

    // A one-second transition to Night follows the snapshot curve (linear in decibels).
    objects.snapshots[1]->TransitionTo(&mixer, 1.0f);
    for (int step = 1; step <= 4; ++step)
    {
        mixer.Update(0.25f);
        // The steps lie at -2.5, -5, -7.5 and -10 dB, which are gains of about 0.75, 0.56, 0.42
        // and 0.32.
        const float expected = MixerDecibelsToGain(-10.0f * 0.25f * static_cast<float>(step));
        EXPECT_NEAR(expected, LastBlockPeak(Pump(2)) / full, 0.01f * expected) << step;
    }

    // While an effect plays, the duck on Music lowers it; the effect itself is not heard.
    objects.snapshots[0]->TransitionTo(&mixer, 0.0f);
    // The fader silences what Effects puts out, yet its send must still feed the duck. A change in
    // the peak can then come only from the ducking.
    ASSERT_TRUE(mixer.SetFloat("effectsVolume", -80.0f));
    mixer.Update(0.0f);
    // With nothing playing on Effects the duck must leave Music at its full level.
    EXPECT_NEAR(1.0f, LastBlockPeak(Pump(4)) / full, 0.01f);
    Channel* effect = PlaySine(mixer.FindGroupChannel(guids[2]));
    mixer.Update(0.0f);
    // The duck needs time to act, hence more blocks. The bounds below ask for a clear drop that
    // still leaves Music audible.
    const float ducked = LastBlockPeak(Pump(12)) / full;
    EXPECT_LT(ducked, 0.5f);
    EXPECT_GT(ducked, 0.05f);
    effect->stop();
    mixer.Update(0.0f);
    // Recovery is slower than the drop, so many more blocks are pumped before the level is
    // expected back.
    EXPECT_GT(LastBlockPeak(Pump(60)) / full, 0.9f);
}
