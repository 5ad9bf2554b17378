/*
 * Packs PCM sub-sounds into one byte block: a header, a table with one entry per sub-sound, then
 * the sample data in the same order. The table's space is reserved up front, so data can be
 * appended while each entry is filled in.
 */
#include "Tools/DataBuilder/Audio/SoundBankWriter.h"

#include <cstring>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/SoundBankLayout.h"

std::vector<uint8_t> WriteSoundBank(const std::vector<SoundBankSubSound>& subSounds)
{
    const uint32_t count = static_cast<uint32_t>(subSounds.size());
    std::vector<uint8_t> bytes(sizeof(AudioKit::SoundBankHeader) + count * sizeof(AudioKit::SoundBankEntry));
    AudioKit::SoundBankHeader header {};
    std::memcpy(header.magic, AudioKit::kSoundBankMagic, sizeof(header.magic));
    header.version = AudioKit::kSoundBankVersion;
    header.subSoundCount = count;
    std::memcpy(bytes.data(), &header, sizeof(header));
    for (uint32_t index = 0; index < count; ++index)
    {
        const SoundBankSubSound& sub = subSounds[index];
        const bool is16 = sub.format == AudioKit::kFormatPCM16;
        // One unsupported sub-sound discards the whole container. The check also keeps the
        // divisions below from dividing by zero channels.
        if ((!is16 && sub.format != AudioKit::kFormatPCMFloat) || sub.channels < 1 || sub.channels > 2)
            return {};
        const void* data = is16 ? static_cast<const void*>(sub.pcm16.data()) : static_cast<const void*>(sub.pcmFloat.data());
        const uint32_t samples = static_cast<uint32_t>(is16 ? sub.pcm16.size() : sub.pcmFloat.size());
        // The data offset is the block's size before this append. Only whole frames are kept: 5
        // stereo 16-bit samples give 2 frames and 8 bytes.
        AudioKit::SoundBankEntry entry { static_cast<uint32_t>(sub.format), sub.channels, sub.frequency, samples / sub.channels,
            static_cast<uint32_t>(bytes.size()), (samples / sub.channels) * sub.channels * (is16 ? 2u : 4u) };
        std::memcpy(bytes.data() + sizeof(header) + index * sizeof(entry), &entry, sizeof(entry));
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + entry.dataBytes);
    }
    return bytes;
}
