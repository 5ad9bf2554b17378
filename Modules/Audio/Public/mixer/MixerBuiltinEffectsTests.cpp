/*
 * Drives the unit callbacks directly, with no bridge or mixer thread: each unit test builds a
 * state record, wraps it in an instance state and pushes blocks through Process. Ramps, detector
 * levels and write positions stay in the record, so later blocks depend on earlier ones and the
 * order of calls within a test matters. The fast-math helpers are checked on their own.
 */
#include "Modules/Audio/Public/mixer/MixerBuiltinEffects.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/mixer/MixerFastMath.h"

namespace
{
const uint32_t kFrames = 256;
const float kRate = 48000.0f;

// An instance state as the bridge hands it to a unit's callbacks.
struct UnitInstance
{
    EffectPluginInstanceState state {};

    // Neither the record nor the side-chain is copied or owned; both must outlive the instance.
    UnitInstance(void* userData, float* sideChain = nullptr)
    {
        state.userData = userData;
        state.sideChainBuffer = sideChain;
        state.sampleRate = static_cast<uint32_t>(kRate);
    }
};

std::vector<float> Constant(float value, uint32_t frames, int32_t channels)
{
    return std::vector<float>(static_cast<size_t>(frames) * channels, value);
}

std::vector<float> Process(EffectPluginProcessCallback process, EffectPluginInstanceState& state, std::vector<float> input, int32_t channels)
{
    // The -99 fill makes a sample that the callback fails to write show up in the comparisons.
    // Input is taken by value, so the caller's vector stays as it was.
    std::vector<float> output(input.size(), -99.0f);
    const uint32_t frames = static_cast<uint32_t>(input.size() / channels);
    EXPECT_EQ(0, process(&state, input.data(), output.data(), frames, channels, channels));
    return output;
}

// A duck state made by its own create callback, with its parameters as given.
struct Duck
{
    // Starts without a record; the constructor has CreateMixerDuck attach one, and the destructor
    // releases it.
    UnitInstance unit { nullptr };

    Duck(const float (&parameters)[kDuckParameterCount], float* sideChain)
    {
        unit.state.sideChainBuffer = sideChain;
        CreateMixerDuck(&unit.state);
        for (int32_t i = 0; i < kDuckParameterCount; ++i)
            SetMixerDuckParameter(&unit.state, i, parameters[i]);
    }
    ~Duck() { ReleaseMixerDuck(&unit.state); }
    MixerDuckState& State() { return *static_cast<MixerDuckState*>(unit.state.userData); }
};
}

TEST(MixerFastMath, DecibelsBecomeGainsAndMinusEightyIsExactSilence)
{
    // Silence must be exactly 0 at and below -80 dB, and 0 dB exactly 1; in between, an error of
    // up to 0.07 dB is allowed for the approximation.
    EXPECT_EQ(0.0f, MixerDecibelsToGain(-80.0f));
    EXPECT_EQ(0.0f, MixerDecibelsToGain(-80.0001f));
    EXPECT_EQ(0.0f, MixerDecibelsToGain(-200.0f));
    EXPECT_EQ(1.0f, MixerDecibelsToGain(0.0f));
    for (float decibels : { -60.0f, -20.0f, -6.0f, -0.5f, 3.0f, 12.0f, 40.0f })
        EXPECT_NEAR(decibels, 20.0f * std::log10(MixerDecibelsToGain(decibels)), 0.07f) << decibels;
    for (float value : { 1e-6f, 0.3f, 1.0f, 7.5f, 4096.0f })
        EXPECT_NEAR(std::log2(value), MixerFastLog2(value), 0.01f) << value;
    EXPECT_EQ(1.0f, MixerSmoothingCoefficient(0.5f, 0.0f));
}

TEST(MixerFader, FullGainPassesUnchangedARampTakesOneBlockAndFullGainReturnsAtOnce)
{
    MixerFaderState fader {};
    fader.flags.store(kMixerFaderApplyGain);
    fader.targetGain.store(1.0f);
    fader.currentGain = 1.0f;
    UnitInstance unit(&fader);
    std::vector<float> input(kFrames * 2);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.01f * static_cast<float>(i));
    EXPECT_EQ(input, Process(ProcessMixerFader, unit.state, input, 2));

    fader.targetGain.store(0.5f);
    // The gain falls by 0.5 / 256 per frame, so the first is about 0.998 and the last 0.5.
    const std::vector<float> ramp = Process(ProcessMixerFader, unit.state, Constant(1.0f, kFrames, 2), 2);
    EXPECT_GT(ramp[0], 0.99f);
    EXPECT_FLOAT_EQ(0.5f, ramp[ramp.size() - 1]);
    for (size_t frame = 1; frame < kFrames; ++frame)
        EXPECT_LE(ramp[frame * 2], ramp[(frame - 1) * 2]);
    // The ramp position now equals the target, so the step is 0 and even an exact comparison
    // holds.
    EXPECT_EQ(Constant(0.5f, kFrames, 2), Process(ProcessMixerFader, unit.state, Constant(1.0f, kFrames, 2), 2));

    fader.targetGain.store(1.0f);
    EXPECT_EQ(input, Process(ProcessMixerFader, unit.state, input, 2));
    // The pass-through moved the ramp to full gain, so the next ramp starts there.
    fader.targetGain.store(0.0f);
    const std::vector<float> next = Process(ProcessMixerFader, unit.state, Constant(1.0f, kFrames, 2), 2);
    // From 1 the first gain of this ramp is 255/256, about 0.996; had the position stayed at 0.5,
    // it would be about 0.498.
    EXPECT_GT(next[0], 0.99f);
}

TEST(MixerFader, MeteringIgnoresChannelsPastTheEighth)
{
    MixerFaderState fader {};
    SetupFaderMeter(fader, kRate);
    fader.flags.store(kMixerFaderMeter);
    UnitInstance unit(&fader);
    const int32_t channels = 10;
    std::vector<float> input(kFrames * channels, 0.0f);
    for (uint32_t frame = 0; frame < kFrames; ++frame)
    {
        // Index 1 is metered; index 9 is louder but lies past the eight meters, so a maximum of 1
        // would show that it leaked in.
        input[frame * channels + 1] = 0.25f;
        input[frame * channels + 9] = 1.0f;
    }
    Process(ProcessMixerFader, unit.state, input, channels);
    EXPECT_FLOAT_EQ(0.25f, fader.maxPeak);
    EXPECT_FLOAT_EQ(0.25f, fader.channels[1].heldPeak);
    // The mean square climbs from 0 towards 0.25 squared, 0.0625, so the upper bound sits just
    // above that limit.
    EXPECT_GT(fader.maxMeanSquare, 0.0f);
    EXPECT_LT(fader.maxMeanSquare, 0.0626f);
}

TEST(MixerFader, LevelTrackingCountsTheSuspendHoldDownToZero)
{
    MixerFaderState fader {};
    SetupFaderMeter(fader, kRate);
    fader.flags.store(kMixerFaderTrackLevel);
    // One block of 256 frames leaves 44; the second would go below zero and is held at 0.
    fader.suspendHold.store(300);
    UnitInstance unit(&fader);
    Process(ProcessMixerFader, unit.state, Constant(0.5f, kFrames, 2), 2);
    EXPECT_EQ(300 - static_cast<int32_t>(kFrames), fader.suspendHold.load());
    EXPECT_GT(fader.level.load(), 0.0f);
    Process(ProcessMixerFader, unit.state, Constant(0.5f, kFrames, 2), 2);
    EXPECT_EQ(0, fader.suspendHold.load());
}

TEST(MixerDuck, AttackZeroFollowsTheInputAtOnceAndRatioOneAppliesOnlyTheMakeUpGain)
{
    std::vector<float> sideChain(kFrames * 2, 0.0f);
    {
        // A side-chain mix of 0, the last value, makes the detector hear only the source. Zero
        // attack gives a coefficient of 1, so a single frame of 0.5 sets the level to 0.25.
        const float parameters[kDuckParameterCount] = { -40.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        Duck duck(parameters, sideChain.data());
        Process(ProcessMixerDuck, duck.unit.state, Constant(0.5f, 1, 2), 2);
        EXPECT_NEAR(0.25f, duck.State().level, 1e-6f);
    }
    {
        // Ratio 1 makes the curve's exponent 0, so only the 6 dB of make-up remain, a gain of
        // about 1.995. The first block carries the gain up from its starting 0.
        const float parameters[kDuckParameterCount] = { -80.0f, 1.0f, 0.01f, 0.01f, 6.0f, 10.0f, 0.0f };
        Duck duck(parameters, sideChain.data());
        Process(ProcessMixerDuck, duck.unit.state, Constant(0.9f, kFrames, 2), 2);
        const std::vector<float> out = Process(ProcessMixerDuck, duck.unit.state, Constant(1.0f, kFrames, 2), 2);
        EXPECT_NEAR(std::pow(10.0f, 6.0f * 0.05f), out.back(), 1e-4f);
    }
}

TEST(MixerDuck, ALoudSideChainLowersTheGainAndItsParametersAreTheTablesOwn)
{
    std::vector<float> sideChain(kFrames * 2, 0.8f);
    // Mix 1 takes the level from the side-chain alone: 0.8 squared is 0.64, about -1.9 dB, which
    // lies 28 dB above the threshold of -30.
    const float parameters[kDuckParameterCount] = { -30.0f, 4.0f, 0.001f, 0.3f, 0.0f, 0.0f, 1.0f };
    Duck duck(parameters, sideChain.data());
    std::vector<float> out;
    for (int block = 0; block < 8; ++block)
        out = Process(ProcessMixerDuck, duck.unit.state, Constant(0.5f, kFrames, 2), 2);
    // Above the threshold by about 28 dB at ratio 4 leaves about 21 dB of reduction.
    EXPECT_NEAR(-21.0f, 20.0f * std::log10(out.back() / 0.5f), 1.0f);
    float buffer[2] = {};
    GetMixerDuckFloatBuffer(&duck.unit.state, "", buffer, 2);
    EXPECT_NEAR(20.0f * std::log10(duck.State().currentGain), buffer[1], 1e-4f);

    const EffectPluginDescriptor& descriptor = GetDuckVolumeDescriptor();
    EXPECT_STREQ("Duck Volume", descriptor.name);
    EXPECT_EQ(kEffectPluginSideChainTarget, descriptor.flags);
    ASSERT_EQ(7u, descriptor.parameterCount);
    const struct
    {
        const char* name;
        const char* unit;
        float min, max, defaultValue, scale, exponent;
    } expected[] = {
        { "Threshold", "dB", -80, 0, -10, 1, 1 }, { "Ratio", "%", 0.2f, 10, 2, 1, 1 }, { "Attack Time", "s", 0, 10, 0.1f, 1, 3 },
        { "Release Time", "s", 0, 10, 0.3f, 1, 3 }, { "Make-up Gain", "dB", -80, 40, 0, 1, 1 }, { "Knee", "dB", 0, 50, 10, 1, 1 },
        { "Sidechain Mix", "%", 0, 1, 1, 100, 1 },
    };
    for (uint32_t i = 0; i < 7; ++i)
    {
        const EffectPluginParameter& parameter = descriptor.parameters[i];
        EXPECT_STREQ(expected[i].name, parameter.name);
        EXPECT_STREQ(expected[i].unit, parameter.unit);
        EXPECT_EQ(expected[i].min, parameter.min);
        EXPECT_EQ(expected[i].max, parameter.max);
        EXPECT_EQ(expected[i].defaultValue, parameter.defaultValue);
        // MakeParameter packs the two display values into the unused bytes, scale first, so both
        // offsets are checked here.
        float scale = 0.0f, exponent = 0.0f;
        std::memcpy(&scale, parameter.unused, 4);
        std::memcpy(&exponent, parameter.unused + 4, 4);
        EXPECT_EQ(expected[i].scale, scale) << i;
        EXPECT_EQ(expected[i].exponent, exponent) << i;
        EXPECT_NE(nullptr, parameter.description);
    }
    // Indices past the table and a missing state are ignored.
    EXPECT_EQ(0, SetMixerDuckParameter(&duck.unit.state, 7, 1.0f));
    UnitInstance empty(nullptr);
    EXPECT_EQ(0, SetMixerDuckParameter(&empty.state, 0, 1.0f));
}

TEST(MixerSendReceive, ASendRampsIntoTheSliceAndAReceiveAddsIt)
{
    std::vector<float> slice(kFrames * 2, 0.0f);
    MixerEffectState send {};
    UnitInstance sendUnit(&send, slice.data());
    // Ramp position and target are both 0, so the send passes its input and leaves the slice
    // untouched.
    EXPECT_EQ(Constant(0.7f, kFrames, 2), Process(ProcessMixerSend, sendUnit.state, Constant(0.7f, kFrames, 2), 2));
    EXPECT_EQ(Constant(0.0f, kFrames, 2), slice);

    send.wetGain.store(1.0f);
    Process(ProcessMixerSend, sendUnit.state, Constant(0.5f, kFrames, 2), 2);
    // The ramp runs over 512 interleaved samples: the first adds 0.5 / 512, about 0.001, and the
    // last the full 0.5.
    EXPECT_LT(slice[0], 0.01f);
    EXPECT_FLOAT_EQ(0.5f, slice.back());
    EXPECT_EQ(1.0f, send.sendGain);

    MixerEffectState receive {};
    UnitInstance receiveUnit(&receive, slice.data());
    const std::vector<float> out = Process(ProcessMixerReceive, receiveUnit.state, Constant(0.25f, kFrames, 2), 2);
    EXPECT_FLOAT_EQ(0.75f, out.back());
}

TEST(MixerOutputTap, AFullTapStopsCapturingAndKeepsPassingOrSilencing)
{
    // Room for one and a half stereo blocks: the first stores 512 floats of 0.1, the second the
    // remaining 256 of 0.2 and the third nothing, while all three still pass through.
    std::vector<float> captured(kFrames * 3, 0.0f);
    MixerOutputTap tap {};
    tap.buffer.store(captured.data());
    tap.capacity.store(static_cast<uint32_t>(captured.size()));
    UnitInstance unit(&tap);
    for (float value : { 0.1f, 0.2f, 0.3f })
        EXPECT_EQ(Constant(value, kFrames, 2), Process(ProcessMixerOutputTap, unit.state, Constant(value, kFrames, 2), 2));
    EXPECT_EQ(captured.size(), tap.writePosition.load());
    EXPECT_EQ(0.1f, captured[0]);
    EXPECT_EQ(0.2f, captured.back());
    tap.mute.store(true);
    EXPECT_EQ(Constant(0.0f, kFrames, 2), Process(ProcessMixerOutputTap, unit.state, Constant(0.4f, kFrames, 2), 2));
}
