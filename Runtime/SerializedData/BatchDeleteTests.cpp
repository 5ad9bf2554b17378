/*
 * Tests batched destruction with an object type that counts its cleanups and destructions.
 * Cleanups happen on the committing thread and can be checked right after a commit, while
 * destructions usually happen on the deletion thread and have to be waited for. The destructor
 * looks at its thread's name to tell the two apart. The counters are global, so every test resets
 * them first and must see its own objects destroyed before it ends.
 */
#include "Runtime/SerializedData/BatchDelete.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
// Atomic because the deletion thread changes the destruction counters while the test reads them.
std::atomic<int> s_Cleanups { 0 };
std::atomic<int> s_Destructions { 0 };
std::atomic<int> s_DestructionsElsewhere { 0 };  // not on the deletion thread

class DeletedObject : public Object
{
public:
    explicit DeletedObject(MemLabelId label) : Object(label) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    void CleanupBeforeDestroy() override { ++s_Cleanups; }

protected:
    ~DeletedObject() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        // Linux keeps at most 15 characters of a thread's name, so "BatchDeleteObjects" reads back
        // as "BatchDeleteObje".
        if (std::strncmp(name, "BatchDeleteObje", 15) != 0)
            ++s_DestructionsElsewhere;
        // Raised last, so once a test sees the expected total, the count of destructions elsewhere
        // is final too.
        ++s_Destructions;
    }
};

TypeRecord DeletedObject::s_TypeRecord {};

Object* ProduceDeleted(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<DeletedObject>(label, label);
}

void RegisterBatchDeleteTestTypes()
{
    RegisterTestType(&DeletedObject::s_TypeRecord, "DeletedObject", 990861, &Object::s_TypeRecord, ProduceDeleted);
}
const TestTypesAtStartUp s_BatchDeleteTestTypes(RegisterBatchDeleteTestTypes);

class BatchDeleteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Cleanups = 0;
        s_Destructions = 0;
        s_DestructionsElsewhere = 0;
    }

    static Object* Make()
    {
        return Object::Produce(&DeletedObject::s_TypeRecord, &DeletedObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    }

    static bool AllDestroyed(int count)
    {
        return WaitUntil([count] { return s_Destructions.load() == count; });
    }
};
}

TEST_F(BatchDeleteTest, ABatchHoldsAtMost256Slots)
{
    const struct
    {
        uint32_t requested;
        uint64_t capacity;
    } cases[] = { { 1, 1 }, { 88, 88 }, { 256, 256 }, { 300, 256 }, { 600, 256 } };
    for (const auto& testCase : cases)
    {
        BatchDelete batch;
        CreateBatchDelete(batch, testCase.requested);
        EXPECT_EQ(batch.capacity, testCase.capacity) << testCase.requested;
        EXPECT_EQ(batch.size, 0u);
        ASSERT_NE(batch.objects, nullptr);
        // Nothing was filled, so no object is destroyed, but the reserved chunk has to be
        // committed before the next one is created.
        CommitBatchDelete(batch);
    }
}

TEST_F(BatchDeleteTest, IdsAreRemovedAtOnceAndDestroyedOnTheDeletionThread)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    for (int i = 0; i < 600; ++i)
        ids.push_back(Make()->GetInstanceID());
    // With these two, 602 ids go in chunks of 256, 256 and 90; both end up as null slots in the
    // last chunk.
    ids.push_back(0);
    ids.push_back(-999996);  // no such object

    DestroyObjectsBatchedByInstanceID(ids.data(), static_cast<uint32_t>(ids.size()));
    // No wait is needed, because the commit runs the cleanup before it returns.
    EXPECT_EQ(s_Cleanups.load(), 600);
    int reachable = 0;
    for (InstanceID id : ids)
        reachable += Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) != nullptr;
    EXPECT_EQ(reachable, 0);

    EXPECT_TRUE(AllDestroyed(600));
    EXPECT_EQ(s_DestructionsElsewhere.load(), 0);
}

TEST_F(BatchDeleteTest, NullSlotsAndSlotsPastTheFilledSizeAreSkipped)
{
    BatchDelete batch;
    CreateBatchDelete(batch, 5);
    batch.objects[0] = Make();
    batch.objects[1] = nullptr;
    batch.objects[2] = Make();
    // Slots 3 and 4 are never set here; the commit nulls them because they lie past the size.
    batch.size = 3;
    CommitBatchDelete(batch);

    EXPECT_EQ(s_Cleanups.load(), 2);
    EXPECT_TRUE(AllDestroyed(2));
}

TEST_F(BatchDeleteTest, StoppingDestroysEveryEarlierChunkFirstAndCommitsWithoutTheThreadDestroyAtOnce)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    for (int i = 0; i < 700; ++i)
        ids.push_back(Make()->GetInstanceID());
    DestroyObjectsBatchedByInstanceID(ids.data(), static_cast<uint32_t>(ids.size()));
    CleanupBatchDelete();
    // Compared without waiting, since stopping joins the thread after it has emptied the stream.
    EXPECT_EQ(s_Destructions.load(), 700);

    // Stopped: a commit destroys on the calling thread.
    Object* object = Make();
    // The id is read first because the object itself is gone after the next call.
    const InstanceID id = object->GetInstanceID();
    DestroyObjectsBatchedByInstanceID(&id, 1);
    EXPECT_EQ(s_Destructions.load(), 701);
    // Only the object destroyed without the deletion thread counts; the 700 before it were
    // destroyed there.
    EXPECT_EQ(s_DestructionsElsewhere.load(), 1);

    // Starts the thread again, both for the check below and for whatever runs after this test.
    InitializeBatchDelete();
    const InstanceID another = Make()->GetInstanceID();
    DestroyObjectsBatchedByInstanceID(&another, 1);
    EXPECT_TRUE(AllDestroyed(702));
    // Still 1, so the last object was destroyed on the new deletion thread.
    EXPECT_EQ(s_DestructionsElsewhere.load(), 1);
}
