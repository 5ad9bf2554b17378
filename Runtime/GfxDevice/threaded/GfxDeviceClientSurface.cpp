/*
 * Passes surface, texture, readback, naming, display and upload calls to the real device, either
 * at once or as commands in a stream that the render thread reads. On the direct path a client
 * surface record is first swapped for the real surface it stands for; on the queued path the
 * record's own address is written and the lookup is left to the reader. Arguments carry no tags,
 * so the order in which a method writes them is a contract with the code that reads the command.
 * Methods that need an answer go through BeginWaitingCommand and PublishAndWait, lending the
 * render thread addresses in the caller's memory until it signals. Client-side descriptions change
 * at once, ahead of any queued commands.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogSystem.h"

// The client's side of surface options, texture uploads and copies, pixel reads, names, displays
// and async uploads.

namespace
{
typedef GfxDeviceClient::ClientSurfaceRecord ClientSurface;

// Command records hold pointers as 64-bit integers. Going through uintptr_t widens a 32-bit
// pointer with zeros, and null becomes 0.
uint64_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// What the client keeps of a surface (description, wrapper value, usage mark) goes into another
// client record; that record keeps its own real record and stays a client record.
void CopyClientDescription(ClientSurface& destination, const RenderSurfaceBase& source)
{
    // SetBackBufferColorDepthSurface may be handed the back buffer record itself, in which case
    // there is nothing to copy.
    if (&destination == &source)
        return;
    // The render thread reads a client record's flag and resolve link (and its real record) for
    // commands still queued, so those are written only when they change; the description is the
    // client's alone.
    destination.textureID = source.textureID;
    destination.width = source.width;
    destination.height = source.height;
    destination.depth = source.depth;
    destination.samples = source.samples;
    destination.flags = source.flags;
    destination.dimension = source.dimension;
    destination.loadAction = source.loadAction;
    destination.storeAction = source.storeAction;
    destination.colorSurface = source.colorSurface;
    destination.backBuffer = source.backBuffer;
    if (destination.resolveSurface != source.resolveSurface)
        destination.resolveSurface = source.resolveSurface;
    if (!destination.isClientRecord)
        destination.isClientRecord = true;
    // Only a client record has the two fields below, so the cast is valid only after this test.
    // With a plain source the destination keeps its own wrapper value and usage mark.
    if (!source.isClientRecord)
        return;
    const ClientSurface& client = static_cast<const ClientSurface&>(source);
    destination.wrapperValue = client.wrapperValue;
    destination.usageMark = client.usageMark;
}

// The payload of an upload is copied from data; without data there is nothing to copy.
bool RefuseMissingData(const char* operation, const void* data, size_t size, bool byReference)
{
    // True tells the caller to drop the upload. Null data with size 16 and a copied payload is
    // logged and refused; null data with size 0, or with a payload by reference, passes. Callers
    // ask before writing the command, because a command already in the stream without its payload
    // would put the reader out of step.
    if (byReference || data != nullptr || size == 0)
        return false;
    LogFormatted(kLogModeError, 0, __LINE__, "%s: no data for %zu bytes", operation, size);
    return true;
}
}

// Returns a reference to the pointer, not just its value, for device calls that take
// RenderSurfaceBase*&. For a client record that is its realSurface field, so a change made by the
// device lands there and the caller keeps its client record. Null and plain surfaces give back the
// caller's own pointer.
RenderSurfaceBase*& GfxDeviceClient::RealSurfaceSlot(RenderSurfaceBase*& surface)
{
    if (surface == nullptr || !surface->isClientRecord)
        return surface;
    return static_cast<ClientSurface*>(surface)->realSurface;
}

// Null and plain surfaces come back unchanged; only a client record needs PrepareRealSurface. The
// flag test must come first, since it is what makes the downcast valid.
RenderSurfaceBase* GfxDeviceClient::PrepareRealSurfaceOf(RenderSurfaceBase* surface)
{
    if (surface == nullptr || !surface->isClientRecord)
        return surface;
    return PrepareRealSurface(*static_cast<ClientSurface*>(surface));
}

// Same rule as PrepareRealSurfaceOf, but the description comes in separately as queued. The client
// may have changed the one in the record since the command was written.
RenderSurfaceBase* GfxDeviceClient::PrepareQueuedRealSurfaceOf(RenderSurfaceBase* surface, const RenderSurfaceBase& queued)
{
    if (surface == nullptr || !surface->isClientRecord)
        return surface;
    return PrepareQueuedRealSurface(*static_cast<ClientSurface*>(surface), queued);
}

// Points the two back buffer records at the surfaces the real device has now. It has to run after
// a change of context or display, or the records would keep the surfaces from before. Both
// arguments must be non-null client records, as the casts are unchecked.
void GfxDeviceClient::AdoptBackBuffers(GfxDevice& realDevice, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    static_cast<ClientSurface*>(color)->realSurface = realDevice.GetBackBufferColorSurface();
    static_cast<ClientSurface*>(depth)->realSurface = realDevice.GetBackBufferDepthSurface();
}

// True means the caller must queue its command and wait; false means it calls the real device
// directly. The ownership count matters as well as threading: in threaded mode with a count of 1
// the answer is false. The call is marked as not recordable in both cases.
bool GfxDeviceClient::BeginWaitingCommand()
{
    MarkNotRecordable();
    return m_Threaded && m_ThreadOwnershipCount == 0;
}

// Publishing has to come before the wait, otherwise the worker would never reach the command and
// the wait would not end. Callers pass addresses of their own locals, so returning before the
// signal would let the render thread write into a dead stack frame.
void GfxDeviceClient::PublishAndWait(GfxCommandWriter& writer)
{
    writer.Publish();
    m_Worker->commandDone.Wait();
}

// Queues the address of the client record, not its description or its real surface, so the record
// has to outlive the command. Callers append their own arguments straight after this.
void GfxDeviceClient::WriteSurfaceCommand(GfxCommand command, const RenderSurfaceBase* surface)
{
    m_Writer.WriteCommand(command);
    m_Writer.WritePointer(surface);
}

// Writes command, record and payload in that order, or nothing at all if the data is missing, so a
// refused upload leaves the stream intact. The record must already hold the sizes the reader
// needs, and nothing is published explicitly here.
template<class Record>
void GfxDeviceClient::WriteUpload(const char* operation, GfxCommand command, const Record& record, const void* data, size_t size, bool byReference)
{
    if (RefuseMissingData(operation, data, size, byReference))
        return;
    m_Writer.WriteCommand(command);
    m_Writer.WriteRecord(record);
    m_Writer.WritePayload(data, size, byReference);
}

// The length counts the terminator, so "abc" gives 4, while a null name gives 0 and adds no bytes.
// The reader can therefore tell a missing name from one that is present. The length goes ahead of
// the bytes because the reader needs it to know where they end.
void GfxDeviceClient::WriteObjectName(GfxCommand command, const void* object, const char* name)
{
    const uint32_t length = name != nullptr ? uint32_t(strlen(name) + 1) : 0;
    m_Writer.WriteCommand(command);
    m_Writer.WriteRecord(GfxCmdObjectName{ Address(object), length, 0 });
    m_Writer.WriteBytes(name, length);
}

// The direct path must go through GetRealSurface, since the real device works on real surfaces and
// not on client records. The queued path sends the record as it is.
void GfxDeviceClient::SetRenderSurfaceOptionA(RenderSurfaceBase* surface, bool enable)
{
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceOptionA(GetRealSurface(surface), enable);
    WriteSurfaceCommand(kGfxCommandSetRenderSurfaceOptionA, surface);
    m_Writer.WriteU8(enable);
}

void GfxDeviceClient::SetRenderSurfaceOptionB(RenderSurfaceBase* surface, bool enable)
{
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceOptionB(GetRealSurface(surface), enable);
    WriteSurfaceCommand(kGfxCommandSetRenderSurfaceOptionB, surface);
    m_Writer.WriteU8(enable);
}

// The signed values travel as their 32-bit patterns: -1 is written as 0xFFFFFFFF and becomes -1
// again when cast back.
void GfxDeviceClient::SetRenderSurfaceSamplingA(RenderSurfaceBase* surface, int32_t first, int32_t second, bool flag, float value)
{
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceSamplingA(GetRealSurface(surface), first, second, flag, value);
    WriteSurfaceCommand(kGfxCommandSetRenderSurfaceSamplingA, surface);
    m_Writer.WriteU32(uint32_t(first));
    m_Writer.WriteU32(uint32_t(second));
    m_Writer.WriteU8(flag);
    m_Writer.WriteF32(value);
}

// Here kind is written ahead of the values that SetRenderSurfaceSamplingA also sends, so the two
// commands cannot share a reader as they stand.
void GfxDeviceClient::SetRenderSurfaceSamplingB(RenderSurfaceBase* surface, bool kind, int32_t first, int32_t second, bool flag, float value)
{
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceSamplingB(GetRealSurface(surface), kind, first, second, flag, value);
    WriteSurfaceCommand(kGfxCommandSetRenderSurfaceSamplingB, surface);
    m_Writer.WriteU8(kind);
    m_Writer.WriteU32(uint32_t(first));
    m_Writer.WriteU32(uint32_t(second));
    m_Writer.WriteU8(flag);
    m_Writer.WriteF32(value);
}

// Only passes the scales on; the width and height in the client's own record stay as they were.
void GfxDeviceClient::UpdateDynamicScaleSurface(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateDynamicScaleSurface(GetRealSurface(surface), widthScale, heightScale);
    WriteSurfaceCommand(kGfxCommandUpdateDynamicScaleSurface, surface);
    m_Writer.WriteF32(widthScale);
    m_Writer.WriteF32(heightScale);
}

void GfxDeviceClient::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previous)
{
    // A null surface still gets a default description on this path, so the command has the same
    // layout either way.
    if (m_Serialize)
    {
        WriteSurfaceCommand(kGfxCommandAliasRenderSurfacePlatform, surface);
        m_Writer.WriteU32(previous.m_ID);
        // The description as of this command travels with it, as with a create.
        m_Writer.WriteRecord(surface != nullptr ? *surface : RenderSurfaceBase());
        return;
    }
    // Uses PrepareRealSurfaceOf where the simpler setters use GetRealSurface, and skips the device
    // call when that yields no surface.
    if (RenderSurfaceBase* real = PrepareRealSurfaceOf(surface))
        m_RealDevice->AliasRenderSurfacePlatform(real, previous);
}

// The client's view is updated first and on both paths: the usage mark is cleared and the load
// action becomes "don't care" before the device or the render thread hears of it. A null surface
// is ignored.
void GfxDeviceClient::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    if (surface->isClientRecord)
        static_cast<ClientSurface*>(surface)->usageMark = 0;
    surface->loadAction = kGfxLoadActionDontCare;
    // The device takes the pointer by reference, so it gets the record's real slot. Passing the
    // caller's pointer would hand it a client record and let it overwrite the caller's variable.
    if (!m_Serialize)
        return m_RealDevice->DiscardContents(RealSurfaceSlot(surface));
    WriteSurfaceCommand(kGfxCommandDiscardContents, surface);
    m_Writer.Publish();
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveColorSurface(GetRealSurface(source), GetRealSurface(destination));
    m_Writer.WriteCommand(kGfxCommandResolveColorSurface);
    m_Writer.WritePointer(source);
    m_Writer.WritePointer(destination);
    m_Writer.Publish();
}

// Both addresses go out as one pair record, whereas ResolveColorSurface writes two separate
// pointers. Each reader has to match its own form.
void GfxDeviceClient::ResolveDepthSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveDepthSurface(GetRealSurface(source), GetRealSurface(destination));
    m_Writer.WriteCommand(kGfxCommandResolveDepthSurface);
    m_Writer.WriteRecord(GfxCmdPointerPair{ Address(source), Address(destination) });
    m_Writer.Publish();
}

// Besides telling the device, this copies the new descriptions into the client's permanent back
// buffer records, so later queries on them give the new sizes and formats. Those records keep
// their identity and their real surfaces.
void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetBackBufferColorDepthSurface(GetRealSurface(color), GetRealSurface(depth));
    }
    else
    {
        m_Writer.WriteCommand(kGfxCommandSetBackBufferColorDepthSurface);
        m_Writer.WritePointer(color);
        m_Writer.WritePointer(depth);
        m_Writer.Publish();
    }
    const struct { RenderSurfaceBase* backBuffer; const RenderSurfaceBase* source; } pairs[] = {
        { m_BackBufferColor, color }, { m_BackBufferDepth, depth } };
    for (const auto& pair : pairs)
    {
        // A null surface leaves that back buffer's description alone, so colour and depth can be
        // replaced independently.
        if (pair.source == nullptr)
            continue;
        CopyClientDescription(*static_cast<ClientSurface*>(pair.backBuffer), *pair.source);
        // Must follow the copy, which has just taken over the source's flag. An ordinary render
        // texture would have left it false, and the record would no longer count as a back buffer.
        pair.backBuffer->backBuffer = true;
    }
}

void GfxDeviceClient::SetRenderSurfaceLoadFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceLoadFlags(GetRealSurface(surface), flags);
    m_Writer.WriteCommand(kGfxCommandSetRenderSurfaceLoadFlags);
    m_Writer.WriteRecord(GfxCmdSurfaceLoadFlags{ Address(surface), flags, 0 });
}

void GfxDeviceClient::GenerateRenderSurfaceMips(RenderSurfaceBase* surface)
{
    if (!m_Serialize)
        return m_RealDevice->GenerateRenderSurfaceMips(GetRealSurface(surface));
    WriteSurfaceCommand(kGfxCommandGenerateRenderSurfaceMips, surface);
    m_Writer.Publish();
}

// The client's description is copied at once in both modes, so the client sees the result without
// waiting for the render thread. Null arguments and a copy onto itself do nothing and queue
// nothing.
void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    if (destination->isClientRecord)
        CopyClientDescription(*static_cast<ClientSurface*>(destination), *source);
    if (m_Serialize)
    {
        m_Writer.WriteCommand(kGfxCommandCopyRenderSurfaceDesc);
        m_Writer.WritePointer(destination);
        m_Writer.WritePointer(source);
        m_Writer.Publish();
        return;
    }
    // Either record may have no real surface yet. The device call is then skipped, but the
    // client-side copy above still stands.
    RenderSurfaceBase* realDestination = GetRealSurface(destination);
    const RenderSurfaceBase* realSource = GetRealSurface(const_cast<RenderSurfaceBase*>(source));
    if (realDestination != nullptr && realSource != nullptr)
        m_RealDevice->CopyRenderSurfaceDesc(realDestination, realSource);
}

void GfxDeviceClient::RegisterNativeTexture(TextureID id, void* nativeTexture, int32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->RegisterNativeTexture(id, nativeTexture, flags);
    m_Writer.WriteCommand(kGfxCommandRegisterNativeTexture);
    // Only the address of the native texture is queued, so the object must still exist when the
    // command is carried out.
    m_Writer.WriteRecord(GfxCmdRegisterNativeTexture{ id, 0, Address(nativeTexture), flags, 0 });
    m_Writer.Publish();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID id)
{
    if (!m_Serialize)
        return m_RealDevice->UnregisterNativeTexture(id);
    m_Writer.WriteCommand(kGfxCommandUnregisterNativeTexture);
    m_Writer.WriteU32(id.m_ID);
    m_Writer.Publish();
}

// The payload here is never by reference, so on the queued path null data with a non-zero size is
// logged and dropped. The direct path makes no such check.
void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mip, int32_t x, int32_t y,
    int32_t width, int32_t height, int32_t format)
{
    MarkNotRecordable();
    if (!WritesClassB())
        return m_RealDevice->UploadTextureSubData2D(texture, data, size, mip, x, y, width, height, format);
    const GfxCmdUploadTextureSubData2D record{ texture, uint32_t(size), uint32_t(mip), uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height),
        uint32_t(format) };
    WriteUpload("UploadTextureSubData2D", kGfxCommandUploadTextureSubData2D, record, data, size, false);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceDataSize, int32_t faceSize,
    int32_t format, int32_t mipCount, uint32_t flags)
{
    MarkNotRecordable();
    if (!WritesClassB())
        return m_RealDevice->UploadTextureCube(texture, data, size, faceDataSize, faceSize, format, mipCount, flags);
    const GfxCmdUploadTextureCube record{ texture, uint32_t(size), uint32_t(faceDataSize), uint32_t(faceSize), uint32_t(format), uint32_t(mipCount),
        flags };
    // Bit 0 of flags picks a payload by reference: flags 3 passes the caller's memory, which must
    // then stay valid after this returns, while flags 2 copies it. The whole flags value is also
    // in the record, so the reader can make the same choice.
    WriteUpload("UploadTextureCube", kGfxCommandUploadTextureCube, record, data, size, (flags & 1) != 0);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t depth,
    int32_t format, int32_t mipCount, uint32_t flags)
{
    MarkNotRecordable();
    if (!WritesClassB())
        return m_RealDevice->UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, flags);
    const GfxCmdUploadTexture3D record{ texture, uint32_t(size), uint32_t(width), uint32_t(height), uint32_t(depth), uint32_t(format),
        uint32_t(mipCount), flags };
    WriteUpload("UploadTexture3D", kGfxCommandUploadTexture3D, record, data, size, (flags & 1) != 0);
}

void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t height,
    int32_t elementCount, int32_t format, int32_t mipCount, uint32_t flags)
{
    MarkNotRecordable();
    if (!WritesClassB())
        return m_RealDevice->UploadTexture2DArray(texture, data, elementSize, width, height, elementCount, format, mipCount, flags);
    // elementSize covers one element, so 1024 bytes and 4 elements give a payload of 4096. The
    // count goes through uint32_t first, so that widening it to size_t does not extend the sign.
    const size_t size = elementSize * size_t(uint32_t(elementCount));
    // The record carries the size of one element, not the total; the reader has to multiply by the
    // count to know how long the payload is.
    const GfxCmdUploadTexture2DArray record{ texture, 0, elementSize, uint32_t(width), uint32_t(height), uint32_t(elementCount), uint32_t(format),
        uint32_t(mipCount), flags };
    WriteUpload("UploadTexture2DArray", kGfxCommandUploadTexture2DArray, record, data, size, (flags & 1) != 0);
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t cubeCount,
    int32_t format, int32_t mipCount, uint32_t flags)
{
    MarkNotRecordable();
    if (!WritesClassB())
        return m_RealDevice->UploadTextureCubeArray(texture, data, elementSize, width, cubeCount, format, mipCount, flags);
    // elementSize covers one face and each cube has six: 1024 bytes and 2 cubes give 12288. The
    // record again holds only the size of one face.
    const size_t size = elementSize * size_t(uint32_t(cubeCount)) * 6;
    const GfxCmdUploadTextureCubeArray record{ texture, 0, elementSize, uint32_t(width), uint32_t(cubeCount), uint32_t(format), uint32_t(mipCount),
        flags, 0 };
    WriteUpload("UploadTextureCubeArray", kGfxCommandUploadTextureCubeArray, record, data, size, (flags & 1) != 0);
}

uint64_t GfxDeviceClient::AllocateTextureStorage(TextureID texture, int32_t width, int32_t height, int32_t format, uint32_t flags)
{
    if (!BeginWaitingCommand())
        return m_RealDevice->AllocateTextureStorage(texture, width, height, format, flags);
    // Both 32-bit halves start as 1. This is what the caller gets unless the render thread writes
    // another value through the address in the record.
    uint64_t result = (uint64_t(1) << 32) | 1u;
    // Commands that wait use their own writer on m_Stream instead of m_Writer, and the same writer
    // must be given to PublishAndWait.
    GfxCommandWriter writer(m_Stream);
    writer.WriteCommand(kGfxCommandAllocateTextureStorage);
    writer.WriteRecord(GfxCmdAllocateTextureStorage{ texture, uint32_t(width), uint32_t(height), uint32_t(format), flags, 0, Address(&result) });
    PublishAndWait(writer);
    return result;
}

// Unlike the cube, volume and array uploads, this one does not look at bit 0 of flags: the payload
// is always copied, so the caller may free data on return when the call was queued.
void GfxDeviceClient::UploadTextureSubRegion(TextureID texture, int32_t x, int32_t y, int32_t z, const uint8_t* data, size_t size, uint32_t flags)
{
    MarkNotRecordable();
    if (!m_Serialize)
        return m_RealDevice->UploadTextureSubRegion(texture, x, y, z, data, size, flags);
    if (RefuseMissingData("UploadTextureSubRegion", data, size, false))
        return;
    m_Writer.WriteCommand(kGfxCommandUploadTextureSubRegion);
    m_Writer.WriteRecord(GfxCmdUploadTextureSubRegion{ texture, uint32_t(x), uint32_t(y), uint32_t(z), uint32_t(size), flags });
    // An empty upload still queues its command but no payload. The size in the record tells the
    // reader whether one follows.
    if (size != 0)
        m_Writer.WritePayload(data, size, false);
    m_Writer.Publish();
}

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    MarkNotRecordable();
    if (!WritesClassB())
        return m_RealDevice->CopyTexture(source, destination);
    m_Writer.WriteCommand(kGfxCommandCopyTexture);
    m_Writer.WriteRecord(GfxCmdCopyTexture{ source, destination });
    m_Writer.Publish();
}

void GfxDeviceClient::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount,
    TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount)
{
    MarkNotRecordable();
    if (!WritesClassB())
        return m_RealDevice->CopyTextureElement(source, sourceElement, sourceMip, sourceMipCount, destination, destinationElement, destinationMip,
            destinationMipCount);
    m_Writer.WriteCommand(kGfxCommandCopyTextureElement);
    m_Writer.WriteRecord(GfxCmdCopyTextureElement{ source, sourceElement, sourceMip, sourceMipCount, destination, destinationElement, destinationMip,
        destinationMipCount });
    m_Writer.Publish();
}

// One width and height serve both sides, so the region can move between elements, mips and
// positions but has no separate destination size.
void GfxDeviceClient::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount, int32_t x, int32_t y,
    int32_t width, int32_t height, TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount,
    int32_t destinationX, int32_t destinationY)
{
    MarkNotRecordable();
    if (!WritesClassB())
        return m_RealDevice->CopyTextureRegion(source, sourceElement, sourceMip, sourceMipCount, x, y, width, height, destination, destinationElement,
            destinationMip, destinationMipCount, destinationX, destinationY);
    m_Writer.WriteCommand(kGfxCommandCopyTextureRegion);
    m_Writer.WriteRecord(GfxCmdCopyTextureRegion{ source, sourceElement, sourceMip, sourceMipCount, x, y, width, height, destination,
        destinationElement, destinationMip, destinationMipCount, destinationX, destinationY });
    m_Writer.Publish();
}

// The render thread writes straight into the caller's rgba32 buffer, which needs no copy because
// the caller is blocked until the command is done. The buffer has to be large enough for the whole
// rectangle.
bool GfxDeviceClient::ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    if (!BeginWaitingCommand())
        return m_RealDevice->ReadScreenPixels(x, y, width, height, rgba32);
    // A byte of fixed size that the render thread sets through its address. Starting at 0 makes
    // the call report failure unless success is written.
    uint8_t result = 0;
    GfxCommandWriter writer(m_Stream);
    writer.WriteCommand(kGfxCommandReadScreenPixels);
    writer.WriteRecord(GfxCmdReadScreenPixels{ x, y, width, height, Address(rgba32), Address(&result) });
    PublishAndWait(writer);
    return result != 0;
}

bool GfxDeviceClient::ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY)
{
    if (!BeginWaitingCommand())
        return m_RealDevice->ReadPixels(image, x, y, width, height, destinationX, destinationY);
    uint8_t result = 0;
    GfxCommandWriter writer(m_Stream);
    writer.WriteCommand(kGfxCommandReadPixels);
    // The image is passed by address and filled in place. That holds only because this method does
    // not return before the signal.
    writer.WriteRecord(GfxCmdReadPixels{ Address(&image), x, y, width, height, destinationX, destinationY, Address(&result) });
    PublishAndWait(writer);
    return result != 0;
}

// Both surfaces go out as client record addresses, null as 0, and their real surfaces are looked
// up by the reader.
void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!m_Serialize)
        return m_RealDevice->GrabIntoRenderTexture(GetRealSurface(color), GetRealSurface(depth), x, y, width, height);
    m_Writer.WriteCommand(kGfxCommandGrabIntoRenderTexture);
    m_Writer.WriteRecord(GfxCmdGrabIntoRenderTexture{ Address(color), Address(depth), x, y, width, height });
    m_Writer.Publish();
}

// Waits although it has no result to fetch, so the command has been carried out when this returns.
// Both back buffer records travel with the command, because their real surfaces have to be taken
// again after the switch, as the direct path does itself.
void GfxDeviceClient::SetActiveContext(void* context)
{
    if (!BeginWaitingCommand())
    {
        m_RealDevice->SetActiveContext(context);
        return AdoptBackBuffers(*m_RealDevice, m_BackBufferColor, m_BackBufferDepth);
    }
    GfxCommandWriter writer(m_Stream);
    writer.WriteCommand(kGfxCommandSetActiveContext);
    writer.WritePointer(context);
    writer.WritePointer(m_BackBufferColor);
    writer.WritePointer(m_BackBufferDepth);
    PublishAndWait(writer);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    MarkNotRecordable();
    if (!m_Serialize)
        return m_RealDevice->SetTextureName(texture, name);
    // Same length rule as WriteObjectName, which cannot be used here because a texture is named by
    // its id and not by an address.
    const uint32_t length = name != nullptr ? uint32_t(strlen(name) + 1) : 0;
    m_Writer.WriteCommand(kGfxCommandSetTextureName);
    m_Writer.WriteRecord(GfxCmdTextureName{ texture, length });
    m_Writer.WriteBytes(name, length);
}

// A surface has to be translated to its real one on the direct path; buffers and programs in the
// two methods below have no client record and are passed on as they are.
void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    MarkNotRecordable();
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceName(GetRealSurface(surface), name);
    WriteObjectName(kGfxCommandSetRenderSurfaceName, surface, name);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    MarkNotRecordable();
    if (!m_Serialize)
        return m_RealDevice->SetBufferName(buffer, name);
    WriteObjectName(kGfxCommandSetBufferName, buffer, name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    MarkNotRecordable();
    if (!m_Serialize)
        return m_RealDevice->SetGpuProgramName(program, name);
    WriteObjectName(kGfxCommandSetGpuProgramName, program, name);
}

// Does not wait, unlike SetActiveContext. On the queued path it returns before the switch has
// happened, so the back buffer records may still refer to the earlier real surfaces. The result is
// true on both paths and says nothing about whether the device accepted the index.
bool GfxDeviceClient::SetActiveDisplay(int32_t displayIndex)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetActiveDisplay(displayIndex);
        AdoptBackBuffers(*m_RealDevice, m_BackBufferColor, m_BackBufferDepth);
        return true;
    }
    m_Writer.WriteCommand(kGfxCommandSetActiveDisplay);
    m_Writer.WriteU32(uint32_t(displayIndex));
    m_Writer.WritePointer(m_BackBufferColor);
    m_Writer.WritePointer(m_BackBufferDepth);
    m_Writer.Publish();
    return true;
}

void GfxDeviceClient::AsyncResourceUpload(int32_t timeSliceMS, int32_t bufferSizeMB)
{
    if (!m_Serialize)
        return m_RealDevice->AsyncResourceUpload(timeSliceMS, bufferSizeMB);
    m_Writer.WriteCommand(kGfxCommandAsyncResourceUpload);
    m_Writer.WriteU32(uint32_t(timeSliceMS));
    m_Writer.WriteU32(uint32_t(bufferSizeMB));
    m_Writer.Publish();
}

// Queues the two addresses and returns without waiting, so the request and its data must stay
// valid until the render thread has handled the command. The value follows the pair as a separate
// word.
void GfxDeviceClient::SyncAsyncResourceUpload(AsyncUploadRequest* request, void* data, int32_t value)
{
    if (!m_Serialize)
        return m_RealDevice->SyncAsyncResourceUpload(request, data, value);
    m_Writer.WriteCommand(kGfxCommandSyncAsyncResourceUpload);
    m_Writer.WriteRecord(GfxCmdPointerPair{ Address(request), Address(data) });
    m_Writer.WriteU32(uint32_t(value));
    m_Writer.Publish();
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurfaceWrapper()
{
    // The memory label must stay the same as the one FreeRenderSurfaceWrapper deletes with.
    return MakeSurfaceRecord(false, kMemGfxDevice);
}

// Ties a wrapper record to a real surface. A null or plain wrapper is logged and left untouched,
// as it has no client fields to fill. A null real surface is accepted: the description stays as it
// was and the link is cleared.
void GfxDeviceClient::InitRenderSurfaceWrapper(RenderSurfaceBase*& wrapper, RenderSurfaceBase* real, int32_t value)
{
    if (wrapper == nullptr || !wrapper->isClientRecord)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "InitRenderSurfaceWrapper: not a wrapper record");
        return;
    }
    ClientSurface& record = *static_cast<ClientSurface*>(wrapper);
    if (real != nullptr)
        CopyClientDescription(record, *real);
    // These writes must come after the copy. If real is itself a client record, the copy brings
    // over its wrapper value and usage mark, which would otherwise replace the ones set here.
    record.realSurface = real;
    record.wrapperValue = value;
    record.usageMark = 0;
}

// Deletes only client records, through their full type, but clears the caller's pointer in every
// case. A plain surface is therefore let go without being freed, and a second call on the same
// variable does nothing.
void GfxDeviceClient::FreeRenderSurfaceWrapper(RenderSurfaceBase*& wrapper)
{
    if (wrapper != nullptr && wrapper->isClientRecord)
        DeleteObjectWithLabel(static_cast<ClientSurface*>(wrapper), kMemGfxDevice);
    wrapper = nullptr;
}
