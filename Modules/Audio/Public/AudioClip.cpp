#include "Modules/Audio/Public/AudioClip.h"

#include <strings.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Paths/PathNameUtility.h"

TypeRecord AudioClip::s_TypeRecord {};

void AudioClip::Unload()
{
    m_Sound.Release();
}

// The clip keeps no audio data and no script reader of its own yet.
bool AudioClip::UnloadAudioData()
{
    return true;
}

void AudioClip::OnBeforeDomainUnload()
{
}

int32_t GetAudioTypeFromURL(const char* url)
{
    static const struct
    {
        const char* extension;
        int32_t type;
    } kTypes[] = { { "ogg", 14 }, { "mp2", 13 }, { "mp3", 13 }, { "wav", 20 }, { "it", 10 }, { "xm", 21 }, { "s3m", 17 }, { "mod", 12 } };
    if (url == nullptr)
        return 0;
    const core::string extension = GetPathExtension(core::string(url));
    for (const auto& entry : kTypes)
    {
        if (strcasecmp(extension.data(), entry.extension) == 0)
            return entry.type;
    }
    return 0;
}

void RegisterAudioClipType()
{
    RegisterObjectClass<AudioClip>({ "AudioClip", "", "Audio", 83, kConcreteClass });
}
