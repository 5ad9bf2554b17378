/*
 * Turns interleaved 16-bit samples into a sound bank appended to a shared byte buffer, and sets up
 * a clip that refers to its slice by path, offset and size. Creating a clip produces the object
 * first, then hands it to the describing function, which does the storing.
 */
#include "Tools/DataBuilder/Audio/AudioClipWriter.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Tools/DataBuilder/Audio/SoundBankWriter.h"

bool DescribeAudioClip(AudioClip& clip, const AudioClipDescription& description, const std::string& resourcePath, std::vector<uint8_t>& resource)
{
    // All rejections come before the first write, so a false return leaves both clip and resource
    // unchanged.
    if (description.channels <= 0 || description.frequency <= 0 || description.pcm16.empty())
        return false;
    const SoundBankSubSound sound { AudioKit::kFormatPCM16, static_cast<uint32_t>(description.channels), static_cast<uint32_t>(description.frequency),
        description.pcm16, {} };
    const std::vector<uint8_t> bank = WriteSoundBank({ sound });
    if (bank.empty())
        return false;

    StreamedResource range;
    range.m_Source = resourcePath.c_str();
    // Taken before the insert, since the old end of the buffer is where this bank will start.
    range.m_Offset = resource.size();
    range.m_Size = bank.size();
    resource.insert(resource.end(), bank.begin(), bank.end());

    // pcm16 counts samples across all channels: 4410 stereo samples are 2205 frames, or 0.1 s at
    // 22050 Hz.
    const size_t frames = description.pcm16.size() / static_cast<size_t>(description.channels);
    clip.SetName(description.name.c_str());
    clip.SetFormat(description.frequency, description.channels, 16, static_cast<float>(frames) / static_cast<float>(description.frequency));
    clip.SetLoadType(description.loadType);
    clip.SetPreloadAudioData(description.preload);
    clip.SetResource(range);
    return true;
}

AudioClip* CreateAudioClip(const AudioClipDescription& description, const std::string& resourcePath, std::vector<uint8_t>& resource)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip != nullptr && !DescribeAudioClip(*clip, description, resourcePath, resource))
    {
        Object::DestroySingleObject(clip);
        return nullptr;
    }
    return clip;
}
