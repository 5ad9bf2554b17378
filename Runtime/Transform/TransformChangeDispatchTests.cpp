/*
 * Exercises the change dispatcher against real hierarchies: a test marks slots for a system,
 * queues the hierarchy, gathers, then checks both the returned entries and the bits left behind.
 * The fixture registers two systems and owns the hierarchies, while the dispatcher is one global
 * object, so settings a test changes there have to be put back before it ends. A change passes
 * from interest bit to changed bit to pending list and is consumed by a gather, which is why
 * marking, queueing and gathering have to happen in that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformTestHierarchies.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
// Pairs order by hierarchy address, then by slot, so gathered results can be sorted and compared
// as plain vectors.
typedef std::pair<TransformHierarchy*, uint32_t> Entry;

// A handle is a bit number from 0 to 63. The one is widened before the shift because a 32-bit int
// could not reach the upper handles; a handle of -1 must not be passed.
uint64_t Bit(TransformChangeSystemHandle handle)
{
    return uint64_t(1) << handle;
}

class TransformChangeDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        systemA = TransformChangeDispatch::RegisterSystem("TestSystemA", TransformChangeFlag(kChangePosition));
        systemB = TransformChangeDispatch::RegisterSystem("TestSystemB", TransformChangeFlag(kChangeRotation));
        // A fatal failure in SetUp keeps gtest from running the test body, which would otherwise
        // shift by a negative handle in Bit.
        ASSERT_GE(systemA, 0);
        ASSERT_GE(systemB, 0);
    }

    void TearDown() override
    {
        // Destroy takes a hierarchy that is still queued off the pending list, so changes a test
        // left ungathered do not leak into the next one.
        for (TransformHierarchy* hierarchy : hierarchies)
            TransformHierarchy::Destroy(hierarchy);
        TransformChangeDispatch::UnregisterSystem(systemA);
        TransformChangeDispatch::UnregisterSystem(systemB);
    }

    // Hands ownership to the fixture. A test that destroys a kept hierarchy itself must first
    // erase it from the list, or TearDown would free it a second time.
    TransformHierarchy* Keep(TransformHierarchy* hierarchy)
    {
        hierarchies.push_back(hierarchy);
        return hierarchy;
    }

    // A flat hierarchy whose every transform wants both test systems.
    TransformHierarchy* MakeWatched(uint32_t count)
    {
        TransformHierarchy* hierarchy = Keep(BuildFlatTestHierarchy(count));
        for (uint32_t index = 0; index < count; ++index)
        {
            // MarkChanged drops bits the slot has no interest in, so without these calls Change
            // would mark nothing.
            TransformChangeDispatch::SetSystemInterested(*hierarchy, index, systemA, true);
            TransformChangeDispatch::SetSystemInterested(*hierarchy, index, systemB, true);
        }
        return hierarchy;
    }

    // The descendant mask is 0, so the change stays on the one slot even when that slot is the
    // root. Marking merely sets bits; the second call puts the hierarchy on the pending list and
    // has to come after, when the new bits are there to be seen.
    static void Change(TransformHierarchy* hierarchy, uint32_t index, uint64_t systems)
    {
        TransformHierarchy::MarkChanged(*hierarchy, index, systems, 0);
        TransformChangeDispatch::QueueChangedHierarchy(*hierarchy);
    }

    // Gathering consumes: the system's bits are cleared, so a second call without new changes
    // returns an empty vector. The result is sorted because the gather may be split over jobs, and
    // tests should not depend on the order in which entries arrive.
    static std::vector<Entry> Gather(TransformChangeSystemHandle handle)
    {
        dynamic_array<TransformAccess> changed;
        const uint32_t count = TransformChangeDispatch::GetChangedTransforms(handle, changed);
        EXPECT_EQ(count, changed.size());
        std::vector<Entry> entries;
        for (const TransformAccess& access : changed)
            entries.emplace_back(access.hierarchy, access.index);
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    static const dynamic_array<TransformHierarchy*>& Pending() { return gTransformChangeDispatch->pendingHierarchies; }

    // Searches the list itself instead of reading pendingListIndex, so that the two records can be
    // checked against each other.
    static bool IsPending(const TransformHierarchy* hierarchy)
    {
        return std::find(Pending().begin(), Pending().end(), hierarchy) != Pending().end();
    }

    // Every queued hierarchy knows its own place in the list.
    static void ExpectPendingIndicesConsistent()
    {
        for (size_t position = 0; position < Pending().size(); ++position)
            EXPECT_EQ(Pending()[position]->pendingListIndex, int32_t(position));
    }

    TransformChangeSystemHandle systemA = -1;
    TransformChangeSystemHandle systemB = -1;
    std::vector<TransformHierarchy*> hierarchies;
};

TEST_F(TransformChangeDispatchTest, RegistrationFillsBitsUpToSixtyFourAndReusesTheLowestFreed)
{
    TransformChangeDispatch& dispatch = *gTransformChangeDispatch;
    // A system's bit appears under the kinds it registered for and not under the others: systemA
    // asked for position, so its rotation bit stays clear.
    EXPECT_EQ(dispatch.systemsByKind[kChangePosition] & Bit(systemA), Bit(systemA));
    EXPECT_EQ(dispatch.systemsByKind[kChangeRotation] & Bit(systemA), 0u);
    EXPECT_EQ(TransformChangeDispatch::GetPermanentInterestMask(TransformChangeFlag(kChangePosition) | TransformChangeFlag(kChangeRotation)) & (Bit(systemA) | Bit(systemB)),
        Bit(systemA) | Bit(systemB));
    EXPECT_STREQ(dispatch.systemNames[systemB].c_str(), "TestSystemB");

    std::vector<TransformChangeSystemHandle> extra;
    ConsoleCapture console;
    // Registers until the dispatcher refuses with a negative handle, which happens once all 64
    // bits are taken. The console capture is already active, so it sees the message of that last,
    // failing call.
    for (TransformChangeSystemHandle handle; (handle = TransformChangeDispatch::RegisterSystem("Extra", 0x1FF)) >= 0;)
        extra.push_back(handle);
    EXPECT_EQ(dispatch.registeredSystems, ~uint64_t(0));
    EXPECT_TRUE(console.Contains("Only up to 64 systems are supported in TransformChangeDispatch"));
    ASSERT_FALSE(extra.empty());

    TransformChangeSystemHandle freed = extra[extra.size() / 2];
    // UnregisterSystem takes the handle by reference and overwrites it with -1, so the bit number
    // has to be kept separately for the checks that follow.
    const TransformChangeSystemHandle freedBit = freed;
    TransformChangeDispatch::UnregisterSystem(freed);
    EXPECT_EQ(freed, -1);
    EXPECT_STREQ(dispatch.systemNames[freedBit].c_str(), "");
    for (uint32_t kind = 0; kind < kChangeKindCount; ++kind)
        EXPECT_EQ(dispatch.systemsByKind[kind] & Bit(freedBit), 0u);
    // Every other bit is still taken, so the freed number is the one a new system can get.
    EXPECT_EQ(TransformChangeDispatch::RegisterSystem("Again", 1), freedBit);
    extra[extra.size() / 2] = freedBit;

    // Iterates by reference because unregistering writes to the handle. Afterwards the fixture's
    // two systems are still registered for TearDown.
    for (TransformChangeSystemHandle& handle : extra)
        TransformChangeDispatch::UnregisterSystem(handle);
    TransformChangeSystemHandle none = -1;
    // Unregistering a handle of -1 is accepted and leaves it at -1.
    TransformChangeDispatch::UnregisterSystem(none);
    EXPECT_EQ(none, -1);
}

TEST_F(TransformChangeDispatchTest, RepeatedChangesQueueOnceAndGatherAsOneEntryWithTheUnionOfBits)
{
    // The two changes hit the same slot with different bits. The second finds the hierarchy
    // already queued and must add its bit without adding a second list entry.
    TransformHierarchy* hierarchy = MakeWatched(3);
    Change(hierarchy, 1, Bit(systemA));
    Change(hierarchy, 1, Bit(systemB));
    EXPECT_EQ(std::count(Pending().begin(), Pending().end(), hierarchy), 1);

    dynamic_array<TransformAccess> changed;
    dynamic_array<uint64_t> masks;
    // Asking for both systems at once yields one entry whose mask is the OR of the two bits, not
    // one entry per system.
    ASSERT_EQ(TransformChangeDispatch::GetChangedTransformsAndMasks(Bit(systemA) | Bit(systemB), changed, masks), 1u);
    EXPECT_EQ(changed[0], (TransformAccess { hierarchy, 1 }));
    EXPECT_EQ(masks[0], Bit(systemA) | Bit(systemB));
    // Both bits were consumed, so nothing holds the hierarchy in the list, and its stored place
    // returns to -1.
    EXPECT_EQ(hierarchy->pendingListIndex, -1);
    EXPECT_FALSE(IsPending(hierarchy));
}

TEST_F(TransformChangeDispatchTest, GatheringOneSystemLeavesTheOthersBitsPending)
{
    TransformHierarchy* hierarchy = MakeWatched(4);
    // Slot 2 now holds bits A and B, slot 3 just A. Gathering A returns both slots and leaves B on
    // slot 2, which alone must keep the hierarchy queued until B is gathered.
    Change(hierarchy, 2, Bit(systemA) | Bit(systemB));
    Change(hierarchy, 3, Bit(systemA));

    EXPECT_EQ(Gather(systemA), (std::vector<Entry> { { hierarchy, 2 }, { hierarchy, 3 } }));
    EXPECT_EQ(hierarchy->hasChangedMask[2], Bit(systemB));
    EXPECT_EQ(hierarchy->combinedChangedMask & (Bit(systemA) | Bit(systemB)), Bit(systemB));
    EXPECT_TRUE(IsPending(hierarchy));
    ExpectPendingIndicesConsistent();
    EXPECT_TRUE(Gather(systemA).empty());

    EXPECT_EQ(Gather(systemB), (std::vector<Entry> { { hierarchy, 2 } }));
    EXPECT_EQ(hierarchy->pendingListIndex, -1);
    EXPECT_FALSE(IsPending(hierarchy));
}

TEST_F(TransformChangeDispatchTest, PollOnlyBitsNeverQueueAndAGatherDropsThemFromTheCombinedMask)
{
    TransformChangeDispatch& dispatch = *gTransformChangeDispatch;
    // The poll-only set belongs to the global dispatcher, so it is extended rather than replaced
    // and restored at the end. The checks in between are non-fatal, so a failing one still lets
    // the restore run.
    const uint64_t savedPollOnly = dispatch.pollOnlySystems;
    TransformChangeDispatch::SetPollOnlySystems(savedPollOnly | Bit(systemB));

    TransformHierarchy* hierarchy = MakeWatched(2);
    // The bit is marked on the slot, but a change made up of poll-only bits is no reason to queue
    // the hierarchy.
    Change(hierarchy, 1, Bit(systemB));
    EXPECT_EQ(hierarchy->pendingListIndex, -1);

    Change(hierarchy, 0, Bit(systemA));
    EXPECT_TRUE(IsPending(hierarchy));
    EXPECT_EQ(Gather(systemA), (std::vector<Entry> { { hierarchy, 0 } }));
    // The gather rebuilds the combined mask without the poll-only bit, so the hierarchy can leave
    // the list, while slot 1 keeps its own bit for whoever polls it.
    EXPECT_EQ(hierarchy->combinedChangedMask & Bit(systemB), 0u);
    EXPECT_EQ(hierarchy->hasChangedMask[1], Bit(systemB));
    EXPECT_EQ(hierarchy->pendingListIndex, -1);

    TransformChangeDispatch::SetPollOnlySystems(savedPollOnly);
}

TEST_F(TransformChangeDispatchTest, HasChangesAnswersTrueOnceThenFalse)
{
    TransformHierarchy* hierarchy = MakeWatched(2);
    Change(hierarchy, 1, Bit(systemA));
    // The query consumes what it finds: it clears the slot's bit, so asking again without a new
    // change answers false.
    EXPECT_TRUE(TransformChangeDispatch::HasChanges(Bit(systemA)));
    EXPECT_FALSE(TransformChangeDispatch::HasChanges(Bit(systemA)));
    EXPECT_EQ(hierarchy->hasChangedMask[1], 0u);
}

TEST_F(TransformChangeDispatchTest, ClearingInterestDiscardsThePendingChange)
{
    TransformHierarchy* hierarchy = MakeWatched(3);
    Change(hierarchy, 1, Bit(systemA));
    Change(hierarchy, 2, Bit(systemA));
    // Withdrawing interest also clears the slot's unconsumed bit for that system. Slot 2 was
    // marked in the same way and must still come back.
    TransformChangeDispatch::SetSystemInterested(*hierarchy, 1, systemA, false);
    EXPECT_FALSE(TransformChangeDispatch::IsSystemInterested(*hierarchy, 1, systemA));
    EXPECT_TRUE(TransformChangeDispatch::IsSystemInterested(*hierarchy, 2, systemA));
    EXPECT_EQ(Gather(systemA), (std::vector<Entry> { { hierarchy, 2 } }));

    // Uninterested transforms are never marked.
    Change(hierarchy, 1, Bit(systemA));
    EXPECT_TRUE(Gather(systemA).empty());
}

TEST_F(TransformChangeDispatchTest, DestroyingAQueuedHierarchyMovesTheLastIntoItsPlace)
{
    TransformHierarchy* first = MakeWatched(1);
    TransformHierarchy* middle = MakeWatched(1);
    TransformHierarchy* last = MakeWatched(1);
    for (TransformHierarchy* hierarchy : { first, middle, last })
        Change(hierarchy, 0, Bit(systemA));
    // Read before the destruction, since the header is freed along with its arrays.
    const int32_t place = first->pendingListIndex;
    const size_t size = Pending().size();

    // The first hierarchy made is the first one kept, so this removes the right entry and TearDown
    // will not destroy it again.
    hierarchies.erase(hierarchies.begin());
    TransformHierarchy::Destroy(first);
    EXPECT_EQ(Pending().size(), size - 1);
    // Removal fills the gap with the last entry instead of shifting the rest, so the moved
    // hierarchy's stored index must be updated too.
    EXPECT_EQ(last->pendingListIndex, place);
    EXPECT_EQ(Pending()[place], last);
    ExpectPendingIndicesConsistent();
    // Gather sorts by address, and allocation order says nothing about that, hence min and max.
    EXPECT_EQ(Gather(systemA), (std::vector<Entry> { { std::min(middle, last), 0 }, { std::max(middle, last), 0 } }));
}

// Enough hierarchies for several job ranges, and batches past 32 in one of them: every marked
// transform comes back exactly once, and the hierarchies that keep bits stay listed in order.
TEST_F(TransformChangeDispatchTest, GatherAcrossJobsReturnsEveryChangeOnceAndCompactsThePendingList)
{
    std::vector<Entry> expected;
    std::vector<TransformHierarchy*> keptForB;
    for (uint32_t number = 0; number < 700; ++number)
    {
        // Hierarchy 7 is the large one: it starts at index 1 and steps by two, giving 50 changed
        // slots, more than one batch of 32. The others have one changed slot when odd and two when
        // even, which makes 1099 expected entries in total.
        const uint32_t size = number == 7 ? 100 : 3;
        TransformHierarchy* hierarchy = MakeWatched(size);
        for (uint32_t index = number % 2; index < size; index += 2)
        {
            Change(hierarchy, index, Bit(systemA));
            expected.emplace_back(hierarchy, index);
        }
        if (number % 3 == 0)
        {
            // Every third hierarchy also gets a B change on its root, 234 of them, and must
            // survive the gather of A in the list.
            Change(hierarchy, 0, Bit(systemB));
            keptForB.push_back(hierarchy);
        }
    }
    std::sort(expected.begin(), expected.end());
    // The count may overestimate but must not fall short of what a gather returns.
    EXPECT_GE(TransformChangeDispatch::CountChanged(Bit(systemA)), expected.size());

    EXPECT_EQ(Gather(systemA), expected);
    ExpectPendingIndicesConsistent();
    for (TransformHierarchy* hierarchy : hierarchies)
    {
        const bool kept = std::find(keptForB.begin(), keptForB.end(), hierarchy) != keptForB.end();
        EXPECT_EQ(IsPending(hierarchy), kept);
    }
    EXPECT_EQ(Gather(systemB).size(), keptForB.size());
}

TEST_F(TransformChangeDispatchTest, GatherWithNothingPendingStillCompletesOnce)
{
    struct Calls
    {
        // Batches may run on worker threads, so their counter is atomic. Both counters are read
        // straight after the call, which therefore has to be done with its callbacks when it
        // returns.
        std::atomic<int> batches { 0 };
        int completions = 0;
    } calls;
    auto batch = [](void* data, uint32_t, const TransformAccess*, const uint64_t*, uint32_t) { static_cast<Calls*>(data)->batches++; };
    auto completion = [](void* data) { static_cast<Calls*>(data)->completions++; };
    EXPECT_EQ(TransformChangeDispatch::CountChanged(Bit(systemA)), 0u);
    TransformChangeDispatch::ForEachChanged(Bit(systemA), batch, &calls, completion);
    EXPECT_EQ(calls.batches.load(), 0);
    EXPECT_EQ(calls.completions, 1);

    // The first hierarchy this test keeps, hence index 0 below. Its 40 changes split into a batch
    // of 32 and one of 8; the completion count reaches 2 because the counters carry over from the
    // empty run.
    MakeWatched(40);
    for (uint32_t index = 0; index < 40; ++index)
        Change(hierarchies[0], index, Bit(systemA));
    TransformChangeDispatch::ForEachChanged(Bit(systemA), batch, &calls, completion);
    EXPECT_EQ(calls.batches.load(), 2);
    EXPECT_EQ(calls.completions, 2);
}

// The calling thread runs the last range itself instead of waiting for a worker to wake; a small
// gather is one range, so it never leaves the calling thread.
TEST_F(TransformChangeDispatchTest, GatherRunsTheCallersRangeOnTheCallingThread)
{
    struct Entries
    {
        std::atomic<uint32_t> onCaller { 0 };
        std::atomic<uint32_t> elsewhere { 0 };
    };
    auto batch = [](void* data, uint32_t, const TransformAccess*, const uint64_t*, uint32_t count) {
        Entries& entries = *static_cast<Entries*>(data);
        (IsMainThread() ? entries.onCaller : entries.elsewhere) += count;
    };
    for (const uint32_t hierarchyCount : { 1u, 100u, 3000u })
    {
        SCOPED_TRACE(hierarchyCount);
        // Hierarchies pile up over the three rounds, but each gather consumes its changes, so a
        // round sees just the ones it marked itself.
        for (uint32_t number = 0; number < hierarchyCount; ++number)
            Change(MakeWatched(1), 0, Bit(systemA));
        Entries entries;
        TransformChangeDispatch::ForEachChanged(Bit(systemA), batch, &entries, nullptr);
        EXPECT_GT(entries.onCaller.load(), 0u);
        if (hierarchyCount <= 100)
        {
            EXPECT_EQ(entries.elsewhere.load(), 0u);
        }
        // Whatever the split between threads, no entry may be lost or handed out twice. For 3000
        // hierarchies the split itself is left open, as it depends on the workers.
        EXPECT_EQ(entries.onCaller.load() + entries.elsewhere.load(), hierarchyCount);
        EXPECT_TRUE(Pending().empty());
    }
}

TEST_F(TransformChangeDispatchTest, TypeSystemsFollowTheTransformClassAndItsSubclasses)
{
    TransformChangeSystemHandle typed = TransformChangeDispatch::RegisterSystemForType("TestTyped", &Transform::s_TypeRecord, TransformChangeFlag(kChangeScale));
    ASSERT_GE(typed, 0);
    TransformChangeDispatch& dispatch = *gTransformChangeDispatch;
    EXPECT_NE(dispatch.permanentSystems & Bit(typed), 0u);
    // The type table is filled for subclasses too: registering for Transform also sets the bit at
    // RectTransform's type index.
    EXPECT_NE(dispatch.permanentInterestByType.Get(int32_t(Transform::s_TypeRecord.runtimeTypeIndex)) & Bit(typed), 0u);
    EXPECT_NE(dispatch.permanentInterestByType.Get(int32_t(UI::RectTransform::s_TypeRecord.runtimeTypeIndex)) & Bit(typed), 0u);

    Transform* transform = static_cast<Transform*>(Object::Produce(&Transform::s_TypeRecord, &Transform::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    TransformHierarchy* hierarchy = Keep(BuildFlatTestHierarchy(1));
    // Gives the slot an object, so the recomputation has a type from which to find its permanent
    // systems.
    hierarchy->transforms[0] = transform;
    TransformChangeDispatch::SetSystemInterested(*hierarchy, 0, systemA, true);
    // Written directly, without queueing, to see whether the recomputation leaves an unconsumed
    // change alone.
    hierarchy->hasChangedMask[0] = Bit(systemA);

    TransformChangeDispatch::RecomputePermanentInterest(*hierarchy, 0);
    // A stays because it was set by hand, the typed system is added through the object's type, and
    // B stays out because nobody asked for it on this slot.
    EXPECT_EQ(hierarchy->interestMask[0] & (Bit(systemA) | Bit(systemB) | Bit(typed)), Bit(systemA) | Bit(typed));
    EXPECT_EQ(hierarchy->combinedInterestMask & Bit(typed), Bit(typed));
    EXPECT_EQ(hierarchy->hasChangedMask[0], Bit(systemA));

    const TransformChangeSystemHandle typedBit = typed;
    TransformChangeDispatch::UnregisterSystem(typed);
    EXPECT_EQ(dispatch.permanentSystems & Bit(typedBit), 0u);
    EXPECT_EQ(dispatch.permanentInterestByType.Get(int32_t(Transform::s_TypeRecord.runtimeTypeIndex)) & Bit(typedBit), 0u);
    // Clears the slot before the object goes away, so the hierarchy holds no pointer to a
    // destroyed transform until TearDown.
    hierarchy->transforms[0] = nullptr;
    Object::DestroySingleObject(transform);
}
}
