#include "Runtime/Allocator/Heaps/IphoneNewLabelAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogSystem.h"

// Each block carries a 16-byte header right before the returned pointer, so ownership and size
// are answered without asking the system allocator about pointers it may not know:
//   -16  (requested size << 8) | log2 of the distance from the system block to the pointer
//   -8   tag: the pointer's address XOR a constant; cleared when the block goes away
namespace
{
constexpr uint64_t kTagSalt = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kHeaderSize = 16;
// malloc alone serves alignments up to what it guarantees; larger ones go to posix_memalign.
constexpr uint64_t kMallocAlignment = alignof(std::max_align_t) > kHeaderSize ? alignof(std::max_align_t) : kHeaderSize;
constexpr uint64_t kSizeLimit = uint64_t(1) << 56;

struct NewBlockHeader
{
    uint64_t sizeAndShift;
    uint64_t tag;
};
static_assert(sizeof(NewBlockHeader) == kHeaderSize);

inline uint64_t TagFor(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer) ^ kTagSalt;
}

inline NewBlockHeader* HeaderOf(const void* pointer)
{
    return reinterpret_cast<NewBlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) - kHeaderSize);
}

// Reads the word in front of pointers of other heaps too; under the address sanitizer that word
// may lie in a red zone, and when the manager searches for the owner of a block another thread
// has just freed, that thread or the system may be writing it. Either is fine to read: only a tag
// written by this heap for this very address matches.
__attribute__((no_sanitize_address, no_sanitize("thread"))) bool IsOwnBlock(const void* pointer)
{
    if (pointer == nullptr || (reinterpret_cast<uintptr_t>(pointer) & (kHeaderSize - 1)) != 0)
        return false;
    return HeaderOf(pointer)->tag == TagFor(pointer);
}

inline uint64_t SizeOf(const void* pointer) { return HeaderOf(pointer)->sizeAndShift >> 8; }
inline uint64_t OffsetOf(const void* pointer) { return uint64_t(1) << (HeaderOf(pointer)->sizeAndShift & 63); }
inline void* SystemBlockOf(const void* pointer) { return const_cast<char*>(static_cast<const char*>(pointer)) - OffsetOf(pointer); }

void* WriteHeader(void* systemBlock, uint64_t offset, uint64_t size)
{
    char* pointer = static_cast<char*>(systemBlock) + offset;
    NewBlockHeader* header = HeaderOf(pointer);
    header->sizeAndShift = (size << 8) | static_cast<uint64_t>(__builtin_ctzll(offset));
    header->tag = TagFor(pointer);
    return pointer;
}

void LogForeignPointer(const char* name, const char* action)
{
    LogFormatted(kLogModeError, 0, __LINE__, "%s: %s a pointer it does not own.", name, action);
}
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
}

void* IphoneNewLabelAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (size >= kSizeLimit || alignment >= kSizeLimit)
        return nullptr;
    uint64_t offset = alignment > kMallocAlignment ? alignment : kMallocAlignment;
    void* systemBlock = nullptr;
    if (offset == kMallocAlignment)
        systemBlock = malloc(size + offset);
    else if (posix_memalign(&systemBlock, offset, size + offset) != 0)
        systemBlock = nullptr;
    if (systemBlock == nullptr)
        return nullptr;
    return WriteHeader(systemBlock, offset, size);
}

void* IphoneNewLabelAllocator::Reallocate(void* pointer, uint64_t size, uint64_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (!IsOwnBlock(pointer))
    {
        LogForeignPointer(m_Name, "reallocating");
        return nullptr;
    }
    if (size == 0)
    {
        Deallocate(pointer);
        return nullptr;
    }
    if (size >= kSizeLimit)
        return nullptr;

    uint64_t offset = OffsetOf(pointer);
    if (alignment > kMallocAlignment || offset != kMallocAlignment)
    {
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        uint64_t oldSize = SizeOf(pointer);
        memcpy(moved, pointer, oldSize < size ? oldSize : size);
        Deallocate(pointer);
        return moved;
    }

    // The tag must not survive at the old address if the system moves the block.
    NewBlockHeader* header = HeaderOf(pointer);
    header->tag = 0;
    void* systemBlock = realloc(SystemBlockOf(pointer), size + offset);
    if (systemBlock == nullptr)
    {
        header->tag = TagFor(pointer);
        return nullptr;
    }
    return WriteHeader(systemBlock, offset, size);
}

void IphoneNewLabelAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (!IsOwnBlock(pointer))
    {
        LogForeignPointer(m_Name, "freeing");
        return;
    }
    void* systemBlock = SystemBlockOf(pointer);
    HeaderOf(pointer)->tag = 0;
    free(systemBlock);
}

bool IphoneNewLabelAllocator::Contains(const void* pointer) const
{
    return IsOwnBlock(pointer);
}

uint64_t IphoneNewLabelAllocator::GetPtrSize(const void* pointer) const
{
    return IsOwnBlock(pointer) ? SizeOf(pointer) : 0;
}
