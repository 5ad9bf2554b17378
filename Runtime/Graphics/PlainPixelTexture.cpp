/*
 * Connects one CPU pixel buffer in m_Storage with its device texture. Loading, pixel edits and
 * reloads end in the subclass's UploadTexture, unless streamed data or the disk supplies the
 * pixels first. A null buffer pointer in m_Storage means no pixels are in memory, and several
 * methods choose their path by it.
 */
#include "Runtime/Graphics/PlainPixelTexture.h"

#include "Runtime/Graphics/Image.h"

void PlainPixelTexture::CleanupBeforeDestroy()
{
    UnloadFromGPU(true);
    Texture::CleanupBeforeDestroy();
}

void PlainPixelTexture::AwakeFromLoad(int32_t mode)
{
    Texture::AwakeFromLoad(mode);
    // In modes 0 and 4 a texture without a buffer has nothing to upload yet and waits for its
    // pixels.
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
    // Block formats have no size per pixel, so the row size below could not be computed for them.
    if (m_Storage.data == nullptr || IsCompressedTextureFormat(m_Format))
        return false;
    const ImageReference slice(GetDataWidth(), GetDataHeight(), GetDataWidth() * GetBytesPerPixel(m_Format), m_Format, m_Storage.data);
    BlitImageSimple(destination, slice, blitMode);
    return true;
}

void PlainPixelTexture::FillAsyncUploadDescription(AsyncTextureUploadRequest& request, int32_t mipArgument)
{
    request.format = m_Format;
    request.path = m_StreamData.path;
    request.streamOffset = m_StreamData.offset;
    request.sliceSize = GetStreamedSliceSize();
    // The caller must have set the upload size already, since the read size is copied from it.
    request.readWidth = request.uploadWidth;
    request.readHeight = request.uploadHeight;
    request.sliceCount = GetSliceCount();
    // Crunched data has a variable length that the dimensions do not give, so the stored size is
    // used.
    request.dataSize = IsCrunchedTextureFormat(m_Format) ? uint64_t(m_StreamData.size) : GetStreamedDataSize(m_MipCount);
    request.mipArgument = mipArgument;
    if (HasMipMap())
        request.flags |= AsyncTextureUploadRequest::kHasMips;
    m_Storage.uploaded = true;
}
