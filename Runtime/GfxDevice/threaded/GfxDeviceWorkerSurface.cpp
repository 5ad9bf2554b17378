/*
 * Replays surface, texture, pixel-read, naming, display and upload commands on the real device
 * from the render thread. Surface pointers in the stream are the client's objects, so they go
 * through GfxDeviceClient to reach the device's own surface, while texture IDs are passed on as
 * they are. Texture uploads read a fixed record and then a payload, which may use the shared
 * m_PayloadScratch and is released after the device call. Commands that return a value write it
 * through an address in the record, publish, and signal commandDone as the last step.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
// For a surface whose pointer is the next field of the stream. RealSurfaceAt does the same lookup
// for an address already taken out of a record, without touching the reader.
RenderSurfaceBase* ReadRealSurface(GfxCommandReader& reader)
{
    return GfxDeviceClient::GetRealSurface(reader.ReadPointer<RenderSurfaceBase>());
}

RenderSurfaceBase* RealSurfaceAt(uint64_t address)
{
    return GfxDeviceClient::GetRealSurface(reinterpret_cast<RenderSurfaceBase*>(uintptr_t(address)));
}

template<class T>
T* PointerAt(uint64_t address)
{
    return reinterpret_cast<T*>(uintptr_t(address));
}

// A name of length bytes with its NUL, or null for length 0.
const char* ReadName(GfxCommandReader& reader, uint32_t length)
{
    // Called for length 0 too, and the result is then ignored in favour of null, so the device can
    // tell "no name" from an empty string that has just its NUL.
    const void* bytes = reader.ReadBytes(length);
    return length != 0 ? static_cast<const char*>(bytes) : nullptr;
}
}

// The render thread's side of surface options, texture uploads and copies, pixel reads, names, displays and async uploads.

void GfxDeviceWorker::RunSetRenderSurfaceOptionA(GfxCommandReader& reader)
{
    // The surface is read ahead of the call because the flag byte follows it in the stream, and
    // the order of evaluating arguments is not fixed. The other surface commands here keep to the
    // same pattern.
    RenderSurfaceBase* surface = ReadRealSurface(reader);
    m_Device->SetRenderSurfaceOptionA(surface, reader.ReadU8() != 0);
}

void GfxDeviceWorker::RunSetRenderSurfaceOptionB(GfxCommandReader& reader)
{
    RenderSurfaceBase* surface = ReadRealSurface(reader);
    m_Device->SetRenderSurfaceOptionB(surface, reader.ReadU8() != 0);
}

void GfxDeviceWorker::RunSetRenderSurfaceSamplingA(GfxCommandReader& reader)
{
    RenderSurfaceBase* surface = ReadRealSurface(reader);
    const int32_t first = int32_t(reader.ReadU32());
    const int32_t second = int32_t(reader.ReadU32());
    const bool flag = reader.ReadU8() != 0;
    m_Device->SetRenderSurfaceSamplingA(surface, first, second, flag, reader.ReadF32());
}

// Differs from the A form by an extra byte right after the surface. Since the fields have mixed
// sizes, dropping or moving one read would shift all those that follow.
void GfxDeviceWorker::RunSetRenderSurfaceSamplingB(GfxCommandReader& reader)
{
    RenderSurfaceBase* surface = ReadRealSurface(reader);
    const bool kind = reader.ReadU8() != 0;
    const int32_t first = int32_t(reader.ReadU32());
    const int32_t second = int32_t(reader.ReadU32());
    const bool flag = reader.ReadU8() != 0;
    m_Device->SetRenderSurfaceSamplingB(surface, kind, first, second, flag, reader.ReadF32());
}

void GfxDeviceWorker::RunUpdateDynamicScaleSurface(GfxCommandReader& reader)
{
    RenderSurfaceBase* surface = ReadRealSurface(reader);
    const float widthScale = reader.ReadF32();
    m_Device->UpdateDynamicScaleSurface(surface, widthScale, reader.ReadF32());
}

// The command carries a whole surface description beside the client's pointer, so the real surface
// can be prepared with the values as they were when the command was written.
void GfxDeviceWorker::RunAliasRenderSurfacePlatform(GfxCommandReader& reader)
{
    RenderSurfaceBase* surface = reader.ReadPointer<RenderSurfaceBase>();
    const TextureID previous{ reader.ReadU32() };
    const RenderSurfaceBase queued = reader.ReadRecord<RenderSurfaceBase>();
    RenderSurfaceBase* real = GfxDeviceClient::PrepareQueuedRealSurfaceOf(surface, queued);
    // With no real surface there is nothing to alias. The three fields have been read by now, so
    // skipping the call leaves the stream in step.
    if (real != nullptr)
        m_Device->AliasRenderSurfacePlatform(real, previous);
}

void GfxDeviceWorker::RunDiscardContents(GfxCommandReader& reader)
{
    RenderSurfaceBase* surface = reader.ReadPointer<RenderSurfaceBase>();
    // Hands over what RealSurfaceSlot returns for the client's surface, where
    // RunResolveColorSurface, for one, passes the surface found by GetRealSurface. The two are not
    // interchangeable.
    m_Device->DiscardContents(GfxDeviceClient::RealSurfaceSlot(surface));
    reader.Publish();
}

void GfxDeviceWorker::RunResolveColorSurface(GfxCommandReader& reader)
{
    // The source comes first in the stream. Reading both surfaces inside the call could resolve in
    // the wrong direction, depending on the compiler.
    RenderSurfaceBase* source = ReadRealSurface(reader);
    m_Device->ResolveColorSurface(source, ReadRealSurface(reader));
    reader.Publish();
}

void GfxDeviceWorker::RunResolveDepthSurface(GfxCommandReader& reader)
{
    // Here both addresses arrive in one record, so the two lookups may run in either order within
    // the call: first is the source argument and second the destination.
    const GfxCmdPointerPair pair = reader.ReadRecord<GfxCmdPointerPair>();
    m_Device->ResolveDepthSurface(RealSurfaceAt(pair.first), RealSurfaceAt(pair.second));
    reader.Publish();
}

void GfxDeviceWorker::RunSetBackBufferColorDepthSurface(GfxCommandReader& reader)
{
    RenderSurfaceBase* color = ReadRealSurface(reader);
    m_Device->SetBackBufferColorDepthSurface(color, ReadRealSurface(reader));
    reader.Publish();
}

void GfxDeviceWorker::RunSetRenderSurfaceLoadFlags(GfxCommandReader& reader)
{
    const GfxCmdSurfaceLoadFlags record = reader.ReadRecord<GfxCmdSurfaceLoadFlags>();
    m_Device->SetRenderSurfaceLoadFlags(RealSurfaceAt(record.surface), record.flags);
}

void GfxDeviceWorker::RunGenerateRenderSurfaceMips(GfxCommandReader& reader)
{
    m_Device->GenerateRenderSurfaceMips(ReadRealSurface(reader));
    reader.Publish();
}

void GfxDeviceWorker::RunCopyRenderSurfaceDesc(GfxCommandReader& reader)
{
    RenderSurfaceBase* destination = ReadRealSurface(reader);
    const RenderSurfaceBase* source = ReadRealSurface(reader);
    // The lookup may leave either side without a real surface, in which case the copy is dropped.
    // The command is still published, as its fields have been consumed.
    if (destination != nullptr && source != nullptr)
        m_Device->CopyRenderSurfaceDesc(destination, source);
    reader.Publish();
}

void GfxDeviceWorker::RunRegisterNativeTexture(GfxCommandReader& reader)
{
    // The native texture is an opaque handle stored as 64 bits; it is turned back into a void
    // pointer and not dereferenced here.
    const GfxCmdRegisterNativeTexture record = reader.ReadRecord<GfxCmdRegisterNativeTexture>();
    m_Device->RegisterNativeTexture(record.texture, PointerAt<void>(record.nativeTexture), record.flags);
    reader.Publish();
}

void GfxDeviceWorker::RunUnregisterNativeTexture(GfxCommandReader& reader)
{
    m_Device->UnregisterNativeTexture(TextureID{ reader.ReadU32() });
    reader.Publish();
}

void GfxDeviceWorker::RunUploadTextureSubData2D(GfxCommandReader& reader)
{
    // The record is copied out before the payload is read, because its fields are still needed
    // afterwards for the device call, and reading the payload moves the reader on.
    const GfxCmdUploadTextureSubData2D upload = reader.ReadRecord<GfxCmdUploadTextureSubData2D>();
    const void* data = reader.ReadPayload(upload.size, false, m_PayloadScratch);
    m_Device->UploadTextureSubData2D(upload.texture, static_cast<const uint8_t*>(data), upload.size, int32_t(upload.mip), int32_t(upload.x),
        int32_t(upload.y), int32_t(upload.width), int32_t(upload.height), int32_t(upload.format));
    // Released after the device call because data may point into the scratch memory. The next
    // upload uses the same m_PayloadScratch, so a payload must be finished with before this method
    // returns.
    reader.ReleasePayload(m_PayloadScratch);
}

void GfxDeviceWorker::RunUploadTextureCube(GfxCommandReader& reader)
{
    const GfxCmdUploadTextureCube upload = reader.ReadRecord<GfxCmdUploadTextureCube>();
    // Bit 0 of the upload flags decides how the payload is read, and the full flags also go to the
    // device. Flags of 5 pass true here and flags of 6 pass false. The writer has to send the
    // payload in the way this bit says.
    const void* data = reader.ReadPayload(upload.size, (upload.flags & 1) != 0, m_PayloadScratch);
    m_Device->UploadTextureCube(upload.texture, static_cast<const uint8_t*>(data), upload.size, int32_t(upload.faceDataSize),
        int32_t(upload.faceSize), int32_t(upload.format), int32_t(upload.mipCount), upload.flags);
    reader.ReleasePayload(m_PayloadScratch);
}

void GfxDeviceWorker::RunUploadTexture3D(GfxCommandReader& reader)
{
    const GfxCmdUploadTexture3D upload = reader.ReadRecord<GfxCmdUploadTexture3D>();
    const void* data = reader.ReadPayload(upload.size, (upload.flags & 1) != 0, m_PayloadScratch);
    m_Device->UploadTexture3D(upload.texture, static_cast<const uint8_t*>(data), upload.size, int32_t(upload.width), int32_t(upload.height),
        int32_t(upload.depth), int32_t(upload.format), int32_t(upload.mipCount), upload.flags);
    reader.ReleasePayload(m_PayloadScratch);
}

void GfxDeviceWorker::RunUploadTexture2DArray(GfxCommandReader& reader)
{
    const GfxCmdUploadTexture2DArray upload = reader.ReadRecord<GfxCmdUploadTexture2DArray>();
    // The record has no total size, so it is worked out from the elements: 3 elements of 4096
    // bytes make a payload of 12288. The device gets the size of one element along with the count,
    // not this total. The cast comes first so that the product is not computed in a narrower type.
    const size_t size = size_t(upload.elementSize) * upload.elementCount;
    const void* data = reader.ReadPayload(size, (upload.flags & 1) != 0, m_PayloadScratch);
    m_Device->UploadTexture2DArray(upload.texture, static_cast<const uint8_t*>(data), size_t(upload.elementSize), int32_t(upload.width),
        int32_t(upload.height), int32_t(upload.elementCount), int32_t(upload.format), int32_t(upload.mipCount), upload.flags);
    reader.ReleasePayload(m_PayloadScratch);
}

void GfxDeviceWorker::RunUploadTextureCubeArray(GfxCommandReader& reader)
{
    const GfxCmdUploadTextureCubeArray upload = reader.ReadRecord<GfxCmdUploadTextureCubeArray>();
    // elementSize is the size of one face, and a cube has 6. Two cubes with faces of 1024 bytes
    // give 1024 * 2 * 6 = 12288 bytes. The device is told the number of cubes, not of faces.
    const size_t size = size_t(upload.elementSize) * upload.cubeCount * 6;
    const void* data = reader.ReadPayload(size, (upload.flags & 1) != 0, m_PayloadScratch);
    m_Device->UploadTextureCubeArray(upload.texture, static_cast<const uint8_t*>(data), size_t(upload.elementSize), int32_t(upload.width),
        int32_t(upload.cubeCount), int32_t(upload.format), int32_t(upload.mipCount), upload.flags);
    reader.ReleasePayload(m_PayloadScratch);
}

// A command with a result: the device's 64-bit return value is stored at the address in the
// record, which is memory of the caller and must stay valid until the signal.
void GfxDeviceWorker::RunAllocateTextureStorage(GfxCommandReader& reader)
{
    const GfxCmdAllocateTextureStorage record = reader.ReadRecord<GfxCmdAllocateTextureStorage>();
    *PointerAt<uint64_t>(record.result) = m_Device->AllocateTextureStorage(record.texture, int32_t(record.width), int32_t(record.height),
        int32_t(record.format), record.flags);
    reader.Publish();
    // Signalled after the result is stored, since the caller may read it, and let its memory go,
    // as soon as it wakes. Nothing behind record.result may be touched past this point.
    commandDone.Signal();
}

void GfxDeviceWorker::RunUploadTextureSubRegion(GfxCommandReader& reader)
{
    const GfxCmdUploadTextureSubRegion upload = reader.ReadRecord<GfxCmdUploadTextureSubRegion>();
    // An upload of size 0 has no payload in the stream, so none is read and the device gets null.
    // The release below runs in both cases.
    const void* data = upload.size != 0 ? reader.ReadPayload(upload.size, false, m_PayloadScratch) : nullptr;
    m_Device->UploadTextureSubRegion(upload.texture, int32_t(upload.x), int32_t(upload.y), int32_t(upload.z), static_cast<const uint8_t*>(data),
        upload.size, upload.flags);
    reader.ReleasePayload(m_PayloadScratch);
}

void GfxDeviceWorker::RunCopyTexture(GfxCommandReader& reader)
{
    const GfxCmdCopyTexture copy = reader.ReadRecord<GfxCmdCopyTexture>();
    m_Device->CopyTexture(copy.source, copy.destination);
    reader.Publish();
}

void GfxDeviceWorker::RunCopyTextureElement(GfxCommandReader& reader)
{
    // Both ends are given as element, mip and mip count, source first. The textures are named by
    // ID, so no surface lookup is needed.
    const GfxCmdCopyTextureElement c = reader.ReadRecord<GfxCmdCopyTextureElement>();
    m_Device->CopyTextureElement(c.source, c.sourceElement, c.sourceMip, c.sourceMipCount, c.destination, c.destinationElement, c.destinationMip,
        c.destinationMipCount);
    reader.Publish();
}

void GfxDeviceWorker::RunCopyTextureRegion(GfxCommandReader& reader)
{
    const GfxCmdCopyTextureRegion c = reader.ReadRecord<GfxCmdCopyTextureRegion>();
    m_Device->CopyTextureRegion(c.source, c.sourceElement, c.sourceMip, c.sourceMipCount, c.x, c.y, c.width, c.height, c.destination,
        c.destinationElement, c.destinationMip, c.destinationMipCount, c.destinationX, c.destinationY);
    reader.Publish();
}

void GfxDeviceWorker::RunReadScreenPixels(GfxCommandReader& reader)
{
    // Two addresses of the caller are in use: destination receives the pixels, and result receives
    // the outcome as one byte. Both have to be filled before commandDone is signalled.
    const GfxCmdReadScreenPixels read = reader.ReadRecord<GfxCmdReadScreenPixels>();
    *PointerAt<uint8_t>(read.result) = m_Device->ReadScreenPixels(read.x, read.y, read.width, read.height, PointerAt<uint8_t>(read.destination));
    reader.Publish();
    commandDone.Signal();
}

void GfxDeviceWorker::RunReadPixels(GfxCommandReader& reader)
{
    // The image is reached through the caller's own ImageReference, which is dereferenced here on
    // the render thread. It has to stay alive and untouched by the caller until the signal.
    const GfxCmdReadPixels read = reader.ReadRecord<GfxCmdReadPixels>();
    *PointerAt<uint8_t>(read.result) = m_Device->ReadPixels(*PointerAt<ImageReference>(read.image), read.x, read.y, read.width, read.height,
        read.destinationX, read.destinationY);
    reader.Publish();
    commandDone.Signal();
}

void GfxDeviceWorker::RunGrabIntoRenderTexture(GfxCommandReader& reader)
{
    const GfxCmdGrabIntoRenderTexture grab = reader.ReadRecord<GfxCmdGrabIntoRenderTexture>();
    m_Device->GrabIntoRenderTexture(RealSurfaceAt(grab.color), RealSurfaceAt(grab.depth), grab.x, grab.y, grab.width, grab.height);
    reader.Publish();
}

// Switches the context and then ties the client's back-buffer surfaces to the device. The color
// and depth pointers are passed on as the client's objects, without a lookup of their real
// surfaces, because AdoptBackBuffers takes the client's side.
void GfxDeviceWorker::RunSetActiveContext(GfxCommandReader& reader)
{
    void* context = reader.ReadPointer<void>();
    RenderSurfaceBase* color = reader.ReadPointer<RenderSurfaceBase>();
    RenderSurfaceBase* depth = reader.ReadPointer<RenderSurfaceBase>();
    m_Device->SetActiveContext(context);
    // Has to follow SetActiveContext, so that the back buffers adopted are those of the new
    // context and not of the one just left.
    GfxDeviceClient::AdoptBackBuffers(*m_Device, color, depth);
    reader.Publish();
    commandDone.Signal();
}

void GfxDeviceWorker::RunSetTextureName(GfxCommandReader& reader)
{
    // The record gives the length of the name, whose bytes follow it in the stream. It is copied
    // first, so the device call can use the texture ID while ReadName moves the reader on.
    const GfxCmdTextureName record = reader.ReadRecord<GfxCmdTextureName>();
    m_Device->SetTextureName(record.texture, ReadName(reader, record.length));
}

void GfxDeviceWorker::RunSetRenderSurfaceName(GfxCommandReader& reader)
{
    const GfxCmdObjectName record = reader.ReadRecord<GfxCmdObjectName>();
    // Just one of the two arguments reads from the stream; RealSurfaceAt works on the copied
    // address. Their order of evaluation therefore does not matter.
    m_Device->SetRenderSurfaceName(RealSurfaceAt(record.object), ReadName(reader, record.length));
}

void GfxDeviceWorker::RunSetBufferName(GfxCommandReader& reader)
{
    const GfxCmdObjectName record = reader.ReadRecord<GfxCmdObjectName>();
    m_Device->SetBufferName(PointerAt<GfxBuffer>(record.object), ReadName(reader, record.length));
}

void GfxDeviceWorker::RunSetGpuProgramName(GfxCommandReader& reader)
{
    const GfxCmdObjectName record = reader.ReadRecord<GfxCmdObjectName>();
    m_Device->SetGpuProgramName(PointerAt<GpuProgram>(record.object), ReadName(reader, record.length));
}

// Same steps as RunSetActiveContext, with a display index in place of the context, but without a
// signal: a caller cannot wait on commandDone for this command.
void GfxDeviceWorker::RunSetActiveDisplay(GfxCommandReader& reader)
{
    const int32_t displayIndex = int32_t(reader.ReadU32());
    RenderSurfaceBase* color = reader.ReadPointer<RenderSurfaceBase>();
    RenderSurfaceBase* depth = reader.ReadPointer<RenderSurfaceBase>();
    m_Device->SetActiveDisplay(displayIndex);
    GfxDeviceClient::AdoptBackBuffers(*m_Device, color, depth);
    reader.Publish();
}

void GfxDeviceWorker::RunAsyncResourceUpload(GfxCommandReader& reader)
{
    // The time slice is read first, and the second integer is read within the call as the sole
    // read there.
    const int32_t timeSliceMS = int32_t(reader.ReadU32());
    m_Device->AsyncResourceUpload(timeSliceMS, int32_t(reader.ReadU32()));
    reader.Publish();
}

void GfxDeviceWorker::RunSyncAsyncResourceUpload(GfxCommandReader& reader)
{
    // Both addresses come in one record and the integer follows on its own. The request is passed
    // as a pointer to the client's object, so it has to live until this command has run.
    const GfxCmdPointerPair pair = reader.ReadRecord<GfxCmdPointerPair>();
    const int32_t value = int32_t(reader.ReadU32());
    m_Device->SyncAsyncResourceUpload(PointerAt<AsyncUploadRequest>(pair.first), PointerAt<void>(pair.second), value);
    reader.Publish();
}
