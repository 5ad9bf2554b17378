/*
 * Allocates, uploads and serializes a stack of 2D slices kept in one byte buffer. InitTexture
 * makes its checks before it changes a member, then fills the buffer that UploadTexture later
 * hands whole to the graphics device. On reading, Transfer works out from the stored sizes how
 * many bytes there should be and accepts inline image data only when the count agrees. m_SliceSize
 * links these paths: it is the distance between slices, and a value of zero keeps UploadTexture
 * from running.
 */
#include "Runtime/Graphics/Textures/Texture2DArray.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord Texture2DArray::s_TypeRecord {};

bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.has3DAndArrayTextures)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Texture2DArray is not supported on this platform/GPU");
        return false;
    }
    if (!CheckFormatAndSize("Texture2DArray", format, width, height))
        return false;
    if (depth < 1 || depth > caps.maxTextureArraySlices)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Texture2DArray has out of range depth (got %i max supported %i)", depth, caps.maxTextureArraySlices);
        return false;
    }
    const int32_t mipCount = mipChain ? CalculateFullMipCount(width, height) : 1;
    const uint64_t sliceSize = CalculateMipChainSize(width, height, format, mipCount);
    // The product is formed in 64 bits because it can pass 32: 2048 x 2048 RGBA32 without mips is
    // 16 MiB a slice, and 256 slices give 4 GiB, which would wrap to 0 in a 32-bit integer and
    // slip under the check below.
    const uint64_t total = sliceSize * uint64_t(depth);
    // Staying below 2^31 also lets Transfer narrow the buffer size to the 32-bit m_DataSize
    // without loss.
    if (total >= (1ull << 31))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Texture2DArray is too large; only support up to 2GB sizes");
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_Storage.Allocate(total, 0xFF);
    UnloadFromGPU(true);
    m_SliceSize = sliceSize;
    SetTexelSize(1.0f / width, 1.0f / height);
    return true;
}

void Texture2DArray::UploadTexture()
{
    if (!IsGfxDevice() || !GetGraphicsCaps().has3DAndArrayTextures || m_Storage.data == nullptr || m_SliceSize == 0)
        return;
    // Both conditions must hold: the active colour space is 1 and the texture's own m_ColorSpace
    // is not zero.
    const bool sRGB = GetActiveColorSpace() == 1 && m_ColorSpace != 0;
    const int32_t graphicsFormat = GetGraphicsFormatForTextureFormat(m_Format, sRGB);
    GetGfxDevice().UploadTexture2DArray(m_TexID, m_Storage.data, size_t(m_SliceSize), m_Width, m_Height, m_Depth, graphicsFormat, m_MipCount, 0);
    m_Storage.FinishUpload(*this);
}

void Texture2DArray::RebuildMipMap()
{
    RebuildSliceMipMaps(m_Depth, m_SliceSize, m_Width, m_Height, 1, "Rebuilding mipmaps of compressed 2DArray textures is not supported");
}

template<class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The mip count goes through a local so that a value read from a file can be raised to at
    // least 1 before it reaches the member.
    int32_t mipCount = m_MipCount;
    uint32_t dataSize = uint32_t(m_Storage.size);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(mipCount, "m_MipCount");
    transfer.Transfer(dataSize, "m_DataSize");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_Storage.readable, "m_IsReadable");
    transfer.Align();
    uint32_t byteCount = dataSize;
    transfer.TransferTypeless(&byteCount, "image data", 1);
    if constexpr (TransferFunction::IsReading())
    {
        m_Storage.Free();
        UnloadFromGPU(true);
        m_MipCount = std::max(mipCount, 1);
        const bool validSizes = m_Width > 0 && m_Height > 0 && m_Depth > 0 && IsValidTextureFormat(m_Format);
        // The sizes and the format are checked first, so the size calculation is not run on a
        // negative size or an unknown format.
        const uint64_t sliceSize = validSizes ? CalculateMipChainSize(m_Width, m_Height, m_Format, m_MipCount) : 0;
        // The depth test guards the division. For 4 x 4 x 2 RGBA32 this gives 128 / 2 = 64 bytes a
        // slice.
        m_SliceSize = m_Depth > 0 ? dataSize / uint32_t(m_Depth) : 0;
        // The bytes must be what the sizes, format, mips and slices need; anything else is refused.
        const bool accepted = byteCount == 0 || (validSizes && byteCount == dataSize && uint64_t(byteCount) == sliceSize * uint64_t(m_Depth));
        if (!accepted)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
                "Texture2DArray '%s' image data of %u bytes does not match its size %dx%dx%d, format %d and %d mips", GetName(), byteCount, m_Width,
                m_Height, m_Depth, m_Format, m_MipCount);
            // With a slice size of zero UploadTexture returns early, so refused data does not
            // reach the device.
            m_SliceSize = 0;
        }
        // Refused data takes this path too, with accepted false, because the image bytes lie in
        // the stream before m_StreamData, which is read next.
        TransferImageData(transfer, byteCount, accepted, byteCount, -1);
    }
    else
    {
        TransferImageData(transfer, byteCount, true, 0, 0);
    }
    transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2DArray)

void RegisterTexture2DArrayType()
{
    RegisterObjectClass<Texture2DArray>({ "Texture2DArray", "", "Core", 187, kConcreteClass }, {}, kNoVisitClassAttributes);
}

uint64_t Texture2DArray::GetStreamedDataSize(int32_t mipCount) const
{
    // A depth read from a file can be negative; without the clamp, -1 would convert to the largest
    // 64-bit value.
    return CalculateMipChainSize(m_Width, m_Height, m_Format, mipCount) * uint64_t(std::max(m_Depth, 0));
}
