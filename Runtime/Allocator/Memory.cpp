/*
 * Passes labelled requests on to the one memory manager, which does the actual work; callers here
 * need no knowledge of it.
 */
#include "Runtime/Allocator/Memory.h"

#include "Runtime/Allocator/MemoryManager.h"

void* AllocateWithLabel(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

// Takes the label before the alignment, the reverse of AllocateWithLabel, and sends 0 as options.
void* NewWithLabel(uint64_t size, MemLabelId label, uint64_t alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, 0, file, line);
}

void* ReallocateWithLabel(void* pointer, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().Reallocate(pointer, size, alignment, label, options, file, line);
}

// Null ends here without fetching the manager, so holders that took nothing can call this freely.
void FreeWithLabel(void* pointer, MemLabelId label)
{
    if (pointer != nullptr)
        GetMemoryManager().Deallocate(pointer, label);
}

void DeleteWithLabel(void* pointer, MemLabelId label)
{
    if (pointer != nullptr)
        GetMemoryManager().Deallocate(pointer, label);
}
