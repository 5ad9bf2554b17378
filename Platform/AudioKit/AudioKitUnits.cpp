/*
 * Filters and reverberates interleaved float audio, one channel at a time, through callbacks that
 * SetUpBuiltinUnit installs in a unit's description. Set-up allocates the state with default
 * parameters, computes its coefficients and hands it to the unit; the read and parameter callbacks
 * cast that state back to its concrete type. Setting a parameter stores the raw value and
 * recomputes the coefficients, while clamping happens where a value is used. Samples remembered
 * between reads live in the state, so a signal may be cut into blocks of any length.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The kit's own effect units: a resonant low-pass (a biquad per channel) and a small reverb
// (four feedback combs into two all-passes per channel).
namespace AudioKit
{
namespace
{
const int32_t kMaxUnitChannels = 8;

struct LowPassState
{
    float parameters[2];
    float rate;
    float b0, b1, b2, a1, a2;
    float history[kMaxUnitChannels][4];   // x1, x2, y1, y2
};

// All coefficients are divided by a0, so ReadLowPass needs no division per sample. The b terms add
// up to the same as 1 + a1 + a2, so a constant signal passes at gain 1.
void UpdateLowPass(LowPassState& state)
{
    const float nyquist = state.rate * 0.5f;
    // Staying under half the sample rate keeps w below pi and alpha above zero, which a stable
    // filter needs. At a rate of 24000, a cutoff of 22000 becomes 11880.
    const float cutoff = std::clamp(state.parameters[0], 10.0f, std::min(22000.0f, nyquist * 0.99f));
    // Resonance 1 gives a q of about 0.707, which has no peak at the cutoff; 10 gives about 7.07.
    const float q = std::clamp(state.parameters[1], 1.0f, 10.0f) * 0.70710678f;
    const float w = 2.0f * 3.14159265f * cutoff / state.rate;
    const float alpha = std::sin(w) / (2.0f * q);
    const float cosW = std::cos(w);
    const float a0 = 1.0f + alpha;
    state.b0 = (1.0f - cosW) * 0.5f / a0;
    state.b1 = (1.0f - cosW) / a0;
    state.b2 = state.b0;
    state.a1 = -2.0f * cosW / a0;
    state.a2 = (1.0f - alpha) / a0;
}

LowPassState& LowPassOf(DSP* dsp) { return *static_cast<LowPassState*>(static_cast<DSPImpl*>(dsp)->state); }

Result ReadLowPass(DSP* dsp, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    LowPassState& state = LowPassOf(dsp);
    for (int32_t c = 0; c < inChannels; ++c)
    {
        // The index stops at 7 to stay inside the array, so separate histories exist for at most
        // eight channels.
        float* h = state.history[std::min(c, kMaxUnitChannels - 1)];
        for (uint32_t frame = 0; frame < length; ++frame)
        {
            const size_t i = static_cast<size_t>(frame) * inChannels + c;
            // The input is read before out[i] is written, so in and out may be the same buffer.
            const float x = in[i];
            const float y = state.b0 * x + state.b1 * h[0] + state.b2 * h[1] - state.a1 * h[2] - state.a2 * h[3];
            // The older sample of each pair moves first; the other order would overwrite it with
            // the newer one.
            h[1] = h[0];
            h[0] = x;
            h[3] = h[2];
            h[2] = y;
            out[i] = y;
        }
    }
    return kOK;
}


const int32_t kCombCount = 4;
const int32_t kAllPassCount = 2;
const float kCombSeconds[kCombCount] = { 0.0297f, 0.0371f, 0.0411f, 0.0437f };
const float kAllPassSeconds[kAllPassCount] = { 0.005f, 0.0017f };

// A ring whose length is the delay in samples. Tap gives the oldest sample and Push overwrites
// that same slot, so Tap must come first. The ring must hold at least one sample.
struct DelayLine
{
    std::vector<float> samples;
    size_t position = 0;

    float Tap() const { return samples[position]; }
    void Push(float value)
    {
        samples[position] = value;
        position = position + 1 == samples.size() ? 0 : position + 1;
    }
};

struct ReverbState
{
    float parameters[2];
    float rate;
    float feedback[kCombCount];
    DelayLine combs[kMaxUnitChannels][kCombCount];
    DelayLine allPasses[kMaxUnitChannels][kAllPassCount];
};

// With a decay of 1.5 s the 0.0297 s comb gets 10^(-0.0594), about 0.87. The exponent is negative
// for every clamped decay, so each feedback stays below 1 and the combs die away.
void UpdateReverb(ReverbState& state)
{
    const float decay = std::clamp(state.parameters[0], 0.1f, 20.0f);
    // Each comb loses 60 dB over the decay time.
    for (int32_t i = 0; i < kCombCount; ++i)
        state.feedback[i] = std::pow(10.0f, -3.0f * kCombSeconds[i] / decay);
}

ReverbState& ReverbOf(DSP* dsp) { return *static_cast<ReverbState*>(static_cast<DSPImpl*>(dsp)->state); }

Result ReadReverb(DSP* dsp, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    ReverbState& state = ReverbOf(dsp);
    // The wet level has no coefficient, so it is read here once per block. At 0 the delay lines
    // still run, and raising it later brings in a tail already under way.
    const float wet = std::clamp(state.parameters[1], 0.0f, 1.0f);
    for (int32_t c = 0; c < inChannels; ++c)
    {
        const int32_t line = std::min(c, kMaxUnitChannels - 1);
        for (uint32_t frame = 0; frame < length; ++frame)
        {
            const size_t i = static_cast<size_t>(frame) * inChannels + c;
            const float x = in[i];
            float sum = 0.0f;
            for (int32_t k = 0; k < kCombCount; ++k)
            {
                DelayLine& comb = state.combs[line][k];
                const float delayed = comb.Tap();
                comb.Push(x + delayed * state.feedback[k]);
                sum += delayed;
            }
            float y = sum * (1.0f / kCombCount);
            for (int32_t k = 0; k < kAllPassCount; ++k)
            {
                DelayLine& allPass = state.allPasses[line][k];
                const float delayed = allPass.Tap();
                // Feeding back +0.5 and forward -0.5 leaves the level of every frequency unchanged
                // and only smears it in time. A lone 1 comes out as -0.5 at once, 0.75 one delay
                // later, then 0.375.
                const float fed = y + delayed * 0.5f;
                allPass.Push(fed);
                y = delayed - fed * 0.5f;
            }
            out[i] = x * (1.0f - wet) + y * wet;
        }
    }
    return kOK;
}

// Both units keep their parameters in a float array and recompute their coefficients on a change.
template<class State, void (*Update)(State&)>
Result SetUnitParameter(DSP* dsp, int32_t index, float value)
{
    // Refused before the store, so the old value stays. A NaN would pass through std::clamp into
    // the coefficients and then remain in the samples fed back.
    if (!std::isfinite(value))
        return kErrInvalidParam;
    State& state = *static_cast<State*>(static_cast<DSPImpl*>(dsp)->state);
    state.parameters[index] = value;
    Update(state);
    return kOK;
}

// Returns the value as it was set, even where the unit clamps it for use. A null value pointer is
// accepted and nothing is written.
template<class State>
Result GetUnitParameter(DSP* dsp, int32_t index, float* value, char*)
{
    if (value != nullptr)
        *value = static_cast<State*>(static_cast<DSPImpl*>(dsp)->state)->parameters[index];
    return kOK;
}

DSPParameterDescription Parameter(const char* name, const char* label, float min, float max, float defaultValue)
{
    // The zeroed struct and the size - 1 limits below keep both strings terminated even when they
    // are cut short.
    DSPParameterDescription parameter {};
    std::strncpy(parameter.name, name, sizeof(parameter.name) - 1);
    std::strncpy(parameter.label, label, sizeof(parameter.label) - 1);
    parameter.min = min;
    parameter.max = max;
    parameter.defaultValue = defaultValue;
    return parameter;
}

DSPParameterDescription s_LowPassParameters[2] = { Parameter("Cutoff freq", "Hz", 10.0f, 22000.0f, 5000.0f),
    Parameter("Resonance", "", 1.0f, 10.0f, 1.0f) };
DSPParameterDescription s_ReverbParameters[2] = { Parameter("DecayTime", "s", 0.1f, 20.0f, 1.5f),
    Parameter("WetLevel", "", 0.0f, 1.0f, 0.33f) };
}

// Returns false for any other type and leaves the unit as it was. A rate of 0 or less counts as
// 48000.
bool SetUpBuiltinUnit(DSPImpl* unit, DSPType type, int32_t rate)
{
    DSPDescription& description = unit->description;
    const float sampleRate = static_cast<float>(rate > 0 ? rate : 48000);
    if (type == kDSPTypeLowPass)
    {
        LowPassState* state = new LowPassState {};
        state->parameters[0] = s_LowPassParameters[0].defaultValue;
        state->parameters[1] = s_LowPassParameters[1].defaultValue;
        state->rate = sampleRate;
        UpdateLowPass(*state);
        unit->state = state;
        unit->freeState = [](void* p) { delete static_cast<LowPassState*>(p); };
        std::strncpy(description.name, "Lowpass", sizeof(description.name) - 1);
        description.read = ReadLowPass;
        description.numParameters = 2;
        description.parameterDescriptions = s_LowPassParameters;
        description.setParameter = SetUnitParameter<LowPassState, UpdateLowPass>;
        description.getParameter = GetUnitParameter<LowPassState>;
        return true;
    }
    if (type == kDSPTypeReverb)
    {
        ReverbState* state = new ReverbState {};
        state->parameters[0] = s_ReverbParameters[0].defaultValue;
        state->parameters[1] = s_ReverbParameters[1].defaultValue;
        state->rate = sampleRate;
        // All eight channels get their lines now, so ReadReverb never allocates.
        for (int32_t c = 0; c < kMaxUnitChannels; ++c)
        {
            // The added 1 keeps a line from being empty at very low rates. At 48000 the first comb
            // gets 1425 + 1 samples.
            for (int32_t k = 0; k < kCombCount; ++k)
                state->combs[c][k].samples.assign(static_cast<size_t>(kCombSeconds[k] * sampleRate) + 1, 0.0f);
            for (int32_t k = 0; k < kAllPassCount; ++k)
                state->allPasses[c][k].samples.assign(static_cast<size_t>(kAllPassSeconds[k] * sampleRate) + 1, 0.0f);
        }
        UpdateReverb(*state);
        unit->state = state;
        // The unit sees only a void pointer, so the deleter restores the type; the delay lines'
        // vectors are freed with it.
        unit->freeState = [](void* p) { delete static_cast<ReverbState*>(p); };
        std::strncpy(description.name, "SFX Reverb", sizeof(description.name) - 1);
        description.read = ReadReverb;
        description.numParameters = 2;
        description.parameterDescriptions = s_ReverbParameters;
        description.setParameter = SetUnitParameter<ReverbState, UpdateReverb>;
        description.getParameter = GetUnitParameter<ReverbState>;
        return true;
    }
    return false;
}
}
