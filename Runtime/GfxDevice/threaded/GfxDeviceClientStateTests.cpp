/*
 * Checks that a threaded graphics device client hands stereo, sampler, constant-buffer,
 * immediate-mode, statistics and GPU-event calls to a real device with unchanged arguments. The
 * real device is mostly one that logs its calls, and its log is compared with that of an identical
 * device called directly or with lines written out by the test. Clients run without a render
 * thread, with one, and while recording a display list. Some tests leave the render thread
 * unstarted, to measure the command stream or perform it on their own thread. The logs have no
 * lock, so a running render thread must be finished or joined before they are read.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/DynamicScaleSurfaceRegistry.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/Rendering/CallLogDevice.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"

namespace
{
// The arguments go unchanged to a printf-style format, so their types must fit it: a size_t needs
// %zu, and pointers are cast to void* for %p. The text is copied into the returned string before
// the formatter's temporary result ends.
template<class... Args>
std::string Line(const char* format, Args... args)
{
    return FormatString(format, args...).c_str();
}

// Logs the calls of the stereo, sampler, constant-buffer map, immediate-mode, statistics and
// GPU-event operations with their arguments, next to what the call log device logs already.
class StateLogDevice : public CallLogDevice
{
public:
    void PlatformHook() override { log.push_back("PlatformHook"); }
    void SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& m) override
    {
        GfxDeviceNull::SetStereoMatrix(eye, kind, m);
        // Three of the sixteen elements identify the matrix. NumberedMatrix(3) logs 3, 8 and 17
        // from elements 0, 5 and 14, so a matrix that arrives shifted or mixed up with another
        // gives a different line.
        log.push_back(Line("SetStereoMatrix %d %d %g %g %g", eye, kind, m.m_Data[0], m.m_Data[5], m.m_Data[14]));
    }
    void UpdateStereoViewProjection(int32_t eye) override { log.push_back(Line("UpdateStereoViewProjection %d", eye)); }
    void SetStereoActiveEyes(int32_t mask) override { GfxDeviceNull::SetStereoActiveEyes(mask); log.push_back(Line("SetStereoActiveEyes %d", mask)); }
    void SaveStereoConstants() override { log.push_back("SaveStereoConstants"); }
    void RestoreStereoConstants() override { log.push_back("RestoreStereoConstants"); }
    void SetStereoViewport(int32_t eye, const RectInt& r) override { log.push_back(Line("SetStereoViewport %d %d %d %d %d", eye, r.x, r.y, r.width, r.height)); }
    void SetStereoScissorRects(const RectInt r[2]) override
    {
        log.push_back(Line("SetStereoScissorRects %d %d %d %d / %d %d %d %d", r[0].x, r[0].y, r[0].width, r[0].height, r[1].x, r[1].y, r[1].width, r[1].height));
    }
    void RegisterStereoConstantBuffer(FastPropertyName left, FastPropertyName right, FastPropertyName shared, size_t size) override
    {
        log.push_back(Line("RegisterStereoConstantBuffer %d %d %d %zu", left.index, right.index, shared.index, size));
    }
    void SetSamplers(int32_t stage, int32_t count, const uint64_t* bindings) override
    {
        // Bindings are logged in hex, so (7 << 32) | 2 appears as 700000002. With a count of zero
        // the loop does not run and the pointer is not read, which is why a null array is allowed
        // then.
        std::string line = Line("SetSamplers %d %d", stage, count);
        for (int32_t i = 0; i < count; ++i)
        {
            uint64_t binding = 0;
            // Copied bytewise because the array need not be 8-aligned when it comes from the
            // command stream: the 36 bytes expected for three bindings are 4 + 4 + 4 + 24, which
            // leaves no room for skipped bytes before them.
            memcpy(&binding, bindings + i, sizeof(binding));
            line += Line(" %llx", (unsigned long long)binding);
        }
        log.push_back(line);
    }
    void SetShaderPropertiesShared(ShaderPropertySheet* sheet) override
    {
        // A null sheet logs -1 and an empty one logs 0, so the two cannot be confused. The count
        // is read while the call runs, so the sheet must still be alive at that moment.
        log.push_back(Line("SetShaderPropertiesShared %p %d", (void*)sheet, sheet != nullptr ? sheet->GetPropertyCount() : -1));
    }
    void DestroySubProgram(Tintrix::SubProgram* subProgram) override { log.push_back(Line("DestroySubProgram %p", (void*)subProgram)); }
    void RemapConstantBuffers(const uint64_t* from, const uint64_t* to, size_t count, int32_t instances) override
    {
        // Each pair is logged as from>to in hex. The key (64 << 32) | 11 mapped to (128 << 32) |
        // 11 gives 400000000b>800000000b. Null arrays are fine with a count of zero.
        std::string line = Line("RemapConstantBuffers %zu %d", count, instances);
        for (size_t i = 0; i < count; ++i)
            line += Line(" %llx>%llx", (unsigned long long)from[i], (unsigned long long)to[i]);
        log.push_back(line);
    }
    void SetDynamicResolutionHint(const GfxDynamicResolutionHint* hint) override
    {
        // The address is logged next to the contents, so the hint has to arrive as the caller's
        // own object and not as a copy. It is read here, so it must not be null and must live
        // until the real device has been called.
        log.push_back(Line("SetDynamicResolutionHint %p %g %g %d", (const void*)hint, hint->widthScale, hint->heightScale, hint->vSyncCount));
    }
    void ImmediateVertex(float x, float y, float z) override { log.push_back(Line("ImmediateVertex %g %g %g", x, y, z)); }
    void ImmediateNormal(float x, float y, float z) override { log.push_back(Line("ImmediateNormal %g %g %g", x, y, z)); }
    void ImmediateColor(float r, float g, float b, float a) override { log.push_back(Line("ImmediateColor %g %g %g %g", r, g, b, a)); }
    void ImmediateTexCoordAll(float x, float y, float z) override { log.push_back(Line("ImmediateTexCoordAll %g %g %g", x, y, z)); }
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override { log.push_back(Line("ImmediateTexCoord %d %g %g %g", unit, x, y, z)); }
    void ImmediateBegin(int32_t primitive, uint32_t channels) override { log.push_back(Line("ImmediateBegin %d %x", primitive, channels)); }
    void ImmediateEnd() override { log.push_back("ImmediateEnd"); }
    void ResetFrameStats() override { GfxDevice::ResetFrameStats(); log.push_back("ResetFrameStats"); }
    void BeginFrameStats() override { GfxDevice::BeginFrameStats(); log.push_back("BeginFrameStats"); }
    void EndFrameStats() override { GfxDevice::EndFrameStats(); log.push_back("EndFrameStats"); }
    void SaveDrawStats() override { GfxDevice::SaveDrawStats(); log.push_back("SaveDrawStats"); }
    void RestoreDrawStats() override { GfxDevice::RestoreDrawStats(); log.push_back("RestoreDrawStats"); }
    void SynchronizeStats() override { log.push_back("SynchronizeStats"); }
    void SetGlobalDepthBias(float bias, float slope) override { GfxDevice::SetGlobalDepthBias(bias, slope); log.push_back(Line("SetGlobalDepthBias %g %g", bias, slope)); }
    void SetActiveBackBufferEye(int32_t eye) override { log.push_back(Line("SetActiveBackBufferEye %d", eye)); }
    void ResetBackBufferBinding(int32_t value) override { log.push_back(Line("ResetBackBufferBinding %d", value)); }
    void SetSinglePassStereo(int32_t mode) override { GfxDevice::SetSinglePassStereo(mode); log.push_back(Line("SetSinglePassStereo %d", mode)); }
    void SetStereoEyeForVR(int32_t first, int32_t second) override { log.push_back(Line("SetStereoEyeForVR %d %d", first, second)); }
    void SetGPUEventInfo(int32_t value) override { log.push_back(Line("SetGPUEventInfo %d", value)); }
    GfxAsyncReadbackData* CreateAsyncReadbackData() override
    {
        // Made before it is logged because its address is part of the line. The deletion below
        // logs first and then deletes. Both lines share the text before their last word, which
        // lets a test match a deletion to its creation.
        GfxAsyncReadbackData* data = GfxDeviceNull::CreateAsyncReadbackData();
        log.push_back(Line("AsyncReadbackData %p made", (void*)data));
        return data;
    }
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override
    {
        log.push_back(Line("AsyncReadbackData %p deleted", (void*)data));
        GfxDeviceNull::DeleteAsyncReadbackData(data);
    }
    void BeginGPUEvent(GfxGPUFenceRecord* record, int32_t value) override { log.push_back(Line("BeginGPUEvent %p %d", (void*)record, value)); }
    void EndGPUEvent(GfxGPUFenceRecord* record, int32_t value) override { log.push_back(Line("EndGPUEvent %p %d", (void*)record, value)); }
};

// Objects the calls below hand over by address; they outlive every run.
struct SharedArguments
{
    // The sheet starts with one reference of its own, while the request needs its count set by
    // hand. These references belong to the test, so the client's balanced retains and releases
    // leave both counts at one and do not destroy objects that are plain members.
    SharedArguments() : sheet(kMemTempAlloc)
    {
        sheet.SetFloat(611, 2.5f, 0);
        fence.refCount = 1;
    }
    ShaderPropertySheet sheet;
    AsyncGPUReadbackRequest fence;
    GfxDynamicResolutionHint hint { 0.75f, 0.5f, 2 };
    // Used for its address alone, which is passed as a sub-program pointer and logged without
    // being read through.
    int subProgram = 0;
};

// Fills the elements with consecutive values, so 3 gives 3 to 18. No two elements are equal, which
// makes a misplaced one visible.
Matrix4x4f NumberedMatrix(float first)
{
    Matrix4x4f m;
    for (int32_t i = 0; i < 16; ++i)
        m.m_Data[i] = first + float(i);
    return m;
}

struct Case
{
    const char* name;
    std::function<void(GfxDevice&, SharedArguments&)> call;
    // Whether EndRecording is expected to hand out a list after these calls. A false value does
    // not mean that the calls are lost: they must still reach the real device on the recorded
    // routes.
    bool recordable;
};

// One case per group of operations, with arguments no default would give.
std::vector<Case> StateCases()
{
    return {
        { "stereo", [](GfxDevice& d, SharedArguments&) {
              d.SetSinglePassStereo(2);
              d.SetStereoActiveEyes(1);
              d.SetStereoMatrix(1, 1, NumberedMatrix(3.0f));
              d.SetStereoMatrix(0, 16, NumberedMatrix(-7.0f));
              d.UpdateStereoViewProjection(1);
              d.SetStereoViewport(1, RectInt(5, 6, 70, 80));
              // This array, like the key and binding arrays in the next case, ends with the call.
              // On a threaded route the real device may be called later, so the client has to have
              // copied the contents by the time it returns.
              const RectInt scissors[2] = { RectInt(1, 2, 3, 4), RectInt(-5, 6, 7, 8) };
              d.SetStereoScissorRects(scissors);
              d.SaveStereoConstants();
              d.RestoreStereoConstants();
              FastPropertyName left, right, shared;
              left.index = 41;
              right.index = 42;
              shared.index = 0x40000007;
              d.RegisterStereoConstantBuffer(left, right, shared, 1088);
              d.SetActiveBackBufferEye(1);
              d.ResetBackBufferBinding(-3);
              d.SetStereoEyeForVR(4, -9);
          }, true },
        { "samplers and buffer maps", [](GfxDevice& d, SharedArguments&) {
              const uint64_t bindings[3] = { (uint64_t(7) << 32) | 2, (uint64_t(0xFFFFFFFF) << 32) | 0, 5 };
              d.SetSamplers(2, 3, bindings);
              // Covers an empty range given as a null pointer: the call must still arrive, with a
              // count of zero and no bindings.
              d.SetSamplers(1, 0, nullptr);
              const uint64_t from[2] = { (uint64_t(64) << 32) | 11, (uint64_t(16) << 32) | 12 };
              const uint64_t to[2] = { (uint64_t(128) << 32) | 11, (uint64_t(32) << 32) | 12 };
              d.RemapConstantBuffers(from, to, 2, 37);
              d.RemapConstantBuffers(nullptr, nullptr, 0, 0);
          }, true },
        { "immediate mode", [](GfxDevice& d, SharedArguments&) {
              d.ImmediateBegin(kPrimitiveTriangles, 0x8B);
              d.ImmediateNormal(0.0f, -1.0f, 0.5f);
              d.ImmediateColor(0.25f, 0.5f, 0.75f, 1.0f);
              d.ImmediateTexCoordAll(9.0f, 8.0f, 7.0f);
              d.ImmediateTexCoord(3, 1.5f, 2.5f, 3.5f);
              d.ImmediateVertex(1.0f, 2.0f, 3.0f);
              d.ImmediateVertex(-1.0f, 0.0f, 4.0f);
              d.ImmediateEnd();
          }, true },
        { "statistics and bias", [](GfxDevice& d, SharedArguments&) {
              d.ResetFrameStats();
              d.BeginFrameStats();
              d.SaveDrawStats();
              d.RestoreDrawStats();
              d.EndFrameStats();
              d.SetGlobalDepthBias(-1.5f, 0.25f);
              d.PlatformHook();
          }, true },
        { "synchronize", [](GfxDevice& d, SharedArguments&) { d.SynchronizeStats(); }, true },
        { "resolution hint", [](GfxDevice& d, SharedArguments& a) { d.SetDynamicResolutionHint(&a.hint); }, true },
        { "shared sheet", [](GfxDevice& d, SharedArguments& a) { d.SetShaderPropertiesShared(&a.sheet); }, false },
        { "sub-program", [](GfxDevice& d, SharedArguments& a) { d.DestroySubProgram(reinterpret_cast<Tintrix::SubProgram*>(&a.subProgram)); }, false },
        { "gpu events", [](GfxDevice& d, SharedArguments& a) {
              // The same address seen as the device's record type. Begin and end pass it
              // separately, so each command needs its own reference to the request while it waits
              // to be performed.
              GfxGPUFenceRecord* record = AsDeviceFenceRecord(&a.fence);
              d.BeginGPUEvent(record, 1);
              d.SetGPUEventInfo(2);
              d.EndGPUEvent(record, 0);
          }, false },
        { "constant buffer updates", [](GfxDevice& d, SharedArguments&) {
              const uint64_t keys[2] = { (uint64_t(16) << 32) | 21, (uint64_t(8) << 32) | 22 };
              // The sizes equal the upper halves of the keys above, 16 and 8, and both must be
              // changed together.
              const size_t sizes[2] = { 16, 8 };
              void* data[2] = {};
              // The client supplies the memory and stores its addresses in data, so this must come
              // before the memset. The second call then hands the filled blocks back.
              d.AllocateConstantBufferUpdates(data, keys, sizes, 2);
              for (int32_t i = 0; i < 2; ++i)
                  memset(data[i], 0x31 + i, sizes[i]);
              // An empty fence: the bytes are already written here, so there is no job to wait
              // for. Waiting for a real job has its own test further down.
              JobFence fence;
              d.ScheduleConstantBufferUpdates(fence, data, keys, sizes, 2);
          }, false },
        { "mirrored mono matrices", [](GfxDevice& d, SharedArguments&) {
              // The mirror is the calling side's: both eyes reach the real device as stereo calls.
              d.GetStereoDeviceState().SetMirrorMonoMatrices(true);
              // Set while the mirror is on and sent before it is switched off again, so these two
              // mono calls are the ones that turn into stereo calls.
              d.SetViewMatrix(NumberedMatrix(4.0f));
              d.SetProjectionMatrix(NumberedMatrix(-2.0f));
              d.GetStereoDeviceState().SetMirrorMonoMatrices(false);
          }, true },
    };
}

// The two choices, render thread or not and recording or not, in their four combinations. Failure
// messages print the value as a number, from 0 for plain pass-through to 3 for recorded and
// threaded.
enum Route
{
    kRoutePassThrough,
    kRouteThreaded,
    kRouteRecordedPassThrough,
    kRouteRecordedThreaded,
};

// The calls made through a client on that route, as the real device saw them; the client is
// gone (its render thread joined) when this returns.
std::vector<std::string> CallsThrough(Route route, const Case& c, SharedArguments& arguments, bool* kept = nullptr)
{
    // Declared before the client so that it outlives it, even if the function is left early: the
    // client keeps a pointer to it.
    StateLogDevice real;
    const bool threaded = route == kRouteThreaded || route == kRouteRecordedThreaded;
    auto client = std::make_unique<GfxDeviceClient>(threaded);
    // The real device is set before the render thread starts, so the thread finds it in place when
    // it performs its first command.
    client->SetRealDevice(&real);
    if (threaded)
        client->GetWorker()->StartThread();
    const bool record = route == kRouteRecordedPassThrough || route == kRouteRecordedThreaded;
    if (record)
    {
        EXPECT_TRUE(client->BeginRecording());
    }
    c.call(*client, arguments);
    if (record)
    {
        ThreadedDisplayList* list = nullptr;
        const bool result = client->EndRecording(&list);
        // The result and the list must agree: a list is handed out exactly when recording
        // succeeded. A refused recording leaves the pointer null, and then there is nothing to
        // release.
        EXPECT_EQ(result, list != nullptr);
        if (kept != nullptr)
            *kept = result;
        if (list != nullptr)
            list->Release();
    }
    // Destroying the client joins the render thread after the written commands were performed.
    // Reading the log earlier would race with the thread's push_back calls and could miss the last
    // lines.
    client.reset();
    return real.log;
}
}

TEST(GfxDeviceClientState, EveryCommandReachesTheRealDeviceWithTheArgumentsOfTheCall)
{
    SharedArguments arguments;
    for (const Case& c : StateCases())
    {
        // The same calls made straight on a log device give the expected text. Both runs use the
        // same arguments object, so the addresses printed in the lines match too.
        StateLogDevice direct;
        c.call(direct, arguments);
        // Without this check a case that logs nothing would pass on every route, because two empty
        // logs are equal.
        ASSERT_FALSE(direct.log.empty()) << c.name;
        for (Route route : { kRoutePassThrough, kRouteThreaded, kRouteRecordedPassThrough, kRouteRecordedThreaded })
        {
            bool kept = false;
            EXPECT_EQ(CallsThrough(route, c, arguments, &kept), direct.log) << c.name << " route " << route;
            // The flag has a meaning on the recorded routes alone; the others do not write it.
            if (route == kRouteRecordedPassThrough || route == kRouteRecordedThreaded)
            {
                EXPECT_EQ(kept, c.recordable) << c.name << " route " << route;
            }
        }
    }
    // Every reference the client took on the way was given back by the render thread.
    EXPECT_EQ(arguments.sheet.GetRefCount(), 1);
    // Both counts are back at the test's own reference after four routes, although the sheet and
    // event cases raised them on each route. A count above one would mean a command that kept its
    // reference, a count below one a release too many.
    EXPECT_EQ(arguments.fence.refCount.load(), 1);
}

namespace
{
// A client in front of its own real device; its render thread, when it has one, starts only
// when asked, so that tests can read the stream or drive the worker by hand.
struct StateClientFixture
{
    explicit StateClientFixture(bool threaded, bool startThread = false) : client(std::make_unique<GfxDeviceClient>(threaded))
    {
        // The thread, if asked for, starts after the real device is set. A threaded fixture
        // without startThread collects commands in its stream and performs none of them until the
        // test does so.
        client->SetRealDevice(&real);
        if (threaded && startThread)
            client->GetWorker()->StartThread();
    }
    // Performs what was written so far on this thread, as the render thread would.
    void PerformWritten()
    {
        // The flush command makes the earlier commands readable and also marks where the loop
        // below stops. Call this on a threaded fixture whose thread was not started: a running
        // render thread would be a second reader of the same stream.
        client->FlushCommands();
        GfxCommandReader reader(client->GetThreadedStream());
        GfxDeviceWorker& worker = *client->GetWorker();
        // The body runs before the test because at least the flush command is waiting. Commands
        // run in the order they were written, and the flush is the last of them, so the loop does
        // not read past the written data.
        do
            worker.RunCommand(reader);
        while (worker.GetLastCommand() != kGfxCommandFlushCommands);
        reader.Publish();
    }

    // Members are destroyed in reverse order, so the client, and the thread it may own, goes
    // before the device it calls.
    StateLogDevice real;
    std::unique_ptr<GfxDeviceClient> client;
};
}

TEST(GfxDeviceClientState, CommandsTakeTheirWireSizeAndOnlyDrawsAndResourceChangesPublish)
{
    // Made-up addresses that are written to the stream and not followed, since no command is
    // performed in this test.
    void* fakeData[2] = { reinterpret_cast<void*>(uintptr_t(0x1000)), reinterpret_cast<void*>(uintptr_t(0x2000)) };
    const uint64_t keys[2] = { 1, 2 };
    const size_t sizes[2] = { 16, 32 };
    const uint64_t bindings[3] = { 1, 2, 3 };
    const RectInt scissors[2] = { RectInt(1, 2, 3, 4), RectInt(5, 6, 7, 8) };
    const struct
    {
        // Sizes can be worked out by hand. SetStereoMatrix is 4 for the id, 4 and 4 for eye and
        // kind, and 64 for the matrix: 76. DestroySubProgram is 4, then 4 skipped to reach
        // 8-alignment, then an 8-byte pointer: 16. Three sampler bindings add 24 to the 12 of an
        // empty call; a negative count or a null array adds nothing.
        const char* name;
        std::function<void(GfxDevice&, SharedArguments&)> call;
        int32_t bytes;   // the id and its items, with the skipped bytes of 8-aligned ones
        // Whether the command becomes visible to the reader by itself, without waiting for a later
        // command or a flush to publish it.
        bool publishes;
    } cases[] = {
        { "PlatformHook", [](GfxDevice& d, SharedArguments&) { d.PlatformHook(); }, 4, false },
        { "SetStereoMatrix", [](GfxDevice& d, SharedArguments&) { d.SetStereoMatrix(1, 4, NumberedMatrix(1.0f)); }, 76, false },
        { "UpdateStereoViewProjection", [](GfxDevice& d, SharedArguments&) { d.UpdateStereoViewProjection(0); }, 8, false },
        { "SetStereoActiveEyes", [](GfxDevice& d, SharedArguments&) { d.SetStereoActiveEyes(2); }, 8, false },
        { "SaveStereoConstants", [](GfxDevice& d, SharedArguments&) { d.SaveStereoConstants(); }, 4, false },
        { "RestoreStereoConstants", [](GfxDevice& d, SharedArguments&) { d.RestoreStereoConstants(); }, 4, false },
        { "SetStereoViewport", [](GfxDevice& d, SharedArguments&) { d.SetStereoViewport(1, RectInt(0, 0, 8, 8)); }, 24, false },
        { "SetStereoScissorRects", [&](GfxDevice& d, SharedArguments&) { d.SetStereoScissorRects(scissors); }, 36, false },
        { "RegisterStereoConstantBuffer", [](GfxDevice& d, SharedArguments&) { d.RegisterStereoConstantBuffer(FastPropertyName(), FastPropertyName(), FastPropertyName(), 16); }, 32, false },
        { "SetSamplers", [&](GfxDevice& d, SharedArguments&) { d.SetSamplers(1, 3, bindings); }, 36, false },
        { "SetSamplers with a negative count", [&](GfxDevice& d, SharedArguments&) { d.SetSamplers(1, -2, bindings); }, 12, false },
        { "SetSamplers without bindings", [](GfxDevice& d, SharedArguments&) { d.SetSamplers(1, 4, nullptr); }, 12, false },
        { "SetShaderPropertiesShared", [](GfxDevice& d, SharedArguments& a) { d.SetShaderPropertiesShared(&a.sheet); }, 16, false },
        { "DestroySubProgram", [](GfxDevice& d, SharedArguments& a) { d.DestroySubProgram(reinterpret_cast<Tintrix::SubProgram*>(&a.subProgram)); }, 16, true },
        { "RemapConstantBuffers", [&](GfxDevice& d, SharedArguments&) { d.RemapConstantBuffers(keys, keys, 2, 4); }, 52, false },
        { "RemapConstantBuffers none", [](GfxDevice& d, SharedArguments&) { d.RemapConstantBuffers(nullptr, nullptr, 0, 0); }, 20, false },
        { "ScheduleConstantBufferUpdates", [&](GfxDevice& d, SharedArguments&) { JobFence fence; d.ScheduleConstantBufferUpdates(fence, fakeData, keys, sizes, 2); }, 80, false },
        { "SetDynamicResolutionHint", [](GfxDevice& d, SharedArguments& a) { d.SetDynamicResolutionHint(&a.hint); }, 16, false },
        { "ImmediateVertex", [](GfxDevice& d, SharedArguments&) { d.ImmediateVertex(1, 2, 3); }, 16, true },
        { "ImmediateNormal", [](GfxDevice& d, SharedArguments&) { d.ImmediateNormal(1, 2, 3); }, 16, false },
        { "ImmediateColor", [](GfxDevice& d, SharedArguments&) { d.ImmediateColor(1, 2, 3, 4); }, 20, false },
        { "ImmediateTexCoordAll", [](GfxDevice& d, SharedArguments&) { d.ImmediateTexCoordAll(1, 2, 3); }, 16, false },
        { "ImmediateTexCoord", [](GfxDevice& d, SharedArguments&) { d.ImmediateTexCoord(1, 2, 3, 4); }, 20, false },
        { "ImmediateBegin", [](GfxDevice& d, SharedArguments&) { d.ImmediateBegin(kPrimitiveLines, 1); }, 12, true },
        { "ImmediateEnd", [](GfxDevice& d, SharedArguments&) { d.ImmediateEnd(); }, 4, true },
        { "ResetFrameStats", [](GfxDevice& d, SharedArguments&) { d.ResetFrameStats(); }, 4, false },
        { "BeginFrameStats", [](GfxDevice& d, SharedArguments&) { d.BeginFrameStats(); }, 4, false },
        { "EndFrameStats", [](GfxDevice& d, SharedArguments&) { d.EndFrameStats(); }, 4, false },
        { "SaveDrawStats", [](GfxDevice& d, SharedArguments&) { d.SaveDrawStats(); }, 4, false },
        { "RestoreDrawStats", [](GfxDevice& d, SharedArguments&) { d.RestoreDrawStats(); }, 4, false },
        { "SynchronizeStats", [](GfxDevice& d, SharedArguments&) { d.SynchronizeStats(); }, 4, false },
        { "SetGlobalDepthBias", [](GfxDevice& d, SharedArguments&) { d.SetGlobalDepthBias(1, 2); }, 12, false },
        { "SetActiveBackBufferEye", [](GfxDevice& d, SharedArguments&) { d.SetActiveBackBufferEye(1); }, 8, false },
        { "ResetBackBufferBinding", [](GfxDevice& d, SharedArguments&) { d.ResetBackBufferBinding(1); }, 8, false },
        { "SetSinglePassStereo", [](GfxDevice& d, SharedArguments&) { d.SetSinglePassStereo(1); }, 8, false },
        { "SetStereoEyeForVR", [](GfxDevice& d, SharedArguments&) { d.SetStereoEyeForVR(1, 2); }, 12, true },
        { "SetGPUEventInfo", [](GfxDevice& d, SharedArguments&) { d.SetGPUEventInfo(1); }, 8, false },
        { "BeginGPUEvent", [](GfxDevice& d, SharedArguments& a) { d.BeginGPUEvent(AsDeviceFenceRecord(&a.fence), 1); }, 20, true },
        { "EndGPUEvent", [](GfxDevice& d, SharedArguments& a) { d.EndGPUEvent(AsDeviceFenceRecord(&a.fence), 0); }, 20, false },
    };
    for (const auto& c : cases)
    {
        // Nothing is performed here: the references the commands raise stay raised.
        SharedArguments arguments;
        // A new client for each row, so the written total starts at zero and the skipped bytes do
        // not depend on what an earlier row left in the stream.
        StateClientFixture fixture(true);
        ThreadedStreamBuffer& stream = *fixture.client->GetThreadedStream();
        c.call(*fixture.client, arguments);
        // Taken before the flush, so it counts what the command published itself: its full size or
        // zero.
        const int32_t published = stream.GetWrittenTotal();
        fixture.client->FlushCommands();
        // The flush publishes the rest and adds its own 4-byte id, which is subtracted here. For
        // ImmediateVertex the total is 20, of which 16 belong to the command.
        EXPECT_EQ(stream.GetWrittenTotal() - 4, c.bytes) << c.name;
        EXPECT_EQ(published, c.publishes ? c.bytes : 0) << c.name;
        EXPECT_TRUE(fixture.real.log.empty()) << c.name;
    }
}

TEST(GfxDeviceClientState, QueriesAreAnsweredOnTheCallingThreadAndUnchangedModesSendNothing)
{
    // The render thread is not started, so the answers below can come from nowhere but the
    // client's own copy of the state.
    StateClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    ThreadedStreamBuffer& stream = *client.GetThreadedStream();
    const Matrix4x4f view = NumberedMatrix(2.0f);
    const Matrix4x4f projection = NumberedMatrix(-1.0f);
    client.SetStereoMatrix(1, kBuiltinMatrixProjection, projection);
    client.SetStereoMatrix(1, kBuiltinMatrixView, view);
    client.SetStereoViewport(0, RectInt(3, 4, 50, 60));
    client.SetGlobalDepthBias(-2.0f, 0.5f);
    client.SetStereoActiveEyes(2);
    client.SetSinglePassStereo(3);
    // Nothing has reached the render thread, which has not started.
    EXPECT_EQ(stream.GetWrittenTotal(), 0);
    EXPECT_EQ(memcmp(&client.GetStereoMatrix(1, kBuiltinMatrixView), &view, sizeof(view)), 0);
    // The expected product is built the way the client must build it: the projection is first
    // converted in place to the device's convention, then multiplied with the view on its right.
    // The comparison is by bytes, so even a different rounding would fail.
    Matrix4x4f deviceProjection = projection, viewProjection;
    client.CalculateDeviceProjectionMatrix(deviceProjection, GetGraphicsCaps().usesOpenGLDepthRange, false);
    MultiplyMatrices4x4(deviceProjection, view, &viewProjection);
    EXPECT_EQ(memcmp(&client.GetStereoMatrix(1, kBuiltinMatrixViewProjection), &viewProjection, sizeof(viewProjection)), 0);
    EXPECT_EQ(client.GetStereoDeviceState().eyeViewports[0].width, 50);
    float bias = 0.0f, slope = 0.0f;
    client.GetGlobalDepthBias(&bias, &slope);
    EXPECT_EQ(bias, -2.0f);
    EXPECT_EQ(slope, 0.5f);
    EXPECT_EQ(client.GetActiveStereoEyes(), 2);
    EXPECT_EQ(client.GetSinglePassStereoMode(), 3);

    client.FlushCommands();
    // Measured after a flush, so the commands sent so far are counted and the difference below
    // belongs to the two repeated calls.
    const int32_t before = stream.GetWrittenTotal();
    client.SetStereoActiveEyes(2);
    client.SetSinglePassStereo(3);
    client.FlushCommands();
    // The 4 bytes are the second flush itself. Had the repeated values been sent, each call would
    // have added 8 more, 20 in total.
    EXPECT_EQ(stream.GetWrittenTotal(), before + 4);
}

namespace
{
// A sheet that tells when its last reference has gone.
class WatchedSheet : public ShaderPropertySheet
{
public:
    explicit WatchedSheet(bool& gone) : ShaderPropertySheet(kMemTempAlloc), m_Gone(gone) {}
    // Sets the test's flag through a reference, so the flag must outlive the sheet. The destructor
    // is virtual, so it also runs when the last release happens through a base pointer.
    ~WatchedSheet() override { m_Gone = true; }

private:
    bool& m_Gone;
};
}

TEST(GfxDeviceClientState, TheRenderThreadDropsTheReferencesTheClientRaisedAndNullObjectsPassAsNull)
{
    StateClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    bool gone = false;
    // Allocated on its own and not as a local, because the last release destroys it, and here that
    // release comes from the command.
    WatchedSheet* sheet = NewObjectWithLabel<WatchedSheet>(kMemTempAlloc, gone);
    AsyncGPUReadbackRequest fence;
    fence.refCount = 1;
    client.SetShaderPropertiesShared(sheet);
    client.BeginGPUEvent(AsDeviceFenceRecord(&fence), 1);
    client.EndGPUEvent(AsDeviceFenceRecord(&fence), 0);
    // One command holds the sheet, so 1 + 1 = 2. Begin and end each hold the request, so 1 + 2 =
    // 3.
    EXPECT_EQ(sheet->GetRefCount(), 2);
    EXPECT_EQ(fence.refCount.load(), 3);
    // The caller lets go before the command is performed; the command's reference keeps it.
    sheet->Release();
    EXPECT_FALSE(gone);
    client.SetShaderPropertiesShared(nullptr);
    client.BeginGPUEvent(nullptr, 4);
    client.EndGPUEvent(nullptr, 5);
    fixture.PerformWritten();
    // The single command that used the sheet has dropped the last reference. The request went from
    // 3 back to 1, the test's own.
    EXPECT_TRUE(gone);
    EXPECT_EQ(fence.refCount.load(), 1);
    // The sheet no longer exists here, but its address is just printed, not followed. The 0 is the
    // property count logged while the sheet was still alive, and -1 marks the null sheet.
    const std::vector<std::string> expected = {
        Line("SetShaderPropertiesShared %p 0", (void*)sheet),
        Line("BeginGPUEvent %p 1", (void*)&fence),
        Line("EndGPUEvent %p 0", (void*)&fence),
        Line("SetShaderPropertiesShared %p -1", (void*)nullptr),
        Line("BeginGPUEvent %p 4", (void*)nullptr),
        Line("EndGPUEvent %p 5", (void*)nullptr),
    };
    EXPECT_EQ(fixture.real.log, expected);
}

TEST(GfxDeviceClientState, AnEventRecordReleasedLastByTheRenderThreadHasItsReadbackDeletedThroughTheRealDevice)
{
    StateClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    AsyncGPUReadbackRequest* node = NewObjectWithLabel<AsyncGPUReadbackRequest>(kMemGfxDevice);
    node->refCount = 1;
    node->data = client.CreateAsyncReadbackData();
    client.BeginGPUEvent(AsDeviceFenceRecord(node), 1);
    client.EndGPUEvent(AsDeviceFenceRecord(node), 0);
    // The caller lets go first, so the reference of the last command performed is the last one.
    AsyncGPUReadbackRequest::Release(node);
    fixture.PerformWritten();
    const std::vector<std::string>& log = fixture.real.log;
    // An assertion and not an expectation, because the lines below index the log up to its fourth
    // entry.
    ASSERT_EQ(log.size(), 4u);
    ASSERT_EQ(log[0].rfind("AsyncReadbackData ", 0), 0u);
    // Drops the last word and keeps the address the real device logged. This is compared instead
    // of node->data because the client may return an object of its own.
    const std::string realData = log[0].substr(0, log[0].size() - std::string(" made").size());
    EXPECT_EQ(log[1], Line("BeginGPUEvent %p 1", (void*)node));
    EXPECT_EQ(log[2], Line("EndGPUEvent %p 0", (void*)node));
    EXPECT_EQ(log[3], realData + " deleted");
}

TEST(GfxDeviceClientState, RestoredOrCopiedStateReachesTheRealDeviceWithOrWithoutRenderThread)
{
    GfxDeviceNull source(false);
    // Values that differ from what a new device holds, so a field that is not transferred shows up
    // in the checks below.
    source.SetSinglePassStereo(2);
    source.SetStereoActiveEyes(1);
    source.SetInvertProjectionMatrix(true);
    source.SetUserWindingFlip(true);
    source.SetCullModeOverride(1);
    source.SetGlobalDepthBias(-1.5f, 0.25f);
    source.SetSRGBWrite(true);
    GfxDeviceState* state = NewObjectWithLabel<GfxDeviceState>(kMemTempAlloc);
    source.SaveState(*state);
    for (bool threaded : { false, true })
    {
        for (bool copy : { false, true })
        {
            GfxDeviceNull real(false);
            auto client = std::make_unique<GfxDeviceClient>(threaded);
            client->SetRealDevice(&real);
            if (threaded)
                client->GetWorker()->StartThread();
            RenderSurfaceBase* color = client->CreateRenderColorSurface(TextureID{ 70 }, 8, 8, 1, 1, 2, 8, 0);
            GfxRenderTargetSetup setup;
            setup.colorCount = 1;
            setup.color[0] = color;
            client->SetRenderTargets(setup);
            // From itself nothing changes.
            client->CopyStateFrom(*client);
            EXPECT_EQ(client->GetActiveRenderColorSurface(0), color);
            if (copy)
                client->CopyStateFrom(source);
            else
                client->RestoreState(*state);
            // Waits until the render thread has applied the state, since the loop below queries
            // the real device directly from this thread.
            client->FinishRendering();
            for (GfxDevice* device : { static_cast<GfxDevice*>(client.get()), static_cast<GfxDevice*>(&real) })
            {
                const char* which = device == &real ? "real" : "client";
                EXPECT_EQ(device->GetSinglePassStereoMode(), 2) << which << " threaded " << threaded << " copy " << copy;
                EXPECT_EQ(device->GetActiveStereoEyes(), 1) << which << " threaded " << threaded << " copy " << copy;
                EXPECT_TRUE(device->GetInvertProjectionMatrix()) << which << " threaded " << threaded << " copy " << copy;
                EXPECT_TRUE(device->GetUserWindingFlip()) << which << " threaded " << threaded << " copy " << copy;
                EXPECT_EQ(device->GetCullModeOverride(), 1) << which << " threaded " << threaded << " copy " << copy;
                float bias = 0.0f, slope = 0.0f;
                device->GetGlobalDepthBias(&bias, &slope);
                EXPECT_EQ(bias, -1.5f) << which << " threaded " << threaded << " copy " << copy;
                EXPECT_EQ(slope, 0.25f) << which << " threaded " << threaded << " copy " << copy;
                // The sRGB writes are not part of the state record; a copy takes them too.
                EXPECT_EQ(device->GetSRGBWrite(), copy) << which << " threaded " << threaded << " copy " << copy;
            }
            // A copy's targets are not the other device's: none is bound as far as the client knows.
            EXPECT_EQ(client->GetActiveRenderColorSurface(0), copy ? nullptr : color) << "threaded " << threaded;
            // Restoring a state leaves the bound target alone, so its count stays 1. A copy ends
            // with a count of 0 on the client.
            EXPECT_EQ(client->GetActiveRenderTargetCount(), copy ? 0 : 1) << "threaded " << threaded;
            client->DestroyRenderSurface(color);
            client.reset();
        }
    }
    DeleteObjectWithLabel(state, kMemTempAlloc);
}

TEST(GfxDeviceClientState, ConstantBufferUpdatesWaitOnTheRenderThreadForTheJobsThatFillThem)
{
    // The job below spins until this thread sets go, so it needs a worker of its own to run on.
    if (GetJobQueue() == nullptr)
        GTEST_SKIP() << "no job workers to fill the data";
    StateClientFixture fixture(true, true);
    GfxDeviceClient& client = *fixture.client;
    const uint64_t keys[2] = { (uint64_t(32) << 32) | 71, (uint64_t(12) << 32) | 72 };
    const size_t sizes[2] = { 32, 12 };
    struct Fill
    {
        void* data[2] = {};
        const size_t* sizes = nullptr;
        std::atomic<bool> go { false };
    } fill;
    fill.sizes = sizes;
    client.AllocateConstantBufferUpdates(fill.data, keys, sizes, 2);
    JobFence fence;
    ScheduleJob(fence, [](void* user) {
        Fill& f = *static_cast<Fill*>(user);
        // Holds the fill back until the update command has been written. If the render thread did
        // not wait for the job, it would pass on bytes that are not filled yet.
        while (!f.go.load())
            std::this_thread::yield();
        for (int32_t i = 0; i < 2; ++i)
            memset(f.data[i], 0x50 + i, f.sizes[i]);
    }, &fill);
    // A set group shows that there really is a job to wait for. Without it the check after the
    // schedule call would pass for an empty fence.
    ASSERT_NE(fence.group, nullptr);
    client.ScheduleConstantBufferUpdates(fence, fill.data, keys, sizes, 2);
    // The render thread waits for the fence now, not the caller.
    EXPECT_EQ(fence.group, nullptr);
    // Must come before FinishRendering: that call waits for the render thread, which waits for the
    // job, which waits for this flag. The other order would not end.
    fill.go = true;
    client.FinishRendering();
    fixture.client.reset();

    // The expected log is made by sending the finished bytes directly: 32 bytes of 0x50, then 12
    // bytes of 0x51, followed by the one FinishRendering the client was asked for.
    StateLogDevice expected;
    for (int32_t i = 0; i < 2; ++i)
    {
        std::vector<uint8_t> bytes(sizes[i], uint8_t(0x50 + i));
        expected.SetConstantBufferData(keys[i], bytes.data(), sizes[i]);
    }
    expected.FinishRendering();
    EXPECT_EQ(fixture.real.log, expected.log);
}

TEST(GfxDeviceClientState, SynchronizedStatisticsAreTheRealDevicesWithOrWithoutRenderThread)
{
    for (bool threaded : { false, true })
    {
        StateClientFixture fixture(threaded, threaded);
        // Written directly into the real device before the first command is sent, so the render
        // thread has no reason to read it yet.
        fixture.real.GetFrameStats().drawCalls = 7;
        GfxDeviceClient& client = *fixture.client;
        client.SynchronizeStats();
        if (threaded)
        {
            // The first answer is the copy the render thread made before; this one refreshes it.
            EXPECT_EQ(client.GetFrameStats().drawCalls, 0u);
            // Lets the render thread perform the first request and copy the 7. The second
            // SynchronizeStats then picks up that copy. Without a render thread the first call
            // gives the answer at once.
            client.FinishRendering();
            client.SynchronizeStats();
        }
        EXPECT_EQ(client.GetFrameStats().drawCalls, 7u) << "threaded " << threaded;
    }
}

TEST(GfxDeviceClientState, AKeptListOfStateCommandsPerformsThemAgainAtEachCall)
{
    SharedArguments arguments;
    const std::vector<Case> cases = StateCases();
    for (bool threaded : { false, true })
    {
        StateClientFixture fixture(threaded, threaded);
        GfxDeviceClient& client = *fixture.client;
        ASSERT_TRUE(client.BeginRecording());
        for (const Case& c : cases)
            if (c.name == std::string("stereo") || c.name == std::string("immediate mode"))
                c.call(client, arguments);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list));
        client.CallDisplayList(*list);
        // Released directly after the call, possibly before the render thread has reached it, so
        // the pending command has to keep the list alive by itself.
        list->Release();
        fixture.client.reset();
        const std::vector<std::string>& log = fixture.real.log;
        ASSERT_EQ(log.size() % 2, 0u);
        // The two cases make 13 and 8 calls. They are performed once while being recorded and once
        // more by the list, which makes about 42 lines. The lower limit rules out an empty log,
        // whose halves would be equal too.
        ASSERT_GT(log.size(), 20u);
        EXPECT_TRUE(std::equal(log.begin(), log.begin() + log.size() / 2, log.begin() + log.size() / 2)) << "threaded " << threaded;
    }
}

TEST(GfxDeviceClientState, ImmediateEndCountsTheBoundTargetsAsDrawnAndStatisticsStartClearsTheBackBuffers)
{
    StateClientFixture fixture(false);
    GfxDeviceClient& client = *fixture.client;
    auto* back = static_cast<GfxDeviceClient::ClientSurfaceRecord*>(client.GetBackBufferColorSurface());
    // Set by hand to a value other than zero, so that the clearing by BeginFrameStats can be seen.
    back->usageMark = 2;
    client.BeginFrameStats();
    EXPECT_EQ(back->usageMark, 0);
    RenderSurfaceBase* color = client.CreateRenderColorSurface(TextureID{ 60 }, 16, 16, 1, 1, 2, 8, 0);
    GfxRenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = color;
    client.SetRenderTargets(setup);
    client.ImmediateBegin(kPrimitiveTriangles, 1);
    client.ImmediateVertex(0, 0, 0);
    // Beginning and adding a vertex leave the mark alone; it changes at ImmediateEnd, when the
    // geometry is complete.
    EXPECT_EQ(static_cast<GfxDeviceClient::ClientSurfaceRecord*>(color)->usageMark, 0);
    client.ImmediateEnd();
    EXPECT_EQ(static_cast<GfxDeviceClient::ClientSurfaceRecord*>(color)->usageMark, 2);
    client.EndFrameStats();
    client.DestroyRenderSurface(color);
}

TEST(GfxDeviceClientState, FrameTimeLeavesOutTheTimeEachSideSpentBlockedOnTheStream)
{
    using std::chrono::milliseconds;
    StateClientFixture fixture(true, true);
    GfxDeviceClient& client = *fixture.client;
    // Taken before the frame begins, and elapsed is taken after it ends, so the measured time
    // covers the timed span of both sides.
    const double start = GetSecondsSinceStart();
    client.BeginFrameStats();
    // Makes sure the render thread has begun its own frame timing before the sleep; otherwise the
    // wait could fall outside its frame.
    client.FinishRendering();
    // The render thread sleeps for want of commands meanwhile; the calling thread reports a wait
    // as its stream would when the ring is full.
    GfxDeviceClient::MainThreadWaitHook(true);
    std::this_thread::sleep_for(milliseconds(60));
    GfxDeviceClient::MainThreadWaitHook(false);
    client.EndFrameStats();
    // The real device's frame time is final only after its thread has performed EndFrameStats.
    client.FinishRendering();
    const double elapsed = GetSecondsSinceStart() - start;
    // Each side timed at most the elapsed time and waited 60 ms of it, less the render thread's
    // brief spin before it sleeps.
    EXPECT_LE(client.GetFrameStats().frameTime, elapsed - 0.055);
    EXPECT_LE(fixture.real.GetFrameStats().frameTime, elapsed - 0.030);
}

TEST(GfxDeviceClientState, ImmediateGeometryThroughTheClientDrawsTheVerticesADirectDeviceDraws)
{
    const auto drawQuad = [](GfxDevice& device) {
        device.ImmediateBegin(kPrimitiveQuads, 0x0F);
        device.ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f);
        device.ImmediateNormal(0.0f, 0.0f, -1.0f);
        device.ImmediateTexCoord(1, 0.5f, 0.5f, 0.0f);
        const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        // The texture coordinates are set before each vertex because a vertex takes the attributes
        // current at that time. Corner (1, 1) gives the position (10, 20, 3); colour and normal
        // are set once for the whole quad.
        for (const auto& corner : corners)
        {
            device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device.ImmediateVertex(corner[0] * 10.0f, corner[1] * 20.0f, 3.0f);
        }
        device.ImmediateEnd();
    };
    DrawRecordingDevice direct;
    drawQuad(direct);
    ASSERT_EQ(direct.draws.size(), 1u);
    // The vertex data is measured in bytes, so a quad needs at least four strides. This keeps the
    // comparisons below from passing on empty data.
    ASSERT_GE(direct.draws[0].vertices.size(), 4u * direct.draws[0].stride);
    for (bool threaded : { false, true })
    {
        DrawRecordingDevice real;
        auto client = std::make_unique<GfxDeviceClient>(threaded);
        client->SetRealDevice(&real);
        if (threaded)
            client->GetWorker()->StartThread();
        drawQuad(*client);
        // Joins the render thread, so the recorded draw is complete before it is read.
        client.reset();
        ASSERT_EQ(real.draws.size(), 1u) << "threaded " << threaded;
        EXPECT_EQ(real.draws[0].vertices, direct.draws[0].vertices) << "threaded " << threaded;
        EXPECT_EQ(real.draws[0].stride, direct.draws[0].stride);
        EXPECT_EQ(real.draws[0].indices, direct.draws[0].indices);
    }
}
