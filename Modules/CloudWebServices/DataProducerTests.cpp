#include "Modules/CloudWebServices/DataProducer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/CloudWebServices/CloudJobScheduler.h"
#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Platform/iOS/System/Uptime.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"

using namespace VorelEngine::CloudWebService;

namespace
{
// What the producer handed over, as it was at that moment.
struct ReadyBlock
{
    std::vector<std::string> texts;
    std::string groupKey;
    std::string name;
    bool onDisk;
};

class RecordingListener : public IDataProducerListener
{
public:
    void OnBlockStarted(DataBlock* block) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        started.push_back(block->name.c_str());
        startedOnDisk = std::filesystem::is_directory(std::string(block->folder.c_str()) + "/" + block->name.c_str());
    }
    void OnBlockReady(DataBlock* block) override
    {
        ReadyBlock ready;
        for (const EventEntry* entry : block->entries)
            ready.texts.push_back(entry->text.c_str());
        ready.groupKey = block->groupKey.c_str();
        ready.name = block->name.c_str();
        ready.onDisk = std::filesystem::is_regular_file(std::string(block->folder.c_str()) + "/" + block->name.c_str() + "/e");
        if (holdBlocks)
            block->held = 1;
        std::lock_guard<std::mutex> lock(mutex);
        blocks.push_back(ready);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return blocks.size();
    }

    std::mutex mutex;
    std::vector<ReadyBlock> blocks;
    std::vector<std::string> started;
    bool startedOnDisk = false;
    bool holdBlocks = false;
};

struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};

void WaitAtGate(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    std::unique_lock<std::mutex> lock(gate->mutex);
    gate->changed.wait(lock, [gate] { return gate->open; });
}

class DataProducerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Scheduler.Start();
        m_Producer.Init(core::string(m_Folder.Path().c_str()), &m_Scheduler);
        m_Producer.SetListener(&m_Listener);
    }
    void TearDown() override
    {
        m_Scheduler.Stop();
    }

    void Queue(const char* text, uint32_t flags = 0, uint32_t kind = kEventEntryDefaultForm)
    {
        EventEntry* entry = CreateEventEntry(core::string(text), flags, kind);
        EXPECT_TRUE(m_Producer.QueueEntry(entry)) << text;
        EntryRelease(entry);
    }
    bool WaitForAdds()
    {
        return WaitUntil([&] { return m_Producer.GetPendingAdds() == 0; });
    }
    size_t DirectoryCount() const
    {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder.Path()))
            count += entry.is_directory() ? 1 : 0;
        return count;
    }

    TemporaryFolder m_Folder;
    CloudJobScheduler m_Scheduler;
    RecordingListener m_Listener;
    DataProducer m_Producer;
};
}

TEST_F(DataProducerTest, BlocksCloseWhenFullOnAnUrgentEntryAndOnAChangeOfForm)
{
    EventEntry* outside = CreateEventEntry(core::string("{}"), 0, 0);
    EXPECT_FALSE(m_Producer.QueueEntry(outside));
    EntryRelease(outside);
    ASSERT_TRUE(m_Producer.StartSession(core::string("{\"h\":1}"), 3, 300));

    Queue("{\"a\":1}");
    Queue("{\"a\":2}");
    ASSERT_TRUE(WaitForAdds());
    EXPECT_EQ(m_Listener.Count(), 0u);
    Queue("{\"a\":3}");
    Queue("{\"b\":1}");
    Queue("{\"b\":2}", kEventSendBlockNow);
    Queue("{\"c\":1}");
    Queue("{\"c\":2}", 0, kEventEntryCommonHeader);
    Queue("{\"c\":3}", 0, kEventEntryCommonHeader);
    ASSERT_TRUE(WaitForAdds());

    ASSERT_EQ(m_Listener.Count(), 3u);
    const std::vector<std::vector<std::string>> expected = {
        { "{\"a\":1}", "{\"a\":2}", "{\"a\":3}" },
        { "{\"b\":1}", "{\"b\":2}" },
        { "{\"c\":1}" },
    };
    for (size_t index = 0; index < expected.size(); ++index)
    {
        EXPECT_EQ(m_Listener.blocks[index].texts, expected[index]) << index;
        EXPECT_EQ(m_Listener.blocks[index].groupKey, "") << index;
        EXPECT_TRUE(m_Listener.blocks[index].onDisk) << index;
    }

    // The common-header entries wait in a block of their own, closed by a flush.
    ASSERT_TRUE(m_Producer.FlushCurrent());
    ASSERT_TRUE(WaitUntil([&] { return m_Listener.Count() == 4; }));
    EXPECT_EQ(m_Listener.blocks[3].groupKey, "2");
    EXPECT_EQ(m_Listener.blocks[3].texts, (std::vector<std::string> { "{\"c\":2}", "{\"c\":3}" }));
    EXPECT_EQ(DirectoryCount(), 4u);
}

TEST_F(DataProducerTest, ABlockIsHandedOverOnceItsFlushTimeHasPassedSinceTheCheckSawIt)
{
    HoldUptime();
    const double now = GetSecondsSinceStart();
    AdvanceHeldUptime(std::ceil(now) - now + 0.25);
    ASSERT_TRUE(m_Producer.StartSession(core::string("{}"), 100, 5));
    Queue("{\"t\":1}");
    ASSERT_TRUE(WaitForAdds());

    AdvanceHeldUptime(3.0);
    m_Producer.CheckFlushTimer();  // first sight of the timer
    AdvanceHeldUptime(4.5);
    m_Producer.CheckFlushTimer();
    m_Scheduler.Stop();
    m_Scheduler.Start();
    EXPECT_EQ(m_Listener.Count(), 0u);

    AdvanceHeldUptime(0.5);
    m_Producer.CheckFlushTimer();
    ReleaseUptime();
    ASSERT_TRUE(WaitUntil([&] { return m_Listener.Count() == 1; }));
    EXPECT_EQ(m_Listener.blocks[0].texts, std::vector<std::string> { "{\"t\":1}" });
}

TEST_F(DataProducerTest, AnEntryAskingToBeSavedPutsItsBlockOnDiskAtOnceAndNamesIt)
{
    ASSERT_TRUE(m_Producer.StartSession(core::string("{}"), 100, 300));
    Queue("{\"saved\":1}", kEventSaveBlockNow);
    Queue("{\"saved\":2}");
    ASSERT_TRUE(WaitForAdds());
    ASSERT_EQ(m_Listener.started.size(), 1u);
    EXPECT_TRUE(m_Listener.startedOnDisk);
    EXPECT_EQ(m_Listener.Count(), 0u);
    EXPECT_EQ(m_Producer.GetBlock(m_Producer.GetCurrentBlockIndex()).name, m_Listener.started[0].c_str());
}

TEST_F(DataProducerTest, AddsPendingAtStopStillLandOnDisk)
{
    ASSERT_TRUE(m_Producer.StartSession(core::string("{}"), 100, 300));
    Gate gate;
    m_Scheduler.ScheduleJob(WaitAtGate, &gate);
    Queue("{\"late\":1}");
    Queue("{\"late\":2}");
    EXPECT_TRUE(m_Producer.Stop());
    EXPECT_FALSE(m_Producer.Stop());
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.changed.notify_all();
    ASSERT_TRUE(WaitForAdds());
    m_Scheduler.Stop();

    EXPECT_EQ(m_Listener.Count(), 0u);
    EXPECT_EQ(m_Producer.GetCurrentBlockIndex(), int32_t(DataProducer::kNoBlock));
    ASSERT_EQ(DirectoryCount(), 1u);
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder.Path()))
    {
        DataBlock loaded;
        loaded.folder = core::string(m_Folder.Path().c_str());
        char buffer[64];
        ASSERT_TRUE(LoadBlock(loaded, core::string(entry.path().filename().c_str()), buffer, sizeof(buffer)));
        EXPECT_EQ(loaded.entries.size(), 2u);
    }
}

TEST_F(DataProducerTest, AnEntryFindingEveryBlockHeldIsSavedAsABlockOfItsOwn)
{
    m_Listener.holdBlocks = true;
    ASSERT_TRUE(m_Producer.StartSession(core::string("{}"), 1, 300));
    for (int number = 0; number < 5; ++number)
        Queue(("{\"n\":" + std::to_string(number) + "}").c_str());
    ASSERT_TRUE(WaitForAdds());
    EXPECT_EQ(m_Listener.Count(), 4u);
    EXPECT_EQ(DirectoryCount(), 5u);
    for (int index = 0; index < DataProducer::kBlockCount; ++index)
        m_Producer.GetBlock(index).Reset();
}

TEST_F(DataProducerTest, StopClosesTheBlockBeingFilledOnDiskWithoutHandingItOver)
{
    ASSERT_TRUE(m_Producer.StartSession(core::string("{}"), 100, 300));
    Queue("{\"open\":1}");
    ASSERT_TRUE(WaitForAdds());
    EXPECT_EQ(DirectoryCount(), 0u);
    EXPECT_TRUE(m_Producer.Stop());
    m_Scheduler.Stop();
    EXPECT_EQ(m_Listener.Count(), 0u);
    EXPECT_EQ(m_Producer.GetCurrentBlockIndex(), int32_t(DataProducer::kNoBlock));
    EXPECT_EQ(DirectoryCount(), 1u);
    EXPECT_FALSE(m_Producer.QueueEntry(nullptr));
}
