/*
 * Keeps several cube maps as one block of CPU pixels and sends them to the device as a single
 * cube-array texture. InitTexture or a read through Transfer settles width, cube count, format,
 * mip count and face size together; the upload, the mip rebuild and the size queries then work
 * from those fields. Both ways in check the cube count against the device's layers, and a texture
 * without pixels uploads nothing.
 */
#include "Runtime/Graphics/Textures/CubemapArray.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord CubemapArray::s_TypeRecord {};

namespace
{
const uint64_t kLargestCubemapArrayBytes = 1ull << 31;

// The most cubes the device's texture arrays hold: six layers each.
int32_t GetMaxCubemapCount()
{
    // Integer division drops incomplete cubes: 256 layers give 42 cubes and leave 4 layers unused,
    // and fewer than 6 layers give 0, so that InitTexture accepts no count at all.
    return GetGraphicsCaps().maxTextureArraySlices / 6;
}
}

bool CubemapArray::InitTexture(int32_t width, int32_t height, int32_t cubemapCount, TextureFormat format, bool mipChain)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.HasCubeMapArrays())
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "TextureCubeArray is not supported on this platform/GPU");
        return false;
    }
    if (!CheckFormatAndSize("TextureCubeArray", format, width, height))
        return false;
    const int32_t maxCubemaps = GetMaxCubemapCount();
    if (cubemapCount < 1 || cubemapCount > maxCubemaps)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "TextureCubeArray has out of range cubemap count (got %i max supported %i)", cubemapCount, maxCubemaps);
        return false;
    }
    // Sizes and the buffer are settled before anything changes, so a refused request leaves the
    // texture as it was.
    const int32_t mipCount = mipChain ? CalculateMipMapCount3D(width, width, 1) : 1;
    // A 4 x 4 RGBA32 face with 3 levels takes 64 + 16 + 4 = 84 bytes.
    const uint64_t faceSize = CalculateMipChainSize(width, width, format, mipCount);
    // Multiplied in 64 bits so that the limit check sees the true size. Staying below 2^31 also
    // keeps the size within the 32-bit m_DataSize that Transfer stores.
    const uint64_t total = faceSize * uint64_t(cubemapCount) * 6;
    if (total >= kLargestCubemapArrayBytes)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "TextureCubeArray is too large; only support up to 2GB sizes");
        return false;
    }
    if (!m_Storage.TryAllocate(total, 0xFF))
        return false;
    // The device copy still has the former size and format, so it is dropped. The new pixels go up
    // with the next upload, not from this call.
    UnloadFromGPU(true);
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = format;
    m_MipCount = mipCount;
    m_FaceSize = faceSize;
    SetTexelSize(1.0f / width, 1.0f / width);
    return true;
}

void CubemapArray::UploadTexture()
{
    if (!IsGfxDevice() || !GetGraphicsCaps().HasCubeMapArrays() || m_Storage.data == nullptr || m_FaceSize == 0)
        return;
    const int32_t graphicsFormat = GetGraphicsFormat(m_Format, GetActiveTextureColorSpace());
    GetGfxDevice().UploadTextureCubeArray(m_TexID, m_Storage.data, size_t(m_FaceSize), m_Width, m_CubemapCount, graphicsFormat, m_MipCount, 0);
    // Has to come after the device call, because it frees the buffer of a texture that is not
    // readable.
    m_Storage.FinishUpload(*this);
}

void CubemapArray::RebuildMipMap()
{
    RebuildSliceMipMaps(GetImageCount(), m_FaceSize, m_Width, m_Width, 1, "Rebuilding mipmaps of compressed CubemapArray textures is not supported");
}

int32_t CubemapArray::GetImageCount() const
{
    // Clamped because an unchecked count can pass the int range: 357913942 cubes have 2147483652
    // faces.
    return int32_t(std::min<uint64_t>(GetFaceCount(), INT32_MAX));
}

void CubemapArray::FillAsyncUploadDescription(AsyncTextureUploadRecord& request, int32_t mipArgument)
{
    PlainPixelTexture::FillAsyncUploadDescription(request, mipArgument);
    request.imageCount = GetImageCount();
}

uint64_t CubemapArray::GetStreamedDataSize(int32_t mipCount) const
{
    return CalculateMipChainSize(m_Width, m_Width, m_Format, mipCount) * GetFaceCount();
}

bool CubemapArray::AcceptStoredCubemapCount() const
{
    const int32_t maxCubemaps = GetMaxCubemapCount();
    if (m_CubemapCount >= 0 && m_CubemapCount <= maxCubemaps)
        return true;
    LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "CubemapArray '%s' has out of range m_CubemapCount %d (max supported %d); the texture stays empty",
        GetName(), m_CubemapCount, maxCubemaps);
    return false;
}

template<class TransferFunction>
void CubemapArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Goes through a local because a stored mip count below 1 is raised to 1 before it reaches the
    // member.
    int32_t mipCount = m_MipCount;
    uint32_t dataSize = uint32_t(m_Storage.size);
    transfer.Transfer(m_Width, "m_Width", 0x10);
    transfer.Transfer(m_CubemapCount, "m_CubemapCount", 0x10);
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(mipCount, "m_MipCount", 0x10);
    transfer.Transfer(dataSize, "m_DataSize", 0x10);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_Storage.readable, "m_IsReadable");
    transfer.Align();
    // When writing, this is the length to store; when reading, it is replaced by the length found,
    // which is then compared with m_DataSize.
    uint32_t byteCount = dataSize;
    transfer.TransferTypeless(&byteCount, "image data", 1);
    bool countAccepted = true;
    if constexpr (TransferFunction::IsReading())
    {
        m_Storage.Free();
        UnloadFromGPU(true);
        m_MipCount = std::max(mipCount, 1);
        countAccepted = AcceptStoredCubemapCount();
        // Set to 0 before any size is computed, so that a refused count cannot enter the face
        // arithmetic below.
        if (!countAccepted)
            m_CubemapCount = 0;
        const uint64_t faceCount = GetFaceCount();
        m_FaceSize = faceCount != 0 ? dataSize / faceCount : 0;
        // The bytes must be what the faces, format and mips need: the device reads every face's
        // whole chain from them.
        const bool validSizes = m_Width > 0 && faceCount != 0 && IsValidTextureFormat(m_Format);
        const uint64_t needed = validSizes ? CalculateMipChainSize(m_Width, m_Width, m_Format, m_MipCount) * faceCount : 0;
        // No bytes at all is accepted, since unreadable and streamed textures are stored that way.
        // Otherwise the length has to equal both the stored size and the computed need. Two cubes
        // of 5 x 5 RGBA32 need 12 * 100 = 1200 bytes; the same bytes with a count of 3 would need
        // 1800 and are refused.
        const bool accepted = countAccepted && (byteCount == 0 || (validSizes && byteCount == dataSize && byteCount == needed));
        if (countAccepted && !accepted)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
                "CubemapArray '%s' image data of %u bytes does not match its data size %u, faces %dx%d, %d cubemaps, format %d and %d mips", GetName(),
                byteCount, dataSize, m_Width, m_Width, m_CubemapCount, m_Format, m_MipCount);
            m_FaceSize = 0;
        }
        // Called for refused data as well, because m_StreamData follows these bytes in the stored
        // form.
        TransferImageData(transfer, byteCount, accepted, byteCount, -1);
    }
    else
    {
        TransferImageData(transfer, byteCount, true, 0, 0);
    }
    transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
    // A refused count leaves nothing to stream either: the texture stays empty.
    if (!countAccepted)
        m_StreamData = StreamingInfo();
}

IMPLEMENT_OBJECT_SERIALIZE(CubemapArray)

void RegisterCubemapArrayType()
{
    // Persistent id -1: the class joins the class tree without an id or a name files could use.
    RegisterObjectClass<CubemapArray>({ "[UNREGISTERED]", "", "Core", -1, kConcreteClass }, {}, kNoVisitClassAttributes);
}
