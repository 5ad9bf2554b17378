/*
 * Checks that a Profiler replays its registered threads to a new callback, that removal works on
 * pairs of function and userData, and that the engine's own stats markers reach the global marker
 * list. The thread tests use a local Profiler each, while the marker test only reads the
 * process-wide list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerStats.h"

namespace
{
// Holds strings of its own, so the recorded text stays valid after the callback returns.
struct SeenThread
{
    uint64_t threadId;
    std::string groupName;
    std::string name;
};

void RecordThread(const ProfilerThreadInfo& info, void* userData)
{
    static_cast<std::vector<SeenThread>*>(userData)->push_back(SeenThread{ info.threadId, info.groupName, info.name });
}

void OtherCallback(const ProfilerThreadInfo&, void*) {}

TEST(Profiler, NewThreadCallbackHearsOfEveryRegisteredThreadBeforeReturning)
{
    Profiler profiler;
    profiler.RegisterThread(11, "Main", "Main Thread");
    profiler.RegisterThread(22, "Job", "Worker Thread");
    profiler.RegisterThread(33, "Loading", nullptr);

    std::vector<SeenThread> seen;
    profiler.AddThreadCallback(RecordThread, &seen);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].threadId, 11u);
    EXPECT_EQ(seen[0].groupName, "Main");
    EXPECT_EQ(seen[0].name, "Main Thread");
    EXPECT_EQ(seen[1].threadId, 22u);
    EXPECT_EQ(seen[1].name, "Worker Thread");
    EXPECT_EQ(seen[2].threadId, 33u);
    // The thread registered with a null name is expected to arrive with an empty one.
    EXPECT_EQ(seen[2].name, "");
}

TEST(Profiler, RemoveTakesOneMatchingPair)
{
    Profiler profiler;
    std::vector<SeenThread> seen;
    std::vector<SeenThread> otherSeen;
    profiler.AddThreadCallback(RecordThread, &seen);
    profiler.AddThreadCallback(RecordThread, &seen);
    profiler.AddThreadCallback(RecordThread, &otherSeen);
    // The same pair was added twice and one call takes out one copy, so the count goes from 3 to
    // 2.
    profiler.RemoveThreadCallback(RecordThread, &seen);
    EXPECT_EQ(profiler.GetThreadCallbackCount(), 2u);

    // Neither another function with the same userData nor the same function with null userData
    // matches a pair.
    profiler.RemoveThreadCallback(OtherCallback, &seen);
    profiler.RemoveThreadCallback(RecordThread, nullptr);
    EXPECT_EQ(profiler.GetThreadCallbackCount(), 2u);

    profiler.RemoveThreadCallback(RecordThread, &otherSeen);
    profiler.RemoveThreadCallback(RecordThread, &seen);
    EXPECT_EQ(profiler.GetThreadCallbackCount(), 0u);
}

TEST(ProfilerStats, MarkersAreInTheGlobalList)
{
    const struct
    {
        const ProfilerMarker* declared;
        const char* name;
        uint16_t category;
    } expected[] = {
        { &gFrameTimeMarker, "FrameTime", 22 },
        { &gCollectGlobalStatsMarker, "Profiler.CollectGlobalStats", 17 },
        { &gCollectAudioStatsMarker, "Profiler.CollectAudioStats", 17 },
        { &gCollectGPUSamplesMarker, "CollectGPUSamples", 17 },
    };
    for (const auto& row : expected)
    {
        const ProfilerMarker* found = nullptr;
        for (const ProfilerMarker* marker = GetProfilerMarkerListHead(); marker != nullptr; marker = marker->next)
        {
            // The walk goes on after a match, so an older marker of the same name, lying further
            // down, would replace this one and fail the comparison.
            if (strcmp(marker->name, row.name) == 0)
                found = marker;
        }
        EXPECT_EQ(found, row.declared) << row.name;
        // EXPECT_EQ does not end the test, so a missing marker must skip the checks that read
        // through found.
        if (found == nullptr)
            continue;
        EXPECT_EQ(found->category, row.category) << row.name;
        EXPECT_EQ(found->flags, 8) << row.name;
        EXPECT_EQ(found->id, -1) << row.name;
    }
}
}
