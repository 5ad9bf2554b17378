/*
 * Times an audio chain built from the mixer's units against a hand-written equivalent, then
 * reports how far their levels differ. Each chain keeps state between blocks, so every benchmark
 * makes its own. Within a block the send fills the slice first, the fader and duck shape the
 * music, the receive adds the slice back, and the slice is cleared last. Both chains read the same
 * parameters and signals, so a change to one has to be mirrored in the other for the comparison to
 * hold.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/mixer/MixerBuiltinEffects.h"
#include "Modules/Audio/Public/mixer/MixerFastMath.h"

// One 1,024-frame stereo block through the mixer's units: a send from an effects bus into a
// side-chain slice, a ramping "VUFader" on the music bus, a "Duck Volume" keyed from that slice
// and a "Receive" of the same slice, beside a plain implementation of the same processing that
// converts levels with std::pow and std::log10 on every frame.
namespace
{
const uint32_t kFrames = 1024;
const int32_t kChannels = 2;
const size_t kSamples = kFrames * kChannels;
const float kRate = 48000.0f;
// Threshold, ratio, attack, release, make-up, knee, side-chain mix.
const float kDuck[kDuckParameterCount] = { -30.0f, 4.0f, 0.01f, 0.3f, 2.0f, 6.0f, 1.0f };
// The fader alternates between these levels block by block, so every block ramps.
const float kFaderLevels[2] = { -6.0f, -12.0f };

// Samples are interleaved: frame times channel count, plus channel. The music channels sit one
// radian apart, while both effects channels carry the same wave.
struct Signals
{
    std::vector<float> music = std::vector<float>(kSamples);
    std::vector<float> effects = std::vector<float>(kSamples);

    Signals()
    {
        for (uint32_t frame = 0; frame < kFrames; ++frame)
        {
            for (int32_t c = 0; c < kChannels; ++c)
            {
                music[frame * kChannels + c] = 0.5f * std::sin(0.05f * static_cast<float>(frame) + static_cast<float>(c));
                effects[frame * kChannels + c] = 0.7f * std::sin(0.13f * static_cast<float>(frame));
            }
        }
    }
};

// The units as the mixer runs them, each with its instance state.
struct MixerChain
{
    // The send, duck and receive units hold raw pointers into this vector, so it must not be
    // resized while the chain lives.
    std::vector<float> slice = std::vector<float>(kSamples, 0.0f);
    std::vector<float> scratch = std::vector<float>(kSamples);
    std::vector<float> faded = std::vector<float>(kSamples);
    std::vector<float> ducked = std::vector<float>(kSamples);
    std::vector<float> out = std::vector<float>(kSamples);
    MixerFaderState fader {};
    MixerEffectState send {};
    MixerEffectState receive {};
    EffectPluginInstanceState faderUnit {}, sendUnit {}, duckUnit {}, receiveUnit {};
    int block = 0;

    MixerChain()
    {
        fader.flags.store(kMixerFaderApplyGain);
        fader.currentGain = 1.0f;
        send.wetGain.store(1.0f);
        send.sendGain = 1.0f;
        for (EffectPluginInstanceState* unit : { &faderUnit, &sendUnit, &duckUnit, &receiveUnit })
            unit->sampleRate = static_cast<uint32_t>(kRate);
        faderUnit.userData = &fader;
        sendUnit.userData = &send;
        sendUnit.sideChainBuffer = slice.data();
        duckUnit.sideChainBuffer = slice.data();
        receiveUnit.userData = &receive;
        receiveUnit.sideChainBuffer = slice.data();
        // Unlike the other units, the duck has no state member here. It is created before its
        // parameters are set and released by the destructor.
        CreateMixerDuck(&duckUnit);
        for (int32_t i = 0; i < kDuckParameterCount; ++i)
            SetMixerDuckParameter(&duckUnit, i, kDuck[i]);
    }
    ~MixerChain() { ReleaseMixerDuck(&duckUnit); }

    void Process(Signals& signals)
    {
        ProcessMixerSend(&sendUnit, signals.effects.data(), scratch.data(), kFrames, kChannels, kChannels);
        fader.targetGain.store(MixerDecibelsToGain(kFaderLevels[block++ & 1]));
        ProcessMixerFader(&faderUnit, signals.music.data(), faded.data(), kFrames, kChannels, kChannels);
        ProcessMixerDuck(&duckUnit, faded.data(), ducked.data(), kFrames, kChannels, kChannels);
        ProcessMixerReceive(&receiveUnit, ducked.data(), out.data(), kFrames, kChannels, kChannels);
        std::fill(slice.begin(), slice.end(), 0.0f);
    }
};

// The same processing written plainly: decibels through std::pow, the duck's curve through
// std::log10 and std::pow on every frame.
struct PlainChain
{
    std::vector<float> slice = std::vector<float>(kSamples, 0.0f);
    std::vector<float> ducked = std::vector<float>(kSamples);
    std::vector<float> out = std::vector<float>(kSamples);
    float faderGain = 1.0f;
    float sendGain = 1.0f;
    float level = 0.0f;
    // Starts at zero, so the first eight frames fade the music in, each adding an eighth of the
    // first target.
    float duckGain = 0.0f;
    float duckStep = 0.0f;
    int block = 0;

    void Process(Signals& signals)
    {
        for (size_t i = 0; i < kSamples; ++i)
            slice[i] += signals.effects[i] * sendGain;
        const float faderDecibels = kFaderLevels[block++ & 1];
        const float startGain = faderGain;
        // The exponent turns a time into a count of updates: the attack gives 0.01 * 48000 * 2 =
        // 960, so 960 updates leave about 1 % of the gap to a steady input. The release gives
        // 28,800.
        const float attack = 1.0f - std::pow(0.00999999f, 1.0f / (kDuck[kDuckAttackTime] * kRate * kChannels));
        const float release = 1.0f - std::pow(0.00999999f, 1.0f / (kDuck[kDuckReleaseTime] * kRate * kChannels));
        const float knee = kDuck[kDuckKnee];
        // The factor 0.5 is there because the curve is applied to a power ratio. With ratio 4, e
        // is -0.375, so a level 10 dB over the threshold (v = 10) is cut by 7.5 dB and ends 2.5 dB
        // over it.
        const float e = (1.0f / kDuck[kDuckRatio] - 1.0f) * 0.5f;
        for (uint32_t frame = 0; frame < kFrames; ++frame)
        {
            const float target = std::pow(10.0f, faderDecibels / 20.0f);
            faderGain = startGain + (target - startGain) * static_cast<float>(frame + 1) / static_cast<float>(kFrames);
            float x[kChannels];
            float detected = 1e-11f;
            for (int32_t c = 0; c < kChannels; ++c)
            {
                const size_t i = frame * kChannels + c;
                x[c] = signals.music[i] * faderGain;
                const float keyed = x[c] + (slice[i] - x[c]) * kDuck[kDuckSidechainMix];
                // The louder channel decides, so both channels get one gain and the stereo balance
                // is kept.
                detected = std::max(detected, keyed * keyed);
            }
            level += (detected - level) * (detected > level ? attack : release);
            // Level over threshold as a power ratio: at -30 dB the factor is 1000, so a level of
            // 0.001 gives v = 1.
            const float v = std::pow(10.0f, -0.1f * kDuck[kDuckThreshold]) * level;
            const float kneeFactor = std::pow(10.0f, -0.1f * knee);
            const float makeUp = std::pow(10.0f, kDuck[kDuckMakeUpGain] / 20.0f);
            float targetGain = makeUp;
            if (v >= kneeFactor && v < 1.0f / kneeFactor)
            {
                // g runs from 0 to 12 dB across the knee. At 12 the exponent is -0.375 * 0.025 / 6
                // * 144 = -0.225, the same cut as v to the power e gives there, so the curve joins
                // without a jump.
                const float g = 10.0f * std::log10(v) + knee;
                targetGain = makeUp * std::pow(10.0f, e * 0.025f / knee * g * g);
            }
            else if (v >= kneeFactor)
                targetGain = makeUp * std::pow(v, e);
            // The gain approaches the curve in eight equal steps, re-aimed every eighth frame.
            if (frame % 8 == 0)
                duckStep = (targetGain - duckGain) * 0.125f;
            duckGain += duckStep;
            for (int32_t c = 0; c < kChannels; ++c)
            {
                const size_t i = frame * kChannels + c;
                ducked[i] = x[c] * duckGain;
                out[i] = ducked[i] + slice[i];
            }
        }
        // The send adds into the slice, so leaving it filled would stack each block's effects on
        // the last.
        std::fill(slice.begin(), slice.end(), 0.0f);
    }
};

// Root-mean-square level: a constant 0.5 gives a mean square of 0.25, about -6.02 dB. Silence
// gives minus infinity.
float LevelDecibels(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return static_cast<float>(10.0 * std::log10(sum / static_cast<double>(samples.size())));
}

void BM_MixerUnits(benchmark::State& state)
{
    Signals signals;
    MixerChain chain;
    for (auto _ : state)
    {
        chain.Process(signals);
        benchmark::DoNotOptimize(chain.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_MixerUnits);

void BM_PlainPowLog10(benchmark::State& state)
{
    Signals signals;
    PlainChain chain;
    for (auto _ : state)
    {
        chain.Process(signals);
        benchmark::DoNotOptimize(chain.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_PlainPowLog10);

// Both chains settle on the same signal; the levels of their ducked music are compared block by
// block, once, before timing.
void BM_LevelDifference(benchmark::State& state)
{
    Signals signals;
    MixerChain mixer;
    PlainChain plain;
    float worst = 0.0f;
    for (int block = 0; block < 64; ++block)
    {
        mixer.Process(signals);
        plain.Process(signals);
        // Skips the first 32 blocks to leave out the start-up: their 32,768 frames outlast the
        // release's 28,800 updates.
        if (block >= 32)
            worst = std::max(worst, std::fabs(LevelDecibels(mixer.ducked) - LevelDecibels(plain.ducked)));
    }
    // The comparison is already done, so this loop only satisfies the library; the counter below
    // is the result, not the row's time.
    for (auto _ : state)
        benchmark::DoNotOptimize(worst);
    state.counters["max_level_difference_dB"] = worst;
}
BENCHMARK(BM_LevelDifference)->Iterations(1);
}

BENCHMARK_MAIN();
