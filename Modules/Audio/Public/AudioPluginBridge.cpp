/*
 * Lets native effect plug-ins run as DSP units of the audio kit. ListEffectPlugins scans the
 * plug-in libraries and keeps one holder per effect name in the manager's list; a holder's wrapper
 * carries a private copy of the descriptor and a kit description whose callbacks are the Forward
 * functions. CreateEffectPluginDSP gives a new DSP its own state as kit user data, and the
 * callbacks recover that state, call the plug-in and translate its answer. Wrappers are reference
 * counted, so a DSP can outlive the holder it was created from.
 */
#include "Modules/Audio/Public/AudioPluginBridge.h"

#include <cstring>

#include "Modules/Audio/Public/AudioHostState.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Misc/NativePluginList.h"

using namespace AudioKit;

namespace
{
const Result kPluginFailed = kErrUnsupported;

// Null stays null. Otherwise the copy includes the terminator, so "gain" takes 5 bytes, and the
// caller owns it.
char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(NewWithLabel(length, kMemAudio, 1, __FILE__, __LINE__));
    std::memcpy(copy, text, length);
    return copy;
}

// Returns null exactly when result is not kOK, which lets the callbacks test the pointer and pass
// result on. A DSP without user data gives kErrInternal.
EffectPluginInstanceState* StateOf(DSP* dsp, Result& result)
{
    void* userData = nullptr;
    result = dsp->getUserData(&userData);
    if (result != kOK)
        return nullptr;
    result = userData != nullptr ? kOK : kErrInternal;
    return static_cast<EffectPluginInstanceState*>(userData);
}

// Copies the host's current values into the plug-in's state. It runs on create and before each
// process call; the other callbacks leave the state as the last of those set it.
void RefreshState(EffectPluginInstanceState* state)
{
    const AudioHostState& host = *state->hostState;
    const uint32_t hostFlags = host.flags.load() & (kAudioHostUpdated | kAudioHostPlayerPaused);
    uint32_t flags = state->flags.load();
    // Replaces just the two host bits and keeps the rest, such as the side-chain bit. If another
    // thread changes the flags in between, the failed exchange reloads them and the merge is
    // redone, so that change is not lost. With side-chain and updated set here and only paused set
    // in the host, the result is side-chain and paused.
    while (!state->flags.compare_exchange_weak(flags, (flags & ~(kAudioHostUpdated | kAudioHostPlayerPaused)) | hostFlags))
    {
    }
    state->sampleRate = host.outputSampleRate;
    state->currentClock = host.dspClock.load();
    state->blockLength = host.mixerBlockLength;
}

// The plug-in convention is 0 for success; any other value becomes the same kit error, so the
// plug-in's own code is not passed on.
Result Answer(int32_t pluginResult)
{
    return pluginResult == 0 ? kOK : kPluginFailed;
}

SpatializerBlock* NewSpatializerBlock()
{
    SpatializerBlock* block = static_cast<SpatializerBlock*>(NewWithLabel(sizeof(SpatializerBlock), kMemAudio, 16, __FILE__, __LINE__));
    InitSpatializerBlock(*block);
    return block;
}

// Set on the state by create when the plug-in is a spatializer: the block the instance owns.
bool OwnsSpatializerBlock(const EffectPluginInstanceState* state)
{
    return (state->wrapper->descriptor.flags & kEffectPluginSpatializer) != 0;
}

// The DSP pointer, host values and spatializer block are put in place before the plug-in's create
// runs, so it can already use them. A plug-in without a create callback counts as created.
Result ForwardCreate(DSP* dsp)
{
    Result result;
    EffectPluginInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    state->dsp = dsp;
    RefreshState(state);
    if (OwnsSpatializerBlock(state))
        state->spatializerBlock = NewSpatializerBlock();
    const EffectPluginDescriptor& descriptor = state->wrapper->descriptor;
    return descriptor.create != nullptr ? Answer(descriptor.create(state)) : kOK;
}

// Ends the instance: the plug-in releases its own data first, while the state and block are still
// valid, and then the bridge frees what it owns. The plug-in's result is reported at the end and
// does not stop the cleanup.
Result ForwardRelease(DSP* dsp)
{
    Result result;
    EffectPluginInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    // From here on StateOf fails for this DSP, so a later callback cannot reach the state that is
    // about to be freed.
    dsp->setUserData(nullptr);
    EffectPluginWrapper* wrapper = state->wrapper;
    const int32_t pluginResult = wrapper->descriptor.release != nullptr ? wrapper->descriptor.release(state) : 0;
    if (OwnsSpatializerBlock(state) && state->spatializerBlock != nullptr)
        DeleteWithLabel(state->spatializerBlock, kMemAudio);
    // Must follow the OwnsSpatializerBlock test, which reads the wrapper's descriptor; this may
    // drop the last reference and free the wrapper.
    ReleaseEffectPluginWrapper(wrapper);
    DeleteWithLabel(state, kMemAudio);
    return Answer(pluginResult);
}

Result ForwardReset(DSP* dsp)
{
    Result result;
    EffectPluginInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    const EffectPluginDescriptor& descriptor = state->wrapper->descriptor;
    return descriptor.reset != nullptr ? Answer(descriptor.reset(state)) : kOK;
}

Result ForwardProcess(DSP* dsp, float* input, float* output, uint32_t length, int32_t inChannels, int32_t outChannels)
{
    Result result;
    EffectPluginInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    RefreshState(state);
    const bool sideChain = (state->flags.load() & kEffectPluginStateSideChainTarget) != 0 && state->sideChainBuffer != nullptr;
    const size_t sideChainBytes = sizeof(float) * length * inChannels;
    // More than one block has passed since the last process call. With a length of 1024 and a
    // previous clock of 4096, a clock of 5120 is continuous and 6144 is stale. A new instance
    // starts from a previous clock of 0.
    const bool stale = state->currentClock - state->previousClock > length;
    // After a gap the buffer may still hold old samples, so it is silenced before the plug-in
    // reads it.
    if (sideChain && stale)
        std::memset(state->sideChainBuffer, 0, sideChainBytes);
    const EffectPluginDescriptor& descriptor = state->wrapper->descriptor;
    int32_t pluginResult = 0;
    if (descriptor.process != nullptr)
        pluginResult = descriptor.process(state, input, output, length, inChannels, outChannels);
    else if (inChannels == outChannels)
        std::memcpy(output, input, sizeof(float) * length * inChannels);
    // In continuous running the buffer is cleared only after the plug-in has read it, so that the
    // next block starts from silence.
    if (sideChain && !stale)
        std::memset(state->sideChainBuffer, 0, sideChainBytes);
    state->previousClock = state->currentClock;
    return Answer(pluginResult);
}

Result ForwardSetPosition(DSP* dsp, uint32_t position)
{
    Result result;
    EffectPluginInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    const EffectPluginDescriptor& descriptor = state->wrapper->descriptor;
    return descriptor.setPosition != nullptr ? Answer(descriptor.setPosition(state, position)) : kOK;
}

Result ForwardSetParameter(DSP* dsp, int32_t index, float value)
{
    Result result;
    EffectPluginInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    const EffectPluginDescriptor& descriptor = state->wrapper->descriptor;
    return descriptor.setFloatParameter != nullptr ? Answer(descriptor.setFloatParameter(state, index, value)) : kOK;
}

Result ForwardGetParameter(DSP* dsp, int32_t index, float* value, char* valueText)
{
    Result result;
    EffectPluginInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    const EffectPluginDescriptor& descriptor = state->wrapper->descriptor;
    return descriptor.getFloatParameter != nullptr ? Answer(descriptor.getFloatParameter(state, index, value, valueText)) : kOK;
}

// Copies what the descriptor points to, so the wrapper does not depend on the plug-in's parameter
// table or description texts. It starts with one reference, which belongs to the holder.
EffectPluginWrapper* BuildWrapper(const EffectPluginDescriptor& descriptor)
{
    EffectPluginWrapper* wrapper = NewObjectWithLabel<EffectPluginWrapper>(kMemAudio);
    std::memset(&wrapper->kitDescription, 0, sizeof(wrapper->kitDescription));
    wrapper->descriptor = descriptor;
    wrapper->references.store(1);
    std::memcpy(wrapper->kitDescription.name, descriptor.name, sizeof(descriptor.name));
    // The name is copied as a full fixed-size array, so the last byte is forced to zero in case
    // the source fills it.
    wrapper->kitDescription.name[sizeof(wrapper->kitDescription.name) - 1] = 0;
    // A count without a table is treated as zero. The stored number also bounds the loop that
    // frees the texts, so it must match the arrays allocated here.
    const uint32_t count = descriptor.parameters != nullptr ? descriptor.parameterCount : 0;
    wrapper->kitDescription.numParameters = static_cast<int32_t>(count);
    wrapper->kitParameters = nullptr;
    wrapper->parameters = nullptr;
    wrapper->descriptionTexts = nullptr;
    if (count != 0)
    {
        wrapper->kitParameters = static_cast<DSPParameterDescription*>(NewWithLabel(sizeof(DSPParameterDescription) * count, kMemAudio, 8, __FILE__, __LINE__));
        wrapper->parameters = static_cast<EffectPluginParameter*>(NewWithLabel(sizeof(EffectPluginParameter) * count, kMemAudio, 8, __FILE__, __LINE__));
        wrapper->descriptionTexts = static_cast<char**>(NewWithLabel(sizeof(char*) * count, kMemAudio, 8, __FILE__, __LINE__));
        for (uint32_t i = 0; i < count; ++i)
        {
            const EffectPluginParameter& parameter = descriptor.parameters[i];
            DSPParameterDescription& kit = wrapper->kitParameters[i];
            kit.min = parameter.min;
            kit.max = parameter.max;
            kit.defaultValue = parameter.defaultValue;
            std::memcpy(kit.name, parameter.name, sizeof(kit.name));
            std::memcpy(kit.label, parameter.unit, sizeof(kit.label));
            wrapper->descriptionTexts[i] = CopyText(parameter.description);
            // The kit's entry and the copied parameter share one text. It is freed once, through
            // descriptionTexts.
            kit.description = wrapper->descriptionTexts[i];
            wrapper->parameters[i] = parameter;
            wrapper->parameters[i].description = wrapper->descriptionTexts[i];
        }
    }
    // Until this line the copied descriptor still points to the plug-in's own table.
    wrapper->descriptor.parameters = wrapper->parameters;
    wrapper->kitDescription.parameterDescriptions = wrapper->kitParameters;
    wrapper->kitDescription.create = ForwardCreate;
    wrapper->kitDescription.release = ForwardRelease;
    wrapper->kitDescription.reset = ForwardReset;
    wrapper->kitDescription.read = ForwardProcess;
    wrapper->kitDescription.setPosition = ForwardSetPosition;
    wrapper->kitDescription.setParameter = ForwardSetParameter;
    wrapper->kitDescription.getParameter = ForwardGetParameter;
    return wrapper;
}

bool SameName(const char* a, const char* b)
{
    return std::strncmp(a, b, 32) == 0;
}
}

// Zeroes the block and makes both matrices identity: i * 5 gives 0, 5, 10 and 15, the diagonal of
// a 4 by 4 matrix.
void InitSpatializerBlock(SpatializerBlock& block)
{
    std::memset(&block, 0, sizeof(block));
    for (int32_t i = 0; i < 4; ++i)
    {
        block.listenerMatrix[i * 5] = 1.0f;
        block.sourceMatrix[i * 5] = 1.0f;
    }
}

// Taken by each new DSP state and given back when that state is freed. The caller must already
// hold a valid wrapper.
void RetainEffectPluginWrapper(EffectPluginWrapper* wrapper)
{
    wrapper->references.fetch_add(1);
}

void ReleaseEffectPluginWrapper(EffectPluginWrapper* wrapper)
{
    // fetch_sub returns the count before the subtraction. Going from 2 to 1 returns 2 and leaves
    // the wrapper alive; going from 1 to 0 returns 1 and frees it.
    if (wrapper->references.fetch_sub(1) != 1)
        return;
    for (int32_t i = 0; i < wrapper->kitDescription.numParameters; ++i)
    {
        if (wrapper->descriptionTexts[i] != nullptr)
            DeleteWithLabel(wrapper->descriptionTexts[i], kMemAudio);
    }
    // The three arrays are allocated together or not at all, so testing one covers them.
    if (wrapper->kitParameters != nullptr)
    {
        DeleteWithLabel(wrapper->kitParameters, kMemAudio);
        DeleteWithLabel(wrapper->parameters, kMemAudio);
        DeleteWithLabel(wrapper->descriptionTexts, kMemAudio);
    }
    DeleteObjectWithLabel(wrapper, kMemAudio);
}

EffectPluginHolder* BuildEffectPluginHolder(const EffectPluginDescriptor& descriptor)
{
    EffectPluginHolder* holder = NewObjectWithLabel<EffectPluginHolder>(kMemAudio);
    // A descriptor of another layout cannot be read safely.
    holder->error = descriptor.descriptorSize != sizeof(EffectPluginDescriptor) || descriptor.parameterSize != sizeof(EffectPluginParameter);
    holder->wrapper = holder->error ? nullptr : BuildWrapper(descriptor);
    // Set at once because ListEffectPlugins removes holders that are not present at the end of the
    // same scan.
    holder->present = true;
    holder->builtinType = 0;
    return holder;
}

// Accepts null and a holder without a wrapper. DSPs created from the holder keep the wrapper
// through their own references.
void ReleaseEffectPluginHolder(EffectPluginHolder* holder)
{
    if (holder == nullptr)
        return;
    if (holder->wrapper != nullptr)
        ReleaseEffectPluginWrapper(holder->wrapper);
    DeleteObjectWithLabel(holder, kMemAudio);
}

// Creates one running instance of a plug-in. A holder that gets past the checks must have a
// wrapper, so one built with error set must not be passed in.
DSP* CreateEffectPluginDSP(EffectPluginHolder* holder, System* system, void* userData, float* sideChainBuffer, void* ambisonicData,
    SpatializerBlock** spatializer)
{
    if (holder == nullptr || system == nullptr)
        return nullptr;
    if (holder->builtinType != 0)
        return nullptr;  // the kit offers no built-in effect units
    EffectPluginWrapper* wrapper = holder->wrapper;
    EffectPluginInstanceState* state = static_cast<EffectPluginInstanceState*>(NewWithLabel(sizeof(EffectPluginInstanceState), kMemAudio, 16, __FILE__, __LINE__));
    // Zeroing leaves spatializerBlock null and the clocks at 0, which the code below and the first
    // process call rely on.
    std::memset(static_cast<void*>(state), 0, sizeof(*state));
    state->stateSize = kEffectPluginStateSize;
    state->userData = userData;
    state->wrapper = wrapper;
    RetainEffectPluginWrapper(wrapper);
    state->sideChainBuffer = sideChainBuffer;
    state->ambisonicData = ambisonicData;
    state->hostState = &GetAudioHostState();
    state->hostVersion = kEffectPluginHostVersion;
    // The descriptor's flag is turned into the state's own flag, the one ForwardProcess tests.
    if (wrapper->descriptor.flags & kEffectPluginSideChainTarget)
        state->flags.store(kEffectPluginStateSideChainTarget);
    // A copy is used because the user data differs per instance while the wrapper's description is
    // shared. The kit's user data is the state; the caller's userData is kept inside it for the
    // plug-in.
    DSPDescription description = wrapper->kitDescription;
    description.userData = state;
    DSP* dsp = nullptr;
    if (system->createDSP(&description, &dsp) != kOK)
    {
        ReleaseEffectPluginWrapper(wrapper);
        DeleteWithLabel(state, kMemAudio);
        return nullptr;
    }
    // The instance's own block comes first, then the manager's shared one if the plug-in asks for
    // it. In other cases the caller's variable is not written, so it should be initialized
    // beforehand.
    if (spatializer != nullptr)
    {
        if (state->spatializerBlock != nullptr)
            *spatializer = state->spatializerBlock;
        else if ((wrapper->descriptor.flags & kEffectPluginUsesManagerSpatializer) && GetAudioManagerPtr() != nullptr)
            *spatializer = GetAudioManagerPtr()->GetSpatializerBlock();
    }
    return dsp;
}

// Brings the manager's list up to date by mark and sweep, then returns its storage. The array
// belongs to the manager, and another call may move it or release holders, so pointers should not
// be kept across calls.
EffectPluginHolder** ListEffectPlugins(int32_t* count)
{
    *count = 0;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return nullptr;
    dynamic_array<EffectPluginHolder*>& list = manager->GetEffectPluginList();
    // Built-in entries start as present because no library scan would find them again.
    for (EffectPluginHolder* holder : list)
        holder->present = holder->builtinType != 0;
    for (int32_t library = 0; library < GetNativePluginCount(); ++library)
    {
        void* definitions = nullptr;
        const int32_t found = GetPluginAudioEffectDefinitions(library, &definitions);
        EffectPluginDescriptor** descriptors = static_cast<EffectPluginDescriptor**>(definitions);
        for (int32_t i = 0; i < found && descriptors != nullptr; ++i)
        {
            const EffectPluginDescriptor* descriptor = descriptors[i];
            EffectPluginHolder* match = nullptr;
            for (EffectPluginHolder* holder : list)
            {
                if (holder->wrapper != nullptr && SameName(holder->wrapper->descriptor.name, descriptor->name))
                    match = holder;
            }
            // A known name keeps its existing holder, and the newly reported descriptor is not
            // copied. The same rule drops duplicates, including two libraries that offer one name.
            if (match != nullptr)
            {
                match->present = true;
                continue;
            }
            EffectPluginHolder* built = BuildEffectPluginHolder(*descriptor);
            if (built->error)
                ReleaseEffectPluginHolder(built);
            else
                list.push_back(built);
        }
    }
    for (size_t i = 0; i < list.size();)
    {
        if (list[i]->present)
        {
            ++i;
            continue;
        }
        EffectPluginHolder* gone = list[i];
        // The last entry fills the gap and i stays put so that it gets tested too: with A gone
        // from A, B, C the list becomes C, B and C is checked next. Order is therefore not
        // preserved.
        list[i] = list.back();
        list.pop_back();
        ReleaseEffectPluginHolder(gone);
    }
    *count = static_cast<int32_t>(list.size());
    return list.data();
}

// Appends after the entries already counted in outCount, so the caller must set it, and stops at
// capacity. One shared bit with mask is enough to match; a mask of 0 selects nothing.
void SelectEffectPlugins(uint32_t mask, EffectPluginHolder** out, int32_t* outCount, int32_t capacity)
{
    int32_t listed = 0;
    EffectPluginHolder** holders = ListEffectPlugins(&listed);
    for (int32_t i = 0; i < listed && *outCount < capacity; ++i)
    {
        if (holders[i]->wrapper->descriptor.flags & mask)
            out[(*outCount)++] = holders[i];
    }
}

namespace
{
// An empty name means no plug-in and skips the scan. Otherwise the libraries are scanned again on
// each call, and the first of up to 1024 candidates whose name agrees within 32 characters wins.
EffectPluginHolder* FindByName(const core::string& name, uint32_t mask)
{
    if (name.empty())
        return nullptr;
    EffectPluginHolder* selected[1024];
    int32_t count = 0;
    SelectEffectPlugins(mask, selected, &count, 1024);
    for (int32_t i = 0; i < count; ++i)
    {
        if (std::strncmp(selected[i]->wrapper->descriptor.name, name.c_str(), 32) == 0)
            return selected[i];
    }
    return nullptr;
}
}

EffectPluginHolder* FindSpatializerPlugin()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? FindByName(manager->GetSpatializerPluginSetting(), kEffectPluginSpatializer) : nullptr;
}

// Works like the spatializer lookup, except that the caller chooses which descriptor flags
// qualify.
EffectPluginHolder* FindAmbisonicDecoderPlugin(uint32_t mask)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? FindByName(manager->GetAmbisonicDecoderPluginSetting(), mask) : nullptr;
}
