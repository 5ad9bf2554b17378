#pragma once

// The bridge between native effect plug-ins and the kit: a plug-in's descriptor becomes a kit DSP
// description whose callbacks forward to the plug-in with an engine-filled instance state. The
// descriptor, parameter definition, instance state and spatializer block are a binary interface
// with plug-in code (little-endian, 64-bit pointers).
#include <atomic>
#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"

struct AudioHostState;
struct EffectPluginInstanceState;

typedef int32_t (*EffectPluginCallback)(EffectPluginInstanceState* state);
typedef int32_t (*EffectPluginProcessCallback)(EffectPluginInstanceState* state, float* input, float* output, uint32_t length, int32_t inChannels, int32_t outChannels);
typedef int32_t (*EffectPluginSetPositionCallback)(EffectPluginInstanceState* state, uint32_t position);
typedef int32_t (*EffectPluginSetFloatCallback)(EffectPluginInstanceState* state, int32_t index, float value);
typedef int32_t (*EffectPluginGetFloatCallback)(EffectPluginInstanceState* state, int32_t index, float* value, char* valueText);

struct EffectPluginParameter
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    uint8_t unused[12];
};

enum : uint32_t
{
    kEffectPluginSideChainTarget = 1u << 0,
    kEffectPluginSpatializer = 1u << 1,
    kEffectPluginAmbisonicDecoder = 1u << 2,
    kEffectPluginUsesManagerSpatializer = 1u << 4,
};

struct EffectPluginDescriptor
{
    uint32_t descriptorSize;         // 136
    uint32_t parameterSize;          // 64
    uint32_t unused[3];
    uint32_t parameterCount;
    uint32_t flags;
    uint32_t padding;
    char name[32];
    EffectPluginCallback create;
    EffectPluginCallback release;
    EffectPluginCallback reset;
    EffectPluginProcessCallback process;
    EffectPluginSetPositionCallback setPosition;
    EffectPluginParameter* parameters;
    EffectPluginSetFloatCallback setFloatParameter;
    EffectPluginGetFloatCallback getFloatParameter;
    void* getFloatBuffer;
};

// 4x4 listener matrix (world to listener), a second 4x4 matrix, eight floats.
struct SpatializerBlock
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float values[8];
};

enum : uint32_t
{
    kEffectPluginStateSize = 80,
    kEffectPluginHostVersion = 0x10402,
    kEffectPluginStateSideChainTarget = 1u << 3,
};

struct EffectPluginInstanceState
{
    uint32_t stateSize;
    uint32_t sampleRate;
    uint64_t currentClock;
    uint64_t previousClock;
    float* sideChainBuffer;
    void* userData;
    std::atomic<uint32_t> flags;     // bits 0-1 from the host state; bit 3 side-chain target
    uint32_t padding;
    AudioHostState* hostState;
    SpatializerBlock* spatializerBlock;
    uint32_t blockLength;
    uint32_t hostVersion;
    void* ambisonicData;
    // Engine side, behind the part plug-ins see.
    struct EffectPluginWrapper* wrapper;
    AudioKit::DSP* dsp;
};

// Two identity matrices and zeros.
void InitSpatializerBlock(SpatializerBlock& block);

static_assert(sizeof(EffectPluginParameter) == 64, "parameter definitions are 64 bytes");
static_assert(sizeof(EffectPluginDescriptor) == 136, "descriptors are 136 bytes");
static_assert(sizeof(SpatializerBlock) == 160, "the spatializer block is 160 bytes");
static_assert(__builtin_offsetof(EffectPluginInstanceState, hostVersion) == 68 && __builtin_offsetof(EffectPluginInstanceState, ambisonicData) == 72,
    "the instance state's public part is 80 bytes");

// The engine's copy of a descriptor and the kit description built from it; counted, because
// holders and live DSPs share it and the kit's release callback drops references on its thread.
struct EffectPluginWrapper
{
    AudioKit::DSPDescription kitDescription;
    EffectPluginDescriptor descriptor;
    AudioKit::DSPParameterDescription* kitParameters;
    EffectPluginParameter* parameters;
    char** descriptionTexts;
    std::atomic<int32_t> references;
};

struct EffectPluginHolder
{
    EffectPluginWrapper* wrapper;
    bool error;
    bool present;
    int32_t builtinType;             // 0 for plug-ins
};

EffectPluginHolder* BuildEffectPluginHolder(const EffectPluginDescriptor& descriptor);
void ReleaseEffectPluginHolder(EffectPluginHolder* holder);
void RetainEffectPluginWrapper(EffectPluginWrapper* wrapper);
void ReleaseEffectPluginWrapper(EffectPluginWrapper* wrapper);

// A kit DSP for the holder, or null. spatializer (optional) receives the instance's block.
AudioKit::DSP* CreateEffectPluginDSP(EffectPluginHolder* holder, AudioKit::System* system, void* userData, float* sideChainBuffer,
    void* ambisonicData, SpatializerBlock** spatializer);

// The manager's holder list refreshed from the native plug-ins; null with count 0 when audio is
// disabled or the kit is not running.
EffectPluginHolder** ListEffectPlugins(int32_t* count);
// Appends every listed holder whose descriptor flags share a bit with mask.
void SelectEffectPlugins(uint32_t mask, EffectPluginHolder** out, int32_t* outCount, int32_t capacity);
EffectPluginHolder* FindSpatializerPlugin();
EffectPluginHolder* FindAmbisonicDecoderPlugin(uint32_t mask);
