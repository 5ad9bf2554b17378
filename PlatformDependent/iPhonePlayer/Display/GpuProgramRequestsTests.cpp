#include "PlatformDependent/iPhonePlayer/Display/GpuProgramRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Threads/AtomicQueue.h"

namespace
{
// The "programs" are addresses in this table, one per creation, each remembering what it was
// made from and on which thread.
struct MadeProgram
{
    int32_t kind;
    uint8_t firstByte;
    uint64_t argument;
    std::thread::id thread;
};

// Sixteen slots bound the creations between two resets of s_MadeCount, as MakeProgram does not
// check the index.
MadeProgram s_Made[16];
std::atomic<int> s_MadeCount { 0 };

GpuProgram* MakeProgram(int32_t kind, const dynamic_array<uint8_t>& bytes, uint64_t argument)
{
    const int index = s_MadeCount.fetch_add(1);
    s_Made[index] = MadeProgram { kind, bytes.size() > 0 ? bytes[0] : uint8_t(0), argument, std::this_thread::get_id() };
    // The slot's address stands for the program, so a test can cast a result back and read how it
    // was made.
    return reinterpret_cast<GpuProgram*>(&s_Made[index]);
}

// Three client threads each queue one request and wait for it while the serving thread serves
// until all three are answered: each program is made once, on the serving thread, from the
// request's own bytes, and each waiter gets its own.
TEST(GpuProgramRequests, EachRequestIsCreatedOnceOnTheServingThreadAndAnsweredToItsWaiter)
{
    s_MadeCount = 0;
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    const int kClients = 3;
    // The clients write here through the addresses they queue, so the array must outlive their
    // threads; the joins below see to that.
    GpuProgram* results[kClients] = {};
    std::atomic<int> answered { 0 };
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client)
    {
        clients.emplace_back([queue, client, &results, &answered] {
            uint8_t bytes[4] = { uint8_t(10 + client), 1, 2, 3 };
            // Each client's values differ so that mixed-up answers show: client 2 sends kind 2,
            // first byte 12 and argument 102.
            GpuProgramRequest* request = QueueGpuProgramRequest(queue, client, bytes, sizeof(bytes), 100 + client, &results[client]);
            bytes[0] = 0;  // the request keeps its own copy
            request->done.Wait();
            DeleteGpuProgramRequest(request);
            // Counted only after the request is deleted, so when the count reaches 3 no client
            // still needs serving.
            answered.fetch_add(1);
        });
    }
    const std::thread::id server = std::this_thread::get_id();
    // One serving call returns as soon as the queue is empty, which can happen before a client has
    // queued anything, so it is repeated until all are answered.
    while (answered.load() < kClients)
        ServeGpuProgramRequests(queue, MakeProgram);
    // A std::thread destroyed while still joinable ends the process, so each is joined before the
    // vector goes away.
    for (std::thread& thread : clients)
        thread.join();

    EXPECT_EQ(s_MadeCount.load(), kClients);
    for (int client = 0; client < kClients; ++client)
    {
        const MadeProgram* made = reinterpret_cast<const MadeProgram*>(results[client]);
        // An assertion rather than an expectation, because the checks after it dereference the
        // pointer.
        ASSERT_NE(made, nullptr) << client;
        EXPECT_EQ(made->kind, client);
        EXPECT_EQ(made->firstByte, 10 + client);
        EXPECT_EQ(made->argument, uint64_t(100 + client));
        EXPECT_EQ(made->thread, server);
    }
    EXPECT_TRUE(queue->IsEmpty());
    DestroyAtomicQueue(queue, kMemThread);
}

TEST(GpuProgramRequests, RequestWithoutResultAddressOrQueueIsRefused)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    const uint8_t bytes[1] = { 1 };
    GpuProgram* result = nullptr;
    ConsoleCapture console;
    EXPECT_EQ(QueueGpuProgramRequest(queue, 0, bytes, 1, 0, nullptr), nullptr);
    EXPECT_EQ(QueueGpuProgramRequest(nullptr, 0, bytes, 1, 0, &result), nullptr);
    // Null bytes are refused here because the size is 1.
    EXPECT_EQ(QueueGpuProgramRequest(queue, 0, nullptr, 1, 0, &result), nullptr);
    EXPECT_TRUE(console.Contains("A GPU program request needs a queue"));
    // A refused request must not leave a node behind in the queue.
    EXPECT_TRUE(queue->IsEmpty());
    DestroyAtomicQueue(queue, kMemThread);
}

// Records what the real device's program creation was given.
class ProgramCreationDevice : public GfxDeviceNull
{
public:
    GpuProgram* CreateGpuProgram(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params) override
    {
        types.push_back(type);
        firstBytes.push_back(source.size() > 0 ? source[0] : 0);
        // The mark lets the test see that the device wrote into the requester's own record and not
        // into a copy.
        params.callerFlag = 7;
        paramsSeen.push_back(&params);
        // The device's own address serves as a recognisable non-null result; it is compared but
        // never used as a program.
        return reinterpret_cast<GpuProgram*>(this);
    }
    std::vector<int32_t> types;
    std::vector<uint8_t> firstBytes;
    std::vector<const GpuProgramCreationParams*> paramsSeen;
};

TEST(GpuProgramRequests, ServingWithoutAFunctionCreatesOnTheRealDeviceWithTheRequestersRecord)
{
    // Remembered so that the global device can be put back before the local one is destroyed.
    GfxDevice* previousReal = IsRealGfxDevice() ? &GetRealGfxDevice() : nullptr;
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    GpuProgram* results[2] = {};
    const uint8_t bytes[2] = { 42, 43 };
    GpuProgramCreationParams requesterRecord;
    {
        ProgramCreationDevice device;
        SetRealGfxDevice(&device);
        GpuProgramRequest* first = QueueGpuProgramRequest(queue, 24, bytes, 2, reinterpret_cast<uintptr_t>(&requesterRecord), &results[0]);
        // Starting one byte further on gives this request the first byte 43, and argument 0 asks
        // for a record of the creation's own.
        GpuProgramRequest* second = QueueGpuProgramRequest(queue, 23, bytes + 1, 1, 0, &results[1]);
        // Serving happens on this same thread, so it must come before the waits, which would
        // otherwise block for good.
        ServeGpuProgramRequests(queue);
        SetRealGfxDevice(previousReal);
        first->done.Wait();
        second->done.Wait();
        DeleteGpuProgramRequest(first);
        DeleteGpuProgramRequest(second);
        // The order 24, 23 also shows that requests are served in the order they were queued.
        EXPECT_EQ(device.types, (std::vector<int32_t>{ 24, 23 }));
        EXPECT_EQ(device.firstBytes, (std::vector<uint8_t>{ 42, 43 }));
        ASSERT_EQ(device.paramsSeen.size(), 2u);
        EXPECT_EQ(device.paramsSeen[0], &requesterRecord);
        EXPECT_NE(device.paramsSeen[1], &requesterRecord);
        EXPECT_EQ(requesterRecord.callerFlag, 7);
        EXPECT_EQ(results[0], reinterpret_cast<GpuProgram*>(&device));
        EXPECT_EQ(results[1], reinterpret_cast<GpuProgram*>(&device));
    }

    // Without a real device every request is answered with null.
    if (previousReal == nullptr)
    {
        // Starts as a non-null address so that the null found later proves the serving wrote it.
        results[0] = reinterpret_cast<GpuProgram*>(results);
        GpuProgramRequest* request = QueueGpuProgramRequest(queue, 24, bytes, 1, 0, &results[0]);
        ServeGpuProgramRequests(queue);
        request->done.Wait();
        DeleteGpuProgramRequest(request);
        EXPECT_EQ(results[0], nullptr);
    }
    DestroyAtomicQueue(queue, kMemThread);
}
}
