#pragma once

#include "Platform/PhysicsKit/PhysicsKit.h"

// The kit's error callback: its messages become engine errors; debug warnings and performance
// warnings are dropped. May be called from any kit thread.
class ErrorStream : public PhysicsKit::ErrorCallback
{
public:
    void reportError(int32_t code, const char* message, const char* file, int32_t line) override;
};

// The kit's allocator: 16-byte aligned blocks under the "Physics" label, from any kit thread.
class NovodexAllocator : public PhysicsKit::AllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int32_t line) override;
    void deallocate(void* pointer) override;
};

// Runs the kit's step tasks on the engine's job workers, one job each.
class PhysxJobDispatcher : public PhysicsKit::CpuDispatcher
{
public:
    void submitTask(PhysicsKit::BaseTask& task) override;
    uint32_t getWorkerCount() const override;
};
