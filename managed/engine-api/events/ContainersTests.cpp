/*
 * Tests a list that also keeps an index of its items, and pools that hand objects out again. The
 * set tests start from a fixture with three distinct items and check, after changes, that list and
 * index still agree. The pool tests follow the counters and the identity of objects that are
 * released and fetched again. Both fixtures start the managed runtime before any managed object is
 * allocated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/events/ListedSet.h"

namespace
{
using System::Collections::Generic::List;
using VorelEngine::Events::InstancePool;
using VorelEngine::Events::ListedSet;
using VorelEngine::Events::ListPool;
using Set = ListedSet<OrvaneObject*>;

// Items the predicate was offered, in call order. It outlives a single test, so clear it before
// use.
std::vector<OrvaneObject*> s_Offered;

// The first parameter is the delegate's bound target, here the array of items to accept; items are
// matched by reference.
bool AcceptFirstAndLast(OrvaneArrayOf<OrvaneObject*>* acceptedItems, OrvaneObject* item)
{
    s_Offered.push_back(item);
    for (int32_t i = 0; i < acceptedItems->Length(); ++i)
    {
        if (acceptedItems->Elements()[i] == item)
            return true;
    }
    return false;
}

// Orders items by their identity hash, reversed, so the sort moves them.
int32_t ByHashDescending(OrvaneObject* a, OrvaneObject* b)
{
    const int32_t ha = System::Object_GetHashCode(a);
    const int32_t hb = System::Object_GetHashCode(b);
    // Compares rather than subtracts, so the result cannot overflow for hashes far apart.
    return ha == hb ? 0 : (ha > hb ? -1 : 1);
}

struct ListedSetTest : ::testing::Test
{
    void SetUp() override
    {
        StartManagedTestRuntime();
        set = OrvaneNew<Set>();
        // Allocation and construction are separate steps, so ctor has to run before the first Add.
        set->ctor();
        for (OrvaneObject*& item : items)
        {
            item = OrvaneNew<ScriptingTests::Plain>();
            set->Add(item);
        }
    }

    // Goes from position to item and back. A wrong index entry fails here, but one left behind for
    // a removed item does not, so tests check that case with IndexOf or Contains.
    void ExpectConsistent()
    {
        for (int32_t i = 0; i < set->get_Count(); ++i)
            EXPECT_EQ(set->IndexOf(set->get_Item(i)), i);
    }

    Set* set = nullptr;
    OrvaneObject* items[3] = {};
};

TEST_F(ListedSetTest, RemovalMovesTheLastItemIntoTheHoleExceptAtTheEnd)
{
    // The order is 0, 1, 2; item 2 fills the hole at position 0, which leaves 2, 1.
    EXPECT_TRUE(set->Remove(items[0]));
    EXPECT_EQ(set->get_Item(0), items[2]);
    EXPECT_EQ(set->IndexOf(items[2]), 0);
    EXPECT_EQ(set->IndexOf(items[0]), -1);
    EXPECT_FALSE(set->Remove(items[0]));

    set->Add(items[0]);
    // After the Add the order is 2, 1, 0, so position 2 is the end and nothing has to move.
    set->RemoveAt(2);
    EXPECT_EQ(set->get_Count(), 2);
    EXPECT_EQ(set->get_Item(0), items[2]);
    EXPECT_EQ(set->get_Item(1), items[1]);
    ExpectConsistent();
}

TEST_F(ListedSetTest, RemoveAllOffersEachItemOnceAndAMovedItemAtItsNewPosition)
{
    OrvaneArrayOf<OrvaneObject*>* accepted = OrvaneNewArrayOf<OrvaneObject*>(2);
    accepted->Elements()[0] = items[0];
    accepted->Elements()[1] = items[2];
    s_Offered.clear();
    auto* match = OrvaneNewDelegate<System::Predicate<OrvaneObject*>>(accepted, &AcceptFirstAndLast);
    EXPECT_EQ(set->RemoveAll(match), 2);
    // Position 0 offers item 0, which goes and lets item 2 in; position 0 then offers item 2,
    // which goes and lets item 1 in; item 1 is offered last and stays.
    EXPECT_EQ(s_Offered, (std::vector<OrvaneObject*> { items[0], items[2], items[1] }));
    ASSERT_EQ(set->get_Count(), 1);
    EXPECT_EQ(set->get_Item(0), items[1]);
    EXPECT_EQ(set->IndexOf(items[1]), 0);
}

TEST_F(ListedSetTest, SortReindexesEveryItem)
{
    set->Sort(OrvaneNewDelegate<System::Comparison<OrvaneObject*>>(nullptr, &ByHashDescending));
    // Neighbours may share a hash, so equality is accepted.
    for (int32_t i = 1; i < set->get_Count(); ++i)
        EXPECT_GE(System::Object_GetHashCode(set->get_Item(i - 1)), System::Object_GetHashCode(set->get_Item(i)));
    ExpectConsistent();
}

TEST_F(ListedSetTest, DuplicatesAreRefusedBeforeAnythingChanges)
{
    EXPECT_EQ(DescribeRaised([&] { set->Add(items[1]); }), "System.ArgumentException: An item with the same key has already been added.\nParameter name: key");
    EXPECT_EQ(set->get_Count(), 3);
    // Unlike Add, this reports a duplicate through its result and does not raise.
    EXPECT_FALSE(set->AddIfAbsent(items[1]));

    // Item 2 already lies at position 2, so storing it at position 0 as well has to raise and
    // leave both positions alone.
    EXPECT_FALSE(DescribeRaised([&] { set->set_Item(0, items[2]); }).empty());
    EXPECT_EQ(set->get_Item(0), items[0]);
    EXPECT_EQ(set->get_Item(2), items[2]);
    ExpectConsistent();

    // Storing the item already at the position, or a new one, keeps list and index in step.
    set->set_Item(1, items[1]);
    OrvaneObject* fresh = OrvaneNew<ScriptingTests::Plain>();
    set->set_Item(1, fresh);
    EXPECT_FALSE(set->Contains(items[1]));
    EXPECT_EQ(set->IndexOf(fresh), 1);
    ExpectConsistent();
}

TEST_F(ListedSetTest, InsertAndEnumeratorsAreRefusedEvenWhenEmpty)
{
    set->Clear();
    EXPECT_EQ(set->get_Count(), 0);
    EXPECT_FALSE(set->Contains(items[0]));
    EXPECT_FALSE(set->get_IsReadOnly());
    // rfind from position 0 is a prefix test, so the exception type is compared and the message is
    // not.
    EXPECT_EQ(DescribeRaised([&] { set->Insert(0, items[0]); }).rfind("System.NotSupportedException", 0), 0u);
    EXPECT_EQ(DescribeRaised([&] { set->GetEnumerator(); }).rfind("System.NotImplementedException", 0), 0u);
}

struct PoolTest : ::testing::Test
{
    void SetUp() override
    {
        StartManagedTestRuntime();
        RegisterDebugBindings();
    }
};

TEST_F(PoolTest, CountsFollowGetAndReleaseAndAReleasedObjectComesBack)
{
    auto* pool = OrvaneNew<InstancePool<OrvaneObject*>>();
    pool->ctor(nullptr, nullptr);
    OrvaneObject* object = pool->Get();
    EXPECT_EQ((std::vector<int32_t> { pool->get_createdCount(), pool->get_activeCount(), pool->get_pooledCount() }), (std::vector<int32_t> { 1, 1, 0 }));
    pool->Release(object);
    EXPECT_EQ((std::vector<int32_t> { pool->get_createdCount(), pool->get_activeCount(), pool->get_pooledCount() }), (std::vector<int32_t> { 1, 0, 1 }));
    // The released object is handed out again, so the created count stays at 1.
    EXPECT_EQ(pool->Get(), object);
    EXPECT_EQ(pool->get_createdCount(), 1);
}

TEST_F(PoolTest, ARepeatedReleaseIsReportedAndNotStoredAgainWhereverTheObjectLies)
{
    auto* pool = OrvaneNew<InstancePool<OrvaneObject*>>();
    pool->ctor(nullptr, nullptr);
    OrvaneObject* first = pool->Get();
    OrvaneObject* second = pool->Get();
    pool->Release(first);
    pool->Release(second);
    // Created after the two valid releases, so that it counts only errors from the repeated ones.
    LogRecorder recorder;
    pool->Release(second);  // on top
    pool->Release(first);   // deeper
    EXPECT_EQ(recorder.OfType(kLogTypeError).size(), 2u);
    EXPECT_EQ(pool->get_pooledCount(), 2);
    EXPECT_EQ(pool->get_activeCount(), 0);
    OrvaneObject* a = pool->Get();
    OrvaneObject* b = pool->Get();
    // Had a repeated release been stored, two Gets could hand the same object to two users.
    EXPECT_NE(a, b);
}

TEST_F(PoolTest, ListsComeBackEmptyAndKeepTheirCapacity)
{
    List<int32_t>* list = ListPool<int32_t>::Get();
    for (int32_t i = 0; i < 10; ++i)
        list->Add(i);
    const int32_t capacity = list->get_Capacity();
    ListPool<int32_t>::Release(list);
    List<int32_t>* again = ListPool<int32_t>::Get();
    // Identity comes first: the capacity check below means something only for the same list.
    EXPECT_EQ(again, list);
    EXPECT_EQ(again->get_Count(), 0);
    EXPECT_EQ(again->get_Capacity(), capacity);
    ListPool<int32_t>::Release(again);
}
}
