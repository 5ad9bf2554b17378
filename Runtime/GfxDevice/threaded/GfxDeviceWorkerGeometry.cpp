/*
 * Replays queued commands on the real device from the render thread: each Run method takes one
 * command's fields from the reader, in the order they lie in the stream, and passes them to
 * m_Device. Reading moves the stream on, so a method has to consume just what its command holds or
 * the next one starts at the wrong place. Methods that publish do so after the device call, since
 * arrays and records may still be read out of the ring until then. The dynamic-VBO command also
 * keeps state between calls: the chunk in use by the running jobs and a ring of handle pairs.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxThreadSharedRecord.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"

namespace
{
// Function pointers travel as 64-bit values whatever the platform's pointer size; the cast through
// uintptr_t narrows them back. The caller names the type, and nothing checks that the writer
// stored a function of that type.
template<class Function>
Function ReadFunction(GfxCommandReader& reader)
{
    return reinterpret_cast<Function>(uintptr_t(reader.ReadP64()));
}

// The client's reference goes here, after every command written before the release.
template<class Shared>
void ReleaseShared(GfxCommandReader& reader)
{
    // A null pointer is legal in the stream and simply skips the release. The pointer is consumed
    // either way, so the stream stays in step.
    if (Shared* object = reader.ReadPointer<Shared>())
        object->Release();
}
}

// The render thread's side of geometry jobs, dynamic batching, skinning, instanced and indirect draws.

void GfxDeviceWorker::RunEndGeometryJobFrame(GfxCommandReader& reader)
{
    m_Device->EndGeometryJobFrame();
    reader.Publish();
}

// Takes one 32-bit slot number and leaves publishing out, unlike the end of the job frame above.
void GfxDeviceWorker::RunEndGeometryJob(GfxCommandReader& reader)
{
    m_Device->EndGeometryJobSlot(reader.ReadU32());
}

void GfxDeviceWorker::RunScheduleGeometryJobs(GfxCommandReader& reader)
{
    const GfxGeometryJobFunc job = ReadFunction<GfxGeometryJobFunc>(reader);
    const uint32_t count = reader.ReadU32();
    // The instructions follow their count in the stream, and the device gets a pointer to them as
    // the reader returned it, with no copy made here.
    const void* instructions = reader.ReadArray(count * sizeof(GeometryJobInstruction), 8);
    m_Device->ScheduleGeometryJobs(job, static_cast<const GeometryJobInstruction*>(instructions), int32_t(count));
}

// Carries two function pointers, the job first and the completion second. Both are plain 64-bit
// values in the stream, so swapping the two reads would still compile after a matching cast but
// would call the wrong function.
void GfxDeviceWorker::RunScheduleBufferFillJobs(GfxCommandReader& reader)
{
    const GfxGeometryJobFunc job = ReadFunction<GfxGeometryJobFunc>(reader);
    const GfxBufferFillCompletion completion = ReadFunction<GfxBufferFillCompletion>(reader);
    const uint32_t count = reader.ReadU32();
    const void* instructions = reader.ReadArray(count * sizeof(BufferFillJobInstruction), 8);
    m_Device->ScheduleBufferFillJobs(job, completion, static_cast<const BufferFillJobInstruction*>(instructions), int32_t(count));
    reader.Publish();
}

// The record holds the vertex declaration as a 64-bit address and the counts as stream integers,
// hence the casts. The batch stays open on the device until RunEndDynamicBatching;
// RunDynamicBatchMesh adds the meshes in between.
void GfxDeviceWorker::RunBeginDynamicBatching(GfxCommandReader& reader)
{
    const GfxCmdBeginDynamicBatching& batch = reader.ReadRecord<GfxCmdBeginDynamicBatching>();
    m_Device->BeginDynamicBatching(batch.renderFlags, batch.channels, batch.stride, reinterpret_cast<VertexDeclaration*>(uintptr_t(batch.declaration)),
        int32_t(batch.vertexCount), int32_t(batch.indexCount), batch.topology);
}

void GfxDeviceWorker::RunEndDynamicBatching(GfxCommandReader& reader)
{
    m_Device->EndDynamicBatching(reader.ReadU32());
    reader.Publish();
}

void GfxDeviceWorker::RunIncrementSetPassCalls(GfxCommandReader&)
{
    m_Device->IncrementSetPassCalls();
}

// Drops the reference that was held for the queued commands using this mesh data. Its place in the
// stream is what keeps the data alive for them, so it must not be run ahead of earlier commands.
void GfxDeviceWorker::RunReleaseSharedMeshData(GfxCommandReader& reader)
{
    ReleaseShared<SharedMeshData>(reader);
}

void GfxDeviceWorker::RunReleaseSharedTextureData(GfxCommandReader& reader)
{
    ReleaseShared<SharedTextureData>(reader);
}

void GfxDeviceWorker::RunReleaseThreadSharedObject(GfxCommandReader& reader)
{
    ReleaseShared<GfxThreadSharedRecord>(reader);
}

void GfxDeviceWorker::RunInitGPUSkinPoseBuffer(GfxCommandReader& reader)
{
    m_Device->InitGPUSkinPoseBuffer(reader.ReadPointer<GPUSkinPoseBuffer>());
    reader.Publish();
}

void GfxDeviceWorker::RunDeleteGPUSkinPoseBuffer(GfxCommandReader& reader)
{
    m_Device->DeleteGPUSkinPoseBuffer(reader.ReadPointer<GPUSkinPoseBuffer>());
    reader.Publish();
}

void GfxDeviceWorker::RunUpdateSkinPoseBuffer(GfxCommandReader& reader)
{
    // The first pointer is read into a local because C++ leaves the order of evaluating arguments
    // open. With both reads inside the call, the buffer and the matrices could come out swapped;
    // one read left in the argument list is fine.
    GPUSkinPoseBuffer* buffer = reader.ReadPointer<GPUSkinPoseBuffer>();
    m_Device->UpdateSkinPoseBuffer(buffer, reader.ReadPointer<MatrixArrayJobOutput>());
    reader.Publish();
}

void GfxDeviceWorker::RunUpdateComputeSkinPoseBuffer(GfxCommandReader& reader)
{
    GfxBuffer* boneBuffer = reader.ReadPointer<GfxBuffer>();
    m_Device->UpdateComputeSkinPoseBuffer(boneBuffer, reader.ReadPointer<MatrixArrayJobOutput>());
    reader.Publish();
}

void GfxDeviceWorker::RunDrawInstancedBatch(GfxCommandReader& reader)
{
    // A copy: the draw may run long, and nothing it reads may point into the ring.
    const GfxInstancedBatch batch = reader.ReadRecord<GfxCmdDrawInstancedBatch>().batch;
    m_Device->DrawInstancedBatch(batch);
    reader.Publish();
}

// Two of the three fields are read into locals first, so that the single read left in the call is
// sure to come last.
void GfxDeviceWorker::RunDrawNullGeometryIndirect(GfxCommandReader& reader)
{
    const int32_t topology = int32_t(reader.ReadU32());
    const uint32_t arguments = reader.ReadU32();
    m_Device->DrawNullGeometryIndirect(topology, arguments, reader.ReadU32());
    reader.Publish();
}

void GfxDeviceWorker::RunDrawNullGeometryIndexed(GfxCommandReader& reader)
{
    const int32_t topology = int32_t(reader.ReadU32());
    // The index buffer pointer sits between 32-bit fields in the stream, so it has to be read at
    // this point and not grouped with the other arguments.
    GfxBuffer* indexBuffer = reader.ReadPointer<GfxBuffer>();
    const int32_t indexCount = int32_t(reader.ReadU32());
    const int32_t instanceCount = int32_t(reader.ReadU32());
    m_Device->DrawNullGeometryIndexed(topology, indexBuffer, indexCount, instanceCount, int32_t(reader.ReadU32()));
    reader.Publish();
}

void GfxDeviceWorker::RunDrawNullGeometryIndexedIndirect(GfxCommandReader& reader)
{
    const int32_t topology = int32_t(reader.ReadU32());
    GfxBuffer* indexBuffer = reader.ReadPointer<GfxBuffer>();
    const uint32_t arguments = reader.ReadU32();
    m_Device->DrawNullGeometryIndexedIndirect(topology, indexBuffer, arguments, reader.ReadU32());
    reader.Publish();
}

// Starts dynamic-VBO geometry jobs on a chunk handle that the client has already chosen, then
// records how that handle maps to the one the device ended up with. The client goes on using its
// own handle, so later draws depend on this mapping.
void GfxDeviceWorker::RunScheduleDynamicVBOGeometryJobs(GfxCommandReader& reader)
{
    const JobForEachFunction job = ReadFunction<JobForEachFunction>(reader);
    const JobCompletionFunction completion = ReadFunction<JobCompletionFunction>(reader);
    const GfxBufferFillCompletion fenceCallback = ReadFunction<GfxBufferFillCompletion>(reader);
    const int32_t count = int32_t(reader.ReadU32());
    DynamicVBOGeometryJobRecord* records = reader.ReadPointer<DynamicVBOGeometryJobRecord>();
    const int32_t primitive = int32_t(reader.ReadU32());
    const DynamicVBOChunkHandle chunk = reader.ReadRecord<DynamicVBOChunkHandle>();
    // The earlier job's chunk is released before its record is reused.
    m_Device->FinishGeometryJobs();
    // The jobs get the address of the member, not of the local, because the handle must outlive
    // this call. The local keeps the client's value for the pair recorded below, as the device may
    // change the member.
    m_GeometryJobChunk = chunk;
    m_Device->ScheduleDynamicVBOGeometryJobs(job, completion, fenceCallback, records, count, primitive, &m_GeometryJobChunk);
    // The real dynamic geometry may renew the handle (the Metal device's carries render-thread
    // frame words), so the client's draw of it is mapped as a released chunk's is.
    if (count > 0)
        m_ChunkPairs[m_NextChunkPair++ % kChunkPairCount] = ChunkPair{ chunk, m_GeometryJobChunk };
    reader.Publish();
}

void GfxDeviceWorker::RunDynamicBatchMesh(GfxCommandReader& reader)
{
    // Vertex data and indices are in the record as addresses, not as contents, so the memory
    // behind them has to stay valid until this command has run.
    const GfxCmdDynamicBatchMesh& mesh = reader.ReadRecord<GfxCmdDynamicBatchMesh>();
    Matrix4x4f objectToWorld;
    memcpy(objectToWorld.m_Data, mesh.objectToWorld, sizeof(mesh.objectToWorld));
    uint64_t channels = 0;
    uint64_t strides = 0;
    // The packed channels and strides are bytes in the record but 64-bit words to the device.
    // Copying the 8 bytes avoids reading them through a pointer of another type and leaves them in
    // the machine's own byte order.
    memcpy(&channels, mesh.packedChannels, sizeof(channels));
    memcpy(&strides, mesh.packedStrides, sizeof(strides));
    m_Device->DynamicBatchMesh(objectToWorld, reinterpret_cast<const void*>(uintptr_t(mesh.vertexData)), mesh.firstVertex, mesh.vertexCount,
        reinterpret_cast<const uint16_t*>(uintptr_t(mesh.indices)), mesh.indexCount, channels, strides);
    reader.Publish();
}

void GfxDeviceWorker::RunSkinOnGPU(GfxCommandReader& reader)
{
    // The header is copied before the stream array is read, because its streamCount gives the
    // array's length. With 2 streams, the array is 2 * sizeof(VertexStreamSource) bytes.
    const GfxCmdSkinOnGPU skin = reader.ReadRecord<GfxCmdSkinOnGPU>();
    const void* streams = reader.ReadArray(size_t(skin.streamCount) * sizeof(VertexStreamSource), 8);
    m_Device->SkinOnGPU(static_cast<const VertexStreamSource*>(streams), skin.streamCount, reinterpret_cast<GPUSkinPoseBuffer*>(uintptr_t(skin.poseBuffer)),
        reinterpret_cast<GfxBuffer*>(uintptr_t(skin.destination)), skin.vertexCount, skin.bonesPerVertex,
        reinterpret_cast<VertexDeclaration*>(uintptr_t(skin.skinLayout)), skin.channelFlags, skin.lastThisFrame != 0);
    reader.Publish();
}

// Same layout as RunSkinOnGPU: a fixed header, then streamCount vertex streams. The draw's own
// arguments are not in the stream; the header names the buffer that holds them by ID, with an
// offset.
void GfxDeviceWorker::RunDrawBuffersIndirect(GfxCommandReader& reader)
{
    const GfxCmdDrawBuffersIndirect draw = reader.ReadRecord<GfxCmdDrawBuffersIndirect>();
    const void* streams = reader.ReadArray(size_t(draw.streamCount) * sizeof(VertexStreamSource), 8);
    m_Device->DrawBuffersIndirect(reinterpret_cast<GfxBuffer*>(uintptr_t(draw.indexBuffer)), static_cast<const VertexStreamSource*>(streams),
        draw.streamCount, reinterpret_cast<VertexDeclaration*>(uintptr_t(draw.declaration)), draw.topology, draw.argumentsBufferID, draw.argumentsOffset);
    reader.Publish();
}
