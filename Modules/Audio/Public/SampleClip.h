#pragma once

#include <cstdint>

#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/BaseClasses/NamedObject.h"

// Base of the sound assets made of samples: what the audio is (rate, channels, bits, length,
// format) and how it loads. Only the name is stored at this level; AudioClip stores the rest.
class SampleClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(SampleClip, NamedObject)
public:
    enum LoadType : int32_t
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };

    explicit SampleClip(MemLabelId label) : NamedObject(label) {}

    // The load state of the clip's sound; 0 without a sound or with audio disabled.
    int32_t GetLoadState() const;

    int32_t GetFrequency() const { return m_Frequency; }
    int32_t GetChannelCount() const { return m_Channels; }
    int32_t GetBitsPerSample() const { return m_BitsPerSample; }
    int32_t GetLoadType() const { return m_LoadType; }
    int32_t GetCompressionFormat() const { return m_CompressionFormat; }
    bool IsTrackerFormat() const { return m_IsTrackerFormat; }
    bool IsAmbisonic() const { return m_Ambisonic; }
    bool IsLegacy3D() const { return m_Legacy3D; }
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    const StreamedResource& GetResource() const { return m_Resource; }
    bool HasResourceData() const { return !m_Resource.m_Source.empty(); }

    // Description of the audio, as the data builder or a loader sets it.
    void SetFormat(int32_t frequency, int32_t channels, int32_t bitsPerSample, float length);
    void SetLoadType(int32_t loadType) { m_LoadType = loadType; }
    void SetCompressionFormat(int32_t format) { m_CompressionFormat = format; }
    void SetTrackerFormat(bool tracker) { m_IsTrackerFormat = tracker; }
    void SetAmbisonic(bool ambisonic) { m_Ambisonic = ambisonic; }
    void SetLegacy3D(bool legacy) { m_Legacy3D = legacy; }
    void SetPreloadAudioData(bool preload) { m_PreloadAudioData = preload; }
    void SetLoadInBackground(bool background) { m_LoadInBackground = background; }
    void SetSubsoundIndex(int32_t index) { m_SubsoundIndex = index; }
    void SetResource(const StreamedResource& resource) { m_Resource = resource; }

protected:
    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    float m_Length = 0.0f;               // seconds
    int32_t m_LoadType = kDecompressOnLoad;
    bool m_IsTrackerFormat = false;
    bool m_Ambisonic = false;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;         // no data while the source path is empty
    int32_t m_CompressionFormat = 0;
    SoundHandle m_Sound;                 // empty until loaded
};

void RegisterSampleClipType();
