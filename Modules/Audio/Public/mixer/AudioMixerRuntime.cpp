/*
 * Turns a mixer constant into a live FMOD graph of channel groups and DSP units, then feeds it
 * values as snapshots blend. Create builds groups, side-chain slices, effect units, faders and dry
 * paths in that order, since later steps read what earlier ones stored, and ends with a first
 * Update. Each Update blends start values toward the target snapshot, lays overrides on top, marks
 * the slots that differ from the last applied ones and pushes just those. Units are handed
 * pointers into the runtime's arrays, so Destroy releases the units before it frees the arrays.
 */
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Modules/Audio/Public/AudioPluginBridge.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/MixerBuiltinEffects.h"
#include "Modules/Audio/Public/mixer/MixerFastMath.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Logging/LogSystem.h"

using namespace AudioKit;

namespace
{
// Marks an empty entry in both overrides and appliedValues. It is compared with ==, which works
// for infinity but would fail for NaN.
const float kNoValue = -std::numeric_limits<float>::infinity();
const std::memory_order kRelaxed = std::memory_order_relaxed;
const Result kNaNParameter = 35;

// Kit failures of the mixer go to the console, not the log; the caller carries on.
bool Check(Result result, int line)
{
    if (result == kOK)
        return true;
    PrintToConsole("FMOD error in %s line %d: code=%s (%d)\n", __FILE__, line, ResultText(result), result);
    return false;
}
// Passes on the line of the call itself, so the console names the failing kit call. The bool
// result lets a caller make later steps depend on it.
#define MIXER_KIT_CHECK(call) Check((call), __LINE__)

// Elements are value-initialised, so pointers start null and floats start at 0; Create and Destroy
// rely on this to tell what was built. Destroy frees the memory without running destructors, so T
// must not own anything. A zero count gives null, which the loops bounded by that count never
// touch.
template<class T>
T* AllocateArray(RuntimeBaseAllocator& allocator, uint32_t count)
{
    if (count == 0)
        return nullptr;
    T* elements = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T) > 8 ? alignof(T) : 8));
    for (uint32_t i = 0; elements != nullptr && i < count; ++i)
        new (&elements[i]) T();
    return elements;
}

void LogError(const char* message)
{
    LogString(core::string(message), 0, __FILE__, __LINE__, kLogModeError, 0);
}

bool IsBuiltinChainType(int32_t type)
{
    return type == kMixerEffectDuckVolume || type == kMixerEffectReceive || type == kMixerEffectSend;
}

// Plug-in types count up from kMixerEffectFirstPlugin, and the distance is the entry in the name
// buffer: first plug-in type + 2 reads entry 2. Lower types have no entry and give an empty name.
const char* PluginName(const AudioMixerConstant& constant, int32_t type)
{
    if (type < kMixerEffectFirstPlugin)
        return "";
    return MixerNameAt(constant.pluginEffectNameBuffer.Get(), constant.pluginEffectNameBufferSize, static_cast<uint32_t>(type - kMixerEffectFirstPlugin));
}

// An empty name finds nothing, so an effect without a name cannot match a plug-in whose own name
// is empty. Names are compared over at most 32 characters. The holder found has a non-null
// wrapper, which callers dereference without testing.
EffectPluginHolder* FindPlugin(const char* name)
{
    if (name[0] == 0)
        return nullptr;
    int32_t count = 0;
    EffectPluginHolder** holders = ListEffectPlugins(&count);
    for (int32_t i = 0; i < count; ++i)
    {
        if (holders[i]->wrapper != nullptr && std::strncmp(holders[i]->wrapper->descriptor.name, name, 32) == 0)
            return holders[i];
    }
    return nullptr;
}

// Decides who owns a slice of the side-chain memory: duck volumes, receives and plug-ins flagged
// as side-chain targets. Sends are left out because they borrow the slice of their target.
bool TakesSlice(const AudioMixerConstant& constant, int32_t type)
{
    if (type == kMixerEffectDuckVolume || type == kMixerEffectReceive)
        return true;
    if (type < kMixerEffectFirstPlugin)
        return false;
    EffectPluginHolder* holder = FindPlugin(PluginName(constant, type));
    return holder != nullptr && (holder->wrapper->descriptor.flags & kEffectPluginSideChainTarget) != 0;
}

DSP* CreateBuiltinUnit(const EffectPluginDescriptor& descriptor, System* system, void* userData, float* sideChain)
{
    EffectPluginHolder* holder = BuildEffectPluginHolder(descriptor);
    DSP* dsp = CreateEffectPluginDSP(holder, system, userData, sideChain, nullptr, nullptr);
    // The holder is needed just for the creation call, so the hold taken by building it is given
    // back here whether or not a unit came out.
    ReleaseEffectPluginHolder(holder);
    return dsp;
}

// A built-in unit is inserted bypassed; creation un-bypasses every unit once the graph stands.
void InsertBypassed(DSP* dsp, ChannelGroup* group)
{
    MIXER_KIT_CHECK(dsp->setBypass(true));
    MIXER_KIT_CHECK(group->addDSP(dsp, nullptr));
}

// Builds the unit of one effect and inserts it into its group. The group's channel group must
// exist and every slice must already be handed out, since a send reads the slice of a target that
// may come later in the list. On failure state.dsp stays null, and the rest of the runtime skips
// such an effect.
void CreateEffectUnit(AudioMixerRuntime& runtime, System* system, uint32_t index)
{
    const AudioMixerConstant& constant = *runtime.constant;
    const EffectConstant& effect = constant.effects[index];
    MixerEffectState& state = runtime.effects[index];
    ChannelGroup* group = runtime.groupChannels[effect.groupConstantIndex];
    const int32_t type = effect.type;
    int32_t reportedType = 1;
    switch (type)
    {
        case kMixerEffectDuckVolume:
            state.dsp = CreateBuiltinUnit(GetDuckVolumeDescriptor(), system, nullptr, state.sideChain);
            break;
        case kMixerEffectReceive:
            state.dsp = CreateBuiltinUnit(GetReceiveDescriptor(), system, &state, state.sideChain);
            break;
        case kMixerEffectSend:
        {
            // A send without a receiving slice has nothing to feed.
            if (effect.sendTargetEffectIndex == kMixerNoIndex || runtime.effects[effect.sendTargetEffectIndex].sideChain == nullptr)
                return;
            // The send and its target now share one buffer. The state is passed as user data as
            // well, so the unit can read the wetGain that PushEffects stores.
            state.sideChain = runtime.effects[effect.sendTargetEffectIndex].sideChain;
            state.dsp = CreateBuiltinUnit(GetSendDescriptor(), system, &state, state.sideChain);
            break;
        }
        case kMixerEffectEmbeddedFader:
        {
            const uint32_t g = effect.groupConstantIndex;
            MixerFaderState& embedded = runtime.embeddedFaders[g];
            state.dsp = CreateBuiltinUnit(GetEmbeddedFaderDescriptor(), system, &embedded, nullptr);
            SetupFaderMeter(embedded, static_cast<float>(runtime.sampleRate));
            // Moves the gain from the group's end fader to this embedded one. Exactly one of the
            // two may hold kMixerFaderApplyGain, otherwise the group volume would be applied
            // twice. Create later builds no end fader for a group left with neither the gain nor
            // the meter flag.
            embedded.flags.fetch_or(kMixerFaderApplyGain, kRelaxed);
            runtime.faders[g].flags.fetch_and(~kMixerFaderApplyGain, kRelaxed);
            break;
        }
        default:
            if (type >= 1 && type < kMixerEffectFirstPlugin)
                reportedType = type;
            // Negative types that no case above handles fall back to kit type 1, and reportedType
            // keeps its initial 1 to match.
            if (type < 0 || (type >= 1 && type < kMixerEffectFirstPlugin))
            {
                DSP* created = nullptr;
                if (MIXER_KIT_CHECK(system->createDSPByType(static_cast<DSPType>(type < 0 ? 1 : type), &created)))
                    state.dsp = created;
                else
                    LogError("Could not initialise internal audio effect");
                if (state.dsp != nullptr)
                    MIXER_KIT_CHECK(group->addDSP(state.dsp, nullptr));
            }
            else
            {
                reportedType = 0;
                const char* name = PluginName(constant, type);
                EffectPluginHolder* holder = FindPlugin(name);
                char message[512];
                const char* format = "Audio effect %s could not be found. Check that the project contains the correct native audio plugin "
                                     "libraries and that the importer settings are set up correctly.";
                if (holder == nullptr)
                {
                    std::snprintf(message, sizeof(message), format, name);
                    LogError(message);
                    return;
                }
                state.dsp = CreateEffectPluginDSP(holder, system, nullptr, state.sideChain, nullptr, nullptr);
                if (state.dsp == nullptr)
                {
                    std::snprintf(message, sizeof(message), format, holder->wrapper->descriptor.name);
                    LogError(message);
                }
                else
                    MIXER_KIT_CHECK(group->addDSP(state.dsp, nullptr));
            }
            break;
    }
    // Built-in units are inserted here in one place, bypassed; kit and plug-in units were already
    // added to the group in the default case.
    if (IsBuiltinChainType(type) || type == kMixerEffectEmbeddedFader)
    {
        if (state.dsp != nullptr)
            InsertBypassed(state.dsp, group);
    }
    // A send without a slice and a missing plug-in have returned before this point, so they do not
    // log this message.
    if (state.dsp == nullptr)
    {
        char message[160];
        std::snprintf(message, sizeof(message), "AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support it.\n",
            reportedType);
        LogError(message);
    }
}

// Joins the unit's input straight to its output beside it, so a wet level can mix the two.
void CreateDryPath(MixerEffectState& state)
{
    DSP* input = nullptr;
    DSP* output = nullptr;
    DSPConnection* wet = nullptr;
    DSPConnection* dry = nullptr;
    // Reads the unit's neighbours as they stand now, so the chain must be complete; a unit
    // inserted afterwards would not be taken into account.
    if (!MIXER_KIT_CHECK(state.dsp->getInput(0, &input, nullptr)) || !MIXER_KIT_CHECK(state.dsp->getOutput(0, &output, &wet)))
        return;
    // Stored before the dry connection is tried: if that fails, the wet level can still be set and
    // PushEffects skips the dry side.
    state.wetConnection = wet;
    if (MIXER_KIT_CHECK(output->addInput(input, &dry)))
        state.dryConnection = dry;
}

// Types from 0 up are bypassed at zero wet level, by their group's bypassEffects or by their own
// flag. A send is bypassed only when its wet level is exactly 0, because the group flag and its
// own flag are not enough by themselves. Other negative types, such as an embedded fader, are not
// bypassed, since that would drop the group's gain.
bool ShouldBypass(const AudioMixerConstant& constant, const EffectConstant& effect, float wet)
{
    const bool bypassable = effect.type >= 0 || (effect.type == kMixerEffectSend && wet == 0.0f);
    return bypassable && (wet == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass);
}

// Asks for the present state first, so the unit is touched only on a real change. wetGain must be
// stored before this is called.
void ApplyBypass(const AudioMixerConstant& constant, uint32_t index, MixerEffectState& state)
{
    const bool wanted = ShouldBypass(constant, constant.effects[index], state.wetGain.load(kRelaxed));
    bool current = false;
    if (MIXER_KIT_CHECK(state.dsp->getBypass(&current)) && current != wanted)
        MIXER_KIT_CHECK(state.dsp->setBypass(wanted));
}

// Blends from s to v at position t. With s = -20, v = 0 and t = 0.25, curve 0 gives -15, curve 1
// gives -16.875, curve 2 gives -18.75, curve 3 gives -10, curve 4 is already at 0 and curve 5
// still at -20. At t = 1 these six all arrive at v; an unknown curve gives 0 whatever the ends
// are.
float Interpolate(uint32_t curve, float s, float v, float t)
{
    const float d = v - s;
    switch (curve)
    {
        case 0: return s + t * d;
        case 1:
        {
            const float c = std::clamp(t, 0.0f, 1.0f);
            return s + (3.0f * c * c - 2.0f * c * c * c) * d;
        }
        case 2: return s + t * t * d;
        case 3: return s + std::sqrt(t) * d;
        case 4: return t > 1e-9f ? v : s;
        case 5: return t < 1.0f ? s : v;
        default: return 0.0f;
    }
}

// Computes every slot from startValues and the target snapshot, not from the previous result, so
// rounding does not build up over updates. The target's values must hold at least valueCount
// entries.
void InterpolateValues(AudioMixerRuntime& runtime)
{
    const SnapshotConstant& snapshot = runtime.constant->snapshots[runtime.targetSnapshot];
    const float* start = runtime.startValues;
    const float* target = snapshot.values.Get();
    float* current = runtime.currentValues;
    const float t = runtime.transitionPosition;
    const uint32_t curve = snapshot.defaultCurve;
    if (curve == 0)
    {
        // Equal ends are copied straight through, which keeps the value exact and avoids a NaN
        // from subtracting two equal infinities. Curve 0 is written out here to spare the call and
        // switch per slot.
        for (uint32_t i = 0; i < runtime.valueCount; ++i)
            current[i] = start[i] == target[i] ? target[i] : start[i] + t * (target[i] - start[i]);
    }
    else
    {
        for (uint32_t i = 0; i < runtime.valueCount; ++i)
            current[i] = start[i] == target[i] ? target[i] : Interpolate(curve, start[i], target[i], t);
    }
    // Slots with a curve of their own are worked out again from the start value, replacing the
    // default-curve result; this pass must therefore come last.
    for (uint32_t k = 0; k < snapshot.transitionIndexCount; ++k)
    {
        const uint32_t i = snapshot.transitionIndices[k];
        current[i] = start[i] == target[i] ? target[i] : Interpolate(snapshot.transitionTypes[k], start[i], target[i], t);
    }
}

void PushGroups(AudioMixerRuntime& runtime)
{
    const AudioMixerConstant& constant = *runtime.constant;
    for (uint32_t g = 0; g < runtime.groupCount; ++g)
    {
        const GroupConstant& group = constant.groups[g];
        if (runtime.changed[group.volumeIndex])
        {
            const float gain = MixerDecibelsToGain(runtime.currentValues[group.volumeIndex]);
            // Both states are visited, but only the one holding kMixerFaderApplyGain takes the
            // gain. Units see it through the atomic targetGain, as they were given these states as
            // user data.
            MixerFaderState* states[2] = { &runtime.faders[g], &runtime.embeddedFaders[g] };
            for (MixerFaderState* fader : states)
            {
                if ((fader->flags.load(kRelaxed) & kMixerFaderApplyGain) == 0)
                    continue;
                fader->targetGain.store(gain, kRelaxed);
                MIXER_KIT_CHECK(runtime.groupChannels[g]->setAudibilityFactor(gain));
            }
        }
        if (runtime.changed[group.pitchIndex])
            MIXER_KIT_CHECK(runtime.groupChannels[g]->setPitch(runtime.currentValues[group.pitchIndex]));
    }
}

void PushEffects(AudioMixerRuntime& runtime)
{
    const AudioMixerConstant& constant = *runtime.constant;
    for (uint32_t e = 0; e < runtime.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        MixerEffectState& state = runtime.effects[e];
        if (state.dsp == nullptr || effect.wetMixLevelIndex == kMixerNoIndex || !runtime.changed[effect.wetMixLevelIndex])
            continue;
        const float wet = MixerDecibelsToGain(runtime.currentValues[effect.wetMixLevelIndex]);
        // Stored even without a wet connection: a send reads it from its state, and ApplyBypass
        // below decides by it.
        state.wetGain.store(wet, kRelaxed);
        if (state.wetConnection != nullptr)
        {
            // The two mixes add up to 1: a wet gain of 0.25 leaves 0.75 on the dry path.
            MIXER_KIT_CHECK(static_cast<DSPConnection*>(state.wetConnection)->setMix(wet));
            // The dry path carries what the unit does not: the previous effect's level is
            // already applied upstream, so it takes no factor of its own here.
            if (state.dryConnection != nullptr)
                MIXER_KIT_CHECK(static_cast<DSPConnection*>(state.dryConnection)->setMix(1.0f - wet));
        }
        ApplyBypass(constant, e, state);
    }
    for (uint32_t e = 0; e < runtime.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        DSP* dsp = runtime.effects[e].dsp;
        if (dsp == nullptr)
            continue;
        for (uint32_t j = 0; j < effect.parameterCount; ++j)
        {
            // j is the unit's own parameter number, while slot is the place of its value in the
            // snapshot arrays.
            const uint32_t slot = effect.parameterIndices[j];
            if (!runtime.changed[slot])
                continue;
            // Result 35 is passed over without a message; other failures are reported. In either
            // case Update records the value as applied, so it is not sent again until it changes.
            const Result result = dsp->setParameter(static_cast<int32_t>(j), runtime.currentValues[slot]);
            if (result != kNaNParameter)
                MIXER_KIT_CHECK(result);
        }
    }
}
}

// The constant is referenced, not copied, and must outlive the runtime. The allocator must be the
// one later passed to Destroy. A kit failure along the way is reported but does not stop creation;
// the piece concerned stays null and is skipped.
AudioMixerRuntime* AudioMixerRuntime::Create(const AudioMixerConstant& constant, System* system, RuntimeBaseAllocator& allocator,
    int32_t startSnapshot, bool enableSuspend)
{
    // Group 0 and snapshot 0 are used below without further tests, so a constant lacking either is
    // refused before anything is allocated.
    if (system == nullptr || constant.groupCount == 0 || constant.snapshotCount == 0)
        return nullptr;
    AudioMixerRuntime* runtime = AllocateArray<AudioMixerRuntime>(allocator, 1);
    if (runtime == nullptr)
        return nullptr;
    std::memset(static_cast<void*>(runtime), 0, sizeof(*runtime));
    AudioMixerRuntime& r = *runtime;
    r.constant = &constant;
    r.groupCount = constant.groupCount;
    r.effectCount = constant.effectCount;
    r.exposedCount = constant.exposedParameterCount;
    r.groupChannels = AllocateArray<ChannelGroup*>(allocator, r.groupCount);
    r.groupFaders = AllocateArray<DSP*>(allocator, r.groupCount);
    r.embeddedFaders = AllocateArray<MixerFaderState>(allocator, r.groupCount);
    r.faders = AllocateArray<MixerFaderState>(allocator, r.groupCount);
    r.effects = AllocateArray<MixerEffectState>(allocator, r.effectCount);
    r.groupMuted = AllocateArray<uint8_t>(allocator, r.groupCount);

    MIXER_KIT_CHECK(system->createChannelGroup("MuteGroup", &r.muteGroup));
    if (r.muteGroup != nullptr)
        MIXER_KIT_CHECK(r.muteGroup->setMute(true));

    int32_t rate = 0, outputChannels = 0;
    MIXER_KIT_CHECK(system->getSoftwareFormat(&rate, nullptr, &outputChannels, nullptr, nullptr, nullptr));
    r.sampleRate = rate > 0 ? rate : 48000;
    outputChannels = outputChannels > 0 ? outputChannels : 8;
    uint32_t blockLength = 0;
    int32_t blockCount = 0;
    MIXER_KIT_CHECK(system->getDSPBufferSize(&blockLength, &blockCount));

    for (uint32_t g = 0; g < r.groupCount; ++g)
    {
        const char* name = MixerNameAt(constant.groupNameBuffer.Get(), constant.groupNameBufferSize, g);
        MIXER_KIT_CHECK(system->createChannelGroup(name, &r.groupChannels[g]));
        // Every group starts with its gain on the end fader; CreateEffectUnit takes it away where
        // an embedded fader exists. Group 0 also gets the meter flag, so it keeps an end fader in
        // both cases.
        r.faders[g].flags.store(kMixerFaderApplyGain, kRelaxed);
        if (g == 0)
        {
            SetupFaderMeter(r.faders[g], static_cast<float>(r.sampleRate));
            r.faders[g].flags.fetch_or(kMixerFaderMeter, kRelaxed);
        }
    }
    // The mixer stays silent under "MuteGroup" until its output is connected.
    if (r.muteGroup != nullptr && r.groupChannels[0] != nullptr)
        MIXER_KIT_CHECK(r.muteGroup->addGroup(r.groupChannels[0]));
    // A second pass, because a parent may have a higher index than its child and must already
    // exist. Group 0 is the root and has no parent to join.
    for (uint32_t g = 1; g < r.groupCount; ++g)
    {
        ChannelGroup* parent = r.groupChannels[constant.groups[g].parentConstantIndex];
        if (parent != nullptr && r.groupChannels[g] != nullptr)
            MIXER_KIT_CHECK(parent->addGroup(r.groupChannels[g]));
    }

    // One slice holds a full block for every output channel, counted in floats. With 1024 frames
    // and 8 channels that is 8192 floats, so the third slice starts at 16384.
    const size_t sliceSize = static_cast<size_t>(blockLength) * outputChannels;
    r.sideChainBuffers = AllocateArray<float>(allocator, static_cast<uint32_t>(sliceSize * constant.numSideChainBuffers));
    uint32_t slices = 0;
    for (uint32_t e = 0; e < r.effectCount; ++e)
    {
        // Plug-ins that became side-chain targets since the constant was built get no slice.
        if (TakesSlice(constant, constant.effects[e].type) && slices < constant.numSideChainBuffers)
            r.effects[e].sideChain = r.sideChainBuffers + sliceSize * slices++;
    }

    // Runs after all slices are assigned and before the end faders are built: sends look up their
    // target's slice, and the faders below depend on the flags that embedded faders change.
    for (uint32_t e = 0; e < r.effectCount; ++e)
    {
        if (r.groupChannels[constant.effects[e].groupConstantIndex] != nullptr)
            CreateEffectUnit(r, system, e);
    }
    for (uint32_t g = 0; g < r.groupCount; ++g)
    {
        if ((r.faders[g].flags.load(kRelaxed) & (kMixerFaderApplyGain | kMixerFaderMeter)) == 0 || r.groupChannels[g] == nullptr)
            continue;
        r.groupFaders[g] = CreateBuiltinUnit(GetVUFaderDescriptor(), system, &r.faders[g], nullptr);
        if (r.groupFaders[g] != nullptr)
            InsertBypassed(r.groupFaders[g], r.groupChannels[g]);
    }

    // Dry paths wait until all effects and faders are inserted, because CreateDryPath takes the
    // neighbours from the finished chain. Duck volumes, receives and sends get none.
    for (uint32_t e = 0; e < r.effectCount; ++e)
    {
        MixerEffectState& state = r.effects[e];
        state.wetGain.store(state.dsp != nullptr ? 1.0f : 0.0f, kRelaxed);
        const EffectConstant& effect = constant.effects[e];
        if (!IsBuiltinChainType(effect.type) && state.dsp != nullptr && effect.wetMixLevelIndex != kMixerNoIndex)
            CreateDryPath(state);
    }

    // An index out of range is pulled to the nearest snapshot: with three snapshots, -1 becomes 0
    // and 7 becomes 2.
    r.targetSnapshot = std::clamp(startSnapshot, 0, static_cast<int32_t>(constant.snapshotCount) - 1);
    r.valueCount = constant.snapshots[0].valueCount;
    r.startValues = AllocateArray<float>(allocator, r.valueCount);
    r.currentValues = AllocateArray<float>(allocator, r.valueCount);
    r.appliedValues = AllocateArray<float>(allocator, r.valueCount);
    r.changed = AllocateArray<uint8_t>(allocator, r.valueCount);
    r.overrides = AllocateArray<float>(allocator, r.exposedCount);
    // No finite value equals -infinity, so the first Update sees every finite slot as changed and
    // pushes the complete set.
    std::fill(r.appliedValues, r.appliedValues + r.valueCount, kNoValue);
    std::fill(r.overrides, r.overrides + r.exposedCount, kNoValue);
    // Position 1 means the blend is already over, so the first Update lands on the target snapshot
    // even though the start values come from snapshot 0.
    r.transitionPosition = 1.0f;
    r.transitionTime = 0.0f;
    if (r.valueCount != 0)
        std::memcpy(r.startValues, constant.snapshots[0].values.Get(), sizeof(float) * r.valueCount);

    // Has to precede the Update below, which may bypass effects again according to their wet
    // level; the other way round this loop would undo that.
    for (uint32_t e = 0; e < r.effectCount; ++e)
    {
        if (r.effects[e].dsp != nullptr)
            MIXER_KIT_CHECK(r.effects[e].dsp->setBypass(false));
    }
    for (uint32_t g = 0; g < r.groupCount; ++g)
    {
        if (r.groupFaders[g] != nullptr)
            MIXER_KIT_CHECK(r.groupFaders[g]->setBypass(false));
    }
    if (enableSuspend)
        r.faders[0].flags.fetch_or(kMixerFaderTrackLevel, kRelaxed);
    // No time passes here. The high threshold lets the level test pass for any level below 10000,
    // so a mixer with level tracking can be suspended at once if nothing plays and no hold is set.
    Update(r, system, 0.0f, 10000.0f);
    return runtime;
}

// Undoes Create; null is accepted. Units go first, then the groups they sat in, then "MuteGroup".
// The constant is left alone, since the runtime does not own it.
void AudioMixerRuntime::Destroy(AudioMixerRuntime* runtime, System* system, RuntimeBaseAllocator& allocator)
{
    if (runtime == nullptr)
        return;
    AudioMixerRuntime& r = *runtime;
    for (uint32_t e = 0; e < r.effectCount; ++e)
    {
        if (r.effects[e].dsp != nullptr)
            MIXER_KIT_CHECK(r.effects[e].dsp->release());
    }
    for (uint32_t g = 0; g < r.groupCount; ++g)
    {
        if (r.groupFaders[g] != nullptr)
            MIXER_KIT_CHECK(r.groupFaders[g]->release());
    }
    for (uint32_t g = 0; g < r.groupCount; ++g)
    {
        if (r.groupChannels[g] != nullptr)
            MIXER_KIT_CHECK(r.groupChannels[g]->release());
    }
    if (r.muteGroup != nullptr)
        MIXER_KIT_CHECK(r.muteGroup->release());
    // The system is updated after the releases and before the memory goes, because the units were
    // given pointers to fader states, effect states and side-chain slices in these arrays.
    if (system != nullptr)
        MIXER_KIT_CHECK(system->update());
    void* arrays[] = { r.groupChannels, r.groupFaders, r.embeddedFaders, r.faders, r.effects, r.groupMuted, r.sideChainBuffers,
        r.startValues, r.currentValues, r.appliedValues, r.changed, r.overrides };
    for (void* array : arrays)
        allocator.Deallocate(array);
    allocator.Deallocate(runtime);
}

void AudioMixerRuntime::Update(AudioMixerRuntime& runtime, System*, float deltaTime, float threshold)
{
    // Position runs from 0 to 1: a step of 0.02 in a transition of 0.5 adds 0.04, so it takes 25
    // such updates. A time of 0 or less jumps to the end, which also keeps the division away from
    // zero.
    if (runtime.transitionTime > 0.0f)
        runtime.transitionPosition += deltaTime / runtime.transitionTime;
    else
        runtime.transitionPosition = 1.0f;
    runtime.transitionPosition = std::min(runtime.transitionPosition, 1.0f);

    InterpolateValues(runtime);
    const AudioMixerConstant& constant = *runtime.constant;
    // Overrides replace the blended value before the comparison below, so setting or clearing one
    // shows up as an ordinary change.
    for (uint32_t i = 0; i < runtime.exposedCount; ++i)
    {
        if (runtime.overrides[i] != kNoValue)
            runtime.currentValues[constant.exposedParameterIndices[i]] = runtime.overrides[i];
    }
    for (uint32_t i = 0; i < runtime.valueCount; ++i)
        runtime.changed[i] = runtime.currentValues[i] != runtime.appliedValues[i] ? 1 : 0;

    PushGroups(runtime);
    PushEffects(runtime);
    // Must follow both pushes: the copy is what the next Update compares with, and taking it
    // earlier would not match what the units received.
    if (runtime.valueCount != 0)
        std::memcpy(runtime.appliedValues, runtime.currentValues, sizeof(float) * runtime.valueCount);

    ChannelGroup* master = runtime.groupChannels[0];
    if (master == nullptr)
        return;
    // Playing channels keep the mixer awake whatever its level. Calling this on every such update
    // also renews the hold in SetSuspended.
    if (AnyChannelPlaying(master))
    {
        SetSuspended(runtime, false);
        return;
    }
    MixerFaderState& fader = runtime.faders[0];
    if ((fader.flags.load(kRelaxed) & kMixerFaderTrackLevel) && fader.level.load(kRelaxed) < threshold && fader.suspendHold.load(kRelaxed) == 0)
    {
        // Any value but 0 fails the test above, so -1 keeps later updates from suspending the
        // mixer again.
        fader.suspendHold.store(-1, kRelaxed);
        SetSuspended(runtime, true);
    }
}

// A new target starts from the current values, overrides included, so breaking into a running
// transition causes no jump. Asking for the same target keeps the position and changes only the
// speed: halfway through, a new time of 4 leaves 2 to go. The snapshot index must be valid, as it
// is used unchecked by the next Update.
void AudioMixerRuntime::TransitionToSnapshot(AudioMixerRuntime& runtime, int32_t snapshot, float time)
{
    if (snapshot != runtime.targetSnapshot)
    {
        if (runtime.valueCount != 0)
            std::memcpy(runtime.startValues, runtime.currentValues, sizeof(float) * runtime.valueCount);
        runtime.transitionPosition = 0.0f;
        runtime.targetSnapshot = snapshot;
    }
    runtime.transitionTime = time;
}

void AudioMixerRuntime::SetSuspended(AudioMixerRuntime& runtime, bool suspend)
{
    DSP* head = nullptr;
    if (runtime.groupChannels[0] == nullptr || !MIXER_KIT_CHECK(runtime.groupChannels[0]->getDSPHead(&head)))
        return;
    bool active = false;
    MIXER_KIT_CHECK(head->getActive(&active));
    // Only a mixer that is already active renews its hold; waking an inactive one leaves the hold
    // as it was until the next call. While the hold, for example 48000, is not back at 0, Update
    // does not suspend.
    if (active && !suspend)
        runtime.faders[0].suspendHold.store(runtime.sampleRate, kRelaxed);
    MIXER_KIT_CHECK(head->setActive(!suspend));
}

// Starts from active, so a missing master group or a failed head lookup reads as not suspended.
bool AudioMixerRuntime::IsSuspended() const
{
    DSP* head = nullptr;
    bool active = true;
    if (groupChannels[0] != nullptr && groupChannels[0]->getDSPHead(&head) == kOK)
        head->getActive(&active);
    return !active;
}

// Records the mute for FindGroupChannel and tells the group's plug-in units. Channels already in
// the group are not moved here. An index past the last group is ignored.
void AudioMixerRuntime::SetGroupMute(AudioMixerRuntime& runtime, uint32_t group, bool muted)
{
    if (group >= runtime.groupCount)
        return;
    runtime.groupMuted[group] = muted ? 1 : 0;
    for (uint32_t e = 0; e < runtime.effectCount; ++e)
    {
        const EffectConstant& effect = runtime.constant->effects[e];
        DSP* dsp = runtime.effects[e].dsp;
        if (effect.groupConstantIndex != group || effect.type < 0 || dsp == nullptr)
            continue;
        void* userData = nullptr;
        // Only plug-in units carry an instance state; the kit's own units have none.
        if (effect.type < kMixerEffectFirstPlugin || !MIXER_KIT_CHECK(dsp->getUserData(&userData)) || userData == nullptr)
            continue;
        // Changes a single bit atomically and leaves the instance's other flags as they are.
        std::atomic<uint32_t>& flags = static_cast<EffectPluginInstanceState*>(userData)->flags;
        if (muted)
            flags.fetch_or(4u);
        else
            flags.fetch_and(~4u);
    }
}

// Update reconsiders bypass only for effects whose wet level changed, so a change to an effect's
// or a group's bypass flag takes effect through this call.
void AudioMixerRuntime::RefreshBypass(AudioMixerRuntime& runtime)
{
    for (uint32_t e = 0; e < runtime.effectCount; ++e)
    {
        if (runtime.effects[e].dsp != nullptr)
            ApplyBypass(*runtime.constant, e, runtime.effects[e]);
    }
}

// Adding the master group to the destination takes it out from under "MuteGroup", which makes the
// mixer audible. A null destination leaves it where it is.
void AudioMixerRuntime::AttachMaster(AudioMixerRuntime& runtime, ChannelGroup* destination)
{
    if (destination != nullptr && runtime.groupChannels[0] != nullptr)
        MIXER_KIT_CHECK(destination->addGroup(runtime.groupChannels[0]));
}

// Searches depth first and stops at the first playing channel. The counts start at 0, so a failed
// query reads as an empty group.
bool AudioMixerRuntime::AnyChannelPlaying(ChannelGroup* group)
{
    int32_t channels = 0;
    group->getNumChannels(&channels);
    for (int32_t i = 0; i < channels; ++i)
    {
        Channel* channel = nullptr;
        bool playing = false;
        if (group->getChannel(i, &channel) == kOK && channel->isPlaying(&playing) == kOK && playing)
            return true;
    }
    int32_t groups = 0;
    group->getNumGroups(&groups);
    for (int32_t i = 0; i < groups; ++i)
    {
        ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == kOK && AnyChannelPlaying(child))
            return true;
    }
    return false;
}

ChannelGroup* AudioMixerRuntime::FindGroupChannel(const GUID& guid) const
{
    const int32_t index = FindMixerGroupIndex(*constant, guid);
    if (index < 0)
        return nullptr;
    // While a group is muted, callers get the silent "MuteGroup" in its place, so what they attach
    // there is not heard. Null means the GUID is not in this mixer.
    return groupMuted[index] ? muteGroup : groupChannels[index];
}

// The blended snapshot value returns with the next Update. The index must be below exposedCount.
void AudioMixerRuntime::ClearOverride(int32_t exposed)
{
    overrides[exposed] = kNoValue;
}

// A pending override is answered at once, before Update has applied it. After ClearOverride,
// currentValues still holds the overridden value until the next Update.
float AudioMixerRuntime::GetExposedValue(int32_t exposed) const
{
    if (overrides[exposed] != kNoValue)
        return overrides[exposed];
    return currentValues[constant->exposedParameterIndices[exposed]];
}
