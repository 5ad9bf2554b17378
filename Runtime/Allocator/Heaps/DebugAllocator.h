#pragma once

#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// Every block in its own mapping with a guard page right behind it, so an overrun faults at once.
// Guard modes: 2 no access, 1 read-only, 0 untouched.
class DebugAllocator : public BaseAllocator
{
public:
    explicit DebugAllocator(const char* name);
    ~DebugAllocator() override;

    void SetGuardMode(int mode) { m_GuardMode = mode; }
    int GetGuardMode() const { return m_GuardMode; }

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void* Reallocate(void* pointer, uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    uint64_t GetPtrSize(const void* pointer) const override;

private:
    char* ReserveMapping(uint64_t bytes);
    void ProtectGuardPage(char* guardPage) const;

    mutable Mutex m_Mutex;
    int m_GuardMode = 2;
    uint64_t m_PageSize;
    // Next address asked of the system; only grows, so freed addresses are not handed out again soon.
    std::atomic<uintptr_t> m_Cursor;
    // Every mapping of this allocator lies in [m_MappingsBegin, m_MappingsEnd).
    uintptr_t m_MappingsBegin;
    std::atomic<uintptr_t> m_MappingsEnd;
};
