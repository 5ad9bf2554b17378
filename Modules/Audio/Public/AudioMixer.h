#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"

// A mixer asset of groups, effects and snapshots.
class AudioMixer : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioMixer, NamedObject)
public:
    explicit AudioMixer(MemLabelId label) : NamedObject(label) {}

    // Advances snapshot transitions; the audio manager calls it once per frame.
    void Update(float deltaTime);
    // Destroys the DSP graph and the constant (kit shutdown, destruction).
    void ReleaseRuntime();
    // 0: transitions run on the frame's scaled delta time; otherwise on real time.
    int32_t GetUpdateMode() const { return m_UpdateMode; }

private:
    int32_t m_UpdateMode = 0;
};

void RegisterAudioMixerType();
