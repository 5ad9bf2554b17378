#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Semaphore.h"

class AtomicQueue;
class GpuProgram;

// A GPU program to be created on the graphics worker thread for a client thread, which waits on
// done and then reads the program stored at result.
struct GpuProgramRequest
{
    explicit GpuProgramRequest(MemLabelId label) : bytes(label) {}

    int32_t kind;                   // shader kind
    dynamic_array<uint8_t> bytes;   // the request's own copy of the program
    uint64_t argument;              // handed to the creation as it is
    GpuProgram** result;            // where the created program is stored; never null
    Semaphore done;                 // signalled once result holds the program
};

// The real device's program creation, called on the serving thread.
typedef GpuProgram* (*CreateGpuProgramFunc)(int32_t kind, const dynamic_array<uint8_t>& bytes, uint64_t argument);

// The queue is the client's, made by CreateAtomicQueue(kMemThread): its nodes come and go under
// that label, whichever node a dequeue hands back.
// Builds a request with a copy of the bytes and appends it to the client's queue; any thread.
// Answers the request, which the caller destroys after its wait. Null when result is null or
// memory runs out.
GpuProgramRequest* QueueGpuProgramRequest(AtomicQueue* queue, int32_t kind, const uint8_t* bytes, size_t size,
    uint64_t argument, GpuProgram** result);
// Serves queued requests until the queue is empty: creates each program, stores it, signals
// its waiter and frees the node. The graphics worker thread calls it.
void ServeGpuProgramRequests(AtomicQueue* queue, CreateGpuProgramFunc create);
// The same, creating each program on the real device (CreateGpuProgramOnRealDevice).
void ServeGpuProgramRequests(AtomicQueue* queue);
// The real device's program creation for a request: the argument is the address of the
// requester's GpuProgramCreationParams, which the device fills; 0 gives the creation a record of
// its own. Null without a real device.
GpuProgram* CreateGpuProgramOnRealDevice(int32_t kind, const dynamic_array<uint8_t>& bytes, uint64_t argument);
void DeleteGpuProgramRequest(GpuProgramRequest* request);
