/*
 * Checks the kit through its host-facing calls: counted allocations, the worker's command queue,
 * update passes, refused input, and a whole solve from sample points to decoded texels. A fixture
 * swaps in its own allocator and log handler around each test, so a leak shows as a changed live
 * count and a failure as logged text. Substitutes for the host's thread pool and textures record
 * what the kit does to them. Results of queued work are read after QueueFlushAndWait, and pausing
 * the worker holds commands back where a test needs them waiting.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/GIKit/GIKitSolver.h"
#include "Platform/GIKit/GIKitTesting.h"
#include "Platform/GIKit/GeoArray.h"
#include "Platform/GIKit/MultithreadCpuUpdateManager.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"

namespace
{
// A global, because the log handler is a plain function pointer with no context argument.
std::vector<std::string> s_KitLog;

void RecordKitLog(int32_t, const char* message)
{
    s_KitLog.push_back(message);
}

// Installs a kit allocator and log of the test's own, restoring whatever was installed.
class GIKitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GeoGetAllocator();
        GeoSetAllocator(&m_Allocator);
        GeoSetLogHandler(RecordKitLog);
        s_KitLog.clear();
        // The live count spans the whole process, so tests compare against this starting value and
        // not against zero.
        m_LiveAtStart = GeoLiveAllocationCount();
    }
    void TearDown() override
    {
        GeoSetLogHandler(nullptr);
        // The test body's locals are gone by now, so managers and arrays there returned their
        // blocks through m_Allocator before the previous allocator comes back.
        GeoSetAllocator(m_Previous);
    }

    Geo::AnsiAllocator m_Allocator;
    Geo::IGeoAllocator* m_Previous = nullptr;
    int64_t m_LiveAtStart = 0;
};

// Counts the phases it is asked to run and runs each processor on the calling thread.
class InlineThreadGroup : public Enlighten::IThreadGroup
{
public:
    // The group is a local of the test, so Release only notes the call and frees nothing.
    void Release() override { released = true; }
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    // Must match the two processors that Execute walks.
    int32_t GetNumThreads() const override { return 2; }
    // Drains processor 0 until ExecuteTaskForThread returns false, then gives processor 1 whatever
    // is left. Nothing runs in parallel, so the names need no lock; the test reads them after a
    // flush.
    void Execute(Enlighten::TaskProcessor* processors, const char* name) override
    {
        names.push_back(name);
        for (int32_t i = 0; i < 2; ++i)
            while (processors[i].worker->ExecuteTaskForThread(processors[i].threadIndex))
            {
            }
    }

    std::vector<std::string> names;
    int32_t starts = 0;
    int32_t stops = 0;
    bool released = false;
};

Enlighten::PointLight MakePointLight(float red)
{
    // Empty braces keep the record's default initialisers: position w stays 1 and falloffTable
    // stays null. Red is the mark that tells one queued light from the next.
    Enlighten::PointLight light {};
    light.type = Enlighten::kLightPoint;
    light.colour[0] = red;
    light.range = 1.0f;
    return light;
}

void QueuePoint(Enlighten::MultithreadCpuWorker* worker, Geo::GeoGuid guid, float red)
{
    Enlighten::EnqueueWorkerCommand(worker, Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(MakePointLight(red), guid, 0));
}

float PointRed(const Enlighten::MultithreadCpuWorker* worker, Geo::GeoGuid guid)
{
    // -1 stands for an unknown guid or a light of another kind; the queued reds are all positive,
    // so it cannot be mistaken for one.
    const Enlighten::LightRecord* record = worker->FindLight(guid);
    return record != nullptr && record->kind == Enlighten::kLightPoint ? record->point.colour[0] : -1.0f;
}
}

TEST_F(GIKitTest, AllocationsAreCountedUntilFreedAndFailuresAreLogged)
{
    void* block = GeoAlloc(64, 16, "test");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart + 1);
    GeoFree(block, "test");
    GeoFree(nullptr, "test");
    EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);

    Geo::GeoArray<float> array;
    // 2147483647 floats need 8589934588 bytes, above the array's INT32_MAX byte limit, so Init
    // fails without asking the allocator.
    EXPECT_FALSE(array.Init(INT32_MAX));
    EXPECT_EQ(array.GetArray(), nullptr);
    ASSERT_FALSE(s_KitLog.empty());
    // rfind from position 0 can match only at the start, so this tests the message's prefix and
    // leaves the byte count open.
    EXPECT_EQ(s_KitLog.back().rfind("Critical Error, unable to allocate ", 0), 0u) << s_KitLog.back();
    EXPECT_NE(s_KitLog.back().find("objects in GeoArray::Init()"), std::string::npos);
    EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);

    // With no allocator installed GeoAlloc must fail, not fall back to the C library. The test's
    // allocator goes back in straight after.
    GeoSetAllocator(nullptr);
    EXPECT_EQ(GeoAlloc(16, 16, "test"), nullptr);
    GeoSetAllocator(&m_Allocator);
}

TEST_F(GIKitTest, CommandsRunAtOnceBeforeTheThreadAndInQueueOrderAfterIt)
{
    Enlighten::UpdateManagerProperties properties;
    Enlighten::MultithreadCpuUpdateManager manager(properties);
    Enlighten::MultithreadCpuWorker* worker = manager.GetWorker();
    const Geo::GeoGuid light { 1, 2 };

    // The worker thread is not running yet, so the command runs inside the enqueue call and its
    // result can be read at once.
    QueuePoint(worker, light, 0.5f);
    EXPECT_EQ(PointRed(worker, light), 0.5f);

    worker->StartThread();
    // Paused before anything is queued, so none of the five commands can run ahead of the check
    // below.
    worker->SetPaused(true);
    for (int32_t i = 1; i <= 5; ++i)
        QueuePoint(worker, light, static_cast<float>(i));
    EXPECT_EQ(PointRed(worker, light), 0.5f);  // paused: nothing ran yet
    worker->SetPaused(false);
    // The pause has to be lifted first, since a paused worker runs none of the commands this waits
    // for. Reds 1 to 5 overwrite one another under one guid, leaving 5 and a single light.
    manager.QueueFlushAndWait();
    EXPECT_EQ(PointRed(worker, light), 5.0f);  // the last queued wins
    EXPECT_EQ(worker->GetLightCount(), 1);
    manager.StopWorkerThreads();
    EXPECT_FALSE(worker->IsWorkerThreadRunning());
}

TEST_F(GIKitTest, ParameterCommandsForUnknownObjectsDoNothing)
{
    Enlighten::UpdateManagerProperties properties;
    Enlighten::MultithreadCpuUpdateManager manager(properties);
    Enlighten::MultithreadCpuWorker* worker = manager.GetWorker();
    // With zero probes, a null output of size 0 is enough for the creation below.
    const Enlighten::RadProbeSetCore core = GIKitTestProbeSetCore({ 7, 7 }, 0);
    Enlighten::BaseProbeSet* probeSet = manager.CreateProbeSetObject(&core, 0, nullptr, 9, nullptr, 0);
    ASSERT_NE(probeSet, nullptr);
    ASSERT_TRUE(manager.QueueAddProbeSet(probeSet));

    worker->StartThread();
    worker->SetPaused(true);
    // Queued first, and commands run in order, so the environment id set next finds its probe set
    // already gone.
    manager.QueueRemoveProbeSet(core.guid, 0);
    typedef Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid> SetId;
    Enlighten::EnqueueWorkerCommand(worker, SetId(core.guid, Geo::GeoGuid { 0, 8 }, &Enlighten::BaseProbeSet::SetProbeSetEnvironmentId));
    // Starts as a non-null marker, so the null expected later proves that the command wrote to the
    // receiver even though no system has guid { 9, 9 }.
    void* copy = reinterpret_cast<void*>(1);
    const Enlighten::CopyInputLightingBufferInfo info { { 9, 9 }, &copy };
    Enlighten::EnqueueWorkerCommand(worker, Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
                                                &Enlighten::MultithreadCpuWorker::CopyInputLightingBuffer, info));
    // Taken while all three commands still wait; the same count after they ran shows that the
    // failed copy left no block behind.
    const int64_t live = GeoLiveAllocationCount();
    worker->SetPaused(false);
    manager.QueueFlushAndWait();
    EXPECT_EQ(worker->GetProbeSets().GetSize(), 0);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(GeoLiveAllocationCount(), live);
}

TEST_F(GIKitTest, UpdatePassesRunThePhasesAndHonourTheUpdateCounters)
{
    // Declared outside the manager's scope, because the manager still stops and releases the group
    // while it is being destroyed.
    InlineThreadGroup group;
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = &group;
    {
        Enlighten::MultithreadCpuUpdateManager manager(properties);
        Enlighten::MultithreadCpuWorker* worker = manager.GetWorker();
        const Enlighten::InputWorkspace workspace = GIKitTestWorkspace({ 3, 4 }, 0, nullptr);
        Enlighten::BaseSystem* system = manager.CreateSystemObject(&workspace, nullptr, 1);
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(manager.QueueAddSystem(system));
        manager.QueueSetUpdateCounters(2);

        for (int32_t step = 0; step < 4; ++step)
        {
            // Each step is flushed before the next: only one pass may be in flight by default, and
            // an unfinished one would make the next step add nothing.
            manager.RunUpdateStep();
            manager.QueueFlushAndWait();
        }
        EXPECT_EQ(group.starts, 1);
        // All four passes run, but only two solve the system; with its counter at 0 the others
        // leave it alone.
        EXPECT_EQ(worker->GetPassesRun(), 4u);
        EXPECT_EQ(system->GetSolveCount(), 2u);  // a counter of 2 allows two solves
        EXPECT_EQ(system->GetUpdateCounter(), 0);
        const std::vector<std::string> expected { "Enlighten Input Lighting", "Enlighten Solvers", "Enlighten Dynamic Object Interpolation" };
        // Guards the end() - 3 below, which would step before the start of a shorter list.
        ASSERT_GE(group.names.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(group.names.end() - 3, group.names.end()), expected);

        // The default properties let one pass wait; a paused worker keeps it waiting.
        worker->SetPaused(true);
        manager.RunUpdateStep();
        EXPECT_TRUE(manager.IsUpdatePipelineFull());
        // The only slot is taken, so this step adds no pass and the count stays at 1.
        manager.RunUpdateStep();
        EXPECT_EQ(worker->GetPassesInFlight(), 1);
        worker->SetPaused(false);
        manager.QueueFlushAndWait();
        EXPECT_FALSE(manager.IsUpdatePipelineFull());
    }
    EXPECT_EQ(group.stops, 1);
    EXPECT_TRUE(group.released);
    // The test never releases the system itself, so the count returns to its start only if the
    // manager's side freed it.
    EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);
}

TEST_F(GIKitTest, RefusalsAndBadInputGiveNull)
{
    Enlighten::UpdateManagerProperties properties;
    Enlighten::MultithreadCpuUpdateManager manager(properties);
    const Enlighten::InputWorkspace workspace = GIKitTestWorkspace({ 3, 4 }, 0, nullptr);
    GIKitRefuseNext(kRefuseSystemCreation);
    EXPECT_EQ(manager.CreateSystemObject(&workspace, nullptr, 1), nullptr);
    EXPECT_EQ(manager.CreateSystemObject(nullptr, nullptr, 1), nullptr);
    // The same arguments as the refused call, now accepted: one creation used the refusal up.
    Enlighten::BaseSystem* system = manager.CreateSystemObject(&workspace, nullptr, 1);
    ASSERT_NE(system, nullptr);
    GIKitRefuseNext(kRefuseSystemAddition);
    EXPECT_FALSE(manager.QueueAddSystem(system));
    // A refused addition leaves the system with the caller, who has to release it.
    system->Release();

    const Enlighten::RadProbeSetCore probes = GIKitTestProbeSetCore({ 5, 5 }, 4);
    float output[4 * 27] = {};
    // Four probes of 27 floats need 432 bytes; 428 are offered, one float short.
    EXPECT_EQ(manager.CreateProbeSetObject(&probes, 0, nullptr, 9, output, sizeof(output) - 4), nullptr);
    // The buffer now has its full size, so the null comes from the refusal alone.
    GIKitRefuseNext(kRefuseProbeSetCreation);
    EXPECT_EQ(manager.CreateProbeSetObject(&probes, 0, nullptr, 9, output, sizeof(output)), nullptr);

    Enlighten::UpdateManagerProperties withAllocator;
    // This is no real texture allocator, so the manager must not call through it; being handed one
    // at all has to make it invalid.
    withAllocator.m_GpuTextureAllocator = reinterpret_cast<Enlighten::IGpuTextureAllocator*>(&manager);
    Enlighten::MultithreadCpuUpdateManager refused(withAllocator);
    EXPECT_FALSE(refused.IsValid());
}

namespace
{
// Texture memory of the test's own: width x height texels of four bytes.
class TestTexture : public Enlighten::IGpuTexture, public Enlighten::IGpuTextureUpdater
{
public:
    // Texels start at zero, which lets a test see that an uncovered texel was not written.
    TestTexture(int32_t code, int32_t width, int32_t height) : texels(size_t(width) * size_t(height) * 4, 0), m_Code(code), m_Width(width) {}

    void Release() override {}
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return this; }
    void* GetTexelData(int32_t) override { return texels.data(); }
    int32_t GetRowPitch() const override { return m_Width * 4; }
    int32_t GetSlicePitch() const override { return 0; }
    int32_t GetLevelCount() const override { return 1; }
    void OnUpdateResolved() override
    {
        ++resolved;
        // Once an update arrives on a thread other than the one that built the texture, |= keeps
        // the flag set.
        resolvedOffItsThread |= std::this_thread::get_id() != m_Thread;
    }
    void OnUpdateResolvedForLevel() override {}
    void OnUpdatePending() override {}
    void OnUpdatePendingForLevel() override {}
    bool IsFormat(int32_t code) const override { return code == m_Code; }

    std::vector<uint8_t> texels;
    int32_t resolved = 0;
    bool resolvedOffItsThread = false;

private:
    std::thread::id m_Thread = std::this_thread::get_id();
    int32_t m_Code;
    int32_t m_Width;
};

// Decoded irradiance of one texel.
void DecodeTexel(const TestTexture& texture, int32_t code, int32_t texel, float rgb[3])
{
    // Rows are tightly packed, so a running index finds the bytes: texel 3 starts at byte 12.
    const uint8_t* bytes = texture.texels.data() + texel * 4;
    if (code == Enlighten::kTextureFormatRGB9E5)
    {
        uint32_t packed;
        std::memcpy(&packed, bytes, sizeof(packed));
        Enlighten::DecodeRGB9E5(packed, rgb);
    }
    else
        Enlighten::DecodeRGBM(bytes, rgb);
}
}

TEST_F(GIKitTest, SystemsSolveTheEnvironmentAndLightsIntoTheirTexturesAtTheCommit)
{
    // Two sample points, one facing up and one down; texel 3 is uncovered.
    const float samplePoints[] = { 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0 };
    // Texels 0 and 2 take the upward point, texel 1 the downward one, and -1 marks no point.
    const int32_t texelPoints[] = { 0, 1, 0, -1 };
    // The cube holds this one colour everywhere, so both normals receive the same irradiance and
    // the expected texel is colour times output scale: 0.75, 0.375 and 1.5.
    const float environment[3] = { 0.5f, 0.25f, 1.0f };
    const float indirect = 1.5f;
    std::vector<float> cube(size_t(Enlighten::EnvironmentFloatCount(2)), 0.0f);
    for (size_t texel = 0; texel < cube.size() / 4; ++texel)
        for (size_t channel = 0; channel < 3; ++channel)
            cube[texel * 4 + channel] = environment[channel];

    for (const int32_t format : { 5, 6 })
    {
        const int32_t code = format == 5 ? Enlighten::kTextureFormatRGB9E5 : Enlighten::kTextureFormatRGBA8;
        Enlighten::UpdateManagerProperties properties;
        Enlighten::MultithreadCpuUpdateManager manager(properties);
        Enlighten::UpdateManagerWorkerProperties worker;
        worker.m_IndirectOutputScale = indirect;
        worker.m_BounceScale = 1.0f;
        manager.QueueWorkerProperties(worker);
        const Geo::GeoGuid environmentId { 0, 8 };
        manager.QueueEnvironmentUpdate(environmentId, 2, cube.data());

        const Enlighten::InputWorkspace workspace = GIKitTestWorkspace({ 6, 6 }, 2, samplePoints);
        const Enlighten::RadSystemCore core = GIKitTestCore({ 6, 6 }, 2, 2, texelPoints, nullptr);
        TestTexture irradiance(code, 2, 2);
        TestTexture directions(Enlighten::kTextureFormatRGBA8, 2, 2);
        Enlighten::IGpuTexture* textures[2] = { &irradiance, &directions };
        Enlighten::BaseSystem* system = manager.CreateSystemObject(&workspace, nullptr, 1);
        Enlighten::SolutionSpace* space = manager.AllocateSystemSolutionSpace(&core, textures, format);
        ASSERT_NE(space, nullptr);
        // The space and the environment id are set before the system is queued, while no pass can
        // be using it.
        system->SetSolutionSpace(space);
        system->SetSystemEnvironmentId(environmentId);
        ASSERT_TRUE(manager.QueueAddSystem(system));

        // The worker's first pass is committed by the step that queued it, if it finished in time,
        // or by the next: never by the worker itself.
        for (int32_t step = 0; step < 2; ++step)
        {
            manager.RunUpdateStep();
            manager.QueueFlushAndWait();
        }
        ASSERT_GE(irradiance.resolved, 1);
        EXPECT_FALSE(irradiance.resolvedOffItsThread) << "written outside the main thread's commit";
        // With a largest channel of 1.5, one shared-exponent step is 2/512, about 0.004. An RGBM
        // colour byte at range 5 can step by 5/255, about 0.02.
        const float tolerance = format == 5 ? 4e-3f : 2e-2f;
        for (int32_t texel = 0; texel < 3; ++texel)
        {
            float rgb[3];
            DecodeTexel(irradiance, code, texel, rgb);
            for (int32_t channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(rgb[channel], environment[channel] * indirect, tolerance) << format << " texel " << texel;
        }
        for (int32_t byte = 12; byte < 16; ++byte)
            EXPECT_EQ(irradiance.texels[size_t(byte)], 0) << "uncovered texel written";
        // Bytes 1 and 5 are the green channels of texels 0 and 1, which hold the y component.
        EXPECT_EQ(directions.texels[1], 255);  // +Y packs to 255
        EXPECT_EQ(directions.texels[5], 0);    // -Y packs to 0

        // A white point light one unit above, range 4: linear falloff 0.75 on the upward texels.
        Enlighten::PointLight light {};
        // The light is straight above, so the upward normal faces it fully and the downward one
        // gets nothing. Red on texel 0 becomes (0.5 + 0.75) * 1.5 = 1.875.
        light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
        light.position[1] = 1.0f;
        light.range = 4.0f;
        Enlighten::EnqueueWorkerCommand(manager.GetWorker(), Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(light, { 7, 7 }, 0));
        for (int32_t step = 0; step < 2; ++step)
        {
            manager.RunUpdateStep();
            manager.QueueFlushAndWait();
        }
        float up[3];
        float down[3];
        DecodeTexel(irradiance, code, 0, up);
        DecodeTexel(irradiance, code, 1, down);
        for (int32_t channel = 0; channel < 3; ++channel)
        {
            // Blue reaches 2.625, where a shared-exponent step is twice as large (4/512), hence
            // the doubled tolerance.
            EXPECT_NEAR(up[channel], (environment[channel] + 0.75f) * indirect, tolerance * 2) << format;
            EXPECT_NEAR(down[channel], environment[channel] * indirect, tolerance) << format;
        }
        // The textures are declared after the manager and so are destroyed before it; the space
        // that refers to them is given up while they still exist.
        manager.QueueReleaseSolutionSpaces(&space, 1);
        manager.QueueFlushAndWait();
        EXPECT_EQ(system->GetSolutionSpace(), nullptr);
        manager.StopWorkerThreads();
    }
    EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);
}
