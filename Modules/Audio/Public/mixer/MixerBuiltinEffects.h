#pragma once

// The mixer's own effect units: group faders with level meters, ducking, sends and receives, and
// output taps. Each is an effect plug-in descriptor run through the plug-in bridge on the kit's
// mixer thread; the unit's user data is the state record below. Fields that the main thread
// writes while the mixer thread reads are relaxed atomics: a unit picks up a new value at its
// next block.

#include <atomic>
#include <cstdint>

struct EffectPluginDescriptor;
struct EffectPluginInstanceState;
class AudioMixerGroup;
namespace AudioKit { class DSP; }

enum : uint32_t
{
    kMixerFaderApplyGain = 1u << 0,
    kMixerFaderMeter = 1u << 1,
    kMixerFaderTrackLevel = 1u << 2,
};

const int32_t kMixerMeteredChannels = 8;

struct MixerChannelMeter
{
    float peak;
    float heldPeak;
    float meanSquare;
    float heldMeanSquare;
    int32_t peakHold;
    int32_t meanSquareHold;
};

// State of a "VUFader" or "EmbeddedFader" unit.
struct MixerFaderState
{
    std::atomic<float> targetGain;        // written by the main thread
    float currentGain;                    // the mixer thread's ramp position
    float meanSquareCoefficient;
    float peakDecay;
    float heldDecay;
    std::atomic<float> level;             // slow mean square of the frame maximum, for suspending
    int32_t holdLength;                   // samples a held value stays
    std::atomic<uint32_t> flags;          // kMixerFader* bits
    std::atomic<int32_t> suspendHold;     // samples left before suspending may happen; -1 once suspended
    MixerChannelMeter channels[kMixerMeteredChannels];
    float maxPeak;
    float maxHeldPeak;
    float maxMeanSquare;
    float maxHeldMeanSquare;
};

// State of one mixer effect; the user data of "Send" and "Receive" units.
struct MixerEffectState
{
    AudioKit::DSP* dsp;                   // null when the effect has no unit
    void* wetConnection;                  // the unit's output connection
    void* dryConnection;                  // a connection around the unit
    std::atomic<float> wetGain;           // linear; the send's target gain
    float sendGain;                       // the send's ramp position
    float* sideChain;                     // the slice it takes, or shares as a send; may be null
};

// Parameters of "Duck Volume", in index order.
enum MixerDuckParameter : int32_t
{
    kDuckThreshold,
    kDuckRatio,
    kDuckAttackTime,
    kDuckReleaseTime,
    kDuckMakeUpGain,
    kDuckKnee,
    kDuckSidechainMix,
    kDuckParameterCount,
};

struct MixerDuckState
{
    float level;                          // detector mean square
    float currentGain;
    float gainStep;
    std::atomic<float> parameters[kDuckParameterCount];
    int32_t counter;                      // frames until the gain curve is evaluated again
};

// An output tap: captures a group's output into a buffer its owner provides.
struct MixerOutputTap
{
    AudioMixerGroup* group;
    std::atomic<float*> buffer;           // null once the owner dropped it
    std::atomic<uint32_t> capacity;       // floats
    std::atomic<uint32_t> writePosition;  // floats captured so far
    AudioKit::DSP* dsp;
    std::atomic<bool> mute;               // silences the group's output
};

// The descriptors, built once.
const EffectPluginDescriptor& GetVUFaderDescriptor();
const EffectPluginDescriptor& GetEmbeddedFaderDescriptor();
const EffectPluginDescriptor& GetDuckVolumeDescriptor();
const EffectPluginDescriptor& GetSendDescriptor();
const EffectPluginDescriptor& GetReceiveDescriptor();
const EffectPluginDescriptor& GetOutputTapDescriptor();

// Meter coefficients of a fader state for the output sample rate.
void SetupFaderMeter(MixerFaderState& state, float sampleRate);

// The processing callbacks (interleaved buffers of length frames by channels); each answers 0.
int32_t ProcessMixerFader(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t outChannels);
int32_t ProcessMixerDuck(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t outChannels);
int32_t ProcessMixerSend(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t outChannels);
int32_t ProcessMixerReceive(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t outChannels);
int32_t ProcessMixerOutputTap(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t outChannels);
int32_t CreateMixerDuck(EffectPluginInstanceState* state);
int32_t ReleaseMixerDuck(EffectPluginInstanceState* state);
int32_t SetMixerDuckParameter(EffectPluginInstanceState* state, int32_t index, float value);
// Writes the detector level and the current gain, both in decibels.
int32_t GetMixerDuckFloatBuffer(EffectPluginInstanceState* state, const char* name, float* buffer, int32_t count);
