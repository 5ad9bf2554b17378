/*
 * Implements the mixer's built-in units as callbacks over interleaved float buffers, plus the
 * static descriptors that expose them. A process callback finds the unit's record in the instance
 * state's userData, loads the settings it needs, runs the block and leaves ramp positions or
 * detector state in the record for the next block. Sends add into a side-chain slice that receives
 * and ducks read, so a send must run before its reader to be heard in the same block. Only the
 * duck has create and release callbacks; fader, send and tap need userData set before their first
 * block.
 */
#include "Modules/Audio/Public/mixer/MixerBuiltinEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/mixer/MixerFastMath.h"
#include "Runtime/Allocator/Memory.h"

namespace
{
const std::memory_order kRelaxed = std::memory_order_relaxed;

// Zeroing first leaves the callbacks and counts that a caller does not set at null or zero. It
// also guarantees the terminator that strncpy omits for a long name, which is cut to fit.
EffectPluginDescriptor MakeDescriptor(const char* name, uint32_t flags, EffectPluginProcessCallback process)
{
    EffectPluginDescriptor descriptor;
    std::memset(&descriptor, 0, sizeof(descriptor));
    descriptor.descriptorSize = sizeof(EffectPluginDescriptor);
    descriptor.parameterSize = sizeof(EffectPluginParameter);
    descriptor.flags = flags;
    std::strncpy(descriptor.name, name, sizeof(descriptor.name) - 1);
    descriptor.process = process;
    return descriptor;
}

EffectPluginParameter MakeParameter(const char* name, const char* unit, float min, float max, float defaultValue, float displayScale,
    float displayExponent, const char* description)
{
    EffectPluginParameter parameter;
    std::memset(&parameter, 0, sizeof(parameter));
    std::strncpy(parameter.name, name, sizeof(parameter.name) - 1);
    std::strncpy(parameter.unit, unit, sizeof(parameter.unit) - 1);
    parameter.description = description;
    parameter.min = min;
    parameter.max = max;
    parameter.defaultValue = defaultValue;
    // The display scale and exponent travel as raw float bytes in the unused field, scale at
    // offset 0 and exponent at offset 4, so a reader has to copy them out the same way.
    std::memcpy(parameter.unused, &displayScale, sizeof(float));
    std::memcpy(parameter.unused + 4, &displayExponent, sizeof(float));
    return parameter;
}

// The cast is unchecked: userData must hold the record type that belongs to the descriptor's
// callback. Null passes through, which the duck's parameter and buffer callbacks test for.
template<class T>
T* UserData(EffectPluginInstanceState* state)
{
    return static_cast<T*>(state->userData);
}

// Mean square and peak meters of one channel, with their held values.
void MeterChannel(MixerFaderState& fader, MixerChannelMeter& meter, float x)
{
    // The added 1e-16 keeps a silent meter from decaying into denormal floats, which are slow to
    // compute with on many processors.
    meter.meanSquare += (x * x - meter.meanSquare) * fader.meanSquareCoefficient + 1e-16f;
    // A new maximum restarts the hold. The counter then drops by one per sample, and the held
    // value decays only once it has reached zero: with a holdLength of 96000, after 96000 samples
    // without a new maximum.
    if (meter.meanSquare > meter.heldMeanSquare)
    {
        meter.heldMeanSquare = meter.meanSquare;
        meter.meanSquareHold = fader.holdLength;
    }
    else if (meter.meanSquareHold-- <= 0)
        meter.heldMeanSquare = meter.heldMeanSquare * fader.heldDecay + 1e-16f;
    const float magnitude = std::fabs(x);
    meter.peak = magnitude >= meter.peak ? magnitude : meter.peak * fader.peakDecay + 1e-16f;
    if (meter.peak > meter.heldPeak)
    {
        meter.heldPeak = meter.peak;
        meter.peakHold = fader.holdLength;
    }
    else if (meter.peakHold-- <= 0)
        meter.heldPeak = meter.heldPeak * fader.heldDecay + 1e-16f;
}

// The maxima are overwritten at each frame, so after a block they describe its last frame; short
// peaks survive through each meter's own decay and hold. Channels past the eighth have no meter
// and are skipped.
void MeterBlock(MixerFaderState& fader, const float* output, uint32_t frames, int32_t channels)
{
    const int32_t metered = std::min(channels, kMixerMeteredChannels);
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        const float* samples = output + static_cast<size_t>(frame) * channels;
        float maxPeak = 0.0f, maxHeldPeak = 0.0f, maxMeanSquare = 0.0f, maxHeldMeanSquare = 0.0f;
        for (int32_t c = 0; c < metered; ++c)
        {
            MixerChannelMeter& meter = fader.channels[c];
            MeterChannel(fader, meter, samples[c]);
            maxPeak = std::max(maxPeak, meter.peak);
            maxHeldPeak = std::max(maxHeldPeak, meter.heldPeak);
            maxMeanSquare = std::max(maxMeanSquare, meter.meanSquare);
            maxHeldMeanSquare = std::max(maxHeldMeanSquare, meter.heldMeanSquare);
        }
        fader.maxPeak = maxPeak;
        fader.maxHeldPeak = maxHeldPeak;
        fader.maxMeanSquare = maxMeanSquare;
        fader.maxHeldMeanSquare = maxHeldMeanSquare;
    }
}

// Smooths the square of each frame's loudest channel, over all channels and not just the metered
// eight. It uses meanSquareCoefficient, so SetupFaderMeter must have run even when metering is
// off.
void TrackLevel(MixerFaderState& fader, const float* output, uint32_t frames, int32_t channels)
{
    float level = fader.level.load(kRelaxed);
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        const float* samples = output + static_cast<size_t>(frame) * channels;
        float loudest = 0.0f;
        for (int32_t c = 0; c < channels; ++c)
            loudest = std::max(loudest, std::fabs(samples[c]));
        level += (loudest * loudest - level) * fader.meanSquareCoefficient + 1e-16f;
    }
    fader.level.store(level, kRelaxed);
    // The hold counts frames down and stops at zero: 300 becomes 44 after 256 frames, then 0. The
    // -1 of a suspended unit is left alone.
    const int32_t hold = fader.suspendHold.load(kRelaxed);
    if (hold > 0)
        fader.suspendHold.store(std::max(hold - static_cast<int32_t>(frames), 0), kRelaxed);
}

// The common stereo case of a fader ramp, written so that it vectorises.
void RampStereo(const float* __restrict input, float* __restrict output, uint32_t frames, float start, float step)
{
    for (int32_t frame = 0; frame < static_cast<int32_t>(frames); ++frame)
    {
        // Counting from frame + 1 makes the last frame land on the target. From 1 to 0.5 over 256
        // frames, the first gain is about 0.998 and the last 0.5.
        const float gain = start + step * static_cast<float>(frame + 1);
        output[2 * frame] = input[2 * frame] * gain;
        output[2 * frame + 1] = input[2 * frame + 1] * gain;
    }
}

// A send's ramp added into its slice; each sample's gain comes from its index.
void AddRamp(const float* __restrict input, float* __restrict sideChain, uint32_t samples, float start, float step)
{
    for (int32_t i = 0; i < static_cast<int32_t>(samples); ++i)
        sideChain[i] += input[i] * (start + step * static_cast<float>(i + 1));
}

// The detector's input of each stereo frame: the larger square of the blended channels.
void DetectStereo(const float* __restrict input, const float* __restrict key, float sourceWeight, float keyWeight, float* __restrict detected,
    uint32_t frames)
{
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        const float left = input[2 * frame] * sourceWeight + key[2 * frame] * keyWeight;
        const float right = input[2 * frame + 1] * sourceWeight + key[2 * frame + 1] * keyWeight;
        // The floor of 1e-11 keeps the detector above zero in silence, so the logarithm in
        // DuckCurve stays finite.
        detected[frame] = std::max(std::max(left * left, right * right), 1e-11f);
    }
}

void ScaleStereo(const float* __restrict input, float* __restrict output, const float* __restrict gains, uint32_t frames)
{
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        output[2 * frame] = input[2 * frame] * gains[frame];
        output[2 * frame + 1] = input[2 * frame + 1] * gains[frame];
    }
}

// The duck's gain for detector level v (mean square) after the threshold.
float DuckCurve(float v, float makeUp, float kneeFactor, float knee, float e, float q)
{
    // v is relative to the threshold, so 1 means exactly at it, and the knee reaches equally far
    // below and above. With a knee of 0, kneeFactor is 1 and the middle branch can never be taken.
    if (v < kneeFactor)
        return makeUp;
    // 10 log10 v through the fast logarithm: log2 v x 10 log10 2.
    const float log2V = MixerFastLog2(v);
    if (v < 1.0f / kneeFactor)
    {
        // g is the distance in decibels above the knee's lower edge; its square grows from 0 there
        // to meet the straight curve at the upper edge. With knee 10 and ratio 4, e is -0.375 and
        // q is -0.0009375: at the threshold g is 10 and the reduction about 1.9 dB; 10 dB higher g
        // is 20 and it is 7.5 dB, the same as v to the power e.
        const float g = 3.0103f * log2V + knee;
        return makeUp * MixerFastPow10(q * g * g);
    }
    // This is makeUp times v to the power e. At ratio 4 and 28 dB over the threshold it gives 2 x
    // -0.375 x 28 = -21 dB.
    return makeUp * MixerFastExp2(e * log2V);
}

// 1 - 0.00999999^(1 / samples), or 1 when there are no samples to smooth over.
float DetectorCoefficient(float samples)
{
    // The negated test also sends NaN here. A coefficient of 1 makes the detector take each new
    // value at once.
    if (!(samples > 0.0f))
        return 1.0f;
    return 1.0f - std::exp2(std::log2(0.00999999f) / samples);
}
}

// Must run before a fader meters or tracks its level, and again if the sample rate changes.
// peakDecay is a complement because the peak is multiplied by it, while meanSquareCoefficient is
// the fraction moved towards the new value.
void SetupFaderMeter(MixerFaderState& state, float sampleRate)
{
    state.meanSquareCoefficient = MixerSmoothingCoefficient(0.99f, 0.3f * sampleRate);
    state.peakDecay = 1.0f - MixerSmoothingCoefficient(0.9f, 1.7f * sampleRate);
    state.heldDecay = MixerFastPow10(-0.5f / sampleRate);
    state.holdLength = static_cast<int32_t>(2.0f * sampleRate);
}

// The gain stage runs first, so metering and level tracking see the signal after the fader. The
// outgoing channel count is ignored: output must hold length times inChannels floats. A new target
// is reached within one block, whatever the block's length.
int32_t ProcessMixerFader(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t)
{
    MixerFaderState& fader = *UserData<MixerFaderState>(state);
    const uint32_t flags = fader.flags.load(kRelaxed);
    const float target = fader.targetGain.load(kRelaxed);
    const size_t samples = static_cast<size_t>(length) * inChannels;
    // A target within 0.001 of full gain takes the copy path, without a ramp from the old gain.
    if ((flags & kMixerFaderApplyGain) && std::fabs(target - 1.0f) >= 0.001f)
    {
        // Each frame's gain comes from its index, so frames do not wait on one another.
        const float start = fader.currentGain;
        const float step = length != 0 ? (target - start) / static_cast<float>(length) : 0.0f;
        if (inChannels == 2)
            RampStereo(input, output, length, start, step);
        else
        {
            for (uint32_t frame = 0; frame < length; ++frame)
            {
                const float gain = start + step * static_cast<float>(frame + 1);
                const size_t first = static_cast<size_t>(frame) * inChannels;
                for (int32_t c = 0; c < inChannels; ++c)
                    output[first + c] = input[first + c] * gain;
            }
        }
        fader.currentGain = target;
    }
    else
    {
        std::memcpy(output, input, samples * sizeof(float));
        // A pass-through at full gain still moves the ramp there, so the next ramp starts from 1.
        if (flags & kMixerFaderApplyGain)
            fader.currentGain = target;
    }
    if (flags & kMixerFaderMeter)
        MeterBlock(fader, output, length, inChannels);
    if (flags & kMixerFaderTrackLevel)
        TrackLevel(fader, output, length, inChannels);
    return 0;
}

// All parameters start at 0, not at the descriptor's defaults, so they must be set before the
// first block: the ratio is used as a divisor. currentGain is 0 too, so a new unit rises from
// silence over its first eight frames.
int32_t CreateMixerDuck(EffectPluginInstanceState* state)
{
    MixerDuckState* duck = static_cast<MixerDuckState*>(NewWithLabel(sizeof(MixerDuckState), kMemAudio, alignof(MixerDuckState), __FILE__, __LINE__));
    std::memset(static_cast<void*>(duck), 0, sizeof(*duck));
    state->userData = duck;
    return 0;
}

int32_t ReleaseMixerDuck(EffectPluginInstanceState* state)
{
    if (state->userData != nullptr)
        DeleteWithLabel(state->userData, kMemAudio);
    state->userData = nullptr;
    return 0;
}

int32_t SetMixerDuckParameter(EffectPluginInstanceState* state, int32_t index, float value)
{
    MixerDuckState* duck = UserData<MixerDuckState>(state);
    if (duck != nullptr && index >= 0 && index < kDuckParameterCount)
        duck->parameters[index].store(value, kRelaxed);
    return 0;
}

int32_t GetMixerDuckFloatBuffer(EffectPluginInstanceState* state, const char*, float* buffer, int32_t count)
{
    const MixerDuckState* duck = UserData<MixerDuckState>(state);
    if (duck == nullptr || buffer == nullptr || count < 2)
        return 0;
    // The level is a mean square and the gain an amplitude, hence 10 and 20: a level of 0.25 and a
    // gain of 0.5 both read about -6 dB. Before the first block both are 0 and give minus
    // infinity.
    buffer[0] = 10.0f * std::log10(duck->level);
    buffer[1] = 20.0f * std::log10(duck->currentGain);
    return 0;
}

int32_t ProcessMixerDuck(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t)
{
    MixerDuckState& duck = *UserData<MixerDuckState>(state);
    float p[kDuckParameterCount];
    for (int32_t i = 0; i < kDuckParameterCount; ++i)
        p[i] = duck.parameters[i].load(kRelaxed);
    const float rateTimesChannels = static_cast<float>(state->sampleRate) * static_cast<float>(inChannels);
    const float attack = DetectorCoefficient(p[kDuckAttackTime] * rateTimesChannels);
    const float release = DetectorCoefficient(p[kDuckReleaseTime] * rateTimesChannels);
    // Once-per-block factors are exact; the curve between them uses the fast approximations.
    const float makeUp = std::exp2(3.3219281f * p[kDuckMakeUpGain] * 0.05f);
    // 3.3219281 is log2 10, so these are powers of ten in mean-square terms. A threshold of -30 dB
    // gives 1000, which scales a level at the threshold to 1; a knee of 10 dB gives 0.1.
    const float thresholdFactor = std::exp2(3.3219281f * -0.1f * p[kDuckThreshold]);
    const float kneeFactor = std::exp2(3.3219281f * -0.1f * p[kDuckKnee]);
    // Avoids a division by zero in q, which DuckCurve does not use when the knee is 0.
    const float kneeWidth = p[kDuckKnee] > 0.0f ? p[kDuckKnee] : 1.0f;
    const float e = (1.0f / p[kDuckRatio] - 1.0f) * 0.5f;
    const float q = e * 0.025f / kneeWidth;
    const float mix = p[kDuckSidechainMix];
    // Without a side-chain the detector hears only the source's share.
    const float* key = state->sideChainBuffer != nullptr ? state->sideChainBuffer : input;
    // key then points at the input only so that the loops have something to read. At full
    // side-chain mix the source weight is 0 as well, leaving the detector at its floor.
    const float keyWeight = state->sideChainBuffer != nullptr ? mix : 0.0f;
    const float sourceWeight = 1.0f - mix;
    const float keepAttack = 1.0f - attack;
    const float keepRelease = 1.0f - release;

    float level = duck.level;
    float gain = duck.currentGain;
    float step = duck.gainStep;
    // Step and countdown persist across blocks, so the eight-frame rhythm does not depend on where
    // a block ends.
    int32_t counter = duck.counter;
    // In chunks: detection and the output multiply are flat passes; only the detector and the
    // gain steps run frame after frame.
    const uint32_t kChunk = 256;
    float detected[kChunk];
    float gains[kChunk];
    for (uint32_t chunkStart = 0; chunkStart < length; chunkStart += kChunk)
    {
        const uint32_t frames = std::min(kChunk, length - chunkStart);
        const size_t first = static_cast<size_t>(chunkStart) * inChannels;
        if (inChannels == 2)
            DetectStereo(input + first, key + first, sourceWeight, keyWeight, detected, frames);
        else
        {
            for (uint32_t frame = 0; frame < frames; ++frame)
            {
                float loudest = 1e-11f;
                for (int32_t c = 0; c < inChannels; ++c)
                {
                    const size_t i = first + static_cast<size_t>(frame) * inChannels + c;
                    const float blended = input[i] * sourceWeight + key[i] * keyWeight;
                    loudest = std::max(loudest, blended * blended);
                }
                detected[frame] = loudest;
            }
        }
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            // level += (d - level) c + 1e-16, with c the attack or release coefficient.
            const float d = detected[frame];
            // Both candidates are formed while the comparison runs; one is kept.
            const float risen = level * keepAttack + (d * attack + 1e-16f);
            const float fallen = level * keepRelease + (d * release + 1e-16f);
            level = d > level ? risen : fallen;
            if (counter <= 0)
            {
                const float target = DuckCurve(thresholdFactor * level, makeUp, kneeFactor, p[kDuckKnee], e, q);
                // An eighth of the distance is added in each of the next eight frames, so the gain
                // arrives just as the curve is evaluated again. From 0 to a target of 1 it goes
                // 0.125, 0.25 and so on.
                step = (target - gain) * 0.125f;
                counter = 8;
            }
            --counter;
            gain += step;
            gains[frame] = gain;
        }
        if (inChannels == 2)
            ScaleStereo(input + first, output + first, gains, frames);
        else
        {
            for (uint32_t frame = 0; frame < frames; ++frame)
            {
                for (int32_t c = 0; c < inChannels; ++c)
                {
                    const size_t i = first + static_cast<size_t>(frame) * inChannels + c;
                    output[i] = input[i] * gains[frame];
                }
            }
        }
    }
    duck.level = level;
    duck.currentGain = gain;
    duck.gainStep = step;
    duck.counter = counter;
    return 0;
}

// Passes the source through unchanged and adds a scaled copy to the slice. The slice is not
// cleared here, so several sends can share it.
int32_t ProcessMixerSend(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t)
{
    MixerEffectState& effect = *UserData<MixerEffectState>(state);
    const size_t samples = static_cast<size_t>(length) * inChannels;
    std::memcpy(output, input, samples * sizeof(float));
    const float target = effect.wetGain.load(kRelaxed);
    float gain = effect.sendGain;
    float* sideChain = state->sideChainBuffer;
    // Two gains of 0 would add nothing, and the sample test keeps the step from dividing by zero.
    if (sideChain != nullptr && samples != 0 && (gain != 0.0f || target != 0.0f))
    {
        const float step = (target - gain) / static_cast<float>(samples);
        AddRamp(input, sideChain, static_cast<uint32_t>(samples), gain, step);
    }
    // Follows the target even without a slice, so one that appears later does not start with an
    // old ramp.
    effect.sendGain = target;
    return 0;
}

int32_t ProcessMixerReceive(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t)
{
    const size_t samples = static_cast<size_t>(length) * inChannels;
    const float* sideChain = state->sideChainBuffer;
    if (sideChain == nullptr)
    {
        std::memcpy(output, input, samples * sizeof(float));
        return 0;
    }
    for (size_t i = 0; i < samples; ++i)
        output[i] = input[i] + sideChain[i];
    return 0;
}

// Captures the input before the mute is applied, so a silenced group is still recorded. Once the
// buffer is full, passing through or muting goes on without capture.
int32_t ProcessMixerOutputTap(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t)
{
    MixerOutputTap& tap = *UserData<MixerOutputTap>(state);
    const size_t samples = static_cast<size_t>(length) * inChannels;
    float* buffer = tap.buffer.load(kRelaxed);
    if (buffer != nullptr)
    {
        const uint32_t capacity = tap.capacity.load(kRelaxed);
        const uint32_t position = tap.writePosition.load(kRelaxed);
        // Counts floats, not frames, and guards the unsigned subtraction. With capacity 768 and
        // stereo blocks of 256 frames, successive blocks store 512, 256 and 0 floats.
        const size_t room = capacity > position ? capacity - position : 0;
        const size_t copied = std::min(samples, room);
        std::memcpy(buffer + position, input, copied * sizeof(float));
        tap.writePosition.store(position + static_cast<uint32_t>(copied), kRelaxed);
    }
    if (tap.mute.load(kRelaxed))
        std::memset(output, 0, samples * sizeof(float));
    else
        std::memcpy(output, input, samples * sizeof(float));
    return 0;
}

// Shares its callback with EmbeddedFader; what a unit does depends on the flags in its
// MixerFaderState, not on the descriptor.
const EffectPluginDescriptor& GetVUFaderDescriptor()
{
    static const EffectPluginDescriptor descriptor = MakeDescriptor("VUFader", 0, ProcessMixerFader);
    return descriptor;
}

const EffectPluginDescriptor& GetEmbeddedFaderDescriptor()
{
    static const EffectPluginDescriptor descriptor = MakeDescriptor("EmbeddedFader", 0, ProcessMixerFader);
    return descriptor;
}

const EffectPluginDescriptor& GetDuckVolumeDescriptor()
{
    // The order must match MixerDuckParameter, whose values index the record's parameters. The
    // array is static because the descriptor keeps pointing at it.
    static EffectPluginParameter parameters[kDuckParameterCount] = {
        MakeParameter("Threshold", "dB", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f, "Sidechain threshold above which ducking is applied"),
        MakeParameter("Ratio", "%", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f, "Ducking ratio"),
        MakeParameter("Attack Time", "s", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f, "Attack time for sidechain level detector"),
        MakeParameter("Release Time", "s", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f, "Release time for sidechain level detector"),
        MakeParameter("Make-up Gain", "dB", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f, "Make-up gain"),
        MakeParameter("Knee", "dB", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f, "Sharpness of compression curve knee"),
        MakeParameter("Sidechain Mix", "%", 0.0f, 1.0f, 1.0f, 100.0f, 1.0f,
            "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal."),
    };
    static const EffectPluginDescriptor descriptor = [] {
        EffectPluginDescriptor built = MakeDescriptor("Duck Volume", kEffectPluginSideChainTarget, ProcessMixerDuck);
        built.parameterCount = kDuckParameterCount;
        built.parameters = parameters;
        built.create = CreateMixerDuck;
        built.release = ReleaseMixerDuck;
        built.setFloatParameter = SetMixerDuckParameter;
        // Stored as an untyped pointer, so the compiler cannot check the signature; a caller has
        // to cast back to exactly this function type.
        built.getFloatBuffer = reinterpret_cast<void*>(GetMixerDuckFloatBuffer);
        return built;
    }();
    return descriptor;
}

const EffectPluginDescriptor& GetSendDescriptor()
{
    static const EffectPluginDescriptor descriptor = MakeDescriptor("Send", 0, ProcessMixerSend);
    return descriptor;
}

const EffectPluginDescriptor& GetReceiveDescriptor()
{
    static const EffectPluginDescriptor descriptor = MakeDescriptor("Receive", kEffectPluginSideChainTarget, ProcessMixerReceive);
    return descriptor;
}

const EffectPluginDescriptor& GetOutputTapDescriptor()
{
    static const EffectPluginDescriptor descriptor = MakeDescriptor("Mixer", 0, ProcessMixerOutputTap);
    return descriptor;
}
