#pragma once

#include <cstdint>

// The crunch texture decompressor kit: reads a crunch file's header and unpacks its levels into
// plain DXT or ETC blocks. This platform carries no crunch decoder, so every file reads as one
// whose header cannot be read; callers report that and go on without the texture.

// The 40-byte header record.
struct crnd_texture_info
{
    uint32_t m_struct_size = sizeof(crnd_texture_info);
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_levels = 0;
    uint32_t m_faces = 0;
    uint32_t m_bytes_per_block = 0;
    uint32_t m_userdata0 = 0;
    uint32_t m_userdata1 = 0;
    uint32_t m_format = 0;
    uint32_t m_reserved = 0;
};
static_assert(sizeof(crnd_texture_info) == 40, "the header record is 40 bytes");

typedef void* crnd_unpack_context;

// Null when the data cannot be unpacked.
crnd_unpack_context crnd_unpack_begin(const void* data, uint32_t dataSize);
bool crnd_get_texture_info(const void* data, uint32_t dataSize, crnd_texture_info* info);
// Unpacks one level of every face into `destinations[face]`, rows `rowPitch` bytes apart.
bool crnd_unpack_level(crnd_unpack_context context, void** destinations, uint32_t destinationSize, uint32_t rowPitch, uint32_t level);
bool crnd_unpack_end(crnd_unpack_context context);

// The calls above go to these functions when set (a decoder that a test or another platform
// supplies); null restores the built-in one that reads no file.
struct CrunchDecompressorFunctions
{
    crnd_unpack_context (*unpackBegin)(const void* data, uint32_t dataSize);
    bool (*getTextureInfo)(const void* data, uint32_t dataSize, crnd_texture_info* info);
    bool (*unpackLevel)(crnd_unpack_context context, void** destinations, uint32_t destinationSize, uint32_t rowPitch, uint32_t level);
    bool (*unpackEnd)(crnd_unpack_context context);
};
void SetCrunchDecompressorFunctions(const CrunchDecompressorFunctions* functions);
