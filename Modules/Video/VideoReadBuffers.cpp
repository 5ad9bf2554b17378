/*
 * Keeps released buffers in one deque per size class, each under its own spin lock, with an atomic
 * count of idle buffers across all classes. Release appends and Acquire takes from the back, so
 * the oldest entries gather at the front, where trimming starts. A release that raises the count
 * from 0 to 1 starts the timer, and a tick that ends with the count at 0 cancels it. The timer
 * pointer has a separate lock.
 */
#include "Modules/Video/VideoReadBuffers.h"

#include <atomic>
#include <deque>

#include "Platform/iOS/System/Dispatch.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Threads/SpinLock.h"

namespace
{
struct IdleBuffer
{
    void* buffer;
    int32_t age;  // timer ticks spent idle
};

struct BufferClass
{
    SpinLock lock;
    std::deque<IdleBuffer, stl_allocator<IdleBuffer, kMemVideo>> idle;  // oldest first
};

struct BufferClasses
{
    BufferClass classes[kVideoReadBufferClasses];
};

std::atomic<BufferClasses*> gClasses = nullptr;
std::atomic<int32_t> gIdleCount = 0;
std::atomic<uint64_t> gAllocated = 0;

DispatchTimerSource* gTimer = nullptr;

uint64_t ClassSize(uint32_t index)
{
    // Class 0 has 0x20000 bytes and class 7 has 0x20000 << 7 = 0x1000000.
    return kVideoReadBufferSmallest << index;
}

void FreeClasses(void*)
{
    // Taking the pointer out first means that a second call finds null and returns.
    BufferClasses* classes = gClasses.exchange(nullptr);
    if (classes == nullptr)
        return;
    for (BufferClass& bufferClass : classes->classes)
    {
        for (const IdleBuffer& entry : bufferClass.idle)
            FreeWithLabel(entry.buffer, kMemVideo);
        bufferClass.idle.clear();
    }
    gIdleCount.store(0);
    DeleteObjectWithLabel(classes, kMemVideo);
}

StaticInitRegistration gClassesRegistration(nullptr, FreeClasses, 0);

BufferClasses& GetClasses()
{
    BufferClasses* classes = gClasses.load();
    if (classes != nullptr)
        return *classes;
    BufferClasses* made = NewObjectWithLabel<BufferClasses>(kMemVideo);
    // Threads may race to create the classes. The loser's exchange fails and writes the winner's
    // pointer into classes, so the loser deletes its own copy and uses that one.
    if (gClasses.compare_exchange_strong(classes, made))
        return *made;
    DeleteObjectWithLabel(made, kMemVideo);
    return *classes;
}

SimpleLock& GetTimerLock()
{
    static SimpleLock lock;
    return lock;
}

// Creates the timer while buffers are idle and cancels it once none are.
void ControlTrimTimer()
{
    SimpleLock::AutoLock guard(GetTimerLock());
    // The count is read under the lock instead of being passed in, so the last caller to get here
    // decides by the current value.
    if (gIdleCount.load() <= 0)
    {
        if (gTimer != nullptr)
            DispatchTimerCancel(gTimer);
        gTimer = nullptr;
        return;
    }
    if (gTimer != nullptr)
        return;
    gTimer = DispatchTimerCreate(kDispatchQueuePriorityLow);
    DispatchTimerSetTimer(gTimer, 1000000000ull, 1000000000ull);
    DispatchTimerSetHandler(gTimer, [] { TrimVideoReadBuffers(); });
    DispatchTimerResume(gTimer);
}
}

uint64_t ChunkSizeFor(double bitsPerFrame)
{
    // In 64 bits, so that rates above 2^31 bits a frame reach the cap instead of wrapping to 0.
    const uint64_t x = bitsPerFrame > 0.0 && bitsPerFrame < 4294967296.0 ? static_cast<uint32_t>(bitsPerFrame) : 0;
    // Filling every bit below the highest one and adding 1 gives the power of two. Starting from x
    // - 1 keeps exact powers: 0x40000 stays 0x40000.
    uint64_t s = x - 1;
    s |= s >> 1;
    s |= s >> 2;
    s |= s >> 4;
    s |= s >> 8;
    s |= s >> 16;
    s = (s + 1) & 0x1FFFFFFFFull;  // smallest power of two >= x; 0 for x = 0
    // For 0x30000, s is 0x40000 and both distances are 0x10000; the strict comparison sends a tie
    // to the larger.
    uint64_t chunk = (x - s / 2 < s - x) ? s / 2 : s;
    if (chunk <= kVideoReadBufferSmallest)
        chunk = kVideoReadBufferSmallest;
    if (chunk > 0x1000000)
        chunk = 0x1000000;
    return chunk;
}

uint32_t VideoReadBufferClassOf(uint64_t n)
{
    uint32_t log2Ceiling = 0;
    while ((uint64_t(1) << log2Ceiling) < n)
        ++log2Ceiling;
    // Class 0 ends at 2^17 = 0x20000 bytes, so 0x20001 needs 2^18 and falls in class 1.
    const uint32_t index = log2Ceiling > 17 ? log2Ceiling - 17 : 0;
    return index < kVideoReadBufferClasses ? index : kVideoReadBufferClasses - 1;
}

void* AcquireVideoReadBuffer(uint64_t n)
{
    const uint32_t index = VideoReadBufferClassOf(n);
    BufferClass& bufferClass = GetClasses().classes[index];
    {
        SpinLock::ScopedLock guard(bufferClass.lock);
        if (!bufferClass.idle.empty())
        {
            void* buffer = bufferClass.idle.back().buffer;
            bufferClass.idle.pop_back();
            gIdleCount.fetch_sub(1);
            return buffer;
        }
    }
    gAllocated.fetch_add(1);
    // Allocates the full size of the class, not n, since a later request of the same class may
    // need more.
    return AllocateWithLabel(ClassSize(index), 16, kMemVideo, kAllocateOptionNone, __FILE__, __LINE__);
}

void ReleaseVideoReadBuffer(void* buffer, uint64_t n)
{
    if (buffer == nullptr)
        return;
    BufferClass& bufferClass = GetClasses().classes[VideoReadBufferClassOf(n)];
    {
        SpinLock::ScopedLock guard(bufferClass.lock);
        bufferClass.idle.push_back({ buffer, 0 });
    }
    // Only the step from 0 to 1 needs the timer, so other releases skip its lock.
    if (gIdleCount.fetch_add(1) + 1 == 1)
        ControlTrimTimer();
}

void TrimVideoReadBuffers()
{
    BufferClasses& classes = GetClasses();
    for (BufferClass& bufferClass : classes.classes)
    {
        // Expired buffers are collected under the spin lock and freed after it, which keeps the
        // lock short. At most 64 go per class and tick; the rest wait for the next one.
        void* expired[64];
        int32_t expiredCount = 0;
        {
            SpinLock::ScopedLock guard(bufferClass.lock);
            const int32_t idle = static_cast<int32_t>(bufferClass.idle.size());
            // The more buffers wait in a class, the sooner its oldest ones go.
            int32_t threshold = 10 - idle;
            while (expiredCount < idle && expiredCount < 64)
            {
                const int32_t limit = threshold < 1 ? 1 : threshold;
                // Entries behind this one are no older, so the first one young enough ends the
                // search. A lone buffer has limit 9 and goes at age 10; with nine or more waiting
                // the limit is 1.
                if (bufferClass.idle[expiredCount].age <= limit)
                    break;
                expired[expiredCount] = bufferClass.idle[expiredCount].buffer;
                ++expiredCount;
                // One buffer fewer remains, so the next one may be a tick older.
                ++threshold;
                gIdleCount.fetch_sub(1);
            }
            bufferClass.idle.erase(bufferClass.idle.begin(), bufferClass.idle.begin() + expiredCount);
            for (IdleBuffer& entry : bufferClass.idle)
                ++entry.age;
        }
        for (int32_t i = 0; i < expiredCount; ++i)
            FreeWithLabel(expired[i], kMemVideo);
    }
    if (gIdleCount.load() == 0)
        ControlTrimTimer();
}

int32_t IdleVideoReadBufferCount()
{
    return gIdleCount.load();
}

uint64_t VideoReadBuffersAllocated()
{
    return gAllocated.load();
}

bool VideoReadBufferTimerRunning()
{
    SimpleLock::AutoLock guard(GetTimerLock());
    return gTimer != nullptr;
}
