/*
 * Geometry calls either go straight to the real device on the caller's thread or are written to a
 * stream for the render thread, as a command id followed by operands in a fixed order that the
 * reader has to match. Arrays are copied into the stream, while single objects travel as addresses
 * and must outlive the command. Publish hands over what has been written, and a command that does
 * not publish waits for a later one. What the caller may use at once, such as job handles, the
 * dynamic chunk id and the world matrix, is settled on the client's side during the call.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"

// Geometry jobs, dynamic batching, GPU skinning, instanced and indirect draws. Jobs, batching
// and skinning go to the render thread whenever there is one, because the real device's job
// slots and dynamic geometry belong to it; without one they reach the real device at once.

namespace
{
// Gives the element count that is safe to write beside an array: a negative count or a null array
// becomes 0. A count of 3 with a null list therefore sends 0 elements, and the count in the stream
// agrees with the bytes that follow it.
uint32_t CountOf(int32_t count, const void* items)
{
    return count > 0 && items != nullptr ? uint32_t(count) : 0;
}
}

// Writes a command whose first operand is one object's address: 4 bytes of id, 4 skipped for
// alignment and 8 of pointer, 16 in all. Pass publish as false when more operands follow, and
// publish after the last of them. The callers have already dealt with the case of no render
// thread.
void GfxDeviceClient::WriteObjectCommand(GfxCommand command, const void* object, bool replayable, bool publish)
{
    // A command that must not run twice, such as a release, makes a recording in progress end
    // without a display list, since each call of the list would repeat it.
    if (!replayable)
        MarkNotRecordable();
    m_Writer.WriteCommand(command);
    m_Writer.WritePointer(object);
    if (publish)
        m_Writer.Publish();
}

// Frees the client's handle first, and that step also filters stale ones: ending the same handle
// twice writes one command. Only the slot index is sent, because the version bits matter just to
// the client's own check. The command is not published here, so it reaches the render thread with
// a later publish.
void GfxDeviceClient::EndGeometryJob(uint32_t handle)
{
    if (!FreeGeometryJobHandle(handle))
        return;
    if (!m_Threaded)
        return m_RealDevice->EndGeometryJobSlot(handle);
    m_Writer.WriteCommand(kGfxCommandEndGeometryJob);
    m_Writer.WriteU32(handle & VersionedIndexAllocator::kIndexMask);
}

void GfxDeviceClient::EndGeometryJobFrame()
{
    // The handles go stale before the frame end is passed on, so a late EndGeometryJob for one of
    // them returns without touching a slot.
    ResetGeometryJobHandles();
    if (!m_Threaded)
        return m_RealDevice->EndGeometryJobFrame();
    WriteCommandAndPublish(kGfxCommandEndGeometryJobFrame);
}

void GfxDeviceClient::ScheduleGeometryJobs(GfxGeometryJobFunc job, const GeometryJobInstruction* instructions, int32_t count)
{
    if (!m_Threaded)
        return m_RealDevice->ScheduleGeometryJobs(job, instructions, count);
    const uint32_t n = CountOf(count, instructions);
    MarkNotRecordable();
    m_Writer.WriteCommand(kGfxCommandScheduleGeometryJobs);
    m_Writer.WriteP64(reinterpret_cast<uintptr_t>(job));
    m_Writer.WriteU32(n);
    // The instructions are copied, so the caller's array may go after this call, but the outputs
    // and buffers they point to must stay until the job has ended. The array is aligned to 8 even
    // when n is 0, and a reader has to skip the same bytes.
    m_Writer.WriteArray(instructions, n * sizeof(GeometryJobInstruction), 8);
    m_Writer.Publish();
}

void GfxDeviceClient::ScheduleBufferFillJobs(GfxGeometryJobFunc job, GfxBufferFillCompletion completion, const BufferFillJobInstruction* instructions, int32_t count)
{
    if (!m_Threaded)
        return m_RealDevice->ScheduleBufferFillJobs(job, completion, instructions, count);
    const uint32_t n = CountOf(count, instructions);
    MarkNotRecordable();
    m_Writer.WriteCommand(kGfxCommandScheduleBufferFillJobs);
    m_Writer.WriteP64(reinterpret_cast<uintptr_t>(job));
    m_Writer.WriteP64(reinterpret_cast<uintptr_t>(completion));
    m_Writer.WriteU32(n);
    m_Writer.WriteArray(instructions, n * sizeof(BufferFillJobInstruction), 8);
    m_Writer.Publish();
}

// Splits the work between two threads: the chunk id is reserved here, so the caller can use the
// handle at once, while the memory is found later on the render thread. The records are sent by
// address, not copied, because the render thread fills in their data pointers; the caller must
// keep them until the job has completed.
void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(JobForEachFunction job, JobCompletionFunction jobCompletion, GfxBufferFillCompletion fenceCallback,
    DynamicVBOGeometryJobRecord* records, int32_t count, int32_t primitive, DynamicVBOChunkHandle* chunk)
{
    if (!m_Threaded)
        return m_RealDevice->ScheduleDynamicVBOGeometryJobs(job, jobCompletion, fenceCallback, records, count, primitive, chunk);
    // Without a chunk the real device only finishes the earlier job, as it would here.
    DynamicVBOChunkHandle sent;
    if (chunk != nullptr)
    {
        // Cleared so that addresses left from an earlier use of the handle are not taken for this
        // chunk's memory. The copy to send is made last, after the id and the device are in place,
        // so both threads hold the same handle.
        chunk->vbPtr = chunk->ibPtr = nullptr;
        if (DynamicVBO* vbo = GetDynamicVBO())
            vbo->ReserveHandle(*chunk);
        chunk->reserved = m_RealDevice;
        sent = *chunk;
    }
    MarkNotRecordable();
    m_Writer.WriteCommand(kGfxCommandScheduleDynamicVBOGeometryJobs);
    m_Writer.WriteP64(reinterpret_cast<uintptr_t>(job));
    m_Writer.WriteP64(reinterpret_cast<uintptr_t>(jobCompletion));
    m_Writer.WriteP64(reinterpret_cast<uintptr_t>(fenceCallback));
    // With no chunk the count is sent as 0 whatever the caller gave, and the default handle below
    // is still written, which keeps the command's layout the same in both cases.
    m_Writer.WriteU32(chunk != nullptr ? CountOf(count, records) : 0);
    m_Writer.WritePointer(records);
    m_Writer.WriteU32(uint32_t(primitive));
    m_Writer.WriteRecord(sent);
    m_Writer.Publish();
}

void GfxDeviceClient::BeginDynamicBatching(uint32_t renderFlags, uint32_t channels, uint32_t stride, VertexDeclaration* declaration,
    int32_t vertexCount, int32_t indexCount, int32_t topology)
{
    if (!m_Threaded)
        return m_RealDevice->BeginDynamicBatching(renderFlags, channels, stride, declaration, vertexCount, indexCount, topology);
    // Remembered for EndDynamicBatching, which changes the client's world matrix only if a batch
    // was begun.
    m_DynamicBatchRecorded = true;
    m_Writer.WriteCommand(kGfxCommandBeginDynamicBatching);
    // The counts are widened through int64_t so that the sign survives: -1 is sent as 64 set bits,
    // not as 4294967295.
    m_Writer.WriteRecord(GfxCmdBeginDynamicBatching{ renderFlags, channels, stride, 0, reinterpret_cast<uintptr_t>(declaration),
        uint64_t(int64_t(vertexCount)), uint64_t(int64_t(indexCount)), topology, 0 });
}

// The matrix is copied into the record, but the vertices and indices go by address, so the caller
// must leave both arrays in place and unchanged until the render thread has performed the command.
void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& objectToWorld, const void* vertexData, int32_t firstVertex, int32_t vertexCount,
    const uint16_t* indices, int32_t indexCount, uint64_t packedChannels, uint64_t packedStrides)
{
    if (!m_Threaded)
        return m_RealDevice->DynamicBatchMesh(objectToWorld, vertexData, firstVertex, vertexCount, indices, indexCount, packedChannels, packedStrides);
    m_Writer.WriteCommand(kGfxCommandDynamicBatchMesh);
    GfxCmdDynamicBatchMesh mesh;
    memcpy(mesh.objectToWorld, objectToWorld.m_Data, sizeof(mesh.objectToWorld));
    mesh.vertexData = reinterpret_cast<uintptr_t>(vertexData);
    mesh.firstVertex = firstVertex;
    mesh.vertexCount = vertexCount;
    mesh.indices = reinterpret_cast<uintptr_t>(indices);
    mesh.indexCount = indexCount;
    memcpy(mesh.packedChannels, &packedChannels, sizeof(packedChannels));
    memcpy(mesh.packedStrides, &packedStrides, sizeof(packedStrides));
    mesh.filler = 0;
    m_Writer.WriteRecord(mesh);
    m_Writer.Publish();
}

void GfxDeviceClient::EndDynamicBatching(uint32_t transformFlags)
{
    BeforeDrawCall();
    // The real device draws an open batch with the identity world matrix and keeps that matrix;
    // the client's copy follows, so that matrix queries and saved matrices stay true.
    if (!m_Threaded)
    {
        m_RealDevice->EndDynamicBatching(transformFlags);
        // The qualified call runs the base class version alone, which updates the client's copy
        // without going through the virtual call. Here the real device has already finished the
        // batch, so its matrix can simply be read back.
        return GfxDevice::SetWorldMatrix(m_RealDevice->GetWorldMatrix());
    }
    // The render thread may not have reached the batch yet, so the result is predicted instead of
    // read. Without a recorded batch the matrix stays as it was.
    if (m_DynamicBatchRecorded)
        GfxDevice::SetWorldMatrix(Matrix4x4f::identity);
    m_DynamicBatchRecorded = false;
    m_Writer.WriteCommand(kGfxCommandEndDynamicBatching);
    m_Writer.WriteU32(transformFlags);
    m_Writer.Publish();
}

// Neither publishes nor refuses a recording, so a recorded increment is counted again by each call
// of the display list.
void GfxDeviceClient::IncrementSetPassCalls()
{
    if (!m_Threaded)
        return m_RealDevice->IncrementSetPassCalls();
    m_Writer.WriteCommand(kGfxCommandIncrementSetPassCalls);
}

// With a render thread a null is dropped here; without one it is passed on to the real device. The
// release is written behind the commands already in the stream, so those that still use the data
// are performed first.
void GfxDeviceClient::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (!m_Threaded)
        return m_RealDevice->ReleaseSharedMeshData(data);
    if (data != nullptr)
        WriteObjectCommand(kGfxCommandReleaseSharedMeshData, data, false, false);
}

void GfxDeviceClient::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (!m_Threaded)
        return m_RealDevice->ReleaseSharedTextureData(data);
    if (data != nullptr)
        WriteObjectCommand(kGfxCommandReleaseSharedTextureData, data, false, false);
}

void GfxDeviceClient::ReleaseThreadSharedObject(GfxThreadSharedRecord* object)
{
    if (!m_Threaded)
        return m_RealDevice->ReleaseThreadSharedObject(object);
    if (object != nullptr)
        WriteObjectCommand(kGfxCommandReleaseThreadSharedObject, object, false, false);
}

// Runs on the caller's thread even when there is a render thread, because the caller needs the
// address at once. The set-up follows separately through InitGPUSkinPoseBuffer. Returns null while
// no real device is set.
GPUSkinPoseBuffer* GfxDeviceClient::AllocGPUSkinPoseBuffer()
{
    return m_RealDevice != nullptr ? m_RealDevice->AllocGPUSkinPoseBuffer() : nullptr;
}

void GfxDeviceClient::InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (!m_Threaded)
        return m_RealDevice->InitGPUSkinPoseBuffer(buffer);
    WriteObjectCommand(kGfxCommandInitGPUSkinPoseBuffer, buffer, true, true);
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (!m_Threaded)
        return m_RealDevice->DeleteGPUSkinPoseBuffer(buffer);
    WriteObjectCommand(kGfxCommandDeleteGPUSkinPoseBuffer, buffer, false, true);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, MatrixArrayJobOutput* pose)
{
    if (!m_Threaded)
        return m_RealDevice->UpdateSkinPoseBuffer(buffer, pose);
    // Left unpublished so that the pose address can be added and the command handed over whole.
    WriteObjectCommand(kGfxCommandUpdateSkinPoseBuffer, buffer, false, false);
    m_Writer.WritePointer(pose);
    m_Writer.Publish();
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource* streams, int32_t streamCount, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination,
    int32_t vertexCount, int32_t bonesPerVertex, VertexDeclaration* skinLayout, uint32_t channelFlags, bool lastThisFrame)
{
    if (!m_Threaded)
        return m_RealDevice->SkinOnGPU(streams, streamCount, poseBuffer, destination, vertexCount, bonesPerVertex, skinLayout, channelFlags, lastThisFrame);
    const uint32_t n = CountOf(streamCount, streams);
    m_Writer.WriteCommand(kGfxCommandSkinOnGPU);
    m_Writer.WriteRecord(GfxCmdSkinOnGPU{ int32_t(n), 0, reinterpret_cast<uintptr_t>(poseBuffer), reinterpret_cast<uintptr_t>(destination),
        vertexCount, bonesPerVertex, reinterpret_cast<uintptr_t>(skinLayout), channelFlags, uint8_t(lastThisFrame), {} });
    m_Writer.WriteArray(streams, n * sizeof(VertexStreamSource), 8);
    m_Writer.Publish();
}

void GfxDeviceClient::UpdateComputeSkinPoseBuffer(GfxBuffer* boneBuffer, MatrixArrayJobOutput* pose)
{
    if (!m_Threaded)
        return m_RealDevice->UpdateComputeSkinPoseBuffer(boneBuffer, pose);
    WriteObjectCommand(kGfxCommandUpdateComputeSkinPoseBuffer, boneBuffer, false, false);
    m_Writer.WritePointer(pose);
    m_Writer.Publish();
}

void GfxDeviceClient::DrawInstancedBatch(const GfxInstancedBatch& batch)
{
    if (!m_Serialize)
    {
        BeforeDrawCall();
        return m_RealDevice->DrawInstancedBatch(batch);
    }
    // Drawn here, as the calls it makes: the batch's queue and entries are the caller's and may be
    // gone before the render thread would reach a command naming them, while the fills' fences,
    // per-draw values and draws travel in the stream.
    GfxDevice::DrawInstancedBatch(batch);
}

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, VertexDeclaration* declaration,
    int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    BeforeDrawCall();
    if (!m_Threaded)
        return m_RealDevice->DrawBuffersIndirect(indexBuffer, streams, streamCount, declaration, topology, argumentsBufferID, argumentsOffset);
    const uint32_t n = CountOf(streamCount, streams);
    m_Writer.WriteCommand(kGfxCommandDrawBuffersIndirect);
    m_Writer.WriteRecord(GfxCmdDrawBuffersIndirect{ reinterpret_cast<uintptr_t>(indexBuffer), int32_t(n), 0, reinterpret_cast<uintptr_t>(declaration),
        topology, argumentsBufferID, argumentsOffset, 0 });
    m_Writer.WriteArray(streams, n * sizeof(VertexStreamSource), 8);
    m_Writer.Publish();
}

void GfxDeviceClient::DrawNullGeometryIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometryIndirect(topology, argumentsBufferID, argumentsOffset);
    m_Writer.WriteCommand(kGfxCommandDrawNullGeometryIndirect);
    m_Writer.WriteU32(uint32_t(topology));
    m_Writer.WriteU32(argumentsBufferID);
    m_Writer.WriteU32(argumentsOffset);
    m_Writer.Publish();
}

void GfxDeviceClient::DrawNullGeometryIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t baseVertex)
{
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometryIndexed(topology, indexBuffer, indexCount, instanceCount, baseVertex);
    m_Writer.WriteCommand(kGfxCommandDrawNullGeometryIndexed);
    m_Writer.WriteU32(uint32_t(topology));
    // The topology is written before the address on purpose: with the 4-byte id it fills the 8
    // bytes up to the pointer's alignment, so the command takes 28 bytes with none skipped.
    m_Writer.WritePointer(indexBuffer);
    m_Writer.WriteU32(uint32_t(indexCount));
    m_Writer.WriteU32(uint32_t(instanceCount));
    // A negative base vertex keeps its bits in the cast: -1 travels as 0xFFFFFFFF and turns back
    // into -1 when read as signed.
    m_Writer.WriteU32(uint32_t(baseVertex));
    m_Writer.Publish();
}

void GfxDeviceClient::DrawNullGeometryIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometryIndexedIndirect(topology, indexBuffer, argumentsBufferID, argumentsOffset);
    m_Writer.WriteCommand(kGfxCommandDrawNullGeometryIndexedIndirect);
    m_Writer.WriteU32(uint32_t(topology));
    m_Writer.WritePointer(indexBuffer);
    m_Writer.WriteU32(argumentsBufferID);
    m_Writer.WriteU32(argumentsOffset);
    m_Writer.Publish();
}
