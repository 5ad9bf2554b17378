#pragma once

#include <cstdint>

namespace AudioKit { class DSP; }
class AudioCustomFilter;

// What the rest of the engine reaches of audio without knowing its classes. The slot holds the
// module's one instance while the module is initialised (ModuleInterfaceSlots.h).
class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetPause(bool paused) = 0;
    virtual void SetPlayerPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual uint64_t GetDSPClock() = 0;
    virtual int32_t GetOutputSampleRate() = 0;
    virtual int32_t GetMixerBlockLength() = 0;
    // The video-texture step; no video textures play through audio here.
    virtual void UpdateVideoTextures() = 0;
    // Script filters; a null filter is ignored.
    virtual void DestroyScriptFilter(AudioCustomFilter* filter) = 0;
    virtual void SetBypass(AudioKit::DSP* dsp, bool bypass) = 0;
    virtual void AwakeManager(int32_t mode) = 0;
    virtual bool SetOutputDeviceByGUID(const uint8_t* guid) = 0;
    virtual void SetRequestedDeviceGUID(const uint8_t* guid) = 0;
    virtual int32_t GetNumDrivers() = 0;
    virtual bool IsAudioDisabled() = 0;
};
