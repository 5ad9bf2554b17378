/*
 * Tests how the client passes geometry work to a real device, by running the same calls directly,
 * through a client without a render thread and through one with it. A logging device turns calls
 * into text, and one table of cases pairs each call with its expected text; the forwarding test
 * and the wire size test both walk that table. Other tests use devices that really fill buffers or
 * record draws and compare the results. Where the stream itself is measured, the render thread is
 * never started, so the written bytes stay put. In threaded runs the render thread must be synced
 * or joined before its results are read.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/GfxDevice/GfxThreadSharedRecord.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/TransformVertices.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Testing/Rendering/CallLogDevice.h"
#include "Runtime/Testing/Rendering/ComputeUploadDevice.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"

namespace
{
template<class... Args>
std::string Format(const char* format, Args... args)
{
    // The returned std::string copies the characters before the temporary from FormatString is
    // destroyed at the end of the statement.
    return FormatString(format, args...).c_str();
}

// Notes each call of the geometry family with its arguments and whether it ran on the thread
// that made the device, and does nothing else; the pose buffer it hands out is its own.
class GeometryCallDevice : public DrawRecordingDevice
{
public:
    struct Call
    {
        std::string text;
        // True when the call ran on the thread that constructed the device, which for a forwarded
        // command should be the case in the direct and pass-through modes but not in the threaded
        // one.
        bool onCreatingThread;
    };

    void EndGeometryJobFrame() override { Note("EndGeometryJobFrame"); }
    void ScheduleGeometryJobs(GfxGeometryJobFunc job, const GeometryJobInstruction* instructions, int32_t count) override
    {
        std::string text = Format("ScheduleGeometryJobs %p %d", reinterpret_cast<void*>(job), count);
        for (int32_t i = 0; i < count; ++i)
        {
            const GeometryJobInstruction& s = instructions[i];
            // The handle is printed in hexadecimal without leading zeros, so 0x03000007 reads
            // 3000007 in the expected text.
            text += Format(" [%x %p %p %u %u %p %u %u]", s.handle, s.output, s.vertexBuffer, s.vertexOffset, s.vertexSize, s.indexBuffer, s.indexOffset, s.indexSize);
        }
        Note(text);
    }
    void ScheduleBufferFillJobs(GfxGeometryJobFunc job, GfxBufferFillCompletion completion, const BufferFillJobInstruction* instructions, int32_t count) override
    {
        std::string text = Format("ScheduleBufferFillJobs %p %p %d", reinterpret_cast<void*>(job), reinterpret_cast<void*>(completion), count);
        for (int32_t i = 0; i < count; ++i)
            text += Format(" [%x %p %p %u]", instructions[i].handle, instructions[i].output, instructions[i].target, instructions[i].size);
        Note(text);
    }
    void BeginDynamicBatching(uint32_t renderFlags, uint32_t channels, uint32_t stride, VertexDeclaration* declaration, int32_t vertexCount,
        int32_t indexCount, int32_t topology) override
    {
        Note(Format("BeginDynamicBatching %x %x %u %p %d %d %d", renderFlags, channels, stride, declaration, vertexCount, indexCount, topology));
    }
    void DynamicBatchMesh(const Matrix4x4f& objectToWorld, const void* vertexData, int32_t firstVertex, int32_t vertexCount, const uint16_t* indices,
        int32_t indexCount, uint64_t packedChannels, uint64_t packedStrides) override
    {
        // Samples the matrix at its first, one middle and its last element, enough to notice a
        // copy that is cut short or shifted. The casts are there because uint64_t need not be
        // unsigned long long, which the format asks for.
        Note(Format("DynamicBatchMesh %g %g %g %p %d %d %p %d %llx %llx", objectToWorld.m_Data[0], objectToWorld.m_Data[7], objectToWorld.m_Data[15],
            vertexData, firstVertex, vertexCount, indices, indexCount, (unsigned long long)packedChannels, (unsigned long long)packedStrides));
    }
    void EndDynamicBatching(uint32_t transformFlags) override { Note(Format("EndDynamicBatching %u", transformFlags)); }
    void IncrementSetPassCalls() override { Note("IncrementSetPassCalls"); }
    // These do release, so that a test can see the reference go.
    void ReleaseSharedMeshData(SharedMeshData* data) override { Note("ReleaseSharedMeshData"); DrawRecordingDevice::ReleaseSharedMeshData(data); }
    void ReleaseSharedTextureData(SharedTextureData* data) override { Note("ReleaseSharedTextureData"); DrawRecordingDevice::ReleaseSharedTextureData(data); }
    void ReleaseThreadSharedObject(GfxThreadSharedRecord* object) override { Note("ReleaseThreadSharedObject"); DrawRecordingDevice::ReleaseThreadSharedObject(object); }
    GPUSkinPoseBuffer* AllocGPUSkinPoseBuffer() override
    {
        Note("AllocGPUSkinPoseBuffer");
        // Hands out the address of a member, so the buffer is valid just as long as this device
        // and must not be freed by whoever receives it.
        return &pose;
    }
    void InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override { Note(Format("InitGPUSkinPoseBuffer %p", buffer)); }
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override { Note(Format("DeleteGPUSkinPoseBuffer %p", buffer)); }
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, MatrixArrayJobOutput* record) override { Note(Format("UpdateSkinPoseBuffer %p %p", buffer, record)); }
    void SkinOnGPU(const VertexStreamSource* streams, int32_t streamCount, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination, int32_t vertexCount,
        int32_t bonesPerVertex, VertexDeclaration* skinLayout, uint32_t channelFlags, bool lastThisFrame) override
    {
        Note(Format("SkinOnGPU%s %p %p %d %d %p %u %d", Streams(streams, streamCount).c_str(), poseBuffer, destination, vertexCount, bonesPerVertex, skinLayout,
            channelFlags, lastThisFrame));
    }
    void UpdateComputeSkinPoseBuffer(GfxBuffer* boneBuffer, MatrixArrayJobOutput* record) override { Note(Format("UpdateComputeSkinPoseBuffer %p %p", boneBuffer, record)); }
    void DrawInstancedBatch(const GfxInstancedBatch& b) override
    {
        Note(Format("DrawInstancedBatch %p %p %p %d %x %p", b.propsLayout, b.queue, b.entries, b.entryCount, b.channels, reinterpret_cast<void*>(b.prepareSubMesh)));
    }
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, VertexDeclaration* declaration, int32_t topology,
        uint32_t argumentsBufferID, uint32_t argumentsOffset) override
    {
        Note(Format("DrawBuffersIndirect %p%s %p %d %u %u", indexBuffer, Streams(streams, streamCount).c_str(), declaration, topology, argumentsBufferID, argumentsOffset));
    }
    void DrawNullGeometryIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset) override
    {
        Note(Format("DrawNullGeometryIndirect %d %u %u", topology, argumentsBufferID, argumentsOffset));
    }
    void DrawNullGeometryIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t baseVertex) override
    {
        Note(Format("DrawNullGeometryIndexed %d %p %d %d %d", topology, indexBuffer, indexCount, instanceCount, baseVertex));
    }
    void DrawNullGeometryIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentsBufferID, uint32_t argumentsOffset) override
    {
        Note(Format("DrawNullGeometryIndexedIndirect %d %p %u %u", topology, indexBuffer, argumentsBufferID, argumentsOffset));
    }

    // Starts with a space and the count, so the result can be put straight after a command name or
    // a pointer: two streams give " 2 address/12 address/20".
    static std::string Streams(const VertexStreamSource* streams, int32_t count)
    {
        std::string text = Format(" %d", count);
        for (int32_t i = 0; i < count; ++i)
            text += Format(" %p/%u", streams[i].buffer, streams[i].stride);
        return text;
    }

    std::vector<Call> calls;
    GPUSkinPoseBuffer pose;

private:
    // Appends without a lock. In threaded mode this runs on the render thread, which is why the
    // tests call End before they read the list.
    void Note(const std::string& text) { calls.push_back({ text, pthread_equal(GetCurrentThreadID(), m_Creator) != 0 }); }

    // Set while the device is being constructed, so it names the test's own thread.
    ThreadId m_Creator = GetCurrentThreadID();
};

// The values also serve as indices into kModeNames and into the per-mode arrays of three in the
// tests, so a new mode needs an entry in each of them.
enum Mode
{
    kDirect,
    kPassThrough,
    kThreaded,
};
const char* const kModeNames[] = { "direct", "pass-through", "threaded" };

// The real device alone, or a client in front of it; a threaded client runs its render thread.
template<class Device>
struct DeviceSetup
{
    // Direct mode leaves the client null, and Current and Sync check for that. Otherwise the real
    // device is set before the render thread starts, so the thread has a device from its first
    // command on.
    explicit DeviceSetup(Mode mode)
    {
        if (mode == kDirect)
            return;
        client = std::make_unique<GfxDeviceClient>(mode == kThreaded);
        client->SetRealDevice(&real);
        if (mode == kThreaded)
            client->GetWorker()->StartThread();
    }
    // The cast gives both branches a common type; without it they would be references to two
    // unrelated classes and the expression would not compile.
    GfxDevice& Current() { return client != nullptr ? static_cast<GfxDevice&>(*client) : real; }
    // Everything written so far has been performed.
    void Sync()
    {
        if (client != nullptr)
            client->FinishRendering();
    }
    // Joins the render thread, after which the real device is the main thread's to read.
    void End() { client.reset(); }

    // Declared before the client so that it is destroyed after it: members go in reverse order,
    // and the client, with its render thread, still needs the device while it shuts down.
    Device real;
    std::unique_ptr<GfxDeviceClient> client;
};

// Fills each output with its own size as the byte value, so a single byte shows both that the job
// ran and which size it was given: a 12-byte range becomes twelve bytes of 12. An output without
// vertices or indices has a null pointer and is skipped.
void FillGeometry(void* data)
{
    GeometryJobOutput& output = *static_cast<GeometryJobOutput*>(data);
    if (output.vertexData != nullptr)
        memset(output.vertexData, int(output.vertexSize), output.vertexSize);
    if (output.indexData != nullptr)
        memset(output.indexData, int(output.indexSize), output.indexSize);
}

// Passed just for its address, which the logging device prints; it is not meant to do anything if
// called.
void IgnoreFence(const JobFence&)
{
}

// Writes each record's index + 1 over its vertices.
void FillRecord(void* data, uint32_t index)
{
    // The index picks the record this call works on. Two vertices of 12 bytes in record 0 give 24
    // bytes of 1, and one such vertex in record 1 gives 12 bytes of 2. Records without memory are
    // left alone.
    DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(data)[index];
    if (record.vertexData != nullptr)
        memset(record.vertexData, int(index + 1), size_t(record.vertexCount) * record.vertexStride);
    if (record.indexData != nullptr)
        memset(record.indexData, 0, size_t(record.indexCount) * record.indexStride);
}

// Atomic because the completion may run on a thread other than the test's. It is shared by the
// whole program, so a test has to set it to 0 before scheduling.
std::atomic<int> s_RecordCompletions{ 0 };
void CountCompletion(void*)
{
    s_RecordCompletions.fetch_add(1);
}

// Fills in just the index count, 6 as for two triangles, which the instanced test then looks for
// in the recorded draw. The mesh arguments are ignored.
bool PrepareQuad(const MeshRenderingData&, int32_t, int32_t, MeshBuffers&, DrawBuffersRange& range)
{
    range.indexCount = 6;
    return true;
}

// What the calls of one case are given: objects the real device would own or the caller keeps,
// used only by address.
struct CallArguments
{
    GfxBuffer buffers[3];
    GeometryJobOutput outputs[2];
    BufferFillJobOutput fillOutput;
    uint8_t vertexBytes[64] = {};
    uint16_t indices[8] = {};
    uint64_t poseStorage[8] = {};
    // Plain bytes stand in for the declaration and the layout. The casts give a pointer of the
    // right type that must not be dereferenced, so these arguments suit devices that merely log or
    // send addresses.
    uint8_t declarationStorage[16] = {};
    uint8_t layoutStorage[16] = {};

    VertexDeclaration* Declaration() { return reinterpret_cast<VertexDeclaration*>(declarationStorage); }
    MatrixArrayJobOutput* PoseRecord() { return reinterpret_cast<MatrixArrayJobOutput*>(poseStorage); }
    // Each buffer gets a stride of its own, 12, 16 and 20 for indices 0, 1 and 2, so a stream
    // whose buffer and stride were mixed up shows in the text.
    VertexStreamSource Stream(int32_t i) const
    {
        VertexStreamSource stream;
        stream.buffer = const_cast<GfxBuffer*>(&buffers[i]);
        stream.stride = uint32_t(12 + 4 * i);
        return stream;
    }
};

// One call and the text the logging device should produce for it. The text is made by a function,
// not stored, because it contains addresses, and the pose buffer's address differs with each
// device.
struct GeometryCase
{
    const char* name;
    std::function<void(GfxDevice&, CallArguments&, GPUSkinPoseBuffer*)> call;
    std::function<std::string(CallArguments&, GPUSkinPoseBuffer*)> expected;
};

// The order matters: the wire size test keeps a second table in the same order and compares the
// names, so a case added here needs a row at the same place there.
std::vector<GeometryCase> MakeGeometryCases()
{
    typedef CallArguments A;
    typedef GPUSkinPoseBuffer P;
    std::vector<GeometryCase> cases;
    cases.push_back({ "EndGeometryJobFrame", [](GfxDevice& d, A&, P*) { d.EndGeometryJobFrame(); }, [](A&, P*) { return std::string("EndGeometryJobFrame"); } });
    cases.push_back({ "ScheduleGeometryJobs",
        [](GfxDevice& d, A& a, P*) {
            // The instructions are locals of the lambda and are gone once it returns. In threaded
            // mode the right text therefore shows that the stream held a copy and did not point
            // back at the caller's array.
            GeometryJobInstruction instructions[2];
            instructions[0] = { 0x03000007u, &a.outputs[0], &a.buffers[0], 16, 48, &a.buffers[1], 6, 12 };
            // The second job has no index buffer, which covers a null pointer and zero sizes
            // travelling inside the array.
            instructions[1] = { 0x01000009u, &a.outputs[1], &a.buffers[2], 4, 8, nullptr, 0, 0 };
            d.ScheduleGeometryJobs(FillGeometry, instructions, 2);
        },
        [](A& a, P*) {
            return Format("ScheduleGeometryJobs %p 2 [3000007 %p %p 16 48 %p 6 12] [1000009 %p %p 4 8 %p 0 0]", reinterpret_cast<void*>(FillGeometry),
                &a.outputs[0], &a.buffers[0], &a.buffers[1], &a.outputs[1], &a.buffers[2], static_cast<void*>(nullptr));
        } });
    cases.push_back({ "ScheduleBufferFillJobs",
        [](GfxDevice& d, A& a, P*) {
            const BufferFillJobInstruction instruction = { 0x0200000Bu, &a.fillOutput, &a.buffers[1], 96 };
            d.ScheduleBufferFillJobs(FillWithOwnSize, IgnoreFence, &instruction, 1);
        },
        [](A& a, P*) {
            return Format("ScheduleBufferFillJobs %p %p 1 [200000b %p %p 96]", reinterpret_cast<void*>(FillWithOwnSize), reinterpret_cast<void*>(IgnoreFence),
                &a.fillOutput, &a.buffers[1]);
        } });
    cases.push_back({ "BeginDynamicBatching",
        [](GfxDevice& d, A& a, P*) { d.BeginDynamicBatching(0x11, 0x7, 36, a.Declaration(), 120, 90, kPrimitiveQuads); },
        [](A& a, P*) { return Format("BeginDynamicBatching 11 7 36 %p 120 90 2", a.Declaration()); } });
    cases.push_back({ "DynamicBatchMesh",
        [](GfxDevice& d, A& a, P*) {
            Matrix4x4f matrix;
            // Sixteen different values, from 0.5 to 15.5. The device prints elements 0, 7 and 15,
            // hence 0.5, 7.5 and 15.5 in the expected text.
            for (int32_t i = 0; i < 16; ++i)
                matrix.m_Data[i] = float(i) + 0.5f;
            // The bytes of the channel word all differ, and so do the two halves of the stride
            // word, so swapped or lost halves would show. The strides print as 2400000018 because
            // leading zeros are dropped.
            d.DynamicBatchMesh(matrix, a.vertexBytes, 3, 40, a.indices, 60, 0x1122334455667788ull, 0x0000002400000018ull);
        },
        [](A& a, P*) { return Format("DynamicBatchMesh 0.5 7.5 15.5 %p 3 40 %p 60 1122334455667788 2400000018", a.vertexBytes, a.indices); } });
    cases.push_back({ "EndDynamicBatching", [](GfxDevice& d, A&, P*) { d.EndDynamicBatching(4); }, [](A&, P*) { return std::string("EndDynamicBatching 4"); } });
    cases.push_back({ "IncrementSetPassCalls", [](GfxDevice& d, A&, P*) { d.IncrementSetPassCalls(); }, [](A&, P*) { return std::string("IncrementSetPassCalls"); } });
    cases.push_back({ "InitGPUSkinPoseBuffer", [](GfxDevice& d, A&, P* p) { d.InitGPUSkinPoseBuffer(p); }, [](A&, P* p) { return Format("InitGPUSkinPoseBuffer %p", p); } });
    cases.push_back({ "DeleteGPUSkinPoseBuffer", [](GfxDevice& d, A&, P* p) { d.DeleteGPUSkinPoseBuffer(p); }, [](A&, P* p) { return Format("DeleteGPUSkinPoseBuffer %p", p); } });
    cases.push_back({ "UpdateSkinPoseBuffer", [](GfxDevice& d, A& a, P* p) { d.UpdateSkinPoseBuffer(p, a.PoseRecord()); },
        [](A& a, P* p) { return Format("UpdateSkinPoseBuffer %p %p", p, a.PoseRecord()); } });
    cases.push_back({ "SkinOnGPU",
        [](GfxDevice& d, A& a, P* p) {
            // Skips the middle buffer, so the strides are 12 and 20 and a reader that assumed
            // consecutive buffers would fail.
            const VertexStreamSource streams[2] = { a.Stream(0), a.Stream(2) };
            d.SkinOnGPU(streams, 2, p, &a.buffers[1], 77, 4, reinterpret_cast<VertexDeclaration*>(a.layoutStorage), 3, true);
        },
        [](A& a, P* p) { return Format("SkinOnGPU 2 %p/12 %p/20 %p %p 77 4 %p 3 1", &a.buffers[0], &a.buffers[2], p, &a.buffers[1], a.layoutStorage); } });
    cases.push_back({ "UpdateComputeSkinPoseBuffer", [](GfxDevice& d, A& a, P*) { d.UpdateComputeSkinPoseBuffer(&a.buffers[2], a.PoseRecord()); },
        [](A& a, P*) { return Format("UpdateComputeSkinPoseBuffer %p %p", &a.buffers[2], a.PoseRecord()); } });
    cases.push_back({ "DrawBuffersIndirect",
        [](GfxDevice& d, A& a, P*) {
            // Given in reverse, strides 16 then 12, to show that the order of the streams is kept.
            const VertexStreamSource streams[2] = { a.Stream(1), a.Stream(0) };
            d.DrawBuffersIndirect(&a.buffers[2], streams, 2, a.Declaration(), kPrimitiveLines, 17, 48);
        },
        [](A& a, P*) { return Format("DrawBuffersIndirect %p 2 %p/16 %p/12 %p 3 17 48", &a.buffers[2], &a.buffers[1], &a.buffers[0], a.Declaration()); } });
    cases.push_back({ "DrawNullGeometryIndirect", [](GfxDevice& d, A&, P*) { d.DrawNullGeometryIndirect(kPrimitiveTriangleStrip, 9, 16); },
        [](A&, P*) { return std::string("DrawNullGeometryIndirect 1 9 16"); } });
    cases.push_back({ "DrawNullGeometryIndexed", [](GfxDevice& d, A& a, P*) { d.DrawNullGeometryIndexed(kPrimitivePoints, &a.buffers[0], 30, 2, 5); },
        [](A& a, P*) { return Format("DrawNullGeometryIndexed 5 %p 30 2 5", &a.buffers[0]); } });
    cases.push_back({ "DrawNullGeometryIndexedIndirect", [](GfxDevice& d, A& a, P*) { d.DrawNullGeometryIndexedIndirect(kPrimitiveTriangles, &a.buffers[1], 21, 64); },
        [](A& a, P*) { return Format("DrawNullGeometryIndexedIndirect 0 %p 21 64", &a.buffers[1]); } });
    return cases;
}
}

TEST(GfxDeviceClientGeometry, EveryCommandReachesTheRealDeviceWithTheCallersArgumentsInEveryMode)
{
    CallArguments arguments;
    for (const GeometryCase& c : MakeGeometryCases())
    {
        for (Mode mode : { kDirect, kPassThrough, kThreaded })
        {
            DeviceSetup<GeometryCallDevice> setup(mode);
            // The pose buffer is the real device's own member, so its address is a new one for
            // each setup, and the expected text below has to be built from the same setup.
            c.call(setup.Current(), arguments, &setup.real.pose);
            setup.Sync();
            setup.End();
            // Exactly one call: the client must neither drop the command nor make extra calls from
            // the family that the device logs.
            ASSERT_EQ(setup.real.calls.size(), 1u) << c.name << " " << kModeNames[mode];
            EXPECT_EQ(setup.real.calls[0].text, c.expected(arguments, &setup.real.pose)) << c.name << " " << kModeNames[mode];
            // Threaded, the call went through the stream to the render thread.
            EXPECT_EQ(setup.real.calls[0].onCreatingThread, mode != kThreaded) << c.name << " " << kModeNames[mode];
        }
    }
}

TEST(GfxDeviceClientGeometry, CommandsTakeTheirWireSizesAndOnlyResourceAndDrawCommandsPublish)
{
    CallArguments arguments;
    GPUSkinPoseBuffer pose;
    // Sizes in bytes, including the id and what alignment skips. For ScheduleGeometryJobs the
    // fixed part is id 4, skipped 4, function 8, count 4 and skipped 4, which makes 24, and each
    // of its two instructions adds 48. UpdateSkinPoseBuffer is id 4, skipped 4 and two pointers of
    // 8, again 24. The last column says whether the command publishes itself or waits for a later
    // one.
    const struct
    {
        const char* name;
        int32_t bytes;
        bool publishes;
    } expected[] = {
        { "EndGeometryJobFrame", 4, true },
        { "ScheduleGeometryJobs", 24 + 2 * 48, true },
        { "ScheduleBufferFillJobs", 32 + 32, true },
        { "BeginDynamicBatching", 8 + 48, false },
        { "DynamicBatchMesh", 8 + 112, true },
        { "EndDynamicBatching", 8, true },
        { "IncrementSetPassCalls", 4, false },
        { "InitGPUSkinPoseBuffer", 16, true },
        { "DeleteGPUSkinPoseBuffer", 16, true },
        { "UpdateSkinPoseBuffer", 24, true },
        { "SkinOnGPU", 8 + 48 + 2 * 16, true },
        { "UpdateComputeSkinPoseBuffer", 24, true },
        { "DrawBuffersIndirect", 8 + 40 + 2 * 16, true },
        { "DrawNullGeometryIndirect", 16, true },
        { "DrawNullGeometryIndexed", 28, true },
        { "DrawNullGeometryIndexedIndirect", 24, true },
    };
    const std::vector<GeometryCase> cases = MakeGeometryCases();
    // Catches a case that was added to one table alone, before the loop indexes both with the same
    // counter.
    ASSERT_EQ(cases.size(), std::size(expected));
    for (size_t i = 0; i < cases.size(); ++i)
    {
        ASSERT_STREQ(cases[i].name, expected[i].name);
        CallLogDevice real;
        // Threaded, but the worker is not started, so nothing reads the stream and the bytes can
        // be counted on this thread.
        GfxDeviceClient client(true, 64 * 1024);
        client.SetRealDevice(&real);
        ThreadedStreamBuffer& stream = *client.GetThreadedStream();
        cases[i].call(client, arguments, &pose);
        // Read before the flush: a total above 0 here can only come from the command's own
        // publish.
        const int32_t published = stream.GetWrittenTotal();
        client.FlushCommands();
        // FlushCommands publishes whatever was waiting, but it also writes its own 4-byte id,
        // which is taken off again. IncrementSetPassCalls thus gives a total of 8 and a size of 4.
        EXPECT_EQ(stream.GetWrittenTotal() - 4, expected[i].bytes) << expected[i].name;
        EXPECT_EQ(published != 0, expected[i].publishes) << expected[i].name;
    }

    CallLogDevice real;
    GfxDeviceClient client(true, 64 * 1024);
    client.SetRealDevice(&real);
    DynamicVBOGeometryJobRecord records[1];
    DynamicVBOChunkHandle chunk;
    // This command publishes itself, so no flush is needed before reading the total. The id, 4
    // skipped bytes and three functions end at 32, the count and its padding at 40, the records'
    // address at 48, the primitive kind at 52 and the next alignment at 56, which leaves 32 bytes
    // for the chunk record.
    client.ScheduleDynamicVBOGeometryJobs(FillRecord, CountCompletion, nullptr, records, 1, kPrimitiveTriangles, &chunk);
    // Three functions, the count, the records, the primitive kind, then the 8-aligned chunk record.
    EXPECT_EQ(client.GetThreadedStream()->GetWrittenTotal(), 88);
}

TEST(GfxDeviceClientGeometry, AnEmptyJobListStillAlignsItsArray)
{
    CallLogDevice real;
    GfxDeviceClient client(true, 64 * 1024);
    client.SetRealDevice(&real);
    // The count of 3 does not match the null list, so the client must send 0 and read nothing
    // through the pointer.
    client.ScheduleGeometryJobs(FillGeometry, nullptr, 3);
    // The id, 4 skipped bytes, the function, the count 0, 4 skipped bytes before the empty array.
    EXPECT_EQ(client.GetThreadedStream()->GetWrittenTotal(), 24);
    GfxCommandReader reader(client.GetThreadedStream());
    EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCommandScheduleGeometryJobs));
    // Reads with the same widths in the same order as the writer. The reader skips the 4 alignment
    // bytes before the function by itself.
    reader.ReadP64();
    EXPECT_EQ(reader.ReadU32(), 0u);
    reader.Publish();
}

TEST(GfxDeviceClientGeometry, AnEndedJobCarriesOnlyItsSlotIndexAndAStaleOneNothing)
{
    CallLogDevice real;
    GfxDeviceClient client(true, 64 * 1024);
    client.SetRealDevice(&real);
    const uint32_t handle = client.AllocateGeometryJobHandle();
    // Makes sure that the handle has version bits at all; otherwise the masked index checked below
    // would equal the handle and prove nothing.
    ASSERT_NE(handle & ~uint32_t(VersionedIndexAllocator::kIndexMask), 0u);
    client.EndGeometryJob(handle);
    // Ends the same handle again. It is stale by now, so no second command may appear in the
    // stream.
    client.EndGeometryJob(handle);
    client.FlushCommands();
    // 8 bytes for the one end command, its id and the slot index, and 4 for the flush, which is
    // needed because EndGeometryJob does not publish. A second end command would have made it 20.
    EXPECT_EQ(client.GetThreadedStream()->GetWrittenTotal(), 8 + 4);
    GfxCommandReader reader(client.GetThreadedStream());
    EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCommandEndGeometryJob));
    EXPECT_EQ(reader.ReadU32(), handle & VersionedIndexAllocator::kIndexMask);
    EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCommandFlushCommands));
    reader.Publish();
}

TEST(GfxDeviceClientGeometry, JobsScheduledThroughTheClientFillTheRealBuffersWhenTheClientsHandleEnds)
{
    // Direct mode is left out because the handles under test are the client's own.
    for (Mode mode : { kPassThrough, kThreaded })
    {
        DeviceSetup<ComputeUploadDevice<CallLogDevice>> setup(mode);
        GfxDeviceClient& client = *setup.client;
        GfxBufferDesc desc;
        desc.size = 64;
        GfxBuffer* vertices = client.CreateBuffer(desc);
        GfxBuffer target;
        GeometryJobOutput output;
        BufferFillJobOutput fillOutput;
        // Twelve bytes at offset 8, so the job should write bytes 8 to 19 of the 64-byte buffer,
        // each with the value 12, and leave byte 7 at 0.
        GeometryJobInstruction instruction = { client.AllocateGeometryJobHandle(), &output, vertices, 8, 12, nullptr, 0, 0 };
        const BufferFillJobInstruction fill = { client.AllocateGeometryJobHandle(), &fillOutput, &target, 24 };
        client.ScheduleGeometryJobs(FillGeometry, &instruction, 1);
        client.ScheduleBufferFillJobs(FillWithOwnSize, nullptr, &fill, 1);

        // Ends only the vertex job. The fill job stays open, which is why no upload is expected
        // yet.
        client.EndGeometryJob(instruction.handle);
        // Needed before the buffer is read: the end command may still be waiting in the stream,
        // and in threaded mode the render thread does the writing.
        setup.Sync();
        const uint8_t* bytes = GfxDeviceNull::GetBufferData(vertices);
        EXPECT_EQ(bytes[7], 0) << kModeNames[mode];
        EXPECT_EQ(bytes[8], 12) << kModeNames[mode];
        EXPECT_EQ(bytes[19], 12) << kModeNames[mode];
        EXPECT_TRUE(setup.real.uploads.empty()) << kModeNames[mode];
        // Stale by now, so it must have no effect; the count of EndBufferWrite lines further down
        // confirms that the write was finished just once.
        client.EndGeometryJob(instruction.handle);

        // The frame's end finishes the fill job's slot and makes the client's handles stale.
        client.EndGeometryJobFrame();
        setup.Sync();
        ASSERT_EQ(setup.real.uploads.size(), 1u) << kModeNames[mode];
        EXPECT_EQ(setup.real.uploads[0].buffer, &target);
        // 24 bytes, each with the value 24, since the job fills its output with the output's size.
        EXPECT_EQ(setup.real.uploads[0].bytes, std::vector<uint8_t>(24, 24));
        // rfind with position 0 is a test for a line that starts with the name, whatever arguments
        // follow it.
        EXPECT_EQ(std::count_if(setup.real.log.begin(), setup.real.log.end(), [](const std::string& line) { return line.rfind("EndBufferWrite", 0) == 0; }), 1)
            << "the stale handle wrote nothing more";
        // Even if a slot is used again after the frame's end, the new handle has to differ from
        // both old ones, or a late end of an old job would finish the new one.
        const uint32_t next = client.AllocateGeometryJobHandle();
        EXPECT_NE(next, instruction.handle);
        EXPECT_NE(next, fill.handle);
        client.DeleteBuffer(vertices);
    }
}

TEST(GfxDeviceClientGeometry, DynamicGeometryJobsShareTheChunkHandleTheClientFillsIn)
{
    for (Mode mode : { kPassThrough, kThreaded })
    {
        DeviceSetup<DrawRecordingDevice> setup(mode);
        GfxDeviceClient& client = *setup.client;
        DynamicVBOGeometryJobRecord records[2];
        // Three vertices of 12 bytes over two records. If the records are laid one after the
        // other, bytes 0 to 23 hold 1 and bytes 24 to 35 hold 2, and the checks at 23, 24 and 35
        // look at both sides of the border and at the end.
        records[0].vertexCount = 2;
        records[0].vertexStride = 12;
        records[1].vertexCount = 1;
        records[1].vertexStride = 12;
        DynamicVBOChunkHandle chunk;
        s_RecordCompletions = 0;
        client.ScheduleDynamicVBOGeometryJobs(FillRecord, CountCompletion, nullptr, records, 2, kPrimitiveTriangles, &chunk);
        if (mode == kThreaded)
        {
            // Memory comes later, on the render thread; the handle is the client's, for this frame.
            EXPECT_EQ(chunk.vbPtr, nullptr);
            EXPECT_EQ(chunk.ibPtr, nullptr);
            EXPECT_NE(chunk.chunkId, uint32_t(DynamicVBOChunkHandle::kInvalidChunk));
            EXPECT_EQ(chunk.frameWord, GetDynamicVBOFrameWord(false));
            // The cast goes through GfxDevice because a void pointer keeps the exact address it
            // was made from, and the base part of an object need not start where the object does.
            EXPECT_EQ(chunk.reserved, static_cast<void*>(static_cast<GfxDevice*>(&setup.real)));
        }
        else
        {
            EXPECT_NE(chunk.vbPtr, nullptr);
        }
        client.EndGeometryJobFrame();
        DrawBuffersRange range;
        range.vertexCount = 3;
        client.GetDynamicVBO()->DrawChunk(chunk, nullptr, &range, 1);
        // Joins the render thread, so the completion count, the records and the recorded draws can
        // be read here without a race.
        setup.End();
        EXPECT_EQ(s_RecordCompletions.load(), 1) << kModeNames[mode];
        // The pointer appears in the caller's own record, which shows that the records were passed
        // by address and not copied.
        EXPECT_NE(records[1].vertexData, nullptr) << kModeNames[mode];
        ASSERT_EQ(setup.real.draws.size(), 1u) << kModeNames[mode];
        const DrawRecordingDevice::Draw& draw = setup.real.draws[0];
        ASSERT_GE(draw.vertices.size(), 36u);
        EXPECT_EQ(draw.vertices[23], 1) << kModeNames[mode];
        EXPECT_EQ(draw.vertices[24], 2) << kModeNames[mode];
        EXPECT_EQ(draw.vertices[35], 2) << kModeNames[mode];
    }
}

TEST(GfxDeviceClientGeometry, ADynamicBatchDrawsTheSameThroughTheClientAsDirectly)
{
    const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTexCoord0);
    const VertexChannelsInfo layout = MakePositionNormalUVLayout();
    const std::vector<TestMeshVertex> vertices = MakeTestVertices(4);
    // Each mesh uses these local indices. In the joined batch the second mesh has them moved up by
    // its first vertex, 4, and so appears as 4, 5, 6 and 7. Both arrays live outside the loop, as
    // the threaded client sends just their addresses.
    const std::vector<uint16_t> strip = { 0, 1, 2, 3 };
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(0, 5, 0));
    std::vector<DrawRecordingDevice::Draw> draws[3];
    uint32_t setPassCalls[3] = {};
    for (Mode mode : { kDirect, kPassThrough, kThreaded })
    {
        DeviceSetup<DrawRecordingDevice> setup(mode);
        GfxDevice& device = setup.Current();
        // A matrix other than the identity, so that the check after the batch can tell whether the
        // world matrix really changed.
        device.SetWorldMatrix(moved);
        // Room for 8 vertices and 12 indices. Two strips of 4 use all the vertices and 10 indices,
        // 4 and 4 plus 2 to join them.
        device.BeginDynamicBatching(0, channels, sizeof(TestMeshVertex), nullptr, 8, 12, kPrimitiveTriangleStrip);
        for (const Matrix4x4f& matrix : { moved, Matrix4x4f::identity })
            device.DynamicBatchMesh(matrix, vertices.data(), 0, 4, strip.data(), 4, PackBatchChannels(layout, channels),
                PackBatchStrides(sizeof(TestMeshVertex), GetBatchVertexStride(layout, channels)));
        device.EndDynamicBatching(0);
        // The batch was drawn with the identity, which the device keeps as its world matrix.
        EXPECT_TRUE(device.GetWorldMatrix().ApproxEqual(Matrix4x4f::identity, 0.0f)) << kModeNames[mode];
        // Does not publish itself, so in threaded mode the count of 1 also shows that the waiting
        // command is still performed when the client is destroyed.
        device.IncrementSetPassCalls();
        setup.End();
        draws[mode] = setup.real.draws;
        setPassCalls[mode] = setup.real.GetFrameStats().setPassCalls;
    }
    // The direct result is checked first, because the other two modes are then compared with it.
    ASSERT_EQ(draws[kDirect].size(), 1u);
    // Two strips joined by two repeated indices.
    EXPECT_EQ(draws[kDirect][0].indices, std::vector<uint32_t>({ 0, 1, 2, 3, 3, 4, 4, 5, 6, 7 }));
    for (Mode mode : { kPassThrough, kThreaded })
    {
        ASSERT_EQ(draws[mode].size(), 1u) << kModeNames[mode];
        EXPECT_EQ(draws[mode][0].indices, draws[kDirect][0].indices) << kModeNames[mode];
        EXPECT_EQ(draws[mode][0].vertices, draws[kDirect][0].vertices) << kModeNames[mode];
        EXPECT_EQ(draws[mode][0].ranges[0].vertexCount, draws[kDirect][0].ranges[0].vertexCount) << kModeNames[mode];
        EXPECT_EQ(setPassCalls[mode], 1u) << kModeNames[mode];
    }
}

TEST(GfxDeviceClientGeometry, AnInstancedBatchIsDrawnAsItsPartsAndOutlivesItsQueueThroughTheClient)
{
    Instancing::PropsLayout layout;
    layout.maxInstances = 500;
    layout.builtinMask = 1u << Instancing::kBuiltinObjectToWorld;
    layout.properties.push_back(Instancing::InstancedProperty { Instancing::GetBuiltinProperty(Instancing::kBuiltinObjectToWorld).nameId, 0,
        Instancing::kBuiltinObjectToWorld, uint8_t(Instancing::kKindMatrix << 4), 16, 0, 64 });
    // The upper half of the key holds 64 * 500 = 32000, the bytes needed for one 64-byte matrix
    // for each of the 500 instances.
    layout.cbKeys.push_back((uint64_t(64 * 500) << 32) | 7u);
    layout.cbLastProperty.push_back(0);
    MeshRenderingData meshData;
    const BatchDrawEntry entries[3] = { { 0, 0 }, { 1, 0 }, { 2, 0 } };
    std::vector<DrawRecordingDevice::Draw> draws[3];
    for (Mode mode : { kDirect, kPassThrough, kThreaded })
    {
        DeviceSetup<DrawRecordingDevice> setup(mode);
        {
            std::vector<RenderNode> nodes(3);
            // All three nodes share one mesh, which is declared outside the loop and so lives
            // longer than the nodes, the queue and the device.
            for (RenderNode& node : nodes)
                node.meshData = &meshData;
            RenderNodeQueue queue(nodes.data(), 3);
            GfxInstancedBatch batch;
            batch.propsLayout = &layout;
            batch.queue = &queue;
            batch.entries = entries;
            batch.entryCount = 3;
            batch.prepareSubMesh = PrepareQuad;
            setup.Current().DrawInstancedBatch(batch);
            queue.SyncDependencies();
        }
        // The nodes and queue are gone before the render thread performs the draw.
        setup.End();
        draws[mode] = setup.real.draws;
    }
    for (Mode mode : { kDirect, kPassThrough, kThreaded })
    {
        // The three entries must end up as one draw of three instances, not as three draws, in
        // direct mode as well.
        ASSERT_EQ(draws[mode].size(), 1u) << kModeNames[mode];
        EXPECT_EQ(draws[mode][0].ranges[0].instanceCount, 3) << kModeNames[mode];
        EXPECT_EQ(draws[mode][0].ranges[0].indexCount, 6) << kModeNames[mode];
    }
}

namespace
{
// Notes the thread its last reference was dropped on.
struct NotedRecord : GfxThreadSharedRecord
{
    // The parameter hides the member of the same name, yet the initialiser sets the member from
    // the parameter. The variable it points to must outlive the record, because the destructor
    // writes to it.
    explicit NotedRecord(ThreadId* destroyedOn) : GfxThreadSharedRecord(kMemTempAlloc), destroyedOn(destroyedOn) {}
    ~NotedRecord() override { *destroyedOn = GetCurrentThreadID(); }
    ThreadId* destroyedOn;
};
}

TEST(GfxDeviceClientGeometry, SharedDataIsReleasedOnTheRenderThreadWithoutTheRealOperation)
{
    for (Mode mode : { kPassThrough, kThreaded })
    {
        DeviceSetup<GeometryCallDevice> setup(mode);
        GfxDeviceClient& client = *setup.client;
        SharedMeshData* mesh = NewObjectWithLabel<SharedMeshData>(kMemGeometry);
        // A second reference, for the mesh here and the texture below, so that both survive the
        // client's release and their counts can be read afterwards. The record gets none, so its
        // release destroys it and notes the thread.
        mesh->AddRef();
        SharedTextureData* texture = NewObjectWithLabel<SharedTextureData>(kMemTempAlloc, kMemTempAlloc);
        texture->Retain();
        ThreadId destroyedOn = {};
        NotedRecord* record = NewObjectWithLabel<NotedRecord>(kMemTempAlloc, &destroyedOn);
        client.ReleaseSharedMeshData(mesh);
        client.ReleaseSharedTextureData(texture);
        client.ReleaseThreadSharedObject(record);
        // A null is dropped by the threaded client but passed on by the pass-through one. That
        // explains the 4 calls expected there, for three objects and the null.
        client.ReleaseThreadSharedObject(nullptr);
        setup.End();
        EXPECT_EQ(mesh->GetRefCount(), 1) << kModeNames[mode];
        EXPECT_EQ(texture->GetRefCount(), 1) << kModeNames[mode];
        // The record must die on the test's thread in pass-through mode and on another one in
        // threaded mode.
        EXPECT_EQ(pthread_equal(destroyedOn, GetCurrentThreadID()) != 0, mode == kPassThrough) << kModeNames[mode];
        // Threaded, the render thread drops the reference itself.
        EXPECT_EQ(setup.real.calls.size(), mode == kPassThrough ? 4u : 0u) << kModeNames[mode];
        // Drops the last references, which the test has kept for itself.
        mesh->Release();
        texture->Release();
    }
}

TEST(GfxDeviceClientGeometry, ARecordingThatReleasesSharedDataIsRefusedAfterReleasingOnce)
{
    DeviceSetup<DrawRecordingDevice> setup(kThreaded);
    GfxDeviceClient& client = *setup.client;
    ThreadId destroyedOn = GetCurrentThreadID();
    NotedRecord* record = NewObjectWithLabel<NotedRecord>(kMemTempAlloc, &destroyedOn);
    // Keeps the record alive through the release inside the recording, so that a count of exactly
    // 1 afterwards shows that it was released once and not twice.
    record->Retain();
    ASSERT_TRUE(client.BeginRecording());
    client.DrawNullGeometryIndexed(kPrimitiveTriangles, nullptr, 6, 1, 0);
    client.ReleaseThreadSharedObject(record);
    ThreadedDisplayList* list = nullptr;
    // The release makes the recording fail and leaves the list null, but the commands written
    // meanwhile are still performed, the draw included.
    EXPECT_FALSE(client.EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    setup.Sync();
    EXPECT_EQ(record->GetRefCount(), 1);
    record->Release();

    // Draws alone are kept, and each call of the list draws again.
    ASSERT_TRUE(client.BeginRecording());
    // Both commands can be replayed, so this recording is accepted.
    client.DrawNullGeometryIndexed(kPrimitiveTriangles, nullptr, 6, 1, 0);
    client.IncrementSetPassCalls();
    ASSERT_TRUE(client.EndRecording(&list));
    ASSERT_NE(list, nullptr);
    client.CallDisplayList(*list);
    // The test gives up its reference as soon as the call is written, possibly before the render
    // thread has reached it.
    list->Release();
    setup.End();
    // One draw from the refused recording, one while the second was recorded and one from calling
    // the list make 3. The increment is absent from the first recording, so it counts 2.
    EXPECT_EQ(setup.real.nullDraws.size(), 3u);
    EXPECT_EQ(setup.real.GetFrameStats().setPassCalls, 2u);
}

TEST(GfxDeviceClientGeometry, PoseBuffersAreMadeByTheRealDeviceAndSetUpOnTheRenderThread)
{
    DeviceSetup<GeometryCallDevice> setup(kThreaded);
    // One call on the client leads to two on the real device: the allocation at once on this
    // thread, as the address has to be returned, and the set-up through the stream.
    EXPECT_EQ(setup.client->CreateGPUSkinPoseBuffer(), &setup.real.pose);
    setup.End();
    // Read after the join. The allocation must come first, since the set-up names the buffer that
    // it returned.
    ASSERT_EQ(setup.real.calls.size(), 2u);
    EXPECT_EQ(setup.real.calls[0].text, "AllocGPUSkinPoseBuffer");
    EXPECT_TRUE(setup.real.calls[0].onCreatingThread);
    EXPECT_EQ(setup.real.calls[1].text, Format("InitGPUSkinPoseBuffer %p", &setup.real.pose));
    EXPECT_FALSE(setup.real.calls[1].onCreatingThread);
}

TEST(GfxDeviceClientGeometry, SyncingPendingJobsNeitherTakesTheRealDeviceNorRefusesARecording)
{
    DeviceSetup<CallLogDevice> setup(kThreaded);
    GfxDeviceClient& client = *setup.client;
    // Taken after the setup, so that acquisitions made while the client and its thread started are
    // not counted against the sync.
    const int acquired = setup.real.acquired.load();
    ASSERT_TRUE(client.BeginRecording());
    client.SyncPendingGfxJobs();
    ThreadedDisplayList* list = nullptr;
    EXPECT_TRUE(client.EndRecording(&list));
    ASSERT_NE(list, nullptr);
    list->Release();
    // The render thread is still running here, so the counter is read with an atomic load and not
    // after a join.
    EXPECT_EQ(setup.real.acquired.load(), acquired);
}
