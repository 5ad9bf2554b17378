// The global operator new and delete in all their forms go through the memory manager under
// NewDelete. Linked into every executable as an object library.
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SanitizerDefaults.h"

#if defined(__SANITIZE_ADDRESS__)
// Weak, so that a test binary's own defaults, which include these, take its place.
extern "C" __attribute__((weak)) const char* __asan_default_options()
{
    return VOREL_ASAN_DEFAULT_OPTIONS;
}

// Two system libraries lose a few blocks of their own: the font library while it reads the
// machine's configuration the first time (the font stand-in matches through it), and the message
// bus library while the windowed host's window library starts. Neither has frame pointers, so
// their blocks' stacks end inside them; only blocks those libraries made are left out of the
// leak report, in every executable.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif

namespace
{
inline void* NewThrowing(std::size_t size, std::size_t alignment, const char* file)
{
    if (size == 0)
        size = 4;
    void* pointer = GetMemoryManager().Allocate(size, alignment, kMemNewDelete, 0, file, 0);
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

inline void* NewNoThrow(std::size_t size, std::size_t alignment, const char* file) noexcept
{
    return GetMemoryManager().Allocate(size, alignment, kMemNewDelete, 0, file, 0);
}

inline void Delete(void* pointer) noexcept
{
    if (pointer != nullptr)
        GetMemoryManager().Deallocate(pointer, kMemNewDelete);
}

inline std::size_t AtLeast16(std::align_val_t alignment)
{
    std::size_t value = static_cast<std::size_t>(alignment);
    return value < 16 ? 16 : value;
}
}

void* operator new(std::size_t size) { return NewThrowing(size, 16, "Overloaded New"); }
void* operator new[](std::size_t size) { return NewThrowing(size, 16, "Overloaded New[]"); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return NewNoThrow(size, 16, "Overloaded New"); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return NewNoThrow(size, 16, "Overloaded New[]"); }
void* operator new(std::size_t size, std::align_val_t alignment) { return NewThrowing(size, AtLeast16(alignment), "Overloaded New"); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return NewThrowing(size, AtLeast16(alignment), "Overloaded New[]"); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NewNoThrow(size, AtLeast16(alignment), "Overloaded New"); }
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NewNoThrow(size, AtLeast16(alignment), "Overloaded New[]"); }

void operator delete(void* pointer) noexcept { Delete(pointer); }
void operator delete[](void* pointer) noexcept { Delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Delete(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Delete(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Delete(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { Delete(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { Delete(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { Delete(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { Delete(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Delete(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Delete(pointer); }
