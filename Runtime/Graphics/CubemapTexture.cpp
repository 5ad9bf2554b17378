/*
 * Registers the Cubemap class and unpacks crunch-compressed textures into plain block data.
 * Unpacking reads the header, picks the output format, allocates one block for all faces and then
 * fills it level by level. The caller's size and format are replaced only once everything has
 * succeeded, and the returned memory is the caller's to free.
 */
#include "Runtime/Graphics/CubemapTexture.h"

#include <algorithm>
#include <cstdint>

#include "Platform/TextureCodecs/CrunchDecompressor.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/TextureSize.h"
#include "Runtime/Logging/LogSystem.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord Cubemap::s_TypeRecord {};

void RegisterCubemapType()
{
    RegisterObjectClass<Cubemap>({ "Cubemap", "", "Core", 89, kConcreteClass }, {}, kNoVisitClassAttributes);
}

namespace
{
struct CrunchFormatMapping
{
    TextureFormat format;  // kTexFormatNone keeps the caller's format
    int32_t bytesPerBlock;
};

// The crunch format number is the table index, so the order of the entries matters. A number of 13
// or more gives no format and 0 bytes per block.
CrunchFormatMapping MapCrunchFormat(uint32_t crunchFormat)
{
    static const CrunchFormatMapping kMappings[13] = {
        {kTexFormatDXT1, 8}, {kTexFormatDXT3, 16}, {kTexFormatDXT5, 16}, {kTexFormatNone, 16}, {kTexFormatNone, 16}, {kTexFormatNone, 16},
        {kTexFormatNone, 16}, {kTexFormatNone, 16}, {kTexFormatNone, 16}, {kTexFormatNone, 8}, {kTexFormatETCRGB, 8}, {kTexFormatNone, 8},
        {kTexFormatETC2RGBA, 16},
    };
    return crunchFormat < 13 ? kMappings[crunchFormat] : CrunchFormatMapping{kTexFormatNone, 0};
}

void LogCrunchError(const char* message)
{
    LogFormatted(kLogModeError, 0, __LINE__, "%s", message);
}
}

uint8_t* DecompressCrunchTexture(const uint8_t* data, uint64_t& size, TextureFormat& format, int32_t mipCount,
    int32_t width, int32_t height, int32_t faceCount, MemLabelId label)
{
    // The decoder takes a 32-bit size; a larger one is capped instead of wrapping to a small
    // number.
    const uint32_t dataSize = uint32_t(std::min<uint64_t>(size, UINT32_MAX));
    crnd_texture_info info;
    crnd_unpack_context context = data != nullptr ? crnd_unpack_begin(data, dataSize) : nullptr;
    if (context == nullptr || !crnd_get_texture_info(data, dataSize, &info))
    {
        if (context != nullptr)
            crnd_unpack_end(context);
        LogCrunchError("Failed getting crunch texture info.");
        return nullptr;
    }
    if (info.m_userdata0 != 1)
    {
        crnd_unpack_end(context);
        LogCrunchError("The texture could not be loaded because it has been encoded with an older version of Crunch. Rebuild asset bundles built before engine release 1.0.");
        return nullptr;
    }
    const CrunchFormatMapping mapping = MapCrunchFormat(info.m_format);
    const TextureFormat outputFormat = mapping.format != kTexFormatNone ? mapping.format : format;
    // Each face reserves a full mip chain, and the faces lie one after another; mipCount only
    // limits how many levels are filled.
    const uint64_t stride = CalculateFullMipChainSize(width, height, outputFormat);
    // A negative count becomes 0 here, since converting it to unsigned would give a huge size; the
    // check below then rejects it.
    const uint64_t outputSize = stride * uint64_t(std::max(faceCount, 0));
    uint8_t* output = static_cast<uint8_t*>(AllocateWithLabel(outputSize, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
    if (output == nullptr || faceCount <= 0 || faceCount > 6)
    {
        FreeWithLabel(output, label);
        crnd_unpack_end(context);
        return nullptr;
    }
    void* destinations[6];
    uint64_t levelOffset = 0;
    for (int32_t level = 0; level < mipCount; ++level)
    {
        // One decoder call writes a level for all faces, so it needs each face's address at that
        // level.
        for (int32_t face = 0; face < faceCount; ++face)
            destinations[face] = output + face * stride + levelOffset;
        // Counts whole 4-pixel blocks, rounding up: a width of 10 gives 3 blocks, or 24 bytes a
        // row at 8 bytes per block.
        const uint32_t rowPitch = uint32_t((width + 3) / 4 * mapping.bytesPerBlock);
        if (!crnd_unpack_level(context, destinations, UINT32_MAX, rowPitch, uint32_t(level)))
        {
            LogCrunchError("Failed unpacking crunch mip level.");
            FreeWithLabel(output, label);
            crnd_unpack_end(context);
            return nullptr;
        }
        // Uses this level's dimensions, so it has to come before they are halved.
        levelOffset += CalculateImageSize(width, height, outputFormat);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    if (!crnd_unpack_end(context))
    {
        LogCrunchError("Failed crunch end.");
        FreeWithLabel(output, label);
        return nullptr;
    }
    size = outputSize;
    format = outputFormat;
    return output;
}
