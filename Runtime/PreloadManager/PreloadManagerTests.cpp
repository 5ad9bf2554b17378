/*
 * Drives a PreloadManager by hand: the test thread plays the main thread by calling
 * UpdatePreloading, while the manager's own thread runs Perform. Probe operations record what was
 * done to them, and the tests poll until a probe reaches the wanted status, because the moment the
 * loading thread gets there is not fixed. The fixture holds one reference to each probe it queues,
 * so results can still be read after the manager has let go. The budget test swaps the running
 * clock for a held one and loads stored objects whose awakes move it, which turns a time budget
 * into a countable number of awakes.
 */
#include "Runtime/PreloadManager/PreloadManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/iOS/System/MachTime.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/Mutex.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
std::vector<int32_t> s_PerformOrder;
Mutex s_OrderMutex;

// Records when it is performed and integrated; may ask for blocking loads or refuse activation.
class ProbeOperation : public PreloadManagerOperation
{
public:
    explicit ProbeOperation(int32_t tag) : PreloadManagerOperation(kMemDefault), m_Tag(tag) {}

    void Perform() override
    {
        // Perform runs on the loading thread, hence the lock. The order test reads the list
        // without it, but only once the last probe is integrated and no Perform is left to run.
        ScopedMutexLock lock(s_OrderMutex);
        s_PerformOrder.push_back(m_Tag);
        attachedWhilePerforming = IsScriptingThreadAttached();
    }
    bool IntegrateStep(float budget) override
    {
        // Keeps the budget that was passed in for the budget test. Returning true says nothing is
        // left to slice, so the final integration depends only on the probe being performed and
        // allowed to activate.
        lastBudget = budget;
        return true;
    }
    void IntegrateMainThread() override { ++integrations; }
    bool WantsBlockingLoad() override { return blocking; }
    bool GetAllowSceneActivation() override { return allowActivation; }
    void SetAllowSceneActivation(bool allow) override { allowActivation = allow; }

    int32_t m_Tag;
    float lastBudget = 0.0f;
    int32_t integrations = 0;
    bool blocking = false;
    bool allowActivation = true;
    bool attachedWhilePerforming = false;
};

int32_t s_Cleanups = 0;
// Fills the completion slot of SetCoroutineCallback; the tests count only the cleanup.
int32_t CountCompletion(Object*, void*) { return 0; }
void CountCleanup(void*) { ++s_Cleanups; }

class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both are globals that outlive a fixture, so results of the previous test would otherwise
        // leak into this one.
        s_PerformOrder.clear();
        s_Cleanups = 0;
    }
    void TearDown() override
    {
        // Stop comes first so that the thread has ended and the manager has finished with the
        // probes before the fixture gives up its own references.
        m_Manager.Stop();
        for (ProbeOperation* operation : m_Operations)
            operation->Release();
    }

    // The creation reference stays with the fixture and AddToQueue takes a second one. The
    // priority is set before queueing, since a loading thread that is already running could
    // otherwise pick the probe with priority 0.
    ProbeOperation* Queue(int32_t tag, int32_t priority = 0)
    {
        ProbeOperation* operation = NewObjectWithLabel<ProbeOperation>(kMemDefault, tag);
        operation->SetPriority(priority);
        m_Manager.AddToQueue(operation);
        m_Operations.push_back(operation);
        return operation;
    }

    void IntegrateUntilDone(ProbeOperation* operation)
    {
        // Integration happens only inside UpdatePreloading, so the wait has to pump it. A failed
        // ASSERT leaves just this helper; the calling test continues with its own checks.
        ASSERT_TRUE(WaitUntil([&] {
            m_Manager.UpdatePreloading();
            return operation->IsDone();
        }));
    }

    PreloadManager m_Manager;
    std::vector<ProbeOperation*> m_Operations;
};
}

TEST_F(PreloadManagerTest, HigherPriorityPerformsFirstAndEqualPrioritiesKeepQueueOrder)
{
    // The thread starts at the first UpdatePreloading, so all four probes are waiting when it
    // makes its first choice. Probe 2 wins with priority 5, then 1, 3 and 4 follow in queue order.
    Queue(1, 0);
    Queue(2, 5);
    Queue(3, 0);
    ProbeOperation* last = Queue(4, 0);
    IntegrateUntilDone(last);
    EXPECT_EQ(s_PerformOrder, (std::vector<int32_t> { 2, 1, 3, 4 }));
    EXPECT_STREQ(m_Manager.GetThread().m_Name, "VorelPreload");
    EXPECT_FALSE(m_Manager.HasPendingOperations());
}

TEST_F(PreloadManagerTest, LoadingThreadPerformsAttachedToTheScriptingDomain)
{
    ASSERT_NE(StartManagedTestRuntime(), nullptr);
    ProbeOperation* first = Queue(1);
    IntegrateUntilDone(first);
    // Queued after the first probe is integrated, so the attachment is also checked for later work
    // and not just for the first operation.
    ProbeOperation* second = Queue(2);
    IntegrateUntilDone(second);
    EXPECT_TRUE(first->attachedWhilePerforming);
    EXPECT_TRUE(second->attachedWhilePerforming);
}

TEST_F(PreloadManagerTest, FrameBudgetFollowsThePriorityClass)
{
    // Indexed by priority class. Values 3 and 5 are not among the listed classes and are expected
    // to get 4 ms, the same as class 1.
    const float expected[] = { 2.0f, 4.0f, 10.0f, 4.0f, 50.0f, 4.0f };
    for (int32_t priorityClass = 0; priorityClass < 6; ++priorityClass)
        EXPECT_EQ(PreloadManager::GetFrameBudgetMilliseconds(priorityClass), expected[priorityClass]) << priorityClass;
    EXPECT_EQ(m_Manager.GetThreadPriorityClass(), 1);

    ProbeOperation* operation = Queue(1);
    IntegrateUntilDone(operation);
    // The manager is still at class 1, so a step may be given anything above zero up to 4 ms.
    EXPECT_GT(operation->lastBudget, 0.0f);
    EXPECT_LE(operation->lastBudget, 4.0f);
}

TEST_F(PreloadManagerTest, OperationNotAllowedToActivateBlocksTheOnesBehindIt)
{
    ProbeOperation* held = Queue(1);
    // Setting the flag after queueing is early enough, because no frame step has run yet and the
    // thread has not started.
    held->allowActivation = false;
    ProbeOperation* behind = Queue(2);
    ASSERT_TRUE(WaitUntil([&] {
        m_Manager.UpdatePreloading();
        // Reaching kPerformed shows that the loading thread went past the held probe; only
        // integration is blocked by it.
        return behind->GetStatus() == PreloadManagerOperation::kPerformed;
    }));
    // Gives the manager five more chances to integrate the second probe out of turn before the
    // statuses are checked.
    for (int32_t frame = 0; frame < 5; ++frame)
        m_Manager.UpdatePreloading();
    EXPECT_EQ(held->GetStatus(), PreloadManagerOperation::kPerformed);
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(behind->IsDone());

    // Integration follows queue order, so once the second probe is done the held one must have
    // been integrated too, and exactly once.
    held->SetAllowSceneActivation(true);
    IntegrateUntilDone(behind);
    EXPECT_EQ(held->integrations, 1);
}

TEST_F(PreloadManagerTest, BlockingOperationMakesTheNextStepWaitForAllAtHighPriority)
{
    ProbeOperation* first = Queue(1);
    ProbeOperation* blocking = Queue(2);
    blocking->blocking = true;
    // A single frame step has to finish both probes, although only the second asks for blocking.
    // No polling here, as that would hide a step that returned too early.
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(blocking->IsDone());
    // Whatever class is used during the wait, it must read 1 again after the call.
    EXPECT_EQ(m_Manager.GetThreadPriorityClass(), 1);
}

TEST_F(PreloadManagerTest, StopCompletesRunningOperationsAndCleansUpPendingOnes)
{
    ProbeOperation* performed = Queue(1);
    // Refusing activation keeps the probe at kPerformed, so the first Stop has to integrate it
    // regardless of the flag.
    performed->allowActivation = false;
    ASSERT_TRUE(WaitUntil([&] {
        m_Manager.UpdatePreloading();
        return performed->GetStatus() == PreloadManagerOperation::kPerformed;
    }));
    // Queued after the thread went back to waiting; Stop ends the thread before it is taken.
    ProbeOperation* pending = NewObjectWithLabel<ProbeOperation>(kMemDefault, 2);
    // Created without Queue, so TearDown does not release this probe and the test does so itself
    // at the end.
    pending->SetCoroutineCallback(CountCompletion, nullptr, nullptr, CountCleanup);
    // The first Stop integrates the performed probe and ends the thread. The second probe is then
    // added with no frame step to start a thread again, so the next Stop finds it still pending:
    // its cleanup runs once and it is not integrated.
    m_Manager.Stop();
    m_Manager.AddToQueue(pending);
    m_Manager.Stop();

    EXPECT_TRUE(performed->IsDone());
    EXPECT_EQ(performed->integrations, 1);
    EXPECT_EQ(pending->integrations, 0);
    EXPECT_EQ(s_Cleanups, 1);
    EXPECT_FALSE(m_Manager.HasPendingOperations());
    // The queue's reference is gone and the creation reference remains.
    EXPECT_EQ(pending->GetRefCount(), 1);
    pending->Release();
}

namespace
{
uint64_t s_SlowAwakeNanoseconds = 0;
int32_t s_SlowAwakes = 0;

// A stored object whose awake takes a known time on the held clock.
class SlowAwakeProbe : public Object
{
    DECLARE_OBJECT_CLASS(SlowAwakeProbe, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SlowAwakeProbe(MemLabelId label) : Object(label) {}
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<SlowAwakeProbe>(label, label); }
    void AwakeFromLoad(int32_t) override
    {
        // Moves the held clock instead of sleeping, so each awake costs an exact amount of budget
        // however fast the machine is.
        AdvanceHeldAbsoluteTime(s_SlowAwakeNanoseconds);
        ++s_SlowAwakes;
    }
};

TypeRecord SlowAwakeProbe::s_TypeRecord {};

// Adds no fields of its own; a stored probe carries just what Object transfers.
template<class TransferFunction>
void SlowAwakeProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(SlowAwakeProbe)

void RegisterPreloadBudgetTestTypes()
{
    RegisterTestType(&SlowAwakeProbe::s_TypeRecord, "PreloadBudgetTestProbe", 991202, &Object::s_TypeRecord, SlowAwakeProbe::Create);
}
// Constructed during static initialisation, which hands the registration function over before a
// test body runs.
const TestTypesAtStartUp s_PreloadBudgetTestTypes(RegisterPreloadBudgetTestTypes);

class PreloadBudgetTest : public PreloadManagerTest
{
protected:
    void TearDown() override
    {
        // The clock runs again before the base class stops the manager. The loaded probes go last,
        // when no operation can still be using them.
        ReleaseAbsoluteTime();
        PreloadManagerTest::TearDown();
        for (InstanceID id : m_IDs)
        {
            // The no-load flag matters: a plain lookup could read a probe back from its file
            // merely to destroy it.
            if (Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad))
                Object::DestroySingleObject(object);
        }
    }

    // A load operation of count stored probes.
    LoadOperation* MakeLoad(const std::string& name, int32_t count)
    {
        // The probes made here exist only to be written, under local ids 1 to count, and are
        // destroyed afterwards so that the operation has to create them from the file. The caller
        // owns the returned reference.
        SerializedFileWriter writer;
        std::vector<Object*> probes;
        for (int32_t i = 1; i <= count; ++i)
        {
            probes.push_back(Object::Produce(&SlowAwakeProbe::s_TypeRecord, &SlowAwakeProbe::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
            writer.AddObject(i, *probes.back());
        }
        const std::string path = m_Folder.Child(name);
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        for (Object* probe : probes)
            Object::DestroySingleObject(probe);
        LoadOperation* operation = NewObjectWithLabel<LoadOperation>(kMemDefault, kMemDefault);
        for (int32_t i = 1; i <= count; ++i)
        {
            // The ids must match those given to the writer. They are also kept in m_IDs, since the
            // loaded objects outlive the operation and TearDown has to find them.
            m_IDs.push_back(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), i));
            operation->m_InstanceIDs.push_back(m_IDs.back());
        }
        return operation;
    }

    TemporaryFolder m_Folder;
    std::vector<InstanceID> m_IDs;
};
}

// Each awake spends 5 ms of the held clock, a share of the budget, so the count a frame
// integrates is bounded from above by the budget alone; the lower bounds leave most of the budget
// as slack.
TEST_F(PreloadBudgetTest, IntegrationStopsAtTheClassBudgetInTheMiddleOfTheQueue)
{
    // More than the ten awakes the largest budget permits: 12 awakes take 60 ms against 50 ms, so
    // every case needs several frames.
    const int32_t kProbes = 12;
    s_SlowAwakeNanoseconds = 5000000;
    HoldAbsoluteTime();
    const struct
    {
        int32_t priorityClass;
        int32_t mostPerFrame;   // budget / 5 ms, rounded up
        // An awake may start while any budget is left, so the last one can overrun. Class 1 has 4
        // ms and fits one 5 ms awake, class 2 has 10 ms and fits two, class 4 has 50 ms and fits
        // ten.
        int32_t leastOfBest;    // reached in at least one frame
    } cases[] = { { 1, 1, 1 }, { 2, 2, 2 }, { 4, 10, 5 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.priorityClass);
        s_SlowAwakes = 0;
        m_Manager.SetThreadPriorityClass(c.priorityClass);
        LoadOperation* operation = MakeLoad("slow" + std::to_string(c.priorityClass) + ".assets", kProbes);
        m_Manager.AddToQueue(operation);
        int32_t best = 0;
        ASSERT_TRUE(WaitUntil([&] {
            // Counts the awakes of this one frame step. The maximum over the frames is kept
            // because a step may come before the loading thread has anything ready.
            const int32_t before = s_SlowAwakes;
            m_Manager.UpdatePreloading();
            best = std::max(best, s_SlowAwakes - before);
            return operation->IsDone();
        }));
        EXPECT_EQ(s_SlowAwakes, kProbes);
        EXPECT_LE(best, c.mostPerFrame);
        EXPECT_GE(best, c.leastOfBest);
        operation->Release();
    }
    m_Manager.SetThreadPriorityClass(1);
}
