/*
 * Holds a texture of 32-bit texels and moves it to and from a chunked stream: a FORM of type RTEX
 * with a VERS chunk, then a BODY of dimensions, two further words and the texels. Read and Write
 * must agree on this layout. Read and Resize drop the old texels before anything else, so a failed
 * Read leaves the texture empty.
 */
#include "Platform/GIKit/GeoRGBXTexture.h"

#include <cstring>
#include <new>

#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/GeoStream.h"

namespace
{
constexpr uint32_t kRGBXVersion = 1;
constexpr uint32_t kBodyHeaderBytes = 16;

// Copies the characters in memory order without the closing zero, so the word compares equal to
// the same four bytes read into memory.
uint32_t Tag(const char text[5])
{
    uint32_t tag;
    std::memcpy(&tag, text, 4);
    return tag;
}

bool ReadU32(Geo::IGeoInputStream* stream, uint32_t& value)
{
    return stream->Read(&value, 4, 1) == 1;
}

bool WriteU32(Geo::IGeoStream* stream, uint32_t value)
{
    return stream->Write(&value, 4, 1) == 1;
}

bool Skip(Geo::IGeoInputStream* stream, uint64_t bytes)
{
    return bytes <= stream->GetRemaining() && stream->SetPosition(stream->GetPosition() + bytes);
}
}

namespace Geo
{
GeoRGBXTexture* GeoRGBXTexture::Create()
{
    return GeoNew<GeoRGBXTexture>("GeoRGBXTexture");
}

void GeoRGBXTexture::Destroy()
{
    Clear();
    GeoDelete(this, "GeoRGBXTexture");
}

void GeoRGBXTexture::Clear()
{
    GeoFree(m_Texels, "GeoRGBXTexture texels");
    m_Texels = nullptr;
    m_Width = 0;
    m_Height = 0;
}

bool GeoRGBXTexture::Resize(int32_t width, int32_t height)
{
    Clear();
    // Two 31-bit sides times 4 stay below 2^64, so this product cannot wrap.
    const uint64_t bytes = uint64_t(width < 0 ? 0 : width) * uint64_t(height < 0 ? 0 : height) * 4u;
    if (width < 0 || height < 0)
        return false;
    // A texture without area is valid: it keeps its sides, such as 0 x 5, and its texels stay
    // null.
    if (bytes == 0)
    {
        m_Width = width;
        m_Height = height;
        return true;
    }
    m_Texels = bytes <= SIZE_MAX ? static_cast<uint32_t*>(GeoAlloc(size_t(bytes), 16, "GeoRGBXTexture texels")) : nullptr;
    if (m_Texels == nullptr)
        return false;
    std::memset(m_Texels, 0, size_t(bytes));
    m_Width = width;
    m_Height = height;
    return true;
}

bool GeoRGBXTexture::Read(IGeoInputStream* stream)
{
    Clear();
    uint32_t tag = 0;
    uint32_t size = 0;
    uint32_t formType = 0;
    if (stream == nullptr || !ReadU32(stream, tag) || tag != Tag("FORM") || !ReadU32(stream, size) || !ReadU32(stream, formType)
        || formType != Tag("RTEX"))
        return false;
    uint32_t version = 0;
    if (!ReadU32(stream, tag) || tag != Tag("VERS") || !ReadU32(stream, size) || size < 4 || !ReadU32(stream, version)
        || !Skip(stream, size - 4))
        return false;
    for (;;)
    {
        // Chunks ahead of the BODY are skipped by their size; a stream that ends before one fails
        // here.
        if (!ReadU32(stream, tag) || !ReadU32(stream, size))
            return false;
        if (tag != Tag("BODY"))
        {
            if (!Skip(stream, size))
                return false;
            continue;
        }
        int32_t dimensions[2];
        if (size < kBodyHeaderBytes || stream->Read(dimensions, 4, 2) != 2 || stream->Read(m_Words, 4, 2) != 2)
            return false;
        const int64_t texels = int64_t(dimensions[0]) * dimensions[1];
        // The signs are tested separately because two negative sides give a positive product. The
        // texels must fit both the chunk and the stream before Resize allocates, so a wrong header
        // cannot ask for a huge block.
        if (dimensions[0] < 0 || dimensions[1] < 0 || uint64_t(texels) * 4u > size - kBodyHeaderBytes
            || uint64_t(texels) * 4u > stream->GetRemaining() || !Resize(dimensions[0], dimensions[1]))
            return false;
        if (texels > 0 && stream->Read(m_Texels, 4, uint64_t(texels)) != uint64_t(texels))
        {
            Clear();
            return false;
        }
        return true;
    }
}

bool GeoRGBXTexture::Write(IGeoStream* stream) const
{
    const uint32_t texelBytes = uint32_t(m_Width) * uint32_t(m_Height) * 4u;
    const uint32_t bodySize = kBodyHeaderBytes + texelBytes;
    // The FORM size leaves out its own tag and size: a 2 x 2 texture has 16 texel bytes, a BODY of
    // 32 and a FORM of 4 + 12 + 40 = 56.
    const uint32_t formSize = 4 + (8 + 4) + (8 + bodySize);
    const int32_t dimensions[2] = { m_Width, m_Height };
    return stream != nullptr && WriteU32(stream, Tag("FORM")) && WriteU32(stream, formSize) && WriteU32(stream, Tag("RTEX"))
        && WriteU32(stream, Tag("VERS")) && WriteU32(stream, 4) && WriteU32(stream, kRGBXVersion)
        && WriteU32(stream, Tag("BODY")) && WriteU32(stream, bodySize) && stream->Write(dimensions, 4, 2) == 2
        && stream->Write(m_Words, 4, 2) == 2 && (texelBytes == 0 || stream->Write(m_Texels, 4, texelBytes / 4) == texelBytes / 4);
}
}
