#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
FastPropertyName PropertyName(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name;
}
}

// The render thread's side of stereo, samplers, constant-buffer maps, immediate mode, statistics and GPU events.
bool GfxDeviceWorker::RunStateCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
        case kGfxCommandPlatformHook:
            device.PlatformHook();
            break;
        case kGfxCommandSetStereoMatrix:
        {
            const int32_t eye = int32_t(reader.ReadU32());
            const int32_t kind = int32_t(reader.ReadU32());
            device.SetStereoMatrix(eye, kind, reader.ReadRecord<Matrix4x4f>());
            break;
        }
        case kGfxCommandUpdateStereoViewProjection:
            device.UpdateStereoViewProjection(int32_t(reader.ReadU32()));
            break;
        case kGfxCommandSetStereoActiveEyes:
            device.SetStereoActiveEyes(int32_t(reader.ReadU32()));
            break;
        case kGfxCommandSaveStereoConstants:
            device.SaveStereoConstants();
            break;
        case kGfxCommandRestoreStereoConstants:
            device.RestoreStereoConstants();
            break;
        case kGfxCommandSetStereoViewport:
        {
            const int32_t eye = int32_t(reader.ReadU32());
            device.SetStereoViewport(eye, reader.ReadRecord<RectInt>());
            break;
        }
        case kGfxCommandSetStereoScissorRects:
            device.SetStereoScissorRects(reader.ReadRecord<GfxCmdStereoScissorRects>().rects);
            break;
        case kGfxCommandSetSamplers:
        {
            const GfxCmdSamplers header = reader.ReadRecord<GfxCmdSamplers>();
            const void* bindings = reader.ReadArray(size_t(header.count) * sizeof(uint64_t), 4);
            device.SetSamplers(int32_t(header.stage), header.count, static_cast<const uint64_t*>(bindings));
            break;
        }
        case kGfxCommandSetShaderPropertiesShared:
        {
            ShaderPropertySheet* properties = reader.ReadPointer<ShaderPropertySheet>();
            device.SetShaderPropertiesShared(properties);
            // The writer's reference; the last one destroys the sheet.
            if (properties != nullptr)
                properties->Release();
            break;
        }
        case kGfxCommandDestroySubProgram:
            device.DestroySubProgram(reader.ReadPointer<Tintrix::SubProgram>());
            reader.Publish();
            break;
        case kGfxCommandRemapConstantBuffers:
        {
            const size_t count = size_t(reader.ReadP64());
            const void* fromKeys = reader.ReadArray(count * sizeof(uint64_t), 8);
            const void* toKeys = reader.ReadArray(count * sizeof(uint64_t), 8);
            const int32_t instanceCount = int32_t(reader.ReadU32());
            device.RemapConstantBuffers(count != 0 ? static_cast<const uint64_t*>(fromKeys) : nullptr,
                count != 0 ? static_cast<const uint64_t*>(toKeys) : nullptr, count, instanceCount);
            break;
        }
        case kGfxCommandScheduleConstantBufferUpdates:
            ScheduleConstantBufferUpdates(reader);
            break;
        case kGfxCommandRegisterStereoConstantBuffer:
        {
            const GfxCmdStereoConstantBuffer& record = reader.ReadRecord<GfxCmdStereoConstantBuffer>();
            device.RegisterStereoConstantBuffer(PropertyName(record.left), PropertyName(record.right), PropertyName(record.shared), size_t(record.size));
            break;
        }
        case kGfxCommandSetDynamicResolutionHint:
            device.SetDynamicResolutionHint(reader.ReadPointer<const GfxDynamicResolutionHint>());
            break;
        case kGfxCommandImmediateVertex:
        {
            const GfxCmdImmediateVector& vertex = reader.ReadRecord<GfxCmdImmediateVector>();
            device.ImmediateVertex(vertex.x, vertex.y, vertex.z);
            reader.Publish();
            break;
        }
        case kGfxCommandImmediateNormal:
        {
            const GfxCmdImmediateVector& normal = reader.ReadRecord<GfxCmdImmediateVector>();
            device.ImmediateNormal(normal.x, normal.y, normal.z);
            break;
        }
        case kGfxCommandImmediateColor:
        {
            const GfxCmdImmediateColor& color = reader.ReadRecord<GfxCmdImmediateColor>();
            device.ImmediateColor(color.r, color.g, color.b, color.a);
            break;
        }
        case kGfxCommandImmediateTexCoordAll:
        {
            const GfxCmdImmediateVector& coordinates = reader.ReadRecord<GfxCmdImmediateVector>();
            device.ImmediateTexCoordAll(coordinates.x, coordinates.y, coordinates.z);
            break;
        }
        case kGfxCommandImmediateTexCoord:
        {
            const GfxCmdImmediateTexCoord& coordinates = reader.ReadRecord<GfxCmdImmediateTexCoord>();
            device.ImmediateTexCoord(coordinates.unit, coordinates.x, coordinates.y, coordinates.z);
            break;
        }
        case kGfxCommandImmediateBegin:
        {
            const GfxCmdImmediateBegin& begin = reader.ReadRecord<GfxCmdImmediateBegin>();
            device.ImmediateBegin(begin.primitive, begin.channels);
            reader.Publish();
            break;
        }
        case kGfxCommandImmediateEnd:
            device.ImmediateEnd();
            reader.Publish();
            break;
        case kGfxCommandResetFrameStats:
            device.ResetFrameStats();
            break;
        case kGfxCommandBeginFrameStats:
            device.BeginFrameStats();
            GfxDeviceClient::ResetStreamWaitTicks(true);
            break;
        case kGfxCommandEndFrameStats:
            device.EndFrameStats();
            // Only the time the render thread worked counts.
            device.GetFrameStats().frameTime += float(double(TicksToNanoseconds(GfxDeviceClient::GetStreamWaitTicks(true))) * -1e-9);
            break;
        case kGfxCommandSaveDrawStats:
            device.SaveDrawStats();
            break;
        case kGfxCommandRestoreDrawStats:
            device.RestoreDrawStats();
            break;
        case kGfxCommandSynchronizeStats:
        {
            device.SynchronizeStats();
            ScopedMutexLock lock(statsMutex);
            statsCopy = device.GetFrameStats();
            break;
        }
        case kGfxCommandSetGlobalDepthBias:
        {
            const float bias = reader.ReadF32();
            const float slopeBias = reader.ReadF32();
            device.SetGlobalDepthBias(bias, slopeBias);
            break;
        }
        case kGfxCommandSetActiveBackBufferEye:
            device.SetActiveBackBufferEye(int32_t(reader.ReadU32()));
            break;
        case kGfxCommandResetBackBufferBinding:
            device.ResetBackBufferBinding(int32_t(reader.ReadU32()));
            break;
        case kGfxCommandSetSinglePassStereo:
            device.SetSinglePassStereo(int32_t(reader.ReadU32()));
            break;
        case kGfxCommandSetStereoEyeForVR:
        {
            const GfxCmdStereoEyeForVR& eyes = reader.ReadRecord<GfxCmdStereoEyeForVR>();
            device.SetStereoEyeForVR(eyes.first, eyes.second);
            reader.Publish();
            break;
        }
        case kGfxCommandSetGPUEventInfo:
            device.SetGPUEventInfo(int32_t(reader.ReadU32()));
            break;
        case kGfxCommandBeginGPUEvent:
        case kGfxCommandEndGPUEvent:
        {
            GfxGPUFenceRecord* record = reader.ReadPointer<GfxGPUFenceRecord>();
            const int32_t value = int32_t(reader.ReadU32());
            if (id == kGfxCommandBeginGPUEvent)
                device.BeginGPUEvent(record, value);
            else
                device.EndGPUEvent(record, value);
            // The writer's reference on the fence pool's node. When it is the last, the node's
            // read-back record is the client's and is deleted here, as its delete command does:
            // the client belongs to the calling thread.
            DeleteClientReadbackData(AsyncGPUReadbackRequest::ReleaseKeepingData(reinterpret_cast<AsyncGPUReadbackRequest*>(record)));
            reader.Publish();
            break;
        }
        default:
            return false;
    }
    return true;
}

void GfxDeviceWorker::ScheduleConstantBufferUpdates(GfxCommandReader& reader)
{
    GfxCmdConstantBufferUpdates header = reader.ReadRecord<GfxCmdConstantBufferUpdates>();
    const size_t count = size_t(header.count);
    void* const* data = static_cast<void* const*>(reader.ReadArray(count * sizeof(void*), 8));
    const uint64_t* keys = static_cast<const uint64_t*>(reader.ReadArray(count * sizeof(uint64_t), 8));
    const size_t* sizes = static_cast<const size_t*>(reader.ReadArray(count * sizeof(size_t), 8));
    // Jobs may still be producing the data.
    if (header.fence.group != nullptr)
        CompleteJobFence(header.fence);
    for (size_t i = 0; i < count; ++i)
    {
        m_Device->SetConstantBufferData(keys[i], data[i], sizes[i]);
        FreeWithLabel(data[i], kMemTempJobAlloc);
    }
}
