#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/SpinLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FixedBlockPool.h"

// The hooks of the multiplayer networking layer: its static set-up, the shutdown hook, the
// suspend notice and the teardown of a running manager. Nothing in this program starts the
// layer; the teardown is the contract a layer added later plugs into. Every allocation of the
// layer is under the multiplayer label (83).
namespace Multiplayer
{
// Allocation under the layer's label, counted so that a teardown can be checked.
void* Allocate(uint64_t size, uint64_t alignment, bool mayFail = false);
void Free(void* memory);
int64_t LiveAllocations();

// Time in milliseconds: the platform's seconds since start x 1000, as u32.
uint32_t TimeMilliseconds();

// xorshift128 over four words, seeded on first use from the wall-clock seconds.
struct RandomGenerator
{
    uint32_t x = 0, y = 0, z = 0, w = 0;
    bool seeded = false;

    void Seed(uint32_t seconds);
    uint32_t Next();
};
RandomGenerator& GetRandomGenerator();

// A queue with one consumer and any producers. Nodes come from the queue's free list, else a
// new 16-byte node; a push reports false when no node can be had.
class PacketQueue
{
public:
    PacketQueue();
    ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    bool Push(void* value);
    void* Pop();  // null when empty
    int32_t Count() const { return m_Count.load(); }

private:
    struct alignas(16) Node
    {
        std::atomic<Node*> next;
        void* value;
    };
    Node* TakeNode();

    std::atomic<Node*> m_Head;  // newest
    Node* m_Tail;               // consumer side; a stub node
    std::atomic<int32_t> m_Count;
    SpinLock m_FreeLock;
    Node* m_Free;
};

struct BufferPool;

// Where a payload buffer or a packet came from, which says where it goes back.
enum : uint8_t
{
    kBufferFromPool = 0,       // a payload: from a pool, counted; a packet: from its host's free-packet queue
    kBufferFromAllocator = 1,  // from the payload or the packet allocator
};

// A payload buffer, from the payload allocator or from a pool.
struct PayloadBuffer
{
    uint8_t kind;
    std::atomic<int32_t> refCount;
    BufferPool* pool;  // kBufferFromPool only
};

struct BufferPool
{
    explicit BufferPool(uint32_t blockSize) : blocks(kMemMultiplayer, blockSize, 4096, 16) {}
    FixedBlockPool blocks;
    std::atomic<int32_t> outstanding = 0;

    PayloadBuffer* Acquire();
};

// The pool rule: one reference and one outstanding buffer fewer; back to its pool at zero.
void ReleasePooledBuffer(PayloadBuffer* buffer);

struct Host;

struct Packet
{
    uint8_t kind;     // kBufferFromAllocator or kBufferFromPool (its host's free-packet queue)
    uint8_t marker;   // 255 with a nonzero count: a whole packet without a payload of its own
    uint16_t count;
    PayloadBuffer* payload;
    Host* host;
};

struct Connection
{
    uint32_t configValue = 0;
    uint32_t derivedValue = 0;
    uint32_t counters[4] = {};
    uint32_t timestamps[2] = {};
    uint64_t window[8] = {};  // 512 bits
    uint16_t windowValue = 0;
    uint8_t windowByte = 0;
    uint16_t initialSequence = 0;
    uint8_t bitSetBytes[8] = {};
    uint32_t bitCount = 0;
    uint32_t lastActivity = 0;
    void* ownedBuffer = nullptr;
    bool bufferFreed = false;
    std::atomic<int32_t> atomicWord = 1;
    uint8_t marker = 0;
    uint32_t status = 0;
};

// Resets a connection; setting is the configuration value its derived value comes from.
void ResetConnection(Connection& connection, uint32_t configValue, uint32_t setting);

struct Host
{
    PacketQueue received;
    Packet* processing = nullptr;
    Connection* connections = nullptr;  // owned array
    uint32_t connectionCount = 0;
    void* channels = nullptr;
    void* blockLists = nullptr;
    void* buffers[2] = {};
    PacketQueue freePackets[2];
    std::atomic<int32_t> freePacketCounts[2] = {};
    BufferPool* pools[2] = {};
};

struct GroupRecord
{
    PacketQueue incoming;
    PacketQueue pooledBuffers;
    void** mapBlocks = nullptr;  // optional record of owned blocks
    uint32_t mapBlockCount = 0;
};

struct HostEntry
{
    Host* host;
    int32_t state;  // 1: active
    void* buffer;
};

class OwnedObject
{
public:
    virtual ~OwnedObject() = default;
    void* buffer = nullptr;
};

struct Manager
{
    uint8_t running = 0;
    uint8_t state = 0;  // 2: no worker to stop
    BufferPool* pools[3] = {};
    FixedBlockPool* payloadAllocator = nullptr;
    FixedBlockPool* packetAllocator = nullptr;
    GroupRecord** groups = nullptr;
    uint32_t groupCount = 0;
    HostEntry* hosts = nullptr;
    uint32_t hostCount = 0;
    std::mutex* hostMutex = nullptr;
    uint8_t* statusBuffer = nullptr;  // u32 time in milliseconds, then 17 flag bytes
    void* plainBuffer = nullptr;
    struct Worker
    {
        Thread thread;
        Semaphore semaphore;
        std::atomic<bool> stop = false;
    }* worker = nullptr;
    OwnedObject* owned = nullptr;
};

// Returns a packet to where it came from, releasing its payload first.
void ReturnPacket(Manager& manager, Packet* packet);

// Module state.
Manager* GetManager();
void SetManager(Manager* manager);
ScriptingGCHandle& GetHandle(int index);
uint32_t& GetCounter();

// The shutdown hook: nothing without a manager; otherwise the teardown.
void Shutdown();
// The player-pause callback: logs that the layer keeps working while the application is away.
void OnApplicationSuspend(bool suspended);
// The update step's function, installed by a running layer.
void NetworkUpdateStep();
// Puts the suspend notice on the player-pause list; a layer that starts calls it.
void RegisterSuspendNotice();
}
