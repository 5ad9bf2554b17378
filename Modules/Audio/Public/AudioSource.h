#pragma once

#include "Modules/Audio/Public/AudioBehaviour.h"

namespace AudioKit { class Channel; }

// Plays audio clips in the scene.
class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
public:
    explicit AudioSource(MemLabelId label) : AudioBehaviour(label) {}

    // Releases the source's channels, groups and effects (kit shutdown); it stays listed.
    void Cleanup();
    // Pauses or resumes the channels as the audio manager's pause state asks.
    void ApplyPauseState();
    // The main channel's kit channel, or null.
    AudioKit::Channel* GetChannel() const { return nullptr; }
    // The requested start time of a scheduled play (seconds; positive: DSP time, negative: from now).
    double GetScheduledTime() const { return m_ScheduledTime; }
    void SetScheduledTime(double time) { m_ScheduledTime = time; }
    // The audio manager has set the channel's DSP-clock start delay.
    void MarkStartScheduled() { m_StartScheduled = true; }

private:
    double m_ScheduledTime = 0.0;
    bool m_StartScheduled = false;
};

void RegisterAudioSourceType();
