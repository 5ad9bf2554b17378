/*
 * Holds the sample clip's load-state query, its format setter and its class registration.
 */
#include "Modules/Audio/Public/SampleClip.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"

TypeRecord SampleClip::s_TypeRecord {};

int32_t SampleClip::GetLoadState() const
{
    // Without a manager, or with audio disabled, the answer is 0 and the sound is not asked.
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return 0;
    return m_Sound.GetLoadState();
}

void SampleClip::SetFormat(int32_t frequency, int32_t channels, int32_t bitsPerSample, float length)
{
    // Stores the description only; a loaded sound is not touched.
    m_Frequency = frequency;
    m_Channels = channels;
    m_BitsPerSample = bitsPerSample;
    m_Length = length;
}

void RegisterSampleClipType()
{
    RegisterObjectClass<SampleClip>({ "SampleClip", "", "Audio", 271, kConcreteClass });
}
