/*
 * Exercises marker ids, category and marker callbacks, listener lists and frame callbacks on
 * registries that live for one test. The recorder functions get a vector or counter through
 * userData, so a test can compare what was heard with what it expects. Markers outlive their
 * registry in the global list, so ids restart at 1 per registry while that list keeps growing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Profiler/ProfilerRegistry.h"

namespace
{
TEST(ProfilerMarker, NewMarkersHeadTheListWithoutIdsWhenNoRegistryExists)
{
    EXPECT_EQ(GetProfilerRegistry(), nullptr);
    static ProfilerMarker first(14, "Test.First", 0);
    static ProfilerMarker second(14, "Test.Second", 0);
    // Function-local statics are constructed when control first reaches them, so these two are the
    // newest markers here and precede those built at start-up.
    EXPECT_EQ(GetProfilerMarkerListHead(), &second);
    EXPECT_EQ(second.next, &first);
    EXPECT_EQ(first.id, -1);
    EXPECT_EQ(second.id, -1);
}

void RecordMarker(const ProfilerMarker& marker, void* userData)
{
    static_cast<std::vector<std::string>*>(userData)->push_back(marker.name);
}

TEST(ProfilerRegistry, MarkersDrawIdsInOrderAndReuseLendsTheId)
{
    ProfilerRegistry registry;
    // Markers join the global list for good, so they live as long as the process.
    static ProfilerMarker a(0, "A", 0);
    static ProfilerMarker b(5, "B", 0);
    static ProfilerMarker sameNameSameCategory(0, "A", 0);
    static ProfilerMarker sameNameOtherCategory(1, "A", 0);
    std::vector<std::string> seen;
    registry.RegisterMarker(&a, false);
    registry.AddMarkerCallback(RecordMarker, &seen);
    EXPECT_EQ(seen, (std::vector<std::string> { "A" }));
    registry.RegisterMarker(&b, false);
    // Reuse matches name and category together: this marker is lent A's id 1, while the next one
    // differs in category and draws 3.
    registry.RegisterMarker(&sameNameSameCategory, true);
    registry.RegisterMarker(&sameNameOtherCategory, true);

    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(sameNameSameCategory.id, 1);
    EXPECT_EQ(sameNameOtherCategory.id, 3);
    EXPECT_EQ(registry.GetMarkerCount(), 3u);
    EXPECT_EQ(registry.GetMarker(3), &sameNameOtherCategory);
    EXPECT_EQ(registry.GetMarker(4), nullptr);
    // Four registrations give three entries, since the marker that borrowed an id is not
    // announced.
    EXPECT_EQ(seen, (std::vector<std::string> { "A", "B", "A" }));

    registry.RemoveMarkerCallback(RecordMarker, &seen);
    static ProfilerMarker late(0, "Late", 0);
    registry.RegisterMarker(&late, false);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(ProfilerRegistry, MarkerPagesGrowPastOnePage)
{
    ProfilerRegistry registry;
    // Markers join the global list for good, so they live as long as the process.
    static std::vector<ProfilerMarker*> markers;
    // Without reuse each marker draws its own id despite the shared name and category, and 1500 of
    // them overflow a page of 1024 entries. As ids start at 1, id 1025 belongs to markers[1024].
    for (int index = 0; index < 1500; ++index)
    {
        markers.push_back(new ProfilerMarker(0, "Same", 0));
        registry.RegisterMarker(markers.back(), false);
    }
    EXPECT_EQ(registry.GetMarker(1025), markers[1024]);
    EXPECT_EQ(registry.GetMarker(1500)->id, 1500);
}

void RecordCategory(const ProfilerCategoryInfo& category, void* userData)
{
    // Keeps the address of the row, not a copy, so the row must outlast the callback.
    static_cast<std::vector<const ProfilerCategoryInfo*>*>(userData)->push_back(&category);
}

TEST(ProfilerRegistry, CategoryCallbackHearsEveryCategoryAtOnce)
{
    ProfilerRegistry registry;
    std::vector<const ProfilerCategoryInfo*> seen;
    registry.AddCategoryCallback(RecordCategory, &seen);
    ASSERT_EQ(seen.size(), 27u);
    EXPECT_STREQ(seen[0]->name, "Render");
    EXPECT_EQ(seen[0]->colorRGBA, 0x7B9E05FFu);
    EXPECT_EQ(seen[0]->colorABGR, 0xFF059E7Bu);
    EXPECT_STREQ(seen[22]->name, "Internal");
    EXPECT_EQ(seen[22]->colorRGBA, 0x646464BFu);
    EXPECT_STREQ(seen[26]->name, "Build Interface");
    EXPECT_EQ(GetProfilerCategoryInfo(27), nullptr);
    registry.RemoveCategoryCallback(RecordCategory, &seen);
}

void CountFrame(void* userData)
{
    ++*static_cast<int*>(userData);
}

TEST(ProfilerRegistry, ListenersAndFrameCallbacksAddAndRemove)
{
    ProfilerRegistry registry;
    ProfilerEventListener first = {};
    ProfilerEventListener second = {};
    ProfilerEventListener* head = nullptr;
    registry.AddListener(&first, &head);
    registry.AddListener(&second, &head);
    EXPECT_EQ(head, &second);
    EXPECT_EQ(second.next, &first);
    registry.RemoveListener(&second, &head);
    EXPECT_EQ(head, &first);
    // The listener is already unlinked, so this call must leave the list as it is.
    registry.RemoveListener(&second, &head);
    EXPECT_EQ(head, &first);

    int frames = 0;
    int other = 0;
    registry.AddFrameCallback(CountFrame, &frames);
    registry.AddFrameCallback(CountFrame, &other);
    registry.RemoveFrameCallback(CountFrame, &frames);
    // A pair is matched by function and userData together, so the repeated removal finds nothing
    // and the pair with other remains.
    registry.RemoveFrameCallback(CountFrame, &frames);
    EXPECT_EQ(registry.GetFrameCallbackCount(), 1u);
}
}
