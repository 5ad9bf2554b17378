/*
 * Tears down a running multiplayer layer and supplies what that relies on: counted allocation, a
 * queue with many producers and one consumer, and the rules that send packets and payloads back to
 * their source. Shutdown unhooks the module-wide manager from the player loop, the transport slot
 * and the pause callbacks, then hands it to the teardown. From there control passes through groups
 * and hosts to ReturnPacket, which needs the allocators and pools alive, so those go last.
 * Shutdown is also registered as static cleanup and does nothing once the manager is null.
 */
#include "Modules/Networking/MultiplayerNetworking.h"

#include <ctime>
#include <new>

#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

namespace Multiplayer
{
namespace
{
std::atomic<int64_t> gLiveAllocations = 0;

Manager* gManager = nullptr;
ScriptingGCHandle gHandles[2];
uint32_t gCounter = 0;

template<class T, class... Args>
T* NewRecord(Args&&... args)
{
    void* memory = Allocate(sizeof(T), alignof(T) < 16 ? 16 : alignof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

// Ends the lifetime of an object placed in memory from Allocate: destructor first, then Free,
// which keeps the live count balanced. Null is accepted, so optional members can be passed
// unchecked.
template<class T>
void DeleteRecord(T* record)
{
    if (record == nullptr)
        return;
    record->~T();
    Free(record);
}

void StaticCleanup(void*)
{
    Shutdown();
}

struct StaticSetUp
{
    StaticSetUp()
    {
        gHandles[0] = ScriptingGCHandle();
        gHandles[1] = ScriptingGCHandle();
        gCounter = 0;
    }
};
// Must stay below gHandles and gCounter: objects in one source file are constructed in order of
// definition, and this constructor writes to both.
StaticSetUp gStaticSetUp;
StaticInitRegistration gShutdownRegistration(nullptr, StaticCleanup, 0);

void DrainHostQueue(Manager& manager, Host& host)
{
    while (Packet* packet = static_cast<Packet*>(host.received.Pop()))
        ReturnPacket(manager, packet);
}

void DestroyHost(Manager& manager, Host* host)
{
    // Comes before the free-packet queues are emptied, because ReturnPacket can push packets into
    // freePackets[0]; draining later would strand them there.
    DrainHostQueue(manager, *host);
    for (uint32_t i = 0; i < host->connectionCount; ++i)
    {
        Connection& connection = host->connections[i];
        Free(connection.ownedBuffer);
        connection.ownedBuffer = nullptr;
    }
    Free(host->connections);
    Free(host->channels);
    Free(host->blockLists);
    Free(host->buffers[0]);
    Free(host->buffers[1]);
    for (PacketQueue& queue : host->freePackets)
        while (Packet* packet = static_cast<Packet*>(queue.Pop()))
            manager.packetAllocator->Free(packet);
    // Deleted after the drain, since a queued payload may belong to one of these pools and
    // ReleasePooledBuffer follows buffer->pool.
    for (BufferPool* pool : host->pools)
        DeleteRecord(pool);
    DeleteRecord(host);
}

// The teardown of a running manager: the worker stops before any queue is drained.
void TearDownManager(Manager& manager)
{
    if (manager.state != 2 && manager.worker != nullptr)
    {
        // The flag is set before the semaphore is signalled. A worker that woke and still read
        // false would go back to waiting, and the Join below would wait with it.
        manager.worker->stop.store(true);
        manager.worker->thread.RequestQuit();
        if (manager.statusBuffer != nullptr)
        {
            // Writes 4 + 17 = 21 bytes, so a non-null status buffer must hold at least that many.
            const uint32_t now = TimeMilliseconds();
            std::memcpy(manager.statusBuffer, &now, sizeof(now));
            std::memset(manager.statusBuffer + 4, 0, 17);
        }
        std::atomic_thread_fence(std::memory_order_seq_cst);
        manager.worker->semaphore.Signal();
        manager.worker->thread.Join(false);
    }
    // With the worker joined, this thread can act as the single consumer that Pop requires. Hosts
    // in other states are skipped here and drained in DestroyHost.
    for (uint32_t i = 0; i < manager.hostCount; ++i)
        if (manager.hosts[i].state == 1)
            DrainHostQueue(manager, *manager.hosts[i].host);

    Free(manager.statusBuffer);
    manager.statusBuffer = nullptr;
    Free(manager.plainBuffer);
    manager.plainBuffer = nullptr;
    DeleteRecord(manager.worker);
    manager.worker = nullptr;

    // Groups go before hosts: a packet in group->incoming can name a host, and ReturnPacket then
    // touches that host's counter and free queue.
    for (uint32_t i = 0; i < manager.groupCount; ++i)
    {
        GroupRecord* group = manager.groups[i];
        while (Packet* packet = static_cast<Packet*>(group->incoming.Pop()))
            ReturnPacket(manager, packet);
        while (PayloadBuffer* buffer = static_cast<PayloadBuffer*>(group->pooledBuffers.Pop()))
            ReleasePooledBuffer(buffer);
        for (uint32_t block = 0; block < group->mapBlockCount; ++block)
            Free(group->mapBlocks[block]);
        Free(group->mapBlocks);
        DeleteRecord(group);
    }
    Free(manager.groups);
    manager.groups = nullptr;
    manager.groupCount = 0;

    for (uint32_t i = 0; i < manager.hostCount; ++i)
    {
        DestroyHost(manager, manager.hosts[i].host);
        Free(manager.hosts[i].buffer);
    }
    Free(manager.hosts);
    manager.hosts = nullptr;
    manager.hostCount = 0;
    DeleteRecord(manager.hostMutex);
    manager.hostMutex = nullptr;

    if (manager.owned != nullptr)
    {
        // The buffer is freed by hand because the OwnedObject destructor does not release it, and
        // the pointer is lost once the object is gone.
        Free(manager.owned->buffer);
        manager.owned->~OwnedObject();
        Free(manager.owned);
        manager.owned = nullptr;
    }

    manager.running = 0;
    // Last, because the drains above give their packets and payloads back to these allocators and
    // pools.
    DeleteRecord(manager.payloadAllocator);
    DeleteRecord(manager.packetAllocator);
    manager.payloadAllocator = nullptr;
    manager.packetAllocator = nullptr;
    for (BufferPool*& pool : manager.pools)
    {
        DeleteRecord(pool);
        pool = nullptr;
    }
}
}

void* Allocate(uint64_t size, uint64_t alignment, bool mayFail)
{
    void* memory = AllocateWithLabel(size, alignment, kMemMultiplayer, mayFail ? AllocateOptionMayFail : kAllocateOptionNone, __FILE__, __LINE__);
    // Counted only on success, so a failed request with mayFail set leaves the balance unchanged.
    if (memory != nullptr)
        gLiveAllocations.fetch_add(1);
    return memory;
}

// Takes only memory that came from Allocate; anything else would upset the count. Null returns
// before the counter is touched.
void Free(void* memory)
{
    if (memory == nullptr)
        return;
    gLiveAllocations.fetch_sub(1);
    FreeWithLabel(memory, kMemMultiplayer);
}

int64_t LiveAllocations()
{
    return gLiveAllocations.load();
}

uint32_t TimeMilliseconds()
{
    // The step through 64 bits makes the value wrap: converting a double beyond the 32-bit range
    // straight to uint32_t is undefined. At 4294968.296 seconds the product is 4294968296, which
    // is 2^32 + 1000, so the result is 1000.
    return static_cast<uint32_t>(static_cast<uint64_t>(GetSecondsSinceStart() * 1000.0));
}

// Each word is derived from the one before, modulo 2^32. The + 1 matters for seed 0, which gives y
// = 1 and z = 1812433254; four zero words would make Next return zero forever.
void RandomGenerator::Seed(uint32_t seconds)
{
    x = seconds;
    y = 1812433253u * x + 1;
    z = 1812433253u * y + 1;
    w = 1812433253u * z + 1;
    seeded = true;
}

uint32_t RandomGenerator::Next()
{
    if (!seeded)
        Seed(static_cast<uint32_t>(std::time(nullptr)));
    // The oldest word is mixed and folded into the newest while the others move down one place.
    // With x = 1, s is 1 ^ 2048 = 2049, and the new w takes in 2049 ^ 8 = 2057.
    const uint32_t s = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ s ^ (s >> 8);
    return w;
}

RandomGenerator& GetRandomGenerator()
{
    static RandomGenerator generator;
    return generator;
}

// ----- queue --------------------------------------------------------------------------------

PacketQueue::PacketQueue() : m_Count(0), m_Free(nullptr)
{
    // The queue holds one valueless node even when empty, so Push has a previous node to link from
    // and Pop needs no special case for the first element.
    Node* stub = static_cast<Node*>(Allocate(sizeof(Node), 16));
    stub->next.store(nullptr);
    stub->value = nullptr;
    m_Head.store(stub);
    m_Tail = stub;
}

// Frees the nodes still linked and those on the free list, but not the values they carry; owners
// drain the queue first.
PacketQueue::~PacketQueue()
{
    for (Node* node = m_Tail; node != nullptr;)
    {
        Node* next = node->next.load();
        Free(node);
        node = next;
    }
    while (m_Free != nullptr)
    {
        Node* next = m_Free->next.load();
        Free(m_Free);
        m_Free = next;
    }
}

// The lock is needed because producers take nodes here while the consumer puts them back in Pop.
// It is released before allocating, and the result is null if that allocation fails.
PacketQueue::Node* PacketQueue::TakeNode()
{
    {
        SpinLock::ScopedLock guard(m_FreeLock);
        if (m_Free != nullptr)
        {
            Node* node = m_Free;
            m_Free = node->next.load();
            return node;
        }
    }
    return static_cast<Node*>(Allocate(sizeof(Node), 16, true));
}

bool PacketQueue::Push(void* value)
{
    Node* node = TakeNode();
    if (node == nullptr)
        return false;
    node->value = value;
    node->next.store(nullptr, std::memory_order_relaxed);
    // The exchange fixes the order among producers; the store after it makes the node reachable.
    // Between the two, Pop sees a null next and reports empty although a push is under way.
    Node* previous = m_Head.exchange(node, std::memory_order_acq_rel);
    previous->next.store(node, std::memory_order_release);
    // Raised after the node is linked, so a quick Pop can lower the count first and Count may
    // briefly read one too few.
    m_Count.fetch_add(1);
    return true;
}

void* PacketQueue::Pop()
{
    Node* tail = m_Tail;
    Node* next = tail->next.load(std::memory_order_acquire);
    if (next == nullptr)
        return nullptr;
    // The value is taken from the node after the stub, and that node becomes the new stub. The old
    // stub can be recycled, since its producer's last access was the store to next that was just
    // read.
    void* value = next->value;
    next->value = nullptr;
    m_Tail = next;
    m_Count.fetch_sub(1);
    SpinLock::ScopedLock guard(m_FreeLock);
    tail->next.store(m_Free, std::memory_order_relaxed);
    m_Free = tail;
    return value;
}

// ----- buffers and packets ------------------------------------------------------------------

PayloadBuffer* BufferPool::Acquire()
{
    // The PayloadBuffer header sits at the start of the block, so the pool's block size must cover
    // it. Only the header fields are set.
    void* block = blocks.AllocateBlock();
    if (block == nullptr)
        return nullptr;
    PayloadBuffer* buffer = static_cast<PayloadBuffer*>(block);
    buffer->kind = kBufferFromPool;
    buffer->refCount.store(1);
    buffer->pool = this;
    outstanding.fetch_add(1);
    return buffer;
}

void ReleasePooledBuffer(PayloadBuffer* buffer)
{
    BufferPool* pool = buffer->pool;
    pool->outstanding.fetch_sub(1);
    // fetch_sub returns the old value, hence the - 1: a count of 2 becomes 1 and the block stays
    // out, a count of 1 becomes 0 and it goes back.
    if (buffer->refCount.fetch_sub(1) - 1 <= 0)
        pool->blocks.Free(buffer);
}

void ReturnPacket(Manager& manager, Packet* packet)
{
    // A packet with marker 255 and a nonzero count skips the payload release; it has none of its
    // own.
    if (!(packet->marker == 255 && packet->count != 0) && packet->payload != nullptr)
    {
        if (packet->payload->kind == kBufferFromAllocator)
            manager.payloadAllocator->Free(packet->payload);
        else
            ReleasePooledBuffer(packet->payload);
        // Cleared so that a packet waiting in the free queue does not keep a pointer to a released
        // payload.
        packet->payload = nullptr;
    }
    if (packet->kind == kBufferFromAllocator || packet->host == nullptr || (packet->marker == 255 && packet->count != 0))
    {
        manager.packetAllocator->Free(packet);
        return;
    }
    // freePacketCounts[0] tracks packets out of the free queue, so it drops as one returns. If no
    // node can be had for the push, the packet goes to the allocator instead of being lost.
    packet->host->freePacketCounts[0].fetch_sub(1);
    if (!packet->host->freePackets[0].Push(packet))
        manager.packetAllocator->Free(packet);
}

void ResetConnection(Connection& connection, uint32_t configValue, uint32_t setting)
{
    connection.configValue = configValue;
    // Settings 1 to 4 give 12, 16, 20 and 24; any other value, zero included, gives 6.
    connection.derivedValue = (setting >= 1 && setting <= 4) ? 4 * (setting - 1) + 12 : 6;
    for (uint32_t& counter : connection.counters)
        counter = 0;
    const uint32_t now = TimeMilliseconds();
    // Backdated by 1500 ms. Early after start this wraps below zero, but unsigned subtraction from
    // a later time still gives the right elapsed time.
    connection.timestamps[0] = now - 1500;
    connection.timestamps[1] = now - 1500;
    for (uint64_t& bits : connection.window)
        bits = ~uint64_t(0);
    connection.windowValue = 0;
    connection.windowByte = 0;
    connection.initialSequence = static_cast<uint16_t>(GetRandomGenerator().Next());
    for (uint8_t& byte : connection.bitSetBytes)
        byte = 0;
    connection.bitCount = 8 * sizeof(connection.bitSetBytes);
    connection.lastActivity = TimeMilliseconds();
    Free(connection.ownedBuffer);
    connection.ownedBuffer = nullptr;
    connection.bufferFreed = true;
    int32_t expected = connection.atomicWord.load();
    // A failed exchange reloads expected, so the loop repeats until the word is 0, whatever it
    // held.
    while (!connection.atomicWord.compare_exchange_weak(expected, 0))
    {
    }
    connection.marker = 255;
    connection.status = 3;
}

// ----- module hooks -------------------------------------------------------------------------

Manager* GetManager()
{
    return gManager;
}

// Replaces the pointer without freeing the previous manager. Shutdown later destroys the one set
// here through DeleteRecord, so a manager left in place must come from Allocate.
void SetManager(Manager* manager)
{
    gManager = manager;
}

// Returns the stored handle itself, so callers can assign through it. The index must be 0 or 1; it
// is not checked.
ScriptingGCHandle& GetHandle(int index)
{
    return gHandles[index];
}

uint32_t& GetCounter()
{
    return gCounter;
}

void NetworkUpdateStep()
{
}

void OnApplicationSuspend(bool suspended)
{
    if (suspended && gManager != nullptr && gManager->running != 0)
        LogFormatted(kLogModeLog, 0, 0, "Network layer will still work after application suspends");
}

namespace
{
// Registration and removal both name this function, which is how Shutdown takes off the entry made
// by RegisterSuspendNotice.
void OnPauseChanged(bool paused)
{
    OnApplicationSuspend(paused);
}
}

void Shutdown()
{
    if (gManager == nullptr)
        return;
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    // The step is cleared and the hooks removed before the teardown, so none of them stays
    // installed while the manager is being dismantled.
    table.nativeSteps[kPlayerLoopStepMultiplayerNetworkUpdate] = nullptr;
    GCHandle::Release(gHandles[0]);
    GCHandle::Release(gHandles[1]);
    SetTransportInterface(nullptr);
    GetGlobalCallbacks().pauseChanged.Unregister(OnPauseChanged);
    TearDownManager(*gManager);
    DeleteRecord(gManager);
    gManager = nullptr;
    gCounter = 0;
}

void RegisterSuspendNotice()
{
    GetGlobalCallbacks().pauseChanged.Register(OnPauseChanged);
}
}
