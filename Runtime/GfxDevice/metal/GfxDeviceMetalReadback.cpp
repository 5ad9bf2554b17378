// Reading back from the GPU on Metal: asynchronous readback requests (a staging buffer filled by a
// blit, copied out when the command buffer completes) and the synchronous pixel reads, which wait
// for the GPU.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalBlitter.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"
#include "Runtime/GfxDevice/metal/Resources/MetalFormats.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Shared by ReadScreenPixels, ReadPixels and GrabIntoRenderTexture. The tests compare against this
// wording, so a change here has to be made there too.
const char* kReadOutOfBounds = "Reading pixels out of bounds of the current active render texture";

// Completion handlers write the status from a Metal thread while the requesting side polls it.
void StoreStatus(GfxAsyncReadbackData& data, int32_t status)
{
    // The release store pairs with the acquire in LoadStatus: a thread that sees kStatusDone there
    // also sees the bytes the handler wrote to the destination before it.
    std::atomic_ref<int32_t>(data.status).store(status, std::memory_order_release);
}

int32_t LoadStatus(GfxAsyncReadbackData& data)
{
    return std::atomic_ref<int32_t>(data.status).load(std::memory_order_acquire);
}

bool Failed(const MTLCommandBuffer& commandBuffer)
{
    return commandBuffer.Status() == MTLCommandBufferStatusError;
}

TextureFormat DestinationFormatOf(uint32_t graphicsFormat)
{
    // A value at or past kGraphicsFormatCount becomes kTexFormatNone and does not reach the format
    // lookup.
    return graphicsFormat < uint32_t(kGraphicsFormatCount) ? TextureFormat(GetTextureFormat(int32_t(graphicsFormat))) : kTexFormatNone;
}

// [offset, offset + size) inside [0, limit), in 64 bits; negative values are outside.
bool RangeInside(int64_t offset, int64_t size, int64_t limit)
{
    // The wide sum keeps large offsets from wrapping: offset 0x7FFFFFFF with size 2 gives
    // 2147483649, which is past the limit, where a 32-bit sum would turn negative and pass.
    return offset >= 0 && size >= 0 && offset + size <= limit;
}

// Whether the texture copy of the id reads this texture. A display's surface renders into its
// drawable while its id still names the texture it was made with; such a grab goes the CPU way.
bool IdReads(TextureID id, const MTLTexture& texture)
{
    const MetalTextureEntry* entry = id.IsValid() ? TexturesMetal::GetEntry(id) : nullptr;
    if (entry == nullptr)
        return false;
    // The resolve texture goes first, the same preference as in ReadTextureOf, so the comparison
    // is between the textures that the two ways of reading would really use.
    const MTLTexture* read = entry->resolvedTexture != nullptr ? entry->resolvedTexture.get() : entry->texture.get();
    return read == &texture;
}

// The texture read for a colour surface: its resolve texture when it has one.
const std::shared_ptr<MTLTexture>& ReadTextureOf(const RenderSurfaceMetal& surface)
{
    return surface.secondTexture != nullptr ? surface.secondTexture : surface.texture;
}
}

// Encodes the copy into the current command buffer and commits it without waiting; the completion
// handler added while encoding fills the destination and then the status. The handler holds raw
// pointers, so `data` and the request's destination must stay alive until the status leaves
// kStatusInFlight. The request itself is needed only during the call.
void GfxDeviceMetal::RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequestDesc* request)
{
    if (data == nullptr || request == nullptr)
        return;
    // A command buffer takes one open encoder at a time, so the render pass ends before a blit
    // encoder is asked for. This comes ahead of the checks, so a refused request ends the pass as
    // well.
    EndRenderPass(false);
    // Dimension 0 is a buffer, 1 to 5 go the texture way. Only a larger value writes kStatusFailed
    // here; the other refusals, below, leave the status as it was and commit nothing.
    if (request->dimension > 5)
    {
        StoreStatus(*data, GfxAsyncReadbackData::kStatusFailed);
        return;
    }
    const bool encoded = request->dimension == 0 ? EncodeBufferReadback(*data, *request) : EncodeTextureReadback(*data, *request);
    if (!encoded)
        return;
    // In flight before the commit, so that a completion at once is not overwritten.
    StoreStatus(*data, GfxAsyncReadbackData::kStatusInFlight);
    // The handler cannot run before the buffer is committed; without this a waiting
    // UpdateAsyncReadbackData would spin on a copy that has not been started.
    GetMetalEncoderState().SubmitCommandBuffer(kMetalSubmitNoWait);
}

// For a buffer, request.x is the byte offset and request.width the byte count. True means that
// both the copy and its handler are in the command buffer, and the caller then sets the status and
// commits.
bool GfxDeviceMetal::EncodeBufferReadback(GfxAsyncReadbackData& data, const GfxAsyncReadbackRequestDesc& request)
{
    BufferMetal* buffer = FindComputeBuffer(request.resourceID);
    if (buffer == nullptr)
        return false;
    buffer->storage.frame = MetalFrameIndex.load();
    // Bytes from dataOffset to the end of the storage. The min keeps the unsigned subtraction from
    // wrapping: a storage of 24 with a dataOffset of 32 gives 0, not a huge length.
    const uint64_t length = buffer->StorageSize() - std::min(buffer->dataOffset, buffer->StorageSize());
    // The buffer is checked as one row of `length` bytes with one slice and one mip: with 24
    // bytes, offset 8 and size 16 fit, offset 9 and size 16 do not. An empty range is refused on
    // its own.
    if (!request.IsValid(length, 1, 1, 1) || request.width == 0 || buffer->storage.buffer == nullptr)
        return false;
    std::shared_ptr<MTLBuffer> staging = NewMetalBuffer(nullptr, request.width, true);
    // The encoder is asked for only once there is a staging buffer, so a failed allocation does
    // not leave a blit encoder open.
    std::shared_ptr<MTLBlitCommandEncoder> blit = staging != nullptr ? GetMetalEncoderState().GetBlitEncoder() : nullptr;
    if (blit == nullptr)
        return false;
    // Three offsets add up on the source side: where the storage starts in its MTLBuffer, where
    // the data starts in the storage, and the requested byte. With 256, 16 and 8 the copy starts
    // at 280.
    blit->CopyFromBuffer(buffer->storage.buffer, buffer->storage.offset + buffer->dataOffset + request.x, staging, 0, request.width);
    blit->EndEncoding();
    GfxAsyncReadbackData* target = &data;
    void* destination = request.destination;
    const uint32_t size = request.width;
    // The capture of `staging` keeps the buffer alive until the handler has run; the other
    // captures are plain copies, as the request may be gone by then.
    GetMetalEncoderState().CommandBuffer()->AddCompletedHandler([target, destination, size, staging](MTLCommandBuffer& commandBuffer) {
        // On an error the staging contents mean nothing, so the destination keeps the bytes it
        // had.
        if (Failed(commandBuffer))
        {
            StoreStatus(*target, GfxAsyncReadbackData::kStatusFailed);
            return;
        }
        std::memcpy(destination, staging->Contents(), size);
        // Stays the last use of `target` and `destination`: once the status is visible, the
        // requesting side may delete both.
        StoreStatus(*target, GfxAsyncReadbackData::kStatusDone);
    });
    return true;
}

// Blits the region, tightly packed and in the texture's own format, into a staging buffer; the
// handler then converts it slice by slice to the requested format. False means that no handler was
// added.
bool GfxDeviceMetal::EncodeTextureReadback(GfxAsyncReadbackData& data, const GfxAsyncReadbackRequestDesc& request)
{
    const MetalTextureEntry* entry = TexturesMetal::GetEntry(TextureID{request.resourceID});
    if (entry == nullptr || entry->texture == nullptr)
        return false;
    // Samples cannot be copied out; a multisampled texture is read through its resolve texture.
    const std::shared_ptr<MTLTexture>& texture =
        entry->texture->SampleCount() > 1 && entry->resolvedTexture != nullptr ? entry->resolvedTexture : entry->texture;
    const bool volume = texture->TextureType() == MTLTextureType3D;
    // What request.z and request.depth index: depth planes for a volume, array layers or cube
    // faces otherwise. A 4 x 4 x 4 volume has 4, a cube 6.
    const uint64_t slices = volume ? texture->Depth() * texture->ArrayLength() : texture->SliceCount();
    const uint64_t pixelBytes = GetMetalPixelFormatBytes(texture->PixelFormat());
    // Besides regions outside the mip level, this refuses formats without a byte size per pixel,
    // textures that are still multisampled because they have no resolve texture, and empty
    // regions.
    if (!request.IsValid(texture->Width(), texture->Height(), slices, uint32_t(texture->MipmapLevelCount())) || pixelBytes == 0 ||
        texture->SampleCount() != 1 || request.width == 0 || request.height == 0 || request.depth == 0)
        return false;
    // Rows and slices are packed without padding: a 2 x 2 region of a 4-byte format has rows of 8
    // bytes and images of 16.
    const uint64_t rowBytes = pixelBytes * request.width;
    const uint64_t imageBytes = rowBytes * request.height;
    std::shared_ptr<MTLBuffer> staging = NewMetalBuffer(nullptr, imageBytes * request.depth, true);
    std::shared_ptr<MTLBlitCommandEncoder> blit = staging != nullptr ? GetMetalEncoderState().GetBlitEncoder() : nullptr;
    if (blit == nullptr)
        return false;
    if (volume)
    {
        // Depth planes are part of the region of a 3D texture, so one copy from slice 0 covers all
        // of them.
        const MTLRegion region{request.x, request.y, request.z, request.width, request.height, request.depth};
        blit->CopyFromTexture(texture, 0, request.mipIndex, region, staging, 0, rowBytes, imageBytes);
    }
    else
    {
        const MTLRegion region = MTLRegion::Make2D(request.x, request.y, request.width, request.height);
        // Array layers and faces need a copy each. They are packed from the start of the staging
        // buffer: with z 2 and depth 3, slices 2, 3 and 4 land at 0, imageBytes and 2 *
        // imageBytes.
        for (uint64_t slice = request.z; slice < uint64_t(request.z) + request.depth; ++slice)
            blit->CopyFromTexture(texture, slice, request.mipIndex, region, staging, (slice - request.z) * imageBytes, rowBytes, imageBytes);
    }
    blit->EndEncoding();

    GfxAsyncReadbackData* target = &data;
    // Both formats are worked out now, so that the handler needs only plain values and the staging
    // buffer, not the texture.
    const TextureFormat sourceFormat = GetTextureFormatForMetalPixelFormat(texture->PixelFormat());
    const TextureFormat destinationFormat = DestinationFormatOf(request.graphicsFormat);
    const GfxAsyncReadbackRequestDesc captured = request;
    GetMetalEncoderState().CommandBuffer()->AddCompletedHandler([=](MTLCommandBuffer& commandBuffer) {
        if (Failed(commandBuffer))
        {
            StoreStatus(*target, GfxAsyncReadbackData::kStatusFailed);
            return;
        }
        const int32_t width = int32_t(captured.width), height = int32_t(captured.height);
        // The destination rows follow the requested format, not the texture's: 4 pixels of BGRA8
        // take 16 bytes in staging, but 32 when RGBAHalf is asked for.
        const int32_t destinationRowBytes = GetRowBytesFromWidthAndFormat(width, destinationFormat);
        uint8_t* destination = static_cast<uint8_t*>(captured.destination);
        for (uint32_t slice = 0; slice < captured.depth; ++slice)
        {
            const ImageReference from(width, height, int32_t(rowBytes), sourceFormat, staging->Contents() + slice * imageBytes);
            // The slice offset is multiplied in 64 bits, since slices times image size can pass
            // the range of int32_t.
            ImageReference to(width, height, destinationRowBytes, destinationFormat, destination + uint64_t(slice) * uint64_t(height) * uint64_t(destinationRowBytes));
            BlitImageSimple(to, from, kImageBlitCopy);
        }
        StoreStatus(*target, GfxAsyncReadbackData::kStatusDone);
    });
    return true;
}

void GfxDeviceMetal::UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait)
{
    // Without `wait` there is nothing to do, because the completion handler moves the status on by
    // itself.
    if (data == nullptr || !wait)
        return;
    // Ends on success and on failure alike, and at once for data that is not in flight. The caller
    // has to look at the status to tell which it was.
    while (LoadStatus(*data) == GfxAsyncReadbackData::kStatusInFlight)
        sched_yield();
}

// Called before a read breaks up the current pass, so that the pass opened afterwards uses load
// action 0 for colour target 0 and for depth. The action is held both on the surface and in the
// active setup, and the two are kept in step.
void GfxDeviceMetal::KeepActiveTargetContents()
{
    if (m_ActiveTargets.color[0] != nullptr)
        m_ActiveTargets.color[0]->loadAction = 0;
    if (m_ActiveTargets.depth != nullptr)
        m_ActiveTargets.depth->loadAction = 0;
    m_ActiveTargets.colorLoadAction[0] = 0;
    m_ActiveTargets.depthLoadAction = 0;
}

// Reads level 0 on the CPU into `out`, rows in the texture's top-down order; callers that want the
// bottom row first flip it. The caller has checked the rectangle. The command buffer is submitted
// on the way, so callers open a new one afterwards.
void GfxDeviceMetal::ReadSurfacePixels(RenderSurfaceMetal& surface, int32_t x, int32_t y, int32_t width, int32_t height, Image& out)
{
    KeepActiveTargetContents();
    const std::shared_ptr<MTLTexture> texture = ReadTextureOf(surface);
    EndRenderPass(true);
    // GetBytes reads the texture's memory directly and does not wait for queued work, so the GPU
    // has to have finished drawing first.
    GetMetalEncoderState().SubmitCommandBuffer(kMetalSubmitWaitCompleted);
    // Callers count y from the bottom, the texture from the top. In a surface 8 high, y 1 and
    // height 2 become 8 - (1 + 2) = 5, which is rows 5 and 6 from the top.
    if (!GetInvertProjectionMatrix())
        y = surface.height - (y + height);
    const uint32_t pixelFormat = texture != nullptr ? texture->PixelFormat() : uint32_t(MTLPixelFormatInvalid);
    out.ReformatImage(width, height, GetReadbackTextureFormat(pixelFormat), true);
    if (texture == nullptr || !out.IsValidImage())
        return;
    if (texture->IsFramebufferOnly())
    {
        LogFormatted(kLogModeError, 0, __LINE__,
            "Metal: Cannot read pixels from restricted buffer. Uncheck 'Metal Restricted backbuffer Use' in PlayerSettings.");
        return;
    }
    const MTLRegion region = MTLRegion::Make2D(uint64_t(x), uint64_t(y), uint64_t(width), uint64_t(height));
    const uint64_t rowBytes = uint64_t(out.GetRowBytes());
    // A cube surface is read from the face bound for rendering: face 3 is slice 3. With no face
    // bound (-1), or for other dimensions, slice 0 is read.
    const bool cubeFace = surface.dimension == 4 && m_ActiveTargets.cubeFace != -1;
    texture->GetBytes(out.GetImageData(), rowBytes, rowBytes * uint64_t(height), region, 0, cubeFace ? uint64_t(m_ActiveTargets.cubeFace) : 0);
}

void GfxDeviceMetal::ReadSurfaceIntoImage(ImageReference& destination, RenderSurfaceMetal& surface, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Image read;
    ReadSurfacePixels(surface, x, y, width, height, read);
    // Images here hold the bottom row first while the texture was read top down: rows 5 and 6
    // become 6 and 5. The flip applies whether or not the projection is inverted.
    read.FlipImageY();
    BlitImageSimple(destination, read, kImageBlitCopy);
}

bool GfxDeviceMetal::ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    const MetalShellCalls& shell = GetMetalShellCalls();
    // Runs before the back buffer is looked up, so the bounds below are checked against the
    // surface as this call leaves it.
    if (shell.setMainSurfaceTargets != nullptr)
        shell.setMainSurfaceTargets();
    RenderSurfaceMetal& backBuffer = *GetMetalBackBufferColor();
    // A null destination and an empty rectangle are reported with the same message as one that is
    // out of bounds.
    if (rgba32 == nullptr || width <= 0 || height <= 0 || !RangeInside(x, width, backBuffer.width) || !RangeInside(y, height, backBuffer.height))
    {
        LogFormatted(kLogModeError, 0, __LINE__, kReadOutOfBounds);
        return false;
    }
    ImageReference destination(width, height, width * 4, kTexFormatRGBA32, rgba32);
    ReadSurfaceIntoImage(destination, backBuffer, x, y, width, height);
    // The read submitted the frame's command buffer; the rest of the frame needs a new one.
    GetMetalEncoderState().OpenCommandBuffer();
    return true;
}

bool GfxDeviceMetal::ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY)
{
    RenderSurfaceMetal* target = static_cast<RenderSurfaceMetal*>(m_ActiveTargets.color[0]);
    if (target == nullptr)
        return false;
    // Unsigned, as the sizes come: a negative value is far out of bounds.
    if (uint64_t(uint32_t(y)) + uint32_t(height) > uint32_t(target->height) || uint64_t(uint32_t(x)) + uint32_t(width) > uint32_t(target->width))
    {
        LogFormatted(kLogModeError, 0, __LINE__, kReadOutOfBounds);
        return false;
    }
    // A memoryless target has no memory to read back from. This refusal is silent, unlike the
    // bounds checks.
    if ((target->flags & kSurfaceMemoryless) != 0)
        return false;
    // The rectangle must land inside the caller's image.
    if (!image.IsValidImage() || !RangeInside(destinationX, width, image.GetWidth()) || !RangeInside(destinationY, height, image.GetHeight()))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Reading pixels into a rectangle outside the destination image");
        return false;
    }
    // Bytes to skip in each row to reach destinationX: for column 1 of an RGBA32 image that is 4.
    const uint64_t columnBytes = CalculateImageSize(destinationX, 1, image.GetFormat());
    // A view into the caller's image that keeps the full image's row size, so each row written
    // steps over the columns outside the rectangle.
    ImageReference destination(width, height, image.GetRowBytes(), image.GetFormat(), image.GetRowPtr(destinationY) + columnBytes);
    ReadSurfaceIntoImage(destination, *target, x, y, width, height);
    GetMetalEncoderState().OpenCommandBuffer();
    return true;
}

// Takes one of three routes: a GPU blit when format and sample count match, CopyTexture when the
// whole destination is covered and the source id names the right texture, and otherwise a read and
// write on the CPU. The rectangle lands at the destination's origin.
void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int32_t x, int32_t y, int32_t width, int32_t height)
{
    MetalEncoderState& state = GetMetalEncoderState();
    // With targets bound but no pass yet, one is opened here. With no targets the pass stays
    // closed and the check below ends the grab.
    if (!state.PassOpen() && m_ActiveTargets.colorCount > 0 && m_ActiveTargets.color[0] != nullptr)
        EnsureRenderPass();
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(color);
    RenderSurfaceMetal* source = static_cast<RenderSurfaceMetal*>(m_ActiveTargets.color[0]);
    if (!state.PassOpen() || source == nullptr || destination == nullptr || destination->texture == nullptr)
        return;
    if ((source->flags & kSurfaceMemoryless) != 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture.");
        return;
    }
    // Held as shared pointers of their own, so both textures outlive the end of the pass and the
    // submits below.
    const std::shared_ptr<MTLTexture> from = ReadTextureOf(*source);
    const std::shared_ptr<MTLTexture> to = destination->texture;
    if (from == nullptr)
        return;
    if (from->IsFramebufferOnly())
    {
        LogFormatted(kLogModeError, 0, __LINE__,
            "Metal: Cannot grab pixels into RenderTexture from restricted buffer. Uncheck 'Metal Restricted backbuffer Use' in PlayerSettings.");
        return;
    }
    // The rectangle must lie inside the source and, being written at the origin, its size must fit
    // the destination.
    if (width <= 0 || height <= 0 || !RangeInside(x, width, int64_t(from->Width())) || !RangeInside(y, height, int64_t(from->Height())) ||
        uint64_t(width) > to->Width() || uint64_t(height) > to->Height())
    {
        LogFormatted(kLogModeError, 0, __LINE__, kReadOutOfBounds);
        return;
    }
    KeepActiveTargetContents();
    RenderSurfaceMetal* depth = static_cast<RenderSurfaceMetal*>(m_ActiveTargets.depth);
    // This has to come before the pass ends, because a deferred store action is settled on the
    // encoder no later than that. As with the load actions, the surface and the active setup are
    // changed together.
    if (GetGraphicsCaps().metal[kMetalCapsDeferredStoreActions] && source->samples > 1 && m_ActiveTargets.depthStoreAction == 3)
    {
        if (depth != nullptr)
            depth->storeAction = 0;
        m_ActiveTargets.depthStoreAction = 0;
    }

    // CopyTexture takes two ids and no rectangle, so it can serve only a grab from the origin that
    // fills the destination.
    const bool wholeDestination = x == 0 && y == 0 && uint64_t(width) == to->Width() && uint64_t(height) == to->Height();
    // A blit needs matching sample counts too; a multisampled destination takes the CPU path.
    if (from->PixelFormat() == to->PixelFormat() && from->SampleCount() == to->SampleCount())
    {
        EndRenderPass(true);
        std::shared_ptr<MTLBlitCommandEncoder> blit = BeginBlit();
        if (blit != nullptr)
        {
            // y counts from the bottom: in a source 4 high, y 2 and height 1 start at row 4 - 3 =
            // 1 from the top.
            const MTLRegion region = MTLRegion::Make2D(uint64_t(x), from->Height() - uint64_t(y + height), uint64_t(width), uint64_t(height));
            blit->CopyFromTexture(from, 0, 0, region, to, 0, 0, 0, 0, 0);
            blit->EndEncoding();
        }
    }
    else if (wholeDestination && IsCopyCompatibleColorFormat(to->PixelFormat()) && IdReads(source->textureID, *from))
    {
        // IdReads has made sure that the id leads to the texture just rendered into; without that
        // the copy could show older contents.
        CopyTexture(source->textureID, destination->textureID);
    }
    else
    {
        Image read;
        // No flip here, unlike ReadSurfaceIntoImage: the rows go from one texture to another and
        // both count from the top.
        ReadSurfacePixels(*source, x, y, width, height, read);
        // Converted to the destination's own format; 16-bit float RGBA where it has none of the engine's.
        const TextureFormat writeFormat = GetTextureFormatForMetalPixelFormat(to->PixelFormat());
        Image converted(width, height, writeFormat != kTexFormatNone ? writeFormat : kTexFormatRGBAHalf);
        BlitImageSimple(converted, read, kImageBlitCopy);
        // ReplaceRegion takes raw texels, so the converted pixel size must equal the texture's.
        // When it differs, the destination is left as it was.
        if (converted.IsValidImage() && GetMetalPixelFormatBytes(to->PixelFormat()) == uint32_t(GetBytesPerPixel(converted.GetFormat())))
        {
            const uint64_t rowBytes = uint64_t(converted.GetRowBytes());
            to->ReplaceRegion(MTLRegion::Make2D(0, 0, uint64_t(width), uint64_t(height)), 0, 0, converted.GetImageData(), rowBytes, rowBytes * uint64_t(height));
        }
        state.OpenCommandBuffer();
    }
    // The drawn copy can leave its render pass open; it is closed so that later work does not draw
    // into the grab's destination.
    if (state.PassOpen())
        EndRenderPass(true);
}
