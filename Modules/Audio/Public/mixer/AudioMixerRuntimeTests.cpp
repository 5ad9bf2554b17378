/*
 * Checks how a mixer's runtime moves parameter values between snapshots and carries them into the
 * kit. A case describes a mixer, has the fixture build it, prepares the runtime, then asks for
 * transitions or overrides through the mixer's objects and calls Update, which applies them.
 * Results are read straight from the runtime's arrays, faders and effect units, so the cases
 * depend on slot, group and effect indexes following the order of the description.
 */
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/mixer/AudioMixerTestFixture.h"
#include "Modules/Audio/Public/mixer/MixerBuiltinEffects.h"
#include "Modules/Audio/Public/mixer/MixerFastMath.h"
#include "Runtime/Testing/LogRecorder.h"

using namespace AudioKit;

namespace
{
// Master and Music; Night moves Music's volume (slot 2) from 0 to -10 dB and its pitch (slot 3)
// from 1 to 2 with the curves each case gives.
AudioMixerDescription CurveMixer(uint32_t volumeCurve, uint32_t pitchCurve)
{
    AudioMixerDescription mixer;
    mixer.name = "Curves";
    mixer.groups = { { "Master", -1 }, { "Music", 0 } };
    // Day lists no values, so it stands for the defaults the cases expect back: volume 0 dB and
    // pitch 1.
    mixer.snapshots = { { "Day", {}, {} },
        { "Night", { { "Music.volume", -10.0f }, { "Music.pitch", 2.0f } }, { { "Music.volume", volumeCurve }, { "Music.pitch", pitchCurve } } } };
    mixer.exposed = { { "musicVolume", "Music.volume" } };
    return mixer;
}

// Slots go by group, volume before pitch, so slots 0 and 1 are the master's. A group placed before
// Music would shift both constants.
const uint32_t kVolume = 2;
const uint32_t kPitch = 3;

class AudioMixerRuntimeTest : public AudioMixerFixture
{
protected:
    AudioMixerRuntime& Runtime(AudioMixerObjects& objects)
    {
        // The runtime has to be built before GetRuntime is dereferenced.
        EXPECT_TRUE(objects.mixer->PrepareRuntime());
        return *objects.mixer->GetRuntime();
    }
};

bool IsBypassed(DSP* dsp)
{
    bool bypassed = false;
    dsp->getBypass(&bypassed);
    return bypassed;
}
}

TEST_F(AudioMixerRuntimeTest, ATransitionOfTimeZeroLandsAtTheNextUpdateAndAskingAgainKeepsThePosition)
{
    AudioMixerObjects& objects = Make(CurveMixer(0, 0));
    AudioMixerRuntime& runtime = Runtime(objects);
    objects.snapshots[1]->TransitionTo(objects.mixer, 0.0f);
    // Even a transition of no length needs an update to land; a step of 0 seconds is enough.
    objects.mixer->Update(0.0f);
    EXPECT_EQ(-10.0f, runtime.currentValues[kVolume]);

    objects.snapshots[0]->TransitionTo(objects.mixer, 1.0f);
    // A quarter of one second gives position 0.25, and the volume is -10 + 0.25 * 10 = -7.5 dB,
    // counted from where the last transition ended.
    objects.mixer->Update(0.25f);
    EXPECT_FLOAT_EQ(0.25f, runtime.transitionPosition);
    EXPECT_FLOAT_EQ(-7.5f, runtime.currentValues[kVolume]);
    // Asking again for the snapshot approached only changes the pace.
    objects.snapshots[0]->TransitionTo(objects.mixer, 0.5f);
    // At the new pace 0.25 s is half of the 0.5 s transition: 0.25 + 0.5 = 0.75. Restarting from 0
    // would give 0.5 instead.
    objects.mixer->Update(0.25f);
    EXPECT_FLOAT_EQ(0.75f, runtime.transitionPosition);
    // A step far past the end stops at position 1 and lands exactly on the target, without
    // overshoot.
    objects.mixer->Update(10.0f);
    EXPECT_EQ(1.0f, runtime.transitionPosition);
    EXPECT_EQ(0.0f, runtime.currentValues[kVolume]);
}

TEST_F(AudioMixerRuntimeTest, CurvesJumpAtTheirEndsAndEqualValuesNeverMove)
{
    // Expected volumes on the way from 0 to -10 dB. At half way curve 2 has covered 0.5 squared, a
    // quarter, and curve 3 the square root of 0.5, about 0.71. Curve 4 jumps at the start, curve 5
    // holds until the end, and 9, a number without a curve, does not move the value. Curves 0 and
    // 1 agree at both points.
    const struct
    {
        uint32_t curve;
        float atHalf;
        float atStart;
    } cases[] = {
        { 0, -5.0f, 0.0f },
        { 1, -5.0f, 0.0f },
        { 2, -2.5f, 0.0f },
        { 3, -10.0f * std::sqrt(0.5f), 0.0f },
        { 4, -10.0f, -10.0f },
        { 5, 0.0f, 0.0f },
        { 9, 0.0f, 0.0f },
    };
    for (const auto& item : cases)
    {
        AudioMixerObjects& objects = Make(CurveMixer(item.curve, item.curve));
        AudioMixerRuntime& runtime = Runtime(objects);
        objects.snapshots[1]->TransitionTo(objects.mixer, 1.0f);
        // A tiny step puts the position just past 0, where curve 4 has already jumped. Curve 3 has
        // moved by 10 * sqrt(1e-6) = 0.01 dB there, which is why the tolerance is 0.02.
        objects.mixer->Update(1e-6f);
        EXPECT_NEAR(item.atStart, runtime.currentValues[kVolume], 0.02f) << item.curve;
        objects.mixer->Update(0.5f - 1e-6f);
        EXPECT_NEAR(item.atHalf, runtime.currentValues[kVolume], 1e-4f) << item.curve;
        objects.mixer->Update(0.5f);
        // Curve 9 still holds the start value when the transition is complete; the other curves
        // must reach the target exactly.
        EXPECT_EQ(item.curve == 9 ? 0.0f : -10.0f, runtime.currentValues[kVolume]) << item.curve;
        // The master's slots are equal in both snapshots: they hold whatever the curve.
        EXPECT_EQ(0.0f, runtime.currentValues[0]) << item.curve;
        EXPECT_EQ(1.0f, runtime.currentValues[1]) << item.curve;
    }
}

TEST_F(AudioMixerRuntimeTest, AnOverrideSurvivesTransitionsUntilCleared)
{
    AudioMixerObjects& objects = Make(CurveMixer(0, 0));
    AudioMixerRuntime& runtime = Runtime(objects);
    objects.mixer->SetFloat("musicVolume", -3.0f);
    objects.snapshots[1]->TransitionTo(objects.mixer, 0.0f);
    objects.mixer->Update(0.0f);
    objects.snapshots[0]->TransitionTo(objects.mixer, 0.0f);
    objects.mixer->Update(0.0f);
    // Two transitions have completed since the override was set, and the computed value is still
    // the override, not Day's 0 dB.
    EXPECT_EQ(-3.0f, runtime.currentValues[kVolume]);
    objects.mixer->ClearFloatOverride("musicVolume");
    // Clearing takes effect in currentValues at the next update, which computes the value from the
    // target snapshot again.
    objects.mixer->Update(0.0f);
    EXPECT_EQ(0.0f, runtime.currentValues[kVolume]);
}

TEST_F(AudioMixerRuntimeTest, MinusEightyDecibelsAndBelowSilenceTheFaderExactly)
{
    AudioMixerObjects& objects = Make(CurveMixer(0, 0));
    AudioMixerRuntime& runtime = Runtime(objects);
    // By the plain formula -80 dB would be a gain of 0.0001; the fader must get exactly 0 at that
    // level and just below it.
    for (float decibels : { -80.0f, -80.0001f })
    {
        objects.mixer->SetFloat("musicVolume", decibels);
        objects.mixer->Update(0.0f);
        EXPECT_EQ(0.0f, runtime.faders[1].targetGain.load()) << decibels;
        // Going back to -6 dB, a gain of about 0.501, shows that the fader recovers and makes the
        // next silence a real change to push.
        objects.mixer->SetFloat("musicVolume", -6.0f);
        objects.mixer->Update(0.0f);
        EXPECT_NEAR(0.5f, runtime.faders[1].targetGain.load(), 0.005f);
    }
}

TEST_F(AudioMixerRuntimeTest, AnUpdateWithoutChangesPushesNothingToTheKit)
{
    AudioMixerObjects& objects = Make(CurveMixer(0, 0));
    AudioMixerRuntime& runtime = Runtime(objects);
    ChannelGroup* music = runtime.groupChannels[1];
    // These values are planted behind the runtime's back. A push by the next update would
    // overwrite them, so finding them intact proves that it compared and skipped.
    music->setPitch(1.5f);
    runtime.faders[1].targetGain.store(0.25f);
    objects.mixer->Update(0.1f);
    float pitch = 0.0f;
    music->getPitch(&pitch);
    EXPECT_EQ(1.5f, pitch);
    EXPECT_EQ(0.25f, runtime.faders[1].targetGain.load());
    objects.snapshots[1]->TransitionTo(objects.mixer, 0.0f);
    // Night changes the pitch from 1 to 2, so this update does push and replaces the planted 1.5.
    objects.mixer->Update(0.0f);
    music->getPitch(&pitch);
    EXPECT_EQ(2.0f, pitch);
}

TEST_F(AudioMixerRuntimeTest, SendsWithoutTargetsAreSkippedSilentlyAndWetLevelsBypassAtMinusEighty)
{
    AudioMixerDescription description = CurveMixer(0, 0);
    MixerEffectDescription lowPass;
    lowPass.type = kDSPTypeLowPass;
    lowPass.group = 1;
    lowPass.hasWetLevel = true;
    lowPass.parameters = { 2000.0f, 1.0f };
    MixerEffectDescription reverb = lowPass;
    reverb.type = kDSPTypeReverb;
    reverb.parameters = { 1.5f, 0.33f };
    MixerEffectDescription lostSend;
    lostSend.type = kMixerEffectSend;
    // The send target is left at its default, which names no effect.
    lostSend.group = 1;
    lostSend.hasWetLevel = true;
    MixerEffectDescription receive;
    receive.type = kMixerEffectReceive;
    receive.group = 0;
    MixerEffectDescription send = lostSend;
    // The target is an index into the effects list below, where 3 is the receive.
    send.sendTarget = 3;
    // The order matters: the "effectN.wet" names and runtime.effects both count by position in
    // this list.
    description.effects = { lowPass, reverb, lostSend, receive, send };
    description.snapshots[1].values.push_back({ "effect0.wet", -80.0f });
    description.snapshots[1].values.push_back({ "effect1.wet", -6.0f });
    description.snapshots[1].values.push_back({ "effect4.wet", -80.0f });
    LogRecorder log;
    AudioMixerObjects& objects = Make(description);
    AudioMixerRuntime& runtime = Runtime(objects);
    // A send without a target gets no unit, and that is not an error.
    EXPECT_EQ(nullptr, runtime.effects[2].dsp);
    EXPECT_TRUE(log.OfType(kLogTypeError).empty());
    ASSERT_NE(nullptr, runtime.effects[0].dsp);
    ASSERT_NE(nullptr, runtime.effects[4].dsp);
    EXPECT_FALSE(IsBypassed(runtime.effects[0].dsp));
    EXPECT_FALSE(IsBypassed(runtime.effects[4].dsp));
    float parameter = 0.0f;
    runtime.effects[0].dsp->getParameter(0, &parameter, nullptr, 0);
    EXPECT_EQ(2000.0f, parameter);

    objects.snapshots[1]->TransitionTo(objects.mixer, 0.0f);
    objects.mixer->Update(0.0f);
    // At -80 dB of wet level the unit is switched off in the kit instead of being run for nothing.
    EXPECT_TRUE(IsBypassed(runtime.effects[0].dsp));
    EXPECT_TRUE(IsBypassed(runtime.effects[4].dsp));
    // The reverb's dry path carries what its wet level leaves, with no factor from the effect before.
    const float wet = MixerDecibelsToGain(-6.0f);
    float mix = 0.0f;
    static_cast<DSPConnection*>(runtime.effects[1].wetConnection)->getMix(&mix);
    // The wet mix is about 0.501, so the dry one below is about 0.499.
    EXPECT_EQ(wet, mix);
    static_cast<DSPConnection*>(runtime.effects[1].dryConnection)->getMix(&mix);
    EXPECT_FLOAT_EQ(1.0f - wet, mix);

    objects.snapshots[0]->TransitionTo(objects.mixer, 0.0f);
    objects.mixer->Update(0.0f);
    // Day's wet levels lie above the floor, so the bypass must be lifted again.
    EXPECT_FALSE(IsBypassed(runtime.effects[0].dsp));
    EXPECT_FALSE(IsBypassed(runtime.effects[4].dsp));
}

TEST_F(AudioMixerRuntimeTest, UnknownKitTypesAndMissingPluginsAreReported)
{
    AudioMixerDescription description = CurveMixer(0, 0);
    MixerEffectDescription unknown;
    unknown.type = 42;
    unknown.group = 1;
    MixerEffectDescription plugin;
    // The first plugin type refers to the first entry of pluginNames.
    plugin.type = kMixerEffectFirstPlugin;
    plugin.group = 1;
    description.effects = { unknown, plugin };
    description.pluginNames = { "Nowhere" };
    // The recorder has to exist before the runtime is built, because the failures are logged
    // during that step.
    LogRecorder log;
    AudioMixerObjects& objects = Make(description);
    AudioMixerRuntime& runtime = Runtime(objects);
    EXPECT_EQ(nullptr, runtime.effects[0].dsp);
    EXPECT_EQ(1u, log.WithPrefix("Could not initialise internal audio effect").size());
    EXPECT_EQ(1u, log.WithPrefix("AudioMixer: Instantiation of DSP effect of type 42 failed.").size());
    EXPECT_EQ(1u, log.WithPrefix("Audio effect Nowhere could not be found.").size());
}

TEST_F(AudioMixerRuntimeTest, AnIdleMixerSuspendsAtOnceAndResumesWhenAChannelBelowItPlays)
{
    AudioMixerDescription description = CurveMixer(0, 0);
    // Suspending is chosen when the runtime is created, so the flag must be set before Make.
    description.enableSuspend = true;
    AudioMixerObjects& objects = Make(description);
    AudioMixerRuntime& runtime = Runtime(objects);
    // Nothing plays yet, so the runtime starts out suspended without waiting for an update.
    EXPECT_TRUE(runtime.IsSuspended());
    EXPECT_EQ(-1, runtime.faders[0].suspendHold.load());

    // The channel plays on Music, below the master, so the search for playing channels has to
    // descend into child groups.
    PlaySine(runtime.groupChannels[1]);
    objects.mixer->Update(0.0f);
    EXPECT_FALSE(runtime.IsSuspended());
    objects.mixer->Update(0.0f);
    // With sound still playing, the hold is now the sample rate, the number of samples in one
    // second.
    EXPECT_EQ(runtime.sampleRate, runtime.faders[0].suspendHold.load());

    AudioMixerObjects& woken = Make(description);
    AudioMixerRuntime& wokenRuntime = Runtime(woken);
    ASSERT_TRUE(wokenRuntime.IsSuspended());
    // The second mixer has no playing channel and gets no update; the wake call alone must resume
    // it.
    woken.mixer->WakeOutputChain();
    EXPECT_FALSE(wokenRuntime.IsSuspended());
}
