/*
 * Builds, uploads and serializes volume textures whose levels lie one after another in m_Storage.
 * InitTexture checks the request, sets the sizes and allocates the buffer, and UploadTexture later
 * hands that buffer to the graphics device. Transfer stores the same state, and on reading it
 * checks the byte count against the sizes before passing the image data on. All these paths take
 * their byte counts from CalculateVolumeChainSize, so a change there affects allocation, loading
 * and streaming together.
 */
#include "Runtime/Graphics/Textures/Texture3D.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Utilities/BitUtility.h"

TypeRecord Texture3D::s_TypeRecord {};

namespace
{
const uint32_t kMaxVolumeSize = 2048;
}

// Each axis halves on its own and stops at 1, so 8x2x1 gives levels of 16, 4, 2 and 1 texels, or
// 92 bytes at 4 bytes per pixel. Limiting the level count also keeps the shifts below the width of
// the integers.
uint64_t CalculateVolumeChainSize(int32_t width, int32_t height, int32_t depth, TextureFormat format, int32_t mipCount)
{
    // A stored count may name more levels than the size has; those levels do not exist.
    const int32_t levelCount = std::min(mipCount, std::max(CalculateMipMapCount3D(width, height, depth), 1));
    uint64_t size = 0;
    for (int32_t level = 0; level < levelCount; ++level)
        size += uint64_t(GetBytesPerPixel(format)) * uint64_t(std::max(1, width >> level)) * uint64_t(std::max(1, height >> level))
            * uint64_t(std::max(1, depth >> level));
    return size;
}

bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth))
    {
        // A mip chain needs level 2, a single level needs at least 1. At level 1 a 48x32x32 volume
        // is therefore accepted without mips and refused with them.
        const int32_t support = GetGraphicsCaps().nonPowerOfTwoLevel[0];
        if (mipChain ? support != 2 : support < 1)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth);
            return false;
        }
    }
    if (!IsValidTextureFormat(format))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Invalid texture format (%d) for Texture3D", format);
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Texture3D does not support compressed formats (format %d)", format);
        return false;
    }
    // The unsigned casts turn a negative size into a huge one, so one comparison per axis refuses
    // both ends of the range.
    if (uint32_t(width) > kMaxVolumeSize || uint32_t(height) > kMaxVolumeSize || uint32_t(depth) > kMaxVolumeSize)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width, height,
            depth, int32_t(kMaxVolumeSize));
        return false;
    }
    const int32_t mipCount = mipChain ? CalculateMipMapCount3D(width, height, depth) : 1;
    // The sum must be 64-bit: 2048x2048x2048 at 4 bytes per pixel passes the axis check but takes
    // 2^35 bytes.
    const uint64_t size = CalculateVolumeChainSize(width, height, depth, format, mipCount);
    if (size >= (1ull << 31))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth);
        return false;
    }
    // Members change only after the last check, which is what keeps a refused call from touching
    // the texture.
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = std::max(mipCount, 1);
    // One pixel of slack follows the chain: 8x8x8 with mips at 4 bytes per pixel needs 2340 bytes
    // and gets 2344.
    const uint64_t allocated = size + uint64_t(GetBytesPerPixel(format));
    m_Storage.Allocate(allocated, 0xCD);
    UnloadFromGPU(true);
    // Zero sizes can reach this point, so the division is guarded.
    if (width > 0 && height > 0)
        SetTexelSize(1.0f / width, 1.0f / height);
    return true;
}

void Texture3D::UploadTexture()
{
    // The buffer may be gone after an earlier upload of a texture that is not readable.
    if (!IsGfxDevice() || !GetGraphicsCaps().has3DTextures || m_Storage.data == nullptr)
        return;
    const int32_t graphicsFormat = GetGraphicsFormatForTextureFormat(m_Format, false);
    GetGfxDevice().UploadTexture3D(m_TexID, m_Storage.data, size_t(m_Storage.size), m_Width, m_Height, m_Depth, graphicsFormat, m_MipCount, 0);
    // This must follow the device call, since it frees the buffer of a texture that is not
    // readable.
    m_Storage.FinishUpload(*this);
}

void Texture3D::RebuildMipMap()
{
    RebuildSliceMipMaps(1, 0, m_Width, m_Height, m_Depth, "Rebuilding mipmaps of compressed textures is not supported");
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // A local copy lets old data replace the count before it reaches the member.
    int32_t mipCount = m_MipCount;
    uint32_t dataSize = uint32_t(m_Storage.size);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(mipCount, "m_MipCount");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Version 1 stored a flag in place of a count. The sizes have been read by now, so the
        // count can be derived: 8x8x8 with the flag set gives 4.
        if (transfer.IsStoredVersionAtMost(1))
        {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap");
            mipCount = mipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
        }
    }
    transfer.Transfer(dataSize, "m_DataSize");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_Storage.readable, "m_IsReadable");
    transfer.Align();
    // Kept apart from dataSize so that the stored size and the length of the blob can be compared
    // below.
    uint32_t byteCount = dataSize;
    transfer.TransferTypeless(&byteCount, "image data", 1);
    if constexpr (TransferFunction::IsReading())
    {
        // The old pixels go before the new ones are judged, so refused data does not leave them
        // behind under the new sizes.
        m_Storage.Free();
        UnloadFromGPU(true);
        m_MipCount = std::max(mipCount, 1);
        const bool validSizes = m_Width > 0 && m_Height > 0 && m_Depth > 0 && IsValidTextureFormat(m_Format) && !IsCompressedTextureFormat(m_Format);
        const uint64_t needed = validSizes ? CalculateVolumeChainSize(m_Width, m_Height, m_Depth, m_Format, m_MipCount) : 0;
        // The bytes must be what the sizes, format and mips need (the slack pixel may be stored).
        const uint64_t slack = uint64_t(GetBytesPerPixel(m_Format));
        // An empty blob passes whatever the sizes. Otherwise 4x4x4 at 4 bytes per pixel without
        // mips needs 256 bytes, and only 256 or 260 are accepted.
        const bool accepted = byteCount == 0 || (validSizes && byteCount == dataSize && (byteCount == needed || byteCount == needed + slack));
        if (!accepted)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Texture3D '%s' image data of %u bytes does not match its size %dx%dx%d, format %d and %d mips",
                GetName(), byteCount, m_Width, m_Height, m_Depth, m_Format, m_MipCount);
        }
        // Called for refused data too, with the verdict passed along, because m_StreamData still
        // follows the image bytes.
        TransferImageData(transfer, byteCount, accepted, needed + slack, 0);
    }
    else
    {
        TransferImageData(transfer, byteCount, true, 0, 0);
    }
    transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

void RegisterTexture3DType()
{
    RegisterObjectClass<Texture3D>({ "Texture3D", "", "Core", 117, kConcreteClass }, {}, kNoVisitClassAttributes);
}

// Counts the levels alone, without the slack pixel that InitTexture adds.
uint64_t Texture3D::GetStreamedDataSize(int32_t mipCount) const
{
    return CalculateVolumeChainSize(m_Width, m_Height, m_Depth, m_Format, mipCount);
}
