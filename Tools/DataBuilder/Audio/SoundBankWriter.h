#pragma once

// Writes the audio kit's own sound container: sub-sounds of 16-bit or float PCM.
#include <cstdint>
#include <vector>

struct SoundBankSubSound
{
    int32_t format;                 // AudioKit::kFormatPCM16 or AudioKit::kFormatPCMFloat
    uint32_t channels;              // 1 or 2
    uint32_t frequency;
    std::vector<int16_t> pcm16;     // interleaved, for kFormatPCM16
    std::vector<float> pcmFloat;    // interleaved, for kFormatPCMFloat
};

// The container's bytes; empty when a sub-sound's format or channel count is not one the kit reads.
std::vector<uint8_t> WriteSoundBank(const std::vector<SoundBankSubSound>& subSounds);
