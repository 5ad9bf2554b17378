// A RIFF/WAVE file opened from memory by the audio kit, as the engine opens an audio clip's
// bytes, then its length read; the sound is released again.
#include "Fuzz/FuzzSupport.h"
#include "Platform/AudioKit/AudioKit.h"

namespace
{
AudioKit::System* s_System = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (AudioKit::System_Create(&s_System) != AudioKit::kOK || s_System->setOutput(AudioKit::kOutputNoSound) != AudioKit::kOK
        || s_System->init(8, 0, nullptr) != AudioKit::kOK)
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    AudioKit::CreateSoundExInfo info {};
    info.cbsize = sizeof(info);
    info.length = static_cast<uint32_t>(size);
    info.suggestedSoundType = AudioKit::kSoundTypeWAV;
    AudioKit::Sound* sound = nullptr;
    if (s_System->createSound(reinterpret_cast<const char*>(data), AudioKit::kModeOpenMemory, &info, &sound) != AudioKit::kOK)
        return 0;
    uint32_t frames = 0;
    sound->getLength(&frames, AudioKit::kTimeUnitPCM);
    sound->release();
    return 0;
}
