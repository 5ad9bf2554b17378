/*
 * Checks in which trigger a queued callback runs, and that each enqueue leads to exactly one run.
 * Callbacks append names to a shared journal or count their invocations. The queues are global, so
 * the fixture empties them before each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GameCode/EndOfFrameCallbacks.h"

namespace
{
std::string s_Journal;

// The optional follower is queued from inside Invoke, while the trigger is still draining.
class JournalCallback : public EndOfFrameCallback
{
public:
    explicit JournalCallback(const char* name, JournalCallback* follower = nullptr) : m_Name(name), m_Follower(follower) {}

    void Invoke() override
    {
        s_Journal += m_Name + " ";
        if (m_Follower != nullptr)
            EnqueueEndOfFrameCallback(m_Follower, false);
    }

private:
    std::string m_Name;
    JournalCallback* m_Follower;
};

struct CountingCallback : EndOfFrameCallback
{
    void Invoke() override { count.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> count { 0 };
};

class EndOfFrameCallbacksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both queues start empty.
        TriggerEndOfFrameCallbacks();
        // The first trigger made the other queue current, so a second one is needed to empty both.
        TriggerEndOfFrameCallbacks();
        s_Journal.clear();
    }
};

TEST_F(EndOfFrameCallbacksTest, NextFrameCallbackRunsOneFrameLater)
{
    JournalCallback later("later");
    JournalCallback now("now");
    EnqueueEndOfFrameCallback(&later, true);
    EnqueueEndOfFrameCallback(&now, false);
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(s_Journal, "now ");
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(s_Journal, "now later ");
    // A third trigger returns to the first queue and shows that nothing runs twice.
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(s_Journal, "now later ");
}

TEST_F(EndOfFrameCallbacksTest, CallbackQueuedForTheCurrentFrameDuringTheTriggerRunsInIt)
{
    JournalCallback second("second");
    JournalCallback first("first", &second);
    EnqueueEndOfFrameCallback(&first, false);
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(s_Journal, "first second ");
}

// Four threads queue 500 times each, alternating queues, so each trigger runs 4 * 250 = 1000. One
// callback object may be queued repeatedly because every enqueue has its own node.
TEST_F(EndOfFrameCallbacksTest, CallbacksFromManyThreadsAllRunOnce)
{
    CountingCallback callback;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&callback] {
            for (int i = 0; i < 500; ++i)
                EnqueueEndOfFrameCallback(&callback, i % 2 == 1);
        });
    }
    // All threads must finish before the trigger, or the counts per frame would vary.
    for (std::thread& thread : threads)
        thread.join();
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(callback.count.load(), 1000);
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(callback.count.load(), 2000);
}
}
