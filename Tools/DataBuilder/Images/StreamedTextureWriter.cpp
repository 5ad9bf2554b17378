/*
 * Builds a texture of flat-coloured mips and appends the same bytes to a buffer shared by several
 * textures, then points the texture's stream data at them. The checks come before the buffer is
 * touched, so a refused call leaves it as it was.
 */
#include "Tools/DataBuilder/Images/StreamedTextureWriter.h"

#include <algorithm>

#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

namespace
{
constexpr size_t kStreamedAlignment = 16;
}

bool FillStreamedFlatMipTexture(Texture2D& texture, int32_t size, const std::vector<PackedColorRGBA>& levels, const std::string& path,
    std::vector<uint8_t>& streamed)
{
    if (size < 1 || size > 4096 || (size & (size - 1)) != 0 || levels.empty() || !texture.InitTexture(size, size, kTexFormatRGBA32, Texture2D::kMipmapMask))
        return false;
    // Rounds the end up to a multiple of 16 with zero bytes: 5 becomes 16, while 32 stays 32.
    streamed.resize((streamed.size() + kStreamedAlignment - 1) / kStreamedAlignment * kStreamedAlignment, 0);
    const size_t offset = streamed.size();
    const int32_t mipCount = texture.GetMipmapCount();
    for (int32_t level = 0; level < mipCount; ++level)
    {
        const int32_t side = std::max(size >> level, 1);
        const std::vector<PackedColorRGBA> pixels(size_t(side) * size_t(side), levels[std::min(size_t(level), levels.size() - 1)]);
        texture.SetPixels32(level, pixels.data(), int32_t(pixels.size()));
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
        streamed.insert(streamed.end(), bytes, bytes + pixels.size() * sizeof(PackedColorRGBA));
    }
    StreamingInfo& stream = texture.GetStreamData();
    stream.offset = uint32_t(offset);
    stream.size = uint32_t(streamed.size() - offset);
    stream.path = path.c_str();
    texture.SetIsReadable(false);
    texture.SetStreamingMipmaps(true);
    // The appended bytes must equal the size computed for the whole chain, 64 + 16 + 4 = 84 for
    // size 4.
    return stream.size == uint32_t(CalculateMipChainSize(size, size, kTexFormatRGBA32, mipCount));
}
