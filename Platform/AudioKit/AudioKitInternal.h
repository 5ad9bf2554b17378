#pragma once

// The kit's records behind its public classes; shared by the kit's own files only.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

namespace AudioKit
{
struct SystemImpl;
struct ChannelGroupImpl;

struct Connection
{
    struct DSPImpl* unit;
    float mix;
};

struct DSPImpl : DSP
{
    ~DSPImpl()
    {
        if (freeState != nullptr)
            freeState(state);
    }

    SystemImpl* system = nullptr;
    DSPDescription description {};
    std::vector<Connection> inputs;
    std::vector<DSPImpl*> outputs;
    ChannelGroupImpl* group = nullptr;   // set for a group's own unit
    bool bypass = false;
    bool active = true;
    bool silent = false;                 // produces nothing of its own (the global reverb)
    void* userData = nullptr;
    void* state = nullptr;               // a built-in unit's own record
    void (*freeState)(void*) = nullptr;
    std::vector<float> buffer;           // its output of the current block
    std::vector<float> scratch;
    uint64_t mixedAt = ~0ull;            // DSP clock of the block in buffer
    bool produced = false;               // buffer holds sound of the current block
};

// A handle on the join of input into output; found again by the pair, so it survives the
// connection lists growing.
struct ConnectionImpl : DSPConnection
{
    SystemImpl* system = nullptr;
    DSPImpl* output = nullptr;
    DSPImpl* input = nullptr;
};

struct SoundImpl : Sound
{
    SystemImpl* system = nullptr;
    uint32_t mode = 0;
    SoundType type = kSoundTypeUnknown;
    SoundFormat format = kFormatNone;
    int32_t channels = 0;
    float frequency = 0.0f;
    uint32_t frames = 0;
    void* data = nullptr;                // owned PCM, from the memory callbacks; null for a bank parent
    std::vector<SoundImpl*> subSounds;
    SoundImpl* parent = nullptr;
    OpenState openState = kOpenStateReady;
    bool failOnOpen = false;             // a non-blocking open that turns to error at the next update
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;                // inclusive last frame of the loop
    void* userData = nullptr;
};

struct ChannelImpl : Channel
{
    SystemImpl* system = nullptr;
    bool inUse = false;
    bool ended = false;                  // finished on the mixer thread; reported in the next update
    SoundImpl* sound = nullptr;
    DSPImpl* dspSource = nullptr;
    ChannelGroupImpl* group = nullptr;
    uint64_t position = 0;               // 32.32 fixed-point frame
    float frequency = 0.0f;
    float volume = 1.0f;
    float pan = 0.0f;
    bool paused = false;
    bool mute = false;
    bool loop = false;
    bool isVirtual = false;
    int32_t priority = 128;
    uint64_t delay[kDelayTypeCount] {};
    Vector position3D {};
    Vector velocity3D {};
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float panLevel = 0.0f;
    float spread = 0.0f;
    ReverbChannelProperties reverb {};
    void* userData = nullptr;
    ChannelCallback callback = nullptr;
};

struct ChannelGroupImpl : ChannelGroup
{
    SystemImpl* system = nullptr;
    std::string name;
    DSPImpl* unit = nullptr;             // sums the group's channels and subgroups
    DSPImpl* top = nullptr;              // the unit that feeds the parent: the last added DSP or unit
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;
    float audibility = 0.0f;
    float audibilityFactor = 1.0f;
    std::vector<ChannelImpl*> channels;
    ChannelGroupImpl* parent = nullptr;
    std::vector<ChannelGroupImpl*> children;
};

struct SystemImpl : System
{
    std::recursive_mutex lock;
    bool initialised = false;
    OutputType output = kOutputAutoDetect;
    OutputType runningOutput = kOutputNoSound;
    int32_t driver = 0;
    int32_t speakerMode = 2;
    uint32_t blockLength = 0;
    int32_t blockCount = 4;
    int32_t rate = 0;
    int32_t softwareChannels = 64;
    int32_t outputChannels = 2;
    uint64_t clock = 0;
    bool deviceListChanged = false;

    FileOpenCallback fileOpen = nullptr;
    FileCloseCallback fileClose = nullptr;
    FileReadCallback fileRead = nullptr;
    FileSeekCallback fileSeek = nullptr;
    SystemCallback systemCallback = nullptr;
    RolloffCallback rolloffCallback = nullptr;
    Vector listenerPosition {};
    Vector listenerVelocity {};
    Vector listenerForward { 0.0f, 0.0f, 1.0f };
    Vector listenerUp { 0.0f, 1.0f, 0.0f };

    DSPImpl* outputUnit = nullptr;       // the sound card: root of the DSP graph
    DSPImpl* reverbUnit = nullptr;
    ChannelGroupImpl* master = nullptr;
    std::vector<ChannelGroupImpl*> groups;
    std::vector<DSPImpl*> units;
    std::vector<ChannelImpl> channelSlots;
    std::vector<SoundImpl*> sounds;
    std::vector<ChannelImpl*> mixList;   // scratch of the mixer
    std::vector<std::unique_ptr<ConnectionImpl>> connections;

    struct OutputDevice* device = nullptr;
    std::vector<float> wavSamples;       // what the WAV writer writes at close

    DSPImpl* NewUnit(const char* name);
    void DestroyUnit(DSPImpl* unit);
    // The handle of output's input connection from input, made on first request.
    DSPConnection* ConnectionHandle(DSPImpl* output, DSPImpl* input);
    void FreeChannel(ChannelImpl* channel);
    void EndChannel(ChannelImpl* channel);
    const float* Pull(DSPImpl* unit);
    void MixGroupChannels(ChannelGroupImpl* group, float* out);
    void MixChannel(ChannelImpl* channel, float* out);
    void ChooseRealVoices();
    void StopOutput();
};

// The kit's own unit types: fills a fresh unit's description and state; false for other types.
bool SetUpBuiltinUnit(DSPImpl* unit, DSPType type, int32_t rate);

// Sample memory through the installed callbacks.
void* AllocateSampleMemory(uint32_t size);
void FreeSampleMemory(void* pointer);

// Decodes the whole sound at creation (sounds and their sub-sounds).
Result CreateSoundImpl(SystemImpl* system, const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exInfo, SoundImpl** sound);
void DestroySoundImpl(SoundImpl* sound);

// Output devices behind the no-sound output.
bool StartOutputDevice(SystemImpl* system, OutputType type);
void StopOutputDevice(SystemImpl* system);

// The record behind each public handle, and the name and connection helpers the kit's files share.
inline SystemImpl* Impl(System* system) { return static_cast<SystemImpl*>(system); }
inline DSPImpl* Impl(DSP* dsp) { return static_cast<DSPImpl*>(dsp); }
inline ChannelGroupImpl* Impl(ChannelGroup* group) { return static_cast<ChannelGroupImpl*>(group); }
inline ChannelImpl* Impl(Channel* channel) { return static_cast<ChannelImpl*>(channel); }

inline void CopyName(char* to, int32_t length, const char* from)
{
    if (to == nullptr || length <= 0)
        return;
    std::strncpy(to, from, length - 1);
    to[length - 1] = 0;
}

inline void RemoveOutput(DSPImpl* from, DSPImpl* output)
{
    auto found = std::find(from->outputs.begin(), from->outputs.end(), output);
    if (found != from->outputs.end())
        from->outputs.erase(found);
}

inline void Connect(DSPImpl* output, DSPImpl* input, float mix = 1.0f)
{
    output->inputs.push_back({ input, mix });
    input->outputs.push_back(output);
}

// Replaces `old` among output's inputs by `replacement`, keeping its place and mix.
inline void ReplaceInput(DSPImpl* output, DSPImpl* old, DSPImpl* replacement)
{
    for (Connection& connection : output->inputs)
    {
        if (connection.unit == old)
        {
            connection.unit = replacement;
            RemoveOutput(old, output);
            replacement->outputs.push_back(output);
            return;
        }
    }
}
}
