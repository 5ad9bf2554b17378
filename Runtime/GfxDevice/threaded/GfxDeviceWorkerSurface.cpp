#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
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
    const void* bytes = reader.ReadBytes(length);
    return length != 0 ? static_cast<const char*>(bytes) : nullptr;
}
}

// The render thread's side of surface options, texture uploads and copies, pixel reads, names, displays and async uploads.
bool GfxDeviceWorker::RunSurfaceCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
        case kGfxCommandSetRenderSurfaceOptionA:
        {
            RenderSurfaceBase* surface = ReadRealSurface(reader);
            device.SetRenderSurfaceOptionA(surface, reader.ReadU8() != 0);
            break;
        }
        case kGfxCommandSetRenderSurfaceOptionB:
        {
            RenderSurfaceBase* surface = ReadRealSurface(reader);
            device.SetRenderSurfaceOptionB(surface, reader.ReadU8() != 0);
            break;
        }
        case kGfxCommandSetRenderSurfaceSamplingA:
        {
            RenderSurfaceBase* surface = ReadRealSurface(reader);
            const int32_t first = int32_t(reader.ReadU32());
            const int32_t second = int32_t(reader.ReadU32());
            const bool flag = reader.ReadU8() != 0;
            device.SetRenderSurfaceSamplingA(surface, first, second, flag, reader.ReadF32());
            break;
        }
        case kGfxCommandSetRenderSurfaceSamplingB:
        {
            RenderSurfaceBase* surface = ReadRealSurface(reader);
            const bool kind = reader.ReadU8() != 0;
            const int32_t first = int32_t(reader.ReadU32());
            const int32_t second = int32_t(reader.ReadU32());
            const bool flag = reader.ReadU8() != 0;
            device.SetRenderSurfaceSamplingB(surface, kind, first, second, flag, reader.ReadF32());
            break;
        }
        case kGfxCommandUpdateDynamicScaleSurface:
        {
            RenderSurfaceBase* surface = ReadRealSurface(reader);
            const float widthScale = reader.ReadF32();
            device.UpdateDynamicScaleSurface(surface, widthScale, reader.ReadF32());
            break;
        }
        case kGfxCommandAliasRenderSurfacePlatform:
        {
            RenderSurfaceBase* real = GfxDeviceClient::PrepareRealSurfaceOf(reader.ReadPointer<RenderSurfaceBase>());
            const TextureID previous{ reader.ReadU32() };
            if (real != nullptr)
                device.AliasRenderSurfacePlatform(real, previous);
            break;
        }
        case kGfxCommandDiscardContents:
        {
            RenderSurfaceBase* surface = reader.ReadPointer<RenderSurfaceBase>();
            device.DiscardContents(GfxDeviceClient::RealSurfaceSlot(surface));
            reader.Publish();
            break;
        }
        case kGfxCommandResolveColorSurface:
        {
            RenderSurfaceBase* source = ReadRealSurface(reader);
            device.ResolveColorSurface(source, ReadRealSurface(reader));
            reader.Publish();
            break;
        }
        case kGfxCommandResolveDepthSurface:
        {
            const GfxCmdPointerPair pair = reader.ReadRecord<GfxCmdPointerPair>();
            device.ResolveDepthSurface(RealSurfaceAt(pair.first), RealSurfaceAt(pair.second));
            reader.Publish();
            break;
        }
        case kGfxCommandSetBackBufferColorDepthSurface:
        {
            RenderSurfaceBase* color = ReadRealSurface(reader);
            device.SetBackBufferColorDepthSurface(color, ReadRealSurface(reader));
            reader.Publish();
            break;
        }
        case kGfxCommandSetRenderSurfaceLoadFlags:
        {
            const GfxCmdSurfaceLoadFlags record = reader.ReadRecord<GfxCmdSurfaceLoadFlags>();
            device.SetRenderSurfaceLoadFlags(RealSurfaceAt(record.surface), record.flags);
            break;
        }
        case kGfxCommandGenerateRenderSurfaceMips:
            device.GenerateRenderSurfaceMips(ReadRealSurface(reader));
            reader.Publish();
            break;
        case kGfxCommandCopyRenderSurfaceDesc:
        {
            RenderSurfaceBase* destination = ReadRealSurface(reader);
            const RenderSurfaceBase* source = ReadRealSurface(reader);
            if (destination != nullptr && source != nullptr)
                device.CopyRenderSurfaceDesc(destination, source);
            reader.Publish();
            break;
        }
        case kGfxCommandRegisterNativeTexture:
        {
            const GfxCmdRegisterNativeTexture record = reader.ReadRecord<GfxCmdRegisterNativeTexture>();
            device.RegisterNativeTexture(record.texture, PointerAt<void>(record.nativeTexture), record.flags);
            reader.Publish();
            break;
        }
        case kGfxCommandUnregisterNativeTexture:
            device.UnregisterNativeTexture(TextureID{ reader.ReadU32() });
            reader.Publish();
            break;
        case kGfxCommandUploadTextureSubData2D:
        {
            const GfxCmdUploadTextureSubData2D upload = reader.ReadRecord<GfxCmdUploadTextureSubData2D>();
            const void* data = reader.ReadPayload(upload.size, false, m_PayloadScratch);
            device.UploadTextureSubData2D(upload.texture, static_cast<const uint8_t*>(data), upload.size, int32_t(upload.mip), int32_t(upload.x),
                int32_t(upload.y), int32_t(upload.width), int32_t(upload.height), int32_t(upload.format));
            reader.ReleasePayload(m_PayloadScratch);
            break;
        }
        case kGfxCommandUploadTextureCube:
        {
            const GfxCmdUploadTextureCube upload = reader.ReadRecord<GfxCmdUploadTextureCube>();
            const void* data = reader.ReadPayload(upload.size, (upload.flags & 1) != 0, m_PayloadScratch);
            device.UploadTextureCube(upload.texture, static_cast<const uint8_t*>(data), upload.size, int32_t(upload.faceDataSize),
                int32_t(upload.faceSize), int32_t(upload.format), int32_t(upload.mipCount), upload.flags);
            reader.ReleasePayload(m_PayloadScratch);
            break;
        }
        case kGfxCommandUploadTexture3D:
        {
            const GfxCmdUploadTexture3D upload = reader.ReadRecord<GfxCmdUploadTexture3D>();
            const void* data = reader.ReadPayload(upload.size, (upload.flags & 1) != 0, m_PayloadScratch);
            device.UploadTexture3D(upload.texture, static_cast<const uint8_t*>(data), upload.size, int32_t(upload.width), int32_t(upload.height),
                int32_t(upload.depth), int32_t(upload.format), int32_t(upload.mipCount), upload.flags);
            reader.ReleasePayload(m_PayloadScratch);
            break;
        }
        case kGfxCommandUploadTexture2DArray:
        {
            const GfxCmdUploadTexture2DArray upload = reader.ReadRecord<GfxCmdUploadTexture2DArray>();
            const size_t size = size_t(upload.elementSize) * upload.elementCount;
            const void* data = reader.ReadPayload(size, (upload.flags & 1) != 0, m_PayloadScratch);
            device.UploadTexture2DArray(upload.texture, static_cast<const uint8_t*>(data), size_t(upload.elementSize), int32_t(upload.width),
                int32_t(upload.height), int32_t(upload.elementCount), int32_t(upload.format), int32_t(upload.mipCount), upload.flags);
            reader.ReleasePayload(m_PayloadScratch);
            break;
        }
        case kGfxCommandUploadTextureCubeArray:
        {
            const GfxCmdUploadTextureCubeArray upload = reader.ReadRecord<GfxCmdUploadTextureCubeArray>();
            const size_t size = size_t(upload.elementSize) * upload.cubeCount * 6;
            const void* data = reader.ReadPayload(size, (upload.flags & 1) != 0, m_PayloadScratch);
            device.UploadTextureCubeArray(upload.texture, static_cast<const uint8_t*>(data), size_t(upload.elementSize), int32_t(upload.width),
                int32_t(upload.cubeCount), int32_t(upload.format), int32_t(upload.mipCount), upload.flags);
            reader.ReleasePayload(m_PayloadScratch);
            break;
        }
        case kGfxCommandAllocateTextureStorage:
        {
            const GfxCmdAllocateTextureStorage record = reader.ReadRecord<GfxCmdAllocateTextureStorage>();
            *PointerAt<uint64_t>(record.result) = device.AllocateTextureStorage(record.texture, int32_t(record.width), int32_t(record.height),
                int32_t(record.format), record.flags);
            reader.Publish();
            commandDone.Signal();
            break;
        }
        case kGfxCommandUploadTextureSubRegion:
        {
            const GfxCmdUploadTextureSubRegion upload = reader.ReadRecord<GfxCmdUploadTextureSubRegion>();
            const void* data = upload.size != 0 ? reader.ReadPayload(upload.size, false, m_PayloadScratch) : nullptr;
            device.UploadTextureSubRegion(upload.texture, int32_t(upload.x), int32_t(upload.y), int32_t(upload.z), static_cast<const uint8_t*>(data),
                upload.size, upload.flags);
            reader.ReleasePayload(m_PayloadScratch);
            break;
        }
        case kGfxCommandCopyTexture:
        {
            const GfxCmdCopyTexture copy = reader.ReadRecord<GfxCmdCopyTexture>();
            device.CopyTexture(copy.source, copy.destination);
            reader.Publish();
            break;
        }
        case kGfxCommandCopyTextureElement:
        {
            const GfxCmdCopyTextureElement c = reader.ReadRecord<GfxCmdCopyTextureElement>();
            device.CopyTextureElement(c.source, c.sourceElement, c.sourceMip, c.sourceMipCount, c.destination, c.destinationElement, c.destinationMip,
                c.destinationMipCount);
            reader.Publish();
            break;
        }
        case kGfxCommandCopyTextureRegion:
        {
            const GfxCmdCopyTextureRegion c = reader.ReadRecord<GfxCmdCopyTextureRegion>();
            device.CopyTextureRegion(c.source, c.sourceElement, c.sourceMip, c.sourceMipCount, c.x, c.y, c.width, c.height, c.destination,
                c.destinationElement, c.destinationMip, c.destinationMipCount, c.destinationX, c.destinationY);
            reader.Publish();
            break;
        }
        case kGfxCommandReadScreenPixels:
        {
            const GfxCmdReadScreenPixels read = reader.ReadRecord<GfxCmdReadScreenPixels>();
            *PointerAt<uint8_t>(read.result) = device.ReadScreenPixels(read.x, read.y, read.width, read.height, PointerAt<uint8_t>(read.destination));
            reader.Publish();
            commandDone.Signal();
            break;
        }
        case kGfxCommandReadPixels:
        {
            const GfxCmdReadPixels read = reader.ReadRecord<GfxCmdReadPixels>();
            *PointerAt<uint8_t>(read.result) = device.ReadPixels(*PointerAt<ImageReference>(read.image), read.x, read.y, read.width, read.height,
                read.destinationX, read.destinationY);
            reader.Publish();
            commandDone.Signal();
            break;
        }
        case kGfxCommandGrabIntoRenderTexture:
        {
            const GfxCmdGrabIntoRenderTexture grab = reader.ReadRecord<GfxCmdGrabIntoRenderTexture>();
            device.GrabIntoRenderTexture(RealSurfaceAt(grab.color), RealSurfaceAt(grab.depth), grab.x, grab.y, grab.width, grab.height);
            reader.Publish();
            break;
        }
        case kGfxCommandSetActiveContext:
        {
            void* context = reader.ReadPointer<void>();
            RenderSurfaceBase* color = reader.ReadPointer<RenderSurfaceBase>();
            RenderSurfaceBase* depth = reader.ReadPointer<RenderSurfaceBase>();
            device.SetActiveContext(context);
            GfxDeviceClient::AdoptBackBuffers(device, color, depth);
            reader.Publish();
            commandDone.Signal();
            break;
        }
        case kGfxCommandSetTextureName:
        {
            const GfxCmdTextureName record = reader.ReadRecord<GfxCmdTextureName>();
            device.SetTextureName(record.texture, ReadName(reader, record.length));
            break;
        }
        case kGfxCommandSetRenderSurfaceName:
        {
            const GfxCmdObjectName record = reader.ReadRecord<GfxCmdObjectName>();
            device.SetRenderSurfaceName(RealSurfaceAt(record.object), ReadName(reader, record.length));
            break;
        }
        case kGfxCommandSetBufferName:
        {
            const GfxCmdObjectName record = reader.ReadRecord<GfxCmdObjectName>();
            device.SetBufferName(PointerAt<GfxBuffer>(record.object), ReadName(reader, record.length));
            break;
        }
        case kGfxCommandSetGpuProgramName:
        {
            const GfxCmdObjectName record = reader.ReadRecord<GfxCmdObjectName>();
            device.SetGpuProgramName(PointerAt<GpuProgram>(record.object), ReadName(reader, record.length));
            break;
        }
        case kGfxCommandSetActiveDisplay:
        {
            const int32_t displayIndex = int32_t(reader.ReadU32());
            RenderSurfaceBase* color = reader.ReadPointer<RenderSurfaceBase>();
            RenderSurfaceBase* depth = reader.ReadPointer<RenderSurfaceBase>();
            device.SetActiveDisplay(displayIndex);
            GfxDeviceClient::AdoptBackBuffers(device, color, depth);
            reader.Publish();
            break;
        }
        case kGfxCommandAsyncResourceUpload:
        {
            const int32_t timeSliceMS = int32_t(reader.ReadU32());
            device.AsyncResourceUpload(timeSliceMS, int32_t(reader.ReadU32()));
            reader.Publish();
            break;
        }
        case kGfxCommandSyncAsyncResourceUpload:
        {
            const GfxCmdPointerPair pair = reader.ReadRecord<GfxCmdPointerPair>();
            const int32_t value = int32_t(reader.ReadU32());
            device.SyncAsyncResourceUpload(PointerAt<AsyncUploadRequest>(pair.first), PointerAt<void>(pair.second), value);
            reader.Publish();
            break;
        }
        default:
            return false;
    }
    return true;
}
