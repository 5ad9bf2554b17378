/*
 * Holds what the image decoders share: the read callback, a failure state in which the first
 * message wins, the sizing of the target texture and a reader over bytes in memory. Open must come
 * before Decode, as it stores the callback and has the subclass read the size.
 */
#include "Modules/ImageConversion/ImageDecoder.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

bool ImageDecoder::Open(ReadFunction read, void* userData)
{
    // Set before ReadHeader, since the library's callbacks already pull bytes through Read while
    // the header is parsed.
    m_Read = read;
    m_ReadUserData = userData;
    return ReadHeader();
}

void ImageDecoder::Fail(const char* message)
{
    // The library's precise message arrives first and a general one may follow, as in
    // PngDecoder::ReadHeader, so later messages are ignored.
    if (!m_Failed)
        m_Error = message != nullptr ? message : "";
    m_Failed = true;
    m_Width = 0;
    m_Height = 0;
}

bool ImageDecoder::DecodeToTexture(Texture2D& texture, TextureFormat format, uint32_t width, uint32_t height, ImageReference& destination)
{
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    // Read before InitTexture, which is given new creation flags.
    const bool wantsMips = (texture.GetCreationFlags() & Texture2D::kMipmapMask) != 0 || texture.HasMipMap();
    const SharedTextureData* data = texture.GetSharedTextureData();
    const bool reusable = data != nullptr && uint32_t(data->width) == width && uint32_t(data->height) == height && data->format == format;
    if (!reusable && !texture.InitTexture(int32_t(width), int32_t(height), format, (wantsMips ? Texture2D::kMipmapMask : 0) | Texture2D::kNoFill, 1, -1))
        return false;
    return texture.GetPixelsRaw(destination, 0, 0);
}

size_t MemoryReadSource::Read(void* userData, uint8_t* destination, size_t size)
{
    MemoryReadSource& source = *static_cast<MemoryReadSource*>(userData);
    // Near the end this returns less than was asked: 65536 wanted with 1000 left copies 1000, and
    // the next call returns 0.
    const size_t count = std::min(size, source.remaining);
    if (count != 0)
        std::memcpy(destination, source.next, count);
    source.next += count;
    source.remaining -= count;
    return count;
}
