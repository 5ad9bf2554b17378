/*
 * Checks the life of the control block: it starts with one reference, outlives its target and is
 * destroyed by the last Release, also when several threads take and drop references at once.
 * Destruction is seen through a flag in the test, since the block cannot be read once it is gone.
 */
#include "Runtime/Core/WeakPtrSharedData.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct Target
{
    int value = 7;
};

// Records its own destruction in a flag owned by the test.
class ObservedData : public WeakPtr<Target>::SharedData
{
public:
    ObservedData(Target* target, bool* destroyed) : SharedData(kMemTest, target), m_Destroyed(destroyed) {}
    // Runs even though the tests hold the block through a base pointer, because the base
    // destructor is virtual.
    ~ObservedData() override { *m_Destroyed = true; }

private:
    bool* m_Destroyed;
};
}

TEST(WeakPtrSharedData, StartsWithOneReferenceUnderItsLabel)
{
    // The first label is for the allocation, the second is the constructor's argument.
    WeakPtrSharedData* data = NewObjectWithLabel<WeakPtrSharedData>(kMemTest, kMemTest);
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(data->GetMemoryLabel(), MemLabelId(kMemTest));
    data->Release();
}

TEST(WeakPtrSharedData, LastReleaseDestroysTheBlockAndTheTargetMayDieFirst)
{
    bool destroyed = false;
    Target* target = new Target;
    WeakPtr<Target>::SharedData* data = NewObjectWithLabel<ObservedData>(kMemTest, target, &destroyed);
    EXPECT_EQ(data->GetTarget()->value, 7);

    data->Retain();
    EXPECT_EQ(data->GetRefCount(), 2);

    // Cleared before the delete, so no holder can get a pointer to a dead target.
    data->ClearTarget();
    delete target;
    EXPECT_EQ(data->GetTarget(), nullptr);

    data->Release();
    // One of two references is left, so the block must still exist although its target is gone.
    EXPECT_FALSE(destroyed);
    data->Release();
    EXPECT_TRUE(destroyed);
}

TEST(WeakPtrSharedData, CountStaysExactUnderConcurrentHolders)
{
    bool destroyed = false;
    Target target;
    WeakPtr<Target>::SharedData* data = NewObjectWithLabel<ObservedData>(kMemTest, &target, &destroyed);
    std::vector<std::thread> holders;
    for (int thread = 0; thread < 4; ++thread)
    {
        holders.emplace_back([data] {
            for (int step = 0; step < 20000; ++step)
            {
                // The test keeps its own reference throughout, so these pairs never bring the
                // count to zero.
                data->Retain();
                data->Release();
            }
        });
    }
    for (std::thread& holder : holders)
        holder.join();
    // Read after the joins, so the count is final. A single lost update among the 80,000 pairs
    // would leave it off 1 or destroy the block early.
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_FALSE(destroyed);
    data->Release();
    EXPECT_TRUE(destroyed);
}
