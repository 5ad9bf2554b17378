/*
 * Exercises the native event queue through its public functions: registration, splitting and
 * padding of events, device polling, and what happens when the buffers fill up. Each test starts
 * from fresh state, queues byte buffers built here and reads them back as owned copies, so they
 * can be examined after the queue is emptied. The queuing thread decides the path under test:
 * calls from a test body use the growable main-thread buffer, those from spawned threads the ring.
 * Ids and counters belong to the shared state, so set-up and tear-down both discard it.
 */
#include "Runtime/Input/NativeInputSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/iOS/System/MachTime.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/WaitUntil.h"

namespace
{
struct StoredEvent
{
    NativeInputEventHeader header;
    std::vector<uint8_t> bytes;
};

// The event pointer dies with the call, so the header and all sizeInBytes bytes are copied out
// here.
void CollectEvent(void* userData, const NativeInputEventHeader& event)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&event);
    static_cast<std::vector<StoredEvent>*>(userData)->push_back({ event, std::vector<uint8_t>(bytes, bytes + event.sizeInBytes) });
}

std::vector<StoredEvent> ReadAll()
{
    std::vector<StoredEvent> events;
    NativeInputSystem::ReadQueuedEvents(CollectEvent, &events);
    return events;
}

// An event of the given size whose bytes after the header count up from 0.
std::vector<uint8_t> MakeEvent(uint32_t type, uint32_t size, uint16_t deviceId)
{
    // The buffer has room for a whole header even when size is smaller, so the copy below stays in
    // bounds; the header still states the requested size, such as 18 or 6.
    std::vector<uint8_t> bytes(std::max<uint32_t>(size, sizeof(NativeInputEventHeader)));
    NativeInputEventHeader header { type, static_cast<uint16_t>(size), deviceId, 0, 2.5 };
    memcpy(bytes.data(), &header, sizeof(header));
    for (size_t i = sizeof(header); i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i - sizeof(header));
    return bytes;
}

void Queue(const std::vector<uint8_t>& bytes)
{
    NativeInputSystem::QueueEvent(*reinterpret_cast<const NativeInputEventHeader*>(bytes.data()));
}

class CountingDevice : public NativeInputPolledDevice
{
public:
    explicit CountingDevice(int32_t wantsPolling) : m_WantsPolling(wantsPolling) {}
    void Poll() override { ++polls; }
    int32_t WantsPolling() override { return m_WantsPolling; }
    // Atomic because the polling thread increments it while the test body reads it.
    std::atomic<int32_t> polls { 0 };

private:
    int32_t m_WantsPolling;
};

class NativeInputSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Discards state left by earlier use, so that ids start at 1 and the counters at 0.
        NativeInputSystem::CleanupState();
        ConsoleCapture console;
        NativeInputSystem::Initialize();
        EXPECT_EQ(console.Text(), "New input system (experimental) initialized\n");
    }
    void TearDown() override
    {
        // Runs for every test, so a test that holds the clock can end early without leaving it
        // held for the next one.
        ReleaseAbsoluteTime();
        NativeInputSystem::CleanupState();
    }

    uint16_t Register(const char* text, NativeInputPolledDevice* device = nullptr)
    {
        NativeInputDeviceDescription description;
        description.description = text;
        description.polledDevice = device;
        return NativeInputSystem::RegisterDevice(description);
    }
};
}

TEST_F(NativeInputSystemTest, DeviceIdsCountFromOneAndRegistrationStopsAfter65535)
{
    EXPECT_EQ(Register("first"), 1);
    // 65535 is the largest 16-bit id, so a valid id never wraps round to 0, the failure value.
    // ASSERT ends the loop at the first mismatch instead of reporting thousands.
    for (int32_t i = 2; i <= kNativeInputMaxDeviceCount; ++i)
        ASSERT_EQ(Register("more"), i);

    ConsoleCapture console;
    EXPECT_EQ(Register("{\"interface\":\"iOS\"}"), 0);
    EXPECT_EQ(Register("again"), 0);
    EXPECT_EQ(console.Text(),
        "Couldn't register input device ({\"interface\":\"iOS\"}); exceeded maximum number of device registrations (65535)\n"
        "Couldn't register input device (again); exceeded maximum number of device registrations (65535)\n");
}

TEST_F(NativeInputSystemTest, LargeStateEventIsSentAsPartialStateChunks)
{
    const uint16_t device = Register("pad");
    std::vector<uint8_t> state = MakeEvent(kNativeInputEventState, 2048, device);
    const uint32_t format = 0x50414420;
    // The format code takes the first four payload bytes, at 20 to 23; the state bytes start at
    // 24.
    memcpy(state.data() + 20, &format, 4);
    Queue(state);

    const std::vector<StoredEvent> events = ReadAll();
    ASSERT_EQ(events.size(), 3u);
    // Each chunk spends 28 bytes on header, format and offset, leaving 996 for state. The
    // 2048-byte event holds 2048 - 24 = 2024 state bytes: 996 + 996 + 32, and the last chunk is 32
    // + 28 = 60 bytes.
    const uint32_t sizes[] = { 1024, 1024, 60 };
    const uint32_t offsets[] = { 0, 996, 1992 };
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const StoredEvent& event = events[i];
        EXPECT_EQ(event.header.type, uint32_t(kNativeInputEventDelta));
        EXPECT_EQ(event.header.sizeInBytes, sizes[i]);
        EXPECT_EQ(event.header.deviceId, device);
        EXPECT_EQ(double(event.header.time), 2.5);
        uint32_t storedFormat, storedOffset;
        memcpy(&storedFormat, event.bytes.data() + 20, 4);
        memcpy(&storedOffset, event.bytes.data() + 24, 4);
        EXPECT_EQ(storedFormat, format);
        EXPECT_EQ(storedOffset, offsets[i]);
        // State bytes continue where the previous chunk stopped.
        EXPECT_EQ(0, memcmp(event.bytes.data() + 28, state.data() + 24 + offsets[i], sizes[i] - 28));
    }
    EXPECT_LT(events[0].header.eventId, events[1].header.eventId);
    EXPECT_LT(events[1].header.eventId, events[2].header.eventId);
}

TEST_F(NativeInputSystemTest, EventSizesArePaddedOrDropped)
{
    struct Case
    {
        uint32_t type;
        uint32_t size;
        int32_t storedSize;  // -1: dropped
    };
    // 18 is padded up to the header size and 6 lies below the minimum of 8. 2000 and 1100 exceed
    // 1024 and are dropped whole, because only full-state events are split.
    const Case cases[] = {
        { 0x54455354, 18, 20 },
        { 0x54455354, 20, 20 },
        { 0x54455354, 1024, 1024 },
        { 0x54455354, 6, -1 },
        { 0x54455354, 2000, -1 },
        { kNativeInputEventDelta, 1100, -1 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.size);
        // No device is registered in this test, so id 1 also shows that QueueEvent takes events
        // for unknown ids, unlike QueueDeviceEvent.
        Queue(MakeEvent(test.type, test.size, 1));
        const std::vector<StoredEvent> events = ReadAll();
        if (test.storedSize < 0)
        {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].header.sizeInBytes, test.storedSize);
        EXPECT_NE(events[0].header.eventId, 0u);
    }
}

TEST_F(NativeInputSystemTest, DeviceEventsNeedAKnownDeviceAndNegativeTimeMeansNow)
{
    const uint16_t device = Register("touch");
    NativeInputSystem::QueueDeviceEvent(kNativeInputEventDeviceRemoved, 0, 1.0);
    // Only one device exists, so the id after it is unknown.
    NativeInputSystem::QueueDeviceEvent(kNativeInputEventDeviceRemoved, device + 1, 1.0);
    EXPECT_TRUE(ReadAll().empty());

    // The clock is read before queuing and again after reading back, which brackets the time that
    // -1.0 must be replaced with.
    const double before = NativeInputSystem::GetCurrentTime();
    NativeInputSystem::QueueDeviceEvent(kNativeInputEventDeviceRemoved, device, -1.0);
    NativeInputSystem::QueueDeviceEvent(kNativeInputEventDeviceRemoved, device, 7.0);
    const std::vector<StoredEvent> events = ReadAll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].header.sizeInBytes, 20);
    // The header is packed: its time is copied out before gtest takes a reference to it.
    const double firstTime = events[0].header.time;
    EXPECT_GE(firstTime, before);
    EXPECT_LE(firstTime, NativeInputSystem::GetCurrentTime());
    EXPECT_EQ(double(events[1].header.time), 7.0);
}

TEST_F(NativeInputSystemTest, RemovedDeviceStopsPollingAndItsIdIsNotReused)
{
    CountingDevice polled(1);
    CountingDevice idle(0);
    const uint16_t idleId = Register("idle", &idle);
    const uint16_t polledId = Register("polled", &polled);
    EXPECT_TRUE(WaitUntil([&] { return polled.polls.load() >= 2; }));
    // The idle device was registered first and the other has been polled at least twice by now, so
    // a count of 0 means it was passed over, not that polling had yet to start.
    EXPECT_EQ(idle.polls.load(), 0);

    NativeInputSystem::RemoveDevice(polledId, 3.0);
    const int32_t pollsAtRemoval = polled.polls.load();
    const std::vector<StoredEvent> events = ReadAll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].header.type, uint32_t(kNativeInputEventDeviceRemoved));
    EXPECT_EQ(events[0].header.deviceId, polledId);
    // Ids 1 and 2 were handed out, so the next is 3 although 2 has been removed.
    EXPECT_EQ(Register("next"), polledId + 1);
    EXPECT_EQ(idleId, 1);
    // Joining the polling thread makes the count final and ends polling before the two local
    // devices are destroyed. One poll more than at removal is tolerated.
    NativeInputSystem::Shutdown();
    EXPECT_LE(polled.polls.load(), pollsAtRemoval + 1);
}

TEST_F(NativeInputSystemTest, EventsFromFourThreadsAllArriveWithIncreasingIds)
{
    const int kThreads = 4;
    // 4 threads x 100 events x 64 bytes is 25600 bytes, about three times the 8192-byte ring.
    const int kEventsPerThread = 100;
    std::vector<StoredEvent> events;
    std::atomic<int32_t> running { kThreads };
    std::vector<std::thread> producers;
    // The events outgrow the small ring, so producers wait for the consumer to drain it; with the
    // clock held they wait however long a busy machine keeps the consumer away, instead of
    // timing out and dropping.
    HoldAbsoluteTime();
    for (int t = 0; t < kThreads; ++t)
    {
        // The thread number is captured by value because the loop goes on changing it; the other
        // locals are captured by reference and outlive the threads, which are joined below.
        producers.emplace_back([&, t] {
            for (int i = 0; i < kEventsPerThread; ++i)
                Queue(MakeEvent(0x54455354, 64, static_cast<uint16_t>(t + 1)));
            --running;
        });
    }
    while (running.load() > 0)
        NativeInputSystem::ReadQueuedEvents(CollectEvent, &events);
    for (std::thread& producer : producers)
        producer.join();
    // A producer can queue its last events after the final read in the loop and then bring the
    // counter to 0, so one more read after the joins collects them.
    NativeInputSystem::ReadQueuedEvents(CollectEvent, &events);

    ASSERT_EQ(events.size(), size_t(kThreads * kEventsPerThread));
    // Ids are compared only within one producer, whose device id is its index plus 1. Starting
    // from 0 works because assigned ids are not 0.
    uint32_t lastIdPerThread[kThreads] = {};
    for (const StoredEvent& event : events)
    {
        uint32_t& last = lastIdPerThread[event.header.deviceId - 1];
        EXPECT_GT(event.header.eventId, last);
        last = event.header.eventId;
    }
    EXPECT_EQ(NativeInputSystem::GetQueuedFromOtherThreadsCount(), kThreads * kEventsPerThread);
    EXPECT_EQ(NativeInputSystem::GetDroppedEventCount(), 0);
}

TEST_F(NativeInputSystemTest, FullRingDropsAndCountsInsteadOfBlockingTheProducer)
{
    std::thread producer([] {
        // Nine events of 1024 bytes are 9216 bytes, so at least one cannot fit in 8192. The clock
        // must be running here: the producer's wait on the full ring ends by timeout.
        for (int i = 0; i < 9; ++i)
            Queue(MakeEvent(0x54455354, 1024, 1));
    });
    producer.join();  // returns although nothing reads the ring
    const int64_t dropped = NativeInputSystem::GetDroppedEventCount();
    EXPECT_GT(dropped, 0);
    // How many events fit is left open; the test only requires that each one is counted as either
    // queued or dropped.
    EXPECT_EQ(NativeInputSystem::GetQueuedFromOtherThreadsCount() + dropped, 9);
}

TEST_F(NativeInputSystemTest, MainThreadBufferStopsGrowingAtItsLimit)
{
    // 1 MiB holds exactly 1024 events of 1024 bytes, so 1034 are queued and the last 10 dropped.
    // The event that fills the buffer to the limit is still accepted.
    const int kEvents = kNativeInputMainThreadBufferLimit / 1024 + 10;
    const std::vector<uint8_t> event = MakeEvent(0x54455354, 1024, 1);
    for (int i = 0; i < kEvents; ++i)
        Queue(event);
    EXPECT_EQ(NativeInputSystem::GetDroppedEventCount(), 10);
    EXPECT_EQ(ReadAll().size(), size_t(kNativeInputMainThreadBufferLimit / 1024));
    // Reading empties the buffer, so events are taken again.
    Queue(event);
    EXPECT_EQ(ReadAll().size(), 1u);
}
