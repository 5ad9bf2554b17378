/*
 * Runs one fixed script of compute, plugin-event, readback and render-pass calls against a logging
 * device, first directly and then through a GfxDeviceClient with and without a render thread, and
 * expects identical logs. ComputeLogDevice turns calls into text lines, naming objects by small
 * numbers or buffer sizes, because addresses would differ between runs. Other tests leave the
 * render thread unstarted and decode the command stream by hand, or check client-side rules such
 * as batching, refused recordings and the fallback for render passes. In threaded tests the log
 * belongs to the render thread until the client is destroyed or FinishRendering has returned.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedAsyncReadbackData.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Shaders/ComputeKernelParameters.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/CallLogDevice.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

namespace
{
// The arguments go straight into snprintf, so they must match the format, and a std::string has to
// be passed through c_str(). One call yields at most 511 characters and cuts the rest silently,
// which is why long lines are joined from several calls.
template<class... Args>
std::string Text(const char* format, Args... args)
{
    char line[512];
    snprintf(line, sizeof(line), format, args...);
    return line;
}

// Reads the elements as signed 32-bit values whatever their declared type, so callers may pass
// int32_t, uint32_t or TextureID arrays, but nothing of another width. A uint32_t of 0x80000001 is
// printed as -2147483647. A null array gives "[]" even when count is above zero.
std::string Ints(const void* values, int32_t count)
{
    std::string text = "[";
    for (int32_t i = 0; values != nullptr && i < count; ++i)
        text += Text(i == 0 ? "%d" : " %d", static_cast<const int32_t*>(values)[i]);
    return text + "]";
}

// Prints handles as decimal numbers, which suits ComputeLogDevice, whose handles are small
// integers cast to pointers. A null handle prints as 0, so three cleared handles give "[0 0 0]".
std::string Handles(const ComputeBufferHandle* handles, int32_t count)
{
    std::string text = "[";
    for (int32_t i = 0; handles != nullptr && i < count; ++i)
        text += Text(i == 0 ? "%zu" : " %zu", size_t(reinterpret_cast<uintptr_t>(handles[i])));
    return text + "]";
}

// Two lowercase hex digits per byte without separators, so { 1, 2 } gives "0102". Null data and
// zero size both give "-", which keeps an empty field visible in a log line.
std::string ByteText(const void* data, size_t size)
{
    std::string text;
    for (size_t i = 0; data != nullptr && i < size; ++i)
        text += Text("%02x", static_cast<const uint8_t*>(data)[i]);
    return text.empty() ? "-" : text;
}

// The body is empty because the logging device never calls it: its address is compared to tell
// whether the right callback arrived.
void PluginCallback(int32_t, void*) {}
void PluginEventCallback(int32_t) {}

// The real device's readback record: which one it is.
struct CountedReadback : GfxAsyncReadbackData
{
    // Given out by ComputeLogDevice::CreateAsyncReadbackData, starting at 1. Log lines print it in
    // place of the record's address.
    int32_t number = 0;
};

// A logging device that notes every call of the compute family with its arguments. Real objects
// are small numbers in order of creation, so runs that made the same objects log alike.
class ComputeLogDevice : public CallLogDevice
{
public:
    // The overrides up to EndRenderPassImpl share one pattern: build a line that holds no address
    // peculiar to one run, append it through Note, then produce whatever result the caller expects
    // back.
    void SendDeviceEventToPlugins(int32_t type) override { Note(Text("SendDeviceEventToPlugins %d", type)); }
    void UpdateTextureFromPluginCallback(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record) override
    {
        Note("UpdateTextureFromPluginCallback " + Callback(callback) + TextureRecord(*record));
    }
    void UpdateTextureFromPluginEvent(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record) override
    {
        Note("UpdateTextureFromPluginEvent " + Callback(callback) + TextureRecord(*record));
    }
    void ExecutePluginEventAndData(GfxPluginEventAndDataCallback callback, int32_t eventId, void* data, size_t size) override
    {
        // With a size, the bytes are logged, since a threaded client hands over a copy at another
        // address. With size zero the pointer itself is the payload, so its value is logged and
        // the memory behind it is not read.
        Note(Text("ExecutePluginEventAndData %s %d %zu ", Callback(callback).c_str(), eventId, size)
            + (size != 0 ? ByteText(data, size) : Text("%p", data)));
    }
    void ExecutePluginEvent(GfxPluginEventCallback callback, int32_t eventId) override
    {
        Note(Text("ExecutePluginEvent %d %d", callback == &PluginEventCallback, eventId));
    }
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override
    {
        // A buffer is identified by its size, not its pointer, so buffers that must be told apart
        // in a log need different sizes, like the 48 and 16 of the script.
        Note(Text("SetComputeBufferData %llu %zu %zu ", (unsigned long long)buffer->desc.size, size, offset) + ByteText(data, size));
    }
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override
    {
        Note(Text("GetComputeBufferData %llu %zu %zu", (unsigned long long)buffer->desc.size, size, offset));
        // Fills the destination with a pattern derived from the offset, so a test can tell that
        // the result really came back and from where: offset 20 and size 5 give 14 15 16 17 18 in
        // hex.
        for (size_t i = 0; i < size; ++i)
            static_cast<uint8_t*>(destination)[i] = uint8_t(offset + i);
    }
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override
    {
        Note(Text("SetComputeBufferCounterValue %llu %u", (unsigned long long)buffer->desc.size, value));
    }
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override
    {
        Note(Text("CopyComputeBufferCount %llu %llu %u", (unsigned long long)source->desc.size, (unsigned long long)destination->desc.size, offset));
    }
    GfxAsyncReadbackData* CreateAsyncReadbackData() override
    {
        // Allocated under kMemGfxDevice and released under the same label in
        // DeleteAsyncReadbackData. The other readback methods cast back to CountedReadback, so
        // they accept only records made here.
        CountedReadback* data = NewObjectWithLabel<CountedReadback>(kMemGfxDevice);
        data->number = ++m_Readbacks;
        Note(Text("CreateAsyncReadbackData %d", data->number));
        return data;
    }
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override
    {
        Note(Text("DeleteAsyncReadbackData %d", static_cast<CountedReadback*>(data)->number));
        DeleteObjectWithLabel(static_cast<CountedReadback*>(data), kMemGfxDevice);
    }
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequestDesc* r) override
    {
        // The destination is printed as a raw address, so scripts whose logs are compared must
        // pass memory that has the same address in each run.
        Note(Text("RequestAsyncReadback %d %u %p %u %u %u %u %u %u %u %u %u", static_cast<CountedReadback*>(data)->number, r->resourceID, r->destination,
            r->graphicsFormat, r->dimension, r->x, r->y, r->z, r->width, r->height, r->depth, r->mipIndex));
        data->status = GfxAsyncReadbackData::kStatusInFlight;
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override
    {
        Note(Text("UpdateAsyncReadbackData %d %d", static_cast<CountedReadback*>(data)->number, wait));
        // A request finishes only through a waiting update. A polling update leaves the status as
        // it was, which makes the expected status independent of timing.
        if (wait)
            data->status = GfxAsyncReadbackData::kStatusDone;
    }
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override { Note(Text("SetRandomWriteTargetTexture %d %u", index, texture.m_ID)); }
    void SetRandomWriteTargetBuffer(int32_t index, uint32_t id) override { Note(Text("SetRandomWriteTargetBuffer %d %u", index, id)); }
    void ClearRandomWriteTargets() override { Note("ClearRandomWriteTargets"); }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size, const char* name) override
    {
        ++m_Programs;
        Note(Text("CreateComputeProgram %d %s %s", m_Programs, ByteText(code, size).c_str(), name != nullptr ? Text("'%s'", name).c_str() : "null"));
        // The handle is the running number itself cast to a pointer. It must never be
        // dereferenced, only printed or compared.
        return reinterpret_cast<ComputeProgramHandle>(uintptr_t(m_Programs));
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        Note(Text("DestroyComputeProgram %zu", size_t(reinterpret_cast<uintptr_t>(program))));
        // The handle is a reference, so clearing it is visible to the caller.
        program = nullptr;
    }
    void ResolveComputeProgramResources(ComputeProgramHandle& program, ComputeKernelParameters& kernel, ComputeConstantBufferTable& constantBuffers,
        dynamic_array<ComputeParameterDesc>& values, bool update) override
    {
        Note(Text("ResolveComputeProgramResources %zu %d", size_t(reinterpret_cast<uintptr_t>(program)), update));
        // Fixed results in all three outputs let the caller check that each one came back: a group
        // size of 64, two constant buffers and one value with nameId 31. The push_back allocates
        // on whichever thread runs the real device, so the array's allocator must permit that.
        kernel.threadGroupSize[0] = 64;
        constantBuffers.buffers.resize_initialized(2);
        ComputeParameterDesc value = {};
        value.nameId = 31;
        values.push_back(value);
    }
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferHandle* out) override
    {
        Note(Text("CreateComputeConstantBuffers %d ", count) + Ints(sizes, count));
        // Numbering starts at 101, which keeps constant buffers apart from programs, whose numbers
        // start at 1.
        for (int32_t i = 0; i < count; ++i)
            out[i] = reinterpret_cast<ComputeBufferHandle>(uintptr_t(100 + ++m_ConstantBuffers));
    }
    void DestroyComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers) override
    {
        Note(Text("DestroyComputeConstantBuffers %d ", count) + Handles(buffers, count));
        for (int32_t i = 0; i < count; ++i)
            buffers[i] = nullptr;
    }
    void UpdateComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers, uint32_t dirtyMask, const void* data,
        const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints) override
    {
        std::string line = Text("UpdateComputeConstantBuffers %d %s %x ", count, Handles(buffers, count).c_str(), dirtyMask);
        line += Ints(sizes, count) + Ints(offsets, count) + Ints(bindPoints, count);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        // Only buffers whose dirty bit is set have their bytes logged. With mask 0x5 these are
        // buffers 0 and 2, each read from data at its own offset. The shift needs count to be at
        // most 32.
        for (int32_t i = 0; i < count; ++i)
            if ((dirtyMask & (1u << i)) != 0)
                line += " " + ByteText(data != nullptr ? static_cast<const uint8_t*>(data) + offsets[i] : nullptr, sizes[i]);
#pragma GCC diagnostic pop
        Note(line);
    }
    void UpdateComputeResources(const ComputeResourceBindings& b) override
    {
        // Each count is followed by its arrays in a fixed order. An array left null prints as
        // "[]", so a missing array and a filled one cannot log alike.
        Note(Text("UpdateComputeResources %d ", b.textureCount) + Ints(b.textureIDs, b.textureCount) + Ints(b.textureDimensions, b.textureCount)
            + Ints(b.textureUnits, b.textureCount) + Ints(b.samplerUnits, b.textureCount) + Text(" %d ", b.inlineSamplerCount)
            + Ints(b.inlineSamplerValues, b.inlineSamplerCount) + Ints(b.inlineSamplerUnits, b.inlineSamplerCount) + Text(" %d ", b.bufferCount)
            + Handles(b.bufferHandles, b.bufferCount) + Ints(b.bufferUnits, b.bufferCount) + Ints(b.bufferCounterUnits, b.bufferCount)
            + Text(" %d ", b.randomWriteCount) + Handles(b.randomWriteBufferHandles, b.randomWriteCount) + Ints(b.randomWriteTextureIDs, b.randomWriteCount)
            + Ints(b.randomWriteTextureDimensions, b.randomWriteCount) + Ints(b.randomWriteUnits, b.randomWriteCount)
            + Ints(b.randomWriteCounterUnits, b.randomWriteCount));
    }
    void PrepareComputeDispatch(ComputeProgramHandle& program) override { Note(Text("PrepareComputeDispatch %zu", size_t(reinterpret_cast<uintptr_t>(program)))); }
    void DispatchComputeProgram(ComputeProgramHandle& program, uint32_t x, uint32_t y, uint32_t z) override
    {
        Note(Text("DispatchComputeProgram %zu %u %u %u", size_t(reinterpret_cast<uintptr_t>(program)), x, y, z));
    }
    void DispatchComputeProgramIndirect(ComputeProgramHandle& program, uint32_t id, uint32_t offset) override
    {
        Note(Text("DispatchComputeProgramIndirect %zu %u %u", size_t(reinterpret_cast<uintptr_t>(program)), id, offset));
    }
    void BeginRenderPassImpl(const RenderPassSetup& setup) override
    {
        std::string line = Text("BeginRenderPass depth %d", setup.depthAttachment);
        // Surfaces are described by size and flags because their addresses differ between runs.
        // The client and resolve fields show whether a client-side record slipped through
        // untranslated, and one colour channel stands for the whole clear colour.
        for (const RenderPassSetup::Attachment& a : setup.attachments)
            line += Text(" {%dx%d client=%d back=%d resolve=%s %d %d %g %x}", a.surface->width, a.surface->height, a.surface->isClientRecord, a.surface->backBuffer,
                a.surface->resolveSurface == nullptr ? "none" : a.surface->resolveSurface->isClientRecord ? "client" : "real", a.loadAction, a.storeAction,
                a.clearColor.g, a.packedTarget);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        // Subpasses are logged as attachment indices, inputs before colours, followed by the
        // read-only depth flag: inputs 0, colour 2 and read-only depth give "[0][2]1".
        for (const RenderPassSetup::SubPass& subPass : setup.subPasses)
            line += " " + Ints(subPass.inputs.data(), int32_t(subPass.inputs.size())) + Ints(subPass.colors.data(), int32_t(subPass.colors.size()))
                + Text("%d", subPass.readOnlyDepth);
#pragma GCC diagnostic pop
        Note(line);
    }
    void NextSubPassImpl() override { Note(Text("NextSubPass %d", GetCurrentSubPass())); }
    void EndRenderPassImpl() override { Note("EndRenderPass"); }

    // Separate from the log that the base class keeps. With a threaded client the render thread
    // appends here without a lock, so the main thread may read it only once that thread has been
    // joined or has finished its queued work.
    std::vector<std::string> calls;

private:
    static std::string Callback(GfxPluginEventAndDataCallback callback) { return callback == &PluginCallback ? "known" : "other"; }
    static std::string TextureRecord(const GfxTextureUpdateRecord& r)
    {
        return Text(" %p %u %u %u %u %u", r.textureData, r.textureID, r.format, r.width, r.height, r.rowBytes);
    }
    void Note(const std::string& line) { calls.push_back(line); }

    // The three counters are incremented before use, so the first object of a kind is number 1 and
    // a valid program handle is never null.
    int32_t m_Readbacks = 0;
    int32_t m_Programs = 0;
    int32_t m_ConstantBuffers = 0;
};

// Memory whose address both runs of a script share.
uint8_t s_PluginData[4];
// Only the address matters: ComputeLogDevice prints it and writes nothing there.
uint8_t s_ReadbackDestination[64];

// Every operation of the family once or twice, with the checks of what comes back.
void RunComputeScript(GfxDevice& device)
{
    // The order of calls is part of the expectation: the script produces 33 log lines, with
    // BeginRenderPass at index 30. Creating and deleting buffers and surfaces adds no line to
    // calls, so adding or moving a logged call means updating those two numbers in the test that
    // uses them.
    device.SendDeviceEventToPlugins(5);
    GfxTextureUpdateRecord update = { &s_PluginData, 0, 900, 4, 32, 16, 128 };
    device.UpdateTextureFromPluginCallback(&PluginCallback, &update);
    // The same local record is changed between the two calls. The first must still log texture 900
    // when the render thread gets to it late, whereas a client that kept the pointer could log
    // 901.
    update.textureID = 901;
    device.UpdateTextureFromPluginEvent(&PluginCallback, &update);
    // Ten bytes is not a multiple of four, so the commands that follow also show that the reader
    // stays aligned with the writer after an odd-sized payload.
    uint8_t eventBytes[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    device.ExecutePluginEventAndData(&PluginCallback, 9, eventBytes, sizeof(eventBytes));
    // Size zero sends the pointer, so it has to be the static array. A local's address could
    // differ from run to run and make the logs unequal.
    device.ExecutePluginEventAndData(&PluginCallback, 10, s_PluginData, 0);
    device.ExecutePluginEvent(&PluginEventCallback, 3);

    GfxBufferDesc bufferDesc;
    bufferDesc.size = 48;
    GfxBuffer* buffer = device.CreateBuffer(bufferDesc);
    bufferDesc.size = 16;
    GfxBuffer* counter = device.CreateBuffer(bufferDesc);
    const uint8_t bufferBytes[6] = { 9, 8, 7, 6, 5, 4 };
    device.SetComputeBufferData(buffer, bufferBytes, sizeof(bufferBytes), 12);
    uint8_t readBack[5] = {};
    // The bytes are checked on the next line, so the call has to return with them already written,
    // even if another thread produced them. The expected text is the pattern for offset 20, that
    // is 0x14 to 0x18.
    device.GetComputeBufferData(buffer, readBack, sizeof(readBack), 20);
    EXPECT_EQ(ByteText(readBack, sizeof(readBack)), "1415161718");
    device.SetComputeBufferCounterValue(counter, 77);
    device.CopyComputeBufferCount(counter, buffer, 12);

    GfxAsyncReadbackData* readback = device.CreateAsyncReadbackData();
    GfxAsyncReadbackRequestDesc request;
    request.resourceID = 44;
    request.destination = s_ReadbackDestination;
    request.graphicsFormat = 8;
    request.dimension = 1;
    request.x = 1, request.y = 2, request.z = 0;
    request.width = 4, request.height = 3, request.depth = 1;
    request.mipIndex = 2;
    device.RequestAsyncReadback(readback, &request);
    // Through a client this is the status of the client's own record, so the request must mark it
    // in flight at once rather than when the render thread reaches it.
    EXPECT_EQ(readback->status, GfxAsyncReadbackData::kStatusInFlight);
    device.UpdateAsyncReadbackData(readback, false);
    EXPECT_EQ(readback->status, GfxAsyncReadbackData::kStatusInFlight);
    // The waiting form must not return before the status is final, as it is read straight
    // afterwards.
    device.UpdateAsyncReadbackData(readback, true);
    EXPECT_EQ(readback->status, GfxAsyncReadbackData::kStatusDone);
    device.DeleteAsyncReadbackData(readback);

    device.SetRandomWriteTargetTexture(3, TextureID{ 905 });
    device.SetRandomWriteTargetBuffer(5, 17);
    device.ClearRandomWriteTargets();

    const uint8_t code[7] = { 'k', 'e', 'r', 'n', 'e', 'l', '!' };
    ComputeProgramHandle program = device.CreateComputeProgram(code, sizeof(code), "Blur");
    // Covers a program without a name, using just the first three bytes of the code. This handle
    // serves the indirect dispatch later on.
    ComputeProgramHandle unnamed = device.CreateComputeProgram(code, 3, nullptr);
    // ASSERT macros return from the enclosing function on failure, which is why the script has to
    // return void.
    ASSERT_NE(program, nullptr);
    ComputeKernelParameters kernel;
    ComputeConstantBufferTable table;
    // The render thread fills it, so its memory must not come from one thread's temporary allocator.
    dynamic_array<ComputeParameterDesc> values(kMemShader);
    // All three outputs are read right after the call, so a threaded client has to wait here until
    // the render thread has filled them.
    device.ResolveComputeProgramResources(program, kernel, table, values, true);
    EXPECT_EQ(kernel.threadGroupSize[0], 64u);
    EXPECT_EQ(table.buffers.size(), 2u);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].nameId, 31);

    const uint32_t sizes[3] = { 16, 32, 8 };
    ComputeBufferHandle constantBuffers[3] = {};
    device.CreateComputeConstantBuffers(3, sizes, constantBuffers);
    uint8_t constantData[64];
    for (int32_t i = 0; i < 64; ++i)
        constantData[i] = uint8_t(i * 3);
    // The ranges are 0 to 15, 16 to 47 and 48 to 55, all inside the 64 bytes of constantData.
    const uint32_t offsets[3] = { 0, 16, 48 };
    const int32_t bindPoints[3] = { 2, -1, 5 };
    // Mask 0x5 marks buffers 0 and 2 as dirty. The log shows 16 bytes from offset 0 and 8 bytes
    // from offset 48, while buffer 1 appears only in the lists of handles, sizes, offsets and bind
    // points.
    device.UpdateComputeConstantBuffers(3, constantBuffers, 0x5, constantData, sizes, offsets, bindPoints);

    const TextureID textures[2] = { TextureID{ 910 }, TextureID{ 911 } };
    const int32_t dimensions[2] = { 2, 3 };
    const int32_t textureUnits[2] = { 0, 1 };
    const int32_t samplerUnits[2] = { 4, -1 };
    const uint32_t inlineSamplers[1] = { 0x1234 };
    const int32_t inlineUnits[1] = { 7 };
    // Made-up numbers that must reach the device unchanged as 61, 62 and 63. Program and constant
    // buffer handles differ here: a client gives out its own and replaces them with the real ones
    // on the way.
    const ComputeBufferHandle bufferHandles[3] = { reinterpret_cast<ComputeBufferHandle>(uintptr_t(61)), reinterpret_cast<ComputeBufferHandle>(uintptr_t(62)),
        reinterpret_cast<ComputeBufferHandle>(uintptr_t(63)) };
    const int32_t bufferUnits[3] = { 1, 2, 3 };
    const int32_t counterUnits[3] = { -1, 0, -1 };
    const ComputeBufferHandle randomWriteHandles[1] = { reinterpret_cast<ComputeBufferHandle>(uintptr_t(71)) };
    const TextureID randomWriteTextures[1] = { TextureID{ 920 } };
    const int32_t randomWriteDimensions[1] = { 2 };
    // The top bit is set to show that all 32 bits survive the trip. It appears in the log as
    // -2147483647.
    const uint32_t randomWriteUnits[1] = { 0x80000001u };
    const int32_t randomWriteCounters[1] = { 4 };
    const ComputeResourceBindings bindings = { 2, textures, dimensions, textureUnits, samplerUnits, 1, inlineSamplers, inlineUnits, 3, bufferHandles,
        bufferUnits, counterUnits, 1, randomWriteHandles, randomWriteTextures, randomWriteDimensions, randomWriteUnits, randomWriteCounters };
    device.PrepareComputeDispatch(program);
    device.UpdateComputeResources(bindings);
    device.DispatchComputeProgram(program, 4, 5, 6);
    device.DispatchComputeProgramIndirect(unnamed, 12, 16);

    device.DestroyComputeConstantBuffers(3, constantBuffers);
    // Destroying must clear the caller's handles as well, in the direct run and through a client
    // alike.
    EXPECT_EQ(Handles(constantBuffers, 3), "[0 0 0]");
    device.DestroyComputeProgram(program);
    device.DestroyComputeProgram(unnamed);
    EXPECT_EQ(program, nullptr);

    RenderSurfaceBase* color = device.CreateRenderColorSurface(TextureID{ 930 }, 64, 32, 1, 1, 2, 8, 0);
    RenderSurfaceBase* resolved = device.CreateRenderColorSurface(TextureID{ 931 }, 64, 32, 1, 1, 2, 8, 0);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(TextureID{ 932 }, 64, 32, 1, 1, 2, 2, 0);
    // The link is made between the surfaces the device returned. Behind a client these are client
    // records, so both the attachment and its resolve surface have to be translated before the
    // real device sees them.
    color->resolveSurface = resolved;
    RenderPassSetup pass;
    pass.attachments.resize_initialized(3);
    pass.attachments[0].surface = color;
    pass.attachments[0].loadAction = kGfxLoadActionClear;
    pass.attachments[0].clearColor = ColorRGBAf(0.0f, 0.5f, 0.0f, 1.0f);
    pass.attachments[1].surface = depth;
    pass.attachments[1].storeAction = kGfxStoreActionDontCare;
    pass.attachments[2].surface = resolved;
    pass.attachments[2].packedTarget = 0x00300002u;
    pass.depthAttachment = 1;
    pass.subPasses.resize_initialized(2);
    // Subpass entries are indices into attachments: the first subpass draws to attachment 0, the
    // second reads it as an input and draws to attachment 2. Attachment 1 is the depth surface in
    // both.
    pass.subPasses[0].colors.push_back(0);
    pass.subPasses[1].inputs.push_back(0);
    pass.subPasses[1].colors.push_back(2);
    pass.subPasses[1].readOnlyDepth = true;
    device.BeginRenderPass(pass);
    device.NextSubPass();
    device.EndRenderPass();
    // The surfaces may go only after EndRenderPass, since the pass refers to them until then.
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(resolved);
    device.DestroyRenderSurface(depth);

    device.DeleteBuffer(buffer);
    device.DeleteBuffer(counter);
    device.FinishRendering();
}

// The capabilities that route the family's native forms to the real device.
struct NativeComputeCaps
{
    NativeComputeCaps(bool nativeRenderPasses = true)
    {
        // The member saved is constructed before this body runs, so it is already in place when
        // the capabilities change. Declare this object ahead of the client, so that it is
        // destroyed after it.
        GetGraphicsCaps().hasNativeRenderPasses = nativeRenderPasses;
        GetGraphicsCaps().maxRandomWriteTargets = 8;
    }
    ScopedCaps saved;
};

// A client in front of its own logging device; threaded ones start their render thread.
struct ComputeClientFixture
{
    explicit ComputeClientFixture(bool threaded, bool startThread = true) : client(std::make_unique<GfxDeviceClient>(threaded))
    {
        // The real device is set before the thread starts, so the render thread never runs without
        // one. With startThread false the commands stay in the stream, and the test can be its
        // sole reader.
        client->SetRealDevice(&real);
        if (threaded && startThread)
            client->GetWorker()->StartThread();
    }
    // Joins the render thread, after which the logs are the main thread's to read.
    void End() { client.reset(); }

    // Declared before client so that it is destroyed after it: the client keeps a pointer to this
    // device, and its render thread may use it until joined.
    ComputeLogDevice real;
    std::unique_ptr<GfxDeviceClient> client;
};
}

TEST(GfxDeviceClientCompute, FamilyCallsReachTheRealDeviceAlikeDirectPassedThroughAndThreaded)
{
    NativeComputeCaps caps;
    ComputeLogDevice direct;
    RunComputeScript(direct);
    // Stops the test here if the count is off, because index 30 is read next.
    ASSERT_EQ(direct.calls.size(), 33u);
    // Attachments reach the device as real records; the resolved one resolves into a real record.
    const std::string& pass = direct.calls[30];
    // rfind with position 0 can match only at the start, so comparing its result with 0 means
    // "begins with".
    EXPECT_EQ(pass.rfind("BeginRenderPass depth 1 {64x32 client=0 back=0 resolve=real", 0), 0u) << pass;
    EXPECT_EQ(pass.find("client=1"), std::string::npos) << pass;

    // The unthreaded client passes calls straight on and the threaded one queues them. Both must
    // give the log of the direct run, line for line.
    for (bool threaded : { false, true })
    {
        ComputeClientFixture fixture(threaded);
        RunComputeScript(*fixture.client);
        fixture.End();
        EXPECT_EQ(fixture.real.calls, direct.calls) << "threaded " << threaded;
    }
}

TEST(GfxDeviceClientCompute, PluginEventDataTravelsAsACopyWithASizeAndAsThePointerWithout)
{
    // Without a render thread nothing else consumes the stream, so the commands can be decoded
    // here exactly as they were written.
    ComputeClientFixture fixture(true, false);
    GfxDeviceClient& client = *fixture.client;
    ThreadedStreamBuffer& stream = *client.GetThreadedStream();
    uint8_t bytes[5] = { 1, 2, 3, 4, 5 };
    client.ExecutePluginEventAndData(&PluginCallback, 4, bytes, sizeof(bytes));
    client.ExecutePluginEventAndData(&PluginCallback, 6, bytes, 0);
    GfxCommandReader reader(&stream);
    const struct { uint32_t eventId; uint64_t size; } cases[] = { { 4, 5 }, { 6, 0 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCommandExecutePluginEventAndData));
        EXPECT_EQ(reader.ReadP64(), uint64_t(reinterpret_cast<uintptr_t>(&PluginCallback)));
        EXPECT_EQ(reader.ReadU32(), c.eventId);
        // The size decides what follows, raw bytes or a pointer. A wrong value would misplace all
        // later reads, so the test stops instead of going on.
        ASSERT_EQ(reader.ReadP64(), c.size);
        const std::string data = c.size != 0 ? ByteText(reader.ReadBytes(c.size), c.size) : Text("%p", reader.ReadPointer<void>());
        EXPECT_EQ(data, c.size != 0 ? std::string("0102030405") : Text("%p", static_cast<void*>(bytes)));
    }
    reader.Publish();
    // Equal totals after publishing the read position show that the two commands held nothing
    // beyond the fields read above.
    EXPECT_EQ(stream.GetConsumedTotal(), stream.GetWrittenTotal());
}

TEST(GfxDeviceClientCompute, ProgramNamesTravelWithTheirNulAndNoNameAsLengthZero)
{
    ComputeClientFixture fixture(true, false);
    GfxDeviceClient& client = *fixture.client;
    ThreadedStreamBuffer& stream = *client.GetThreadedStream();
    const uint8_t code[6] = { 'a', 'b', 'c', 'd', 'e', 'f' };
    // The call returns although no thread runs the command: the handle is the address of a cell
    // the client allocated, and the command carries that address.
    ComputeProgramHandle named = client.CreateComputeProgram(code, sizeof(code), "Sum");
    ComputeProgramHandle unnamed = client.CreateComputeProgram(code, 2, nullptr);
    GfxCommandReader reader(&stream);
    // The name length counts the terminating zero, so "Sum" gives 4. Length 0 stands for no name,
    // which keeps it distinct from an empty name, whose length would be 1.
    const struct { ComputeProgramHandle cell; uint64_t nameLength; const char* name; uint64_t codeSize; } cases[] = {
        { named, 4, "Sum", 6 }, { unnamed, 0, nullptr, 2 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCommandCreateComputeProgram));
        const GfxCmdCreateComputeProgram header = reader.ReadRecord<GfxCmdCreateComputeProgram>();
        EXPECT_EQ(header.cell, uint64_t(reinterpret_cast<uintptr_t>(c.cell)));
        ASSERT_EQ(header.nameLength, c.nameLength);
        ASSERT_EQ(header.codeSize, c.codeSize);
        // The name bytes come before the code. For length 0 there are none, and the code follows
        // the header directly.
        if (c.name != nullptr)
        {
            EXPECT_STREQ(static_cast<const char*>(reader.ReadBytes(header.nameLength)), c.name);
        }
        EXPECT_EQ(ByteText(reader.ReadBytes(header.codeSize), header.codeSize), ByteText(code, c.codeSize));
    }
    reader.Publish();
    // Nothing ran the commands: the cells are the test's to free.
    DeleteObjectWithLabel(static_cast<GfxDeviceClient::ComputeProgramCell*>(named), kMemGfxThread);
    DeleteObjectWithLabel(static_cast<GfxDeviceClient::ComputeProgramCell*>(unnamed), kMemGfxThread);
}

TEST(GfxDeviceClientCompute, StateCommandsWaitForTheNextPublicationAndNullProgramsWriteNothing)
{
    ComputeClientFixture fixture(true, false);
    GfxDeviceClient& client = *fixture.client;
    ThreadedStreamBuffer& stream = *client.GetThreadedStream();
    ComputeProgramHandle none = nullptr;
    ComputeKernelParameters kernel;
    ComputeConstantBufferTable table;
    dynamic_array<ComputeParameterDesc> values(kMemTempAlloc);
    // Each of these five calls must return without writing. Resolving would otherwise wait for an
    // answer that no thread is there to give.
    client.PrepareComputeDispatch(none);
    client.DispatchComputeProgram(none, 1, 1, 1);
    client.DispatchComputeProgramIndirect(none, 1, 0);
    client.ResolveComputeProgramResources(none, kernel, table, values, false);
    client.DestroyComputeProgram(none);
    client.FlushCommands();
    // The flush is a single 32-bit command word, hence 4 bytes. Anything written for the null
    // programs would raise the total.
    EXPECT_EQ(stream.GetWrittenTotal(), 4);   // the flush alone

    // A cell on the stack is enough because no render thread will follow the handle.
    GfxDeviceClient::ComputeProgramCell cell;
    ComputeProgramHandle program = &cell;
    // An invented address: the calls below may store it in their commands but must not look behind
    // it.
    GfxBuffer* buffer = reinterpret_cast<GfxBuffer*>(uintptr_t(0x40));
    client.SetRandomWriteTargetTexture(1, TextureID{ 3 });
    client.SetRandomWriteTargetBuffer(2, 4);
    client.ClearRandomWriteTargets();
    client.SetComputeBufferCounterValue(buffer, 5);
    client.CopyComputeBufferCount(buffer, buffer, 8);
    client.PrepareComputeDispatch(program);
    client.UpdateComputeResources(ComputeResourceBindings{});
    // The total still shows just the flush, because state commands are gathered but not yet
    // published. The dispatch that follows publishes them together with itself.
    EXPECT_EQ(stream.GetWrittenTotal(), 4);
    client.DispatchComputeProgram(program, 2, 2, 2);
    EXPECT_GT(stream.GetWrittenTotal(), 4);
}

TEST(GfxDeviceClientCompute, ReadbackProxyTakesOnlyReportsOfItsLatestRequest)
{
    ThreadedAsyncReadbackData proxy;
    // A proxy without a real record has nothing to report, so refreshing it yields the failed
    // status.
    proxy.Refresh();
    EXPECT_EQ(proxy.status, GfxAsyncReadbackData::kStatusFailed);

    GfxAsyncReadbackData real;
    proxy.realData = &real;
    proxy.requestNumber = 2;
    // The real record is already done while the proxy is in flight, so the request number alone
    // decides whether the proxy takes over the status. Report 1 belongs to an earlier request and
    // is ignored, report 2 matches and is taken.
    real.status = GfxAsyncReadbackData::kStatusDone;
    proxy.status = GfxAsyncReadbackData::kStatusInFlight;
    proxy.Report(1);
    proxy.Refresh();
    EXPECT_EQ(proxy.status, GfxAsyncReadbackData::kStatusInFlight);
    proxy.Report(2);
    proxy.Refresh();
    EXPECT_EQ(proxy.status, GfxAsyncReadbackData::kStatusDone);
}

TEST(GfxDeviceClientCompute, ReadbackUpdatesWriteNothingUnlessInFlight)
{
    ComputeClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    GfxAsyncReadbackData* readback = client.CreateAsyncReadbackData();
    EXPECT_EQ(readback->status, GfxAsyncReadbackData::kStatusFailed);
    client.UpdateAsyncReadbackData(readback, true);   // never requested: returns at once
    // Left at its defaults, which the log shows as zeros and a null destination.
    GfxAsyncReadbackRequestDesc request;
    client.RequestAsyncReadback(readback, &request);
    client.UpdateAsyncReadbackData(readback, true);
    EXPECT_EQ(readback->status, GfxAsyncReadbackData::kStatusDone);
    // The request is already done, so neither this polling update nor the waiting one after it may
    // reach the device. The expected log therefore holds a single update line.
    client.UpdateAsyncReadbackData(readback, false);
    client.UpdateAsyncReadbackData(readback, true);
    client.DeleteAsyncReadbackData(readback);
    fixture.End();
    // "(nil)" is how glibc prints a null pointer with %p, so this text depends on the C library.
    const std::vector<std::string> expected = { "CreateAsyncReadbackData 1", "RequestAsyncReadback 1 0 (nil) 0 0 0 0 0 0 0 0 0", "UpdateAsyncReadbackData 1 1",
        "DeleteAsyncReadbackData 1" };
    EXPECT_EQ(fixture.real.calls, expected);
}

TEST(GfxDeviceClientCompute, RecordingsThatUploadComputeDataOrMakeProgramsAreRefusedButPerformed)
{
    const uint8_t code[4] = { 1, 2, 3, 4 };
    GfxBufferDesc desc;
    desc.size = 8;
    for (bool threaded : { false, true })
    {
        ComputeClientFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        GfxBuffer* buffer = client.CreateBuffer(desc);
        // A null performed marks the case whose recording is kept. The others must lose the
        // recording, yet their call must still reach the device with the text given. The lambdas
        // capture nothing, which lets them convert to plain function pointers.
        const struct { const char* name; void (*record)(GfxDeviceClient&, GfxBuffer*, const uint8_t*); const char* performed; } cases[] = {
            { "program", [](GfxDeviceClient& c, GfxBuffer*, const uint8_t* bytes) { ComputeProgramHandle p = c.CreateComputeProgram(bytes, 4, "K"); c.DestroyComputeProgram(p); },
                "CreateComputeProgram 1 01020304 'K'" },
            { "buffer data", [](GfxDeviceClient& c, GfxBuffer* b, const uint8_t* bytes) { c.SetComputeBufferData(b, bytes, 4, 2); }, "SetComputeBufferData 8 4 2 01020304" },
            { "buffer read", [](GfxDeviceClient& c, GfxBuffer* b, const uint8_t*) { uint8_t out[2]; c.GetComputeBufferData(b, out, 2, 0); }, "GetComputeBufferData 8 2 0" },
            { "random-write target", [](GfxDeviceClient& c, GfxBuffer*, const uint8_t*) { c.SetRandomWriteTargetBuffer(0, 9); }, nullptr },
        };
        for (const auto& c : cases)
        {
            // Cleared per case so that calls[0] is that case's own first call. This is sound
            // because the previous round ended with FinishRendering.
            fixture.real.calls.clear();
            ASSERT_TRUE(client.BeginRecording());
            c.record(client, buffer, code);
            ThreadedDisplayList* list = nullptr;
            const bool kept = client.EndRecording(&list);
            // The log is read below while the render thread is still alive, so the queued work has
            // to be finished first.
            client.FinishRendering();
            EXPECT_EQ(kept, c.performed == nullptr) << c.name << " threaded " << threaded;
            EXPECT_EQ(list != nullptr, kept) << c.name;
            // A kept list is handed over with a reference that the caller must release.
            if (list != nullptr)
                list->Release();
            // Holds for the kept case too: a call made while recording is also performed, not
            // merely stored.
            ASSERT_FALSE(fixture.real.calls.empty()) << c.name;
            if (c.performed != nullptr)
            {
                EXPECT_EQ(fixture.real.calls[0], c.performed) << c.name << " threaded " << threaded;
            }
        }
        client.DeleteBuffer(buffer);
    }
}

TEST(GfxDeviceClientCompute, WithoutNativeRenderPassesSubpassesAreBoundAsRenderTargets)
{
    NativeComputeCaps caps(false);
    ComputeClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    RenderSurfaceBase* color = client.CreateRenderColorSurface(TextureID{ 940 }, 16, 16, 1, 1, 2, 8, 0);
    RenderSurfaceBase* other = client.CreateRenderColorSurface(TextureID{ 941 }, 16, 16, 1, 1, 2, 8, 0);
    RenderPassSetup pass;
    pass.attachments.resize_initialized(2);
    pass.attachments[0].surface = color;
    pass.attachments[1].surface = other;
    pass.subPasses.resize_initialized(2);
    pass.subPasses[0].colors.push_back(0);
    pass.subPasses[1].colors.push_back(1);
    pass.subPasses[1].colors.push_back(0);
    client.BeginRenderPass(pass);
    // Asked right after the call, without waiting for the render thread, so the client must track
    // its bound targets itself.
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), color);
    client.NextSubPass();
    EXPECT_EQ(client.GetActiveRenderTargetCount(), 2);
    client.EndRenderPass();
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(other);
    fixture.End();
    // None of the native pass hooks may be reached. The bindings appear in the base class's log
    // instead, which is searched below.
    EXPECT_TRUE(fixture.real.calls.empty());
    int32_t bindings = 0;
    for (const std::string& line : fixture.real.log)
        bindings += line.rfind("SetRenderTargets", 0) == 0;
    // One binding for each of the two subpasses: ending the pass must not add a third.
    EXPECT_EQ(bindings, 2);
}

TEST(GfxDeviceClientCompute, RandomWriteTargetsAreAnsweredOnTheClientWhenTheCapabilitiesHaveThem)
{
    ScopedCaps saved;
    ComputeClientFixture fixture(false);
    GfxDeviceClient& client = *fixture.client;
    // The client's state carries over from case to case, so the order matters: the clear in the
    // second case makes the third start without targets. There, a limit of 0 means that setting a
    // target must not count.
    const struct { int32_t maxTargets; bool set; bool expected; } cases[] = {
        { 8, true, true }, { 8, false, false }, { 0, true, false },
    };
    for (const auto& c : cases)
    {
        GetGraphicsCaps().maxRandomWriteTargets = c.maxTargets;
        client.SetRandomWriteTargetTexture(0, TextureID{ 12 });
        if (!c.set)
            client.ClearRandomWriteTargets();
        EXPECT_EQ(client.HasRandomWriteTargets(), c.expected) << c.maxTargets << " " << c.set;
    }
}

TEST(GfxDeviceClientCompute, PassedThroughConstantBuffersGoInBatchesOfSixteen)
{
    ComputeClientFixture fixture(false);
    GfxDeviceClient& client = *fixture.client;
    uint32_t sizes[20];
    for (uint32_t i = 0; i < 20; ++i)
        sizes[i] = 16 * (i + 1);
    // The client fills these with its own cells, each holding the real buffer and its size, rather
    // than with the device's handles.
    ComputeBufferHandle cells[20] = {};
    client.CreateComputeConstantBuffers(20, sizes, cells);
    ASSERT_EQ(fixture.real.calls.size(), 2u);
    EXPECT_EQ(fixture.real.calls[0].rfind("CreateComputeConstantBuffers 16 [16 32", 0), 0u);
    // Twenty buffers are split into 16 and 4. The second batch starts at index 16, whose size is
    // 16 * 17 = 272, and ends with 16 * 20 = 320.
    EXPECT_EQ(fixture.real.calls[1], "CreateComputeConstantBuffers 4 [272 288 304 320]");
    // Real handles start at 101, so the twentieth is 120. This shows that the second batch was
    // stored behind the first and did not overwrite it.
    EXPECT_EQ(static_cast<GfxDeviceClient::ComputeConstantBufferCell*>(cells[19])->buffer, reinterpret_cast<ComputeBufferHandle>(uintptr_t(120)));
    EXPECT_EQ(static_cast<GfxDeviceClient::ComputeConstantBufferCell*>(cells[19])->size, 320);

    uint32_t offsets[20] = {};
    int32_t bindPoints[20] = {};
    {
        LogRecorder logs;
        // Updates are not split as creation is: beyond 16 buffers the rest is dropped with a
        // logged message. The mask is 0, so the null data is never read.
        client.UpdateComputeConstantBuffers(20, cells, 0, nullptr, sizes, offsets, bindPoints);
        EXPECT_EQ(logs.WithPrefix("UpdateComputeConstantBuffers: 20 buffers, at most 16").size(), 1u);
    }
    EXPECT_EQ(fixture.real.calls[2].rfind("UpdateComputeConstantBuffers 16 [101 102", 0), 0u);
    client.DestroyComputeConstantBuffers(20, cells);
    // Index 4 follows from two creations, one update and two destructions. It would shift if the
    // update had made a second call.
    EXPECT_EQ(fixture.real.calls[4], "DestroyComputeConstantBuffers 4 [117 118 119 120]");
    EXPECT_EQ(cells[0], nullptr);
}

TEST(GfxDeviceClientCompute, PassAttachmentsWithoutRealRecordsBecomeTheRealBackBufferOfTheirKind)
{
    CallLogDevice real;
    GfxDeviceClient::ClientSurfaceRecord color;
    GfxDeviceClient::ClientSurfaceRecord depth;
    // Both records are marked as client records but have no real surface behind them. They are set
    // up identically, so depthAttachment alone tells which one becomes the depth back buffer.
    color.isClientRecord = depth.isClientRecord = true;
    RenderSurfaceBase plain;
    RenderPassSetup setup;
    setup.attachments.resize_initialized(3);
    setup.attachments[0].surface = &color;
    setup.attachments[1].surface = &depth;
    setup.attachments[2].surface = &plain;
    setup.depthAttachment = 1;
    // The translation works in place, replacing the surface pointers in setup. The plain record is
    // not a client record and must be left as it is.
    GfxDeviceClient::TranslateRenderPass(real, setup);
    EXPECT_EQ(setup.attachments[0].surface, real.GetBackBufferColorSurface());
    EXPECT_EQ(setup.attachments[1].surface, real.GetBackBufferDepthSurface());
    EXPECT_EQ(setup.attachments[2].surface, &plain);
}
