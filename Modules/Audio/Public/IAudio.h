#pragma once

#include <cstdint>

namespace AudioKit { class DSP; }
class AudioClip;
class AudioCustomFilter;
class IWWWStream;
class MonoBehaviour;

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
    // A clip that plays audio fetched from url (type 0: taken from the URL), or null.
    virtual AudioClip* CreateWebStreamClip(IWWWStream* stream, const char* url, bool streamed, bool compressed, int32_t type) = 0;
    // Whether url names a known audio type other than MPEG.
    virtual bool IsURLTypeSupported(const char* url) = 0;
    // Script filters; a null filter is ignored.
    virtual AudioKit::DSP* GetScriptFilterDSP(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateScriptFilter(MonoBehaviour* behaviour) = 0;
    virtual void DestroyScriptFilter(AudioCustomFilter* filter) = 0;
    virtual AudioKit::DSP* GetScriptFilterDSPNoCreate(AudioCustomFilter* filter) = 0;
    virtual void SetBypass(AudioKit::DSP* dsp, bool bypass) = 0;
    virtual void AwakeManager(int32_t mode) = 0;
    virtual bool SetOutputDeviceByGUID(const uint8_t* guid) = 0;
    virtual void SetRequestedDeviceGUID(const uint8_t* guid) = 0;
    virtual int32_t GetNumDrivers() = 0;
    virtual bool IsAudioDisabled() = 0;
};
