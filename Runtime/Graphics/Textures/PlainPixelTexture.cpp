/*
 * Moves one CPU pixel buffer to the device and handles its unload, reload and mip rebuild for
 * subclasses of different shapes. Pixels come either from the buffer, sent by the subclass's
 * UploadTexture, or from a streamed file, queued in AwakeFromLoadThreaded and finished in
 * AwakeFromLoad. The state in m_Storage links these paths: its pointer and its readable and
 * discarded flags steer what a later reload does.
 */
#include "Runtime/Graphics/Textures/PlainPixelTexture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Paths/FileUtilities.h"

void PlainPixelTexture::CleanupBeforeDestroy()
{
    // The GPU side goes first, while m_TexID still names the texture; the base cleanup frees that
    // ID and clears it.
    UnloadFromGPU(true);
    Texture::CleanupBeforeDestroy();
}

void PlainPixelTexture::AwakeFromLoadThreaded()
{
    Texture::AwakeFromLoadThreaded();
    ScheduleStreamedUpload(m_MipCount);
}

void PlainPixelTexture::AwakeFromLoad(int32_t mode)
{
    Texture::AwakeFromLoad(mode);
    // Modes 0 and 4 go on only with a CPU buffer present, other modes regardless.
    // CompleteStreamedData returns false for a texture without a stream path, which is then
    // uploaded from its buffer.
    if ((mode != 0 && mode != 4) || m_Storage.data != nullptr)
    {
        if (!CompleteStreamedData())
            UploadTexture();
    }
}

void PlainPixelTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings = GLTextureSettings();
}

bool PlainPixelTexture::CanReloadData() const
{
    return m_Storage.data != nullptr || HasPersistentBacking();
}

void PlainPixelTexture::UnloadFromGPU(bool force)
{
    m_Storage.Unload(m_TexID, force);
}

void PlainPixelTexture::ReloadToGPU()
{
    // Discarded storage is not brought back. ReloadFromDisk declines when pixels are in memory or
    // the texture is readable, and the buffer is then uploaded directly.
    if (m_Storage.discarded)
        return;
    if (!ReloadFromDisk(m_Storage.data != nullptr, m_Storage.readable))
        UploadTexture();
}

void PlainPixelTexture::ApplyPixelChanges(bool updateMipMaps)
{
    if (updateMipMaps)
        RebuildMipMap();
    UploadTexture();
}

bool PlainPixelTexture::ExtractImage(ImageReference& destination, int32_t blitMode, bool, int32_t) const
{
    if (m_Storage.data == nullptr || IsCompressedTextureFormat(m_Format))
        return false;
    // The view starts at the buffer's first byte and has tightly packed rows: 64 pixels of 4 bytes
    // give a stride of 256.
    const ImageReference slice(GetDataWidth(), GetDataHeight(), GetDataWidth() * GetBytesPerPixel(m_Format), m_Format, m_Storage.data);
    BlitImageSimple(destination, slice, blitMode);
    return true;
}

void PlainPixelTexture::FillAsyncUploadDescription(AsyncTextureUploadRecord& request, int32_t mipArgument)
{
    request.format = m_Format;
    // Stored paths name the streamed file as the player opens it, relative to its Data folder.
    request.path = ToAbsolutePath(m_StreamData.path);
    request.streamOffset = m_StreamData.offset;
    request.sliceSize = GetStreamedSliceSize();
    // Needs uploadWidth and uploadHeight filled in already, which Texture::FillAsyncUploadRecord
    // does before it calls this method.
    request.readWidth = request.uploadWidth;
    request.readHeight = request.uploadHeight;
    request.sliceCount = GetSliceCount();
    // Crunched size depends on the content, so the stored byte count is used; for other formats it
    // follows from the level count.
    request.dataSize = IsCrunchedTextureFormat(m_Format) ? uint64_t(m_StreamData.size) : GetStreamedDataSize(m_MipCount);
    request.mipArgument = mipArgument;
    if (HasMipMap())
        request.flags |= AsyncTextureUploadRecord::kHasMips;
    m_Storage.uploaded = true;
}

bool PlainPixelTexture::CheckFormatAndSize(const char* kind, TextureFormat format, int32_t width, int32_t height) const
{
    const int32_t largest = GetGraphicsCaps().maxTextureSize;
    // The checks stop at the first failure, so one call logs at most one error.
    if (!IsValidTextureFormat(format))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Invalid texture format (%i) for %s", format, kind);
        return false;
    }
    if (width < 1 || width > largest)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "%s has out of range width (got %i max supported %i)", kind, width, largest);
        return false;
    }
    if (height < 1 || height > largest)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "%s has out of range height (got %i max supported %i)", kind, height, largest);
        return false;
    }
    return true;
}

void PlainPixelTexture::RebuildSliceMipMaps(int32_t sliceCount, uint64_t sliceSize, int32_t width, int32_t height, int32_t depth,
    const char* compressedMessage)
{
    if (m_MipCount == 1 || m_Storage.data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "%s", compressedMessage);
        return;
    }
    for (int32_t slice = 0; slice < sliceCount; ++slice)
        CreateMipMap(m_Storage.data + uint64_t(slice) * sliceSize, width, height, depth, m_Format);
}
