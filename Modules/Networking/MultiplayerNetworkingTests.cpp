/*
 * Checks shutdown with and without a manager, the suspend notice, pooled buffer references and the
 * random generator with connection reset. TestLayer builds a manager with a live worker thread and
 * queued packets through the layer's own Allocate, so that Shutdown can free it and
 * LiveAllocations can show the balance. The tests share the module's global manager, handles and
 * step table, so each must leave no manager set when it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/Networking/MultiplayerNetworking.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/LogRecorder.h"

using namespace Multiplayer;

namespace
{
void SentinelStep()
{
}

// Uses the layer's Allocate rather than plain new because the teardown releases these records
// through Free, which lowers the live count.
template<class T, class... Args>
T* MakeRecord(Args&&... args)
{
    return new (Allocate(sizeof(T), 16)) T(std::forward<Args>(args)...);
}

// A manager as a running layer would leave it: a worker that notes whether the host queue was
// still full when it was told to stop, one active host with a mix of packets, one group.
struct TestLayer
{
    Manager* manager = nullptr;
    Host* host = nullptr;
    // Starts at -1, a value no queue count should give, so a worker that never reached its end is
    // told apart from one that saw an empty queue.
    std::atomic<int32_t> queuedWhenWorkerStopped = -1;

    static void* WorkerMain(void* userData)
    {
        TestLayer* layer = static_cast<TestLayer*>(userData);
        // The flag is tested again after each wake, so a signal alone does not end the loop. The
        // teardown sets stop first and signals second, which lets this thread leave.
        while (!layer->manager->worker->stop.load())
            layer->manager->worker->semaphore.Wait();
        // Read after the stop and before the thread ends. As the teardown joins the thread before
        // draining, all the packets pushed in Build should still be counted.
        layer->queuedWhenWorkerStopped.store(layer->host->received.Count());
        return nullptr;
    }

    void Build()
    {
        manager = MakeRecord<Manager>();
        manager->running = 1;
        for (BufferPool*& pool : manager->pools)
            pool = MakeRecord<BufferPool>(64);
        manager->payloadAllocator = MakeRecord<FixedBlockPool>(kMemMultiplayer, 64, 4096, 16);
        manager->packetAllocator = MakeRecord<FixedBlockPool>(kMemMultiplayer, sizeof(Packet), 4096, 16);
        // Larger than the 21 bytes the teardown writes into it while stopping the worker.
        manager->statusBuffer = static_cast<uint8_t*>(Allocate(32, 16));
        manager->plainBuffer = Allocate(64, 16);
        manager->hostMutex = MakeRecord<std::mutex>();

        host = MakeRecord<Host>();
        host->connections = static_cast<Connection*>(Allocate(sizeof(Connection) * 2, 16));
        for (int i = 0; i < 2; ++i)
            new (&host->connections[i]) Connection();
        host->connectionCount = 2;
        // Only the second connection gets a buffer, so the teardown meets both a null and a
        // non-null ownedBuffer.
        host->connections[1].ownedBuffer = Allocate(16, 16);
        host->buffers[0] = Allocate(128, 16);
        manager->hosts = static_cast<HostEntry*>(Allocate(sizeof(HostEntry), 16));
        // State 1 puts the host in the teardown's first drain, ahead of the one in DestroyHost.
        manager->hosts[0] = { host, 1, Allocate(32, 16) };
        manager->hostCount = 1;

        // An allocated packet with an allocated payload; a queue packet with a pooled payload; a whole packet.
        host->received.Push(MakePacket(kBufferFromAllocator, 0, 0, LinearPayload()));
        // Takes the other route through ReturnPacket: the payload goes back to pools[0] and the
        // packet into the host's free queue, from which DestroyHost hands it to the packet
        // allocator.
        host->received.Push(MakePacket(kBufferFromPool, 0, 0, manager->pools[0]->Acquire()));
        host->received.Push(MakePacket(kBufferFromAllocator, 255, 3, nullptr));

        GroupRecord* group = MakeRecord<GroupRecord>();
        // This packet names the host as well, so the test depends on groups being torn down while
        // the host still exists.
        group->incoming.Push(MakePacket(1, 0, 0, manager->pools[1]->Acquire()));
        group->pooledBuffers.Push(manager->pools[2]->Acquire());
        group->mapBlocks = static_cast<void**>(Allocate(sizeof(void*) * 2, 16));
        group->mapBlocks[0] = Allocate(8, 16);
        group->mapBlocks[1] = Allocate(8, 16);
        group->mapBlockCount = 2;
        manager->groups = static_cast<GroupRecord**>(Allocate(sizeof(GroupRecord*), 16));
        manager->groups[0] = group;
        manager->groupCount = 1;

        manager->owned = MakeRecord<OwnedObject>();
        manager->owned->buffer = Allocate(8, 16);

        manager->worker = MakeRecord<Manager::Worker>();
        // Started last, since the worker reads manager->worker at once and later the host's queue;
        // both must be in place by then.
        manager->worker->thread.Start(WorkerMain, this);
    }

    // The header is filled in by hand because the block allocator hands out raw memory. The kind
    // is what makes ReturnPacket give it back to payloadAllocator rather than follow the null
    // pool.
    PayloadBuffer* LinearPayload()
    {
        PayloadBuffer* payload = static_cast<PayloadBuffer*>(manager->payloadAllocator->AllocateBlock());
        payload->kind = kBufferFromAllocator;
        payload->refCount.store(1);
        payload->pool = nullptr;
        return payload;
    }

    Packet* MakePacket(uint8_t kind, uint8_t marker, uint16_t count, PayloadBuffer* payload)
    {
        Packet* packet = static_cast<Packet*>(manager->packetAllocator->AllocateBlock());
        *packet = { kind, marker, count, payload, host };
        // Mirrors the decrement in ReturnPacket. Build makes two such packets, one for the host
        // and one for the group, so the counter goes to 2 and returns to 0 in the teardown.
        if (kind == kBufferFromPool)
            host->freePacketCounts[0].fetch_add(1);
        return packet;
    }
};
}

TEST(MultiplayerNetworking, ShutdownWithoutAManagerTouchesNothing)
{
    // An assertion that ends the test, because with a leftover manager the Shutdown below would
    // run a real teardown.
    ASSERT_EQ(GetManager(), nullptr);
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    PlayerLoopNativeFunction previous = table.nativeSteps[kPlayerLoopStepMultiplayerNetworkUpdate];
    table.nativeSteps[kPlayerLoopStepMultiplayerNetworkUpdate] = SentinelStep;
    // A made-up address that is only stored and compared, never dereferenced here.
    TransportInterface* transport = reinterpret_cast<TransportInterface*>(0x1234);
    SetTransportInterface(transport);
    // Shutdown would pass this handle to GCHandle::Release if it went past its null check; the
    // value must come through unchanged.
    GetHandle(0).handle = 77;
    const int32_t pauseCallbacks = GetGlobalCallbacks().pauseChanged.GetCount();

    Shutdown();

    EXPECT_EQ(table.nativeSteps[kPlayerLoopStepMultiplayerNetworkUpdate], &SentinelStep);
    EXPECT_EQ(GetTransportInterface(), transport);
    EXPECT_EQ(GetHandle(0).handle, 77);
    EXPECT_EQ(GetGlobalCallbacks().pauseChanged.GetCount(), pauseCallbacks);
    // The expectations above do not stop the test on failure, so this restoring of global state is
    // reached either way.
    GetHandle(0).handle = -1;
    SetTransportInterface(nullptr);
    table.nativeSteps[kPlayerLoopStepMultiplayerNetworkUpdate] = previous;
}

TEST(MultiplayerNetworking, SuspendNoticeLogsOnlyForARunningManager)
{
    LogRecorder log;
    OnApplicationSuspend(false);
    OnApplicationSuspend(true);
    EXPECT_TRUE(log.entries.empty());

    // A local manager is enough here since OnApplicationSuspend only reads running. It must not
    // still be set when Shutdown runs, which would try to free it.
    Manager stopped;
    SetManager(&stopped);
    OnApplicationSuspend(true);
    EXPECT_TRUE(log.entries.empty());
    stopped.running = 1;
    OnApplicationSuspend(false);
    EXPECT_TRUE(log.entries.empty());
    OnApplicationSuspend(true);
    // Cleared before the ASSERT below: a failed ASSERT returns at once and would leave the global
    // pointing at a dead local.
    SetManager(nullptr);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Network layer will still work after application suspends");
    EXPECT_EQ(log.entries[0].type, kLogTypeLog);
}

TEST(MultiplayerNetworking, TeardownStopsTheWorkerFirstAndReturnsAllMemory)
{
    // Taken before Build, so every allocation made for the layer has to be matched by a free for
    // the final comparison to hold.
    const int64_t before = LiveAllocations();
    TestLayer layer;
    layer.Build();
    SetManager(layer.manager);
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepMultiplayerNetworkUpdate] = NetworkUpdateStep;
    RegisterSuspendNotice();
    // Read after registering, so the expected count afterwards is one lower.
    const int32_t pauseCallbacks = GetGlobalCallbacks().pauseChanged.GetCount();

    Shutdown();

    // Three packets were pushed to the host. A smaller number would mean that draining began while
    // the worker was still running.
    EXPECT_EQ(layer.queuedWhenWorkerStopped.load(), 3);  // joined before the queues drained
    EXPECT_EQ(GetManager(), nullptr);
    EXPECT_EQ(GetCounter(), 0u);
    EXPECT_EQ(GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepMultiplayerNetworkUpdate], nullptr);
    EXPECT_EQ(GetGlobalCallbacks().pauseChanged.GetCount(), pauseCallbacks - 1);
    EXPECT_EQ(LiveAllocations(), before);
}

TEST(MultiplayerNetworking, PooledBufferStillReferencedStaysOutOfItsPool)
{
    const int64_t before = LiveAllocations();
    {
        BufferPool pool(64);
        PayloadBuffer* shared = pool.Acquire();
        shared->refCount.fetch_add(1);  // held elsewhere too
        // The count goes from 2 to 1, so the block is not returned, yet outstanding drops to 0
        // because it falls with each release.
        ReleasePooledBuffer(shared);
        EXPECT_EQ(pool.outstanding.load(), 0);
        EXPECT_EQ(shared->refCount.load(), 1);
        PayloadBuffer* other = pool.Acquire();
        // The pool must hand out another block while the first is still referenced.
        EXPECT_NE(other, shared);
        ReleasePooledBuffer(other);
        // Released second on purpose: it is then the block freed last, which the next Acquire is
        // expected to return.
        ReleasePooledBuffer(shared);
        EXPECT_EQ(pool.Acquire(), shared);  // last freed, first reused
    }
    EXPECT_EQ(LiveAllocations(), before);
}

TEST(MultiplayerNetworking, XorshiftSeededWithZeroFollowsTheRule)
{
    RandomGenerator generator;
    generator.Seed(0);
    EXPECT_EQ(generator.x, 0u);
    EXPECT_EQ(generator.y, 1u);
    EXPECT_EQ(generator.z, 1812433254u);
    EXPECT_EQ(generator.w, 1812433253u * 1812433254u + 1u);

    // The same recurrence is run on local words, so four draws are compared with independent
    // state; by the fourth, all the seed words have been replaced.
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1812433253u * 1812433254u + 1u;
    for (int draw = 0; draw < 4; ++draw)
    {
        const uint32_t s = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ s ^ (s >> 8);
        EXPECT_EQ(generator.Next(), w);
    }

    // A connection reset takes the low 16 bits of the next draw.
    GetRandomGenerator().Seed(0);
    // A copy, so drawing from it does not advance the shared generator. It predicts the reset's
    // value only because ResetConnection makes a single draw.
    RandomGenerator expected = GetRandomGenerator();
    Connection connection;
    ResetConnection(connection, 5, 3);
    EXPECT_EQ(connection.initialSequence, static_cast<uint16_t>(expected.Next()));
    // Setting 3 gives 4 * (3 - 1) + 12 = 20.
    EXPECT_EQ(connection.derivedValue, 20u);
    EXPECT_EQ(connection.status, 3u);
    EXPECT_EQ(connection.marker, 255);
    // Eight bytes of eight bits each.
    EXPECT_EQ(connection.bitCount, 64u);
    EXPECT_EQ(connection.atomicWord.load(), 0);
    Connection unset;
    // 9 lies outside 1 to 4, so the fallback value applies.
    ResetConnection(unset, 5, 9);
    EXPECT_EQ(unset.derivedValue, 6u);
}
