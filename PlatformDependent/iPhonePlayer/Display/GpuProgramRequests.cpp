/*
 * Hands GPU program creation from client threads to the thread that serves an AtomicQueue.
 * QueueGpuProgramRequest copies the program bytes into a request and enqueues it;
 * ServeGpuProgramRequests creates the program, writes it through the result address and signals
 * the request's semaphore. The client waits on that semaphore and then frees the request, while
 * the serving side frees the queue node.
 */
#include "PlatformDependent/iPhonePlayer/Display/GpuProgramRequests.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/AtomicQueue.h"

GpuProgramRequest* QueueGpuProgramRequest(AtomicQueue* queue, int32_t kind, const uint8_t* bytes, size_t size,
    uint64_t argument, GpuProgram** result)
{
    // Null bytes are accepted when size is 0, which makes an empty program.
    if (queue == nullptr || result == nullptr || (bytes == nullptr && size != 0))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "A GPU program request needs a queue, a result address and its program bytes");
        return nullptr;
    }
    AtomicNode* node = NewObjectWithLabel<AtomicNode>(kMemThread);
    GpuProgramRequest* request = NewObjectWithLabel<GpuProgramRequest>(kMemTempJobAlloc, MemLabelId(kMemTempJobAlloc));
    if (node == nullptr || request == nullptr)
    {
        DeleteObjectWithLabel(node, kMemThread);
        DeleteObjectWithLabel(request, kMemTempJobAlloc);
        return nullptr;
    }
    // Everything is filled in before Enqueue, because the serving thread may take the request
    // before this function returns.
    request->kind = kind;
    request->bytes.resize_uninitialized(size);
    if (size != 0)
        std::memcpy(request->bytes.data(), bytes, size);
    request->argument = argument;
    request->result = result;
    node->next = nullptr;
    node->data[0] = request;
    queue->Enqueue(node);
    return request;
}

void ServeGpuProgramRequests(AtomicQueue* queue, CreateGpuProgramFunc create)
{
    if (queue == nullptr)
        return;
    while (AtomicNode* node = queue->Dequeue())
    {
        GpuProgramRequest* request = static_cast<GpuProgramRequest*>(node->data[0]);
        // The request pointer has been read out by now, so the node can go before the creation
        // runs.
        DeleteObjectWithLabel(node, kMemThread);
        *request->result = create != nullptr ? create(request->kind, request->bytes, request->argument) : nullptr;
        // Signalling comes last: the waiter then reads the result and may delete the request at
        // once.
        request->done.Signal();
    }
}

void ServeGpuProgramRequests(AtomicQueue* queue)
{
    ServeGpuProgramRequests(queue, CreateGpuProgramOnRealDevice);
}

GpuProgram* CreateGpuProgramOnRealDevice(int32_t kind, const dynamic_array<uint8_t>& bytes, uint64_t argument)
{
    if (!IsRealGfxDevice())
        return nullptr;
    // The address must stay valid until the request is signalled, since it is used here on the
    // serving thread.
    GpuProgramCreationParams* requested = reinterpret_cast<GpuProgramCreationParams*>(static_cast<uintptr_t>(argument));
    if (requested != nullptr)
        return GetRealGfxDevice().CreateGpuProgram(kind, bytes, *requested);
    // This record lives only for the call, so what the device writes into it is dropped.
    GpuProgramCreationParams own;
    return GetRealGfxDevice().CreateGpuProgram(kind, bytes, own);
}

void DeleteGpuProgramRequest(GpuProgramRequest* request)
{
    DeleteObjectWithLabel(request, kMemTempJobAlloc);
}
