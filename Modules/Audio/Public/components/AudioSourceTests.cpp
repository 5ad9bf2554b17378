/*
 * Checks how clips pick their kit mode, load and serialize, and how a source derives its 3D
 * parameters, starts and stops channels, routes its groups and reads old or damaged data. The
 * plain tests need no scene; the others use the fixture's manager, clips, sources and listener. A
 * typical playback test gives a source a clip, calls Play, then updates the manager, which carries
 * out the pending start. Pump mixes blocks and so moves the DSP clock on, while TickChannels
 * handles channels that have ended. Several setters only store a value, so a test must refresh the
 * cache or route the groups before looking at the outcome.
 */
#include "Modules/Audio/Public/components/AudioSource.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/components/AudioListener.h"
#include "Modules/Audio/Public/components/AudioSceneTestFixture.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Audio/AudioMixerWriter.h"

using namespace AudioKit;

namespace
{
// Adds nothing to the shared fixture; it only gives these tests a suite name of their own. Clip,
// Source, Listener, Manager and Pump, as well as the objects and gameObjects lists, are inherited.
class AudioSourceTest : public AudioSceneTest
{
};
}

// --- clips ---

TEST(AudioClipMode, LoadTypeAndCompressionChooseTheKitMode)
{
    // Neighbouring rows differ in one input to show what decides the outcome. The first two differ
    // only in length: 0.3 s gives 0x200 and 3 s gives 0x80. The two six-channel rows differ only
    // in compression format, where 1 gives 0x80 and 0 gives 0x200.
    const struct
    {
        int32_t channels;
        float length;
        int32_t loadType;
        int32_t compression;
        uint32_t expected;
    } kCases[] = {
        { 2, 0.3f, 2, 0, 0x52 | 0x200 },   // a short stereo stream becomes a compressed sample
        { 2, 3.0f, 2, 0, 0x52 | 0x80 },
        { 6, 3.0f, 1, 1, 0x52 | 0x80 },    // many channels, compressed in memory: streamed
        { 6, 3.0f, 1, 0, 0x52 | 0x200 },
        { 1, 1.0f, 0, 5, 0x32 | 0x100 },   // hardware formats
        { 1, 1.0f, 0, 4, 0x32 | 0x100 },
        { 1, 1.0f, 0, 8, 0x32 | 0x100 },
        { 1, 1.0f, 0, 1, 0x52 | 0x100 },
        { 1, 1.0f, 7, 1, 0x52 },           // an unknown load type adds nothing
    };
    for (const auto& test : kCases)
    {
        // No fixture holds these clips, so each pass destroys its own at the end. The checks are
        // EXPECTs rather than ASSERTs so that a failing row still reaches that line and the later
        // rows still run.
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetFormat(44100, test.channels, 16, test.length);
        clip->SetLoadType(test.loadType);
        clip->SetCompressionFormat(test.compression);
        EXPECT_EQ(test.expected, clip->GetSoundMode()) << test.channels << " channels, load type " << test.loadType << ", format " << test.compression;
        // For these clips IsStreamed must agree with bit 0x80 of the mode. That does not hold for
        // tracker clips: the next test has one that counts as streamed without the bit.
        EXPECT_EQ((test.expected & 0x80) != 0, clip->IsStreamed());
        Object::DestroySingleObject(clip);
    }
}

TEST(AudioClipMode, TrackerClipsAreAccurateAndRefuseBackgroundLoading)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetFormat(44100, 2, 16, 10.0f);
    clip->SetTrackerFormat(true);
    clip->SetLoadType(1);
    EXPECT_EQ(0x52u | 0x4000u | 0x200u, clip->GetSoundMode());
    EXPECT_TRUE(clip->IsStreamed()) << "a compressed tracker clip counts as streamed";
    clip->SetLoadInBackground(true);
    // Recording starts after SetLoadInBackground, so the message found below must come from
    // GetSoundMode. The refusal happens when the mode is computed, not when the flag is set.
    LogRecorder log;
    EXPECT_EQ(0u, clip->GetSoundMode() & 0x10000u);
    EXPECT_TRUE(!log.WithPrefix("At present background loading of tracked music files is not supported").empty());
    Object::DestroySingleObject(clip);
}

TEST(AudioClipMode, URLExtensionsNameTheAudioType)
{
    EXPECT_EQ(13, GetAudioTypeFromURL("x.MP3"));
    EXPECT_EQ(0, GetAudioTypeFromURL("x.flac"));
    EXPECT_EQ(0, GetAudioTypeFromURL("http://host/a.ogg?version=2")) << "an extension followed by a query is not recognised";
}

TEST(AudioClipStoredForm, RoundTripsThroughEverySerializer)
{
    auto make = [] { return static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)); };
    AudioClip* clip = make();
    clip->SetName("Chime");
    clip->SetFormat(22050, 1, 16, 1.25f);
    clip->SetLoadType(2);
    clip->SetTrackerFormat(true);
    clip->SetAmbisonic(true);
    clip->SetSubsoundIndex(3);
    clip->SetPreloadAudioData(false);
    clip->SetLoadInBackground(true);
    clip->SetLegacy3D(true);
    clip->SetCompressionFormat(7);
    StreamedResource resource;
    resource.m_Source = "archive:/CAB-sounds/CAB-sounds.resource";
    // The offset is 2^32, the first value that does not fit in 32 bits. A serializer that narrowed
    // it would read back 0 and the descriptions would differ.
    resource.m_Offset = 0x100000000ull;
    resource.m_Size = 4096;
    clip->SetResource(resource);
    // Turns the clip's state into one string, so that a copy can be compared with its original by
    // text. A new stored field has to be added here, or a difference in it will not show in the
    // description.
    auto describe = [](AudioClip& c) {
        char text[512];
        snprintf(text, sizeof(text), "%s %d %d %d %d %g %d %d %d %d %d %d %s %llu %llu %d", c.GetName(), c.GetLoadType(), c.GetChannelCount(), c.GetFrequency(),
            c.GetBitsPerSample(), c.GetLength(), c.IsTrackerFormat(), c.IsAmbisonic(), c.GetPreloadAudioData(), c.IsLegacy3D(), c.GetCompressionFormat(),
            c.GetResource().m_Size == 4096, c.GetResource().m_Source.c_str(), static_cast<unsigned long long>(c.GetResource().m_Offset),
            static_cast<unsigned long long>(c.GetResource().m_Size), static_cast<int>(c.GetSoundMode() & 0x10000));
        return std::string(text);
    };
    CheckObjectThroughEverySerializer(*clip, make, describe);
    Object::DestroySingleObject(clip);
}

TEST_F(AudioSourceTest, AClipLoadsItsResourceAndHandsOutChannels)
{
    AudioClip& clip = Clip();
    EXPECT_EQ(0, clip.GetLoadState());
    EXPECT_TRUE(clip.LoadAudioData());
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, clip.GetLoadState());
    SoundChannel channel = clip.CreateChannel(true, 1000);
    ASSERT_TRUE(channel.IsValid());
    // Both start with values other than the expected 0 and 1000, so a getDelay that wrote nothing
    // would fail the checks.
    uint32_t high = 1, low = 0;
    channel->getDelay(kDelayDSPClockStart, &high, &low);
    EXPECT_EQ(0u, high);
    EXPECT_EQ(1000u, low) << "a start clock delays the channel to it";
    EXPECT_TRUE(clip.UnloadAudioData());
    EXPECT_EQ(0, clip.GetLoadState());
    EXPECT_TRUE(Manager().GetSoundManager()->IsModifiedClip(clip)) << "a preloading clip is registered for a reload";

    Manager().SetDisableAudio(true);
    EXPECT_FALSE(clip.CreateChannel(false, 0).IsValid());
    // The length is still answered while audio is disabled and no channel can be made: the number
    // of sine frames divided by the 48000 frames of a second.
    EXPECT_FLOAT_EQ(kSineFrames / 48000.0f, clip.GetLength());
    Manager().SetDisableAudio(false);
}

TEST_F(AudioSourceTest, UnloadingAClipDisposesTheSoundsOfItsResourceEvenWhenTheirClipIsGone)
{
    AudioClip& clip = Clip();
    SoundManager& sounds = *Manager().GetSoundManager();
    AudioClip* gone = &Clip();
    const InstanceID goneID = gone->GetInstanceID();
    // Makes a second sound on the same resource but on behalf of the other clip, so that
    // clip.Unload() has to find it through the resource and not through its own handle.
    SoundHandle orphan = sounds.GetHandle(resource, 0, clip.GetSoundMode(), 0, gone, false);
    ASSERT_TRUE(orphan.IsValid());
    // The clip made last is the last entry of the list. It is taken out before being destroyed by
    // hand, so that the list keeps no pointer to a dead object.
    objects.pop_back();
    Object::DestroySingleObject(gone);
    ASSERT_EQ(nullptr, Object::IDToPointer(goneID));
    clip.Unload();
    EXPECT_FALSE(orphan.IsValid()) << "the sound of the gone clip shared the resource";
}

// --- 3D update ---

TEST_F(AudioSourceTest, DistanceAttenuationByRolloffMode)
{
    // The source's position does not matter here, because each distance is passed in directly.
    AudioSource& source = Source(Vector3f::zero);
    const struct
    {
        int32_t mode;
        float minDistance, maxDistance, distance, expected;
    } kCases[] = {
        { AudioSource::kRolloffCustom, 1.0f, 0.0f, 5.0f, 1.0f },        // no range to map the curve on
        { AudioSource::kRolloffLinear, 10.0f, 10.0f, 5.0f, 1.0f },      // no range between min and max
        { AudioSource::kRolloffLinear, 10.0f, 5.0f, 5.0f, 1.0f },
        { AudioSource::kRolloffLinear, 0.0f, 10.0f, 5.0f, 0.5f },
        { AudioSource::kRolloffLinear, 0.0f, 10.0f, 20.0f, 0.0f },
        { AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 0.0f, 1.0f },
        { AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 2.0f, 0.5f },
        { AudioSource::kRolloffLogarithmic, 2.0f, 500.0f, 8.0f, 0.25f },
        { AudioSource::kRolloffCustom, 1.0f, 10.0f, 5.0f, 0.5f },       // reset curve: 1 at 0, 0 at 1
        { 7, 1.0f, 10.0f, 5.0f, 1.0f },
    };
    // Reset supplies the roll-off curve that the custom row relies on: distance 5 of 10 is time
    // 0.5, where the curve from 1 to 0 gives 0.5. The linear row works out as (10 - 5) / (10 - 0)
    // = 0.5, and the logarithmic one with minimum 2 at distance 8 as 2 / 8 = 0.25.
    source.Reset();
    for (const auto& test : kCases)
    {
        source.SetRolloffMode(test.mode);
        source.SetMinDistance(test.minDistance);
        source.SetMaxDistance(test.maxDistance);
        EXPECT_NEAR(test.expected, source.ComputeDistanceAttenuation(test.distance), 1e-6f) << "mode " << test.mode << " at " << test.distance;
    }
    // Set only after the table, whose logarithmic rows count on a scale of 1. With minimum 1 and
    // distance 2, the 1 metre past the minimum counts double: 1 / (1 + 2 * 1) = 1/3.
    Manager().SetRolloffScale(2.0f);
    source.SetRolloffMode(AudioSource::kRolloffLogarithmic);
    source.SetMinDistance(1.0f);
    EXPECT_NEAR(1.0f / 3.0f, source.ComputeDistanceAttenuation(2.0f), 1e-6f) << "the roll-off scale stretches the distance past the minimum";
}

TEST(AudioSourceParameters, ReverbRoomLevelAndDopplerPitch)
{
    // Up to 1 the level is 2000 * log10(mix): 0.5 gives -602 and 1 gives 0. Above 1 a steeper
    // mapping applies, since 1.1 gives 1000 where that formula would give only about 83. A huge
    // finite mix is limited to 1.1, but infinity is treated like NaN and silences the reverb.
    const struct
    {
        float mix;
        int32_t level;
    } kLevels[] = { { 1.1f, 1000 }, { 0.5f, -602 }, { 0.0f, -10000 }, { -1.0f, -10000 }, { 1.0f, 0 },
        // No number gives no reverb; past the most a zone mix reaches counts as that most.
        { std::numeric_limits<float>::quiet_NaN(), -10000 }, { std::numeric_limits<float>::infinity(), -10000 },
        { -std::numeric_limits<float>::infinity(), -10000 }, { 1e30f, 1000 } };
    for (const auto& test : kLevels)
        EXPECT_EQ(test.level, ComputeReverbRoomLevel(test.mix)) << test.mix;

    // The shift is linear in the speed along the line to the source, with sound at 340 m/s: 1 - 34
    // / 340 = 0.9 when receding and 1 + 34 / 340 = 1.1 when approaching. A blend of 0.5 halves the
    // shift to 0.05. At 1000 m/s the result would be negative, so it is held at a tiny positive
    // pitch.
    const Vector3f ahead(0.0f, 0.0f, 10.0f);
    EXPECT_NEAR(0.9f, ComputeDopplerPitch(ahead, Vector3f(0.0f, 0.0f, 34.0f), 1.0f, 1.0f, 1.0f), 1e-6f) << "receding at 34 m/s";
    EXPECT_NEAR(1.1f, ComputeDopplerPitch(ahead, Vector3f(0.0f, 0.0f, -34.0f), 1.0f, 1.0f, 1.0f), 1e-6f) << "approaching";
    EXPECT_NEAR(0.95f, ComputeDopplerPitch(ahead, Vector3f(0.0f, 0.0f, 34.0f), 0.5f, 1.0f, 1.0f), 1e-6f) << "half blended";
    EXPECT_EQ(1.0f, ComputeDopplerPitch(ahead, Vector3f(0.0f, 0.0f, 34.0f), 0.0f, 1.0f, 1.0f)) << "a 2D source has no shift";
    EXPECT_EQ(1.0f, ComputeDopplerPitch(Vector3f::zero, Vector3f(0.0f, 0.0f, 34.0f), 1.0f, 1.0f, 1.0f)) << "no direction at the listener";
    EXPECT_NEAR(1e-6f, ComputeDopplerPitch(ahead, Vector3f(0.0f, 0.0f, 1000.0f), 1.0f, 1.0f, 1.0f), 1e-9f) << "faster than sound";
}

TEST_F(AudioSourceTest, TheCacheFollowsTheListenerAndOneKeyCurvesAreNeverEvaluated)
{
    Listener(Vector3f::zero);
    AudioSource& source = Source(Vector3f(0.0f, 0.0f, 250.0f));
    source.Reset();
    source.SetMaxDistance(500.0f);
    AnimationCurve& pan = source.GetCustomCurve(1);
    pan.m_Curve.clear();
    pan.AddKey(Keyframe(0.9f, 0.7f));   // a single key at an odd time: its value holds everywhere
    // Two keys make this a curve that has to be evaluated: 250 / 500 is time 0.5, the straight
    // line gives 0.5 there, and scaling by 360 degrees gives 180.
    AnimationCurve& spread = source.GetCustomCurve(2);
    spread.m_Curve.clear();
    spread.AddKey(Keyframe(0.0f, 0.0f));
    spread.AddKey(Keyframe(1.0f, 1.0f));
    spread.SetLinearSlope(0);
    source.RefreshParameterCache();
    // A reference to the source's own cache, so the check after the second refresh sees the new
    // reverb level without fetching it again.
    const SourceParameterCache& cache = source.GetParameterCache();
    EXPECT_FLOAT_EQ(250.0f, cache.distance);
    EXPECT_FLOAT_EQ(0.7f, cache.spatialBlendLevel);
    EXPECT_NEAR(180.0f, cache.spread, 1e-3f) << "two keys are evaluated at distance / MaxDistance";
    EXPECT_EQ(0, cache.reverbRoomLevel) << "reverb mix 1 after Reset";
    // The setter only stores the flag; the refresh turns it into the same level as a mix of 0.
    source.SetBypassReverbZones(true);
    source.RefreshParameterCache();
    EXPECT_EQ(-10000, cache.reverbRoomLevel);
}

TEST_F(AudioSourceTest, TickingAHundredPlayingSourcesAllocatesNothingAfterTheFirstFrame)
{
    Listener(Vector3f::zero);
    AudioClip& clip = Clip();
    clip.SetLoadType(0);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 100; ++i)
    {
        AudioSource& source = Source(Vector3f(static_cast<float>(i), 0.0f, 1.0f));
        source.SetClip(&clip);
        // Looping keeps the main channels from ending, so the measured ticks have live channels to
        // work on.
        source.SetLoop(true);
        source.Play(0.0);
        source.PlayOneShotHelper(&clip, 0.5f);
        sources.push_back(&source);
    }
    // The plays above are still pending; this update creates the main channels that the loop below
    // asserts.
    Manager().Update();
    for (AudioSource* source : sources)
    {
        ASSERT_TRUE(source->GetIsPlaying());
        // The first tick may allocate, because the source's list of channels grows to its working
        // size here. Later ticks empty that list but keep its memory, so the count taken below
        // must stay the same. A temporary container inside the tick would break this, even if it
        // were freed at once.
        source->TickChannels();
    }
    const uint64_t before = GetThreadAllocationRequestCount();
    for (int frame = 0; frame < 3; ++frame)
    {
        for (AudioSource* source : sources)
            source->TickChannels();
    }
    EXPECT_EQ(before, GetThreadAllocationRequestCount());
}

// --- playback ---

TEST_F(AudioSourceTest, PlayResumesAPausedChannelAndRestartsARunningOne)
{
    Listener(Vector3f::zero);
    AudioSource& source = Source(Vector3f::zero);
    source.SetClip(&Clip());
    source.Play(0.0);
    Manager().Update();
    // Kept as a copy so the test can follow the old channel after the source has moved on to
    // another. Its handle turns invalid once the kit channel is stopped.
    const SoundChannel first = source.GetMainChannel();
    ASSERT_TRUE(first.IsValid());
    EXPECT_TRUE(source.GetIsPlaying());
    EXPECT_FALSE(first->m_Paused);

    source.Play(0.0);
    Manager().Update();
    EXPECT_FALSE(first.IsValid()) << "a running channel is stopped and replaced";
    const SoundChannel second = source.GetMainChannel();
    ASSERT_TRUE(second.IsValid());

    Manager().SetPause(true);
    EXPECT_TRUE(second->m_Paused);
    EXPECT_FALSE(source.GetIsPlaying());
    Manager().SetPause(false);
    // Pauses the kit channel directly, so that Play meets a paused channel while the manager
    // itself is not paused. Resuming takes effect inside Play: no manager update follows before
    // the checks.
    second->m_Paused = true;
    source.Play(0.0);
    EXPECT_TRUE(second.IsValid()) << "a paused channel is resumed, not replaced";
    EXPECT_FALSE(second->m_Paused);
}

TEST_F(AudioSourceTest, OneShotsOutliveStopWithoutOneShotsAndWaitOutTheListenerPause)
{
    Listener(Vector3f::zero);
    AudioClip& clip = Clip();
    AudioSource& source = Source(Vector3f::zero);
    source.SetClip(&clip);
    Manager().SetPause(true);
    source.PlayOneShotHelper(&clip, 1.0f);
    // Unlike Play, a one-shot gets its record at once, without waiting for a manager update, even
    // during a pause.
    ASSERT_EQ(1u, source.GetOneShotCount());
    EXPECT_TRUE(source.GetOneShotChannel(0)->m_Paused) << "paused while the listener pause holds";
    Manager().SetPause(false);
    EXPECT_FALSE(source.GetOneShotChannel(0)->m_Paused);

    source.Play(0.0);
    source.Stop(false);
    EXPECT_FALSE(source.GetMainChannel().IsValid());
    EXPECT_EQ(1u, source.GetOneShotCount()) << "Stop(false) keeps one-shots";
    // No audio has been mixed since the one-shot began, so this tick must leave its record alone.
    source.TickChannels();
    EXPECT_EQ(1u, source.GetOneShotCount()) << "a live one-shot keeps its record";

    // The sine ends after 16 blocks; the kit's update reports the end, the tick frees the record.
    Pump(kSineFrames / kBlock + 2);
    Manager().Update();
    source.TickChannels();
    EXPECT_EQ(0u, source.GetOneShotCount());

    source.PlayOneShotHelper(&clip, 1.0f);
    source.Stop(true);
    EXPECT_EQ(0u, source.GetOneShotCount()) << "Stop(true) ends one-shots";
}

TEST_F(AudioSourceTest, RoutingFollowsBypassEffectsAndTheListenerEffectsFlag)
{
    AudioSource& source = Source(Vector3f::zero);
    // Creates both groups and connects them as well: dry feeds wet, and wet feeds one of the
    // manager's groups. The checks below hold without a call to RouteChannelGroups.
    source.EnsureChannelGroups();
    ASSERT_NE(nullptr, source.GetDryGroup());
    ChannelGroup* parent = nullptr;
    source.GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(source.GetWetGroup(), parent);
    source.GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(Manager().GetChannelGroup_FX_UseVolume(), parent);

    source.SetBypassEffects(true);
    // The bypass setters only store their flag, so the groups keep their old parents until they
    // are routed again.
    source.RouteChannelGroups();
    source.GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(Manager().GetChannelGroup_FX_UseVolume(), parent) << "bypassing effects skips the wet group";
    source.SetBypassEffects(false);
    // This flag changes where the wet group goes, not how dry and wet are linked. With source
    // effects on again, the dry group must be back under the wet one.
    source.SetBypassListenerEffects(true);
    source.RouteChannelGroups();
    source.GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(source.GetWetGroup(), parent);
    source.GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(Manager().GetChannelGroup_NoFX_UseVolume(), parent);
}

TEST_F(AudioSourceTest, GuardsOfPlayAndPitch)
{
    AudioSource& source = Source(Vector3f::zero);
    source.SetPitch(1.5f);
    {
        LogRecorder log;
        source.SetPitch(std::nanf(""));
        source.SetPitch(INFINITY);
        EXPECT_TRUE(!log.WithPrefix("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!").empty());
        EXPECT_TRUE(!log.WithPrefix("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!").empty());
    }
    // Exact comparison is right here: the rejected calls must leave the stored 1.5 untouched.
    EXPECT_EQ(1.5f, source.GetPitch());

    source.SetEnabled(false);
    {
        LogRecorder log;
        source.Play(0.0);
        EXPECT_TRUE(!log.WithPrefix("Can not play a disabled audio source").empty());
    }
    source.SetEnabled(true);
    source.Play(0.0);
    EXPECT_FALSE(source.GetMainChannel().IsValid()) << "without a clip nothing plays";
    EXPECT_FALSE(source.GetIsPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeWithoutAListenerWaitsForTheFirstUpdate)
{
    AudioClip& clip = Clip();
    GameObject* gameObject = CreateGameObject("Late", "Transform", nullptr);
    gameObjects.push_back(gameObject->GetInstanceID());
    // Deactivated before the component is added, so that the source awakes only once its clip is
    // set. Activating it then triggers play on awake, which is on without the test setting it.
    gameObject->SetActive(false);
    AudioSource* source = static_cast<AudioSource*>(AddComponentUnchecked(*gameObject, &AudioSource::s_TypeRecord));
    source->SetClip(&clip);
    gameObject->SetActive(true);
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_TRUE(source->GetIsPlaying()) << "pending";
    Manager().Update();
    EXPECT_TRUE(source->GetMainChannel().IsValid());
}

TEST_F(AudioSourceTest, APauseDelaysAPendingStartByThePausedSpan)
{
    Listener(Vector3f::zero);
    AudioSource& source = Source(Vector3f::zero);
    source.SetClip(&Clip());
    // Moves the clock off zero, so that a start relative to now can be told from an absolute one:
    // the expected clock is two blocks plus 48000 samples for the one second.
    Pump(2);
    source.Play(-1.0);   // one second from now
    Manager().Update();
    ASSERT_NE(nullptr, source.GetChannel());
    uint32_t high = 0, before = 0, after = 0;
    source.GetChannel()->getDelay(kDelayDSPClockStart, &high, &before);
    ASSERT_EQ(2 * kBlock + 48000u, before);
    Manager().SetPause(true);
    // The DSP clock goes on while the sources are paused. These four blocks are the paused span
    // that must be added to the pending start.
    Pump(4);
    Manager().SetPause(false);
    source.GetChannel()->getDelay(kDelayDSPClockStart, &high, &after);
    EXPECT_EQ(before + 4 * kBlock, after);
}

TEST_F(AudioSourceTest, ASineTwoMetresAheadIsHeardAtHalfAmplitude)
{
    Listener(Vector3f::zero);
    AudioSource& source = Source(Vector3f(0.0f, 0.0f, 2.0f));
    // A single key of value 1 makes the source fully spatial, so distance acts on its volume. Two
    // metres with a minimum distance of 1 then give a gain of 1 / 2.
    AnimationCurve& pan = source.GetCustomCurve(1);
    pan.m_Curve.clear();
    pan.AddKey(Keyframe(0.0f, 1.0f));
    source.SetClip(&Clip());
    source.Play(0.0);
    Manager().Update();
    const std::vector<float> out = Pump(8);
    const std::vector<float> sine = Sine();
    float left, right;
    // The source is straight ahead, so the gains are those of a centred pan. Eight blocks stay
    // within the sine's sixteen, and comparing sample by sample also proves that playback begins
    // on the very first frame.
    PanGains(0.0f, &left, &right);
    for (uint32_t frame = 0; frame < 8 * kBlock; ++frame)
    {
        ASSERT_NEAR(sine[frame] * 0.5f * left, out[frame * 2], 1e-4f) << frame;
        ASSERT_NEAR(sine[frame] * 0.5f * right, out[frame * 2 + 1], 1e-4f) << frame;
    }
}

// --- stored form ---

namespace
{
// Writes the four curves first, each as (time,value) pairs closed by a bar, then the plain
// settings. The damaged-data test below matches the start of this text, so the roll-off curve has
// to stay first. Key slopes are not included.
std::string DescribeSource(AudioSource& s)
{
    std::string text;
    char buffer[64];
    for (int32_t i = 0; i < 4; ++i)
    {
        for (const Keyframe& key : s.GetCustomCurve(i).m_Curve)
        {
            snprintf(buffer, sizeof(buffer), "(%g,%g)", key.time, key.value);
            text += buffer;
        }
        text += "|";
    }
    snprintf(buffer, sizeof(buffer), "%g %g %d %d %g %g", s.GetVolume(), s.GetPitch(), s.GetLoop(), s.GetRolloffMode(), s.GetMinDistance(), s.GetMaxDistance());
    return text + buffer + (s.GetPlayOnAwake() ? " awake" : "");
}
}

TEST_F(AudioSourceTest, StoredFormRoundTripsAndUpgradesOlderVersions)
{
    auto make = [] { return static_cast<AudioSource*>(Object::Produce(&AudioSource::s_TypeRecord, &AudioSource::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)); };
    AudioSource* source = make();
    source->Reset();
    source->SetVolume(0.25f);
    source->SetPitch(-2.0f);
    source->SetLoop(true);
    source->SetRolloffMode(AudioSource::kRolloffLinear);
    source->SetMinDistance(3.0f);
    source->SetMaxDistance(500.0f);
    source->SetPlayOnAwake(false);
    // Time 250 makes no sense as a fraction of the maximum distance, but it survives the round
    // trip as it is and serves below as a distance stored by version 2.
    source->GetCustomCurve(1).AddKey(Keyframe(250.0f, 1.0f));
    CheckObjectThroughEverySerializer(*source, make, DescribeSource);

    TypeTree tree;
    BuildTypeTree(*source, tree);
    EXPECT_EQ(4, tree.Root().GetNode().m_Version);
    int32_t fields = 0;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        ++fields;
    EXPECT_EQ(24, fields);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);

    // Only the version in the type tree changes; the bytes stay those of version 4. The upgrade is
    // thus driven by the version number alone: 250 / 500 turns the key's time into 0.5.
    tree.GetNode(tree.Root()).m_Version = 2;
    AudioSource* upgraded = make();
    ASSERT_TRUE(ReadConvertingBytes(*upgraded, bytes, tree));
    ASSERT_EQ(2u, upgraded->GetCustomCurve(1).m_Curve.size());
    EXPECT_FLOAT_EQ(0.5f, upgraded->GetCustomCurve(1).m_Curve[1].time) << "version 2 stored distances, not fractions of MaxDistance";

    tree.GetNode(tree.Root()).m_Version = 1;
    AudioSource* legacy = make();
    ASSERT_TRUE(ReadConvertingBytes(*legacy, bytes, tree));
    // The stored mode was linear. Data of version 1 is switched to the custom mode, with the old
    // roll-off formula sampled into its curve.
    EXPECT_EQ(AudioSource::kRolloffCustom, legacy->GetRolloffMode());
    const dynamic_array<Keyframe>& keys = legacy->GetCustomCurve(0).m_Curve;
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(0.0f, keys[0].time);
    EXPECT_EQ(500.0f, keys[keys.size() - 1].time) << "the old roll-off is sampled up to MaxDistance";
    EXPECT_FLOAT_EQ(0.1f, keys[1].time);
    // At distance 0.1 the divisor is (0.1 - 1) * 0.1 + 1 = 0.91, and the stored volume of 0.25 is
    // multiplied into the curve.
    EXPECT_FLOAT_EQ(0.25f / 0.91f, keys[1].value) << "volume / ((d - 1) * factor + 1) with the default factor 0.1";

    // These three came from make and not from the fixture, so the test destroys them itself.
    for (AudioSource* copy : { source, upgraded, legacy })
        Object::DestroySingleObject(copy);
}

TEST_F(AudioSourceTest, ASourceOnAMixerGroupFollowsItsMixer)
{
    AudioMixerDescription description;
    description.name = "Cues";
    description.groups = { MixerGroupDescription { "Master" } };
    description.snapshots = { MixerSnapshotDescription { "Snapshot", {}, {} } };
    description.enableSuspend = true;
    AudioMixerObjects mixer = CreateAudioMixerObjects(description);
    ASSERT_NE(nullptr, mixer.mixer);
    AudioSource& source = Source(Vector3f::zero);
    source.SetOutputAudioMixerGroup(mixer.groups[0]);
    source.EnsureChannelGroups();
    AudioKit::ChannelGroup* parent = nullptr;
    source.GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(mixer.mixer->FindGroupChannel(mixer.groups[0]->GetGroupID()), parent);

    // A mixer that rebuilds its graph takes the source along into its new group.
    mixer.mixer->ReleaseGraph();
    mixer.mixer->ConnectOutputs();
    // The test does not route the source again; reconnecting the mixer has to do so. The expected
    // group is looked up afresh because the rebuilt graph has new ones.
    source.GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(mixer.mixer->FindGroupChannel(mixer.groups[0]->GetGroupID()), parent);

    // A group whose mixer is gone leaves the source on the manager's group.
    AudioMixerGroup* orphan = mixer.groups[0];
    orphan->SetAudioMixer(nullptr);
    source.RouteChannelGroups();
    source.GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(Manager().GetChannelGroup_FX_UseVolume(), parent);
    // Drops the source's reference to the group before the mixer objects are destroyed.
    source.SetOutputAudioMixerGroup(nullptr);
    mixer.Destroy();
}

TEST_F(AudioSourceTest, ASourceUnderARigidbodyUpdatesInTheFixedStep)
{
    Listener(Vector3f::zero);
    GameObject* body = CreateGameObject("Body", "Transform", nullptr);
    gameObjects.push_back(body->GetInstanceID());
    AddComponentUnchecked(*body, &Rigidbody::s_TypeRecord);
    AudioClip& clip = Clip();
    AudioSource& source = Source(Vector3f::zero);
    Transform& transform = *source.GetGameObject().QueryTransform();
    // The body sits on the parent, not on the source's own object, so the search for it has to go
    // up the hierarchy.
    transform.SetParent(body->QueryTransform(), true);
    source.SetClip(&clip);
    source.SetLoop(true);
    source.Play(0.0);
    Manager().Update();

    transform.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    source.Update();
    EXPECT_EQ(0.0f, source.GetParameterCache().position.x) << "Update leaves a source under a body alone";
    source.FixedUpdate();
    EXPECT_EQ(3.0f, source.GetParameterCache().position.x);
}

namespace
{
// Replaces the one stored float equal to from; false when it is not there exactly once.
bool ReplaceStoredFloat(dynamic_array<uint8_t>& bytes, float from, float to)
{
    // The array's size stands for "not found yet". No match can have that offset, since the loop
    // needs room for a whole float after it.
    size_t found = bytes.size();
    // Steps by four bytes, which relies on floats being aligned to four in the stored form.
    // Matching is on the bit pattern, so the value must be written exactly as given.
    for (size_t offset = 0; offset + sizeof(float) <= bytes.size(); offset += sizeof(float))
    {
        if (memcmp(bytes.data() + offset, &from, sizeof(float)) != 0)
            continue;
        // A second match is refused before anything is written, so on false the bytes are
        // unchanged.
        if (found != bytes.size())
            return false;
        found = offset;
    }
    if (found == bytes.size())
        return false;
    memcpy(bytes.data() + found, &to, sizeof(float));
    return true;
}

void SetSingleKey(AnimationCurve& curve, float time, float value)
{
    curve.m_Curve.clear();
    curve.AddKey(Keyframe(time, value));
}

bool HoldsSingleKey(const AnimationCurve& curve, float time, float value)
{
    return curve.m_Curve.size() == 1 && curve.m_Curve[0].time == time && curve.m_Curve[0].value == value;
}
}

TEST_F(AudioSourceTest, StoredNumbersThatAreNotFiniteTakeTheirDefaultsWithOneError)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Each damaged number is stored with a value found nowhere else in the source's stored form.
    Listener(Vector3f::zero);
    AudioSource& source = Source(Vector3f(0.0f, 0.0f, 2.0f));
    source.SetClip(&Clip());
    // These values are exact binary fractions, so their stored bits match the literals in the
    // table below.
    source.SetVolume(0.3125f);
    source.SetPitch(1.375f);
    source.SetDopplerLevel(2.625f);
    source.SetMinDistance(3.5f);
    source.SetMaxDistance(412.5f);
    source.SetPan2D(0.6875f);
    AnimationCurve& rolloff = source.GetCustomCurve(0);
    SetSingleKey(rolloff, 0.0f, 1.0f);
    Keyframe middle(0.5f, 0.5625f);
    middle.inSlope = 0.1875f;
    rolloff.AddKey(middle);
    Keyframe step(1.0f, 0.0f);
    step.outSlope = infinity;   // a step: infinite slopes are numbers a curve may hold
    rolloff.AddKey(step);
    SetSingleKey(source.GetCustomCurve(1), 0.0625f, 0.4375f);
    SetSingleKey(source.GetCustomCurve(3), 0.0f, 0.8125f);
    // One undamaged snapshot serves all cases. Each damages its own copy and reads it over the
    // same source, which also undoes what the previous case replaced.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    {
        LogRecorder log;
        EXPECT_TRUE(ReadAsLoaded(source, bytes));
        EXPECT_TRUE(log.OfType(kLogTypeError).empty()) << "the undamaged form reads without a word";
        EXPECT_EQ(3u, source.GetCustomCurve(0).m_Curve.size());
    }

    // Each row names the stored number to damage, what to put there, the text the error must list,
    // and a check of the default. One bad number in a curve replaces the whole curve: a NaN slope
    // on the middle roll-off key also discards the step key, leaving (0,1)(1,0).
    const struct
    {
        float stored;
        float damaged;
        const char* listed;
        bool (*holdsDefault)(AudioSource&);
    } cases[] = {
        { 0.8125f, nan, "reverbZoneMixCustomCurve key 0 value nan",
            [](AudioSource& s) { return HoldsSingleKey(s.GetCustomCurve(3), 0.0f, 1.0f) && s.GetParameterCache().reverbRoomLevel == 0; } },
        { 0.3125f, nan, "m_Volume nan", [](AudioSource& s) { return s.GetVolume() == 1.0f; } },
        { 1.375f, infinity, "m_Pitch inf", [](AudioSource& s) { return s.GetPitch() == 1.0f; } },
        { 2.625f, nan, "DopplerLevel nan", [](AudioSource& s) { return s.GetParameterCache().dopplerLevel == 1.0f; } },
        { 3.5f, -infinity, "MinDistance -inf", [](AudioSource& s) { return s.GetMinDistance() == 1.0f; } },
        { 412.5f, infinity, "MaxDistance inf", [](AudioSource& s) { return s.GetMaxDistance() == 500.0f; } },
        { 0.6875f, nan, "Pan2D nan", [](AudioSource& s) { return s.GetParameterCache().stereoPan == 0.0f; } },
        { 0.1875f, nan, "rolloffCustomCurve key 1 inSlope nan",
            [](AudioSource& s) { return DescribeSource(s).rfind("(0,1)(1,0)|", 0) == 0; } },
        { 0.0625f, infinity, "panLevelCustomCurve key 0 time inf", [](AudioSource& s) { return HoldsSingleKey(s.GetCustomCurve(1), 0.0f, 0.0f); } },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.listed);
        dynamic_array<uint8_t> broken = bytes;
        // Fails here if a changed setting or default makes the chosen value appear twice, instead
        // of damaging the wrong field.
        ASSERT_TRUE(ReplaceStoredFloat(broken, test.stored, test.damaged));
        LogRecorder log;
        EXPECT_TRUE(ReadAsLoaded(source, broken));
        ASSERT_EQ(1u, log.OfType(kLogTypeError).size());
        EXPECT_EQ(std::string("AudioSource 'Source' has stored values that are not finite numbers, replaced by their defaults: ") + test.listed,
            log.OfType(kLogTypeError)[0].message);
        EXPECT_TRUE(test.holdsDefault(source)) << DescribeSource(source);
        // No refresh is called between reading and these checks, so loading itself must bring the
        // cache up to date with the replaced values.
        const SourceParameterCache& cache = source.GetParameterCache();
        for (float number : { cache.spatialBlendLevel, cache.spread, cache.stereoPan, cache.minDistance, cache.maxDistance, cache.reverbZoneMix,
                 cache.dopplerPitch, cache.dopplerLevel, cache.distanceAttenuation, cache.finalVolume })
            EXPECT_TRUE(std::isfinite(number));
        // The defaults are finite, so a second check finds nothing more to report and the count
        // stays at one.
        source.CheckConsistency();
        EXPECT_EQ(1u, log.OfType(kLogTypeError).size()) << "once per object";

        source.Play(0.0);
        Manager().Update();
        EXPECT_TRUE(source.GetMainChannel().IsValid()) << "the source still plays";
        // Ends playback so that the next case loads into an idle source.
        source.Stop(true);
    }
}
