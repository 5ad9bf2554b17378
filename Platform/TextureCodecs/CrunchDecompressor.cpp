#include "Platform/TextureCodecs/CrunchDecompressor.h"

crnd_unpack_context crnd_unpack_begin(const void*, uint32_t)
{
    return nullptr;
}

bool crnd_get_texture_info(const void*, uint32_t, crnd_texture_info*)
{
    return false;
}

bool crnd_unpack_level(crnd_unpack_context, void**, uint32_t, uint32_t, uint32_t)
{
    return false;
}

bool crnd_unpack_end(crnd_unpack_context context)
{
    return context == nullptr;
}
