/*
 * Moves texel data between textures by validating the request, updating the CPU pixels and then
 * calling the graphics device. Validation comes first because it also creates the surfaces of
 * render textures, whose ids the device call needs. The CPU step goes before the GPU step, so a
 * refusal over data sizes leaves the GPU contents alone. Whole-element copies are loops over the
 * single-mip copy, while region copies clip and blit their CPU part separately. Conversion takes
 * another path: it draws into a borrowed temporary render texture, copies from that on the device
 * alone, and hands the temporary back.
 */
#include "Runtime/GfxDevice/TextureCopy.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Where the CPU pixels of one texture, one element or one mip lie; null pixels when there are none.
struct CpuPixels
{
    // Borrowed from the texture, which keeps ownership; the pointer is good only while that
    // texture keeps its present pixel storage.
    uint8_t* pixels = nullptr;
    // In bytes. GetTextureData gives the size of the whole buffer, GetElementMipData that of one
    // mip of one element.
    uint64_t size = 0;
    TextureFormat format = kTexFormatNone;
    // Width and height are filled in by GetElementMipData alone; the whole-texture result leaves
    // both at 0, so it must not be passed to MipView.
    int32_t width = 0;
    int32_t height = 0;
};

// The static_casts to RenderTexture in CanCreateSurfaces and IsDepthRenderTexture rely on this
// test having passed first.
bool IsRenderTexture(const Texture* texture)
{
    return texture->IsDerivedFrom(&RenderTexture::s_TypeRecord);
}

// Has a side effect: a render texture without surfaces gets them here, so the texture id read
// later belongs to something that exists. Other texture types pass at once.
bool CanCreateSurfaces(Texture* texture)
{
    return !IsRenderTexture(texture) || RenderTexture::CreateIfNeeded(static_cast<RenderTexture*>(texture)) != nullptr;
}

// Array slices, cube faces or volume slices.
int32_t GetElementCount(const Texture& texture)
{
    // Arrays and volumes report their layers through GetDepth, so they are tested before the
    // fallback to the image count. For a volume this is the depth of mip 0, not that of a smaller
    // mip.
    if (texture.IsDerivedFrom(&Texture2DArray::s_TypeRecord))
        return static_cast<const Texture2DArray&>(texture).GetDepth();
    if (texture.IsDerivedFrom(&Texture3D::s_TypeRecord))
        return static_cast<const Texture3D&>(texture).GetDepth();
    return texture.GetImageCount();
}

// The mip must already be range-checked, since shifting by a negative count is undefined. The
// clamp keeps a narrow side at one texel: an 8x2 texture is 2x1 at mip 2, where 2 >> 2 would give
// 0.
int32_t MipWidth(const Texture& texture, int32_t mip) { return std::max(texture.GetGPUWidth() >> mip, 1); }
int32_t MipHeight(const Texture& texture, int32_t mip) { return std::max(texture.GetGPUHeight() >> mip, 1); }

// The 2D texture's pixels made its own, so that writing them cannot reach the render thread's copy.
SharedTextureData* GetPrivateTextureData(Texture2D& texture)
{
    // A texture without CPU data has nothing to unshare; the null tells GetTextureData to report
    // no pixels.
    if (texture.GetSharedTextureData() == nullptr)
        return nullptr;
    texture.UnshareTextureData();
    // Fetched again rather than reused from the test above, because unsharing may put a different
    // data object in place of the old one.
    return texture.GetSharedTextureData();
}

// The whole CPU pixel data a whole-texture copy carries along.
CpuPixels GetTextureData(Texture& texture)
{
    // Starts out empty, so a type matched by neither branch, such as a render texture, returns
    // null pixels and the callers skip the CPU step.
    CpuPixels data;
    if (texture.IsDerivedFrom(&Texture2D::s_TypeRecord))
    {
        Texture2D& texture2D = static_cast<Texture2D&>(texture);
        // This runs for the source of a copy as well as for the destination, so both 2D textures
        // end up with private pixels.
        if (SharedTextureData* shared = GetPrivateTextureData(texture2D))
        {
            data.pixels = shared->pixels.data();
            // An image count below 1 is taken as one image. The 64-bit factor keeps the product
            // from being computed in 32 bits.
            data.size = shared->imageSize * uint64_t(std::max(shared->imageCount, 1));
            data.format = shared->format;
        }
    }
    else if (texture.IsDerivedFrom(&Texture2DArray::s_TypeRecord) || texture.IsDerivedFrom(&Texture3D::s_TypeRecord)
        || texture.IsDerivedFrom(&CubemapArray::s_TypeRecord))
    {
        // The three types tested above share this base class, which provides the pixel pointer,
        // size and format.
        PlainPixelTexture& plain = static_cast<PlainPixelTexture&>(texture);
        data.pixels = plain.GetPixelData();
        // The size is forced to 0 without pixels, so pointer and size agree on there being no
        // data.
        data.size = data.pixels != nullptr ? plain.GetDataSize() : 0;
        data.format = plain.GetTextureFormat();
    }
    return data;
}

// Mip `mip` of one element of the CPU pixels, kept inside the data; none where the texture keeps
// no pixels or the mip lies outside them.
CpuPixels GetElementMipData(Texture& texture, int32_t element, int32_t mip)
{
    // Fetching the whole buffer first unshares a 2D texture, so the offset worked out below
    // applies to its private pixels.
    CpuPixels whole = GetTextureData(texture);
    if (whole.pixels == nullptr)
        return CpuPixels();
    // The CPU layout follows the data size, which can differ from the GPU size that MipWidth and
    // MipHeight use.
    const int32_t width = texture.GetDataWidth();
    const int32_t height = texture.GetDataHeight();
    CpuPixels result;
    result.format = whole.format;
    result.width = std::max(width >> mip, 1);
    result.height = std::max(height >> mip, 1);
    // Size of one 2D image at this mip. For a volume that is one slice of the level: 2x2 RGBA32 at
    // mip 1 of a 4x4x4 volume gives 16 bytes.
    result.size = CalculateMipLevelSize(width, height, whole.format, mip);
    uint64_t offset = 0;
    if (texture.IsDerivedFrom(&Texture3D::s_TypeRecord))
    {
        // A volume's levels are whole volumes; the element is a slice of the level.
        const int32_t depth = static_cast<Texture3D&>(texture).GetDepth();
        // Depth halves with each mip as well. A volume of depth 4 has 2 slices at mip 1, so
        // element 2 has no pixels there although it exists at mip 0.
        if (element >= std::max(depth >> mip, 1))
            return CpuPixels();
        // Skips the larger levels, then whole slices within this one. For slice 1 of mip 1 in a
        // 4x4x4 RGBA32 volume the offset is 256 + 1 * 16 = 272.
        offset = CalculateVolumeChainSize(width, height, depth, whole.format, mip) + uint64_t(element) * result.size;
    }
    else
    {
        uint64_t elementSize = 0;
        // The shared data cannot be null here, because GetTextureData returned pixels taken from
        // it.
        if (texture.IsDerivedFrom(&Texture2D::s_TypeRecord))
            elementSize = static_cast<Texture2D&>(texture).GetSharedTextureData()->imageSize;
        else if (texture.IsDerivedFrom(&Texture2DArray::s_TypeRecord))
            elementSize = static_cast<Texture2DArray&>(texture).GetSliceSize();
        else
            elementSize = static_cast<CubemapArray&>(texture).GetFaceSize();
        // Each element holds its own complete mip chain, so the element stride comes first and the
        // mip offset is counted inside it. In an 8x8 RGBA32 array without mips, element 1 starts
        // at byte 256.
        offset = uint64_t(element) * elementSize + CalculateMipMapOffset(width, height, whole.format, mip);
    }
    // The offset is compared first, so the subtraction cannot go below zero; adding offset and
    // size instead could wrap round in 64 bits and let a bad range through.
    if (result.size == 0 || offset > whole.size || result.size > whole.size - offset)
        return CpuPixels();
    result.pixels = whole.pixels + offset;
    return result;
}

// Null tests come before the surface creation, which dereferences both textures. Every entry point
// calls this before it reads sizes, mip counts or texture ids.
bool CheckCopyTextures(Texture* source, Texture* destination)
{
    if (source == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Graphics.CopyTexture called with null source texture");
        return false;
    }
    if (destination == nullptr)
    {
        // The destination has no instance id to report, so the message is tied to the source.
        LogFormatted(kLogModeError, source->GetInstanceID(), __LINE__, "Graphics.CopyTexture called with null destination texture");
        return false;
    }
    if (!CanCreateSurfaces(source))
    {
        LogFormatted(kLogModeError, source->GetInstanceID(), __LINE__, "Graphics.CopyTexture source render texture could not be created.");
        return false;
    }
    if (!CanCreateSurfaces(destination))
    {
        LogFormatted(kLogModeError, destination->GetInstanceID(), __LINE__, "Graphics.CopyTexture destination render texture could not be created.");
        return false;
    }
    return true;
}

// Checks ranges first and identity last, so an identical pair is reported only when its indices
// are valid. Both textures must have passed CheckCopyTextures. MipWidth, MipHeight and
// GetElementMipData depend on the ranges established here.
bool CheckCopyElements(Texture& source, int32_t sourceElement, int32_t sourceMip, Texture& destination, int32_t destinationElement, int32_t destinationMip)
{
    const int32_t sourceID = source.GetInstanceID();
    const int32_t destinationID = destination.GetInstanceID();
    if (sourceMip < 0 || sourceMip >= source.GetMipmapCount())
    {
        LogFormatted(kLogModeError, sourceID, __LINE__, "Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)", sourceMip,
            source.GetMipmapCount());
        return false;
    }
    if (destinationMip < 0 || destinationMip >= destination.GetMipmapCount())
    {
        LogFormatted(kLogModeError, destinationID, __LINE__, "Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)",
            destinationMip, destination.GetMipmapCount());
        return false;
    }
    if (sourceElement < 0 || sourceElement >= GetElementCount(source))
    {
        LogFormatted(kLogModeError, sourceID, __LINE__, "Graphics.CopyTexture called with invalid source element index (got %i, have %i elements/layers)",
            sourceElement, GetElementCount(source));
        return false;
    }
    if (destinationElement < 0 || destinationElement >= GetElementCount(destination))
    {
        LogFormatted(kLogModeError, destinationID, __LINE__,
            "Graphics.CopyTexture called with invalid destination element index (got %i, have %i elements/layers)", destinationElement,
            GetElementCount(destination));
        return false;
    }
    // One texture may be both source and destination as long as the element or the mip differs,
    // which allows copying slice 1 of an array onto slice 0.
    if (sourceMip == destinationMip && sourceElement == destinationElement && sourceID == destinationID)
    {
        LogFormatted(kLogModeError, sourceID, __LINE__,
            "Graphics.CopyTexture called with identical source and destination element (srcElement %i, srcMip %i, dstElement %i, dstMip %i).",
            sourceElement, sourceMip, destinationElement, destinationMip);
        return false;
    }
    return true;
}

// Copies that walk a full chain use one mip index for both textures, which is valid only when the
// counts are equal.
bool CheckMipCounts(const Texture& source, const Texture& destination)
{
    if (source.GetMipmapCount() == destination.GetMipmapCount())
        return true;
    LogFormatted(kLogModeError, source.GetInstanceID(), __LINE__, "Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
        source.GetMipmapCount(), destination.GetMipmapCount());
    return false;
}

// Copies equal-sized CPU pixels; false, copying nothing, after the mismatch message.
bool CopyCpuPixels(const CpuPixels& source, const CpuPixels& destination, int32_t instanceID, const char* mismatchMessage)
{
    // Missing CPU pixels on either side count as success, since the device copy is then all there
    // is to do. The other side's CPU pixels stay as they were.
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return true;
    // Only byte counts are compared, not formats: 16x16 RGBA32 against RGB565 is 1024 against 512
    // and is refused, while two formats of equal size pass and their bytes are copied unconverted.
    if (source.size != destination.size)
    {
        // The message must hold exactly two %i fields; the sizes are narrowed for them after the
        // 64-bit comparison.
        LogFormatted(kLogModeError, instanceID, __LINE__, mismatchMessage, int32_t(source.size), int32_t(destination.size));
        return false;
    }
    // Both ranges can lie in one buffer, as with two slices of the same array, and memmove stays
    // defined even if they overlap.
    std::memmove(destination.pixels, source.pixels, size_t(source.size));
    return true;
}

// The view has no padding between rows, as its row length is derived from width and format. It
// expects a result of GetElementMipData that has pixels and a plain format.
ImageReference MipView(const CpuPixels& mip)
{
    return ImageReference(mip.width, mip.height, GetRowBytesFromWidthAndFormat(mip.width, mip.format), mip.format, mip.pixels);
}

// The CPU part of a region copy: block formats only warn; plain ones are blitted row by row.
void CopyCpuRegion(Texture& source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
    Texture& destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationX, int32_t destinationY)
{
    // Returns nothing, so a problem on the CPU side never stops the device copy in
    // CopyTextureRegion.
    const CpuPixels from = GetElementMipData(source, sourceElement, sourceMip);
    const CpuPixels to = GetElementMipData(destination, destinationElement, destinationMip);
    if (from.pixels == nullptr || to.pixels == nullptr)
        return;
    // The source is tested first and returns, so two compressed textures produce one warning,
    // about the source.
    if (IsCompressedTextureFormat(from.format))
    {
        LogFormatted(kLogModeScriptingWarning, source.GetInstanceID(), __LINE__,
            "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (source texture format %i)", from.format);
        return;
    }
    if (IsCompressedTextureFormat(to.format))
    {
        LogFormatted(kLogModeScriptingWarning, destination.GetInstanceID(), __LINE__,
            "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (destination texture format %i)", to.format);
        return;
    }
    // Formats that are neither compressed nor plain skip the CPU copy without a message.
    if (!HasPlainPixels(from.format) || !HasPlainPixels(to.format))
        return;
    // The CPU data may be smaller than the GPU texture the region was checked against.
    ImageReference sourceView = MipView(from).ClipImage(sourceX, sourceY, width, height);
    ImageReference destinationView = MipView(to).ClipImage(destinationX, destinationY, width, height);
    // Each view may have been clipped by a different amount. If the source keeps 2 columns of a
    // 4-wide region and the destination all 4, both are cut to 2 before the blit.
    const int32_t copyWidth = std::min(sourceView.GetWidth(), destinationView.GetWidth());
    const int32_t copyHeight = std::min(sourceView.GetHeight(), destinationView.GetHeight());
    // Covers an empty region, which the argument checks allow, and a region lying wholly outside
    // the smaller CPU data.
    if (copyWidth <= 0 || copyHeight <= 0)
        return;
    sourceView = sourceView.ClipImage(0, 0, copyWidth, copyHeight);
    destinationView = destinationView.ClipImage(0, 0, copyWidth, copyHeight);
    BlitImage(destinationView, 0, 0, sourceView);
}

bool IsDepthRenderTexture(const Texture& texture)
{
    // The type test must stay on the left, because the descriptor is reached through an unchecked
    // cast.
    return IsRenderTexture(&texture) && IsDepthRenderTextureFormat(static_cast<const RenderTexture&>(texture).GetDescriptor().colorFormat);
}

// Types without a known texture format give kTexFormatNone.
TextureFormat GetTextureFormatOf(const Texture& texture)
{
    if (texture.IsDerivedFrom(&Texture2D::s_TypeRecord))
        return static_cast<const Texture2D&>(texture).GetTextureFormat();
    if (texture.IsDerivedFrom(&Texture2DArray::s_TypeRecord) || texture.IsDerivedFrom(&Texture3D::s_TypeRecord)
        || texture.IsDerivedFrom(&CubemapArray::s_TypeRecord))
        return static_cast<const PlainPixelTexture&>(texture).GetTextureFormat();
    return kTexFormatNone;
}

// The render-texture format a conversion into that texture format draws into; -1 for none.
int32_t GetConversionRenderTextureFormat(TextureFormat format)
{
    // Several texture formats can share one render format, as 3, 4 and 5 do. A format without a
    // case, such as 10, ends at -1 and makes ConvertToTemporary refuse the conversion.
    switch (format)
    {
    case 2: return 5;
    case 3:
    case 4:
    case 5: return 0;
    case 6: return 2;
    case 7: return 4;
    case 13: return 5;
    case 15: return 15;
    case 16: return 13;
    case 17: return 2;
    case 18: return 14;
    case 19: return 12;
    case 20: return 11;
    case 62: return 25;
    case 63: return 16;
    default: return -1;
    }
}

void SetFaceIndex(ShaderPassContext& context, int32_t face)
{
    // The name is looked up once and kept for later calls; a negative index marks it as not yet
    // initialised.
    static FastPropertyName name;
    if (name.index < 0)
        name.Init("_faceIndex");
    context.properties.SetFloat(name.index, float(face), 0);
}

void BlitFace(ShaderPassContext& context, Texture& source, RenderTexture& target, int32_t face)
{
    // The property is set before the blit so that the draw sees it. The same face number goes into
    // the blit call, and has to be set again for each face.
    SetFaceIndex(context, face);
    ImageFilters::BlitWithMaterial(context, &source, &target, 0, GetBlitMaterial(kBlitConvertTexture), 0, ImageFilters::kBlitSetTarget, face,
        Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

// Draws the source into the temporary; false after the message for a pair of dimensions that
// cannot be converted.
bool DrawIntoTemporary(Texture& source, int32_t sourceElement, const Texture& destination, RenderTexture& temporary)
{
    // Stands in when there is no global pass context, so that the draw always has a property sheet
    // to write to.
    ShaderPassContext localContext;
    ShaderPassContext* global = GetGlobalShaderPassContext();
    ShaderPassContext& context = global != nullptr ? *global : localContext;
    // A source of dimension 2 takes the ordinary blit, whatever the destination's dimension, and
    // needs no face index.
    if (source.GetDimension() == 2)
    {
        ImageFilters::Blit(context, &source, &temporary, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), ImageFilters::kBlitSetTarget);
        return true;
    }
    if (source.GetDimension() != 4)
        return true;
    if (destination.GetDimension() == 4)
    {
        // All six faces are drawn, though the caller asked for one element, so the temporary holds
        // the complete cube.
        for (int32_t face = 0; face < 6; ++face)
            BlitFace(context, source, temporary, face);
        return true;
    }
    if (destination.GetDimension() == 6)
    {
        // Only the requested face is drawn, into the face of the same number in the temporary.
        BlitFace(context, source, temporary, sourceElement);
        return true;
    }
    LogFormatted(kLogModeError, source.GetInstanceID(), __LINE__,
        "Graphics.ConvertTexture called with unsupported source and destination texture types (src=%i dst=%i)", source.GetDimension(),
        destination.GetDimension());
    return false;
}

// A temporary render texture holding the source drawn in the destination's format, or null.
RenderTexture* ConvertToTemporary(Texture& source, int32_t sourceElement, Texture& destination, int32_t destinationElement)
{
    // Runs at mip 0 of both textures and before anything is borrowed, so a bad element index needs
    // no clean-up. It also refuses converting an element onto itself.
    if (!CheckCopyElements(source, sourceElement, 0, destination, destinationElement, 0))
        return nullptr;
    const TextureFormat format = GetTextureFormatOf(destination);
    const int32_t renderFormat = GetConversionRenderTextureFormat(format);
    // The table lookup must succeed before its result is used to query the device; both failures
    // share one message that reports the destination's texture format.
    if (renderFormat < 0 || !GetGraphicsCaps().IsFormatSupported(GetGraphicsFormatsForRenderTextureFormat(renderFormat).linear, 3, 0))
    {
        LogFormatted(kLogModeError, destination.GetInstanceID(), __LINE__,
            "Unsupported destination format in Graphics.ConvertTexture (%i). This is likely because the device does not support this format as a "
            "rendertarget format.",
            format);
        return nullptr;
    }
    // Both the active colour space and the destination's must be 1; the result selects the
    // temporary's read-write mode and the device's sRGB write state, which have to agree.
    const bool sRGB = GetActiveColorSpace() == 1 && destination.GetActiveTextureColorSpace() == 1;
    const bool cube = source.GetDimension() == 4 && (destination.GetDimension() == 4 || destination.GetDimension() == 6);
    // Sized after the destination, so the later copies are texel for texel and any scaling happens
    // in the draw. From here on each failing path has to release the temporary; on success that
    // duty passes to the caller.
    RenderTexture* temporary = GetRenderBufferManager().GetTempBuffer(destination.GetDataWidth(), destination.GetDataHeight(), 0, renderFormat,
        sRGB ? 2 : RenderBufferManager::kReadWriteLinear, cube ? RenderBufferManager::kRequestCube : 0u, 1);
    if (temporary == nullptr)
        return nullptr;
    const bool mipMap = destination.HasMipMap();
    // The borrowed buffer may have its mip setting the other way round. Existing surfaces are
    // released before the setting changes, and CreateIfNeeded below then builds them to match.
    if (((temporary->GetDescriptor().flags & RenderTextureDescriptor::kFlagMipMap) != 0) != mipMap)
    {
        if (temporary->IsCreated())
            temporary->Release();
        temporary->SetMipMap(mipMap);
    }
    // ConvertTexture calls GenerateMips itself once the drawing is done, so automatic generation
    // is turned off.
    temporary->SetAutoGenerateMips(false);
    // The copies read its surface even where nothing could be drawn into it.
    if (RenderTexture::CreateIfNeeded(temporary) == nullptr)
    {
        GetRenderBufferManager().ReleaseTempBuffer(temporary);
        return nullptr;
    }

    GfxDevice& device = GetGfxDevice();
    // The previous state is kept and put back straight after the draw, ahead of the failure test,
    // so a refused conversion does not leave it changed either.
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(sRGB);
    const bool drawn = DrawIntoTemporary(source, sourceElement, destination, *temporary);
    device.SetSRGBWrite(sRGBWrite);
    if (!drawn)
    {
        GetRenderBufferManager().ReleaseTempBuffer(temporary);
        return nullptr;
    }
    return temporary;
}
}

namespace Graphics
{
// Dimension, GPU size with element count, and mip count are compared in that order, so the first
// difference found is the one reported. Formats are not compared as such; they show up through the
// CPU data sizes when both textures have pixels.
bool CopyTexture(Texture* source, Texture* destination)
{
    if (!CheckCopyTextures(source, destination))
        return false;
    const int32_t sourceID = source->GetInstanceID();
    if (source->GetDimension() != destination->GetDimension())
    {
        LogFormatted(kLogModeError, sourceID, __LINE__, "Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)",
            source->GetDimension(), destination->GetDimension());
        return false;
    }
    if (source->GetGPUWidth() != destination->GetGPUWidth() || source->GetGPUHeight() != destination->GetGPUHeight()
        || GetElementCount(*source) != GetElementCount(*destination))
    {
        LogFormatted(kLogModeError, sourceID, __LINE__, "Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)",
            source->GetGPUWidth(), source->GetGPUHeight(), GetElementCount(*source), destination->GetGPUWidth(), destination->GetGPUHeight(),
            GetElementCount(*destination));
        return false;
    }
    if (!CheckMipCounts(*source, *destination))
        return false;
    // A texture equals itself in dimension, size and mip count, so a self-copy gets past the
    // earlier checks and is caught here, before any pixels are fetched.
    if (sourceID == destination->GetInstanceID())
    {
        LogFormatted(kLogModeError, sourceID, __LINE__, "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.");
        return false;
    }
    // Done before the device call so that a size mismatch refuses the copy while the GPU contents
    // are still unchanged.
    if (!CopyCpuPixels(GetTextureData(*source), GetTextureData(*destination), sourceID,
            "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? (srcsize=%i dstsize=%i)"))
        return false;
    GetGfxDevice().CopyTexture(source->GetTextureID(), destination->GetTextureID());
    return true;
}

bool CopyTextureElement(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement)
{
    // Element indices are checked at mip 0, and equal mip counts then make the loop's mip index
    // valid on both sides. The order of the || terms matters, as the later checks dereference the
    // textures.
    if (!CheckCopyTextures(source, destination) || !CheckCopyElements(*source, sourceElement, 0, *destination, destinationElement, 0)
        || !CheckMipCounts(*source, *destination))
        return false;
    // Each pass repeats the checks for its own mip. Different sizes already show at mip 0, before
    // anything has been copied.
    for (int32_t mip = 0; mip < source->GetMipmapCount(); ++mip)
        if (!CopyTextureMip(source, sourceElement, mip, destination, destinationElement, mip))
            return false;
    return true;
}

bool CopyTextureMip(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination, int32_t destinationElement, int32_t destinationMip)
{
    if (!CheckCopyTextures(source, destination) || !CheckCopyElements(*source, sourceElement, sourceMip, *destination, destinationElement, destinationMip))
        return false;
    const int32_t sourceID = source->GetInstanceID();
    // Mip levels need not match, only their sizes: mip 1 of a 256-wide texture is 128 wide and
    // fits mip 0 of a 128-wide one.
    if (MipWidth(*source, sourceMip) != MipWidth(*destination, destinationMip) || MipHeight(*source, sourceMip) != MipHeight(*destination, destinationMip))
    {
        LogFormatted(kLogModeError, sourceID, __LINE__, "Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)",
            MipWidth(*source, sourceMip), MipHeight(*source, sourceMip), MipWidth(*destination, destinationMip), MipHeight(*destination, destinationMip));
        return false;
    }
    if (!CopyCpuPixels(GetElementMipData(*source, sourceElement, sourceMip), GetElementMipData(*destination, destinationElement, destinationMip), sourceID,
            "Graphics.CopyTexture called with mismatching mip data sizes, perhaps formats are incompatible? (srcsize=%i dstsize=%i)"))
        return false;
    // The device gets the mip counts of both textures besides the indices, since the two chains
    // may differ in length here.
    GetGfxDevice().CopyTextureElement(source->GetTextureID(), sourceElement, sourceMip, source->GetMipmapCount(), destination->GetTextureID(),
        destinationElement, destinationMip, destination->GetMipmapCount());
    return true;
}

bool CopyTextureRegion(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
    Texture* destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationX, int32_t destinationY)
{
    if (!CheckCopyTextures(source, destination) || !CheckCopyElements(*source, sourceElement, sourceMip, *destination, destinationElement, destinationMip))
        return false;
    const int32_t sourceID = source->GetInstanceID();
    // Negative values are refused before the fit tests, which compare only upper bounds. A width
    // or height of 0 passes.
    if (sourceX < 0 || sourceY < 0 || width < 0 || height < 0 || destinationX < 0 || destinationY < 0)
    {
        LogFormatted(kLogModeError, sourceID, __LINE__,
            "Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, srcWidth %i, srcHeight %i, dstX %i, dstY %i)", sourceX,
            sourceY, width, height, destinationX, destinationY);
        return false;
    }
    // In 64 bits, so that a region near the top of the range cannot wrap round into a fit.
    if (int64_t(sourceX) + width > MipWidth(*source, sourceMip) || int64_t(sourceY) + height > MipHeight(*source, sourceMip))
    {
        LogFormatted(kLogModeError, sourceID, __LINE__,
            "Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY %i, srcWidth %i, srcHeight %i, srcMip %i)", sourceX,
            sourceY, width, height, sourceMip);
        return false;
    }
    if (int64_t(destinationX) + width > MipWidth(*destination, destinationMip) || int64_t(destinationY) + height > MipHeight(*destination, destinationMip))
    {
        LogFormatted(kLogModeError, destination->GetInstanceID(), __LINE__,
            "Graphics.CopyTexture called with region not fitting in destination element (dstX %i, dstY %i, srcWidth %i, srcHeight %i, dstMip %i)",
            destinationX, destinationY, width, height, destinationMip);
        return false;
    }
    // Comes before the depth test, yet does nothing for a depth render texture source, which has
    // no CPU pixels; a refusal below therefore changes no pixels.
    CopyCpuRegion(*source, sourceElement, sourceMip, sourceX, sourceY, width, height, *destination, destinationElement, destinationMip, destinationX,
        destinationY);
    GfxDevice& device = GetGfxDevice();
    if (!IsDepthRenderTexture(*source))
    {
        device.CopyTextureRegion(source->GetTextureID(), sourceElement, sourceMip, source->GetMipmapCount(), sourceX, sourceY, width, height,
            destination->GetTextureID(), destinationElement, destinationMip, destination->GetMipmapCount(), destinationX, destinationY);
        return true;
    }
    // A depth resource copies only as a whole subresource.
    if (width != MipWidth(*source, sourceMip) || height != MipHeight(*source, sourceMip) || destinationX != 0 || destinationY != 0)
    {
        LogFormatted(kLogModeError, sourceID, __LINE__, "Graphics.CopyTexture called with depth resource with region not fitting whole subresource");
        return false;
    }
    device.CopyTextureElement(source->GetTextureID(), sourceElement, sourceMip, source->GetMipmapCount(), destination->GetTextureID(), destinationElement,
        destinationMip, destination->GetMipmapCount());
    return true;
}

bool ConvertTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement)
{
    // Tested ahead of the null checks, so the source can still be null here and the message falls
    // back to id 0.
    if (GetGraphicsCaps().textureCopyMask == 0)
    {
        LogFormatted(kLogModeError, source != nullptr ? source->GetInstanceID() : 0, __LINE__, "Graphics.ConvertTexture is not supported on the target device.");
        return false;
    }
    // A null destination passes this test and is reported by CheckCopyTextures next. Refusing
    // render textures first also means that their surfaces are not created for nothing.
    if (destination != nullptr && IsRenderTexture(destination))
    {
        LogFormatted(kLogModeError, destination->GetInstanceID(), __LINE__,
            "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead.");
        return false;
    }
    if (!CheckCopyTextures(source, destination))
        return false;
    // Null means the reason was handled and any temporary already given back, so there is nothing
    // to release on that path.
    RenderTexture* temporary = ConvertToTemporary(*source, sourceElement, *destination, destinationElement);
    if (temporary == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    const TextureID from = temporary->GetTextureID();
    const TextureID to = destination->GetTextureID();
    if (destination->HasMipMap())
    {
        // Drawing filled only the top level; the smaller levels have to exist before the loop
        // copies them.
        temporary->GenerateMips();
        // A destination with a shorter chain than the temporary's takes only the mips it has.
        const int32_t mipCount = std::min(temporary->GetMipmapCount(), destination->GetMipmapCount());
        // A 16x16 destination with a full chain gets 5 copies, of 16, 8, 4, 2 and 1 texels across.
        for (int32_t mip = 0; mip < mipCount; ++mip)
            device.CopyTextureElement(from, sourceElement, mip, mipCount, to, destinationElement, mip, mipCount);
    }
    else
    {
        device.CopyTextureElement(from, 0, 0, 1, to, destinationElement, 0, 1);
    }
    // Released after the last copy has been issued, since the pool may lend the buffer out again
    // once it is back.
    GetRenderBufferManager().ReleaseTempBuffer(temporary);
    return true;
}
}
