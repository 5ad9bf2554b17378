#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/GIKit/GIKitTesting.h"
#include "Platform/GIKit/GeoArray.h"
#include "Platform/GIKit/MultithreadCpuUpdateManager.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"

namespace
{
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
        m_LiveAtStart = GeoLiveAllocationCount();
    }
    void TearDown() override
    {
        GeoSetLogHandler(nullptr);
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
    void Release() override { released = true; }
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    int32_t GetNumThreads() const override { return 2; }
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
    Enlighten::PointLight light {};
    light.type = Enlighten::kLightPoint;
    light.colour[0] = red;
    light.radius = 1.0f;
    return light;
}

void QueuePoint(Enlighten::MultithreadCpuWorker* worker, Geo::GeoGuid guid, float red)
{
    Enlighten::EnqueueWorkerCommand(worker, Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(MakePointLight(red), guid, 0));
}

float PointRed(const Enlighten::MultithreadCpuWorker* worker, Geo::GeoGuid guid)
{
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
    EXPECT_FALSE(array.Init(INT32_MAX));
    EXPECT_EQ(array.GetArray(), nullptr);
    ASSERT_FALSE(s_KitLog.empty());
    EXPECT_EQ(s_KitLog.back().rfind("Critical Error, unable to allocate ", 0), 0u) << s_KitLog.back();
    EXPECT_NE(s_KitLog.back().find("objects in GeoArray::Init()"), std::string::npos);
    EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);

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

    QueuePoint(worker, light, 0.5f);
    EXPECT_EQ(PointRed(worker, light), 0.5f);

    worker->StartThread();
    worker->SetPaused(true);
    for (int32_t i = 1; i <= 5; ++i)
        QueuePoint(worker, light, static_cast<float>(i));
    EXPECT_EQ(PointRed(worker, light), 0.5f);  // paused: nothing ran yet
    worker->SetPaused(false);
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
    const Enlighten::RadProbeSetCore core { { 7, 7 }, 0 };
    Enlighten::BaseProbeSet* probeSet = manager.CreateProbeSetObject(&core, 0, nullptr, 9, nullptr, 0);
    ASSERT_NE(probeSet, nullptr);
    ASSERT_TRUE(manager.QueueAddProbeSet(probeSet));

    worker->StartThread();
    worker->SetPaused(true);
    manager.QueueRemoveProbeSet(core.guid, 0);
    typedef Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid> SetId;
    Enlighten::EnqueueWorkerCommand(worker, SetId(core.guid, Geo::GeoGuid { 0, 8 }, &Enlighten::BaseProbeSet::SetProbeSetEnvironmentId));
    void* copy = reinterpret_cast<void*>(1);
    const Enlighten::CopyInputLightingBufferInfo info { { 9, 9 }, &copy };
    Enlighten::EnqueueWorkerCommand(worker, Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
                                                &Enlighten::MultithreadCpuWorker::CopyInputLightingBuffer, info));
    const int64_t live = GeoLiveAllocationCount();
    worker->SetPaused(false);
    manager.QueueFlushAndWait();
    EXPECT_EQ(worker->GetProbeSets().GetSize(), 0);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(GeoLiveAllocationCount(), live);
}

TEST_F(GIKitTest, UpdatePassesRunThePhasesAndHonourTheUpdateCounters)
{
    InlineThreadGroup group;
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = &group;
    {
        Enlighten::MultithreadCpuUpdateManager manager(properties);
        Enlighten::MultithreadCpuWorker* worker = manager.GetWorker();
        const Enlighten::InputWorkspace workspace { { 3, 4 }, 0, nullptr };
        Enlighten::BaseSystem* system = manager.CreateSystemObject(&workspace, nullptr, 1);
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(manager.QueueAddSystem(system));
        manager.QueueSetUpdateCounters(2);

        for (int32_t step = 0; step < 4; ++step)
        {
            manager.RunUpdateStep();
            manager.QueueFlushAndWait();
        }
        EXPECT_EQ(group.starts, 1);
        EXPECT_EQ(worker->GetPassesRun(), 4u);
        EXPECT_EQ(system->GetSolveCount(), 2u);  // a counter of 2 allows two solves
        EXPECT_EQ(system->GetUpdateCounter(), 0);
        const std::vector<std::string> expected { "Enlighten Input Lighting", "Enlighten Solvers", "Enlighten Dynamic Object Interpolation" };
        ASSERT_GE(group.names.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(group.names.end() - 3, group.names.end()), expected);

        // The default properties let one pass wait; a paused worker keeps it waiting.
        worker->SetPaused(true);
        manager.RunUpdateStep();
        EXPECT_TRUE(manager.IsUpdatePipelineFull());
        manager.RunUpdateStep();
        EXPECT_EQ(worker->GetPassesInFlight(), 1);
        worker->SetPaused(false);
        manager.QueueFlushAndWait();
        EXPECT_FALSE(manager.IsUpdatePipelineFull());
    }
    EXPECT_EQ(group.stops, 1);
    EXPECT_TRUE(group.released);
    EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);
}

TEST_F(GIKitTest, RefusalsAndBadInputGiveNull)
{
    Enlighten::UpdateManagerProperties properties;
    Enlighten::MultithreadCpuUpdateManager manager(properties);
    const Enlighten::InputWorkspace workspace { { 3, 4 }, 0, nullptr };
    GIKitRefuseNext(kRefuseSystemCreation);
    EXPECT_EQ(manager.CreateSystemObject(&workspace, nullptr, 1), nullptr);
    EXPECT_EQ(manager.CreateSystemObject(nullptr, nullptr, 1), nullptr);
    Enlighten::BaseSystem* system = manager.CreateSystemObject(&workspace, nullptr, 1);
    ASSERT_NE(system, nullptr);
    GIKitRefuseNext(kRefuseSystemAddition);
    EXPECT_FALSE(manager.QueueAddSystem(system));
    system->Release();

    const Enlighten::RadProbeSetCore probes { { 5, 5 }, 4 };
    float output[4 * 27] = {};
    EXPECT_EQ(manager.CreateProbeSetObject(&probes, 0, nullptr, 9, output, sizeof(output) - 4), nullptr);
    GIKitRefuseNext(kRefuseProbeSetCreation);
    EXPECT_EQ(manager.CreateProbeSetObject(&probes, 0, nullptr, 9, output, sizeof(output)), nullptr);

    Enlighten::UpdateManagerProperties withAllocator;
    withAllocator.m_GpuTextureAllocator = reinterpret_cast<Enlighten::IGpuTextureAllocator*>(&manager);
    Enlighten::MultithreadCpuUpdateManager refused(withAllocator);
    EXPECT_FALSE(refused.IsValid());
}
