#pragma once

// The kit's own sound container: a header, one record per sub-sound, then the PCM data of every
// sub-sound (interleaved, little-endian). Written by the data builder, read by the kit.
#include <cstdint>

namespace AudioKit
{
const char kSoundBankMagic[4] = { 'V', 'K', 'S', 'B' };
const uint32_t kSoundBankVersion = 1;

struct SoundBankHeader
{
    char magic[4];
    uint32_t version;
    uint32_t subSoundCount;
    uint32_t reserved;
};

// One sub-sound; format is kFormatPCM16 or kFormatPCMFloat, dataOffset counts from the file's start.
struct SoundBankEntry
{
    uint32_t format;
    uint32_t channels;
    uint32_t frequency;
    uint32_t frames;
    uint32_t dataOffset;
    uint32_t dataBytes;
};

static_assert(sizeof(SoundBankHeader) == 16, "the container header is 16 bytes");
static_assert(sizeof(SoundBankEntry) == 24, "a sub-sound record is 24 bytes");
}
