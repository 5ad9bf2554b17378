/*
 * Exercises recording, replay and patching of display lists through a threaded client whose real
 * device only logs its calls. Most tests follow one path: commands recorded between BeginRecording
 * and EndRecording are performed once, come back as a list, and are performed again by CallOn with
 * values fetched from the sheet given. Results are read from the device's log, from the list's
 * recorded bytes at the patch destinations, or from the raw command stream. Some tests run with
 * and without a render thread, and those must sync before looking at the log or the bytes. The
 * last two check the value fetching and the bounds check on patches without any client.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/CallLogDevice.h"

namespace
{
struct ListFixture
{
    explicit ListFixture(bool threaded) : client(threaded)
    {
        client.SetRealDevice(&real);
        // The worker starts only after the real device is set, so it never runs without one. In
        // the other mode calls reach the device directly and the log can be read without a sync.
        if (threaded)
            client.GetWorker()->StartThread();
    }
    // Everything queued so far has been performed; the round trip itself leaves no line.
    void Sync()
    {
        client.FinishRendering();
        // Logs are compared as whole vectors, so the line left by the wait itself has to go. This
        // removes every equal line, including those of earlier waits.
        std::erase(real.log, std::string("FinishRendering"));
    }

    // Declared before the client, so it is built first and destroyed last: the client keeps using
    // its address until its own destructor has ended.
    CallLogDevice real;
    GfxDeviceClient client;
};

// Three calls but only two expected log lines: the stencil reference is checked through the
// client's GetStencilRef instead.
void RecordClears(GfxDevice& device)
{
    device.SetViewport(RectInt(1, 2, 3, 4));
    device.Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    device.SetStencilRef(5);
}
}

// Runs two recordings in each mode. The first is spoiled by a wait and yields no list, yet its
// commands still reach the device exactly once; the second is kept and called once more.
TEST(ThreadedDisplayList, ARecordingIsPerformedOnceAtItsEndAndAgainAtEachCall)
{
    const std::vector<std::string> once = { "SetViewport 1 2 3 4", "Clear 1 1 0 0 1 1 0" };
    for (bool threaded : { false, true })
    {
        ListFixture fixture(threaded);
        ASSERT_TRUE(fixture.client.BeginRecording());
        RecordClears(fixture.client);
        fixture.Sync();   // refused inside a recording; nothing waits
        ThreadedDisplayList* list = nullptr;
        // A wait inside the recording makes it one that cannot be kept.
        EXPECT_FALSE(fixture.client.EndRecording(&list));
        EXPECT_EQ(list, nullptr);
        EXPECT_FALSE(fixture.client.IsRecording());
        // Now outside the recording, so this wait does its work and the refused recording's
        // commands must be in the log.
        fixture.Sync();
        EXPECT_EQ(fixture.real.log, once) << threaded;

        // Starts the second half from an empty log, so that its two performances can be counted
        // exactly.
        fixture.real.log.clear();
        ASSERT_TRUE(fixture.client.BeginRecording());
        RecordClears(fixture.client);
        ASSERT_TRUE(fixture.client.EndRecording(&list));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(fixture.client.GetStencilRef(), 5);
        // Moves the client away from 5, so that reading 5 after the call can only come from the
        // stencil reference kept in the list.
        fixture.client.SetStencilRef(0);
        list->CallOn(fixture.client);
        EXPECT_EQ(fixture.client.GetStencilRef(), 5);
        fixture.Sync();
        // One performance comes from EndRecording and one from CallOn, so the two expected lines
        // appear twice, in order.
        std::vector<std::string> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(fixture.real.log, twice) << threaded;
        // The render thread has dropped the reference of each call.
        EXPECT_EQ(list->GetRefCount(), 1);
        const dynamic_array<uint8_t>& bytes = list->GetRecordedBytes();
        uint32_t last = 0;
        // Reads the last four bytes by copying, which needs no alignment. The end-of-list command
        // must be there because a replay stops at it.
        memcpy(&last, bytes.data() + bytes.size() - 4, 4);
        EXPECT_EQ(last, uint32_t(kGfxCommandEndOfList));
        list->Release();
    }
}

// An upload makes the recording one that cannot be kept, but the upload itself must not be lost:
// it still reaches the device once.
TEST(ThreadedDisplayList, ARecordingWithATextureUploadIsPerformedOnceAndRefused)
{
    ListFixture fixture(false);
    ASSERT_TRUE(fixture.client.BeginRecording());
    const uint8_t texels[16] = { 1, 2, 3 };
    fixture.client.UploadTexture2D(TextureID{ 40 }, 2, texels, sizeof(texels), 2, 2, 4, 1, 0, 0);
    // A non-null marker that is never dereferenced. Finding null afterwards proves that
    // EndRecording writes the result on refusal too, rather than leaving the caller's value.
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(uintptr_t(1));
    EXPECT_FALSE(fixture.client.EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(fixture.real.log.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the line may be anything.
    EXPECT_EQ(fixture.real.log[0].rfind("UploadTexture2D 40 2x2", 0), 0u);
}

// The commands before and after the refused call must end up in one and the same list, which shows
// that the open recording was neither restarted nor closed.
TEST(ThreadedDisplayList, ASecondBeginRecordingIsRefusedAndChangesNothing)
{
    ListFixture fixture(false);
    ASSERT_TRUE(fixture.client.BeginRecording());
    fixture.client.SetViewport(RectInt(0, 0, 8, 8));
    {
        // The inner scope limits the capture to the refused call, which must log exactly one
        // message.
        LogRecorder logs;
        EXPECT_FALSE(fixture.client.BeginRecording());
        EXPECT_EQ(logs.WithPrefix("BeginRecording").size(), 1u);
    }
    fixture.client.DisableScissor();
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(fixture.client.EndRecording(&list));
    EXPECT_EQ(fixture.real.log, (std::vector<std::string>{ "SetViewport 0 0 8 8", "DisableScissor" }));
    EXPECT_FALSE(fixture.client.IsRecording());
    list->Release();
}

// Binds a vertex program inside a recording, unbinds everything on the client, then calls the
// list. The client's idea of the active stages must follow the list, since a call changes what is
// bound without passing through the client's own setters.
TEST(ThreadedDisplayList, ACallLeavesTheListsActiveStagesOnTheClient)
{
    ListFixture fixture(false);
    // All null: used below to clear every stage.
    GpuProgram* programs[kShaderStageCount] = {};
    ASSERT_TRUE(fixture.client.BeginRecording());
    GpuProgramParameters parameters;
    GpuProgram vertex;
    vertex.stage = 1;
    GpuProgram* vertexOnly[kShaderStageCount] = { nullptr, &vertex };
    GpuProgramParameters* stageParameters[kShaderStageCount] = { nullptr, &parameters };
    const uint8_t values[4] = {};
    const size_t offsets[kShaderStageCount] = {};
    fixture.client.SetShadersPrepared(vertexOnly, stageParameters, values, offsets, sizeof(values));
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(fixture.client.EndRecording(&list));
    // Without this unbinding stage 1 would still be active from the recording, and the check after
    // the call would prove nothing.
    fixture.client.SetShadersMainThread(programs, nullptr, nullptr);
    EXPECT_FALSE(fixture.client.IsShaderActive(1));
    list->CallOn(fixture.client);
    EXPECT_TRUE(fixture.client.IsShaderActive(1));
    EXPECT_FALSE(fixture.client.IsShaderActive(2));
    list->Release();
}

namespace
{
int32_t Id(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Steps of 5 visit the diagonal entries 0, 5, 10 and 15. Scaled(10) therefore holds 10 in each of
// them, and a test may read the scale back from whichever diagonal entry it likes.
Matrix4x4f Scaled(float scale)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    for (int32_t i = 0; i < 16; i += 5)
        matrix.m_Data[i] = scale;
    return matrix;
}

// Global properties as one frame sets them: always in the same order, so that their values lie
// at the same offsets in every sheet.
struct Globals
{
    Globals(float value, float scale, uint32_t buffer)
    {
        sheet.SetFloat(Id("_ListFloat"), value, 0);
        // The second matrix is one larger, so mixed-up or repeated elements show: a scale of 10
        // gives 10 and 11. The sheet holds only two, while the program below asks for four.
        const Matrix4x4f matrices[2] = { Scaled(scale), Scaled(scale + 1) };
        sheet.SetArray(Id("_ListMatrices"), kShaderPropertyMatrix, matrices, 2);
        sheet.SetBuffer(Id("_ListBuffer"), buffer, 0);
    }
    ShaderPropertySheet sheet;
};

// A vertex program reading a float, four matrices and a buffer from the globals, and a float
// from the material, which is recorded as it is.
struct ListProgram
{
    ListProgram()
    {
        vertex.stage = 1;
        parameters.AddValueParam("_ListFloat", 0, 0, 0, 1, 1, -1, -1, 0, nullptr);
        parameters.AddValueParam("_ListLocal", 1, 0, 0, 1, 1, -1, -1, 0, nullptr);
        parameters.AddMatrixParam("_ListMatrices", 2, 4, 0, 4, 4, -1, -1, nullptr);
        parameters.AddBufferParam("_ListBuffer", 3, nullptr, 0, 0);
        // Comes after the last parameter is added and before the parameters are bound.
        parameters.MakeReady();
        local.SetFloat(Id("_ListLocal"), 3.0f, 0);
    }
    // The material sheet and the globals go in as separate arguments. Only values found in the
    // globals become patches; _ListLocal, found in the material, is written into the recording as
    // a plain value.
    void Bind(GfxDeviceClient& client, const ShaderPropertySheet& globals)
    {
        GpuProgram* programs[kShaderStageCount] = { nullptr, &vertex };
        GpuProgramParameters* stageParameters[kShaderStageCount] = { nullptr, &parameters };
        client.SetShadersFromSheets(programs, stageParameters, &local, &globals);
    }
    GpuProgram vertex;
    GpuProgramParameters parameters;
    ShaderPropertySheet local;
};

// Reads a value from the recorded bytes at a patch's destination. The bounds expectation does not
// stop the test, so the range is tested again before copying; out of range the result is a zeroed
// value. Copying avoids any demand on alignment.
template<class T>
T At(const ThreadedDisplayList& list, uint64_t position)
{
    T value{};
    const dynamic_array<uint8_t>& bytes = list.GetRecordedBytes();
    EXPECT_LE(position + sizeof(T), bytes.size());
    if (position + sizeof(T) <= bytes.size())
        memcpy(&value, bytes.data() + position, sizeof(T));
    return value;
}

// What the list's patched values hold now: the float, the four matrices' scales, the buffer.
std::vector<float> PatchedValues(const ThreadedDisplayList& list)
{
    // Uses the first patch of the float, matrix and buffer kinds, so the list must have one of
    // each; the test of fetched globals asserts that before calling this.
    const ValuePatchLists& patches = list.GetPatches();
    std::vector<float> values = { At<float>(list, patches.patches[kValuePatchFloat][0].destination) };
    // A matrix takes 64 bytes, so element 2 starts 128 bytes after the destination. Entry 5 lies
    // on the diagonal and tells a scaled matrix, an identity (1) and a zeroed one (0) apart.
    for (uint64_t element = 0; element < 4; ++element)
        values.push_back(At<Matrix4x4f>(list, patches.patches[kValuePatchMatrix][0].destination + element * 64).m_Data[5]);
    values.push_back(float(At<uint32_t>(list, patches.patches[kValuePatchBuffer][0].destination)));
    return values;
}
}

// Follows one list through three states of its bytes: as recorded, after a call with another
// sheet, and after a call without one. The sync before each look matters in threaded mode, where
// the render thread writes the values.
TEST(ThreadedDisplayList, ACallFetchesTheGlobalValuesAgainFromItsSheet)
{
    for (bool threaded : { false, true })
    {
        ListFixture fixture(threaded);
        ListProgram program;
        Globals recorded(2.0f, 10.0f, 77);
        ASSERT_TRUE(fixture.client.BeginRecording());
        program.Bind(fixture.client, recorded.sheet);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(fixture.client.EndRecording(&list));

        // The material's float stays as recorded; the globals are patched.
        const ValuePatchLists& patches = list->GetPatches();
        ASSERT_EQ(patches.patches[kValuePatchFloat].size(), 1u);
        ASSERT_EQ(patches.patches[kValuePatchMatrix].size(), 1u);
        ASSERT_EQ(patches.patches[kValuePatchBuffer].size(), 1u);
        EXPECT_EQ(patches.totals[kValuePatchFloat], 1u);
        // Totals count elements, not patches: the single matrix patch covers four.
        EXPECT_EQ(patches.totals[kValuePatchMatrix], 4u);
        // The count is what the sheet held, two, as opposed to the four elements the program
        // takes.
        EXPECT_EQ(patches.patches[kValuePatchMatrix][0].count, 2);
        // The recording fills the entries the sheet lacks with zeros.
        fixture.Sync();
        EXPECT_EQ(PatchedValues(*list), (std::vector<float>{ 2, 10, 11, 0, 0, 77 })) << threaded;

        // Two matrices of four come from the sheet, the others are identities.
        Globals later(7.0f, 20.0f, 88);
        list->CallOn(fixture.client, &later.sheet);
        fixture.Sync();
        EXPECT_EQ(PatchedValues(*list), (std::vector<float>{ 7, 20, 21, 1, 1, 88 })) << threaded;

        // Without a sheet: zeros, identities and handle 0.
        list->CallOn(fixture.client, nullptr);
        fixture.Sync();
        EXPECT_EQ(PatchedValues(*list), (std::vector<float>{ 0, 1, 1, 1, 1, 0 })) << threaded;
        EXPECT_EQ(list->GetRefCount(), 1);
        list->Release();
    }
}

namespace
{
// A client that writes the render thread's stream while no thread reads it: the test reads the
// stream or drives the worker by hand.
struct UnreadStreamFixture
{
    // Built in threaded mode, but the worker thread is never started, so queued commands stay in
    // the stream until the test takes them out.
    UnreadStreamFixture() : client(true) { client.SetRealDevice(&real); }
    CallLogDevice real;
    GfxDeviceClient client;
};
}

// Three performances are queued before any runs: the one from EndRecording and two calls with
// different sheets. All share the list's bytes, so each must carry its own values through the
// stream; written straight into the bytes when called, the later values would show in the earlier
// performances.
TEST(ThreadedDisplayList, QueuedCallsReplayEachWithItsOwnValues)
{
    // Each queued call can be seen as the worker performs it.
    UnreadStreamFixture fixture;
    GfxDeviceClient& client = fixture.client;
    ListProgram program;
    Globals first(2.0f, 10.0f, 77);
    Globals second(5.0f, 30.0f, 99);
    ASSERT_TRUE(client.BeginRecording());
    program.Bind(client, first.sheet);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    list->CallOn(client, &second.sheet);
    list->CallOn(client, &first.sheet);
    // One reference belongs to the test and three to the queued performances, none of which has
    // run yet.
    EXPECT_EQ(list->GetRefCount(), 4);

    GfxCommandReader reader(client.GetThreadedStream());
    // The first row has zeros for the two missing matrices because it holds the values as
    // recorded; the calls fetch again and fill with identities.
    const std::vector<std::vector<float>> expected = { { 2, 10, 11, 0, 0, 77 }, { 5, 30, 31, 1, 1, 99 }, { 2, 10, 11, 1, 1, 77 } };
    for (const std::vector<float>& values : expected)
    {
        // Performs one queued command, that is one replay with its values, so the bytes can be
        // examined between replays.
        client.GetWorker()->RunCommand(reader);
        EXPECT_EQ(PatchedValues(*list), values);
    }
    EXPECT_EQ(list->GetRefCount(), 1);
    list->Release();
}

// Reads the raw stream: with no patches there must be no value items between the list's pointer
// and the next command, or the reader would take one for the other.
TEST(ThreadedDisplayList, AListWithoutPatchesIsFollowedByTheNextCommand)
{
    UnreadStreamFixture fixture;
    GfxDeviceClient& client = fixture.client;
    ASSERT_TRUE(client.BeginRecording());
    RecordClears(client);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    EXPECT_FALSE(list->HasPatches());
    client.DisableScissor();
    client.FlushCommands();

    GfxCommandReader reader(client.GetThreadedStream());
    EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCommandCallDisplayList));
    EXPECT_EQ(reader.ReadPointer<ThreadedDisplayList>(), list);
    EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCommandDisableScissor));
    // Two references to drop: the one held for the queued performance, which the worker never
    // replayed here, and the one EndRecording gave the test.
    list->Release();
    list->Release();
}

TEST(ThreadedDisplayList, RecordingsThatCannotBeReplayedFaithfullyAreRefused)
{
    // A texture found nowhere would stay unbound at every call; a list called inside a recording
    // would lose a reference at every replay of the outer one.
    ListFixture fixture(false);
    ASSERT_TRUE(fixture.client.BeginRecording());
    RecordClears(fixture.client);
    ThreadedDisplayList* inner = nullptr;
    ASSERT_TRUE(fixture.client.EndRecording(&inner));

    GpuProgram vertex;
    GpuProgramParameters textured;
    textured.AddTextureParam("_ListMissingTexture", 0, 0, false, 2, nullptr);
    textured.MakeReady();
    GpuProgram* programs[kShaderStageCount] = { nullptr, &vertex };
    GpuProgramParameters* parameters[kShaderStageCount] = { nullptr, &textured };
    ShaderPropertySheet globals;
    // Each way of spoiling a recording is a function, so the loop can run it inside a recording of
    // its own.
    const std::vector<std::function<void()>> refused = {
        [&] { fixture.client.SetShadersFromSheets(programs, parameters, nullptr, &globals); },
        [&] { inner->CallOn(fixture.client); },
    };
    for (size_t i = 0; i < refused.size(); ++i)
    {
        ASSERT_TRUE(fixture.client.BeginRecording());
        refused[i]();
        ThreadedDisplayList* list = nullptr;
        EXPECT_FALSE(fixture.client.EndRecording(&list)) << i;
        EXPECT_EQ(list, nullptr);
    }
    // The nested call was performed once and gave its reference back, leaving just the test's own.
    EXPECT_EQ(inner->GetRefCount(), 1);
    inner->Release();
}

// Table test of the four fetch functions: each case writes into a prefilled buffer and compares
// what lies there with the expected elements, both those copied and those filled in.
TEST(ThreadedDisplayList, FetchingFillsWhatTheSourceLacks)
{
    ShaderPropertySheet sheet;
    sheet.SetFloat(Id("_FetchFloat"), 4.0f, 0);
    const Matrix4x4f two[2] = { Scaled(2), Scaled(3) };
    sheet.SetArray(Id("_FetchMatrices"), kShaderPropertyMatrix, two, 2);
    sheet.SetBuffer(Id("_FetchBuffer"), 55, 0);
    sheet.SetTextureHandle(Id("_FetchTexture"), TextureID{ 31 }, 2, 0);
    BuiltinShaderParamValues builtins;
    // Reset comes first, as the two matrices set next would not survive it. The entries left alone
    // read as 0 on the diagonal, which the case at the table's end relies on.
    builtins.Reset();
    builtins.matrices[3] = Scaled(6);
    builtins.matrices[4] = Scaled(7);

    // Goes into each patch where a known place in the sheet would stand, so values can be found
    // only through their names.
    const uint32_t byName = kShaderValueNotInSheet;
    struct Case
    {
        const char* what;
        ValuePatchKind kind;
        uint32_t nameId;
        uint16_t count;
        uint16_t elements;
        const ShaderPropertySheet* properties;
        std::vector<float> expected;   // floats: the values; matrices: each scale; buffers and textures: the handle
    };
    // Count is what the source was said to hold, elements what the destination takes. Built-in 3
    // with count 1 and two elements still gives 6 and 7, so the count does not limit built-ins.
    // Starting at the last built-in, one matrix is copied (0) and the second, beyond the table,
    // becomes an identity (1).
    const Case cases[] = {
        { "float found", kValuePatchFloat, uint32_t(Id("_FetchFloat")), 1, 2, &sheet, { 4, 0 } },
        { "float missing", kValuePatchFloat, uint32_t(Id("_FetchMissing")), 1, 3, &sheet, { 0, 0, 0 } },
        { "two matrices of four", kValuePatchMatrix, uint32_t(Id("_FetchMatrices")), 1, 4, &sheet, { 2, 3, 1, 1 } },
        { "built-in matrices whatever the count", kValuePatchMatrix, kBuiltinPropertyMatrix | 3, 1, 2, &sheet, { 6, 7 } },
        { "built-in past the table's end", kValuePatchMatrix, kBuiltinPropertyMatrix | (kBuiltinMatrixCount - 1), 1, 2, &sheet, { 0, 1 } },
        { "matrices without a sheet", kValuePatchMatrix, uint32_t(Id("_FetchMatrices")), 2, 2, nullptr, { 1, 1 } },
        { "buffer found", kValuePatchBuffer, uint32_t(Id("_FetchBuffer")), 1, 1, &sheet, { 55 } },
        { "buffer unknown", kValuePatchBuffer, uint32_t(Id("_FetchNoBuffer")), 1, 1, &sheet, { 0 } },
        { "buffer without a sheet", kValuePatchBuffer, uint32_t(Id("_FetchBuffer")), 1, 1, nullptr, { 0 } },
        { "texture found", kValuePatchTexture, uint32_t(Id("_FetchTexture")), 1, 1, &sheet, { 31 } },
        { "texture without a sheet", kValuePatchTexture, uint32_t(Id("_FetchTexture")), 1, 1, nullptr, { 0 } },
    };
    for (const Case& c : cases)
    {
        // Writes at destination 0. The 5 and 6 are the texture and sampler indices, which must
        // come back unchanged in a texture binding.
        const ValuePatch patch = { 0, c.nameId, byName, 5, 6, c.count, c.elements };
        // Room for the largest case, four matrices of 64 bytes.
        uint8_t destination[4 * 64];
        // A pattern that is neither zero nor an expected value, so an element the fetch forgot to
        // write cannot pass for a filled one.
        memset(destination, 0xCD, sizeof(destination));
        std::vector<float> got;
        switch (c.kind)
        {
            case kValuePatchFloat:
                FetchFloatPatch(patch, destination, builtins, c.properties);
                for (uint16_t i = 0; i < c.elements; ++i)
                    got.push_back(reinterpret_cast<const float*>(destination)[i]);
                break;
            case kValuePatchMatrix:
                FetchMatrixPatch(patch, destination, builtins, c.properties);
                for (uint16_t i = 0; i < c.elements; ++i)
                    got.push_back(reinterpret_cast<const Matrix4x4f*>(destination)[i].m_Data[0]);
                break;
            case kValuePatchBuffer:
                FetchBufferPatch(patch, destination, c.properties);
                got.push_back(float(*reinterpret_cast<const uint32_t*>(destination)));
                break;
            default:
            {
                FetchTexturePatch(patch, destination, builtins, c.properties);
                const GfxTextureParam* binding = reinterpret_cast<const GfxTextureParam*>(destination);
                EXPECT_EQ(binding->textureIndex, 5) << c.what;
                EXPECT_EQ(binding->samplerIndex, 6) << c.what;
                got.push_back(float(binding->textureID.m_ID));
                break;
            }
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// The recording has 32 bytes and a vector takes 16. The first patch ends at 16 and stays; the
// second would run from 8 to 40 and goes.
TEST(ThreadedDisplayList, PatchesThatWouldWritePastTheRecordingAreDropped)
{
    ValuePatchLists patches;
    patches.patches[kValuePatchVector].push_back({ 0, uint32_t(Id("_Inside")), kShaderValueNotInSheet, 0, 0, 1, 1 });
    patches.patches[kValuePatchVector].push_back({ 8, uint32_t(Id("_Past")), kShaderValueNotInSheet, 0, 0, 1, 2 });
    // The destination is 2^64 - 3, so adding the buffer's 4 bytes wraps round to 1. A check that
    // compared that sum with the size would let the patch through.
    patches.patches[kValuePatchBuffer].push_back({ ~uint64_t(0) - 2, uint32_t(Id("_Wrapped")), kShaderValueNotInSheet, 0, 0, 1, 1 });
    // One element from the first patch and two from the second.
    patches.totals[kValuePatchVector] = 3;
    patches.totals[kValuePatchBuffer] = 1;
    const uint8_t bytes[32] = {};
    ThreadedDisplayList list;
    list.Init(bytes, sizeof(bytes), patches);
    ASSERT_EQ(list.GetPatches().patches[kValuePatchVector].size(), 1u);
    // The totals must shrink with the patches, since they give the size of each item sent through
    // the stream.
    EXPECT_EQ(list.GetPatches().totals[kValuePatchVector], 1u);
    EXPECT_TRUE(list.GetPatches().patches[kValuePatchBuffer].empty());
    EXPECT_EQ(list.GetPatches().totals[kValuePatchBuffer], 0u);
}
