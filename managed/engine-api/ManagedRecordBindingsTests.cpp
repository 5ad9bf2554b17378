/*
 * Exercises the managed curve and gradient wrappers together with the native records behind their
 * m_Ptr, from construction through finalization to direct calls of the internal functions. The
 * fixture brings up the managed runtime and counts unhandled exceptions for each test. The
 * lifetime test installs a destroy hook that notes each freed record in a map shared with the
 * finalizer thread, so access to that map goes through its mutex.
 */
#include "Runtime/Scripting/Serialization/ManagedRecordBindings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/AppDomain.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/EngineRecordWrappers.h"

// Both keyframe types must agree in size and at these offsets, so that the same bytes mean the
// same key on either side.
static_assert(sizeof(VorelEngine::Keyframe) == sizeof(Keyframe));
static_assert(offsetof(VorelEngine::Keyframe, m_OutTangent) == offsetof(Keyframe, outSlope));
static_assert(offsetof(VorelEngine::Keyframe, m_WeightedMode) == offsetof(Keyframe, weightedMode));
static_assert(offsetof(VorelEngine::Keyframe, m_OutWeight) == offsetof(Keyframe, outWeight));

namespace
{
// Atomic because the handler can run on the finalizer thread while the test thread reads the
// count.
std::atomic<int> s_UnhandledExceptions { 0 };

void CountUnhandled(OrvaneObject*, System::UnhandledExceptionEventArgs*) { ++s_UnhandledExceptions; }

// Keeps the keys in the order given and derives each value from its time: time 1.0 gets value
// 10.0, out tangent 2.0, weighted mode 3 and out weight 0.5, which the curve test looks for on the
// native side.
OrvaneArrayOf<VorelEngine::Keyframe>* MakeKeys(std::initializer_list<float> times)
{
    OrvaneArrayOf<VorelEngine::Keyframe>* keys = OrvaneNewArrayOf<VorelEngine::Keyframe>(static_cast<int64_t>(times.size()));
    int index = 0;
    for (float time : times)
        keys->Elements()[index++] = { time, time * 10.0f, 1.0f, 2.0f, 3, 0.25f, 0.5f };
    return keys;
}

// Counts what finalizers raise, which would otherwise only reach standard error.
class ManagedRecordBindingsTest : public ::testing::Test
{
protected:
    // The runtime must be up before the delegate can be created. The closing collection clears out
    // wrappers left by earlier tests; the listener is already in place by then, so an exception
    // from one of their finalizers counts here too.
    void SetUp() override
    {
        StartManagedTestRuntime();
        s_UnhandledExceptions = 0;
        m_Listener = OrvaneNewDelegate<System::UnhandledExceptionEventHandler>(nullptr, &CountUnhandled);
        System::AppDomain::get_CurrentDomain()->add_UnhandledException(m_Listener);
        CollectAndRunFinalizers();
    }

    // Removes the same delegate object that was added; left in place, the listeners would pile up
    // and one exception would be counted several times.
    void TearDown() override { System::AppDomain::get_CurrentDomain()->remove_UnhandledException(m_Listener); }

    System::UnhandledExceptionEventHandler* m_Listener = nullptr;  // also held by the domain's event
};

TEST_F(ManagedRecordBindingsTest, CurveIsBuiltFromTheManagedKeysInTimeOrder)
{
    VorelEngine::AnimationCurve* curve = OrvaneNew<VorelEngine::AnimationCurve>();
    curve->ctor(MakeKeys({ 2.0f, 1.0f }));
    // The record is freed when its wrapper is finalized, so this pointer is good only while the
    // wrapper stays reachable.
    const AnimationCurve* native = static_cast<const AnimationCurve*>(curve->m_Ptr);
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(native->m_Curve.size(), 2u);
    // The managed array began with time 2.0, so finding 1.0 here shows that the keys were sorted.
    const Keyframe& first = native->m_Curve[0];
    EXPECT_EQ(first.time, 1.0f);
    EXPECT_EQ(first.value, 10.0f);
    EXPECT_EQ(first.outSlope, 2.0f);
    EXPECT_EQ(first.weightedMode, 3);
    EXPECT_EQ(first.outWeight, 0.5f);
    EXPECT_EQ(native->m_Curve[1].time, 2.0f);

    VorelEngine::AnimationCurve* empty = OrvaneNew<VorelEngine::AnimationCurve>();
    empty->ctor();
    // Constructing without keys still creates a record; only its key list is empty.
    ASSERT_NE(empty->m_Ptr, nullptr);
    EXPECT_TRUE(static_cast<const AnimationCurve*>(empty->m_Ptr)->m_Curve.empty());
}

TEST_F(ManagedRecordBindingsTest, NewGradientIsWhiteAndOpaqueWithTwoKeysOfEachKind)
{
    VorelEngine::Gradient* gradient = OrvaneNew<VorelEngine::Gradient>();
    gradient->ctor();
    const Gradient* native = static_cast<const Gradient*>(gradient->m_Ptr);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->m_NumColorKeys, 2);
    EXPECT_EQ(native->m_NumAlphaKeys, 2);
    for (int key = 0; key < 2; ++key)
    {
        EXPECT_EQ(native->m_Keys[key].r, 1.0f);
        EXPECT_EQ(native->m_Keys[key].b, 1.0f);
        EXPECT_EQ(native->m_Keys[key].a, 1.0f);
    }
    EXPECT_EQ(native->m_ColorTimes[0], 0);
    EXPECT_EQ(native->m_AlphaTimes[1], kGradientKeyTimeEnd);
}

// What the destroy hook saw of each freed record. Kept for the whole run, since a finalizer may
// still be freeing some other test's record as the hook is taken away.
struct FreedRecords
{
    // Counts the frees of one address, and how many of them ran on some other thread.
    struct Free { int count = 0; int offFinalizerThread = 0; };
    std::mutex mutex;
    std::condition_variable changed;
    std::map<const void*, Free> frees;
};

// The map is allocated once and never deleted, so a finalizer that runs late in process exit still
// finds it alive.
FreedRecords& Freed()
{
    static FreedRecords* freed = new FreedRecords();
    return *freed;
}

void RecordFree(ManagedRecordKind, const void* record)
{
    FreedRecords& freed = Freed();
    std::lock_guard<std::mutex> lock(freed.mutex);
    // A first free creates a zeroed entry, so the count becomes 1, and a second free of the same
    // address would show as 2. The address serves only as a key and is not read through.
    FreedRecords::Free& free = freed.frees[record];
    ++free.count;
    if (!OrvaneIsFinalizerThread())
        ++free.offFinalizerThread;
    freed.changed.notify_all();
}

// Each unreachable wrapper frees its record once, on the collector's finalizer thread; wrappers
// whose creation got no record free nothing and raise nothing there.
TEST_F(ManagedRecordBindingsTest, UnreachableWrappersFreeTheirRecordsOnceOnTheFinalizerThread)
{
    FreedRecords& freed = Freed();
    {
        std::lock_guard<std::mutex> lock(freed.mutex);
        // Old entries must go before the hook is set: a new record may reuse an earlier address
        // and would then seem to be freed twice.
        freed.frees.clear();
    }
    SetManagedRecordDestroyHook(&RecordFree);
    const int32_t curvesBefore = GetLiveManagedRecordCount(kManagedRecordCurve);
    const int32_t gradientsBefore = GetLiveManagedRecordCount(kManagedRecordGradient);
    std::vector<const void*> records;
    // The wrappers are made on a thread that ends, so no live stack keeps pointers to them. The
    // vector holds record addresses, not wrapper addresses, and so does not point at the wrappers
    // either.
    OnFinishedScriptingThread([&records] {
        for (int index = 0; index < 3; ++index)
        {
            VorelEngine::AnimationCurve* curve = OrvaneNew<VorelEngine::AnimationCurve>();
            curve->ctor(MakeKeys({ 0.0f, 1.0f }));
            VorelEngine::Gradient* gradient = OrvaneNew<VorelEngine::Gradient>();
            gradient->ctor();
            records.push_back(curve->m_Ptr);
            records.push_back(gradient->m_Ptr);
            // These two never run their constructors, so they own no record and add nothing to the
            // live counts.
            OrvaneNew<VorelEngine::AnimationCurve>();
            OrvaneNew<VorelEngine::Gradient>();
        }
    });
    EXPECT_EQ(GetLiveManagedRecordCount(kManagedRecordCurve), curvesBefore + 3);
    EXPECT_EQ(GetLiveManagedRecordCount(kManagedRecordGradient), gradientsBefore + 3);

    // Call with the mutex held. It asks with count() because operator[] would insert an entry for
    // a record that was not freed yet.
    auto allFreed = [&] {
        for (const void* record : records)
        {
            if (freed.frees.count(record) == 0)
                return false;
        }
        return true;
    };
    // The collector is conservative, so a pass may still see a stale reference; collect again
    // until every record is freed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::unique_lock<std::mutex> lock(freed.mutex);
    while (!allFreed() && std::chrono::steady_clock::now() < deadline)
    {
        // The hook takes this mutex on the finalizer thread, so holding it during the collection
        // would block the finalizers being waited for.
        lock.unlock();
        CollectAndRunFinalizers();
        lock.lock();
        // Waiting gives up the mutex, so late frees can still be noted; it ends as soon as all are
        // in, or after 200 ms, when the loop collects again.
        freed.changed.wait_for(lock, std::chrono::milliseconds(200), allFreed);
    }
    for (const void* record : records)
    {
        // After a timeout a missing record reads as count 0 and fails here with its address.
        EXPECT_EQ(freed.frees[record].count, 1) << record;
        EXPECT_EQ(freed.frees[record].offFinalizerThread, 0) << record;
    }
    lock.unlock();
    SetManagedRecordDestroyHook(nullptr);
    EXPECT_EQ(GetLiveManagedRecordCount(kManagedRecordCurve), curvesBefore);
    EXPECT_EQ(GetLiveManagedRecordCount(kManagedRecordGradient), gradientsBefore);
    EXPECT_EQ(s_UnhandledExceptions.load(), 0);
}

TEST_F(ManagedRecordBindingsTest, GradientCleanupWithoutARecordRaisesArgumentNullAndDestroyOfZeroDoesNothing)
{
    // The casts must match the signatures of the registered functions, because a lookup by name
    // returns an untyped pointer.
    auto cleanup = reinterpret_cast<void (*)(OrvaneObject*)>(const_cast<void*>(orvane_resolve_internal_call("VorelEngine.Gradient::Cleanup")));
    auto destroy = reinterpret_cast<void (*)(void*)>(const_cast<void*>(orvane_resolve_internal_call("VorelEngine.AnimationCurve::Internal_Destroy")));
    ASSERT_NE(cleanup, nullptr);
    ASSERT_NE(destroy, nullptr);
    // Covers both ways of having no record: no object at all, and a gradient whose constructor
    // never ran.
    for (OrvaneObject* self : { static_cast<OrvaneObject*>(nullptr), static_cast<OrvaneObject*>(OrvaneNew<VorelEngine::Gradient>()) })
    {
        try
        {
            cleanup(self);
            ADD_FAILURE() << "no exception";
        }
        catch (const OrvaneExceptionWrapper& wrapper)
        {
            auto* exception = OrvaneAs<System::ArgumentNullException>(wrapper.Exception());
            ASSERT_NE(exception, nullptr);
            EXPECT_EQ(OrvaneStringToUTF8(exception->get_ParamName()), "_vorel_self");
        }
    }
    const int32_t curves = GetLiveManagedRecordCount(kManagedRecordCurve);
    destroy(nullptr);
    EXPECT_EQ(GetLiveManagedRecordCount(kManagedRecordCurve), curves);
}
}
