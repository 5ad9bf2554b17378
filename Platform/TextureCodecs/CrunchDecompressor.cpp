/*
 * Passes each crunch call on to the installed function table, and answers with a failure value
 * when none is installed.
 */
#include "Platform/TextureCodecs/CrunchDecompressor.h"

namespace
{
const CrunchDecompressorFunctions* g_Functions = nullptr;
}

void SetCrunchDecompressorFunctions(const CrunchDecompressorFunctions* functions)
{
    // Just the pointer is kept, so the table must stay alive until another one or null is set.
    g_Functions = functions;
}

crnd_unpack_context crnd_unpack_begin(const void* data, uint32_t dataSize)
{
    return g_Functions != nullptr ? g_Functions->unpackBegin(data, dataSize) : nullptr;
}

bool crnd_get_texture_info(const void* data, uint32_t dataSize, crnd_texture_info* info)
{
    return g_Functions != nullptr && g_Functions->getTextureInfo(data, dataSize, info);
}

bool crnd_unpack_level(crnd_unpack_context context, void** destinations, uint32_t destinationSize, uint32_t rowPitch, uint32_t level)
{
    return g_Functions != nullptr && g_Functions->unpackLevel(context, destinations, destinationSize, rowPitch, level);
}

bool crnd_unpack_end(crnd_unpack_context context)
{
    // Without a table, ending a null context succeeds, since null is what the fallback of
    // crnd_unpack_begin hands out.
    return g_Functions != nullptr ? g_Functions->unpackEnd(context) : context == nullptr;
}
